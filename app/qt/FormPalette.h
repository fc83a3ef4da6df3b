#pragma once
// The form's own colours: those of the platform it was drawn for, its button face grey behind
// every control, whatever the desktop's theme. The form's fixed colours (the purple captions,
// the black and red texts) were chosen against that grey, and read well only on it.
#include <QPalette>

namespace app
{

// The button face grey of the form: the window's background, the buttons' and the address box's.
inline constexpr QRgb ButtonFace = qRgb(212, 208, 200);

// Every colour role of every colour group.
QPalette formPalette();

} // namespace app
