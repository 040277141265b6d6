// Shared set-up of the 3-D view tests: private settings files, preferences with the shipped description,
// the grid tests' parent that records what the view posts and is its edit manager, and a view of a
// 6 x 4 table.
#pragma once

#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/tableeditor/GridTestSupport.h"
#include "widgets/table3d/TableEditor3D.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

namespace table3dtest {

/// The settings folder of one test: both settings files and the shipped preferences description.
struct SettingsFolder
{
    SettingsFolder()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        DirHelper::SetPath(DH_HOTKEYS, dir.file("hotkeys"));
        ConfigHelper2::init();
        wxCopyFile(wxString(QUOR_SOURCE_DIR) + "/resources/config/preferences.xml",
                   dir.file("preferences.xml"));
    }
    DirHelper::Scope dirs;
    TempDir dir;
    ConfigHelper2::Scope settings;
    QDPreferences::Scope preferences;
};

using gridtest::RecordingParent;

/// Column labels 1000..6000, row labels 100..20 (row 0 on top carries the largest), cells 0..20.
struct ViewFixture : SettingsFolder
{
    static constexpr int Rows = 4;
    static constexpr int Cols = 6;

    explicit ViewFixture(wxSize size = wxSize(400, 300), bool show = false, int gaugeId = -1)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "3d", wxPoint(0, 0), size);
        parent = new RecordingParent(frame);
        parent->SetSize(size);
        view = new TableEditor3D(parent, parent, nullptr, gaugeId, "ve", wxID_ANY, wxPoint(0, 0), size, 0);
        view->SetSize(size);
        view->SetDimension(Rows, Cols);
        view->SetCellsMinValue(0);
        view->SetCellsMaxValue(20);
        view->SetSmallStepValue(1);
        view->SetLargeStepValue(10);
        const double rows[Rows] = {100, 80, 40, 20};
        for (int r = 0; r < Rows; ++r)
            view->SetRowLabelValue(r, rows[r]);
        for (int c = 0; c < Cols; ++c)
            view->SetColLabelValue(c, 1000 * (c + 1));
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                view->SetCellValue(r, c, r + c);
        if (show)
        {
            frame->SetClientSize(size);
            frame->Show();
        }
    }
    /// The kinds posted so far, after delivering them.
    std::vector<int> kinds()
    {
        wxTheApp->ProcessPendingEvents();
        return parent->kinds();
    }
    ~ViewFixture()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    wxFrame* frame = nullptr;
    RecordingParent* parent = nullptr;
    TableEditor3D* view = nullptr;
};

} // namespace table3dtest
