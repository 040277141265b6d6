// FileOpenDlg: the program's own open dialog for logs, configurations and trigger logs. It lists one
// folder at a time with the details the folder's "quordetails.db" keeps (size, date, firmware version,
// analysis figures), folders first; the columns, their widths, the sort and the dialog size are kept in
// the settings store. "&Open" ends with wxID_OK, "Open to separate frame" with wxID_YES.
#pragma once
#include "common/Observable.h"
#include "filebrowser/FileDialogSettings.h"
#include "filebrowser/FileOpenSQL.h"
#include "filebrowser/VolumeLister.h"
#include "parsers/MTConfigData.h"

#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <deque>
#include <functional>
#include <memory>

class wxListCtrl;
class wxListEvent;
class wxTextCtrl;
class wxComboBox;
class wxToolBar;
class OwnBitmapComboBox;
class FileOpenArtProvider;
class ProgressBar;
class GeneralEvent;
class FileAnalyzeStore;
class LogHistoryMgr;
class QuickAnalyzeRunner;
class wxBoxSizer;
class wxMenu;
class wxPanel;
class bcProgressDialog;
class wxStaticBitmap;

class FileOpenDlg : public wxDialog, public ObserverBase
{
public:
    /// `folder` ends with the path separator; `fileTypes` 1 logs, 2 configurations, 4 trigger logs, 7 all.
    FileOpenDlg(wxWindow* parent, const wxString& title, wxString folder, int fileTypes);
    ~FileOpenDlg() override;

    /// The chosen file: with `fullPath` the current folder and the name, else the name alone.
    wxString GetFileName(bool fullPath) const;
    /// The folder listed, ending with the separator.
    wxString GetFolder() const { return m_path.GetFullPath(); }
    /// Scan progress of the details store.
    void notify(int percent) override;

    void fillListWithFiles(unsigned char column, bool ascending);
    void rebuildList();
    /// Lists a search's files (full paths) instead of a folder.
    void showSearchResult(const FileInfoA& results);
    void updateDirCombo();
    void saveDialogProps();

    /// Where the volumes come from (tests hand a fixture mounts file).
    static void SetMountsFile(const wxString& file);
    /// Answers the dialog's questions (text, caption, message-box style) instead of a message box (tests).
    using Asker = std::function<int(const wxString& text, const wxString& caption, long style)>;
    static void SetAsker(Asker asker);

    /// A drop of files on the dialog: a drag out of its own list ended over it, so it stays open.
    bool onDropFiles(const wxArrayString& files);
    /// A drag out of the list is armed until a drop on the dialog clears it.
    bool isDragArmed() const { return m_closeAfterDrag; }
    /// What the drag timer does 500 ms after a drag ends: a drag that ended outside ends the dialog.
    void afterDrag();

    /// The logs that the last folder analysis could not read, each with the reason naming it.
    const wxArrayString& analysisErrors() const { return m_analysisErrors; }
    bool isAnalysing() const;
    wxToolBar* toolBar() const { return m_toolBar; }
    /// The clean-up's progress window while a clean-up runs, else null.
    bcProgressDialog* cleanUpProgress() const { return m_cleanUpProgress; }
    wxWindow* previewPanel() const { return m_previewPanel; }
    wxStaticBitmap* preview() const { return m_preview; }

    // Reached by the tests as a user reaches them.
    wxListCtrl* list() const { return m_list; }
    OwnBitmapComboBox* dirCombo() const { return m_dirCombo; }
    wxComboBox* filterCombo() const { return m_filterCombo; }
    wxTextCtrl* fileNameCtrl() const { return m_fileNameCtrl; }
    const wxArrayString& dirPaths() const { return m_dirPaths; }
    unsigned char sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    /// The picture of a column header (-1 none, 1 down, 2 up, 3 blank).
    int headerImage(int column) const;
    /// The cell texts of the column with `id` for a record.
    static wxString CellText(int id, const FileInfo& info);

private:
    void buildGUI(const wxString& title);
    void initListCtrl();
    void calcColumnWidth(float usable, std::vector<int>& widths);
    void AddLine(const FileInfo& info);
    void AddDir(const wxString& name);
    void setHeaderImage(int column, int image);
    void endWith(int code);
    void openWith(wxCommandEvent& event, int code);
    void goTo(const wxString& folder);

    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnDirComboBox(wxCommandEvent& event);
    void OnFilterCombo(wxCommandEvent& event);
    void OnGoParentFolder(wxCommandEvent& event);
    void OnCleanUpDb(wxCommandEvent& event);
    void closeCleanUpProgress();
    void OnSearchFiles(wxCommandEvent& event);
    void OnRenameFiles(wxCommandEvent& event);
    void OnOpenButton(wxCommandEvent& event);
    void OnOpenSepButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnListHeaderClick(wxListEvent& event);
    void OnSelectListItem(wxListEvent& event);
    void OnDoubleClickList(wxListEvent& event);
    void SelectColumns(wxListEvent& event);
    void OnGeneralEvent(GeneralEvent& event);
    void OnAnalyzeFiles(wxCommandEvent& event);
    void OnExportGPS(wxCommandEvent& event);
    void OnDrag(wxListEvent& event);
    void OnExportGPSMenu(wxCommandEvent& event);
    void OnShowGPSRoute(wxCommandEvent& event);
    /// The history a log of the folder analysis is read into, over its own firmware's description.
    LogHistoryMgr* AnalysisHistoryFor(const wxString& file, wxString* error);
    static Asker& AskerHook();
    static int Ask(const wxString& text, const wxString& caption, long style);

    /// One log of a folder analysis: its description and the history read over it.
    struct AnalysisWorld
    {
        MTConfigData description;
        std::unique_ptr<LogHistoryMgr> history;
    };

    FileDlgColumnArray m_columns;
    unsigned char m_columnCount = 0;
    std::vector<float> m_relWidths;
    wxFileName m_path;
    int m_fileTypes;
    OwnBitmapComboBox* m_dirCombo = nullptr;
    wxListCtrl* m_list = nullptr;
    wxToolBar* m_toolBar = nullptr;
    wxTextCtrl* m_fileNameCtrl = nullptr;
    wxComboBox* m_filterCombo = nullptr;
    wxDialog* m_scanProgress = nullptr;
    ProgressBar* m_scanBar = nullptr;
    unsigned char m_sortColumn = 0;
    bool m_sortAscending = true;
    std::vector<VolumeInfo> m_volumes;
    wxArrayString m_dirPaths;
    FileOpenArtProvider* m_art = nullptr;
    bool m_toldUncached = false;
    /// The clean-up's progress window while a clean-up runs, null otherwise.
    bcProgressDialog* m_cleanUpProgress = nullptr;
    wxBoxSizer* m_listSizer = nullptr;
    wxPanel* m_previewPanel = nullptr;
    wxStaticBitmap* m_preview = nullptr;
    bool m_hasCourseSymbol = false;
    std::unique_ptr<wxMenu> m_gpsMenu;
    // Declared before the runner, so that the runner (joining its job) goes first.
    std::deque<std::unique_ptr<AnalysisWorld>> m_analysisWorlds;
    std::unique_ptr<FileAnalyzeStore> m_analysisStore;
    std::unique_ptr<bcProgressDialog> m_analyzeProgress;
    std::unique_ptr<QuickAnalyzeRunner> m_runner;
    int m_analyzeIndex = 0;
    int m_analyzeCount = 0;
    wxArrayString m_analysisErrors;
    bool m_closeAfterDrag = false;
    wxTimer m_dragTimer;
};
