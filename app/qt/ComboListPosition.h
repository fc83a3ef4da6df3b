#pragma once
// The combo's open list starts at the item that its text part names, as the platform's own combo
// box does when its list drops: the text the load set or the text the player typed, an item
// whose text begins with it, without regard to case; where none does, or the text is empty, no
// item is highlighted. Opening the list chooses nothing: only a choice from it does.
#include <QObject>

class QComboBox;

namespace app
{

class ComboListPosition : public QObject
{
public:
    explicit ComboListPosition(QComboBox *combo);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *combo_;
};

} // namespace app
