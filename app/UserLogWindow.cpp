/*
 * Shows log messages as an HTML table and gathers bursts of them into one redraw. PutLog,
 * PutRawLog and ClearWin change only the stored rows or the fixed page and then call
 * DropPageEvent; UpdateData later loads what pageSource builds and scrolls to its end. m_showFixed
 * decides which of the two pageSource returns, and m_updatePending keeps a second event from being
 * queued. DebugPanel creates the window and registers it with UserLog; the destructor withdraws
 * it.
 */
#include "app/UserLogWindow.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "firmware/ui/UserDialogBase.h"

#include <wx/datetime.h>
#include <wx/sizer.h>

namespace {
const char* const s_pageTail = "</table></body></html>";
} // namespace

UserLogWindow::UserLogWindow(wxWindow* parent, int id)
    : wxHtmlWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN,
                   "htmlWindow"),
      m_pageHead("<html><body><table cellspacing=2 cellpadding=2>\n")
{
    Init();
    SetBorders(0);
    Bind(wxEVT_COMMAND_ENTER, &UserLogWindow::UpdateData, this);
}

UserLogWindow::~UserLogWindow()
{
    UserLog::ClearLWPtr(this);
}

void UserLogWindow::Init()
{
    // The enum values index these tables directly, so the order of entries must match the enums.
    // Entry 1 of kinds with entry 1 of sizes gives "ul-warning-m.png".
    static const char* const kinds[] = {"info", "warning", "error", "stop", "ok", "up", "down"};
    static const char* const sizes[] = {"s", "m", "l", "xl", "xxl"};
    static const int fontSizes[] = {1, 3, 5, 7, 7};
    static const unsigned char colours[][3] = {{0, 0, 255}, {156, 110, 1},  {255, 0, 0},   {255, 0, 0},
                                               {0, 100, 0}, {39, 122, 123}, {193, 71, 194}};
    const wxString folder = DirHelper::GetPath(DH_ICONS, true);
    for (int s = UL_SIZE_S; s <= UL_SIZE_XXL; ++s)
    {
        m_fontSizes[s] = fontSizes[s];
        for (int k = UL_INFO; k <= UL_DOWN; ++k)
            m_icons[s][k] = folder + "ul-" + kinds[k] + "-" + sizes[s] + ".png";
    }
    for (int k = UL_INFO; k <= UL_DOWN; ++k)
        m_colors[k] = wxColour(colours[k][0], colours[k][1], colours[k][2]);
}

wxString UserLogWindow::rowBody(UserLogType type, const wxString& html, UserLogLineSize size) const
{
    // Types and sizes from outside the tables fall back to the plainest entry rather than an empty one.
    const int s = (size >= UL_SIZE_S && size <= UL_SIZE_XXL) ? size : UL_SIZE_M;
    const int k = (type >= UL_INFO && type <= UL_DOWN) ? type : UL_INFO;
    // Both s and k are now within the ranges Init filled, which is why the find results are used
    // without a test for end.
    const auto icons = m_icons.find(s);
    wxString row;
    row.reserve(html.length() + 200);
    // Starts by closing the time cell that PutLog opens, so the body alone is not a complete row.
    row << "</td><td align=\"center\" valign=\"top\"><img src=\"" << icons->second.find(k)->second
        << "\"></td><td valign=\"center\"><font size=\""
        << wxString::Format("%i", m_fontSizes.find(s)->second) << "\" color=\""
        << m_colors.find(k)->second.GetAsString(wxC2S_HTML_SYNTAX) << "\">" << html << "</font></td></tr>\n";
    return row;
}

void UserLogWindow::PutLog(UserLogType type, const wxString& html, UserLogLineSize size, ShowPolicy policy)
{
    // The body carries no time, so with UL_SHOW_IF_CHANGED a message equal to the last one logged
    // is dropped even if it comes much later.
    const wxString body = rowBody(type, html, size);
    if (policy == UL_SHOW_IF_CHANGED && body == m_lastRow)
        return;
    m_lastRow = body;
    m_rows.push_back("<tr><td valign=\"top\">" + wxDateTime::Now().Format("%H:%M:%S") + body);
    if (m_rows.size() > MaxRows)
        m_rows.pop_front();
    // Brings the table back after raw text or a clear; the rows from before raw text are still
    // there, those from before a clear are not.
    m_showFixed = false;
    DropPageEvent();
}

void UserLogWindow::PutRawLog(const wxString& text)
{
    // What the view shows is text now; markup-like characters in it stay text.
    m_fixedPage = UserLog::escapeHtml(ToText()) + text;
    m_showFixed = true;
    DropPageEvent();
}

void UserLogWindow::ClearWin()
{
    m_rows.clear();
    m_fixedPage = "<html></html>";
    m_showFixed = true;
    DropPageEvent();
}

wxString UserLogWindow::pageSource() const
{
    if (m_showFixed)
        return m_fixedPage;
    // The tail takes 22 characters, so 32 spare ones let the page be built without growing.
    size_t length = m_pageHead.length() + 32;
    for (const wxString& r : m_rows)
        length += r.length();
    wxString page;
    page.reserve(length);
    page << m_pageHead;
    for (const wxString& r : m_rows)
        page << r;
    page << s_pageTail;
    return page;
}

void UserLogWindow::DropPageEvent()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    wxCommandEvent event(wxEVT_COMMAND_ENTER, 0);
    event.SetEventObject(this);
    GetEventHandler()->AddPendingEvent(event);
}

void UserLogWindow::UpdateData(wxCommandEvent& event)
{
    // Command events travel up from child windows, so one from another sender is passed on.
    if (event.GetEventObject() != this)
    {
        event.Skip();
        return;
    }
    // Cleared before the page is built, so that a message arriving from here on queues an update
    // of its own.
    m_updatePending = false;
    SetPage(pageSource());
    int ppuX = 0, ppuY = 0;
    GetScrollPixelsPerUnit(&ppuX, &ppuY);
    // A scroll unit of zero would divide by zero. With a virtual height of 1600 and a unit of 16
    // the target is position 100; -1 leaves the horizontal position alone.
    if (ppuY > 0)
        Scroll(-1, GetVirtualSize().y / ppuY);
}

void UserLogWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    Logger::log(0, "link=" + link.GetHref());
    if (m_userDialog)
        m_userDialog->showDialog(link.GetHref(), link.GetTarget());
}

void UserLogWindow::notify(const wxString& text)
{
    // Observer lines are plain status texts, not markup.
    PutLog(UL_INFO, UserLog::escapeHtml(text), UL_SIZE_M, UL_SHOW_ALWAYS);
}

DebugPanel::DebugPanel(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    m_window = new UserLogWindow(this, -1);
    UserLog::Init(m_window, UL_SIZE_M);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_window, 1, wxEXPAND, 0);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
}

void DebugPanel::setUserDialog(UserDialogBase* manager)
{
    m_window->setUserDialog(manager);
}
