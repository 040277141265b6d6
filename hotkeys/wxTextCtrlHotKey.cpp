#include "hotkeys/wxTextCtrlHotKey.h"

#include "hotkeys/KeyBind.h"

wxBEGIN_EVENT_TABLE(wxTextCtrlHotKey, wxTextCtrl)
    EVT_KEY_DOWN(wxTextCtrlHotKey::OnKeyDown)
    EVT_KEY_UP(wxTextCtrlHotKey::OnKeyUp)
    EVT_CHAR(wxTextCtrlHotKey::OnChar)
wxEND_EVENT_TABLE()

wxTextCtrlHotKey::wxTextCtrlHotKey(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                   const wxSize& size, long style, const wxValidator& validator,
                                   const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name)
{
    CreateValidator(this, value, wxEmptyString, true);
}

wxTextCtrlHotKey::~wxTextCtrlHotKey() = default;

void wxTextCtrlHotKey::OnKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // A modifier key has no name: the box shows the held modifiers alone until a key completes them.
    const wxString keyName = code == WXK_SHIFT || code == WXK_ALT || code == WXK_CONTROL
                                 ? wxString()
                                 : wxKeyBind::KeyCodeToString(code);
    m_completeKey = !keyName.empty();
    ChangeValue(wxKeyBind::KeyModifierToString(wxKeyBind::GetKeyModifier(event)) + keyName);
    SetInsertionPointEnd();
}

void wxTextCtrlHotKey::OnKeyUp(wxKeyEvent& event)
{
    if (m_completeKey)
    {
        notifyObservers(NOTIFY_COMPLETE);
    }
    else
    {
        ChangeValue(wxEmptyString);
        notifyObservers(NOTIFY_INCOMPLETE);
    }
    DoOnUpdated(true);
    // Modifiers alone bind nothing: the emptied box holds no change to keep.
    if (!m_completeKey)
        ResetChange(true);
}

void wxTextCtrlHotKey::OnChar(wxKeyEvent& event)
{
    // Consumed: the box shows the combination, never the typed character.
}
