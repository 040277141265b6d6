// Key combinations as text, the one form every stored key is written in: the capture box, the hot-key
// lookup, the help box and the main window's own keys all build it here. The modifier text ("Ctrl+",
// "Alt+", "Shift+", in this order) is followed directly by the key's name, e.g. "Ctrl+Shift+F5",
// "Shift+Tab", "Alt+NumPad 7". A modifier pressed alone has no name, so its text is the modifier text.
#pragma once

#include <wx/string.h>

class wxKeyEvent;

class wxKeyBind
{
public:
    wxKeyBind() = delete;

    /// Modifier flags, the framework's accelerator values; META is ours (only the main window's keys
    /// carry it).
    enum Modifier
    {
        ALT = 1,
        CTRL = 2,
        SHIFT = 4,
        META = 8
    };

    /// The Alt, Ctrl and Shift flags held during the event.
    static int GetKeyModifier(const wxKeyEvent& event);
    /// "Ctrl+", "Alt+", "Shift+", "Meta+" for the flags set, in that order; empty for none.
    static wxString KeyModifierToString(int modifiers);
    /// The key's name: the keypad table's name for a keypad key ("NumPad 0", "NumPad Enter"), letters in
    /// upper case, "F1".."F24", "Tab", "Enter", "PgUp" and the like, other printable characters as
    /// themselves; empty for a modifier key and a key without a name.
    static wxString KeyCodeToString(int keyCode);
    /// The keypad name of a key code; empty for any other key.
    static wxString NumPadKeyStrokeToString(int keyCode);
    /// The modifier text followed by the key's name; empty when the key has no name.
    static wxString Text(int modifiers, int keyCode);
    /// The text a key event reads as: its key's name after the held modifiers' text. A control
    /// character of a character event with Ctrl held reads as its letter. Empty when the key has no name.
    static wxString EventText(const wxKeyEvent& event);
};
