#include "filebrowser/ui/FileDialogSettingsDialog.h"

#include "filebrowser/FileDialogSettings.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

FileDialogSettingsDialog::FileDialogSettingsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "File dialog settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP),
      m_moveUp(wxNewId()), m_moveDown(wxNewId())
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Select visible items"), 0, wxALL, 5);
    m_checkList = new wxCheckListBox(this, wxID_ANY);
    sizer->Add(m_checkList, 0, wxALL | wxEXPAND, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(this, m_moveUp, "Move up"), 0, wxALL | wxALIGN_CENTER, 5);
    row->Add(new wxButton(this, m_moveDown, "Move down"), 0, wxALL | wxALIGN_CENTER, 5);
    sizer->Add(row, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    auto* save = new wxButton(this, wxID_ANY, "Save and close");
    sizer->Add(save, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    for (const FileDlgColumn& column : FileDialogSettings::getColumns(false))
    {
        const int line = m_checkList->Append(column.name);
        m_checkList->Check(line, column.visible);
    }
    SetSizerAndFit(sizer);
    sizer->SetSizeHints(this);
    save->Bind(wxEVT_BUTTON, &FileDialogSettingsDialog::OnSave, this);
    m_checkList->Bind(wxEVT_CHECKLISTBOX, &FileDialogSettingsDialog::OnCheck, this);
    Bind(wxEVT_BUTTON, &FileDialogSettingsDialog::OnMoveButton, this, m_moveUp);
    Bind(wxEVT_BUTTON, &FileDialogSettingsDialog::OnMoveButton, this, m_moveDown);
}

void FileDialogSettingsDialog::SwapLines(const int& from, const int& to)
{
    const wxString text = m_checkList->GetString(to);
    const bool checked = m_checkList->IsChecked(to);
    m_checkList->SetString(to, m_checkList->GetString(from));
    m_checkList->Check(to, m_checkList->IsChecked(from));
    m_checkList->SetString(from, text);
    m_checkList->Check(from, checked);
    m_checkList->SetSelection(to);
}

void FileDialogSettingsDialog::MoveSelected(int direction)
{
    const int selected = m_checkList->GetSelection();
    const int lines = static_cast<int>(m_checkList->GetCount());
    if (selected == wxNOT_FOUND)
        return;
    if (direction < 0 && selected >= 2)
        SwapLines(selected, selected - 1);
    else if (direction > 0 && selected >= 1 && selected <= lines - 2)
        SwapLines(selected, selected + 1);
}

void FileDialogSettingsDialog::OnMoveButton(wxCommandEvent& event)
{
    MoveSelected(event.GetId() == m_moveUp ? -1 : 1);
}

void FileDialogSettingsDialog::OnCheck(wxCommandEvent& event)
{
    const int line = event.GetInt();
    if (m_checkList->GetString(line) == "Name" && !m_checkList->IsChecked(line))
    {
        m_checkList->Check(line, true);
        return;
    }
    event.Skip();
}

void FileDialogSettingsDialog::Save()
{
    for (unsigned i = 0; i < m_checkList->GetCount(); ++i)
        FileDialogSettings::setColumn(m_checkList->GetString(i), m_checkList->IsChecked(i),
                                      static_cast<int>(i));
}

void FileDialogSettingsDialog::OnSave(wxCommandEvent&)
{
    Save();
    if (IsModal())
        EndModal(1);
    else
        SetReturnCode(1);
}
