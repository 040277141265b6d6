// A minimal dialog for choosing a file name: one file-name combo box with completion above OK and Cancel.
#pragma once

#include <wx/combobox.h>
#include <wx/dialog.h>

/// A combo box whose text completes to the names of existing files.
class wxComboBoxFile : public wxComboBox
{
public:
    wxComboBoxFile(wxWindow* parent, int id, const wxString& value, const wxPoint& position,
                   const wxSize& size, long style, const wxValidator& validator, const wxString& name);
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
