#pragma once
// The form as the player sees it: its controls from Form1.ui, its pictures, its window frame, its
// fonts and its own colours. The launcher's window and the start-up bench's form floor
// (bench/startup/controls_form) are both built by this, so that the floor draws what the
// launcher draws.
#include <string>

class QWidget;
namespace Ui
{
class Form1;
}

namespace app
{

// The installed family that the form's "MS Sans Serif" is drawn in, as fontconfig matched it
// (FontConfigLoad); without one, Qt matches "MS Sans Serif" itself, through its substitutes.
void useFormFamily(const std::string &family);

// Sets up `form` from the form's description and gives it its looks. Nothing of it reads the
// store or starts anything.
void buildForm(Ui::Form1 &ui, QWidget *form);

} // namespace app
