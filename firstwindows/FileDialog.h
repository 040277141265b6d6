// The program's small modal dialog for picking one file: the current path, the folder's subfolders and
// files (name, date, size), "&Open" and Cancel. One click on a folder enters it.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <vector>

class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

class FileDialog : public wxDialog
{
public:
    enum NameType
    {
        NT_FOLDER = 0,
        NT_FILE = 1,
    };
    /// Bits of the column mask.
    enum ColumnBits
    {
        COL_NAME = 1,
        COL_SIZE = 2,
        COL_DATE = 4,
    };

    static const wxWindowID idListCtrl;
    static const wxWindowID idTimer;
    /// How long a selection waits before it is taken, so that a double click is not two folder changes.
    static constexpr int TIMER_PERIOD_MS = 200;

    FileDialog(wxWindow* parent, int columnMask, wxWindowID id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE);
    ~FileDialog() override;

    /// Lists the current folder (the program folder when none was set) and shows the dialog modally.
    int ShowModal() override;

    /// Enters a subfolder of the current one. A folder that cannot be read is reported and the current
    /// folder stays; returns whether the folder was entered.
    bool OpenFolder(const wxString& name);
    void SetActualPath(const wxString& path);
    /// Appends the text of every selected row, each preceded by the current folder when `withFolder`.
    void GetAllPath(wxArrayString* paths, bool withFolder) const;

    void InitList();
    void FillList();
    void AddLine(const wxString& name, NameType kind);

    /// Always ends with the path separator.
    void SetCurrentFolder(const wxString& folder);
    const wxString& GetCurrentFolder() const { return m_currentFolder; }
    /// The last selected existing file; empty until one was selected.
    const wxString& GetSelectedFilePath() const { return m_selectedFilePath; }
    const wxString& GetSelectedName() const { return m_selectedName; }
    wxListCtrl* GetList() const { return m_list; }
    wxTextCtrl* GetPathLine() const { return m_pathLine; }
    const wxTimer& GetTimer() const { return m_timer; }

private:
    void OnListLeftDown(wxMouseEvent& event);
    void OnSelected(wxListEvent& event);
    void OnActivated(wxListEvent& event);
    void OnTimer(wxTimerEvent& event);
    void updateOpenButton();
    /// The actual column of a logical one (0 name, 1 date, 2 size); -1 when it is not shown.
    int shownColumn(int logical) const;
    wxString rowName(long row) const;

    int m_columnMask;
    wxString m_currentFolder;
    wxString m_selectedFilePath;
    wxString m_selectedName;
    bool m_clickFlag = false;
    wxTimer m_timer;
    wxListCtrl* m_list = nullptr;
    wxTextCtrl* m_pathLine = nullptr;
    int m_columns[3] = {-1, -1, -1};
    // Each row's name, as the name column may be hidden.
    std::vector<wxString> m_rowNames;

    wxDECLARE_EVENT_TABLE();
};
