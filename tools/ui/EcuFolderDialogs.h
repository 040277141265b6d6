// The two ECU database dialogs of the main window: one lists the ECU folders of the base working folder
// with a check box each and brings the database in line with them on "Apply and save"; the other offers
// the database's ECUs in a drop-down list. Modal, GUI thread.
#pragma once

#include "tools/EcuFolderDatabase.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/scrolwin.h>

#include <functional>
#include <vector>

class wxCheckBox;
class wxComboBox;

/// The folder list with its check boxes; at most one folder of a serial number stays checked.
class AddECUDirScrolled : public wxScrolledWindow
{
public:
    explicit AddECUDirScrolled(wxWindow* parent);
    /// Writes the check boxes into the database; what changed.
    ecufolders::Changes updateDb();

    const wxArrayString& folders() const { return m_dirs; }
    wxCheckBox* checkBoxOf(size_t index) const { return m_checkBoxes[index]; }

private:
    void buildGUI();
    void OnCheckBox(wxCommandEvent& event);

    wxArrayString m_dirs;
    std::vector<wxCheckBox*> m_checkBoxes;
};

class AddECUDirDialog : public wxDialog
{
public:
    explicit AddECUDirDialog(wxWindow* parent);
    AddECUDirScrolled* list() const { return m_scrolled; }
    /// Where the summary after "Apply and save" goes instead of the information box (tests).
    void setReport(std::function<void(const wxString&)> report) { m_report = std::move(report); }

private:
    void OnOK(wxCommandEvent& event);

    AddECUDirScrolled* m_scrolled;
    std::function<void(const wxString&)> m_report;
};

class SelectECUFromDbDialog : public wxDialog
{
public:
    explicit SelectECUFromDbDialog(wxWindow* parent);
    /// The chosen "<name>-<serial>" after OK; empty when the database held none.
    const wxString& selectedECU() const { return m_selectedECU; }
    wxComboBox* combo() const { return m_combo; }

private:
    void OnOK(wxCommandEvent& event);

    wxArrayString m_ecuList;
    wxComboBox* m_combo;
    wxString m_selectedECU;
};
