/*
 * Measures each non-empty label in its own font, adds its margins, and resizes the ones that are
 * too narrow.
 */
#include "TextFit.h"

#include <QFontMetrics>
#include <QLabel>

#include <cmath>

namespace app
{

void widenCutLabels(QWidget *form)
{
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !label->parentWidget())
            continue;
        const int needed =
            int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text()))) +
            label->width() - label->contentsRect().width();
        if (needed <= label->width())
            continue;
        // With right() at 199 and x at 150, 199 - 150 + 1 leaves 50 pixels.
        const int room = label->parentWidget()->contentsRect().right() - label->x() + 1;
        label->resize(std::min(needed, room), label->height());
    }
}

} // namespace app
