// The search dialog and its help window.
#include "loghistory/ui/SearchDialog.h"

#include "drawing/DrawHelper.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/LogHistoryProcessFilterThread.h"
#include "loghistory/LogHistorySearch.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>

namespace {
// Used by both hasRecords() and recordCount(), so the test for an empty history and the index
// range speak of the same records.
constexpr unsigned kRealtimeClass = 1;

// The validator restricts which characters can be typed, not whether they form a whole number: an
// empty field or "1.5" fails here and counts as 0. Zero is returned explicitly because ToLong may
// change its target even when it fails.
long fieldNumber(wxTextCtrl* field)
{
    long value = 0;
    if (!field->GetValue().ToLong(&value))
        return 0;
    return value;
}
} // namespace

// A child frame of the dialog that places and shows itself, so creating it is all the caller has
// to do.
SearchDialogHelp::SearchDialogHelp(SearchDialog* dialog, const wxArrayString& symbols)
    : wxFrame(dialog, wxID_ANY, "Search help", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      m_dialog(dialog)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* listBox = new wxStaticBoxSizer(wxVERTICAL, this, "Symbol list");
    m_list = new wxListBox(listBox->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, symbols);
    listBox->Add(m_list, 1, wxEXPAND | wxALL, 5);
    auto* exampleBox = new wxStaticBoxSizer(wxVERTICAL, this, "Some example");
    exampleBox->Add(new wxStaticText(exampleBox->GetStaticBox(), wxID_ANY,
                                     "- rpm > 50\n- (rpm < 1500) & (rpm > 1000) & (map < 40)\n- etc..."),
                    0, wxALL, 5);
    sizer->Add(listBox, 1, wxEXPAND | wxALL, 5);
    sizer->Add(exampleBox, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { InsertSymbol(); });
    // Enter inserts the selected symbol, and the event is passed on in each case so the list keeps
    // its own keyboard handling.
    m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
            InsertSymbol();
        event.Skip();
    });
    // GetRight() is the last pixel column inside the dialog, so one more puts the two windows edge
    // to edge.
    const wxRect d = dialog->GetScreenRect();
    Move(d.GetRight() + 1, d.GetTop());
    Show();
}

// Goes through SymbolCompletion(), so a symbol picked here replaces a partly typed word just as
// one from the completion list does.
void SearchDialogHelp::InsertSymbol()
{
    const int selected = m_list->GetSelection();
    if (selected != wxNOT_FOUND)
        m_dialog->SymbolCompletion(m_list->GetString(static_cast<unsigned>(selected)));
}

