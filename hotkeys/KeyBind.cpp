/*
 * Turns key codes and modifier flags into the text under which bindings are stored and compared.
 * EventText reduces an event to flags and a code, Text joins the modifier prefix to the key name,
 * and the name comes from two tables, number ranges or the character itself. Installed profiles
 * contain these strings, so a changed name or modifier order would no longer match the keys
 * already saved.
 */
#include "hotkeys/KeyBind.h"

#include <wx/defs.h>
#include <wx/event.h>

namespace {
struct NamedKey
{
    int code;
    const char* name;
};

// The prefix keeps keypad keys distinct from their twins: WXK_NUMPAD_HOME is "NumPad Home",
// WXK_HOME is "Home". Digits are missing because they are computed.
const NamedKey kNumPadKeys[] = {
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
    {WXK_NUMPAD_PAGEUP, "NumPad PageUp"},
    {WXK_NUMPAD_PAGEDOWN, "NumPad PageDown"},
    {WXK_NUMPAD_END, "NumPad End"},
    {WXK_NUMPAD_BEGIN, "NumPad Begin"},
    {WXK_NUMPAD_INSERT, "NumPad Insert"},
    {WXK_NUMPAD_DELETE, "NumPad Delete"},
    {WXK_NUMPAD_EQUAL, "NumPad Equal"},
    {WXK_NUMPAD_MULTIPLY, "NumPad Multiply"},
    {WXK_NUMPAD_ADD, "NumPad Add"},
    {WXK_NUMPAD_SEPARATOR, "NumPad Separator"},
    {WXK_NUMPAD_SUBTRACT, "NumPad Subtract"},
    {WXK_NUMPAD_DECIMAL, "NumPad Decimal"},
    {WXK_NUMPAD_DIVIDE, "NumPad Divide"},
};

// Shift, Ctrl and Alt are absent on purpose of the lookup: they must come out nameless. Space is
// needed here, since the printable range in KeyCodeToString starts after it.
const NamedKey kNamedKeys[] = {
    {WXK_TAB, "Tab"},          {WXK_RETURN, "Enter"}, {WXK_ESCAPE, "Esc"},        {WXK_SPACE, "Space"},
    {WXK_BACK, "Back"},        {WXK_DELETE, "Del"},   {WXK_INSERT, "Ins"},        {WXK_HOME, "Home"},
    {WXK_END, "End"},          {WXK_PAGEUP, "PgUp"},  {WXK_PAGEDOWN, "PgDn"},     {WXK_LEFT, "Left"},
    {WXK_RIGHT, "Right"},      {WXK_UP, "Up"},        {WXK_DOWN, "Down"},         {WXK_PAUSE, "Pause"},
    {WXK_CAPITAL, "CapsLock"}, {WXK_PRINT, "Print"},  {WXK_SNAPSHOT, "Snapshot"}, {WXK_HELP, "Help"},
    {WXK_MENU, "Menu"},        {WXK_CLEAR, "Clear"},  {WXK_NUMLOCK, "NumLock"},   {WXK_SCROLL, "Scroll"},
    {WXK_MULTIPLY, "*"},       {WXK_ADD, "+"},        {WXK_SUBTRACT, "-"},        {WXK_DECIMAL, "."},
    {WXK_DIVIDE, "/"},         {WXK_SEPARATOR, ","},
};
} // namespace

int wxKeyBind::GetKeyModifier(const wxKeyEvent& event)
{
    // META is never reported from an event here.
    return (event.AltDown() ? ALT : 0) | (event.ControlDown() ? CTRL : 0) | (event.ShiftDown() ? SHIFT : 0);
}

wxString wxKeyBind::KeyModifierToString(int modifiers)
{
    // The order is fixed by the tests, not by the flag values: 7 gives "Ctrl+Alt+Shift+". The
    // trailing plus stays, so a key name can follow directly.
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

wxString wxKeyBind::NumPadKeyStrokeToString(int keyCode)
{
    // Relies on the ten digit codes being consecutive.
    if (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9)
        return wxString::Format("NumPad %i", keyCode - WXK_NUMPAD0);
    for (const NamedKey& key : kNumPadKeys)
        if (key.code == keyCode)
            return key.name;
    return wxString();
}

wxString wxKeyBind::KeyCodeToString(int keyCode)
{
    const wxString numPad = NumPadKeyStrokeToString(keyCode);
    if (!numPad.empty())
        return numPad;
    for (const NamedKey& key : kNamedKeys)
        if (key.code == keyCode)
            return key.name;
    // WXK_F5 - WXK_F1 + 1 gives 5, hence "F5".
    if (keyCode >= WXK_F1 && keyCode <= WXK_F24)
        return wxString::Format("F%d", keyCode - WXK_F1 + 1);
    // Letters come upper case from key-down events and lower case from character events: one key.
    if (keyCode >= 'a' && keyCode <= 'z')
        return wxString(wxUniChar(keyCode - 'a' + 'A'));
    // Leaves out control characters, space and DEL (127), as well as the framework's special
    // codes, which lie above this range.
    if (keyCode > ' ' && keyCode < 127)
        return wxString(wxUniChar(keyCode));
    return wxString();
}

wxString wxKeyBind::Text(int modifiers, int keyCode)
{
    const wxString name = KeyCodeToString(keyCode);
    // Without a name the modifiers are dropped too, so Shift pressed alone gives an empty text,
    // not "Shift+".
    return name.empty() ? name : KeyModifierToString(modifiers) + name;
}

wxString wxKeyBind::EventText(const wxKeyEvent& event)
{
    int code = event.GetKeyCode();
    // With Ctrl held, a character event delivers Ctrl+A as code 1; adding 64 makes it 65, the
    // letter A. Tab (9), Enter (13) and Back (8) fall in the same range and are left out so that
    // they keep their names. Other event types pass through unchanged.
    if (event.GetEventType() == wxEVT_CHAR && event.ControlDown() && code >= 1 && code <= 26 &&
        code != WXK_TAB && code != WXK_RETURN && code != WXK_BACK)
        code += 'A' - 1;
    return Text(GetKeyModifier(event), code);
}
