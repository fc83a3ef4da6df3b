// The reference for start-up time: a bare Qt Widgets window of the launcher's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("bare reference window");
    window.setFixedSize(535, 599);
    window.show();
    return application.exec();
}
