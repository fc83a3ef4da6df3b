// The reference for memory: a minimal program showing two browser views of the launcher's pane
// sizes with the launcher's two pages.
#include "config/BuildOptions.h"

#include <QApplication>
#include <QWebEngineView>
#include <QWidget>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("two views reference window");
    window.setFixedSize(535, 599);
    const QString site = QString("http://") + build::WebSiteHost;
    QWebEngineView vote(&window), news(&window);
    vote.setGeometry(15, 18, 505, 97);
    news.setGeometry(7, 128, 521, 281);
    vote.load(QUrl(site + "/vote.html"));
    news.load(QUrl(site + "/center.html"));
    window.show();
    return application.exec();
}
