#include "app/WebWindows.h"

#include "firmware/ui/WebPageOpener.h"
#include "web/ui/WebBrowser.h"

#include <wx/app.h>
#include <wx/utils.h>

namespace {

/// Each page a new maximized browser window over the main window; the window lives until it is closed.
class BrowserWindowOpener : public WebPageOpener
{
public:
    bool open(const wxString& address) override
    {
        if (!wxWebBrowserWebView::IsEngineAvailable())
            return wxLaunchDefaultBrowser(address);
        auto* browser = new wxWebBrowserWebView(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        browser->Maximize();
        browser->LoadURL(address);
        browser->Show();
        return true;
    }
};

} // namespace

void RegisterWebWindows()
{
    wxWebBrowserWebView::InstallHelpEngine();
    static BrowserWindowOpener opener;
    WebPageOpener::install(&opener);
}
