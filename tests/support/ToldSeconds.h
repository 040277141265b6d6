// The time a message told the user names: "... has not answered for 1.6 s ..." read back as 1.6.
#pragma once

#include <wx/string.h>

/// The seconds `told` gives right after `phrase`, or -1 when it does not say it.
inline double toldSeconds(const wxString& told, const wxString& phrase)
{
    const int at = told.Find(phrase);
    if (at == wxNOT_FOUND)
        return -1;
    double seconds = -1;
    if (!told.Mid(static_cast<size_t>(at) + phrase.length()).BeforeFirst(' ').ToCDouble(&seconds))
        return -1;
    return seconds;
}
