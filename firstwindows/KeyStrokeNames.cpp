#include "firstwindows/KeyStrokeNames.h"

#include <wx/accel.h>
#include <wx/defs.h>
#include <wx/event.h>

namespace {
struct NumPadName
{
    int code;
    const char* name;
};

const NumPadName kNumPadNames[] = {
    {WXK_NUMPAD0, "NumPad 0"},
    {WXK_NUMPAD1, "NumPad 1"},
    {WXK_NUMPAD2, "NumPad 2"},
    {WXK_NUMPAD3, "NumPad 3"},
    {WXK_NUMPAD4, "NumPad 4"},
    {WXK_NUMPAD5, "NumPad 5"},
    {WXK_NUMPAD6, "NumPad 6"},
    {WXK_NUMPAD7, "NumPad 7"},
    {WXK_NUMPAD8, "NumPad 8"},
    {WXK_NUMPAD9, "NumPad 9"},
    {WXK_NUMPAD_SPACE, "NumPad Space"},
    {WXK_NUMPAD_TAB, "NumPad Tab"},
    {WXK_NUMPAD_ENTER, "NumPad Enter"},
    {WXK_NUMPAD_F1, "NumPad F1"},
    {WXK_NUMPAD_F2, "NumPad F2"},
    {WXK_NUMPAD_F3, "NumPad F3"},
    {WXK_NUMPAD_F4, "NumPad F4"},
    {WXK_NUMPAD_HOME, "NumPad Home"},
    {WXK_NUMPAD_LEFT, "NumPad Left"},
    {WXK_NUMPAD_UP, "NumPad Up"},
    {WXK_NUMPAD_RIGHT, "NumPad Right"},
    {WXK_NUMPAD_DOWN, "NumPad Down"},
    {WXK_NUMPAD_PAGEUP, "NumPad PgUp"},
    {WXK_NUMPAD_PAGEDOWN, "NumPad PgDn"},
    {WXK_NUMPAD_END, "NumPad End"},
    {WXK_NUMPAD_BEGIN, "NumPad Begin"},
    {WXK_NUMPAD_INSERT, "NumPad Insert"},
    {WXK_NUMPAD_DELETE, "NumPad Delete"},
    {WXK_NUMPAD_EQUAL, "NumPad ="},
    {WXK_NUMPAD_MULTIPLY, "NumPad *"},
    {WXK_NUMPAD_ADD, "NumPad +"},
    {WXK_NUMPAD_SEPARATOR, "NumPad ,"},
    {WXK_NUMPAD_SUBTRACT, "NumPad -"},
    {WXK_NUMPAD_DECIMAL, "NumPad ."},
    {WXK_NUMPAD_DIVIDE, "NumPad /"},
};

// Where the accelerator text differs from the names users know from key-binding screens.
struct PlainName
{
    int code;
    const char* name;
};

const PlainName kPlainNames[] = {
    {WXK_PAGEUP, "PgUp"},
    {WXK_PAGEDOWN, "PgDn"},
    {WXK_ESCAPE, "Escape"},
};
} // namespace

wxString KeyStrokeNames::NumPadKeyStrokeToString(int keyCode)
{
    for (const NumPadName& entry : kNumPadNames)
        if (entry.code == keyCode)
            return entry.name;
    return wxString();
}

wxString KeyStrokeNames::KeyCodeToString(int keyCode)
{
    for (const PlainName& entry : kPlainNames)
        if (entry.code == keyCode)
            return entry.name;
    // Letters arrive as upper case from key-down events; a lower-case code names the same key.
    if (keyCode >= 'a' && keyCode <= 'z')
        keyCode = keyCode - 'a' + 'A';
    wxAcceleratorEntry entry(wxACCEL_NORMAL, keyCode);
    return entry.ToString();
}

int KeyStrokeNames::GetKeyModifier(const wxKeyEvent& event)
{
    int modifiers = 0;
    if (event.ControlDown())
        modifiers |= wxMOD_CONTROL;
    if (event.AltDown())
        modifiers |= wxMOD_ALT;
    if (event.ShiftDown())
        modifiers |= wxMOD_SHIFT;
    return modifiers;
}

wxString KeyStrokeNames::KeyModifierToString(int modifiers)
{
    wxString text;
    if (modifiers & wxMOD_CONTROL)
        text += "Ctrl+";
    if (modifiers & wxMOD_ALT)
        text += "Alt+";
    if (modifiers & wxMOD_SHIFT)
        text += "Shift+";
    return text;
}
