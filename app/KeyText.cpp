/*
 * Turns a key code and a set of modifier bits into hot-key text. Text joins the two halves, and
 * the key's name decides whether there is any text at all.
 */
#include "app/KeyText.h"

#include <wx/defs.h>

namespace {
struct NamedKey
{
    int code;
    const char* name;
};

const NamedKey kNamedKeys[] = {
    {WXK_TAB, "Tab"},
    {WXK_RETURN, "Enter"},
    {WXK_ESCAPE, "Esc"},
    {WXK_SPACE, "Space"},
    {WXK_BACK, "Back"},
    {WXK_DELETE, "Del"},
    {WXK_INSERT, "Ins"},
    {WXK_HOME, "Home"},
    {WXK_END, "End"},
    {WXK_PAGEUP, "PgUp"},
    {WXK_PAGEDOWN, "PgDn"},
    {WXK_LEFT, "Left"},
    {WXK_RIGHT, "Right"},
    {WXK_UP, "Up"},
    {WXK_DOWN, "Down"},
    {WXK_NUMPAD_ADD, "Num+"},
    {WXK_NUMPAD_SUBTRACT, "Num-"},
    {WXK_NUMPAD_MULTIPLY, "Num*"},
    {WXK_NUMPAD_DIVIDE, "Num/"},
    {WXK_NUMPAD_DECIMAL, "Num."},
    {WXK_NUMPAD_ENTER, "NumEnter"},
};
} // namespace

wxString KeyText::KeyCodeToString(int keyCode)
{
    for (const NamedKey& key : kNamedKeys)
        if (key.code == keyCode)
            return key.name;
    // The framework numbers these keys in a row, so the offset gives the name: WXK_F1 + 4 becomes
    // "F5".
    if (keyCode >= WXK_F1 && keyCode <= WXK_F24)
        return wxString::Format("F%d", keyCode - WXK_F1 + 1);
    if (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9)
        return wxString::Format("Num%d", keyCode - WXK_NUMPAD0);
    if (keyCode >= 'a' && keyCode <= 'z')
        return wxString(wxUniChar(keyCode - 'a' + 'A'));
    // Space and code 127 are left out because the table above names them "Space" and "Del".
    if (keyCode > ' ' && keyCode < 127)
        return wxString(wxUniChar(keyCode));
    return wxString();
}

wxString KeyText::KeyModifierToString(int modifiers)
{
    // The order of the tests fixes the order of the text, not the bit values: 7 gives
    // "Ctrl+Alt+Shift+".
    wxString text;
    if (modifiers & CTRL)
        text += "Ctrl+";
    if (modifiers & ALT)
        text += "Alt+";
    if (modifiers & SHIFT)
        text += "Shift+";
    if (modifiers & META)
        text += "Meta+";
    return text;
}

wxString KeyText::Text(int modifiers, int keyCode)
{
    // Ctrl pressed alone gives empty text, not a dangling "Ctrl+".
    const wxString name = KeyCodeToString(keyCode);
    return name.empty() ? name : KeyModifierToString(modifiers) + name;
}
