#pragma once
// Which keys the window keeps from the control that has the focus, the same in both windows.
// Toolkit-free: each window only says what the key is and where the focus is.
namespace app
{

enum class Key { Enter, Escape, Other };

// Where the focus is when the key comes.
enum class KeyPlace {
    Form,      // a control of the form, the combo's text part among them
    ComboList, // the combo's open list, a window of its own
    WebPage,   // inside a web pane: the page shown there
};

// Enter and Esc press nothing in the form: no button is its default or cancel button, and the
// combo's text part does not choose with Enter. The combo's open list keeps them (Enter chooses
// the item, Esc closes the list), and so does a web page, which is the site's own: Enter sends a
// form there, Esc stops a load. Every other key goes where it goes.
constexpr bool FormDropsKey(Key key, KeyPlace place)
{
    return key != Key::Other && place == KeyPlace::Form;
}

} // namespace app
