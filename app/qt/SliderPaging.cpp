/*
 * Takes over the left press on a slider's channel, away from the thumb, and turns it into page
 * steps. The filter remembers the slider and the place, pages once and starts a timer that pages
 * again until pageToward returns false or a button is released. One object serves several sliders,
 * as it holds a single press at a time.
 */
#include "SliderPaging.h"

#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace app
{
namespace
{

// QSlider's own initStyleOption is protected, so the option is filled by hand; it has to match
// what the slider draws, or the presses would be tested against the wrong places.
QRect subControl(QSlider *slider, QStyle::SubControl which)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = slider->orientation() == Qt::Horizontal
                            ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider->invertedAppearance();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, which, slider);
}

// The press's place along the slider, and the thumb's and groove's extent there.
int along(QSlider *slider, QPoint point)
{
    return slider->orientation() == Qt::Horizontal ? point.x() : point.y();
}

} // namespace

SliderPaging::SliderPaging(QObject *parent) : QObject(parent)
{
    connect(&repeat_, &QTimer::timeout, this, [this] {
        // The first repeat comes after 500 ms, the later ones every 100 ms. A slider destroyed
        // meanwhile leaves slider_ null, which ends the repeats.
        repeat_.setInterval(100);
        if (!slider_ || !pageToward())
            repeat_.stop();
    });
}

bool SliderPaging::eventFilter(QObject *watched, QEvent *event)
{
    auto *slider = qobject_cast<QSlider *>(watched);
    if (!slider)
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        repeat_.stop();
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress ||
        static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
    const QRect groove = subControl(slider, QStyle::SC_SliderGroove);
    const bool horizontal = slider->orientation() == Qt::Horizontal;
    const int from = horizontal ? groove.left() : groove.top();
    const int to = horizontal ? groove.right() : groove.bottom();
    // Only the place along the slider is held against the groove: with a horizontal groove from x
    // 0 to 99, a press at x 70 counts at whatever height.
    if (subControl(slider, QStyle::SC_SliderHandle).contains(at) || along(slider, at) < from ||
        along(slider, at) > to)
        return false; // the thumb is dragged as the slider does it; outside the channel, nothing
    slider_ = slider;
    press_ = at;
    // A press level with the thumb but beside it pages nothing and starts no timer, yet is still
    // consumed.
    if (pageToward()) {
        repeat_.setInterval(500);
        repeat_.start();
    }
    return true;
}

bool SliderPaging::pageToward()
{
    // Asked anew at each step, because the thumb has moved since the last one.
    const QRect handle = subControl(slider_, QStyle::SC_SliderHandle);
    const bool horizontal = slider_->orientation() == Qt::Horizontal;
    const int at = along(slider_, press_);
    const int start = horizontal ? handle.left() : handle.top();
    const int end = horizontal ? handle.right() : handle.bottom();
    if (at >= start && at <= end)
        return false;
    // Toward the press on the screen, whichever way the range runs there.
    bool towardLow = at < start;
    // A vertical slider has its maximum at the top unless inverted: a press above the thumb gives
    // towardLow true, flipped here to false, so the value rises.
    if (horizontal ? slider_->isRightToLeft() != slider_->invertedAppearance()
                   : !slider_->invertedAppearance())
        towardLow = !towardLow;
    const int before = slider_->value();
    slider_->triggerAction(towardLow ? QAbstractSlider::SliderPageStepSub
                                     : QAbstractSlider::SliderPageStepAdd);
    // At the end of the range the value stays put, and false stops the timer.
    return slider_->value() != before;
}

} // namespace app
