#include "WebPane.h"

#include <QResizeEvent>
#include <QWebEngineView>

WebPane::WebPane(QWidget *parent) : QWidget(parent) {}

void WebPane::Navigate(const QUrl &url)
{
    url_ = url;
    if (view_)
        view_->load(url_);
}

void WebPane::startEngine()
{
    if (view_)
        return;
    view_ = new QWebEngineView(this);
    view_->setGeometry(rect());
    setFocusProxy(view_);
    if (!url_.isEmpty())
        view_->load(url_);
    view_->show();
}

void WebPane::resizeEvent(QResizeEvent *event)
{
    if (view_)
        view_->setGeometry(QRect(QPoint(0, 0), event->size()));
}
