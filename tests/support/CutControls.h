// The controls of a window that reach past the right of the area they show in, for the tests that a
// window holds its rows whole in width.
#pragma once

#include "tests/support/ToolkitWindows.h"

#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/control.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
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

/// Every control inside `root` that shows in less room than it needs to show whole, a line each ("class
/// 'label' 20x15 of 34x30"): a button, check box or label smaller than its text asks for, a one-line field
/// or list lower than its text asks for, any control narrower than the toolkit draws it in (the toolkit's
/// least height of a field is its theme's taste, its text shows whole lower).
inline std::string controlsCutShort(const wxWindow* root)
{
    std::string cut;
    for (const wxWindow* child : root->GetChildren())
    {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        if (dynamic_cast<const wxControl*>(child))
        {
            const bool labelled = dynamic_cast<const wxAnyButton*>(child) ||
                                  dynamic_cast<const wxCheckBox*>(child) ||
                                  dynamic_cast<const wxStaticText*>(child);
            const bool oneLine =
                (dynamic_cast<const wxTextCtrl*>(child) && !child->HasFlag(wxTE_MULTILINE)) ||
                dynamic_cast<const wxComboBox*>(child) || dynamic_cast<const wxChoice*>(child);
            const wxSize best = child->GetBestSize();
            wxSize need(toolkitLeastSize(*child).x, 0);
            if (labelled)
                need.IncTo(best);
            else if (oneLine)
                need.y = best.y;
            const wxSize size = child->GetSize();
            if (size.x + 1 < need.x || size.y + 1 < need.y)
                cut += wxString::Format("%s '%s' %dx%d of %dx%d\n", child->GetClassInfo()->GetClassName(),
                                        child->GetLabel(), size.x, size.y, need.x, need.y)
                           .utf8_string();
        }
        cut += controlsCutShort(child);
    }
    return cut;
}
} // namespace quor_test
