// The reference for memory: a minimal program showing two browser views of the launcher's pane
// sizes with the launcher's two pages.
//
//   two_views                  Chromium's defaults, the views linked in
//   two_views --launcher-set-up   the launcher's panes: its engine library and its set-up
#include "app/qt/EngineArguments.h"
#include "app/qt/WebPane.h"
#include "config/BuildOptions.h"

#include <QApplication>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv)
{
    const bool launcherSetUp = argc > 1 && std::strcmp(argv[1], "--launcher-set-up") == 0;
    const QRect voteGeometry(15, 18, 505, 97), newsGeometry(7, 128, 521, 281);
    const QString site = QString("http://") + build::WebSiteHost;
    EngineArguments arguments(argc, argv,
                              launcherSetUp ? EngineArguments::SetUp::Launcher
                                            : EngineArguments::SetUp::ChromiumDefaults);
    QApplication application(arguments.argc(), arguments.argv());
    QWidget window;
    window.setWindowTitle("two views reference window");
    window.setFixedSize(535, 599);
    if (launcherSetUp) {
        qputenv(WebPane::PluginDirVariable, KRL_WEBVIEW_BUILD_DIR);
        auto *vote = new WebPane(&window), *news = new WebPane(&window);
        vote->setGeometry(voteGeometry);
        news->setGeometry(newsGeometry);
        vote->Navigate(QUrl(site + "/vote.html"));
        news->Navigate(QUrl(site + "/center.html"));
        QTimer::singleShot(0, &window, [vote, news] {
            vote->startEngine();
            news->startEngine();
        });
    } else {
        auto *vote = new QWebEngineView(&window), *news = new QWebEngineView(&window);
        vote->setGeometry(voteGeometry);
        news->setGeometry(newsGeometry);
        vote->load(QUrl(site + "/vote.html"));
        news->load(QUrl(site + "/center.html"));
    }
    window.show();
    return application.exec();
}
