#include "firmware/config/web/FirmwareWebList.h"

#include "common/FileHelper.h"
#include "firmware/config/FirmwareStore.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/regex.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {
/// The compiled name pattern, kept while the same pattern is asked for again (a listing asks per line).
bool listingNameMatches(const wxString& pattern, const wxString& name)
{
    static thread_local wxString compiledPattern;
    static thread_local std::unique_ptr<wxRegEx> compiled;
    if (!compiled || compiledPattern != pattern)
    {
        compiled.reset(new wxRegEx);
        compiledPattern = pattern;
        if (!compiled->Compile(pattern, wxRE_EXTENDED | wxRE_NOSUB))
            compiled.reset(new wxRegEx);
    }
    return compiled->IsValid() && compiled->Matches(name);
}

/// strtol's reading, held to the 32-bit range.
int32_t listingSize(const wxString& field)
{
    const wxScopedCharBuffer text = field.utf8_str();
    errno = 0;
    long long value = std::strtoll(text.data(), nullptr, 10);
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    return int32_t(value);
}

bool listingDate(const wxString& text, wxDateTime& date)
{
    wxString::const_iterator end;
    return date.ParseISODate(text) || (date.ParseDate(text, &end) && end == text.end());
}

bool listingTime(const wxString& text, wxDateTime& time)
{
    wxString::const_iterator end;
    return time.ParseISOTime(text) || (time.ParseTime(text, &end) && end == text.end());
}

/// Non-empty lines at line feeds; a carriage return stays part of its line.
template <class Reader>
bool readListing(const wxString& listing, FirmwareWebListItemObjArray& items, const wxString& pattern,
                 Reader read)
{
    size_t begin = 0;
    while (begin <= listing.length())
    {
        size_t end = listing.find('\n', begin);
        if (end == wxString::npos)
            end = listing.length();
        if (end > begin && end - begin <= FirmwareWebListItem::MAX_LINE_LENGTH)
        {
            FirmwareWebListItem item(pattern);
            if (read(item, listing.substr(begin, end - begin)))
                items.push_back(item);
        }
        begin = end + 1;
    }
    return !items.empty();
}
} // namespace

bool FirmwareWebListItem::CheckFilename() const
{
    // A server's name becomes a file name in the package folder: a bare name only.
    if (m_filename.empty() || m_filename == "." || m_filename == ".." ||
        m_filename.find_first_of("/\\:") != wxString::npos)
        return false;
    for (wxUniChar c : m_filename)
        if (c < 0x20 || c == 0x7f)
            return false;
    return m_pattern.empty() || listingNameMatches(m_pattern, m_filename);
}

wxString FirmwareWebListItem::GetISODateTime() const
{
    if (!m_dateTime.IsValid())
        return wxString();
    return m_dateTime.Format("%Y-%m-%d %H:%M:%S");
}

bool FirmwareWebListItem::ParseDefaultFormat(const wxString& line)
{
    if (line.length() > MAX_LINE_LENGTH)
        return false;
    std::vector<wxString> fields;
    size_t begin = 0;
    for (;;)
    {
        const size_t bar = line.find('|', begin);
        fields.push_back(line.substr(begin, bar == wxString::npos ? wxString::npos : bar - begin));
        if (bar == wxString::npos)
            break;
        begin = bar + 1;
    }
    if (fields.size() < 3)
        return false;
    m_filename = fields[0];
    if (!CheckFilename())
        return false;
    m_size = listingSize(fields[1]);

    std::vector<wxString> pieces;
    const wxString& when = fields[2];
    size_t at = 0;
    while (at < when.length())
    {
        while (at < when.length() && (when[at] == ' ' || when[at] == '\t'))
            ++at;
        size_t end = at;
        while (end < when.length() && when[end] != ' ' && when[end] != '\t')
            ++end;
        if (end > at)
            pieces.push_back(when.substr(at, end - at));
        at = end;
    }
    m_dateTime = wxDateTime();
    wxDateTime date;
    wxDateTime time;
    // A date without its time is no point in time: the entry keeps no date rather than a guessed one.
    if (pieces.size() >= 2 && listingDate(pieces[0], date) && listingTime(pieces[1], time))
        m_dateTime = wxDateTime(date.GetDay(), date.GetMonth(), date.GetYear(), time.GetHour(),
                                time.GetMinute(), time.GetSecond());
    return true;
}

