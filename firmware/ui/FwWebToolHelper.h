// The firmware package window (the packages of the web service beside those of the local package folder,
// downloads into that folder, uploads from it and installs) and the helper that opens it with the service's
// default settings.
#pragma once

#include "common/Observable.h"
#include "common/ThreadProcess.h"
#include "common/wxVariantHash.h"
#include "firmware/config/web/WIPDesc.h"

#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <map>
#include <memory>

class bcProgressDialog;
class DataTransferMgr;
class FirmwareWebListItem;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxStaticText;

/// The package downloader and installer. Its left list shows what the service offers, its right list the
/// package files of the local folder with their install state. Transfers run in a `DataTransferMgr` whose
/// notices the window observes; installs run one package at a time on a worker job.
class WebInterfacePanel : public wxFrame, public ObserverBase
{
public:
    enum
    {
        ID_DOWNLOAD = 1001,
        ID_UPLOAD = 1002,
        ID_DEVICE = 1003,
        ID_REMOTE_LIST = 1004,
        ID_LOCAL_LIST = 1005,
        ID_LOCAL_MENU = 1006,
        ID_INSTALL = 1007,
        ID_CLOSE = 1008,
        ID_TIMEOUT = 1009,
        ID_LIST_ANSWER = 1010,
        ID_LIST_NOTICE = 1011,
        ID_AUTO_INSTALL = 1012,
        ID_TRANSFER_DONE = 1013,
        ID_INSTALLED_ONE = 1015,
        ID_BATCH_DONE = 1016
    };
    /// The preference that keeps the auto-install box.
    static const char* const AUTO_INSTALL_KEY;

    WebInterfacePanel(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                      long style);
    ~WebInterfacePanel() override;

    /// Takes a usable descriptor (its package folder is created), builds and shows the window, asks for the
    /// package list and lists the local folder; otherwise leaves the window hidden and empty and shows the
    /// box "Wrong panel descriptor!".
    void Init(const WIPDesc& desc);
    using ObserverBase::Init;
    const WIPDesc& getDesc() const { return m_desc; }
    /// The local package folder, ending with a separator.
    wxString GetLocalFolder() const;

    /// Starts a list request for the selected device, unless one still runs (its timer is renewed).
    void FillRemoteList();
    /// Appends a row per package of a list answer (the service's own lines with a handler, else an
    /// Apache listing).
    void FillRemoteListByStr(const wxString& answer);
    void FillLocalList();
    void AddLocalFileToList(const wxString& path);
    int AddLine(const FirmwareWebListItem& item, wxListCtrl* list);

    /// Queues the selected server packages and starts their download; false when nothing is selected.
    bool DownloadSelectedFiles();
    /// Sends the selected local packages to the address the service names for uploads; false when nothing
    /// is selected, the descriptor has no uploader or the service names no usable address.
    bool UploadSelectedFiles();
    /// Installs the selected local packages as a batch; false without an install service.
    bool Install();
    /// Installs one local package at once and shows its new state; true when it was unpacked.
    bool Install(const wxString& name);
    /// Copies dropped package files that match the pattern and are new to the folder, installs and lists
    /// them.
    bool onDropFiles(const wxArrayString& files);
    bool process();
    bool InstallNextWithThread(const wxVariantHash& bag);

    static wxString GetListCtrlCellText(wxListCtrl* list, long row, int column);
    static void SetListCtrlCellText(wxListCtrl* list, long row, int column, const wxString& text);
    static int SearchCell(wxListCtrl* list, int column, const wxString& text);

    wxListCtrl* remoteList() const { return m_remoteList; }
    wxListCtrl* localList() const { return m_localList; }
    wxCheckBox* autoInstallBox() const { return m_autoInstallCheck; }
    wxButton* downloadButton() const { return m_downloadButton; }
    wxButton* uploadButton() const { return m_uploadButton; }
    bool isLoading() const;
    bool isTransferring() const { return m_transferring; }
    bool isInstalling() const { return m_installing; }

    using ObserverBase::notify;
    void notify(int what) override;
    void notify(int what, int value) override;
    void notify(const wxString& arrived) override;
    void notify(wxVariantHash& bag) override;

private:
    void InitLists();
    void ReSize();
    void ShowLoaderLabel(bool show);
    void SortList(wxListCtrl* list, int column, bool ascending);
    void BatchInstallNext();
    void EndBatch();
    void ShowStatus(const wxString& name, long row = -1);
    /// The controls of the idle window are locked while a transfer runs, and given back at its end.
    void EnableTransferControls(bool enable);

    void OnDownloadList(wxCommandEvent& event);
    void OnTimeOutTimer(wxTimerEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnListHeaderClick(wxListEvent& event);
    void OnLocalItemClick(wxListEvent& event);
    void OnTransferDone(wxCommandEvent& event);
    void OnBatchInstall(wxCommandEvent& event);
    void OnAutoInstall(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    wxComboBox* m_deviceCombo = nullptr;
    wxCheckBox* m_autoInstallCheck = nullptr;
    wxListCtrl* m_remoteList = nullptr;
    wxListCtrl* m_localList = nullptr;
    wxBoxSizer* m_mainSizer = nullptr;
    wxButton* m_downloadButton = nullptr;
    wxButton* m_uploadButton = nullptr;
    wxButton* m_installButton = nullptr;
    WIPDesc m_desc;
    std::unique_ptr<DataTransferMgr> m_transferMgr;
    std::unique_ptr<wxMenu> m_localMenu;
    std::map<int, bool> m_localSortAscending;
    std::map<int, bool> m_remoteSortAscending;
    std::unique_ptr<ThreadProcess<WebInterfacePanel>> m_listProcess;
    /// The address the list worker fetches; set before it starts, read only by it while it runs.
    wxString m_listAddress;
    /// The running request outlived its time-out: its failure is not told a second time.
    bool m_listTimedOut = false;
    wxTimer m_timeOutTimer;
    wxStaticText* m_loaderLabel = nullptr;
    std::unique_ptr<ThreadProcessFunc<WebInterfacePanel>> m_installProcess;
    bcProgressDialog* m_installProgress = nullptr;
    bcProgressDialog* m_transferProgress = nullptr;
    wxArrayString m_transferredFiles;
    /// The run's packages that did not arrive for a reason to tell (a refused certificate), one line each.
    wxArrayString m_transferFailures;
    wxArrayString m_installQueue;
    wxStopWatch m_progressWatch;
    bool m_transferring = false;
    bool m_installing = false;
};

class FwWebToolHelper
{
public:
    FwWebToolHelper() = delete;
    /// Opens the package downloader for firmware packages; a null parent means the application's top
    /// window. The window lives on its own. Without a package server in the settings the user is told so
    /// and no window opens (null).
    static WebInterfacePanel* OpenFwWebTool(wxWindow* parent);
};
