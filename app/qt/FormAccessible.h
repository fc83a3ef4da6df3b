#pragma once
// What a screen reader is told of the window and of its combo, where Qt's own answers fall short
// on Linux:
// - A plain top-level QWidget is told as a "filler" (a client area), which screen readers do not
//   announce as a window: the form is told as a window (a frame, over AT-SPI), its title its name.
// - Qt names a combo box on Linux by its current text, so the resolution combo was read as
//   "800x600": a combo given an accessible name of its own is told by that name, with its text
//   as its value, its list and its text part as its children, as Qt's own tells them; one
//   without is named by its text, as by Qt.
class QWidget;

namespace app
{

// For `form`'s class and every combo box from now on: before the form makes its controls, whose
// accessible interfaces Qt makes (and keeps) as soon as they change.
void installFormAccessibles(const QWidget &form);

} // namespace app
