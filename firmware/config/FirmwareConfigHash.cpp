#include "firmware/config/FirmwareConfigHash.h"

#include "common/Logger.h"
#include "common/StringHelper.h"

#include <algorithm>
#include <vector>

namespace {
// Keys in a fixed order, so that two runs over the same files give the same lines.
std::vector<wxString> sortedKeys(const StringHash& hash)
{
    std::vector<wxString> keys;
    keys.reserve(hash.size());
    for (const auto& entry : hash)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}
} // namespace

FirmwareConfigHashParser::FirmwareConfigHashParser(StringHash& hash) : m_hash(&hash) {}

int FirmwareConfigHashParser::parse(const wxString& path, bool parseAll)
{
    const int result = ParserBase::parse(path, parseAll);
    if (result < 0)
        m_errors.add(ConfigReadError::UNREADABLE_FILE, path, 0,
                     result == -1 ? "no file name" : "cannot be read");
    return result;
}

void FirmwareConfigHashParser::parseLine()
{
    if (m_line.StartsWith("#"))
        return;
    wxString line = m_line;
    line.Trim(true).Trim(false);
    if (line.empty())
        return;
    wxString key;
    wxString value;
    const int last = line.Find('=', true);
    if (last != wxNOT_FOUND)
    {
        // Compared as the configuration parser reads the line: blanks next to "=" are no part of the name
        // or the value, and a run of blanks parts two cells as one blank does ("h[2]= 3B\t 3E" reads as
        // "h[2]=3B 3E"), so a file that reads the same is told the same.
        key = line.Left(static_cast<size_t>(last));
        key.Trim(true);
        wxString after = line.Mid(static_cast<size_t>(line.Find('=')) + 1);
        wxArrayString cells;
        Utils::tokenizeToArray(after, " \t\r", cells);
        value = wxJoin(cells, ' ', '\0');
    }
    if (key.empty())
    {
        m_errors.add(ConfigReadError::BAD_LINE, m_fileName, m_lineNumber + 1, "empty key");
        key = wxString::Format("Warning. Key is empty. Line: %d", m_lineNumber);
    }
    if (value.empty())
    {
        m_errors.add(ConfigReadError::BAD_LINE, m_fileName, m_lineNumber + 1, "empty value");
        value = wxString::Format("Warning. Value is empty. Line: %d", m_lineNumber);
    }
    (*m_hash)[key] = value;
}

wxArrayString FirmwareConfigHashChecker::Check(const StringHash& first, const StringHash& second)
{
    wxArrayString lines;
    for (const wxString& key : sortedKeys(first))
    {
        auto it = second.find(key);
        if (it == second.end())
            lines.Add("NOT FOUND! " + key);
        else if (it->second != first.find(key)->second)
            lines.Add("DIFFERENT VALUE! " + key + "," + first.find(key)->second + "," + it->second);
        else
            continue;
        LOG_HERE(lines.Last());
    }
    for (const wxString& key : sortedKeys(second))
    {
        if (first.find(key) != first.end())
            continue;
        lines.Add("NOT FOUND! " + key);
        LOG_HERE(lines.Last());
    }
    return lines;
}
