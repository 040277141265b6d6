// Stateless text helpers: splitting, shortening, durations, word statistics, std::string
// conversion (StringHelper), tokenizing (Utils) and C strings for system calls (UnicodeHelper).
#pragma once

#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>

class StringHelper
{
public:
    virtual ~StringHelper() = default;

    /// Word statistics of `text` (words between blanks): "avg", "cnt", "min", "max" and "dist"
    /// (an Int2IntHash of word length to number of words).
    static wxVariantHash WordStat(const wxString& text);
    /// Appends the pieces of `text` between runs of `separator`; an empty piece only at either end.
    static void Split(const wxString& text, const wchar_t& separator, wxArrayString& parts, bool skipEmpty);
    /// `text` cut to `maxLen` characters with `filler` at the end (wxALIGN_RIGHT), the start
    /// (wxALIGN_LEFT) or the middle (wxALIGN_CENTRE); empty for any other alignment.
    static wxString StringShorter(const wxString& text, unsigned int maxLen, int align,
                                  const wxString& filler);
    /// A duration as [h:]mm:ss, with ".mmm" below two seconds when `withMillis`.
    static wxString FormatTime(long ms, bool withMillis);
    /// `text` safe inside HTML text and quoted attribute values: & < > " and ' as entities.
    static wxString HtmlEscaped(const wxString& text);
    /// `text` safe between HTML tags (not in an attribute): only & < and > as entities, so that a view or
    /// a listener that takes the markup's text sees its apostrophes and quotes as they are.
    static wxString HtmlTextEscaped(const wxString& text);
    /// The text of HTML between tags with its entities read: the five named ones, &nbsp; and numeric ones.
    /// An unknown or unterminated entity stays as it is.
    static wxString HtmlTextUnescaped(const wxString& html);
    static wxString stdString2wxString(const std::string& s);
    /// One byte per character: its low 8 bits (exact up to U+00FF).
    static std::string wxString2stdString(const wxString& text);
};

class Utils
{
public:
    virtual ~Utils() = default;

    /// Appends the tokens of `text` split at any of `separators`; true when one was appended.
    static bool tokenizeToArray(wxString& text, const wxString& separators, wxArrayString& tokens);
    /// Stores a line of exactly two tokens as pairs[first] = second and returns 0; otherwise -1.
    static int parseKeyValuePairToHash(wxString& text, const wxString& separators, StringHash& pairs);
};

class UnicodeHelper
{
public:
    virtual ~UnicodeHelper() = default;

    /// `text` as a new UTF-8 C string from malloc; the caller frees it with free().
    static char* U2C(const wxString& text);
};
