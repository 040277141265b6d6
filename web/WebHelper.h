// The small web services around the HTTP client: proxy settings from the preferences, the user agent, a
// page fetched as text, the texts of the five answer states of the maker's services, the update-server
// lookup, and the one fetch both download jobs make.
#pragma once

#include "common/Descriptors.h"
#include "common/wxVariantHash.h"

#include <wx/string.h>

#include <string>

class HttpClient;
class wxMBConv;

class WebProxyHelper
{
public:
    /// Proxy use ("/web/proxy_enabled" not 0), host, port, user name and password from the preferences;
    /// all five whatever the use, the other fields untouched. Always true.
    static bool Fill(URLDesc& desc);
};

class WebHelper
{
public:
    /// The program's full version text (name, version, build date in brackets), a blank and the operating
    /// system's description.
    static wxString GetUserAgent();
    /// The build date of the program as a number YYYYMMDD.
    static long GetBuildNumber();
    /// The page as text in the given conversion, whatever the HTTP status; empty when nothing arrived
    /// completely. Bounded like every transfer of the client.
    static wxString DownloadPageWithcURL(const URLDesc& desc, const wxMBConv& conversion);
    /// The GET's answer whatever its status: "result_string" (the body as UTF-8), "response_code" (0 when no
    /// answer arrived) and "error_string" (why the transfer failed, empty when it did not).
    static wxVariantHash DownloadPageWithcURLWithErrorMsg(const URLDesc& desc, const wxMBConv& conversion);
    /// A multipart POST of `fields` (each value as UTF-8 text, in the order of their names) to the
    /// descriptor's address; the answer body as UTF-8, empty when nothing arrived completely.
    static wxString DownloadPageWithcURL(const URLDesc& desc, const wxVariantHash& fields,
                                         const wxMBConv& conversion);
    /// A page fetched over https only (no http address, no redirect to one), for what a firmware service
    /// names: its text as UTF-8 (codes that are no character as U+FFFD), empty when nothing arrived
    /// completely, and then why (a refused certificate names its host).
    struct SecurePage
    {
        wxString text;
        wxString failure;
        bool certificateRefused = false;
    };
    static SecurePage GetSecurePage(const URLDesc& desc);
    /// An http or https page in the given conversion; empty for any other text or a failed transfer.
    static wxString DownloadPage(const wxString& url, const wxMBConv& conversion);
    /// Percent-encoding of a query name or value (UTF-8; letters, digits and "-._~" stay).
    static wxString UrlEscape(const wxString& text);
    /// The first name of the form filename="name" in the header text whose name is at least two characters
    /// of letters, digits, ".", "_" and "-"; names made of dots only are refused. False when none.
    static bool FindHeaderFileName(const std::string& headers, wxString& name);
};

class WebUpdates
{
public:
    /// The answer states of the maker's services.
    enum State
    {
        STATE_OK = 0,
        STATE_NO_RESPONSE = 1,
        STATE_EMPTY = 2,
        STATE_BAD_RESPONSE = 3,
        STATE_BAD_HEADER = 4,
        /// The answer broke off, went over its bound, or could not be saved.
        STATE_FAILED = 5,
        /// The address is plain http where only https is taken; nothing was asked of the server.
        STATE_NOT_SECURE = 6,
        /// The server's certificate was not trusted; Fetch's text names the host and the reason.
        STATE_CERTIFICATE_REFUSED = 7,
        /// A setting of the user's stopped the transfer before anything was sent; Fetch's text names it.
        STATE_SETTING_REFUSED = 8
    };

    /// The state told to the user; `detail` is the text Fetch gave with it (a refused certificate's host
    /// and reason).
    static wxString GetResponseStatusText(int state, const wxString& detail = wxString());

    /// One GET of a service answer decided into a state and its text: with `saveToFolder` the body goes
    /// to a temp file in `folder` (which ends with a path separator) and becomes folder + the header's
    /// file name only when the answer is complete and accepted; otherwise the body is the event text.
    /// `cancelled` is set when the client was cancelled: the caller then reports nothing.
    static int Fetch(HttpClient& client, const URLDesc& desc, bool saveToFolder, const wxString& folder,
                     wxString& text, bool& cancelled);
};

class k7UpdateHelper
{
public:
    /// The "bootloader" (type 0) or "firmware" (type 1) key of "k7update.ini" in the configuration folder;
    /// empty when the file or key is missing, the type unknown, or the value holds a control character.
    static wxString GetServer(int type);
    /// "bootloader" for 0, "firmware" for 1, empty (and a log line) for any other type.
    static wxString GetTypeKey(int type);
};
