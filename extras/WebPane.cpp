/*
 * Shows a web page in a view that a separately loaded library creates. Navigate() and
 * startEngine() may come in either order: the address is kept in url_ and given to the view as
 * soon as both exist. The view follows the pane's size from then on.
 */
#include "WebPane.h"

#include "platform/syserror.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QResizeEvent>

namespace
{

using CreateWebView = QWidget *(*)(QWidget *parent);

CreateWebView loadEngine()
{
    // Searched for once and kept; when the lambda throws, the static stays uninitialised and the
    // next call searches again.
    static CreateWebView create = [] {
        QStringList folders = {QCoreApplication::applicationDirPath(),
                               QCoreApplication::applicationDirPath() + "/../lib/kestrin-launcher"};
        if (QString dir = qEnvironmentVariable(WebPane::PluginDirVariable); !dir.isEmpty())
            folders.prepend(dir);
        QString errors;
        for (const QString &folder : folders) {
            // The end of the QLibrary object does not unload the library, so the returned pointer
            // stays valid.
            QLibrary library(folder + "/libkestrin-webview");
            if (auto function =
                    reinterpret_cast<CreateWebView>(library.resolve("krlCreateWebView")))
                return function;
            errors += "\n" + library.errorString();
        }
        throw platform::PlatformError("cannot load the browser engine:" + errors.toStdString());
    }();
    return create;
}

} // namespace

WebPane::WebPane(QWidget *parent) : QWidget(parent) {}

void WebPane::Navigate(const QUrl &url)
{
    url_ = url;
    if (view_)
        view_->setProperty("url", url_);
}

void WebPane::startEngine()
{
    if (view_)
        return;
    view_ = loadEngine()(this);
    view_->setGeometry(rect());
    setFocusProxy(view_);
    if (!url_.isEmpty())
        view_->setProperty("url", url_);
    view_->show();
}

void WebPane::resizeEvent(QResizeEvent *event)
{
    if (view_)
        view_->setGeometry(QRect(QPoint(0, 0), event->size()));
}
