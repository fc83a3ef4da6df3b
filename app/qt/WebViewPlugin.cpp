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

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace
{

// Every page of the pane carries the pane's name for a screen reader, as the label of its
// document, which is what a screen reader calls the document (else the page's title, or nothing).
void nameDocuments(QWebEngineView &view, const QString &name)
{
    if (name.isEmpty())
        return;
    const QByteArray quoted = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    QWebEngineScript label;
    label.setName("pane name");
    label.setInjectionPoint(QWebEngineScript::DocumentReady);
    label.setWorldId(QWebEngineScript::ApplicationWorld);
    label.setSourceCode("document.documentElement.setAttribute('aria-label', " +
                        QString::fromUtf8(quoted.mid(1, quoted.size() - 2)) + ");");
    view.page()->scripts().insert(label);
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget *krlCreateWebView(QWidget *parent)
{
    static const bool initialized = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Qt's engine keeps its pages from screen readers on Linux unless this is set (Qt 6.4;
        // later versions show them unless it is 0). The programs the launcher starts do not get
        // it (platform::keepStartEnvironment).
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
            qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
        EngineArguments::engineStarted();
        return true;
    }();
    (void)initialized;
    auto *view = new QWebEngineView(parent);
    nameDocuments(*view, parent ? parent->accessibleName() : QString());
    return view;
}
