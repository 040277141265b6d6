/*
 * Runs a small browser window in which the base class owns the controls and the history, and a
 * variant supplies the page. Buttons, menu items and the address field all end in the virtual
 * LoadURL; the engine answers with navigation events, which the web view variant turns into status
 * texts and history entries. History entries and the position in them are separate: a visit may
 * add an entry without moving the position. The controls exist after BuildMainGUI has run, so the
 * methods that touch them test for null, which also covers a variant that never builds them.
 */
#include "web/ui/WebBrowser.h"

#include "canvas/bcButton.h"
#include "canvas/bcParentPanel.h"
#include "canvas/bcWrapper.h"
#include "common/Logger.h"
#include "common/Version.h"
#include "common/ui/HelpUtil.h"
#include "drawing/DrawHelper.h"
#include "drawing/IconSetsHelper.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <algorithm>

wxWebBrowserBase::wxWebBrowserBase(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Browsing", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    m_home = wxString(QuorVersion::HomePage) + "/qd";
}

// The page must already exist as a child of this frame, which is why the variant calls this from
// its own constructor after creating the page.
void wxWebBrowserBase::BuildMainGUI(wxWindow* page)
{
    m_page = page;
    Bind(wxEVT_CHAR, &wxWebBrowserBase::OnWebCtrKeyDown, this);

    auto* file = new wxMenu;
    file->Append(ID_MENU_CLOSE, "Close\tAlt-F4");
    auto* navigateMenu = new wxMenu;
    navigateMenu->Append(ID_MENU_BACK, "Back\tCtrl-Back");
    navigateMenu->Append(ID_MENU_FORWARD, "Forward");
    navigateMenu->Append(ID_MENU_HOME, "Home");
    navigateMenu->Append(ID_MENU_RELOAD, "Reload\tF5");
    auto* menus = new wxMenuBar;
    menus->Append(file, "File");
    menus->Append(navigateMenu, "Navigate");
    SetMenuBar(menus);
    // Binds the whole id range 20005 to 20009 at once. A new menu item needs an id inside that
    // range, or its command will not reach OnMenu.
    Bind(wxEVT_MENU, &wxWebBrowserBase::OnMenu, this, ID_MENU_BACK, ID_MENU_CLOSE);

    // Creates the address field and the Back and Forward buttons that the history code works on.
    wxWindow* toolBar = BuildToolBar();
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(toolBar, 0, wxEXPAND);
    auto* pageRow = new wxBoxSizer(wxHORIZONTAL);
    pageRow->Add(m_page, 1, wxEXPAND);
    main->Add(pageRow, 1, wxEXPAND);
    SetSizer(main);

    CreateStatusBar(2, wxSTB_DEFAULT_STYLE | wxFULL_REPAINT_ON_RESIZE, 0);
    SetStatusText("Done", 0);
}

