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
//
// QtWebEngineQuick::initialize() is not called: called before the application is made, as Qt
// asks, it would need this library loaded before the first frame; called after, Qt warns that it
// may fail. All it does is what Qt::AA_ShareOpenGLContexts, set before the application
// (EngineArguments), does: the application makes the shared OpenGL context, which fails without
// OpenGL, as it should, and the engine draws in software.
#include "EngineArguments.h"

#include <QQuickWindow>
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget *krlCreateWebView(QWidget *parent)
{
    static const bool initialized = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        EngineArguments::engineStarted();
        return true;
    }();
    (void)initialized;
    return new QWebEngineView(parent);
}
