/*
 * Finds the word around a text position by scanning outwards to the nearest separator on each
 * side, and picks the names that begin with a given word.
 */
#include "widgets/multi/AutoCompletition.h"
#include "common/TextChars.h"

namespace autocompletion {

bool IsSeparator(wxUniChar c)
{
    static const wxString separators = TextChars::fromUtf8(" \r\n\t-'\"+!%/=()\xC2\xA7~^`,?;.:$*#&@{}<>\\|");
    return separators.Find(c) != wxNOT_FOUND;
}

// In "rpm+thr" position 5 gives {4, 7} and position 3 gives {0, 3}. A position outside the text is
// clamped, and one between two separators gives an empty range.
std::pair<long, long> WordRange(const wxString& text, long position)
{
    const long length = static_cast<long>(text.length());
    const long c = std::max(0L, std::min(position, length));
    long start = 0;
    for (long i = c - 1; i >= 0; --i)
        if (IsSeparator(text[i]))
        {
            start = i + 1;
            break;
        }
    long end = length;
    for (long i = c; i < length; ++i)
        if (IsSeparator(text[i]))
        {
            end = i;
            break;
        }
    return {start, end};
}

wxArrayString Matching(const wxArrayString& names, const wxString& word)
{
    const wxString upper = word.Upper();
    wxArrayString found;
    for (const wxString& name : names)
        if (name.Upper().StartsWith(upper))
            found.Add(name);
    return found;
}

} // namespace autocompletion
