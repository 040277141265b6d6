#include "common/ui/HelpUtil.h"

#include "common/Logger.h"
#include "common/ui/WindowPlace.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/aui/framemanager.h>
#include <wx/bookctrl.h>
#include <wx/display.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

#include <algorithm>

const char* const HelpUtil::kSettingsWindowsTopic = "ECU settings windows";
bool HelpUtil::m_helpshown = false;
HelpUtil::DialogHelpHook HelpUtil::s_dialogHelpHook;
HelpUtil::ShowHelpHook HelpUtil::s_showHelpHook;

namespace {

// The dialog help's window is embedded in frames of our own; the main help may also open files.
constexpr int DialogHelpStyle = wxHF_DEFAULT_STYLE | wxHF_EMBEDDED;
constexpr int MainHelpStyle = wxHF_DEFAULT_STYLE | wxHF_OPEN_FILES;

// The screen row where the menus and the toolbars docked at the top of `frame` end.
int belowMenusAndToolbars(wxWindow* frame)
{
    int below = frame->ClientToScreen(wxPoint(0, 0)).y;
    if (wxAuiManager* aui = wxAuiManager::GetManager(frame))
    {
        wxAuiPaneInfoArray& panes = aui->GetAllPanes();
        for (size_t i = 0; i < panes.GetCount(); ++i)
            if (panes[i].IsToolbar() && panes[i].IsShown() && panes[i].IsDocked() &&
                panes[i].dock_direction == wxAUI_DOCK_TOP)
                below = std::max(below, frame->ClientToScreen(wxPoint(0, panes[i].rect.GetBottom() + 1)).y);
    }
    return below;
}

// The framework lays a frame's content out only once the toolkit has shown the frame, and then in one
// pass from the outside in: the help window, still at its creation size of a few pixels, is given the
// frame's room, its splitter and notebook theirs, but the notebook's pages lay their controls out only
// after the toolkit has placed those at their creation sizes, and the contents tree, too small for its
// two scroll bars, makes the toolkit complain of them. The whole help window is laid out before it is
// shown instead, the notebooks' pages given the room their notebook leaves them, so that the first
// layout is the real one.
void layOutBookPages(wxWindow* window)
{
    if (auto* book = wxDynamicCast(window, wxBookCtrlBase))
    {
        const wxSize border = book->CalcSizeFromPage(wxSize(0, 0));
        const wxSize room(std::max(0, book->GetSize().x - border.x),
                          std::max(0, book->GetSize().y - border.y));
        for (size_t i = 0; i < book->GetPageCount(); ++i)
        {
            book->GetPage(i)->SetSize(room);
            book->GetPage(i)->Layout();
        }
    }
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            layOutBookPages(child);
}

void layOutBeforeShow(wxTopLevelWindow* help)
{
    help->Layout();
    layOutBookPages(help);
}

// The main help opens beside the main window, never over its menus: it is placed as the framework
// creates its window, before it shows.
class MainHelpController : public wxHtmlHelpController
{
public:
    MainHelpController() : wxHtmlHelpController(MainHelpStyle) {}

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override
    {
        wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
        place(frame);
        if (frame)
            layOutBeforeShow(frame);
        return frame;
    }
    wxHtmlHelpDialog* CreateHelpDialog(wxHtmlHelpData* data) override
    {
        wxHtmlHelpDialog* dialog = wxHtmlHelpController::CreateHelpDialog(data);
        place(dialog);
        return dialog;
    }

private:
    static void place(wxTopLevelWindow* help)
    {
        wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        if (!help || !main || main == help || !main->IsShownOnScreen())
            return;
        help->SetSize(HelpUtil::mainHelpRect(main->GetScreenRect(), belowMenusAndToolbars(main),
                                             help->GetSize(), WindowPlace::ScreenArea(main)));
    }
};

} // namespace

