#include "PaneAccessible.h"

#include "WebPane.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QWindow>

namespace app
{
namespace
{

// The engine's document of the pane's page as it stands (the engine makes one anew for each
// page), told as the engine tells it but for the focus; its parent is the pane.
class PaneDocument : public QAccessibleInterface
{
public:
    explicit PaneDocument(WebPane *pane) : pane_(pane) {}

    // Looked up at each call and never kept, since a pointer held across a page change could
    // dangle. Null without a view, without an interface for it, or while that has no child;
    // callers must test for it.
    QAccessibleInterface *document() const
    {
        QWidget *view = pane_->view();
        QAccessibleInterface *viewInterface =
            view ? QAccessible::queryAccessibleInterface(view) : nullptr;
        return viewInterface && viewInterface->childCount() > 0 ? viewInterface->child(0) : nullptr;
    }

    bool isValid() const override { return document() && document()->isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return pane_->window()->windowHandle(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return document() ? document()->relations(match)
                          : QList<QPair<QAccessibleInterface *, QAccessible::Relation>>();
    }
    QAccessibleInterface *focusChild() const override
    {
        return document() ? document()->focusChild() : nullptr;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return document() ? document()->childAt(x, y) : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(pane_);
    }
    QAccessibleInterface *child(int index) const override
    {
        return document() ? document()->child(index) : nullptr;
    }
    int childCount() const override { return document() ? document()->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return document() ? document()->indexOfChild(child) : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return document() ? document()->text(t) : QString();
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (document())
            document()->setText(t, text);
    }
    QRect rect() const override { return document() ? document()->rect() : QRect(); }
    QAccessible::Role role() const override { return QAccessible::WebDocument; }
    QAccessible::State state() const override
    {
        // The engine's flag can only be taken away here, never added. With the focus in the first
        // of two panes, the second's document may still say focused, but its view is neither the
        // focus widget nor an ancestor of it, so the flag is cleared.
        QAccessible::State state = document() ? document()->state() : QAccessible::State();
        QWidget *focus = QApplication::focusWidget();
        QWidget *view = pane_->view();
        state.focused =
            state.focused && view && focus && (focus == view || view->isAncestorOf(focus));
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return document() ? document()->interface_cast(type) : nullptr;
    }

private:
    WebPane *pane_;
};

// The pane, with its document in place of the engine's view, once the engine is up.
class PaneAccessible : public QAccessibleWidget
{
public:
    explicit PaneAccessible(WebPane *pane)
        : QAccessibleWidget(pane), document_(new PaneDocument(pane))
    {
        QAccessible::registerAccessibleInterface(document_);
    }
    ~PaneAccessible() override
    {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(document_));
    }

    int childCount() const override { return pane()->view() ? 1 : QAccessibleWidget::childCount(); }
    QAccessible::State state() const override
    {
        // The focus that Qt finds here is the view's, the pane's focus proxy: its document's.
        QAccessible::State state = QAccessibleWidget::state();
        if (pane()->view())
            state.focused = false;
        return state;
    }
    QAccessibleInterface *child(int index) const override
    {
        if (!pane()->view())
            return QAccessibleWidget::child(index);
        // Must agree with childCount and indexOfChild: with a view, index 0 is the only child.
        return index == 0 ? document_ : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!pane()->view())
            return QAccessibleWidget::indexOfChild(child);
        return child == document_ ? 0 : -1;
    }

private:
    WebPane *pane() const { return static_cast<WebPane *>(widget()); }
    PaneDocument *document_;
};

} // namespace

QAccessibleInterface *makePaneAccessible(QWidget *pane)
{
    // The cast is unchecked, so the widget must really be a WebPane.
    return new PaneAccessible(static_cast<WebPane *>(pane));
}

} // namespace app
