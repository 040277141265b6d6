#include "firstwindows/SramSections.h"

#include "common/AtomicFile.h"
#include "common/TextChars.h"
#include "firstwindows/wxJSONHelper.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <wx/filename.h>

namespace {
bool fail(wxString* error, const wxString& source, int line, const wxString& what)
{
    if (error)
        *error = source + (line > 0 ? wxString::Format(", line %d", line) : wxString()) + ": " + what;
    return false;
}

// The line of a byte offset, counted from 1.
int lineOf(const std::string& text, size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}
} // namespace

bool SramSections::Read(const wxString& path, wxArrayString& names, wxString* error)
{
    names.clear();
    if (!wxFileName::FileExists(path))
        return true;
    std::string text;
    wxString readError;
    if (!AtomicFile::readAll(path, text, MAX_BYTES, &readError))
        return fail(error, path, 0, readError);
    return Parse(text, path, names, error);
}

bool SramSections::Parse(const std::string& text, const wxString& source, wxArrayString& names,
                         wxString* error)
{
    names.clear();
    nlohmann::json document;
    try
    {
        document = nlohmann::json::parse(text, nullptr, true, true);
    }
    catch (const nlohmann::json::parse_error& e)
    {
        return fail(error, source, lineOf(text, e.byte > 0 ? e.byte - 1 : 0), TextChars::fromUtf8(e.what()));
    }
    catch (const nlohmann::json::exception& e)
    {
        // Well-formed text the reader still refuses, such as a number too large for any type.
        return fail(error, source, 0, TextChars::fromUtf8(e.what()));
    }
    if (!document.is_object())
        return fail(error, source, 0, "the file holds no JSON object");
    const auto sections = document.find("sections");
    if (sections == document.end())
        return true;
    if (!sections->is_array())
        return fail(error, source, 0, "\"sections\" is not a list");
    wxArrayString found;
    for (const nlohmann::json& element : *sections)
    {
        if (!element.is_string() || element.get_ref<const std::string&>().empty() ||
            element.get_ref<const std::string&>().size() > MAX_NAME)
            return fail(error, source, 0, "\"sections\" holds an entry that is no variable name");
        found.Add(wxJSONHelper::TextOf(element));
    }
    names = found;
    return true;
}