wxRect HelpUtil::mainHelpRect(const wxRect& owner, int below, const wxSize& size, const wxRect& area)
{
    wxSize fit(std::min(size.x, area.width), std::min(size.y, area.height));
    const int y = std::clamp(owner.y, area.y, area.GetBottom() + 1 - fit.y);
    if (owner.GetRight() + 1 + fit.x <= area.GetRight() + 1)
        return wxRect(wxPoint(owner.GetRight() + 1, y), fit);
    if (owner.x - fit.x >= area.x)
        return wxRect(wxPoint(owner.x - fit.x, y), fit);
    // No room beside it (a maximized window): over its right-hand side, below its menus and toolbars,
    // as far as the screen's height allows.
    const int top = std::clamp(below, area.y, area.GetBottom() + 1 - std::min(fit.y, area.height / 2));
    fit.y = std::min(fit.y, area.GetBottom() + 1 - top);
    const int x = std::max(area.x, std::min(owner.GetRight(), area.GetRight()) + 1 - fit.x);
    return wxRect(wxPoint(x, top), fit);
}

wxHtmlHelpController& HelpUtil::mainController()
{
    static wxHtmlHelpController* controller = new MainHelpController;
    return *controller;
}

wxHtmlHelpController& HelpUtil::dialogController()
{
    static wxHtmlHelpController* controller = new wxHtmlHelpController(DialogHelpStyle);
    return *controller;
}

void HelpUtil::addBook(const wxString& path)
{
    mainController().AddBook(wxFileName(path), false);
    dialogController().AddBook(wxFileName(path), false);
}

void HelpUtil::addBookToDialog(const wxString& path)
{
    dialogController().AddBook(wxFileName(path), false);
}

void HelpUtil::showHelp(const wxString& topic)
{
    if (s_showHelpHook)
        s_showHelpHook(topic);
    else
        mainController().Display(topic);
}

void HelpUtil::bindHelpKey(wxWindow* window, const wxString& topic, std::function<bool()> when)
{
    if (!window)
        return;
    // The key hook reaches the window before the focused control sees the key, so a field or a grid of
    // the window does not swallow F1, and a menu accelerator of a parent window does not take it either.
    window->Bind(wxEVT_CHAR_HOOK, [topic, when](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_F1 || event.GetModifiers() != wxMOD_NONE || (when && !when()))
        {
            event.Skip();
            return;
        }
        showHelp(topic);
    });
    window->Bind(wxEVT_HELP, [topic, when](wxHelpEvent& event) {
        if (when && !when())
        {
            event.Skip();
            return;
        }
        showHelp(topic);
    });
}

HelpUtil::ShowHelpHook HelpUtil::setShowHelpHook(ShowHelpHook hook)
{
    ShowHelpHook previous = std::move(s_showHelpHook);
    s_showHelpHook = std::move(hook);
    return previous;
}

HelpUtil::DialogHelpHook HelpUtil::setDialogHelpHook(DialogHelpHook hook)
{
    DialogHelpHook previous = std::move(s_dialogHelpHook);
    s_dialogHelpHook = std::move(hook);
    return previous;
}

