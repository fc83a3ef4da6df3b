#include "TabOrder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>

namespace app
{
namespace
{

// The controls that can take the focus, in rising tab index (frames, labels, pictures and their
// containers take none).
const char *const kTabOrder[] = {
    "Option3", "Option4",  "Command5", "Command4", "Command3", "Command2", "Combo1",
    "Slider2", "Slider1",  "Account",  "ThongBao", "Option6",  "Option5",  "Option1",
    "Option2", "Command1", "Command7", "Text1",    "Command6",
};
const std::pair<const char *, const char *> kPairs[] = {
    {"Option3", "Option4"}, {"Option6", "Option5"}, {"Option1", "Option2"}};

// What takes the focus for a control: the widget at the end of its focus proxies, such as the
// inner widget of a web pane's browser view once that exists.
QWidget *focusTarget(QWidget *control)
{
    QWidget *target = control;
    while (target->focusProxy())
        target = target->focusProxy();
    return target;
}

bool isStop(QWidget *control)
{
    QWidget *target = focusTarget(control);
    return (target->focusPolicy() & Qt::TabFocus) && target->isEnabled() &&
           target->isVisibleTo(control->window());
}

} // namespace

TabOrder::TabOrder(QWidget *window) : QObject(window)
{
    for (const char *name : kTabOrder)
        if (auto *control = window->findChild<QWidget *>(name))
            controls_.push_back(control);
    for (const auto &[first, second] : kPairs) {
        auto *a = window->findChild<QRadioButton *>(first);
        auto *b = window->findChild<QRadioButton *>(second);
        if (!a || !b)
            continue;
        pairs_.emplace_back(a, b);
        for (QRadioButton *option : {a, b}) {
            connect(option, &QRadioButton::toggled, this, [this] { updatePairStops(); });
            option->installEventFilter(this);
        }
    }
    updatePairStops();
}

bool TabOrder::focusNext(bool forward)
{
    const int count = int(controls_.size());
    int at = -1;
    for (QWidget *focus = QApplication::focusWidget(); focus && at < 0;
         focus = focus->parentWidget())
        for (int i = 0; i < count && at < 0; ++i)
            if (controls_[i] == focus)
                at = i;
    if (at < 0)
        at = forward ? count - 1 : 0; // from outside the chain: its first or last stop
    for (int step = 1; step <= count; ++step) {
        QWidget *control = controls_[(at + (forward ? step : count - step)) % count];
        if (isStop(control)) {
            focusTarget(control)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void TabOrder::focusFirstStop()
{
    for (QWidget *control : controls_) {
        if (isStop(control)) {
            focusTarget(control)->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TabOrder::updatePairStops()
{
    for (const auto &[first, second] : pairs_) {
        QRadioButton *stop = second->isChecked() ? second : first;
        QRadioButton *other = stop == first ? second : first;
        stop->setFocusPolicy(Qt::StrongFocus);
        other->setFocusPolicy(Qt::ClickFocus);
    }
}

bool TabOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    // In a pair every arrow key leads to the other option, which it selects.
    for (const auto &[first, second] : pairs_) {
        QRadioButton *to = watched == first ? second : watched == second ? first : nullptr;
        if (!to)
            continue;
        to->setFocus(Qt::TabFocusReason);
        if (!to->isChecked())
            to->click();
        return true;
    }
    return false;
}

} // namespace app
