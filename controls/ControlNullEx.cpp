#include "controls/ControlNullEx.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxTextCtrlNullEx, wxTextCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(wxComboBoxNullEx, wxComboBox);
wxIMPLEMENT_DYNAMIC_CLASS(wxCheckBoxEx, wxCheckBox);
wxIMPLEMENT_ABSTRACT_CLASS(wxPanelWithCtrlExBase, wxPanel);

wxBEGIN_EVENT_TABLE(wxTextCtrlNullEx, wxTextCtrl)
    EVT_SET_FOCUS(wxTextCtrlNullEx::OnSetFocus)
    EVT_KILL_FOCUS(wxTextCtrlNullEx::OnKillFocus)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(wxComboBoxNullEx, wxComboBox)
    EVT_SET_FOCUS(wxComboBoxNullEx::OnSetFocus)
    EVT_KILL_FOCUS(wxComboBoxNullEx::OnKillFocus)
wxEND_EVENT_TABLE()

wxTextCtrlNullEx::wxTextCtrlNullEx(wxWindow* parent, wxWindowID id, const wxString& value,
                                   const wxString& nullText, const wxPoint& pos, const wxSize& size,
                                   long style, const wxValidator& validator, const wxString& name,
                                   bool postEvent)
    : wxTextCtrl(parent, id, value, pos, size, style, validator, name)
{
    CreateValidator(this, value, nullText, postEvent);
    Bind(wxEVT_TEXT, &wxTextCtrlNullEx::OnUpdated, this);
}

void wxTextCtrlNullEx::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    DoSetFocus();
}

void wxTextCtrlNullEx::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    DoKillFocus();
}

void wxTextCtrlNullEx::OnUpdated(wxCommandEvent& event)
{
    event.Skip();
    DoOnUpdated(true);
}

wxComboBoxNullEx::wxComboBoxNullEx(wxWindow* parent, wxWindowID id, const wxString& value,
                                   const wxString& nullText, const wxPoint& pos, const wxSize& size,
                                   const wxArrayString& choices, long style, const wxValidator& validator,
                                   const wxString& name, bool postEvent)
    : wxComboBox(parent, id, value, pos, size, choices, style, validator, name)
{
    CreateValidator(this, value, nullText, postEvent);
    Bind(wxEVT_TEXT, &wxComboBoxNullEx::OnUpdated, this);
    // A read-only list has no entry whose text changes: its choice is the user's edit.
    if (style & wxCB_READONLY)
        Bind(wxEVT_COMBOBOX, &wxComboBoxNullEx::OnUpdated, this);
}

void wxComboBoxNullEx::markDirty()
{
    m_forceModified = true;
    ChangeValueEx(GetValue(), true);
    DoOnUpdated(true);
}

void wxComboBoxNullEx::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    DoSetFocus();
}

void wxComboBoxNullEx::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    DoKillFocus();
}

void wxComboBoxNullEx::OnUpdated(wxCommandEvent& event)
{
    event.Skip();
    DoOnUpdated(true);
}

wxCheckBoxEx::wxCheckBoxEx(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name, bool postEvent)
    : wxCheckBox(parent, id, label, pos, size, style, wxDefaultValidator, name)
{
    CreateValidator(this, "42", "ANY", postEvent);
    Bind(wxEVT_CHECKBOX, &wxCheckBoxEx::OnUpdated, this);
}

void wxCheckBoxEx::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    DoSetFocus();
}

void wxCheckBoxEx::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    DoKillFocus();
}

void wxCheckBoxEx::OnUpdated(wxCommandEvent& event)
{
    event.Skip();
    DoOnUpdated(false);
}

wxPanelWithCtrlExBase::wxPanelWithCtrlExBase(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
}
