// The results window over a file log of the simulated 60-2 wheel: one row per event, a missing-tooth note
// each cycle, the CSV and the copy of the file; the manager opens one window per parent and closes it.
#include "triggerlog/ui/TriggerLogResults.h"

#include "tests/support/EventLoop.h"
#include "tests/support/SimTriggerWheel.h"
#include "tests/support/TempDir.h"
#include "triggerlog/TriggerLogManager.h"

#include <wx/frame.h>
#include <wx/grid.h>

#include <gtest/gtest.h>

TEST(TriggerLogResults, WheelLogShowsEveryEventAndMissingTeethEachCycle)
{
    TempDir dir;
    SimTriggerWheel wheel;
    const auto bytes = wheel.stream(3);
    // The string is built from iterators, so a zero byte in the stream does not cut it short.
    const wxString path = dir.write("wheel.triggerlog", std::string(bytes.begin(), bytes.end()));
    TriggerLogResultsWindows host;
    // The host is registered through a static call but lives on this stack frame, so the pointer
    // is reset to null below, after the manager's block has ended and before the host goes out of
    // scope.
    TriggerLogManager::setResultsHost(&host);
    auto* parent = new wxFrame(nullptr, wxID_ANY, "graph");
    {
        TriggerLogManager manager(nullptr, path, nullptr);
        // The parent is the key by which the results window is looked up, so it is set before the
        // first button is handled.
        manager.m_parent = parent;
        manager.handleButtons(TriggerLogManager::BUTTON_RESULTS);
        TriggerLogResults* results = TriggerLogResultsWindows::find(parent);
        ASSERT_TRUE(results);
        EXPECT_EQ(results->GetTitle(), "Trigger log results");
        manager.handleButtons(TriggerLogManager::BUTTON_RESULTS);
        EXPECT_EQ(TriggerLogResultsWindows::find(parent), results) << "asked again, the same window comes up";

        wxGrid* grid = results->getGrid();
        // Teeth and the events of index 2 each give one row. The check is fatal because the loop
        // below relies on the grid's rows.
        ASSERT_EQ(grid->GetNumberRows(), static_cast<int>(wheel.teethMs.size() + wheel.eventsMs[2].size()));
        EXPECT_EQ(grid->GetColLabelValue(5), "Comment");
        int notes = 0;
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            if (grid->GetCellValue(r, 5).StartsWith("MISSING TOOTH: 2, cycle="))
                ++notes;
        // Three cycles of two revolutions have 6 gaps; the first revolution leaves no note, so 5
        // remain.
        EXPECT_EQ(notes, 2 * 3 - 1) << "one gap per revolution after the first";

        const wxString csv = dir.file("wheel.csv");
        ASSERT_TRUE(results->saveCsvTo(csv, nullptr));
        EXPECT_NE(TempDir::read(csv).find("MISSING TOOTH: 2, cycle=58"), std::string::npos);
        EXPECT_TRUE(results->saveCopyTo(dir.file("copy.triggerlog")));
        EXPECT_EQ(TempDir::read(dir.file("copy.triggerlog")), TempDir::read(path));
        // The log itself is refused as the target of its own copy.
        EXPECT_FALSE(results->saveCopyTo(path));

        manager.handleButtons(TriggerLogManager::BUTTON_CLOSE);
        // Closing finishes in the event loop, so the test pumps events until the lookup by parent
        // finds nothing; the parent must still exist here.
        EXPECT_TRUE(
            runEventLoopUntil([&] { return TriggerLogResultsWindows::find(parent) == nullptr; }, 20000));
    }
    TriggerLogManager::setResultsHost(nullptr);
    parent->Destroy();
}
