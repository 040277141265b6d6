// Input fields with a null and a modified state: a text box, a combo box, a check box (modified state
// only) and the base of panels whose inner control carries the states.
#pragma once

#include "controls/ControlColorContentValidator.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/variant.h>

class wxTextCtrlNullEx : public wxTextCtrl, public ControlColorContentValidator
{
public:
    /// Uncreated, for the class registry.
    wxTextCtrlNullEx() = default;
    wxTextCtrlNullEx(wxWindow* parent, wxWindowID id, const wxString& value, const wxString& nullText,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = 0, const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = wxTextCtrlNameStr, bool postEvent = true);

    using ControlColorContentValidator::ChangeValueEx;

private:
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnUpdated(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(wxTextCtrlNullEx);
    wxDECLARE_EVENT_TABLE();
};

class wxComboBoxNullEx : public wxComboBox, public ControlColorContentValidator
{
public:
    wxComboBoxNullEx() = default;
    wxComboBoxNullEx(wxWindow* parent, wxWindowID id, const wxString& value, const wxString& nullText,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     const wxArrayString& choices = wxArrayString(), long style = 0,
                     const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = wxComboBoxNameStr, bool postEvent = true);

    using ControlColorContentValidator::ChangeValueEx;
    /// Marks the current text as a change to save although the user did not type it; every later edit
    /// counts as modified too.
    void markDirty();

private:
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnUpdated(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(wxComboBoxNullEx);
    wxDECLARE_EVENT_TABLE();
};

/// A check box that reports every click as a modification; its look never changes.
class wxCheckBoxEx : public wxCheckBox, public ControlColorContentValidator
{
public:
    wxCheckBoxEx() = default;
    wxCheckBoxEx(wxWindow* parent, wxWindowID id, const wxString& label,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                 const wxString& name = wxCheckBoxNameStr, bool postEvent = true);

    // Kept for derived boxes; focus changes leave a check box's look alone, so nothing binds them.
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

private:
    void OnUpdated(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(wxCheckBoxEx);
};

/// A panel that edits one value (a colour, a symbol); forms read and show it as a variant. The derived
/// panel binds the states to its inner control with CreateValidator.
class wxPanelWithCtrlExBase : public wxPanel, public ControlColorContentValidator
{
public:
    wxPanelWithCtrlExBase() = default;
    wxPanelWithCtrlExBase(wxWindow* parent, wxWindowID id);

    virtual void SetValue(const wxVariant& value) = 0;
    virtual wxVariant GetValue() = 0;

    wxDECLARE_ABSTRACT_CLASS(wxPanelWithCtrlExBase);
};