wxWindow* wxWebBrowserBase::BuildToolBar()
{
    auto* panel = new bcParentPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The last column says where to keep the button. Back and Forward are kept because
    // CheckHistoryPos enables and disables them; Home and Reload stay available and need no
    // pointer.
    const struct
    {
        int id;
        IconSetIconName icon;
        bcButton** button;
    } buttons[] = {{ID_BACK, ICONSET_ICON_LEFT, &m_backButton},
                   {ID_FORWARD, ICONSET_ICON_RIGHT, &m_forwardButton},
                   {ID_HOME, ICONSET_ICON_HOME, nullptr},
                   {ID_RELOAD, ICONSET_ICON_REFRESH, nullptr}};
    for (const auto& entry : buttons)
    {
        auto* button = new bcButton(panel, entry.id, IconSetsHelper::GetImage(entry.icon, ICONSET_SIZE_16),
                                    wxDefaultPosition, wxDefaultSize, 0x405);
        button->SetImgLabel(IconSetsHelper::GetImage(ICONSET_RAISED_WHITE, entry.icon, ICONSET_SIZE_16),
                            BCB_IMG_PRESSED);
        if (entry.button)
            *entry.button = button;
        row->Add(button->W(), 0, wxALL, 1);
    }
    // Covers ids 20000 to 20003, so the four buttons must stay consecutive.
    Bind(wxEVT_BUTTON, &wxWebBrowserBase::OnToolButton, this, ID_BACK, ID_RELOAD);

    auto* field = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
    field->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    auto* fieldRow = new wxBoxSizer(wxHORIZONTAL);
    m_pageIcon = new wxStaticBitmap(field, wxID_ANY, DrawHelper::GetBitmap("file16.png"));
    fieldRow->Add(m_pageIcon, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 2);
    // wxTE_PROCESS_ENTER is what makes the field send the Enter event bound below; without it
    // typing an address would load nothing.
    m_address = new wxTextCtrl(field, ID_ADDRESS, "about:blank", wxDefaultPosition, wxSize(-1, 16),
                               wxBORDER_NONE | wxTE_PROCESS_ENTER);
    fieldRow->Add(m_address, 1, wxEXPAND | wxLEFT | wxTOP, 2);
    field->SetSizerAndFit(fieldRow);
    Bind(wxEVT_TEXT_ENTER, &wxWebBrowserBase::OnURLEntered, this, ID_ADDRESS);

    row->Add(field, 1, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    panel->SetSizer(row);
    return panel;
}

wxString wxWebBrowserBase::GetRealURL(const wxString& text)
{
    wxString address = text;
    if (address.EndsWith("/"))
        address.RemoveLast();
    if (!address.Contains("://") && !address.Contains("file:") && !address.Contains("about:"))
        address = "http://" + address;
    return address;
}

// A new address goes to the end and takes the position with it: with A, B, C and the position at
// 0, visiting D gives A, B, C, D and position 3. A known address that is not the last is appended
// too, but the position stays: going back from B to A gives A, B, A with position 0. This keeps
// the page shown last at the end, where DoReload looks for it. Repeating the last address adds
// nothing.
void wxWebBrowserBase::AddHistory(const wxString& address)
{
    if (!m_address)
        return;
    const wxString url = GetRealURL(address);
    if (m_history.Index(url, true) == wxNOT_FOUND)
    {
        m_history.Add(url);
        m_historyPos = static_cast<int>(m_history.size()) - 1;
    }
    else if (m_history.size() > 1 && m_history.Last() != url)
        m_history.Add(url);
    // Setting the text sends a text change, not the Enter event, so this does not start another
    // load.
    m_address->SetValue(url);
}

// With three entries the valid positions are 0 to 2: -1 is pulled up to 0 and Back is disabled, 3
// is pulled down to 2 and Forward is disabled. An empty history leaves the position unclamped,
// which does no harm because the first AddHistory sets it afresh.
bool wxWebBrowserBase::CheckHistoryPos()
{
    if (m_history.empty())
        return false;
    const int last = static_cast<int>(m_history.size()) - 1;
    m_historyPos = std::max(0, std::min(m_historyPos, last));
    if (m_backButton)
        m_backButton->Enable(m_historyPos != 0);
    if (m_forwardButton)
        m_forwardButton->Enable(m_historyPos != last);
    return true;
}

bool wxWebBrowserBase::DoBack()
{
    // Steps first and lets the check correct the result, so at the first entry the position goes
    // from 0 to -1 and back to 0, and that entry is loaded again. DoForward does the same at the
    // other end.
    --m_historyPos;
    if (!CheckHistoryPos())
        return false;
    LoadURL(m_history[m_historyPos]);
    // True means that there was an entry to go to; the result of LoadURL is not passed on.
    return true;
}

bool wxWebBrowserBase::DoForward()
{
    ++m_historyPos;
    if (!CheckHistoryPos())
        return false;
    LoadURL(m_history[m_historyPos]);
    return true;
}

bool wxWebBrowserBase::DoReload()
{
    // Called for its test of an empty history, since Last needs at least one entry.
    if (!CheckHistoryPos())
        return false;
    LoadURL(m_history.Last());
    return true;
}

bool wxWebBrowserBase::DoHome()
{
    LoadURL(m_home);
    return true;
}

// Toolbar buttons and menu items have different ids for the same action, and they are brought
// together here. Unknown ids are ignored.
void wxWebBrowserBase::navigate(int action)
{
    switch (action)
    {
    case ID_BACK:
    case ID_MENU_BACK:
        DoBack();
        break;
    case ID_FORWARD:
    case ID_MENU_FORWARD:
        DoForward();
        break;
    case ID_HOME:
    case ID_MENU_HOME:
        DoHome();
        break;
    case ID_RELOAD:
    case ID_MENU_RELOAD:
        DoReload();
        break;
    default:
        break;
    }
}

void wxWebBrowserBase::OnToolButton(wxCommandEvent& event)
{
    navigate(event.GetId());
}

void wxWebBrowserBase::OnMenu(wxCommandEvent& event)
{
    // Close is handled before navigate, which has no case for it. The argument false lets a close
    // handler veto.
    if (event.GetId() == ID_MENU_CLOSE)
        Close(false);
    else
        navigate(event.GetId());
}

void wxWebBrowserBase::OnURLEntered(wxCommandEvent&)
{
    if (!m_address)
        return;
    // Taken as a copy before loading, because the navigation events rewrite the field.
    const wxString address = m_address->GetValue();
    LoadURL(address);
    // Recorded at once, even if LoadURL returned false. When the engine later reports the same
    // address, it is already the last entry and is not added twice; a redirect to another address
    // is recorded as well.
    AddHistory(address);
}

void wxWebBrowserBase::SetTitlePage(const wxString& title)
{
    SetTitle(title);
}

void wxWebBrowserBase::SetLoadingURL(const wxString& address)
{
    if (m_address)
        m_address->SetValue(address);
}

void wxWebBrowserBase::SetLoadingContentURL(const wxString& address)
{
    if (GetStatusBar())
        SetStatusText("Loading: " + address, 0);
}

void wxWebBrowserBase::PageLoaded()
{
    if (GetStatusBar())
        SetStatusText("Done", 0);
}

void wxWebBrowserBase::ContentLoaded(const wxString&)
{
    // The address is ignored here; an override can use it.
    PageLoaded();
}

void wxWebBrowserBase::SetFocusToWeb()
{
    if (m_page)
        m_page->SetFocus();
}

void wxWebBrowserBase::OnWebCtrKeyDown(wxKeyEvent& event)
{
    Logger::logf(LOG_MESSAGE, "wxWebBrowserBase::OnWebCtrKeyDown");
    // Skipped so that the key still gets its normal handling.
    event.Skip();
}

wxWebBrowserWebView::wxWebBrowserWebView(wxWindow* parent) : wxWebBrowserBase(parent)
{
    wxWindow* page = nullptr;
    if (IsEngineAvailable())
    {
        m_webView = wxWebView::New(this, ID_PAGE, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxWebViewBackendDefault, 0);
        page = m_webView;
    }
    // Also reached when the engine is reported as available but New returns null. m_webView then
    // stays null, which is how LoadURL knows that it has nothing to load with.
    if (!page)
    {
        // Without an engine the window still opens, empty, and loads nothing.
        Logger::log(LOG_WARNING, "wxWebBrowserWebView: no web engine to show pages");
        page = new wxPanel(this, ID_PAGE);
    }
    // Replaces the home address set by the base constructor, so Home shows a blank page until
    // SetHome is called again.
    SetHome("about:blank");
    BuildMainGUI(page);
    // Both kinds of page carry ID_PAGE, so the bindings need no distinction; a plain panel sends
    // none of these events.
    Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &wxWebBrowserWebView::OnTitleChange, this, ID_PAGE);
    Bind(wxEVT_WEBVIEW_NAVIGATING, &wxWebBrowserWebView::OnBeforeNavigate, this, ID_PAGE);
    Bind(wxEVT_WEBVIEW_NAVIGATED, &wxWebBrowserWebView::OnNavigateComplete, this, ID_PAGE);
}

