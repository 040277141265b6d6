#include "filebrowser/ui/FileOpenDlg_GPSSearch.h"

#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "controls/ProgressBar.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

FileOpenDlg_GPSSearch::FileOpenDlg_GPSSearch(wxWindow* parent, const wxString& folder, bool limit)
    : wxDialog(parent, wxID_ANY, "Rename files by GPS data"), m_path(folder),
      m_limit(limit ? 150 : gpsdate::Job::NO_LIMIT)
{
    if (m_path.EndsWith("/") && m_path.length() > 1)
        m_path.RemoveLast();
    buildGUI();
    Bind(wxEVT_GENERAL, &FileOpenDlg_GPSSearch::OnGeneralEvent, this);
    m_okButton->Bind(wxEVT_BUTTON, &FileOpenDlg_GPSSearch::OnOk, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &FileOpenDlg_GPSSearch::OnCancel, this);
    Bind(wxEVT_CLOSE_WINDOW, &FileOpenDlg_GPSSearch::OnClose, this);
    m_files = gpsdate::UncheckedCardLogs(m_path);
    m_total = static_cast<unsigned>(m_files.size());
    if (m_total > 0)
    {
        startJob(m_limit);
        return;
    }
    m_progress->Update(100, true);
    m_result->SetValue("No quorlog files found / No files to rename");
    m_okButton->Enable();
    m_cancelButton->Disable();
    m_written = true;
}

FileOpenDlg_GPSSearch::~FileOpenDlg_GPSSearch()
{
    if (m_analyzer)
    {
        m_analyzer->Abort();
        m_analyzer->stop();
    }
    // Whatever way the dialog ends, disk and databases agree.
    if (!m_written)
        updateDatabases();
}

void FileOpenDlg_GPSSearch::buildGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Progress and result");
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, "Progress"), 0, wxALL | wxEXPAND, 3);
    m_progress = new ProgressBar(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(400, 20), 0);
    box->Add(m_progress, 0, wxALL | wxEXPAND, 5);
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, "Result, renamed files"), 0, wxALL | wxEXPAND,
             3);
    m_result = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                              wxSize(400, 80), wxTE_MULTILINE | wxTE_READONLY);
    box->Add(m_result, 0, wxALL | wxEXPAND, 5);
    sizer->Add(box, 0, wxALL | wxEXPAND, 3);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_okButton = new wxButton(this, wxID_ANY, "Ok");
    m_okButton->Disable();
    m_cancelButton = new wxButton(this, wxID_ANY, "Cancel");
    row->Add(m_okButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->Add(m_cancelButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    sizer->Add(row, 0, wxALL | wxEXPAND, 3);
    SetSizerAndFit(sizer);
}

wxString FileOpenDlg_GPSSearch::resultText() const
{
    return m_result->GetValue();
}

void FileOpenDlg_GPSSearch::startJob(unsigned limit)
{
    if (m_analyzer)
        m_analyzer->stop();
    m_analyzer = std::make_unique<gpsdate::Job>(m_files[0], this, limit);
    if (m_cancelled)
        m_analyzer->Abort(); // a Cancel between two logs stops the next one at once
    m_analyzer->start(50);
}

void FileOpenDlg_GPSSearch::renameFile(const wxString& oldPath, const wxString& stamp)
{
    const int32_t when = gpsdate::StampTime(stamp);
    const wxString newPath = gpsdate::NewPath(oldPath, stamp);
    if (newPath.empty())
    {
        m_result->AppendText(oldPath + ": every name for " + stamp + " is taken, not renamed\n");
        return;
    }
    if (!gpsdate::RenameNoReplace(oldPath, newPath))
    {
        m_result->AppendText(oldPath + ": could not be renamed to " + newPath + "\n");
        return;
    }
    m_result->AppendText(oldPath + " => " + newPath + "\n");
    m_renamed.push_back(
        {oldPath, wxFileName(oldPath).GetFullName(), newPath, wxFileName(newPath).GetFullName(), when});
}

void FileOpenDlg_GPSSearch::updateDatabases()
{
    m_written = true;
    if (m_renamed.empty() && m_noGpsDate.empty())
        return;
    if (!gpsdate::UpdateDatabases(m_path, m_renamed, m_noGpsDate,
                                  DirHelper::GetPath(DH_CONFIG, true) + "recentfiles.db"))
        m_result->AppendText("The new names could not be recorded in the file databases\n");
}

void FileOpenDlg_GPSSearch::finish()
{
    updateDatabases();
    m_okButton->Enable();
    m_cancelButton->Disable();
}

void FileOpenDlg_GPSSearch::OnGeneralEvent(GeneralEvent& event)
{
    if (m_files.empty() || m_written)
        return;
    const int result = event.GetInt();
    if (result > 0)
        renameFile(m_files[0], event.GetString());
    else if (result == gpsdate::NO_DATE)
        m_noGpsDate.Add(wxFileName(m_files[0]).GetFullName());
    else if (result == gpsdate::ABORTED)
    {
        m_result->AppendText("Aborted\n");
        finish();
        return;
    }
    m_files.RemoveAt(0);
    m_progress->Update((m_total - m_files.size()) * 100.0 / m_total, true);
    if (!m_files.empty())
        startJob(gpsdate::Job::NO_LIMIT);
    else
        finish();
}

void FileOpenDlg_GPSSearch::cancel()
{
    m_cancelled = true;
    if (m_analyzer)
        m_analyzer->Abort();
}

void FileOpenDlg_GPSSearch::OnOk(wxCommandEvent&)
{
    if (IsModal())
        EndModal(0);
    else
        Hide();
}

void FileOpenDlg_GPSSearch::OnCancel(wxCommandEvent&)
{
    cancel();
}

void FileOpenDlg_GPSSearch::OnClose(wxCloseEvent& event)
{
    cancel();
    if (m_analyzer)
        m_analyzer->stop();
    if (!m_written)
        updateDatabases();
    if (IsModal())
        EndModal(0);
    event.Skip();
}
