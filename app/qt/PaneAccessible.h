#pragma once
// What a screen reader is told of a web pane. Qt's engine tells each page's document as focused
// whenever nothing inside the page is, whether or not the pane has the focus, so that both panes
// claimed it all the time; and Qt tells the pane as focused with its view, its focus proxy. The
// pane's document is told as the engine tells it, focused only while the pane has the focus, and
// the pane itself never: the focus is in its document.
class QAccessibleInterface;
class QWidget;

namespace app
{

// For a WebPane.
QAccessibleInterface *makePaneAccessible(QWidget *pane);

} // namespace app
