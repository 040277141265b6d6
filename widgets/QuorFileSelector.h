// A minimal dialog for choosing a file name: one file-name combo box with completion above OK and Cancel.
#pragma once

#include <wx/combobox.h>
#include <wx/dialog.h>

/// A combo box whose text completes to the names of existing files; its list holds the folders of the
/// typed path.
class wxComboBoxFile : public wxComboBox
{
public:
    wxComboBoxFile(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                   const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = 0, const wxValidator& validator = wxDefaultValidator,
                   const wxString& name = wxComboBoxNameStr);

private:
    void OnText(wxCommandEvent& event);

    bool m_refilling = false;
};

/// The combo box is reached by its window name "comboBox".
class QuorFileSelector : public wxDialog
{
public:
    QuorFileSelector(wxWindow* parent, int id, const wxString& title, wxPoint position, wxSize size,
                     long style);
    ~QuorFileSelector() override = default;
};

/// Created by nothing; kept as the root of flag-gauge configuration helpers.
class QuorFlagConfigHelper
{
public:
    QuorFlagConfigHelper() = default;
    virtual ~QuorFlagConfigHelper() = default;
};
