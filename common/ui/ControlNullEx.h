// Edit controls that know an unset state: a text field and a combo box that show a null text while unset
// and remember whether the user changed them, and the base of panels that edit one value.
#pragma once

#include "common/ui/ControlColorContentValidator.h"

#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/variant.h>

/// A text field with a null text and a modified flag. Only user edits mark it modified; text set by the
/// program (SetValue, ChangeValue, ChangeValueEx without the flag) does not.
class wxTextCtrlNullEx : public wxTextCtrl, public ControlColorContentValidator
{
public:
    wxTextCtrlNullEx(wxWindow* parent, wxWindowID id, const wxString& value, const wxString& nullText,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = 0, const wxValidator& validator = wxDefaultValidator);

    void SetValue(const wxString& value) override;
    /// Shows `value` without a text event; with `markModified` it counts as a user change.
    void ChangeValueEx(const wxString& value, bool markModified);

private:
    void OnText(wxCommandEvent& event);

    bool m_settingValue = false;

    wxDECLARE_CLASS(wxTextCtrlNullEx);
};

/// A combo box with a null text and a modified flag, marked modified by user edits and selections only.
class wxComboBoxNullEx : public wxComboBox, public ControlColorContentValidator
{
public:
    wxComboBoxNullEx(wxWindow* parent, wxWindowID id, const wxString& value, const wxString& nullText,
                     const wxArrayString& choices = wxArrayString(), long style = 0,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetValue(const wxString& value) override;
    void ChangeValueEx(const wxString& value, bool markModified);

private:
    void OnEdit(wxCommandEvent& event);

    bool m_settingValue = false;

    wxDECLARE_CLASS(wxComboBoxNullEx);
};

/// A panel that edits one value (a symbol chooser, a colour panel); forms read and show it as a variant.
class wxPanelWithCtrlExBase : public wxPanel, public ControlColorContentValidator
{
public:
    wxPanelWithCtrlExBase(wxWindow* parent, wxWindowID id);

    virtual void SetValue(const wxVariant& value) = 0;
    virtual wxVariant GetValue() = 0;

    wxDECLARE_CLASS(wxPanelWithCtrlExBase);
};
