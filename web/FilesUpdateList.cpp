/*
 * Turns the text of an update list into checked entries and works out the addresses, local paths
 * and decisions that follow from them. Parse() cuts the body into lines, tests each digest and
 * path and puts refused lines aside with a reason, so one bad line does not lose the rest.
 * Decide() takes a policy as EffectivePolicy() returns it. The functions are static and keep no
 * state between calls.
 */
#include "web/FilesUpdateList.h"

#include "common/DirHelper.h"
#include "common/TextChars.h"
#include "web/HttpClient.h"

#include <wx/tokenzr.h>

namespace {
bool isHexDigest(const std::string& text)
{
    if (text.size() != 32)
        return false;
    // Either letter case passes, as Parse() lowers the digest afterwards. The cast is needed
    // because std::isxdigit is undefined for a negative char.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string trimmedLine(const std::string& body, size_t begin, size_t end)
{
    while (end > begin && (body[end - 1] == '\r' || body[end - 1] == '\n'))
        --end;
    return body.substr(begin, end - begin);
}
} // namespace

bool FilesUpdate::IsSafePath(const wxString& path)
{
    if (path.empty() || path.length() > MAX_LINE)
        return false;
    for (wxUniChar c : path)
        if (c < 0x20 || c == 0x7f || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|')
            return false;
    if (path[0] == '/' || path[0] == '\\')
        return false;
    // Empty parts are returned too, so "a//b" and "a/" fail the test below. A part ending in a dot
    // is refused as well: Windows drops that dot, and two names would stand for one file.
    wxStringTokenizer parts(path, "/\\", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens())
    {
        const wxString part = parts.GetNextToken();
        if (part.empty() || part == "." || part == ".." || part.EndsWith("."))
            return false;
    }
    static const char* const programs[] = {".exe", ".dll", ".so",  ".dylib", ".sh", ".bat", ".cmd", ".com",
                                           ".ps1", ".msi", ".scr", ".py",    ".js", ".vbs", ".jar"};
    const wxString lower = path.Lower();
    // The second test catches a program extension in front of a further one: "lib.so.1" is
    // refused, while "data.json" passes, as its ".js" is neither the end nor followed by a dot.
    for (const char* extension : programs)
        if (lower.EndsWith(extension) || lower.Contains(wxString(extension) + "."))
            return false;
    return true;
}

// The list is cleared first and the base stored only once it has passed, so a false return leaves
// an empty list. A body without a line break is all first line and gives no files.
bool FilesUpdate::Parse(const std::string& body, FilesUpdateList& list)
{
    list = FilesUpdateList();
    const size_t firstEnd = std::min(body.find('\n'), body.size());
    if (firstEnd > MAX_LINE)
        return false;
    const wxString first = TextChars::fromUtf8(trimmedLine(body, 0, firstEnd).c_str());
    const int bar = first.Find('|');
    wxString base = bar == wxNOT_FOUND ? first : first.Left(bar);
    base.Trim().Trim(false);
    while (base.EndsWith("/"))
        base.RemoveLast();
    if (!HttpClient::IsWebUrl(base))
        return false;
    list.base = base;
    if (bar != wxNOT_FOUND)
        list.time = first.Mid(bar + 1).Trim().Trim(false);

    size_t begin = firstEnd + 1;
    while (begin < body.size())
    {
        const size_t end = std::min(body.find('\n', begin), body.size());
        const std::string line = trimmedLine(body, begin, end);
        const size_t number = list.files.size() + list.skipped.size() + 2;
        begin = end + 1;
        if (line.empty())
            continue;
        if (line.size() > MAX_LINE)
        {
            list.skipped.push_back(wxString::Format("line %zu: longer than %zu bytes", number, MAX_LINE));
            continue;
        }
        const std::string digest = line.substr(0, 32);
        // 34 is 32 digits, one separator and at least one character of path. The separator may be
        // any character; the path is read from offset 33.
        if (!isHexDigest(digest) || line.size() < 34)
        {
            list.skipped.push_back(
                wxString::Format("line %zu: no digest of 32 hex digits and a path", number));
            continue;
        }
        const wxString path = TextChars::fromUtf8(line.c_str() + 33);
        if (!IsSafePath(path))
        {
            list.skipped.push_back(wxString::Format("line %zu: not a data file path: ", number) + path);
            continue;
        }
        const wxString md5 = wxString(digest).Lower();
        bool known = false;
        for (FilesUpdateEntry& entry : list.files)
            if (entry.path == path)
            {
                entry.md5 = md5;
                known = true;
            }
        if (!known)
            list.files.push_back({path, md5});
    }
    return true;
}

namespace {
/// "scheme://authority" of a web address, in lower case; empty for anything else.
wxString serverOf(const wxString& address)
{
    const int scheme = address.Find("://");
    if (scheme == wxNOT_FOUND || scheme == 0)
        return wxString();
    const wxString rest = address.Mid(scheme + 3);
    // The authority ends at the first of these characters or with the address. Its port is
    // compared as text, so an address that spells out the default port differs from one that
    // leaves it out.
    size_t end = rest.find_first_of("/?#");
    const wxString authority = end == wxString::npos ? rest : rest.Left(end);
    if (authority.empty())
        return wxString();
    return (address.Left(scheme) + "://" + authority).Lower();
}
} // namespace

bool FilesUpdate::SameServer(const wxString& one, const wxString& other)
{
    // Without the empty() test, two texts that name no server would both give an empty string and
    // count as equal.
    const wxString server = serverOf(one);
    return !server.empty() && server == serverOf(other);
}

wxString FilesUpdate::DownloadAddress(const wxString& base, const wxString& path)
{
    wxString address = base + "/" + path;
    // The path "maps\north 1.dat" ends as "maps/north%201.dat"; other characters go through
    // unchanged.
    address.Replace("\\", "/");
    address.Replace(" ", "%20");
    return address;
}

wxString FilesUpdate::LocalPath(const wxString& folder, const wxString& path)
{
    wxString local = path;
    local.Replace("\\", DirHelper::Separ());
    local.Replace("/", DirHelper::Separ());
    return folder + local;
}

int FilesUpdate::EffectivePolicy(long stored, bool forced)
{
    // A stored 7 counts as 0 and, when forced, becomes 1; a stored 2 stays 2 either way.
    int policy = stored >= 0 && stored <= 2 ? static_cast<int>(stored) : 0;
    if (forced && policy == 0)
        policy = 1;
    return policy;
}

FilesUpdate::Decision FilesUpdate::Decide(int policy, bool forced, size_t changed)
{
    // Tested before the policy, so an automatic check that finds no change leads to recording even
    // under policy 0.
    if (changed == 0)
        return forced ? DECIDE_NOTHING_FOUND : DECIDE_RECORD_QUIETLY;
    if (policy == 1)
        return DECIDE_ASK;
    if (policy == 2)
        return DECIDE_DOWNLOAD;
    return DECIDE_NOTHING;
}
