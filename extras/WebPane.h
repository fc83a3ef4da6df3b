#pragma once
// A browser pane of the window. Navigate() returns at once: it keeps the address, and the page
// loads in the background once the browser engine is up. The engine is brought up after the
// window's first frame, so that the window never waits for it.
#include <QUrl>
#include <QWidget>

class QWebEngineView;

class WebPane : public QWidget {
    Q_OBJECT
public:
    explicit WebPane(QWidget *parent = nullptr);

    void Navigate(const QUrl &url);
    // Creates the browser view inside the pane and loads the address given to Navigate().
    void startEngine();

    QUrl navigatedUrl() const { return url_; }
    QWebEngineView *view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QUrl url_;
    QWebEngineView *view_ = nullptr;
};
