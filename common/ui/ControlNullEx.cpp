/*
 * Joins the native text field, combo box and panel to the null/modified tracking of the validator.
 * The two edit controls pass their toolkit events on to DoOnUpdated, which tells the parent, while
 * values set by the program are kept out of this path by m_settingValue.
 */
#include "common/ui/ControlNullEx.h"

wxIMPLEMENT_CLASS(wxTextCtrlNullEx, wxTextCtrl);
wxIMPLEMENT_CLASS(wxComboBoxNullEx, wxComboBox);
wxIMPLEMENT_CLASS(wxPanelWithCtrlExBase, wxPanel);

wxTextCtrlNullEx::wxTextCtrlNullEx(wxWindow* parent, wxWindowID id, const wxString& value,
                                   const wxString& nullText, const wxPoint& pos, const wxSize& size,
                                   long style, const wxValidator& validator)
    : wxTextCtrl(parent, id, value, pos, size, style, validator)
{
    CreateValidator(this, value, nullText, true);
    Bind(wxEVT_TEXT, &wxTextCtrlNullEx::OnText, this);
}

void wxTextCtrlNullEx::SetValue(const wxString& value)
{
    // The toolkit's SetValue raises a text event as typing does; the flag makes OnText pass over
    // it, so only the look is renewed.
    m_settingValue = true;
    wxTextCtrl::SetValue(value);
    m_settingValue = false;
    SetStyleEx();
}

void wxTextCtrlNullEx::ChangeValueEx(const wxString& value, bool markModified)
{
    m_settingValue = true;
    ChangeValue(value);
    m_settingValue = false;
    if (markModified)
    {
        // Must come before DoOnUpdated, which uses up the force: the change then counts even if
        // the value equals the initial one, but not if it is the null text.
        ForceModified();
        DoOnUpdated(true);
    }
    else
        SetStyleEx();
}

void wxTextCtrlNullEx::OnText(wxCommandEvent& event)
{
    // Skipped first, so that other handlers of the event still get it.
    event.Skip();
    if (!m_settingValue)
        DoOnUpdated(true);
}

wxComboBoxNullEx::wxComboBoxNullEx(wxWindow* parent, wxWindowID id, const wxString& value,
                                   const wxString& nullText, const wxArrayString& choices, long style,
                                   const wxPoint& pos, const wxSize& size)
    : wxComboBox(parent, id, value, pos, size, choices, style)
{
    CreateValidator(this, value, nullText, true);
    Bind(wxEVT_TEXT, &wxComboBoxNullEx::OnEdit, this);
    // Choosing an entry counts as an edit just as typing does.
    Bind(wxEVT_COMBOBOX, &wxComboBoxNullEx::OnEdit, this);
}

void wxComboBoxNullEx::SetValue(const wxString& value)
{
    m_settingValue = true;
    wxComboBox::SetValue(value);
    m_settingValue = false;
    SetStyleEx();
}

void wxComboBoxNullEx::ChangeValueEx(const wxString& value, bool markModified)
{
    m_settingValue = true;
    ChangeValue(value);
    m_settingValue = false;
    if (markModified)
    {
        ForceModified();
        DoOnUpdated(true);
    }
    else
        SetStyleEx();
}

void wxComboBoxNullEx::OnEdit(wxCommandEvent& event)
{
    event.Skip();
    if (!m_settingValue)
        DoOnUpdated(true);
}

wxPanelWithCtrlExBase::wxPanelWithCtrlExBase(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    // A panel has no text that controlText can read, so it yields an empty string, which equals
    // the empty null text: IsNull is true here.
    CreateValidator(this, wxString(), wxString(), true);
}
