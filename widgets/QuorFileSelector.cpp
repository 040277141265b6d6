#include "widgets/QuorFileSelector.h"

#include "common/Logger.h"

#include <wx/filename.h>
#include <wx/sizer.h>

wxComboBoxFile::wxComboBoxFile(wxWindow* parent, int id, const wxString& value, const wxPoint& position,
                               const wxSize& size, long style, const wxValidator& validator,
                               const wxString& name)
    : wxComboBox(parent, id, value, position, size, 0, nullptr, style, validator, name)
{
    AutoCompleteFileNames();
    Bind(wxEVT_TEXT, &wxComboBoxFile::OnText, this);
}

void wxComboBoxFile::OnText(wxCommandEvent& event)
{
    event.Skip();
    // Refilling the list and putting the text back raise text events of their own.
    if (m_refilling)
        return;
    m_refilling = true;
    const wxString typed = GetValue();
    const wxArrayString parts = wxFileName::DirName(typed).GetDirs();
    Logger::logf(0, "wxComboBoxFile::OnText c=%i", static_cast<int>(parts.size()));
    Clear();
    for (const wxString& part : parts)
        Append(part);
    ChangeValue(typed);
    SetInsertionPointEnd();
    m_refilling = false;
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
