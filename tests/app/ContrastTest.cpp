// When the Win32 form gives up its own colours for the system's: WCAG contrast, and the choice,
// with the colours of real schemes as plain values.
#include "app/core/Contrast.h"

#include <gtest/gtest.h>

namespace
{

using app::Rgb;

// Black on white shows the formula: luminances 0 and 1 give (1 + 0.05) / (0 + 0.05) = 21, the
// largest ratio there is; equal colours give 1, the smallest.
TEST(ContrastTest, RatiosAsWcagMeasuresThem)
{
    struct Case {
        Rgb one, other;
        double ratio;
    } cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},
        {{255, 255, 255}, {0, 0, 0}, 21.0}, // either order
        {{119, 119, 119}, {255, 255, 255}, 4.48},
        {{255, 0, 0}, {255, 255, 255}, 4.0},
        {{255, 0, 0}, {240, 240, 240}, 3.51},
        {{128, 0, 128}, {0, 0, 0}, 2.23},
        {{128, 0, 128}, {240, 240, 240}, 8.26},
        {{10, 20, 30}, {10, 20, 30}, 1.0},
    };
    // The expected ratios are rounded to two decimals, so 0.01 leaves room for the rounding.
    for (const Case &c : cases)
        EXPECT_NEAR(app::ContrastRatio(c.one, c.other), c.ratio, 0.01)
            << c.one.red << "," << c.one.green << "," << c.one.blue;
}

// The standard schemes and light greys must keep the form's colours, while a dark background or
// reported high contrast must not.
TEST(ContrastTest, SystemColoursInHighContrastAndWhereTheFormsOwnWouldFade)
{
    // Each scheme gives the high contrast flag, the background, then the text. High Contrast White
    // leaves the flag false, so its 21:1 pair alone must decide, while Wine's, at about 19.3:1,
    // must not.
    struct Case {
        const char *scheme;
        app::SystemColours system;
        bool systemColours;
    } cases[] = {
        {"Windows' standard scheme", {false, {240, 240, 240}, {0, 0, 0}}, false},
        {"Wine's standard scheme", {false, {245, 245, 245}, {0, 0, 0}}, false},
        {"the classic grey scheme", {false, {212, 208, 200}, {0, 0, 0}}, false},
        {"a grey of the old days", {false, {192, 192, 192}, {0, 0, 0}}, false},
        {"High Contrast Black", {false, {0, 0, 0}, {255, 255, 255}}, true},
        {"High Contrast White", {false, {255, 255, 255}, {0, 0, 0}}, true},
        {"a dark grey scheme", {false, {32, 32, 32}, {220, 220, 220}}, true},
        {"high contrast reported, any colours", {true, {240, 240, 240}, {0, 0, 0}}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::DrawsInSystemColours(c.system), c.systemColours) << c.scheme;
}

} // namespace
