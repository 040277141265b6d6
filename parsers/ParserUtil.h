// ParserUtil: small regular-expression helpers that split one line of a C-like or key-value text.
#pragma once

#include <wx/string.h>

class ParserUtil
{
public:
    static const wxString COMMENT;

    /// 0 and the first word and the text up to the first ";" after it; -1 otherwise.
    static int getUnitAndValue(const wxString& line, wxString& unit, wxString& value);
    /// 0 and the text before "=" and the non-blank run right after it; -1 otherwise.
    static int getKeyAndValue(const wxString& line, wxString& key, wxString& value);
    /// 0 and the name before "[" and the decimal count inside; -1 otherwise.
    static int getArrayAndSize(const wxString& line, wxString& name, wxString& size);
    /// 0 and the first two capture groups of `pattern` searched in `line`; -1 otherwise.
    static int getCommonNameValue(const wxString& line, const wxString& pattern, wxString& first,
                                  wxString& second);
    /// Cuts the line at its first "//"; returns that position or -1.
    static int truncateComment(wxString& line);
};
