/*
 * Turns the ECU folders found on disk into rows of check boxes and hands their final state to
 * ecufolders::Apply; a second dialog lets the user pick one ECU from LogDirManager's list. The
 * folders are read once, in the scrolled window's constructor, and from then on m_dirs and
 * m_checkBoxes run in parallel: index i in one belongs to index i in the other. Clicks change only
 * the boxes, and the choices are applied when the OK handler calls updateDb. Both OK handlers do
 * their work first and then skip the event, so that wxDialog's own handling closes the dialog.
 */
#include "tools/ui/EcuFolderDialogs.h"

#include "common/DirHelper.h"
#include "config/LogDirManager.h"
#include "drawing/DrawHelper.h"
#include "tools/EcuFolderDatabase.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

AddECUDirScrolled::AddECUDirScrolled(wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    // Must precede buildGUI, which makes one row per entry of m_dirs.
    m_dirs = ecufolders::FindFolders(DirHelper::GetPath(DH_WORKDIR_BASE, true));
    buildGUI();
    SetScrollRate(5, 10);
    SetScrollbars(20, 20, 50, 50, 0, 0);
}

void AddECUDirScrolled::buildGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(
        new wxStaticText(this, wxID_ANY,
                         "The following directories are found in the working directory. Select/unselect "
                         "ECUs to\nadd/remove to/from the database\n"
                         "The default state of the checkbox indicates whether a directory already exists\n"
                         " in the database. If you uncheck it, it will be removed from the database."),
        0, wxEXPAND | wxALL, 5);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    // Two columns, filled in the order of the Add calls, so each folder must add exactly two
    // items: the check box and one row sizer. The warning icon goes into the row sizer because a
    // third item would shift the rows after it.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    auto* db = new wxStaticText(this, wxID_ANY, "Db");
    db->SetToolTip("Indicates that this directory should be included in the database");
    grid->Add(db, 0, wxEXPAND | wxALL, 5);
    auto* header = new wxStaticText(this, wxID_ANY, "ECU Name / Serial # / Other information");
    header->SetToolTip("List of directories. Check warning icon if any is shown");
    grid->Add(header, 0, wxEXPAND | wxALL, 5);

    for (const wxString& folder : m_dirs)
    {
        wxString name, serial;
        ecufolders::ParseFolderName(folder, &name, &serial);
        // A fresh id per box lets OnCheckBox, which serves all the boxes, find the row that was
        // clicked.
        auto* check = new wxCheckBox(this, wxNewId(), wxString());
        check->Bind(wxEVT_CHECKBOX, &AddECUDirScrolled::OnCheckBox, this);
        m_checkBoxes.push_back(check);
        grid->Add(check, 0, wxALIGN_CENTER | wxALL, 5);

        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, wxID_ANY, folder), 0, wxLEFT, 5);
        // Three cases for a folder with name A and serial 12: the lookup gives A and the box
        // starts checked; it gives B, so the box stays clear and the warning appears; it gives
        // nothing, and the box is just clear.
        const wxString stored = LogDirManager::getNameBySerialNumber(serial);
        if (stored == name)
            check->SetValue(true);
        else if (!stored.empty())
        {
            const wxImage icon = DrawHelper::GetIconImg("ul-warning-m.png");
            auto* warning =
                new wxStaticBitmap(this, wxID_ANY, icon.IsOk() ? wxBitmap(icon) : wxBitmap(16, 16));
            warning->SetToolTip("WARNING: An ECU with the same serial number already exists.\nSelecting this "
                                "causes removing the other record from the database.");
            row->Add(warning, 0, wxLEFT, 5);
        }
        grid->Add(row, 0, wxALL, 5);
    }
    box->Add(grid, 1, wxEXPAND | wxALL, 5);
    sizer->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 20);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
}

// Keeps a serial number from being checked twice: checking a box clears the other boxes whose
// folders have the same text after the last '-'. With A-12, B-12 and C-7, checking B-12 clears
// A-12 and leaves C-7. Unchecking a box changes no other row.
void AddECUDirScrolled::OnCheckBox(wxCommandEvent& event)
{
    event.Skip();
    size_t index = 0;
    while (index < m_checkBoxes.size() && m_checkBoxes[index]->GetId() != event.GetId())
        ++index;
    if (index == m_checkBoxes.size() || !m_checkBoxes[index]->GetValue())
        return;
    const wxString serial = m_dirs[index].AfterLast('-');
    // SetValue sends no wxEVT_CHECKBOX, so clearing the others does not re-enter this handler.
    for (size_t other = 0; other < m_dirs.size(); ++other)
        if (other != index && m_dirs[other].AfterLast('-') == serial)
            m_checkBoxes[other]->SetValue(false);
}

ecufolders::Changes AddECUDirScrolled::updateDb()
{
    std::vector<ecufolders::Choice> choices;
    // Unchecked folders are passed along too, since a cleared box can mean a record to remove.
    for (size_t i = 0; i < m_dirs.size(); ++i)
        choices.push_back({m_dirs[i], m_checkBoxes[i]->GetValue()});
    return ecufolders::Apply(choices);
}

AddECUDirDialog::AddECUDirDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Add directories to ECU database manually", wxDefaultPosition,
               wxSize(480, 320), wxDEFAULT_DIALOG_STYLE)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_scrolled = new AddECUDirScrolled(this);
    sizer->Add(m_scrolled, 1, wxEXPAND | wxALL, 5);
    wxStdDialogButtonSizer* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL);
    if (wxButton* ok = buttons->GetAffirmativeButton())
        ok->SetLabel("Apply and save");
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    SetSize(480, 320);
    Bind(wxEVT_BUTTON, &AddECUDirDialog::OnOK, this, wxID_OK);
}

void AddECUDirDialog::OnOK(wxCommandEvent& event)
{
    const ecufolders::Changes changes = m_scrolled->updateDb();
    const wxString text =
        wxString::Format("%d directory added, %d directory removed\nDo not forget to select the "
                         "proper ECU from the database!",
                         changes.added, changes.removed);
    if (m_report)
        m_report(text);
    else
        wxMessageBox(text, "Database updated", wxOK | wxICON_INFORMATION, this);
    event.Skip();
}

SelectECUFromDbDialog::SelectECUFromDbDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Select ECU from database")
{
    m_ecuList = LogDirManager::GetECUList();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Select ECU from the dropdown list");
    // The control sorts its entries, so positions in it need not match m_ecuList; the choice is
    // therefore read as text with GetValue.
    m_combo = new wxComboBox(this, wxID_ANY, LogDirManager::selectedECU(), wxDefaultPosition, wxDefaultSize,
                             m_ecuList, wxCB_READONLY | wxCB_SORT);
    box->Add(m_combo, 0, wxEXPAND | wxALL, 5);
    box->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    sizer->Add(box, 0, wxEXPAND | wxALL, 15);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    // Gives selectedECU() a value before OK is pressed; after Cancel it still holds this initial
    // entry, since OnOK alone replaces it.
    m_selectedECU = m_combo->GetValue();
    Bind(wxEVT_BUTTON, &SelectECUFromDbDialog::OnOK, this, wxID_OK);
}

void SelectECUFromDbDialog::OnOK(wxCommandEvent& event)
{
    m_selectedECU = m_combo->GetValue();
    event.Skip();
}
