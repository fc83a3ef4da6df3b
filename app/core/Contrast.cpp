/*
 * Measures colour contrast from relative luminance and, with it, decides whether the form gives up
 * its own text colours for the system's.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace app
{
namespace
{

double linear(int channel)
{
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(Rgb colour)
{
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

} // namespace

double ContrastRatio(Rgb one, Rgb other)
{
    const double a = luminance(one), b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool DrawsInSystemColours(const SystemColours &system)
{
    if (system.highContrast)
        return true;
    // One colour that fails is enough: on a black face purple drops from about 8.3:1 to 2.2:1. The
    // first test leaves out colours already below the minimum on the standard face.
    for (Rgb own : {FormPurple, FormRed, FormBlack}) {
        if (ContrastRatio(own, StandardButtonFace) >= MinimumTextContrast &&
            ContrastRatio(own, system.buttonFace) < MinimumTextContrast)
            return true;
    }
    return ContrastRatio(system.buttonText, system.buttonFace) >= HighContrastSchemeText;
}

} // namespace app
