// The window of the user log: an HTML view with one table row per message (time, icon, coloured text),
// and the log tab's panel that holds it and registers it with UserLog.
#pragma once

#include "common/Observable.h"
#include "config/UserLog.h"

#include <deque>
#include <wx/colour.h>
#include <wx/hashmap.h>
#include <wx/html/htmlwin.h>
#include <wx/panel.h>

class UserDialogBase;

WX_DECLARE_HASH_MAP(int, wxString, wxIntegerHash, wxIntegerEqual, UserLogType2StringHash);
WX_DECLARE_HASH_MAP(int, UserLogType2StringHash, wxIntegerHash, wxIntegerEqual,
                    UserLogLineSize2UserLogType2StringHash);
WX_DECLARE_HASH_MAP(int, int, wxIntegerHash, wxIntegerEqual, UserLogLineSize2IntHash);
WX_DECLARE_HASH_MAP(int, wxColour, wxIntegerHash, wxIntegerEqual, UserLogType2wxColorHash);

class UserLogWindow : public wxHtmlWindow, public ObserverBase, public UserLogSinkIF
{
public:
    /// Most rows the page keeps; older rows leave it as new ones come.
    static constexpr size_t MaxRows = 500;

    UserLogWindow(wxWindow* parent, int id);
    ~UserLogWindow() override;

    void PutLog(UserLogType type, const wxString& html, UserLogLineSize size, ShowPolicy policy) override;
    void PutRawLog(const wxString& text) override;
    void ClearWin() override;
    ObserverBase* GetObserver() override { return this; }

    void setUserDialog(UserDialogBase* manager) { m_userDialog = manager; }

    /// The row body (everything after the time cell) of a message.
    wxString rowBody(UserLogType type, const wxString& html, UserLogLineSize size) const;
    /// The page the window shows once the pending update is delivered.
    wxString pageSource() const;
    size_t rowCount() const { return m_rows.size(); }
    /// Whether a page update waits in the event queue.
    bool updatePending() const { return m_updatePending; }

    void notify(int) override {}
    void notify(int, int) override {}
    void notify(const wxString& text) override;
    void Init(const wxString&, const wxString&, int) override {}

    /// Links name a data-defined dialog; the view never follows them as addresses.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;

private:
    void Init();
    /// One update per event-loop turn, however many messages arrive in it: the view is parsed once
    /// for the whole burst.
    void DropPageEvent();
    void UpdateData(wxCommandEvent& event);

    UserLogLineSize2UserLogType2StringHash m_icons;
    UserLogLineSize2IntHash m_fontSizes;
    UserLogType2wxColorHash m_colors;
    /// Each row complete with its time cell, oldest first.
    std::deque<wxString> m_rows;
    wxString m_lastRow;
    const wxString m_pageHead;
    /// A page shown instead of the rows (after clearing or raw text) until the next message.
    wxString m_fixedPage;
    bool m_showFixed = false;
    bool m_updatePending = false;
    UserDialogBase* m_userDialog = nullptr;
};

class DebugPanel : public wxPanel
{
public:
    DebugPanel(wxWindow* parent, int id);
    void setUserDialog(UserDialogBase* manager);
    UserLogWindow* window() const { return m_window; }

private:
    UserLogWindow* m_window;
};
