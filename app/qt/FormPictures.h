#pragma once
// The pictures and the window icon that the form names, decoded when the launcher is built
// (tools/picture-data) rather than at every start: decoding them, with Qt's GIF and ICO plugins
// loaded for it, took some 4 ms before the window could show.

class QWidget;
namespace Ui
{
class Form1;
}

namespace app
{

// Gives the form's controls their pictures and the window its icon, as the form names them.
void setFormPictures(Ui::Form1 &ui, QWidget *form);

} // namespace app
