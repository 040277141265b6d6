// A table cell given a value as a user gives it, in the started program's tests: the pointer on the cell,
// its digits typed and Return.
#pragma once

#include "widgets/table/QUORTableEditor.h"

#include <wx/app.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mainframetest {

/// Gives the grid's cell (`row`, `col`) the value `digits` as a user does: the pointer pressed on the cell,
/// the first digit typed opens the cell's value box, the others go into the box, and Return (the box's
/// default button) takes them. Fails where no value box opened.
inline void typeIntoCell(QUORTableEditor* grid, int row, int col, const wxString& digits)
{
    const wxRect cell = grid->GetCellRectPix(row, col);
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
    press.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(press);
    ASSERT_EQ(grid->GetCursor(), wxPoint(row, col)) << "the pointer did not put the cursor on the cell";
    // The box is modal: what is typed into it and its Return come from its own loop.
    auto boxSeen = std::make_shared<bool>(false);
    auto answer = std::make_shared<std::function<void(int)>>();
    *answer = [digits, boxSeen, weak = std::weak_ptr<std::function<void(int)>>(answer)](int tries) {
        wxWindow* ok = wxWindow::FindWindowById(QUORCellEditorDialog::OkId);
        auto* box = ok ? dynamic_cast<QUORCellEditorDialog*>(ok->GetParent()) : nullptr;
        if (!box || !box->IsModal())
        {
            if (auto again = weak.lock(); again && tries > 0)
                wxTheApp->CallAfter([again, tries] { (*again)(tries - 1); });
            return;
        }
        *boxSeen = true;
        box->GetTextBox()->WriteText(digits.Mid(1));
        wxWindow* defaultButton = box->GetDefaultItem();
        if (!defaultButton)
        {
            ADD_FAILURE() << "the value box has no button for Return";
            box->EndModal(QUORCellEditorDialog::CancelId);
            return;
        }
        wxCommandEvent click(wxEVT_BUTTON, defaultButton->GetId());
        click.SetEventObject(defaultButton);
        defaultButton->GetEventHandler()->ProcessEvent(click);
    };
    wxTheApp->CallAfter([answer] { (*answer)(200); });
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = digits[0].GetValue();
    key.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(key);
    ASSERT_TRUE(*boxSeen) << "typing on the cell opened no value box";
}

} // namespace mainframetest
