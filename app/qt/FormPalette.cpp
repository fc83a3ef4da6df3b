/*
 * Builds the palette from constants alone, reading nothing from the running desktop, so that two
 * calls give equal palettes. The constructor first fills the three groups alike; the loop then
 * sets the roles group by group, because the disabled group has to differ in its texts, its field
 * background and its selection.
 */
#include "FormPalette.h"

namespace app
{

QPalette formPalette()
{
    const QColor face(ButtonFace), black(0, 0, 0), white(255, 255, 255), grey(128, 128, 128);
    const QColor navy(10, 36, 106);
    QPalette palette(black, face, white, grey, QColor(160, 160, 160), black, white, white, face);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Disabled controls take grey text, and their selection turns from navy to grey under the
        // same white text.
        const bool off = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, face);
        palette.setColor(group, QPalette::Button, face);
        // A disabled field loses its white background and takes the window's grey, so it no longer
        // looks ready for input.
        palette.setColor(group, QPalette::Base, off ? face : white);
        palette.setColor(group, QPalette::AlternateBase, face);
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, off ? grey : black);
        palette.setColor(group, QPalette::PlaceholderText, grey);
        palette.setColor(group, QPalette::BrightText, white);
        palette.setColor(group, QPalette::Light, white);
        palette.setColor(group, QPalette::Midlight, face);
        palette.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        palette.setColor(group, QPalette::Dark, grey);
        palette.setColor(group, QPalette::Shadow, QColor(64, 64, 64));
        palette.setColor(group, QPalette::Highlight, off ? grey : navy);
        palette.setColor(group, QPalette::HighlightedText, white);
        palette.setColor(group, QPalette::Link, QColor(0, 0, 255));
        palette.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
        palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        palette.setColor(group, QPalette::ToolTipText, black);
    }
    return palette;
}

} // namespace app
