#include "web/WebHelper.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "common/Version.h"
#include "config/QDPreferences.h"
#include "web/HttpClient.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {
bool isHeaderNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

wxString decodeAnswerText(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    wxString text = TextChars::fromUtf8(bytes.data(), bytes.size());
    // A service message in another encoding is still worth showing rather than dropping.
    if (text.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

wxString newTempName(const wxString& folder)
{
    static std::atomic<unsigned> counter{0};
    return folder + wxString::Format(".download-%ld-%u.part", long(getpid()), counter.fetch_add(1));
}
} // namespace

bool WebProxyHelper::Fill(URLDesc& desc)
{
    desc.m_useProxy = QDPreferences::GetValueLong("/web/proxy_enabled", 0L) != 0;
    desc.m_proxyHost = QDPreferences::GetValue("/web/proxy_host");
    // The port is read as the text it is: a text no int holds would stand for a proxy without a port of its
    // own, and the transfer would go through the library's default port with nothing said. Nothing stored
    // (or a blank) is such a proxy.
    const wxString portText = QDPreferences::GetValue("/web/proxy_port", wxString()).Strip(wxString::both);
    long port = -1;
    desc.m_proxyPort = -1;
    desc.m_proxyPortUnread.clear();
    if (portText.ToLong(&port) && port >= INT_MIN && port <= INT_MAX)
        desc.m_proxyPort = int(port);
    else if (!portText.empty())
        desc.m_proxyPortUnread = portText;
    desc.m_proxyUserName = QDPreferences::GetValue("/web/proxy_username");
    desc.m_proxyPassword = QDPreferences::GetValue("/web/proxy_pass");
    return true;
}

wxString WebHelper::GetUserAgent()
{
    // The web services know the program by its full version text: name, version and build date.
    return QuorVersion::FullText() + " " + wxGetOsDescription();
}

long WebHelper::GetBuildNumber()
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* date = __DATE__; // "Mmm dd yyyy"
    long month = 0;
    for (int i = 0; i < 12; ++i)
        if (std::strncmp(date, months[i], 3) == 0)
            month = i + 1;
    const long day = std::strtol(date + 4, nullptr, 10);
    const long year = std::strtol(date + 7, nullptr, 10);
    return year * 10000 + month * 100 + day;
}

wxString WebHelper::DownloadPageWithcURL(const URLDesc& desc, const wxMBConv& conversion)
{
    HttpClient client;
    client.applySettings();
    const HttpResult result = client.get(desc);
    if (!result.complete || result.body.empty())
        return wxString();
    return wxString(result.body.data(), conversion, result.body.size());
}

WebHelper::SecurePage WebHelper::GetSecurePage(const URLDesc& desc)
{
    HttpClient client;
    client.applySettings();
    client.setSecureOnly(true);
    const HttpResult result = client.get(desc);
    SecurePage page;
    if (!result.complete)
    {
        page.failure = result.error;
        page.certificateRefused = result.certificateRefused;
        return page;
    }
    page.text = TextChars::fromUtf8(result.body.data(), result.body.size());
    return page;
}

wxVariantHash WebHelper::DownloadPageWithcURLWithErrorMsg(const URLDesc& desc, const wxMBConv&)
{
    HttpClient client;
    client.applySettings();
    const HttpResult result = client.get(desc);
    wxVariantHash answer;
    answer["result_string"] = TextChars::fromUtf8(result.body.data(), result.body.size());
    answer["response_code"] = result.status;
    answer["error_string"] = result.complete ? wxString() : result.error;
    return answer;
}

wxString WebHelper::DownloadPageWithcURL(const URLDesc& desc, const wxVariantHash& fields, const wxMBConv&)
{
    std::vector<wxString> names;
    for (const auto& entry : fields)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    std::vector<HttpFormPart> parts;
    for (const wxString& name : names)
    {
        const wxVariant& value = fields.find(name)->second;
        parts.push_back(
            {std::string(name.utf8_str()), value.IsNull() ? wxString() : value.MakeString(), false});
    }
    HttpClient client;
    client.applySettings();
    const HttpResult result = client.postForm(desc, parts);
    if (!result.complete)
        return wxString();
    return TextChars::fromUtf8(result.body.data(), result.body.size());
}

wxString WebHelper::DownloadPage(const wxString& url, const wxMBConv& conversion)
{
    if (!HttpClient::IsWebUrl(url))
        return wxString();
    URLDesc desc;
    desc.m_host = url;
    WebProxyHelper::Fill(desc);
    return DownloadPageWithcURL(desc, conversion);
}

