#pragma once
// Whether the Win32 form draws its texts in the system's colours or in its own: the form's purple
// captions, red address and black "On"/"Off" were chosen on the standard grey button face, and
// under a high-contrast scheme they can vanish (black on a black face) or fall below the contrast
// that text needs (4.5:1, the WCAG minimum for body text). Toolkit-free, with plain colours.
namespace app
{

struct Rgb {
    int red, green, blue; // 0 to 255 each
};

// The form's own text colours, and the face they were chosen on (the standard button face).
inline constexpr Rgb FormPurple{128, 0, 128};
inline constexpr Rgb FormRed{255, 0, 0};
inline constexpr Rgb FormBlack{0, 0, 0};
inline constexpr Rgb StandardButtonFace{240, 240, 240};

// The contrast between two colours as WCAG 2 measures it: (L1 + 0.05) / (L2 + 0.05) of their
// relative luminances, the lighter first; 1 for equal colours, 21 for black and white.
double ContrastRatio(Rgb one, Rgb other);

inline constexpr double MinimumTextContrast = 4.5;
// Pure black on white or white on black: only high-contrast schemes draw button text on the
// face like that; the ordinary ones have a grey face (black on it stands at 18 to 19:1).
inline constexpr double HighContrastSchemeText = 20.0;

// What the system says of its colours.
struct SystemColours {
    bool highContrast = false; // the system's high-contrast mode is on
    Rgb buttonFace{};
    Rgb buttonText{};
};

// True when the form draws every text in the system's colours: the system's high-contrast mode
// is on; or a colour of the form that stands at 4.5:1 or better on the standard face would fall
// below that on the system's face (a dark scheme); or the system's own button text stands at
// 20:1 or better on its face (a high-contrast scheme that the system does not report as such).
// The red address, below 4.5:1 on the standard face already, keeps its colour wherever the form
// keeps its own.
bool DrawsInSystemColours(const SystemColours &system);

} // namespace app
