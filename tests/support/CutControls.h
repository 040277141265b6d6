// The controls of a window that reach past the right of the area they show in, for the tests that a
// window holds its rows whole in width.
#pragma once

#include <wx/window.h>

#include <string>

namespace quor_test {
/// Every control inside `root` that shows and reaches past the right of `area`'s inside, a line each
/// ("class 'label' to x", in `area`'s client coordinates); empty when each fits.
inline std::string controlsCutAtTheRight(const wxWindow* root, const wxWindow* area)
{
    std::string cut;
    for (const wxWindow* child : root->GetChildren())
    {
        if (!child->IsShown())
            continue;
        const int right = area->ScreenToClient(child->GetScreenRect().GetTopRight()).x;
        if (right > area->GetClientSize().x)
            cut += wxString::Format("%s '%s' to %d\n", child->GetClassInfo()->GetClassName(),
                                    child->GetLabel(), right)
                       .utf8_string();
        cut += controlsCutAtTheRight(child, area);
    }
    return cut;
}
} // namespace quor_test
