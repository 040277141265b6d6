/*
 * Gathers stateless text routines: word statistics, splitting, shortening, HTML escaping and its
 * reverse, time formatting and conversions between string types. The two HTML escapers share one
 * helper and differ in how they treat quotes. Key-value parsing builds on tokenizeToArray, which
 * appends to the caller's array. Results go back by value or through reference parameters, except
 * for U2C, which hands out a C buffer.
 */
#include "common/StringHelper.h"

#include <wx/defs.h>
#include <wx/tokenzr.h>

#include <cstdlib>
#include <cstring>

// Example: "to be here" has lengths 2, 2 and 4, giving cnt 3, avg 8/3, min 2, max 4 and a dist of
// 2 to 2 and 4 to 1. Runs of blanks produce no empty words.
wxVariantHash StringHelper::WordStat(const wxString& text)
{
    long count = 0;
    long sum = 0;
    // A text without words leaves this start value in "min" and 0 in "max".
    long minLength = 1000;
    long maxLength = 0;
    Int2IntHash dist;
    wxStringTokenizer tokenizer(text, " ", wxTOKEN_DEFAULT);
    while (tokenizer.HasMoreTokens())
    {
        const long length = static_cast<long>(tokenizer.GetNextToken().length());
        ++count;
        sum += length;
        dist[static_cast<int>(length)] += 1;
        if (length < minLength)
            minLength = length;
        if (length > maxLength)
            maxLength = length;
    }
    wxVariantHash stats;
    // 0/0 for an empty text: the mean of no words is not a number.
    stats["avg"] = static_cast<double>(sum) / static_cast<double>(count);
    stats["cnt"] = count;
    stats["min"] = minLength;
    stats["max"] = maxLength;
    wxVariant distVariant;
    distVariant << dist;
    stats["dist"] = distVariant;
    return stats;
}

// Parts are appended, and parts is not cleared first. A run of separators counts as one, so "a,,b"
// gives "a" and "b" either way; skipEmpty matters for a leading or trailing separator and for an
// empty text, which otherwise yields one empty part.
void StringHelper::Split(const wxString& text, const wchar_t& separator, wxArrayString& parts, bool skipEmpty)
{
    const size_t length = text.length();
    size_t begin = 0;
    size_t pos = 0;
    while (pos < length)
    {
        if (text[pos] != separator)
        {
            ++pos;
            continue;
        }
        wxString part = text.substr(begin, pos - begin);
        if (!skipEmpty || !part.empty())
            parts.Add(part);
        while (pos < length && text[pos] == separator)
            ++pos;
        begin = pos;
    }
    // begin may equal the length here, which substr accepts and answers with an empty text.
    wxString rest = text.substr(begin);
    // The loop consumed a trailing run of separators, which still ends the text in an empty part.
    if (!skipEmpty || !rest.empty())
        parts.Add(rest);
}

wxString StringHelper::StringShorter(const wxString& text, unsigned int maxLen, int align,
                                     const wxString& filler)
{
    if (text.length() <= maxLen)
        return text;
    // The test prevents the unsigned subtraction from wrapping when the filler is longer than
    // maxLen; nothing of the text is kept then.
    const size_t keep = maxLen > filler.length() ? maxLen - filler.length() : 0;
    switch (align)
    {
    case wxALIGN_RIGHT:
        return text.Left(keep) + filler;
    case wxALIGN_LEFT:
        return filler + text.Left(keep);
    case wxALIGN_CENTRE: {
        // With "abcdefghij", maxLen 7 and "..." keep is 4 and the result "ab...ij". An odd keep
        // loses one character to the halving.
        const size_t half = keep / 2;
        return text.Left(half) + filler + text.Right(half);
    }
    default:
        return wxString();
    }
}

