// Whether a window shows a text to the user: a label of exactly that text, itself shown, in the window or
// among its shown children (a page of a wizard tells its state so).
#pragma once

#include <wx/stattext.h>
#include <wx/window.h>

inline bool showsLabel(wxWindow* window, const wxString& text)
{
    if (auto* label = dynamic_cast<wxStaticText*>(window);
        label && label->IsShown() && label->GetLabel() == text)
        return true;
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown() && showsLabel(child, text))
            return true;
    return false;
}
