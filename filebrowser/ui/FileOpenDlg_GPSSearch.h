// "Rename files by GPS data": reads the folder's unchecked card logs one after another on a worker thread
// up to their first GPS fix, renames each after that date (never over another file), shows every rename
// and, on every way out, records the new names and the checks in the folder's details and the recent
// files.
#pragma once
#include "filebrowser/GPSDateRename.h"

#include <wx/dialog.h>

#include <memory>

class ProgressBar;
class wxTextCtrl;
class wxButton;
class GeneralEvent;

class FileOpenDlg_GPSSearch : public wxDialog
{
public:
    /// `limit`: the first log is read for at most 150 packets.
    FileOpenDlg_GPSSearch(wxWindow* parent, const wxString& folder, bool limit);
    ~FileOpenDlg_GPSSearch() override;

    wxString resultText() const;
    bool isFinished() const { return m_written; }
    wxButton* okButton() const { return m_okButton; }
    wxButton* cancelButton() const { return m_cancelButton; }
    /// What Cancel does: the running log's job is aborted, and so is any job not started yet.
    void cancel();

private:
    void buildGUI();
    void startJob(unsigned limit);
    void renameFile(const wxString& oldPath, const wxString& stamp);
    void updateDatabases();
    void finish();
    void OnGeneralEvent(GeneralEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxString m_path;
    ProgressBar* m_progress = nullptr;
    wxTextCtrl* m_result = nullptr;
    unsigned m_total = 0;
    wxArrayString m_files;
    std::unique_ptr<gpsdate::Job> m_analyzer;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    unsigned m_limit;
    std::vector<gpsdate::Renamed> m_renamed;
    wxArrayString m_noGpsDate;
    bool m_cancelled = false;
    bool m_written = false;
};
