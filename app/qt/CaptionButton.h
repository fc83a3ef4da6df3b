#pragma once
// A push button whose caption wraps onto a second line when it is wider than the button, as the
// window's narrow buttons need ("Turn off all sound").
#include <QPushButton>

class CaptionButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};
