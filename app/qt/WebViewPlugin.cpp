// The browser engine, in a library of its own that the launcher loads once its window is on the
// screen: linking the engine into the program would cost every start-up that time before the
// first frame.
//
// The panes are drawn in software, by Qt Quick's software renderer and Chromium's software
// compositor, inside the engine's one browser process: two small pages need no GPU. So nothing in
// the launcher uses OpenGL, and the window never changes its kind of surface. A pane drawn with
// OpenGL would make Qt destroy the launcher's top-level window and make it anew when the first
// browser view arrives, and loading the OpenGL driver (on a machine without a GPU, a software one
// with a compiler inside) costs tens of MiB.
#include "EngineArguments.h"

#include <QQuickWindow>
#include <QWebEngineView>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

extern "C" Q_DECL_EXPORT QWidget *krlCreateWebView(QWidget *parent)
{
    static const bool initialized = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Qt warns that initializing after the application object may fail in a future version;
        // the launcher then says it cannot start the browser, and the window has been usable all
        // along. The engine makes an OpenGL context here, which fails without OpenGL, as it
        // should: the engine then draws in software.
        QtWebEngineQuick::initialize();
        EngineArguments::engineStarted();
        return true;
    }();
    (void)initialized;
    return new QWebEngineView(parent);
}