SearchDialog::SearchDialog(wxWindow* parent, LogHistoryBase* history, const wxString& title,
                           wxArrayString pastSearches, wxArrayString symbols)
    : wxDialog(parent, wxID_ANY, title), m_history(history), m_pastSearches(std::move(pastSearches)),
      m_symbols(std::move(symbols))
{
    // Sorted by character code, so upper case precedes lower case. It has to happen before
    // BuildGUI() fills the completion list, because OnComboText() uses an index into m_symbols as
    // an index into that list.
    std::sort(m_symbols.begin(), m_symbols.end(),
              [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
    // One thread object serves every search of this dialog; Search() sets its range before each
    // start. The dialog owns it and deletes it in the destructor.
    m_filterThread = new LogHistoryProcessFilterThread(history, 0, 0);
    m_filterThread->m_observers.Add(this);
    BuildGUI();

    Bind(wxEVT_CHECKBOX, &SearchDialog::OnCheck, this, ID_RANGE_CHECK);
    for (int id : {ID_SEARCH, ID_CANCEL_SEARCH, ID_CLOSE, ID_HELP_BUTTON})
        Bind(wxEVT_BUTTON, &SearchDialog::OnButton, this, id);
    // These two ids carry messages that notify() queues, not key presses. The ids keep them apart
    // from the Enter events of the input controls.
    Bind(wxEVT_TEXT_ENTER, &SearchDialog::OnInternalCommand, this, ID_PROGRESS);
    Bind(wxEVT_TEXT_ENTER, &SearchDialog::OnInternalCommand, this, ID_FINISHED);
    Bind(wxEVT_CLOSE_WINDOW, &SearchDialog::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &SearchDialog::OnKeyDown, this);
    Bind(wxEVT_MOVE, &SearchDialog::OnMove, this);
}

// The thread is stopped and deleted before detachSearch() frees the filter, since a pass still
// running would go on using it. Removing this dialog from the observers keeps later notifications
// from reaching a dead object.
SearchDialog::~SearchDialog()
{
    m_filterThread->stop();
    const int at = m_filterThread->m_observers.Index(this);
    if (at != wxNOT_FOUND)
        m_filterThread->m_observers.RemoveAt(static_cast<size_t>(at));
    delete m_filterThread;
    detachSearch();
    if (GetParent())
        GetParent()->SetFocus();
}

// Without a history pointer the dialog behaves as if the history were empty.
bool SearchDialog::hasRecords() const
{
    return m_history && m_history->getHistoryCount(kRealtimeClass) != 0;
}

unsigned SearchDialog::recordCount() const
{
    return m_history ? m_history->getHistoryCount(kRealtimeClass) : 0;
}

void SearchDialog::BuildGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // In this case no search controls are created, which is why the public setters, Search() and
    // several handlers test m_searchBox, m_startCtrl or m_progress before using them.
    if (!hasRecords())
    {
        sizer->Add(new wxStaticText(this, wxID_ANY, "Loghistory is empty!"), 0, wxALL, 5);
        SetSizer(sizer);
        sizer->SetSizeHints(this);
        return;
    }
    auto* exprBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Expression to search for");
    // The newest expression, last in m_pastSearches, is put into the field to start with.
    m_searchBox = new wxComboBox(exprBox->GetStaticBox(), ID_SEARCH_BOX,
                                 m_pastSearches.empty() ? wxString() : m_pastSearches.Last(),
                                 wxDefaultPosition, wxSize(300, -1), m_pastSearches, wxTE_PROCESS_ENTER);
    exprBox->Add(m_searchBox, 1, wxALL, 5);
    auto* help =
        new wxBitmapButton(exprBox->GetStaticBox(), ID_HELP_BUTTON, DrawHelper::GetBitmap("ul-info-m.png"));
    exprBox->Add(help, 0, wxALL, 5);
    sizer->Add(exprBox, 0, wxEXPAND | wxALL, 5);

    auto* options = new wxStaticBoxSizer(wxVERTICAL, this, "Options");
    m_rangeCheck = new wxCheckBox(options->GetStaticBox(), ID_RANGE_CHECK, "Search between...");
    options->Add(m_rangeCheck, 0, wxALL, 5);
    auto* grid = new wxFlexGridSizer(3);
    const wxTextValidator numeric(wxFILTER_NUMERIC);
    // A section that differs from the default supplies the numbers; otherwise they span the whole
    // log, so 500 records give 0 and 499.
    const bool preset = !(m_section == DefaultSection);
    m_startCtrl = new wxTextCtrl(options->GetStaticBox(), wxID_ANY,
                                 wxString::Format("%i", preset ? m_section.begin : 0), wxDefaultPosition,
                                 wxDefaultSize, 0, numeric);
    m_endCtrl = new wxTextCtrl(options->GetStaticBox(), wxID_ANY,
                               wxString::Format("%i", preset ? m_section.end : int(recordCount()) - 1),
                               wxDefaultPosition, wxDefaultSize, 0, numeric);
    grid->AddSpacer(20);
    grid->Add(new wxStaticText(options->GetStaticBox(), wxID_ANY, "Start index:"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 2);
    grid->Add(m_startCtrl, 1, wxALL, 2);
    grid->AddSpacer(20);
    grid->Add(new wxStaticText(options->GetStaticBox(), wxID_ANY, "End index:"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 2);
    grid->Add(m_endCtrl, 1, wxALL, 2);
    options->Add(grid, 0, wxEXPAND | wxALL, 5);
    // Matches the check box, which starts without a tick.
    EnableSectionCtrls(false);
    sizer->Add(options, 0, wxEXPAND | wxALL, 5);

    auto* progress = new wxStaticBoxSizer(wxVERTICAL, this, "Searching progress");
    m_progressBox = progress->GetStaticBox();
    m_progress = new wxGauge(m_progressBox, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 20),
                             wxGA_HORIZONTAL | wxGA_SMOOTH);
    progress->Add(m_progress, 0, wxEXPAND | wxALL, 5);
    sizer->Add(progress, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_SEARCH, "Search"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CANCEL_SEARCH, "Cancel"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CLOSE, "Close"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);

    // Created once and hidden; OnComboText() shows and moves it. As a separate frame it can reach
    // beyond the dialog's edge.
    m_completionFrame = new wxFrame(this, wxID_ANY, "", wxDefaultPosition, wxSize(200, 150),
                                    wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxBORDER_NONE);
    m_completionFrame->SetExtraStyle(m_completionFrame->GetExtraStyle() | wxWS_EX_TRANSIENT);
    m_completionList = new wxListBox(m_completionFrame, ID_COMPLETION, wxDefaultPosition, wxSize(200, 150),
                                     m_symbols, wxBORDER_NONE);
    m_completionFrame->Hide();

    // Bound on the controls themselves because key events do not travel up to the parent window.
    m_searchBox->Bind(wxEVT_KEY_DOWN, &SearchDialog::OnSearchBoxKeyDown, this);
    m_searchBox->Bind(wxEVT_KEY_UP, &SearchDialog::OnSearchBoxKeyUp, this);
    m_searchBox->Bind(wxEVT_TEXT, &SearchDialog::OnComboText, this);
    m_completionList->Bind(wxEVT_KEY_DOWN, &SearchDialog::OnSymbolCompKeyDown, this);
    m_completionList->Bind(wxEVT_LISTBOX_DCLICK, &SearchDialog::OnSymbolCompDClick, this);
}

void SearchDialog::SetSearchString(const wxString& expression)
{
    if (m_searchBox)
        m_searchBox->SetValue(expression);
}

// Ignored when the dialog has no search controls or the section is not valid, leaving the earlier
// range in force.
void SearchDialog::SetSearchSection(const Section& section)
{
    if (!m_searchBox || !section.isOk())
        return;
    m_section = section;
    m_startCtrl->ChangeValue(wxString::Format("%i", section.begin));
    m_endCtrl->ChangeValue(wxString::Format("%i", section.end));
    // Called directly because setting a check box from code raises no event, so OnCheck() would
    // not run.
    EnableSectionCtrls(true);
    m_rangeCheck->SetValue(true);
}

void SearchDialog::showMessage(const wxString& text, const wxString& caption)
{
    wxGenericMessageDialog box(this, text, caption, wxOK);
    box.ShowModal();
}

// Records the expression as the newest one, checks the range and the expression, and only then
// registers a filter and starts the thread. It returns at once; the outcome arrives later in
// EndSearch().
void SearchDialog::Search()
{
    if (!m_searchBox || !hasRecords())
        return;
    const wxString expression = m_searchBox->GetValue();
    const unsigned n = recordCount();
    // The filter writes into this array through a pointer, so the hits of an earlier search must
    // be gone before the new one starts.
    m_results.Clear();

    // A repeated expression moves instead of appearing twice. The two lists run in opposite
    // directions: the combo box has the newest on top, m_pastSearches has it last. Searching "a",
    // "b", "a" leaves "a", "b" in the box and "b", "a" in the array.
    const int known = m_pastSearches.Index(expression);
    if (known != wxNOT_FOUND)
    {
        const int item = m_searchBox->FindString(expression, true);
        if (item != wxNOT_FOUND)
            m_searchBox->Delete(static_cast<unsigned>(item));
        m_pastSearches.RemoveAt(static_cast<size_t>(known));
    }
    m_searchBox->Insert(expression, 0);
    m_pastSearches.Add(expression);
    // Puts the expression back into the text field after the changes to the item list.
    m_searchBox->SetValue(expression);

    // The range reaches the job only inside the log: beyond it the pass would read no record.
    long start = 0;
    long end = static_cast<long>(n) - 1;
    if (m_rangeCheck->GetValue())
    {
        // With 100 records, 150 becomes 99 and -5 becomes 0, and the fields are rewritten to show
        // what is really searched. The upper bound cannot fall below 0, as an empty history has
        // already returned above.
        start = std::clamp(fieldNumber(m_startCtrl), 0L, static_cast<long>(n) - 1);
        end = std::clamp(fieldNumber(m_endCtrl), 0L, static_cast<long>(n) - 1);
        m_startCtrl->ChangeValue(wxString::Format("%ld", start));
        m_endCtrl->ChangeValue(wxString::Format("%ld", end));
        if (start > end)
        {
            showMessage("The start index is above the end index", "Message");
            return;
        }
    }

    // An expression that does not parse would find nothing and say so; the parser knows why.
    wxString reason;
    // Checked before anything is registered, so a refusal leaves no filter or observer to undo and
    // the panel stays usable.
    if (!LogHistorySearch::checkExpression(expression, reason))
    {
        showMessage(reason, "Message");
        return;
    }

    // Frees a filter left from an earlier search before the pointer to it is overwritten.
    detachSearch();
    m_search = new LogHistorySearch(expression, static_cast<unsigned>(end), &m_results);
    m_history->registerLogFilter(m_search);
    // The dialog observes the history for the length of one search, while it observes the thread
    // for its whole life; detachSearch() ends the former.
    m_history->m_observers.Add(this);
    m_filterThread->m_first = static_cast<unsigned>(start);
    m_filterThread->m_last = static_cast<unsigned>(end);

    EnablePanel(false);
    // EnablePanel() has just disabled this box with the other children; it is enabled again so the
    // gauge looks active during the pass.
    m_progressBox->Enable(true);
    // EndSearch() reads this flag and the return code, so both are reset before the thread starts.
    m_cancelled = false;
    m_returnCode = wxID_OK;
    m_filterThread->start();
}

// Closes the dialog at once when idle. During a search it merely asks the pass to abort and notes
// how to finish; the thread's finished message then leads to EndSearch().
void SearchDialog::StopSearch(bool cancel, int retCode)
{
    // The filter is tested as well because the thread may have ended while its finished event is
    // still queued; until EndSearch() has run, the search counts as active.
    if (!m_filterThread->isRunning() && !m_search)
    {
        EndModal(retCode);
        return;
    }
    m_returnCode = retCode;
    if (m_history)
        m_history->m_abortFilter = true;
    m_cancelled = cancel;
}

// Can be called at any time, as it does nothing without a filter. The filter is unregistered
// before it is deleted, so the history never holds a pointer to freed memory.
void SearchDialog::detachSearch()
{
    if (!m_search)
        return;
    m_history->unregisterLogFilter(m_search);
    const int at = m_history->m_observers.Index(this);
    if (at != wxNOT_FOUND)
        m_history->m_observers.RemoveAt(static_cast<size_t>(at));
    delete m_search;
    m_search = nullptr;
}

void SearchDialog::EndSearch()
{
    detachSearch();
    EnablePanel(true);
    // EnablePanel() treats direct children alone, so the index fields inside the options box take
    // their state from the check box again.
    EnableSectionCtrls(m_rangeCheck->GetValue());
    m_searchBox->SetFocus();
    m_progress->SetValue(0);
    // A cancelled search keeps the dialog open for another try and does not report the hits found
    // so far.
    if (m_cancelled)
        return;
    if (!m_results.IsEmpty())
    {
        // The code is wxID_OK after an undisturbed search and the one given to StopSearch() when
        // the user pressed Close during it.
        EndModal(m_returnCode);
        return;
    }
    showMessage("Not found any data for this expression", "Message");
}

void SearchDialog::EnablePanel(bool enable)
{
    // The child list includes the completion and help frames, which are windows of their own and
    // stay usable, as does the Cancel button, the means of stopping a search.
    for (wxWindow* child : GetChildren())
    {
        if (child->GetId() == ID_CANCEL_SEARCH || child == m_completionFrame || child == m_help)
            continue;
        child->Enable(enable);
    }
}

void SearchDialog::EnableSectionCtrls(bool enable)
{
    if (!m_startCtrl)
        return;
    m_startCtrl->Enable(enable);
    m_endCtrl->Enable(enable);
}

// Returns the word to the left of the cursor, back to the nearest space. In "rpm > thr" with the
// cursor at 9 the scan stops at 6 and gives "thr". Below position 3 no word can have the three
// characters a completion needs.
wxString SearchDialog::SearchPartialSymbolName()
{
    if (!m_searchBox || m_cursorPos < 3)
        return {};
    const wxString text = m_searchBox->GetValue();
    // The stored cursor position may be older than the text, so it is limited to the present
    // length.
    const long end = std::min<long>(m_cursorPos, static_cast<long>(text.length()));
    long from = end;
    while (from > 0 && text[static_cast<size_t>(from - 1)] != ' ')
        --from;
    return text.Mid(static_cast<size_t>(from), static_cast<size_t>(end - from));
}

void SearchDialog::SymbolCompletion(const wxString& symbol)
{
    if (!m_searchBox)
        return;
    // For "rpm > thr" with the cursor at 9 and the symbol "throttle", k is 3: the text becomes
    // "rpm > throttle" and the cursor moves to 9 + 8 - 3 = 14. With no partial word k is 0 and the
    // symbol is simply inserted.
    const long p = m_cursorPos;
    const long k = static_cast<long>(SearchPartialSymbolName().length());
    wxString text = m_searchBox->GetValue();
    text = text.Left(static_cast<size_t>(p - k)) + symbol + text.Mid(static_cast<size_t>(p));
    // ChangeValue raises no text event; with SetValue, OnComboText() would look for a completion
    // again.
    m_searchBox->ChangeValue(text);
    m_cursorPos = p + static_cast<long>(symbol.length()) - k;
    m_searchBox->SetInsertionPoint(m_cursorPos);
    m_completionFrame->Hide();
}

void SearchDialog::SetSymbolCompletionFramePos()
{
    const wxRect box = m_searchBox->GetRect();
    // A top-level frame is positioned in screen coordinates, whereas the combo box knows its place
    // relative to its parent.
    const wxPoint corner = m_searchBox->GetParent()->ClientToScreen(box.GetBottomLeft());
    m_completionFrame->Move(corner);
}

// May run on the filter thread, so it touches no widget. QueueEvent can be called from any thread
// and takes ownership of the event.
void SearchDialog::notify(int percent)
{
    auto* event = new wxCommandEvent(wxEVT_TEXT_ENTER, ID_PROGRESS);
    event->SetInt(percent);
    GetEventHandler()->QueueEvent(event);
}

void SearchDialog::notify(const wxString& message)
{
    // Other messages are ignored. The event joins the same queue as the progress events, so those
    // queued earlier are handled before EndSearch() resets the gauge.
    if (message == "LogHistoryProcessFilterThreadFinished")
        GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_TEXT_ENTER, ID_FINISHED));
}

