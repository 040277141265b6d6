#include "firmware/ui/WebPageOpener.h"

#include "common/Logger.h"

#include <wx/uri.h>
#include <wx/utils.h>

namespace {

class BrowserOpener : public WebPageOpener
{
public:
    bool open(const wxString& address) override { return wxLaunchDefaultBrowser(address); }
};

WebPageOpener* s_opener = nullptr;

} // namespace

bool WebPageOpener::isAllowed(const wxString& address)
{
    wxString rest;
    const wxString lower = address.Lower();
    if (!lower.StartsWith("http://", &rest) && !lower.StartsWith("https://", &rest))
        return false;
    // A host must follow the scheme, and the address is one token: no blanks or control characters that a
    // shell or browser could read as more than an address.
    if (rest.empty() || rest[0] == '/')
        return false;
    for (wxUniChar c : address)
    {
        if (c.GetValue() <= ' ' || c.GetValue() == 0x7f)
            return false;
    }
    return true;
}

bool WebPageOpener::openPage(const wxString& address)
{
    if (!isAllowed(address))
    {
        Logger::log(LOG_WARNING,
                    "WebPageOpener: refused to open a page that is not http or https: " + address);
        return false;
    }
    static BrowserOpener browser;
    WebPageOpener* opener = s_opener ? s_opener : &browser;
    return opener->open(address);
}

WebPageOpener* WebPageOpener::install(WebPageOpener* opener)
{
    WebPageOpener* previous = s_opener;
    s_opener = opener;
    return previous;
}
