// The one way the firmware windows open a web page: the opener the program installs (its browser window),
// else the user's browser; for http and https addresses only, since the addresses come from files and
// messages the program did not write.
#pragma once

#include <wx/string.h>

class WebPageOpener
{
public:
    virtual ~WebPageOpener() = default;

    /// Opens the page; false when it could not be opened.
    virtual bool open(const wxString& address) = 0;

    /// Whether the address is one the program opens: http or https with a host.
    static bool isAllowed(const wxString& address);
    /// Opens an allowed address through the installed opener (the default browser unless a test installed
    /// its own); a refused address is logged and opens nothing.
    static bool openPage(const wxString& address);
    /// Makes `opener` (not owned; null: the default browser) the opener and returns the one it replaces.
    static WebPageOpener* install(WebPageOpener* opener);
};