bool HelpUtil::showDialogHelp(wxWindow* parent, const wxString& topic)
{
    if (!parent)
        return false;
    if (s_dialogHelpHook)
    {
        m_helpshown = s_dialogHelpHook(parent, topic);
        return m_helpshown;
    }
    const wxString title = parent->GetLabel() + " Help";
    for (wxWindow* child : parent->GetChildren())
    {
        // A frame closed a moment ago stays a child until the next idle time.
        if (child->IsBeingDeleted() || wxPendingDelete.Member(child))
            continue;
        if (child->IsTopLevel() && child->GetLabel() == title)
        {
            child->Unbind(wxEVT_CLOSE_WINDOW, &HelpUtil::OnHelpWinClose);
            if (dialogController().GetHelpWindow() &&
                dialogController().GetHelpWindow()->GetParent() == child)
                dialogController().SetHelpWindow(nullptr);
            child->Destroy();
            m_helpshown = false;
            return false;
        }
    }

    // Beside the window on the screen: a window inside another one has its position in its parent's.
    const wxRect rect = calculateHelpWindowRect(
        parent->IsTopLevel() ? wxRect(parent->GetPosition(), parent->GetSize()) : parent->GetScreenRect());
    wxFrame* frame = new wxFrame(parent, wxID_ANY, title, rect.GetPosition(), rect.GetSize(),
                                 wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT);
    frame->SetIcon(wxArtProvider::GetIcon(wxART_QUESTION, wxART_OTHER));
    auto* window = new wxHtmlHelpWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxTAB_TRAVERSAL | wxNO_BORDER, 0 /* only the page */);
    wxHtmlHelpController& controller = dialogController();
    controller.SetHelpWindow(window);
    // A topic the book has no page for (one an ECU description names, or none) left the window blank:
    // the page of the settings windows, which every such window is, stands in.
    if (topic.empty() || !controller.Display(topic))
        controller.Display(kSettingsWindowsTopic);
    frame->Show();
    frame->Bind(wxEVT_CLOSE_WINDOW, &HelpUtil::OnHelpWinClose);
    parent->SetFocus();
    m_helpshown = true;
    return true;
}

wxRect HelpUtil::calculateHelpWindowRect(const wxRect& rect)
{
    const wxRect display = wxDisplay(0u).GetGeometry();
    return calculateHelpWindowRect(rect, display.GetSize());
}

wxRect HelpUtil::calculateHelpWindowRect(const wxRect& rect, const wxSize& display)
{
    const int W = display.GetWidth();
    const int H = display.GetHeight();
    wxRect r = rect;
    if (r.width < W / 3)
        r.width = W / 3;
    if (r.height < H / 2)
        r.height = H / 2;
    r.x = rect.x + rect.width;
    if (r.x + r.width > W)
        r.x = rect.x - r.width;
    if (r.x < 0)
        r.x = rect.x + 10;
    if (r.x + r.width > W || r.x < 0)
        r.x = (W - r.width) / 2;
    if (r.y < 0 || r.y + r.height > H)
        r.y = (H - r.height) / 2;
    return r;
}

void HelpUtil::OnHelpWinClose(wxCloseEvent& event)
{
    if (wxWindow* frame = wxDynamicCast(event.GetEventObject(), wxWindow))
    {
        if (dialogController().GetHelpWindow() && dialogController().GetHelpWindow()->GetParent() == frame)
            dialogController().SetHelpWindow(nullptr);
    }
    m_helpshown = false;
    event.Skip();
}

wxHtmlHelpTools::WebEngine wxHtmlHelpTools::s_webEngine;

void wxHtmlHelpTools::SetWebEngine(WebEngine engine)
{
    s_webEngine = std::move(engine);
}

bool wxHtmlHelpTools::webEngineAvailable()
{
    if (wxGetenv("QUORDESK_NO_WEBVIEW"))
        return false;
    return s_webEngine.available && s_webEngine.create && s_webEngine.available();
}

wxWindow* wxHtmlHelpTools::ShowFileHelp(const wxString& url, wxWindow* parent)
{
    if (webEngineAvailable())
        return s_webEngine.create(parent, url);
    Logger::log(LOG_MESSAGE, "wxHtmlHelpTools::ShowFileHelp() no web engine, showing " + url + " as HTML");
    auto* view = new wxHtmlWindow(parent, wxID_ANY);
    view->LoadPage(url);
    return view;
}

wxFrame* wxHtmlHelpTools::ShowFileHelpFrame(const wxString& url, wxWindow* parent, const wxPoint&,
                                            const wxSize&)
{
    auto* frame = new wxFrame(parent, wxID_ANY, "Help");
    ShowFileHelp(url, frame);
    return frame;
}
