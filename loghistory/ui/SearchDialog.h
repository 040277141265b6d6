// SearchDialog: the modal dialog that searches a log history for the stretches of records where an
// expression holds, over an optional index range, with name completion and a progress gauge. The pass
// runs on the filter job's worker; its reports reach the dialog as posted commands.
#pragma once

#include "common/Observable.h"
#include "common/Section.h"

#include <wx/dialog.h>
#include <wx/frame.h>

class LogHistoryBase;
class LogHistoryProcessFilterThread;
class LogHistorySearch;
class SearchDialog;
class wxCheckBox;
class wxComboBox;
class wxGauge;
class wxListBox;
class wxStaticBox;
class wxTextCtrl;

class SearchDialogHelp : public wxFrame
{
public:
    SearchDialogHelp(SearchDialog* dialog, const wxArrayString& symbols);
    void InsertSymbol();

    SearchDialog* m_dialog;
    wxListBox* m_list;
};

class SearchDialog : public wxDialog, public ObserverBase
{
public:
    enum
    {
        ID_SEARCH_BOX = 0,
        ID_RANGE_CHECK,
        ID_SEARCH,
        ID_CANCEL_SEARCH,
        ID_CLOSE,
        ID_HELP_BUTTON,
        ID_PROGRESS,
        ID_FINISHED,
        ID_COMPLETION
    };

    SearchDialog(wxWindow* parent, LogHistoryBase* history, const wxString& title, wxArrayString pastSearches,
                 wxArrayString symbols);
    ~SearchDialog() override;

    void SetSearchString(const wxString& expression);
    void SetSearchSection(const Section& section);
    void Search();
    void StopSearch(bool cancel, int retCode);
    void EndSearch();
    void EnablePanel(bool enable);
    void EnableSectionCtrls(bool enable);
    wxString SearchPartialSymbolName();
    void SymbolCompletion(const wxString& symbol);
    void SetSymbolCompletionFramePos();

    void notify(int percent) override;
    void notify(const wxString& message) override;

    /// Shows a message box; replaceable so that the opener can route it.
    void showMessage(const wxString& text, const wxString& caption);

    LogHistoryBase* m_history;
    wxArrayString m_pastSearches;
    wxArrayString m_symbols;
    Section m_section = DefaultSection;
    SectionArray m_results;
    LogHistoryProcessFilterThread* m_filterThread = nullptr;
    LogHistorySearch* m_search = nullptr;
    bool m_cancelled = false;
    int m_returnCode = wxID_OK;
    long m_cursorPos = 0;
    wxComboBox* m_searchBox = nullptr;
    wxCheckBox* m_rangeCheck = nullptr;
    wxTextCtrl* m_startCtrl = nullptr;
    wxTextCtrl* m_endCtrl = nullptr;
    wxGauge* m_progress = nullptr;
    wxStaticBox* m_progressBox = nullptr;
    wxFrame* m_completionFrame = nullptr;
    wxListBox* m_completionList = nullptr;
    SearchDialogHelp* m_help = nullptr;

private:
    void BuildGUI();
    bool hasRecords() const;
    unsigned recordCount() const;
    void OnCheck(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnInternalCommand(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnSymbolCompDClick(wxCommandEvent& event);
    void OnSearchBoxKeyDown(wxKeyEvent& event);
    void OnSearchBoxKeyUp(wxKeyEvent& event);
    void OnComboText(wxCommandEvent& event);
    void OnSymbolCompKeyDown(wxKeyEvent& event);
    void OnHelpClosed(wxCloseEvent& event);
    void detachSearch();
};