void SearchDialog::OnCheck(wxCommandEvent& event)
{
    EnableSectionCtrls(event.IsChecked());
}

void SearchDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_SEARCH:
        Search();
        break;
    case ID_CANCEL_SEARCH:
        // The first argument separates the two buttons during a search: Cancel returns to the
        // dialog, while Close lets EndSearch() go on to its result handling.
        StopSearch(true, wxID_CANCEL);
        break;
    case ID_CLOSE:
        StopSearch(false, wxID_CANCEL);
        break;
    case ID_HELP_BUTTON:
        // Created on first use, and again after it was closed; otherwise the button shows and
        // hides the same window.
        if (m_help)
            m_help->Show(!m_help->IsShown());
        else
        {
            m_help = new SearchDialogHelp(this, m_symbols);
            m_help->Bind(wxEVT_CLOSE_WINDOW, &SearchDialog::OnHelpClosed, this);
        }
        break;
    default:
        break;
    }
}

void SearchDialog::OnInternalCommand(wxCommandEvent& event)
{
    if (event.GetId() == ID_PROGRESS && m_progress)
        m_progress->SetValue(std::clamp(event.GetInt(), 0, 100));
    else if (event.GetId() == ID_FINISHED)
        EndSearch();
}

void SearchDialog::OnClose(wxCloseEvent& event)
{
    // The close is refused because the dialog has to end through EndModal(), which StopSearch()
    // calls now or EndSearch() may call once the pass has stopped.
    if (event.CanVeto())
        event.Veto();
    StopSearch(false, wxID_CANCEL);
}

