// The browser engine, in a library of its own that the launcher loads once its window is on the
// screen: linking the engine into the program, and making the OpenGL context that the engine
// shares with the window toolkit, would cost every start-up that time before the first frame.
#include <QWebEngineView>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

extern "C" Q_DECL_EXPORT QWidget *krlCreateWebView(QWidget *parent)
{
    // The shared context is made now, on first use, rather than at the program's start. Qt warns
    // that this way may fail in a future version; the launcher then says it cannot start the
    // browser, and the window has been usable all along.
    static const bool initialized = [] {
        QtWebEngineQuick::initialize();
        return true;
    }();
    (void)initialized;
    return new QWebEngineView(parent);
}