bool wxWebBrowserWebView::IsEngineAvailable()
{
    // The variable needs to be set, not to have a particular value: even an empty one turns the
    // engine off.
    return !wxGetenv("QUORDESK_NO_WEBVIEW") && wxWebView::IsBackendAvailable(wxWebViewBackendDefault);
}

void wxWebBrowserWebView::InstallHelpEngine()
{
    // Hands over two functions, one that tells whether the engine can run and one that creates a
    // view as a child of the given window. Those views get their own ids, so their events do not
    // match the ID_PAGE bindings of a browser window.
    wxHtmlHelpTools::SetWebEngine(
        {&wxWebBrowserWebView::IsEngineAvailable, [](wxWindow* parent, const wxString& url) -> wxWindow* {
             return wxWebView::New(parent, wxID_ANY, url);
         }});
}

bool wxWebBrowserWebView::LoadURL(const wxString& address)
{
    if (!m_webView)
        return false;
    // Set before the engine is asked to load, so that a navigation event sent during the call
    // already counts.
    m_loadRequested = true;
    m_webView->LoadURL(GetRealURL(address));
    // Moves the focus off the address field, so that keys go to the page.
    SetFocusToWeb();
    return true;
}

void wxWebBrowserWebView::OnTitleChange(wxWebViewEvent& event)
{
    SetTitlePage(event.GetString());
}

void wxWebBrowserWebView::OnBeforeNavigate(wxWebViewEvent& event)
{
    // Drops the events of the engine's start page. The flag is never reset, so after the first
    // load links followed inside the page count too.
    if (!m_loadRequested)
        return;
    m_navigated = true;
    SetLoadingContentURL(event.GetURL());
    // The status bar names the address in the event, the field the view's current one; AddHistory
    // writes the field again when the navigation is complete.
    SetLoadingURL(m_webView->GetCurrentURL());
}

void wxWebBrowserWebView::OnNavigateComplete(wxWebViewEvent& event)
{
    // Tests the second flag, not the first: if the start page completes after LoadURL was called
    // but before the new navigation has begun, m_navigated is still false and the blank page stays
    // out of the history.
    if (!m_navigated)
        return;
    AddHistory(m_webView->GetCurrentURL());
    ContentLoaded(event.GetURL());
}
