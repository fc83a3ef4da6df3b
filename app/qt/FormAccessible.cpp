/*
 * Supplies Qt's accessibility layer with interfaces for three kinds of widget, chosen by class
 * name in a factory function. Installing records the form's class name, which the factory compares
 * with the name Qt passes in. Qt asks for an object's own class first and then for its base
 * classes, so a class derived from one of these is matched too, unless a factory answers for it
 * earlier.
 */
#include "FormAccessible.h"

#include "PaneAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QString>

namespace app
{
namespace
{

QString &formClass()
{
    static QString name;
    return name;
}

// Reads everything from the live combo at each call and keeps no copy, so no update is needed when
// the text, the list or the line edit changes.
class NamedComboAccessible : public QAccessibleWidget
{
public:
    explicit NamedComboAccessible(QComboBox *combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
    }

    // Must agree with child(): index 0 is the list, index 1 the line edit, which only an editable
    // combo has.
    int childCount() const override { return combo()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        QWidget *part = index == 0   ? static_cast<QWidget *>(combo()->view())
                        : index == 1 ? static_cast<QWidget *>(combo()->lineEdit())
                                     : nullptr;
        return part ? QAccessible::queryAccessibleInterface(part) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Compares the underlying objects, not the interface pointers; a null or foreign child
        // gives -1.
        for (int i = 0; i < childCount(); ++i)
            if (child && child->object() && child->object() == this->child(i)->object())
                return i;
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        const QString value =
            combo()->lineEdit() ? combo()->lineEdit()->text() : combo()->currentText();
        if (t == QAccessible::Value)
            return value;
        if (t == QAccessible::Name && combo()->accessibleName().isEmpty())
            return value; // as Qt's own, for a combo without a name of its own
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = combo()->view()->isVisible();
        state.collapsed = !state.expanded;
        state.editable = combo()->isEditable();
        return state;
    }
    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::showMenuAction(),
                QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString &actionName) override
    {
        // Both actions open the list, and other names are ignored.
        if (actionName == QAccessibleActionInterface::showMenuAction() ||
            actionName == QAccessibleActionInterface::pressAction())
            combo()->showPopup();
    }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *formFactory(const QString &className, QObject *object)
{
    // A null result lets Qt go on to the other factories and then to the base class.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == formClass())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (className == QLatin1String("QComboBox"))
        return new NamedComboAccessible(static_cast<QComboBox *>(object));
    if (className == QLatin1String("WebPane"))
        return makePaneAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void installFormAccessibles(const QWidget &form)
{
    // Qt asks the factory installed last first, so this one comes before Qt's own for its
    // widgets, which QApplication installed.
    if (formClass().isEmpty())
        QAccessible::installFactory(formFactory);
    // Set after the test above, which takes an empty name to mean that the factory is not yet
    // installed; a second call only replaces the name.
    formClass() = QString::fromLatin1(form.metaObject()->className());
}

} // namespace app
