// The program's own web browser window: back, forward, home and reload buttons with an address field above
// the page, a status bar below, and the navigation history. The page engine is wxWebView where one exists.
#pragma once

#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/string.h>

class bcButton;
class wxStaticBitmap;
class wxTextCtrl;
class wxWebView;
class wxWebViewEvent;

/// Everything of the browser window that does not depend on the page engine: the window and its controls,
/// the history and the status texts. A page engine variant loads the pages and reports its navigations.
class wxWebBrowserBase : public wxFrame
{
public:
    enum
    {
        ID_BACK = 20000,
        ID_FORWARD = 20001,
        ID_HOME = 20002,
        ID_RELOAD = 20003,
        ID_ADDRESS = 20004,
        ID_MENU_BACK = 20005,
        ID_MENU_FORWARD = 20006,
        ID_MENU_HOME = 20007,
        ID_MENU_RELOAD = 20008,
        ID_MENU_CLOSE = 20009,
        ID_PAGE = 4500
    };

    /// Builds the frame, hidden; the home address is the program's page on the maker's site.
    explicit wxWebBrowserBase(wxWindow* parent);

    /// Starts loading the address; false when nothing is loaded.
    virtual bool LoadURL(const wxString& address) = 0;
    virtual void SetHome(const wxString& address) { m_home = address; }
    virtual wxString GetHome() const { return m_home; }
    /// Back, Forward and Reload load nothing and return false with an empty history; Home always loads.
    virtual bool DoBack();
    virtual bool DoForward();
    virtual bool DoHome();
    /// Loads the last history entry, wherever the position stands.
    virtual bool DoReload();
    /// Records a completed navigation (once the address field exists) and shows it in the field.
    virtual void AddHistory(const wxString& address);
    virtual void SetTitlePage(const wxString& title);
    /// The address field shows the address being loaded.
    virtual void SetLoadingURL(const wxString& address);
    /// The status bar shows "Loading: " and the address.
    virtual void SetLoadingContentURL(const wxString& address);
    virtual void PageLoaded();
    virtual void ContentLoaded(const wxString& address);
    virtual void SetFocusToWeb();

    /// Clamps the history position and enables Back and Forward for it; false with an empty history.
    bool CheckHistoryPos();
    /// One trailing "/" removed; "http://" put in front of a text without "://", "file:" or "about:".
    static wxString GetRealURL(const wxString& text);

    const wxArrayString& GetHistory() const { return m_history; }
    int GetHistoryPos() const { return m_historyPos; }
    wxTextCtrl* GetAddressField() const { return m_address; }
    bcButton* GetBackButton() const { return m_backButton; }
    bcButton* GetForwardButton() const { return m_forwardButton; }
    wxWindow* GetPageWindow() const { return m_page; }

protected:
    /// Menu, toolbar row, page and status bar around the engine's window; called once by the variant.
    virtual void BuildMainGUI(wxWindow* page);
    /// The row of buttons and the address field; returns its panel.
    virtual wxWindow* BuildToolBar();
    virtual void OnToolButton(wxCommandEvent& event);
    virtual void OnURLEntered(wxCommandEvent& event);
    virtual void OnMenu(wxCommandEvent& event);
    virtual void OnWebCtrKeyDown(wxKeyEvent& event);

private:
    /// Back, Forward, Home and Reload by the id of a button or of a menu item.
    void navigate(int action);

    wxWindow* m_page = nullptr;
    bcButton* m_backButton = nullptr;
    bcButton* m_forwardButton = nullptr;
    wxTextCtrl* m_address = nullptr;
    wxStaticBitmap* m_pageIcon = nullptr;
    wxString m_home;
    wxArrayString m_history;
    int m_historyPos = -1;
};

/// The browser on the wxWebView engine (WebKit here). Its title follows the page's, the status bar and the
/// address field follow each navigation, and every completed navigation joins the history.
class wxWebBrowserWebView : public wxWebBrowserBase
{
public:
    explicit wxWebBrowserWebView(wxWindow* parent);

    bool LoadURL(const wxString& address) override;
    wxWebView* GetWebView() const { return m_webView; }
    /// Shows help files in the engine's page view (common/ui knows the engine only through this).
    static void InstallHelpEngine();
    /// Whether the engine can run here (false also with QUORDESK_NO_WEBVIEW set).
    static bool IsEngineAvailable();

private:
    void OnTitleChange(wxWebViewEvent& event);
    void OnBeforeNavigate(wxWebViewEvent& event);
    void OnNavigateComplete(wxWebViewEvent& event);

    wxWebView* m_webView = nullptr;
    /// The engine's own blank start page is no visit: navigations count from the first one that follows
    /// a load.
    bool m_loadRequested = false;
    bool m_navigated = false;
};

/// A browser without a page engine: a bare frame that loads nothing.
class wxWebBrowserDummy : public wxWebBrowserBase
{
public:
    explicit wxWebBrowserDummy(wxWindow* parent) : wxWebBrowserBase(parent) {}
    bool LoadURL(const wxString&) override { return false; }
};
