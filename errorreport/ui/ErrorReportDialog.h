// The paged dialog in which the user writes an error report or a sharing report: an opening page (make a new
// report or send one made earlier), the page of the new report (files, message, type, user name, wiki page,
// private flag) and the page of the earlier packages, over a footer with the status, the progress and the
// navigation. A new report is packed on workers (the configuration folder's checksums, then the zip) and sent
// at once or kept to send later; the service's answer is recorded in the store of sent reports.
#pragma once

#include "common/GeneralEvent.h"
#include "common/wxVariantHash.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/longlong.h>

#include <memory>
#include <vector>

class ErrorReportManagerIF;
class PagePerformEvent;
class ProcessBase;
class ReportUploader;
class bcButton;
class bcCheckBox;
class bcLabel;
class bcLinkEvent;
class bcPageParentPanel;
class bcParentPanel;
class bcProgressBar;
class wxBoxSizer;
class wxChoice;
class wxListBox;
class wxTextCtrl;
class wxZipArchiveCreator;

class ErrorReportDialog : public wxDialog
{
public:
    enum Ids
    {
        ID_CREATE_SEND = 0,
        ID_CREATE_LATER = 2,
        ID_SEND_SELECTED = 3,
        ID_NEXT = 4,
        ID_PREV = 5,
        ID_CLOSE = 6,
        ID_ADD_FILES = 8,
        ID_REMOVE_FILES = 9,
        ID_EMPTY_FILES = 10,
        ID_BROWSE_DIR = 11,
        ID_GENERAL = 12,
        ID_CHECKSUM_JOB = 13,
        ID_MESSAGE = 14,
        ID_OTHER_FILES = 15,
        ID_UPLOAD_JOB = 16,
        ID_ZIP_JOB = 17,
        ID_RADIO_CREATE = 18,
        ID_RADIO_EARLIER = 19,
        ID_EARLIER_PAGE = 20,
        ID_REPORT_TYPE = 21
    };

    ErrorReportDialog(wxWindow* parent, int mode);
    ~ErrorReportDialog() override;

    void SetStore(ErrorReportManagerIF* store) { m_store = store; }
    void SetInfo(const wxString& key, const wxVariant& value);
    void AddFileToReport(const wxString& path) { m_filesToAttach.Add(path); }
    void AddFilesToReport(const wxArrayString& paths) { m_filesToAttach = paths; }

    /// Builds the pages on the first call, opens on the opening page (or one step further) and runs modally.
    int ShowModal(bool skipOpening);
    int ShowModal() override { return ShowModal(false); }
    void BuildGUI();
    /// One page forward for ID_NEXT, one back for anything else.
    void PanelNavigate(int direction);

    bool hasCfgOrLogFile();
    /// Step before a package: the warning when neither log nor configuration goes with an error report.
    bool CheckCfgLogFile();
    bool CheckMessage();
    bool CheckReportTypeSelected() const;
    bool IsErrorDialog() const { return m_mode == 0; }
    wxVariantIntHash& GetDialogDesc();

    /// Starts a package: the checksum job first where the mode asks for it, else the zip at once.
    void StartCreateConfigDirCheckSum();
    /// Gathers the members and starts the zip job.
    void CreateReport();
    bool SetCurrPackFile(const wxString& path);
    /// Sends the current package; refused (status blank) without one.
    void UploadReport();
    void FillExistsReportList();
    static wxString GetErrorDir();

    /// A job (checksum, zip or upload) runs.
    bool IsBusy() const;
    const wxString& CurrentPackage() const { return m_currPack; }
    int CurrentPage() const { return m_currentPage; }
    const std::vector<bcPageParentPanel*>& Pages() const { return m_pages; }
    bcLabel* StatusLabel() const { return m_statusLabel; }
    bcProgressBar* ProgressBar() const { return m_progress; }
    wxTextCtrl* MessageCtrl() const { return m_message; }
    wxTextCtrl* UserNameCtrl() const { return m_userName; }
    wxTextCtrl* WikiPageCtrl() const { return m_wikiPage; }
    wxChoice* ReportTypeCtrl() const { return m_reportType; }
    bcCheckBox* LogConfigBox() const { return m_logConfigBox; }
    bcCheckBox* SecretBox() const { return m_secretBox; }
    wxListBox* OtherFilesList() const { return m_otherFiles; }
    wxListBox* EarlierList() const { return m_earlierList; }
    const wxString& ReportsFolder() const { return m_reportsFolder; }
    /// The footer's, the create page's and the earlier-packages page's buttons by their id.
    bcButton* Button(int id) const;

    /// Sends the button's command as a click would.
    void Click(int id);
    void SelectRadio(int id);
    void ToggleOtherFiles();

private:
    void OnButton(wxCommandEvent& event);
    void OnRadioButton(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnOtherToggle(bcLinkEvent& event);
    void OnPageShow(PagePerformEvent& event);
    void OnProgressEvent(ProgressEvent& event);
    void OnGeneralEvent(GeneralEvent&) {}

    void onChecksumEvent(ProgressEvent& event);
    void onZipEvent(ProgressEvent& event);
    void onUploadEvent(ProgressEvent& event);
    void showJobProgress(ProgressEvent& event);
    void setStatus(const wxString& text);
    void setProgress(double percent);
    /// Create and send are offered only while no job runs.
    void updateJobButtons();
    /// Ends every job: the upload through its client, each worker joined.
    void stopJobs();
    void relayout();

    int m_mode;
    wxVariantHash m_info;
    wxArrayString m_filesToAttach;
    ErrorReportManagerIF* m_store = nullptr;
    wxString m_reportsFolder;
    wxString m_configChecksum;
    wxString m_currPack;
    bool m_uploadAfterCreation = false;
    bool m_built = false;
    int m_currentPage = 0;
    wxLongLong m_lastProgress = 0;
    std::vector<bcPageParentPanel*> m_pages;

    std::unique_ptr<ProcessBase> m_checksumJob;
    std::unique_ptr<wxZipArchiveCreator> m_zipJob;
    std::unique_ptr<ReportUploader> m_uploader;
    ProcessBase* m_currentJob = nullptr;

    bcParentPanel* m_head = nullptr;
    bcParentPanel* m_footer = nullptr;
    bcPageParentPanel* m_createPage = nullptr;
    bcPageParentPanel* m_earlierPage = nullptr;
    bcLabel* m_statusLabel = nullptr;
    bcProgressBar* m_progress = nullptr;
    wxTextCtrl* m_message = nullptr;
    wxTextCtrl* m_userName = nullptr;
    wxTextCtrl* m_wikiPage = nullptr;
    wxChoice* m_reportType = nullptr;
    bcCheckBox* m_logConfigBox = nullptr;
    bcCheckBox* m_secretBox = nullptr;
    wxListBox* m_otherFiles = nullptr;
    wxBoxSizer* m_otherFilesRow = nullptr;
    wxBoxSizer* m_createSizer = nullptr;
    wxListBox* m_earlierList = nullptr;
    bcLabel* m_folderLabel = nullptr;
    std::vector<std::pair<int, bcButton*>> m_buttons;

    wxDECLARE_EVENT_TABLE();
};
