// Entry controls of the settings frame: a combo box and a text field that know the settings key they edit,
// read and set through IConfigCtrl without knowing their kind.
#pragma once

#include <wx/combobox.h>
#include <wx/string.h>
#include <wx/textctrl.h>

class IConfigCtrl
{
public:
    virtual ~IConfigCtrl() = default;
    virtual void setEntryValue(const wxString& value) = 0;
    virtual wxString getEntryValue() = 0;

    /// The full key of the edited entry (key group, selected entry, "/", sub-path, entry name).
    wxString m_entryPath;
    /// The part of the key between the selected entry's "/" and the entry name; empty when there is none.
    wxString m_subPath;
    /// The key prefix of the entry's default when the selected entry holds no value of its own.
    wxString m_defaultPath;
};

class wxConfigComboBox : public wxComboBox, public IConfigCtrl
{
public:
    wxConfigComboBox(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     const wxArrayString& choices = wxArrayString(), long style = 0,
                     const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = wxComboBoxNameStr)
        : wxComboBox(parent, id, value, pos, size, choices, style, validator, name)
    {
    }
    ~wxConfigComboBox() override = default;

    /// The typed or picked text, also when it is none of the choices.
    wxString getEntryValue() override { return GetValue(); }
    void setEntryValue(const wxString& value) override { SetValue(value); }
};

class wxConfigTextCtrl : public wxTextCtrl, public IConfigCtrl
{
public:
    wxConfigTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = 0, const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = wxTextCtrlNameStr)
        : wxTextCtrl(parent, id, value, pos, size, style, validator, name)
    {
    }
    ~wxConfigTextCtrl() override = default;

    wxString getEntryValue() override { return GetValue(); }
    /// Sets the text as the user would, so the change is reported as a text-changed event.
    void setEntryValue(const wxString& value) override { SetValue(value); }
};
