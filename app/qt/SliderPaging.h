#pragma once
// A slider pages toward a press anywhere in its channel area, across the control's height, as
// the platform's own trackbar does, and goes on paging while the button is held until the thumb
// reaches the press. The toolkit's slider pages only on a press on its groove, a line a few
// pixels high, and not at all within half a step of the thumb.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QSlider;

namespace app
{

class SliderPaging : public QObject
{
public:
    explicit SliderPaging(QObject *parent);
    // Installed as an event filter on each slider.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One page toward the press; false when the thumb has reached it.
    bool pageToward();

    QPointer<QSlider> slider_; // the one being pressed
    QPoint press_;
    QTimer repeat_;
};

} // namespace app
