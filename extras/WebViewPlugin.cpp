// The browser engine, in a library of its own that the launcher loads once its window is on the
// screen: linking the engine into the program would cost every start-up its loading time before
// the first frame.
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget *krlCreateWebView(QWidget *parent)
{
    return new QWebEngineView(parent);
}