void SearchDialog::OnKeyDown(wxKeyEvent& event)
{
    // This hook sees keys before the focused control. While the completion list is open Escape is
    // let through, so OnSearchBoxKeyDown() closes the list and not the dialog.
    if (event.GetKeyCode() == WXK_ESCAPE && !(m_completionFrame && m_completionFrame->IsShown()))
    {
        StopSearch(true, wxID_CANCEL);
        return;
    }
    event.Skip();
}

void SearchDialog::OnMove(wxMoveEvent& event)
{
    // The completion frame does not follow its parent by itself, so it is moved along under the
    // search box.
    if (m_completionFrame && m_completionFrame->IsShown())
        SetSymbolCompletionFramePos();
    event.Skip();
}

void SearchDialog::OnSymbolCompDClick(wxCommandEvent&)
{
    const int selected = m_completionList->GetSelection();
    if (selected != wxNOT_FOUND)
        SymbolCompletion(m_completionList->GetString(static_cast<unsigned>(selected)));
}

void SearchDialog::OnSearchBoxKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    // With the list hidden Enter starts a search; with it open Enter accepts the selected symbol
    // and the arrows move through the list, while focus stays in the search box.
    if (!m_completionFrame->IsShown())
    {
        if (enter)
            Search();
        else
            event.Skip();
        return;
    }
    const int selected = m_completionList->GetSelection();
    const int last = static_cast<int>(m_completionList->GetCount()) - 1;
    if (enter)
    {
        wxCommandEvent unused;
        OnSymbolCompDClick(unused);
    }
    else if (key == WXK_ESCAPE)
        m_completionFrame->Hide();
    else if (key == WXK_UP)
    {
        // Stops at the first item, and does nothing when no item is selected, as wxNOT_FOUND is
        // -1.
        if (selected > 0)
            m_completionList->SetSelection(selected - 1);
    }
    else if (key == WXK_DOWN)
        m_completionList->SetSelection(selected == wxNOT_FOUND ? 0 : std::min(selected + 1, last));
    else
        event.Skip();
}

