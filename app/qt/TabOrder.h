#pragma once
// The window's tab order as the platform's own dialogs keep it: Tab moves through the controls
// that can take the focus in rising tab index; a pair of options is one stop, at its selected
// option (its first while none is), and the arrow keys move within the pair, selecting as they
// go. The window's first focus is the first stop.
#include <QObject>

#include <utility>
#include <vector>

class QRadioButton;
class QWidget;

namespace app
{

class TabOrder : public QObject
{
public:
    // The window's controls are found by their names.
    explicit TabOrder(QWidget *window);

    // Moves the focus to the next stop after (or, backwards, before) the control that has it.
    // The order is kept here rather than in the toolkit's focus chain, where the web panes'
    // browser views, made after the window's first frame, would come last.
    bool focusNext(bool forward);
    // Gives the focus to the first stop.
    void focusFirstStop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePairStops();

    std::vector<QWidget *> controls_;                              // in rising tab index
    std::vector<std::pair<QRadioButton *, QRadioButton *>> pairs_; // the first by tab index first
};

} // namespace app
