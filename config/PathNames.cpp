// One-component folder names.
#include "config/PathNames.h"

wxString PathNames::SafeComponent(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
    {
        if (c == '/' || c == '\\' || c.GetValue() < 0x20 || c.GetValue() == 0x7F)
            out += '_';
        else
            out += c;
    }
    if (out.empty() || out == "." || out == "..")
        return "_";
    return out;
}