wxString WebHelper::UrlEscape(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    static const char hex[] = "0123456789ABCDEF";
    wxString out;
    for (size_t i = 0; i < utf8.length(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~')
            out += wxUniChar(c);
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool WebHelper::FindHeaderFileName(const std::string& headers, wxString& name)
{
    static const char key[] = "filename=\"";
    const size_t keyLength = sizeof(key) - 1;
    for (size_t at = headers.find(key); at != std::string::npos; at = headers.find(key, at + 1))
    {
        const size_t begin = at + keyLength;
        size_t end = begin;
        while (end < headers.size() && isHeaderNameChar(headers[end]))
            ++end;
        if (end >= headers.size() || headers[end] != '"' || end - begin < 2)
            continue;
        const std::string found = headers.substr(begin, end - begin);
        // ".." names the folder above: a name must not leave the download folder.
        if (found.find_first_not_of('.') == std::string::npos)
            continue;
        name = TextChars::fromUtf8(found.data(), found.size());
        return true;
    }
    return false;
}

wxString WebUpdates::GetResponseStatusText(int state, const wxString& detail)
{
    switch (state)
    {
    case STATE_CERTIFICATE_REFUSED:
        if (detail.empty())
            return "The server's certificate was refused: nothing was taken from it.";
        return detail.Left(1).Upper() + detail.Mid(1) + ".";
    case STATE_OK:
        return "Response is OK";
    case STATE_NO_RESPONSE:
        return "No response from the server. Maybe you are not connected to the internet or the server is "
               "not "
               "available.";
    case STATE_EMPTY:
        return "Response is empty.";
    case STATE_BAD_RESPONSE:
        return "Bad response from the server.";
    case STATE_BAD_HEADER:
        return "Bad response header";
    case STATE_FAILED:
        return "The answer broke off or could not be saved.";
    case STATE_SETTING_REFUSED:
        if (detail.empty())
            return "A setting stopped the transfer: nothing was sent.";
        return detail.Left(1).Upper() + detail.Mid(1) + ": nothing was sent.";
    case STATE_NOT_SECURE:
        return "The server's address is plain http, which is refused here: an answer sent over http can be "
               "changed on its way. Give the server an https address.";
    default:
        return wxString();
    }
}

int WebUpdates::Fetch(HttpClient& client, const URLDesc& desc, bool saveToFolder, const wxString& folder,
                      wxString& text, bool& cancelled)
{
    text.clear();
    cancelled = false;
    if (!HttpClient::IsWebUrl(desc.m_host))
        return STATE_NO_RESPONSE;
    if (client.isSecureOnly() && !HttpClient::IsSecureUrl(desc.m_host))
        return STATE_NOT_SECURE;

    wxString tempPath;
    HttpResult result;
    if (saveToFolder)
    {
        tempPath = newTempName(folder);
        result = client.getToFile(desc, tempPath);
    }
    else
        result = client.get(desc);

    struct TempRemover
    {
        wxString path;
        ~TempRemover()
        {
            if (!path.empty() && wxFileExists(path))
                wxRemoveFile(path);
        }
    } remover{tempPath};

    if (result.cancelled)
    {
        cancelled = true;
        return STATE_FAILED;
    }
    if (saveToFolder && result.writeFailed && result.status == 0)
        return STATE_FAILED;
    if (result.certificateRefused)
    {
        text = result.error;
        return STATE_CERTIFICATE_REFUSED;
    }
    // Neither the server nor the network is to blame: the user has to mend the setting.
    if (result.settingRefused)
    {
        text = result.error;
        return STATE_SETTING_REFUSED;
    }
    if (result.status == 0)
        return STATE_NO_RESPONSE;
    if (!result.complete)
        return STATE_FAILED;
    if (result.bodySize < 2)
        return STATE_EMPTY;
    if (result.status != 200)
    {
        if (saveToFolder)
        {
            std::string body;
            if (!AtomicFile::readAll(tempPath, body, result.bodySize + 1))
                return STATE_FAILED;
            text = decodeAnswerText(body);
        }
        else
            text = decodeAnswerText(result.body);
        return STATE_BAD_RESPONSE;
    }
    if (!saveToFolder)
    {
        text = decodeAnswerText(result.body);
        return STATE_OK;
    }
    wxString name;
    if (!WebHelper::FindHeaderFileName(result.headers, name))
        return STATE_BAD_HEADER;
    const wxString target = folder + name;
    if (!wxRenameFile(tempPath, target, true))
        return STATE_FAILED;
    remover.path.clear();
    text = target;
    return STATE_OK;
}

wxString k7UpdateHelper::GetTypeKey(int type)
{
    if (type == 0)
        return "bootloader";
    if (type == 1)
        return "firmware";
    Logger::logf(LOG_MESSAGE, "k7UpdateHelper::GetTypeKey() result is empty!, type=%i", type);
    return wxString();
}

wxString k7UpdateHelper::GetServer(int type)
{
    const wxString key = GetTypeKey(type);
    if (key.empty())
        return wxString();
    const wxString path = DirHelper::GetPath(DH_CONFIG, true) + "k7update.ini";
    if (!wxFileName::FileExists(path))
        return wxString();
    std::string bytes;
    if (!AtomicFile::readAll(path, bytes, 16 << 20))
        return wxString();
    // The file comes from the update server. The servers are its entries outside any group, the lines
    // before its first group header: only those are handed to the reader, so a file that repeats a group
    // header (which the toolkit's reader asserts on) still names its servers as any other does. Decoded as
    // the reader decodes a file, with every code that is no character as U+FFFD.
    const wxString text = TextChars::charactersOnly(wxString(bytes.data(), wxConvAuto(), bytes.size()));
    size_t end = text.length();
    for (size_t line = 0; line < text.length();)
    {
        size_t at = line;
        while (at < text.length() && text[at] != '\n' && text[at] != '\r' && wxIsspace(text[at]))
            ++at;
        if (at < text.length() && text[at] == '[')
        {
            end = line;
            break;
        }
        const size_t next = text.find_first_of("\r\n", line);
        if (next == wxString::npos)
            break;
        line = next + 1;
        if (text[next] == '\r' && line < text.length() && text[line] == '\n')
            ++line;
    }
    wxStringInputStream root(text.Left(end));
    wxFileConfig file(root, wxConvUTF8);
    wxString value;
    file.SetExpandEnvVars(false);
    file.Read(key, &value);
    // The file's escapes can put a line break or tab into a value; such a value names no server, and
    // handed on it would split the request line the address goes into.
    for (wxUniChar c : value)
        if (c.GetValue() < 0x20 || c.GetValue() == 0x7f)
            return wxString();
    return value;
}
