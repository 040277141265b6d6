#include "parsers/ParserUtil.h"

#include "common/QuietWxLog.h"

#include <wx/log.h>
#include <wx/regex.h>

#include <map>

const wxString ParserUtil::COMMENT = "//";

namespace {
// Compiled expressions by pattern text; the few patterns of the program are reused for every line.
wxRegEx* compiled(const wxString& pattern)
{
    static std::map<wxString, std::unique_ptr<wxRegEx>> cache;
    auto found = cache.find(pattern);
    if (found != cache.end())
        return found->second.get();
    QuietWxLog quiet;
    auto regex = std::make_unique<wxRegEx>(pattern, wxRE_ADVANCED);
    wxRegEx* result = regex->IsValid() ? regex.get() : nullptr;
    if (cache.size() < 64)
        cache.emplace(pattern, std::move(regex));
    else
        return nullptr;
    return result;
}
} // namespace

int ParserUtil::getCommonNameValue(const wxString& line, const wxString& pattern, wxString& first,
                                   wxString& second)
{
    wxRegEx* regex = compiled(pattern);
    if (!regex || !regex->Matches(line) || regex->GetMatchCount() < 3)
        return -1;
    first = regex->GetMatch(line, 1);
    second = regex->GetMatch(line, 2);
    return 0;
}

int ParserUtil::getUnitAndValue(const wxString& line, wxString& unit, wxString& value)
{
    return getCommonNameValue(line, "^\\s*(\\S+)\\s+([^;]+)", unit, value);
}

int ParserUtil::getKeyAndValue(const wxString& line, wxString& key, wxString& value)
{
    return getCommonNameValue(line, "^\\s*([^=]+)=(\\S+)", key, value);
}

int ParserUtil::getArrayAndSize(const wxString& line, wxString& name, wxString& size)
{
    return getCommonNameValue(line, "^\\s*([^\\[]+)\\[(\\d+)\\]", name, size);
}

int ParserUtil::truncateComment(wxString& line)
{
    const int at = line.Find(COMMENT);
    if (at == wxNOT_FOUND)
        return -1;
    line.Truncate(size_t(at));
    return at;
}