void SearchDialog::OnSearchBoxKeyUp(wxKeyEvent& event)
{
    // Read on key release, when the control has already moved its cursor. The stored position is
    // what SymbolCompletion() uses when a symbol is picked in another window.
    m_cursorPos = m_searchBox->GetInsertionPoint();
    event.Skip();
}

void SearchDialog::OnComboText(wxCommandEvent& event)
{
    event.Skip();
    if (m_symbols.empty())
        return;
    // Kept to be restored at the end, since giving the focus back to the box can move its cursor
    // or select the text.
    const long insertion = m_searchBox->GetInsertionPoint();
    m_cursorPos = insertion;
    const wxString partial = SearchPartialSymbolName();
    int found = wxNOT_FOUND;
    // The length is tested again because the cursor test alone is not enough: "a > th" has the
    // cursor at 6 but a word of two letters. The match is case-sensitive, and the first hit in
    // sorted order is taken.
    if (partial.length() >= 3)
        for (size_t i = 0; i < m_symbols.size(); ++i)
            if (m_symbols[i].StartsWith(partial))
            {
                found = static_cast<int>(i);
                break;
            }
    if (found == wxNOT_FOUND)
    {
        m_completionFrame->Hide();
        return;
    }
    m_completionList->SetSelection(found);
    SetSymbolCompletionFramePos();
    m_completionFrame->Show();
    // Showing the frame can take the keyboard focus; it is returned so typing goes on without a
    // break.
    m_searchBox->SetFocus();
    m_searchBox->SetInsertionPoint(insertion);
}

// Covers the case where the list itself has the focus, after a click for example; the search box
// handler serves the usual one.
void SearchDialog::OnSymbolCompKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
    {
        wxCommandEvent unused;
        OnSymbolCompDClick(unused);
    }
    event.Skip();
}

void SearchDialog::OnHelpClosed(wxCloseEvent& event)
{
    // Forgotten before the default handling destroys the frame, so the next press of the help
    // button builds a new one instead of using a dead pointer.
    m_help = nullptr;
    event.Skip();
}