namespace {
/// `text` with markup's characters as entities; quotes too where the text goes into an attribute.
wxString escapedForHtml(const wxString& text, bool quotes)
{
    wxString out;
    out.reserve(text.length() + 16);
    // One pass over the input means the "&" of an entity just written is not escaped again.
    for (const wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += quotes ? wxString("&quot;") : wxString(c);
            break;
        case '\'':
            out += quotes ? wxString("&#39;") : wxString(c);
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

wxString StringHelper::HtmlEscaped(const wxString& text)
{
    return escapedForHtml(text, true);
}

// Quotes stay as they are, so the result suits text between tags but not an attribute value.
wxString StringHelper::HtmlTextEscaped(const wxString& text)
{
    return escapedForHtml(text, false);
}

wxString StringHelper::HtmlTextUnescaped(const wxString& html)
{
    static const std::pair<const char*, wxChar> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", wxChar(0xA0)}};
    // Longer than any entity read here ("&#x10FFFF;"): a lone "&" in the text is no entity.
    constexpr size_t kLongestEntity = 10;
    wxString out;
    out.reserve(html.length());
    size_t i = 0;
    while (i < html.length())
    {
        // Only an "&" starts a search for the closing semicolon; other characters are copied
        // through.
        const size_t end = html[i] == '&' ? html.find(';', i) : wxString::npos;
        if (end == wxString::npos || end - i > kLongestEntity)
        {
            out += html[i++];
            continue;
        }
        const wxString name = html.Mid(i + 1, end - i - 1);
        long code = -1;
        if (name.length() > 1 && name[0] == '#')
        {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const wxString digits = name.Mid(hex ? 2 : 1);
            unsigned long value = 0;
            // Zero, surrogates and values above the last Unicode code point are refused, which
            // leaves code at -1 and the entity as written.
            if (!digits.empty() && digits.ToCULong(&value, hex ? 16 : 10) && value > 0 && value <= 0x10FFFF &&
                (value < 0xD800 || value > 0xDFFF))
                code = static_cast<long>(value);
        }
        else
            for (const auto& entity : named)
                if (name == entity.first)
                    code = entity.second;
        // Just the "&" is copied and scanning resumes right after it, so a real entity further on
        // is still found: "&x &lt;" becomes "&x <".
        if (code < 0)
        {
            out += html[i++];
            continue;
        }
        out += wxUniChar(static_cast<wxUint32>(code));
        // Moving past the semicolon keeps decoded text from being read again: "&amp;lt;" becomes
        // "&lt;", not "<".
        i = end + 1;
    }
    return out;
}

// Example: 3725000 ms gives "1:02:05". With withMillis, hours appear only from one hour up and
// milliseconds only below two seconds: 1500 gives "00:01.500" and 65000 gives "01:05"; without it,
// 65000 gives "0:01:05".
wxString StringHelper::FormatTime(long ms, bool withMillis)
{
    const long hours = ms / 3600000;
    const long minutes = ms / 60000 - 60 * hours;
    const long seconds = ms / 1000 - 60 * (ms / 60000);
    wxString text;
    if (!withMillis || hours > 0)
        text << wxString::Format("%li:", hours);
    text << wxString::Format("%02li:%02li", minutes, seconds);
    if (withMillis && ms < 2000)
        text << wxString::Format(".%03li", ms % 1000);
    return text;
}

wxString StringHelper::stdString2wxString(const std::string& s)
{
    // Passing the length keeps zero bytes inside the string from ending it early.
    return wxString(s.c_str(), wxConvUTF8, s.length());
}

std::string StringHelper::wxString2stdString(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    // Keeps the low eight bits of each character and does no UTF-8 encoding: U+0141 becomes 0x41.
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        out.push_back(static_cast<char>(static_cast<wxUint32>((*it).GetValue()) & 0xFF));
    return out;
}

// Returns whether this call added tokens, whatever the array held before. With non-blank
// separators, empty tokens in the middle are kept: "a==b" split at "=" gives three.
bool Utils::tokenizeToArray(wxString& text, const wxString& separators, wxArrayString& tokens)
{
    const size_t before = tokens.GetCount();
    wxStringTokenizer tokenizer(text, separators, wxTOKEN_DEFAULT);
    while (tokenizer.HasMoreTokens())
        tokens.Add(tokenizer.GetNextToken());
    return tokens.GetCount() > before;
}

// The caller owns the buffer and must release it with free, not delete. A null result means the
// allocation failed.
char* UnicodeHelper::U2C(const wxString& text)
{
    // Names handed to the system (ports, hosts, font files) are UTF-8 on this platform; the C
    // library's locale conversion would drop every character outside ASCII under the C locale.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const size_t length = utf8.length();
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, utf8.data(), length);
    copy[length] = '\0';
    return copy;
}

int Utils::parseKeyValuePairToHash(wxString& text, const wxString& separators, StringHash& pairs)
{
    wxArrayString tokens;
    tokenizeToArray(text, separators, tokens);
    // Exactly two tokens are required: "a=1" stores "1" under "a", replacing an earlier value,
    // while "a=" and "a=b=c" return -1 and leave pairs untouched.
    if (tokens.GetCount() != 2)
        return -1;
    pairs[tokens[0]] = tokens[1];
    return 0;
}
