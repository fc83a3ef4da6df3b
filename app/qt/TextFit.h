#pragma once
// The form's labels keep their places, but a label whose text is wider than the label at the
// present scale (fonts do not grow exactly with the scale factor) is widened to the right, into
// the free room of its container, rather than cutting its text.
class QWidget;

namespace app
{

void widenCutLabels(QWidget *form);

} // namespace app
