#include "widgets/QuorFileSelector.h"

#include <wx/sizer.h>

wxComboBoxFile::wxComboBoxFile(wxWindow* parent, int id, const wxString& value, const wxPoint& position,
                               const wxSize& size, long style, const wxValidator& validator,
                               const wxString& name)
    : wxComboBox(parent, id, value, position, size, 0, nullptr, style, validator, name)
{
    AutoCompleteFileNames();
}

QuorFileSelector::QuorFileSelector(wxWindow* parent, int id, const wxString& title, wxPoint position,
                                   wxSize size, long style)
    : wxDialog(parent, id, title, position, size, style, wxDialogNameStr)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new wxComboBoxFile(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "comboBox"),
             0, wxEXPAND | wxALL, 5);
    box->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(box);
    box->Fit(this);
    box->SetSizeHints(this);
}
