#include "WebPane.h"

#include "extras/Links.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLibrary>
#include <QResizeEvent>

namespace
{

using CreateWebView = QWidget *(*)(QWidget *parent);

// The engine's library, or what kept it from loading. Looked for anew by each pane (a library
// loaded already is only counted again), so that what the environment names now is what counts.
CreateWebView loadEngine(QString &errors)
{
    QStringList folders = {QCoreApplication::applicationDirPath(),
                           QCoreApplication::applicationDirPath() + "/../lib/kestrin-launcher"};
    if (QString dir = qEnvironmentVariable(WebPane::PluginDirVariable); !dir.isEmpty())
        folders.prepend(dir);
    for (const QString &folder : folders) {
        QLibrary library(folder + "/libkestrin-webview");
        if (auto function = reinterpret_cast<CreateWebView>(library.resolve("krlCreateWebView")))
            return function;
        errors += "\n" + library.errorString();
    }
    return nullptr;
}

} // namespace

WebPane::WebPane(QWidget *parent) : QWidget(parent) {}

void WebPane::Navigate(const QUrl &url)
{
    url_ = url;
    if (view_)
        view_->setProperty("url", url_);
}

bool WebPane::startEngine()
{
    if (view_ || unavailable_)
        return view_ != nullptr;
    QString errors;
    CreateWebView create = loadEngine(errors);
    if (!create) {
        // The pane stays empty but for a short text; the launcher goes on without its pages.
        qWarning("cannot load the browser engine:%s", qPrintable(errors));
        unavailable_ = new QLabel(QString::fromStdString(extras::PaneUnavailableText(
                                      "the launcher's browser engine cannot be loaded")),
                                  this);
        unavailable_->setObjectName("unavailable");
        unavailable_->setWordWrap(true);
        unavailable_->setAlignment(Qt::AlignCenter);
        unavailable_->setGeometry(rect().adjusted(8, 8, -8, -8));
        unavailable_->show();
        return false;
    }
    view_ = create(this);
    view_->setGeometry(rect());
    setFocusProxy(view_);
    if (!url_.isEmpty())
        view_->setProperty("url", url_);
    view_->show();
    return true;
}

void WebPane::resizeEvent(QResizeEvent *event)
{
    if (view_)
        view_->setGeometry(QRect(QPoint(0, 0), event->size()));
    if (unavailable_)
        unavailable_->setGeometry(QRect(QPoint(0, 0), event->size()).adjusted(8, 8, -8, -8));
}
