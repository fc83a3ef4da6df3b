/*
 * Watches the combo's popup window and, each time it is shown, moves the list's highlight to match
 * the combo's text.
 */
#include "ComboListPosition.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

namespace app
{

ComboListPosition::ComboListPosition(QComboBox *combo) : QObject(combo), combo_(combo)
{
    combo->view()->window()->installEventFilter(this); // the list's own popup window
}

bool ComboListPosition::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        const QString text = combo_->currentText();
        const int item = text.isEmpty() ? -1 : combo_->findText(text, Qt::MatchStartsWith);
        QAbstractItemView *list = combo_->view();
        // Set on the view's selection model, not as the combo's current index, so the typed text
        // stays.
        list->selectionModel()->setCurrentIndex(
            item >= 0 ? combo_->model()->index(item, combo_->modelColumn()) : QModelIndex(),
            QItemSelectionModel::ClearAndSelect);
    }
    return false;
}

} // namespace app
