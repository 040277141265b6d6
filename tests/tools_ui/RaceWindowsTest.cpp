// The race and mixture windows over real text logs in a folder: the race grid with its gear clicks and
// "races.csv", the mixture grid with its cells and colours, and a message for a log without a column.
#include "tools/ui/RaceWindows.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/tools_core/ToolsRoot.h"
#include "tools/RaceLogAnalyser.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/stattext.h>

namespace {
using Root = ToolsRoot;

wxString raceLogs()
{
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/') + "/../tools_core/data/races";
}

void click(wxGrid* grid, wxEventType type, int row, int col)
{
    wxGridEvent event(grid->GetId(), type, grid, row, col);
    grid->GetEventHandler()->ProcessEvent(event);
}
} // namespace

TEST(RaceWindows, TheRaceGridShowsTheRacesAndCyclesGearsOnClicks)
{
    Root root;
    auto* frame =
        new QUORRacesFrame(nullptr, "Races Analyzer Test", wxPoint(50, 50), wxSize(450, 340), raceLogs());
    QUORRacesDataView* grid = frame->view();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetNumberRows(), 20);
    EXPECT_EQ(grid->GetNumberCols(), 14);
    EXPECT_EQ(grid->GetColLabelValue(0), "Race nums");
    EXPECT_EQ(grid->GetColLabelValue(13), "(6750-7250)");
    EXPECT_EQ(grid->GetCellValue(10, 0).BeforeFirst('('), "Race Number 1 ");
    EXPECT_TRUE(wxFileExists(root.temp.file("races.csv")));

    grid->analyser()->setGearNo(0, 0, 5);
    grid->fillGrid();
    EXPECT_EQ(grid->GetCellValue(0, 3), "5");
    const wxString torque = grid->GetCellValue(8, 1);
    click(grid, wxEVT_GRID_CELL_LEFT_CLICK, 0, 3);
    EXPECT_EQ(grid->GetCellValue(0, 3), "6");
    click(grid, wxEVT_GRID_CELL_LEFT_CLICK, 0, 3);
    EXPECT_EQ(grid->GetCellValue(0, 3), "1");
    click(grid, wxEVT_GRID_CELL_RIGHT_CLICK, 10, 3);
    EXPECT_EQ(grid->GetCellValue(10, 3), "6");
    click(grid, wxEVT_GRID_CELL_LEFT_CLICK, 1, 3);
    click(grid, wxEVT_GRID_CELL_LEFT_CLICK, 0, 2);
    EXPECT_EQ(grid->GetCellValue(0, 3), "1");
    EXPECT_EQ(grid->GetCellValue(8, 1), torque) << "no ratios configured: every gear is 1.0";
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// The races cache holds a run of NUL bytes (what a power loss may leave): closing the Race Analyzer saved the
// cache and lost every line after it, the gears of other logs with them, without a word. The user is told the
// file and the line, and the cache as it was is kept beside the one saved.
TEST(RaceWindows, ClosingTheRaceWindowOverACacheWithANulKeepsTheCacheAsItWasAside)
{
    // A window an earlier test destroyed goes at the next idle time, saving its cache where the folders then
    // point: it goes before this test's folder is set.
    EXPECT_TRUE(runEventLoopUntil([] { return wxTopLevelWindows.IsEmpty(); }, 30000));
    Root root;
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scope(presenter);
    const std::string cache = "[other-a.csv]\n1=3\n2=4\n" + std::string(12, '\0') + "\n[other-b.csv]\n1=2\n";
    const wxString path = root.temp.write("racesCache.cfg", cache);
    auto* frame =
        new QUORRacesFrame(nullptr, "Races Analyzer Test", wxPoint(50, 50), wxSize(450, 340), raceLogs());
    QUORRacesDataView* grid = frame->view();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_TRUE(presenter.errors[0].Contains(path)) << presenter.errors[0];
    EXPECT_TRUE(presenter.errors[0].Contains("line 4")) << presenter.errors[0];
    click(grid, wxEVT_GRID_CELL_LEFT_CLICK, 0, 3);
    const wxString gear = grid->GetCellValue(0, 3);
    frame->Close(true);
    wxArrayString aside;
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            aside.clear();
            wxDir::GetAllFiles(root.temp.path(), &aside, "racesCache.cfg.unreadable-*", wxDIR_FILES);
            return !aside.empty() && TempDir::read(path) != cache;
        },
        30000));
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(TempDir::read(aside[0]), cache) << "the cache as it was, byte for byte";
    const std::string saved = TempDir::read(path);
    EXPECT_NE(saved.find("[other-a.csv]\n1=3\n2=4\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("]\n0=" + std::string(gear.utf8_str()) + "\n"), std::string::npos)
        << "the gear clicked is saved: " << saved;
}

TEST(RaceWindows, TheMixtureGridShowsTheShownCellsColoured)
{
    Root root;
    TempDir logs;
    logs.write("m1.xls", "title\nRPM\tlambda\tlambdaTarget\tMAP\n8499\t0.98\t1.00\t259\n8500\t1\t1\t100\n"
                         "1000\t0.85\t1.00\t50\n");
    auto* frame =
        new QUORMixtureViewFrame("Mixture Table View Test", wxPoint(50, 50), wxSize(450, 340), logs.path());
    QUORDataLogMixtureView* grid = frame->view();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetNumberRows(), 26);
    EXPECT_EQ(grid->GetNumberCols(), 17);
    EXPECT_EQ(grid->GetColLabelValue(16), "8000");
    EXPECT_EQ(grid->GetRowLabelValue(25), "250");
    EXPECT_EQ(grid->GetCellValue(25, 16), "lambda=0.98\nCollected=1\nlambda_Target=1.00");
    EXPECT_EQ(grid->GetCellBackgroundColour(25, 16), wxColour(0, 255, 0));
    EXPECT_EQ(grid->GetCellBackgroundColour(5, 2), wxColour(255, 0, 0));
    EXPECT_EQ(grid->GetCellValue(10, 16), "");
    frame->Destroy();

    TempDir partial;
    partial.write("m2.xls", "title\nRPM\tlambda\tMAP\n1000\t1\t50\n");
    auto* second = new QUORMixtureViewFrame("Mixture Table View Test", wxPoint(50, 50), wxSize(450, 340),
                                            partial.path());
    EXPECT_EQ(second->view(), nullptr);
    EXPECT_TRUE(second->message().Contains("lambdaTarget")) << second->message();
    second->Destroy();
    wxTheApp->ProcessPendingEvents();
}

TEST(RaceWindows, ARaceLogThatIsNoTextIsNamedInTheWindow)
{
    Root root;
    // Twelve bytes of UTF-32 whose second line is a code beyond U+10FFFF: alone, and beside a sound log.
    const std::string damaged("\0\0\xFE\xFF\0\0\0\n\x7F\xFF\xFF\xFF", 12);
    for (const bool beside : {false, true})
    {
        SCOPED_TRACE(beside ? "beside a sound log" : "alone");
        TempDir logs;
        logs.write("b.csv", damaged);
        if (beside)
            wxCopyFile(raceLogs() + "/a.csv", logs.file("a.csv"));
        auto* frame = new QUORRacesFrame(nullptr, "Races Analyzer Test", wxPoint(50, 50), wxSize(450, 340),
                                         logs.path());
        EXPECT_TRUE(frame->message().Contains("b.csv is not text")) << frame->message();
        bool shown = false;
        for (wxWindow* child : frame->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child))
                shown = shown || label->GetLabel() == frame->message();
        EXPECT_TRUE(shown);
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
}
