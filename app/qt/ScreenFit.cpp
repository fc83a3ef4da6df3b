#include "ScreenFit.h"

#include <QScreen>

#include <cmath>
#include <vector>

namespace app
{

double fittingFactor(int height, int availableHeight, double devicePixelRatio)
{
    const double needed = height * devicePixelRatio + FrameAllowance;
    const double available = availableHeight * devicePixelRatio;
    if (needed <= available || height <= 0)
        return 1;
    // Down to the next hundredth, so that rounding never makes it a pixel too tall.
    return std::floor((available - FrameAllowance) / (height * devicePixelRatio) * 100) / 100;
}

std::unique_ptr<QApplication> makeApplication(int &argc, char **argv, QSize windowSize)
{
    // QApplication takes its own arguments out of the list; the second one sees them all again.
    const int givenArgc = argc;
    const std::vector<char *> given(argv, argv + argc + 1);
    auto application = std::make_unique<QApplication>(argc, argv);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return application;
    const double ratio = screen->devicePixelRatio();
    const double factor =
        fittingFactor(windowSize.height(), screen->availableGeometry().height(), ratio);
    if (factor >= 1)
        return application;
    const bool wasSet = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    const QByteArray was = qgetenv("QT_SCALE_FACTOR");
    const double present = wasSet ? was.toDouble() : 1;
    application.reset();
    qputenv("QT_SCALE_FACTOR", QByteArray::number((present > 0 ? present : 1) * factor, 'f', 4));
    argc = givenArgc;
    std::copy(given.begin(), given.end(), argv);
    application = std::make_unique<QApplication>(argc, argv);
    if (wasSet)
        qputenv("QT_SCALE_FACTOR", was);
    else
        qunsetenv("QT_SCALE_FACTOR");
    return application;
}

} // namespace app
