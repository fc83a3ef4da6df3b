#pragma once
// The launcher's window has a fixed size; at a scale factor where it would be taller than the
// screen's available height (QT_SCALE_FACTOR=2 on a 1024-line screen, say), the application is
// built again at the largest scale at which it fits. Qt takes its scale factor only when the
// application is built, so this happens before any window exists.
#include <QApplication>
#include <QSize>

#include <memory>

namespace app
{

// What a window manager's title bar and frame add to the window's height, in device pixels,
// before the window is mapped and they can be asked.
inline constexpr int FrameAllowance = 40;

// The factor to multiply the present scale by so that a window of `height` (logical pixels) and
// its frame fit into `availableHeight` (logical pixels) at `devicePixelRatio`; 1 when it fits.
double fittingFactor(int height, int availableHeight, double devicePixelRatio);

// The application for the program's arguments, at the largest scale not above the desktop's at
// which a window of `windowSize` fits the primary screen. The environment stays as it was, for the
// programs the launcher starts.
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv, QSize windowSize);

} // namespace app
