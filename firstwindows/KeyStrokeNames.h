// Names of keys and modifier sets as the key-combination boxes show them ("Ctrl+Shift+F5", "NumPad Enter").
#pragma once

#include <wx/string.h>

class wxKeyEvent;

class KeyStrokeNames
{
public:
    /// The numeric-keypad name of the key ("NumPad 7", "NumPad Enter"); empty for any other key.
    static wxString NumPadKeyStrokeToString(int keyCode);
    /// The key's name as the toolkit's accelerator text gives it ("A", "F5", "Space").
    static wxString KeyCodeToString(int keyCode);
    /// The wxMOD_* flags held during the event (Ctrl, Alt, Shift only).
    static int GetKeyModifier(const wxKeyEvent& event);
    /// "Ctrl+", "Alt+", "Shift+" in that order for the flags set; empty for none.
    static wxString KeyModifierToString(int modifiers);
};
