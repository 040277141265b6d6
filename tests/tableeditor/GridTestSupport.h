// A real grid in a real frame, its parent recording the events the grid posts, and helpers that deliver
// keys to the grid and answer its modal dialogs.
#pragma once

#include "common/EditorEvents.h"
#include "data/CellRules.h"
#include "data/symbols/Symbol.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WaitBounds.h"
#include "widgets/table/QUORTableEditor.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <functional>
#include <vector>

namespace gridtest {

struct Posted
{
    int kind;
    int row;
    int col;
    double value;
};

class RecordingParent : public wxPanel, public EditManagerIF
{
public:
    explicit RecordingParent(wxWindow* parent) : wxPanel(parent, wxID_ANY)
    {
        Bind(EVT_TABLE_EDITOR, [this](TableEditorEvent& e) {
            events.push_back(Posted{e.GetId(), e.GetRow(), e.GetCol(), e.GetValue()});
        });
    }
    bool IsEditMode() override { return editMode; }
    void AppendPopupMenu(wxMenu& menu) override { ++menusExtended; }

    std::vector<int> kinds() const
    {
        std::vector<int> k;
        for (const Posted& p : events)
            k.push_back(p.kind);
        return k;
    }

    bool editMode = false;
    int menusExtended = 0;
    std::vector<Posted> events;
};

/// The step of a signed 16-bit field of `scale` (and `translate`), as a description gives it.
inline CellRules::Step fieldStep(double scale, double translate = 0.0)
{
    Symbol field;
    field.setType(true, 2, false);
    field.setFormat(scale, translate, -3276.8 * scale, 3276.7 * scale, 1);
    return CellRules::stepOf(field);
}

struct GridFixture
{
    /// The grid's cells are of a field of tenths, the digit the grid shows by default.
    explicit GridFixture(int rows = 4, int cols = 4, wxSize size = wxSize(500, 300), bool show = false)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), size + wxSize(0, 0));
        parent = new RecordingParent(frame);
        parent->SetSize(size);
        grid = new QUORTableEditor(parent, parent, wxID_ANY, wxPoint(0, 0), size, 0);
        grid->SetCellStep(fieldStep(0.1));
        grid->CreateCells(rows, cols);
        grid->SetSize(size);
        grid->UpdateSize();
        if (show)
        {
            frame->SetClientSize(size);
            frame->Show();
        }
    }
    ~GridFixture()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    /// Delivers what the grid posted.
    std::vector<Posted>& drain()
    {
        wxTheApp->ProcessPendingEvents();
        return parent->events;
    }

    void key(int code, int modifiers = 0)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        event.SetAltDown(modifiers & wxMOD_ALT);
        event.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(event);
    }

    void fill(double value)
    {
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            for (int c = 0; c < grid->GetNumberCols(); ++c)
                grid->SetCellValue(r, c, value);
        grid->AcceptAllModifiedCells();
    }

    /// Gives the keyboard to a button of the window beside the grid and waits until the grid no longer
    /// holds it. A grid that holds the keyboard takes no cursor move from outside (a linked view's), and
    /// the window system hands a shown window the keyboard whenever it likes: a window mapped under the
    /// resting pointer while no window holds the focus (one that held it has gone) gets it, and GTK gives
    /// it to the window's focus widget, from now on the button.
    bool keyboardElsewhere()
    {
        if (!elsewhere)
            // Below the grid, outside the window's client area: it covers no pixel of the grid.
            elsewhere = new wxButton(parent, wxID_ANY, "elsewhere", wxPoint(0, grid->GetSize().y));
        elsewhere->SetFocus();
        return runEventLoopUntil([&] { return !grid->HasFocus() && wxWindow::FindFocus() == elsewhere; },
                                 waitbounds::generousMs(20000));
    }

    /// Waits for a paint that follows the current state, then returns the picture the window shows.
    wxImage paintedImage(bool full = true)
    {
        if (full)
            grid->RequestFullRedraw();
        else
            grid->Refresh();
        const unsigned before = grid->GetPaintCount();
        grid->Refresh();
        grid->Update();
        runEventLoopUntil([&] { return grid->GetPaintCount() > before; }, 20000);
        return grid->GetBufferBitmap() ? grid->GetBufferBitmap()->ConvertToImage() : wxImage();
    }

    wxFrame* frame;
    RecordingParent* parent;
    QUORTableEditor* grid;
    wxButton* elsewhere = nullptr;
};

/// Answers the next value dialog: checks run on its text box, `typed` is typed after what it holds,
/// then OK (or Esc when `ok` is false).
inline void answerDialog(const wxString& typed, bool ok = true,
                         std::function<void(wxTextCtrl*)> inspect = nullptr, int tries = 200)
{
    wxTheApp->CallAfter([=] {
        wxWindow* button = wxWindow::FindWindowById(QUORCellEditorDialog::OkId);
        auto* dialog = button ? dynamic_cast<QUORCellEditorDialog*>(button->GetParent()) : nullptr;
        if (!dialog || !dialog->IsModal())
        {
            if (tries > 0)
                answerDialog(typed, ok, inspect, tries - 1);
            return;
        }
        if (inspect)
            inspect(dialog->GetTextBox());
        dialog->GetTextBox()->WriteText(typed);
        if (ok)
        {
            wxCommandEvent click(wxEVT_BUTTON, QUORCellEditorDialog::OkId);
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        }
        else
            dialog->EndModal(QUORCellEditorDialog::CancelId);
    });
}

/// The pixels in which two pictures of the grid differ, the last column and row left out (they lie half
/// outside the background's fill).
inline int differingPixels(const wxImage& a, const wxImage& b)
{
    int differing = 0;
    for (int y = 0; y + 1 < a.GetHeight() && y + 1 < b.GetHeight(); ++y)
        for (int x = 0; x + 1 < a.GetWidth() && x + 1 < b.GetWidth(); ++x)
            differing += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                         a.GetBlue(x, y) != b.GetBlue(x, y);
    return differing;
}

} // namespace gridtest
