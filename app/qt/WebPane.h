#pragma once
// A browser pane of the window. Navigate() returns at once: it keeps the address, and the page
// loads in the background once the browser engine is up. The engine is brought up after the
// window's first frame, from a library of its own (kestrin-webview), so that the window never
// waits for it.
#include <QUrl>
#include <QWidget>

class QLabel;

class WebPane : public QWidget
{
    Q_OBJECT
public:
    explicit WebPane(QWidget *parent = nullptr);

    void Navigate(const QUrl &url);
    // Creates the browser view inside the pane and loads the address given to Navigate(); true
    // when it did. Where the browser engine cannot be loaded, the pane shows a short text saying
    // so instead (a label named "unavailable"), and false.
    bool startEngine();

    QUrl navigatedUrl() const { return url_; }
    // The browser view (a QWebEngineView), once the engine is up.
    QWidget *view() const { return view_; }

    // Environment variable naming the folder of the engine's library, where it is neither beside
    // the program nor in ../lib/kestrin-launcher.
    static constexpr const char *PluginDirVariable = "KRL_WEBVIEW_DIR";

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QUrl url_;
    QWidget *view_ = nullptr;
    QLabel *unavailable_ = nullptr;
};
