// Key presses as text, the form stored hot keys are written in: modifiers joined with "+" in the order
// Ctrl, Alt, Shift, Meta, then the key's name, e.g. "Ctrl+Tab", "Alt+0", "Ctrl+Shift+F5".
//
// Key names: letters "A".."Z" (upper case), digits "0".."9", other printable characters as themselves,
// "F1".."F24", "Tab", "Enter", "Esc", "Space", "Back", "Del", "Ins", "Home", "End", "PgUp", "PgDn",
// "Left", "Right", "Up", "Down", keypad keys "Num0".."Num9", "Num+", "Num-", "Num*", "Num/", "Num.",
// "NumEnter". A modifier key alone and any other key have no name (empty text).
#pragma once

#include <wx/string.h>

class KeyText
{
public:
    KeyText() = delete;

    /// Bits of a modifier set.
    enum Modifier
    {
        ALT = 1,
        CTRL = 2,
        SHIFT = 4,
        META = 8
    };

    /// The name of a framework key code; empty for a modifier key or a key without a name.
    static wxString KeyCodeToString(int keyCode);
    /// "Ctrl+", "Alt+", "Shift+", "Meta+" for the bits set, in that order; empty for none.
    static wxString KeyModifierToString(int modifiers);
    /// The modifier text followed by the key's name; empty when the key has no name.
    static wxString Text(int modifiers, int keyCode);
};