bool FirmwareWebListItem::ParseApacheFormat(const wxString& line)
{
    if (line.length() > MAX_LINE_LENGTH)
        return false;
    // A row needs these pieces in any case; lines without them never reach the expression.
    static const wxString rightCell = "<td align=\"right\">";
    const size_t firstCell = line.find(rightCell);
    if (line.find("<tr>") == wxString::npos || line.find("</a>") == wxString::npos ||
        firstCell == wxString::npos || line.find(rightCell, firstCell + 1) == wxString::npos)
        return false;
    static thread_local wxRegEx row(
        "<tr>.+>(.+)</a>.+<td align=\"right\">(.+)</td><td align=\"right\">(.+)</td><td>", wxRE_EXTENDED);
    if (!row.IsValid() || !row.Matches(line))
        return false;
    m_filename = row.GetMatch(line, 1);
    if (!CheckFilename())
        return false;
    const wxString when = row.GetMatch(line, 2).Strip(wxString::both);
    const wxString size = row.GetMatch(line, 3);
    m_dateTime = wxDateTime();
    wxDateTime parsed;
    wxString::const_iterator end;
    if (parsed.ParseDateTime(when, &end))
        m_dateTime = parsed;
    // A size no file can have (a run of digits in a hostile listing) is unknown, not a wrapped number.
    const double bytes = FileHelper::GetByteSizeFromHumanReadableStr(size);
    m_size = std::isfinite(bytes) && bytes >= 0 && bytes < 9.0e18 ? int64_t(bytes) : 0;
    return true;
}

bool FirmwareWebListItem::ParseFile(const wxString& path)
{
    const wxFileName file(path);
    m_filename = file.GetFullName();
    m_dateTime = wxDateTime();
    wxDateTime modified;
    if (file.GetTimes(nullptr, &modified, nullptr) && modified.IsValid())
        m_dateTime = modified;
    const wxULongLong size = file.GetSize();
    m_size = size == wxInvalidSize ? 0 : int64_t(size.GetValue());
    return CheckFilename();
}

bool FirmwareWebHelper::ParseList(const wxString& listing, FirmwareWebListItemObjArray& items,
                                  const wxString& pattern)
{
    return readListing(listing, items, pattern, [](FirmwareWebListItem& item, const wxString& line) {
        return item.ParseDefaultFormat(line);
    });
}

bool FirmwareWebHelper::ParseListApache(const wxString& listing, FirmwareWebListItemObjArray& items,
                                        const wxString& pattern)
{
    return readListing(listing, items, pattern, [](FirmwareWebListItem& item, const wxString& line) {
        return item.ParseApacheFormat(line);
    });
}

bool FirmwareWebHelper::ParseDir(const wxString& folder, FirmwareWebListItemObjArray& items,
                                 const wxString& pattern)
{
    for (const wxString& name : FirmwareStore::ListFolder(folder, wxDIR_FILES))
    {
        FirmwareWebListItem item(pattern);
        if (item.ParseFile(folder + name))
            items.push_back(item);
    }
    return !items.empty();
}

bool FirmwareWebHelper::TakeLocalPackage(const wxString& source, const wxString& folder,
                                         const wxString& pattern, FirmwareWebListItem& item)
{
    const wxFileName from(source);
    if (!from.FileExists())
        return false;
    item = FirmwareWebListItem(pattern);
    item.m_filename = from.GetFullName();
    const wxString target = folder + item.m_filename;
    // The folder's listing passes over hidden files: a package taken under such a name would be installed
    // and never shown again.
    if (!item.CheckFilename() || item.m_filename.StartsWith(".") || wxFileExists(target) ||
        !wxCopyFile(source, target, false))
        return false;
    item.m_pattern.clear();
    return item.ParseFile(target);
}
