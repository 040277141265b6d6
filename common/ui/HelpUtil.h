// Access to the program's help: the HTML help books (main help and the per-dialog help frame) and
// single help files shown in a frame.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>

class wxCloseEvent;
class wxFrame;
class wxHtmlHelpController;
class wxWindow;

class HelpUtil
{
public:
    /// Adds a book to the main help and to the dialog help.
    static void addBook(const wxString& path);
    /// Adds a book to the dialog help only.
    static void addBookToDialog(const wxString& path);
    /// Shows a topic (page name, section title or keyword) in the main help.
    static void showHelp(const wxString& topic);
    /// F1 (no modifier) anywhere in `window` opens `topic` in the main help and goes no further, while
    /// `when` (if given) holds; the window's help event does the same. One binding per window.
    static void bindHelpKey(wxWindow* window, const wxString& topic, std::function<bool()> when = {});
    /// The book's page of the ECU settings windows, which the dialog help shows for a topic it has no page
    /// for.
    static const char* const kSettingsWindowsTopic;
    /// Opens the dialog help frame beside `parent` (true), or closes the open one (false).
    static bool showDialogHelp(wxWindow* parent, const wxString& topic);
    /// What toggles the dialog help instead of the help frame: true when it now shows the help.
    using DialogHelpHook = std::function<bool(wxWindow* parent, const wxString& topic)>;
    /// Installs a hook (an empty one restores the help frame); returns the one it replaces.
    static DialogHelpHook setDialogHelpHook(DialogHelpHook hook);
    /// What shows a topic instead of the main help; returns the one it replaces (empty: the main help).
    using ShowHelpHook = std::function<void(const wxString& topic)>;
    static ShowHelpHook setShowHelpHook(ShowHelpHook hook);
    /// Where the main help of `size` opens on the screen area `area`: beside the main window `owner`, right
    /// of it or else left, and where neither has room, over its right-hand side below the screen row
    /// `below` where its menus and toolbars end; always wholly on the area.
    static wxRect mainHelpRect(const wxRect& owner, int below, const wxSize& size, const wxRect& area);
    /// A help frame's rectangle beside a window, on the primary display.
    static wxRect calculateHelpWindowRect(const wxRect& rect);
    /// The same for a display of the given size.
    static wxRect calculateHelpWindowRect(const wxRect& rect, const wxSize& display);
    static void OnHelpWinClose(wxCloseEvent& event);

    static bool isHelpShown() { return m_helpshown; }
    static wxHtmlHelpController& mainController();
    static wxHtmlHelpController& dialogController();

private:
    static bool m_helpshown;
    static DialogHelpHook s_dialogHelpHook;
    static ShowHelpHook s_showHelpHook;
};

class wxHtmlHelpTools
{
public:
    /// A browser control (or an HTML view where no web engine is available) showing `url`.
    static wxWindow* ShowFileHelp(const wxString& url, wxWindow* parent);
    /// A frame titled "Help" holding such a control; returned hidden for the caller to place and show.
    static wxFrame* ShowFileHelpFrame(const wxString& url, wxWindow* parent, const wxPoint& position,
                                      const wxSize& size);
    /// False when no web engine is installed or available, or QUORDESK_NO_WEBVIEW is set (the HTML view
    /// serves).
    static bool webEngineAvailable();

    /// The web engine's page view. The module that links the engine installs it at start-up, so that only
    /// programs showing web pages load the engine's libraries; without it help files show in the HTML view.
    struct WebEngine
    {
        std::function<bool()> available;
        std::function<wxWindow*(wxWindow* parent, const wxString& url)> create;
    };
    static void SetWebEngine(WebEngine engine);

private:
    static WebEngine s_webEngine;
};
