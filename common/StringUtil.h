// Character tests of the formula tokenisers: plain ASCII letters and digits only.
#pragma once
#include <wx/string.h>

class StringUtil
{
public:
    static bool isLowerAlpha(wxUniChar c) { return c >= 'a' && c <= 'z'; }
    static bool isUpperAlpha(wxUniChar c) { return c >= 'A' && c <= 'Z'; }
    static bool isAlpha(wxUniChar c) { return isLowerAlpha(c) || isUpperAlpha(c); }
    static bool isNumber(wxUniChar c) { return c >= '0' && c <= '9'; }
    static bool isANum(wxUniChar c) { return isAlpha(c) || isNumber(c); }
    /// True when every character is an ASCII letter or digit (also for an empty text).
    static bool isAlphaNum(const wxString& text);
};
