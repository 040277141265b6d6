// The log-buffer save window over a history of a generated log: it saves and closes itself, refuses the
// close box while it saves, says when there is nothing to save or the file could not be written, and a
// parent closed under a running save leaves a complete file and no report to a destroyed window.
#include "tools/ui/SaveLogBufferDialog.h"

#include "controls/ProgressBar.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogWorld.h"
#include "tests/tools_core/ToolsRoot.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>

using namespace lhtest;

namespace {

/// Each box's words, with the windows still shown when it came: a box is modal, and a window left over it
/// would read as a job still going on.
struct BoxPresenter : RecordingPresenter
{
    void showError(const wxString& caption, const wxString& text) override
    {
        RecordingPresenter::showError(caption, text);
        noteShown();
    }
    void showInfo(const wxString& caption, const wxString& text) override
    {
        RecordingPresenter::showInfo(caption, text);
        noteShown();
    }
    void noteShown()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (top->IsShown())
                shownAtBox.push_back(top->GetLabel());
    }
    std::vector<wxString> shownAtBox;
};

struct SaveWindow : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(history.loadHistoryFromLog(world.rampLog())); }

    /// Whether the window has been destroyed (not only hidden) by now.
    static bool gone(const wxWeakRef<SaveLogBufferDialog>& window) { return !window; }

    std::vector<wxString> savedLogs() const
    {
        wxArrayString all;
        wxDir::GetAllFiles(root.temp.path(), &all, "*.quorlog", wxDIR_FILES);
        return std::vector<wxString>(all.begin(), all.end());
    }

    ToolsRoot root;
    LogWorld world;
    LogHistoryMgr history{&world.rt, &world.st, &world.registry};
    BoxPresenter presenter;
    ErrorPresenter::Scoped scoped{presenter};
};

} // namespace

TEST_F(SaveWindow, SavesTheWholeHistoryThenClosesItselfAndRefusesTheCloseBoxMeanwhile)
{
    // The store held by a writer keeps the save waiting at its start: the window is mid-save.
    std::unique_lock<std::shared_mutex> held(history.getStore()->lock);
    wxWeakRef<SaveLogBufferDialog> window(
        new SaveLogBufferDialog(nullptr, &history, world.info, wxString(), -1, -1));
    window->Show();
    EXPECT_EQ(window->GetTitle(), "Saving Log Buffer");
    EXPECT_TRUE(window->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(window->Close(false)) << "a running save keeps its window";
    wxTheApp->ProcessPendingEvents();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isSaving());
    held.unlock();

    ASSERT_TRUE(runEventLoopUntil([&] { return gone(window); }, 60000));
    const auto logs = savedLogs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(LogWorld::framesOf(logs[0]).size(), history.getHistoryCount(767));
    ASSERT_EQ(presenter.lines.size(), 1u);
    EXPECT_EQ(presenter.lines[0], "0|Log buffer saved to " + logs[0]);
    EXPECT_TRUE(presenter.errors.empty());
    ASSERT_EQ(presenter.infos.size(), 1u);
    EXPECT_EQ(presenter.infos[0], "Saving Log Buffer|The log buffer is saved to\n" + logs[0]);
    EXPECT_TRUE(presenter.shownAtBox.empty()) << "shown over the box: " << presenter.shownAtBox[0];
}

TEST_F(SaveWindow, SaysWhenThereIsNothingToSaveOrTheFileCannotBeWritten)
{
    LogHistoryMgr empty(&world.rt, &world.st, &world.registry);
    const wxString plain = world.dir.write("plain", "x");
    const struct
    {
        LogHistoryBase* history;
        wxString file;
        const char* said;
    } cases[] = {{&empty, wxString(), "there is nothing to save"},
                 {&history, plain + "/saved.quorlog", plain}};
    for (const auto& c : cases)
    {
        presenter.errors.clear();
        wxWeakRef<SaveLogBufferDialog> window(
            new SaveLogBufferDialog(nullptr, c.history, world.info, c.file, -1, -1));
        window->Show();
        ASSERT_TRUE(runEventLoopUntil([&] { return gone(window); }, 60000)) << c.said;
        ASSERT_EQ(presenter.errors.size(), 1u) << c.said;
        EXPECT_TRUE(presenter.errors[0].StartsWith("Saving Log Buffer|")) << presenter.errors[0];
        EXPECT_TRUE(presenter.errors[0].Contains(c.said)) << presenter.errors[0];
        EXPECT_TRUE(presenter.shownAtBox.empty()) << "shown over the box: " << presenter.shownAtBox[0];
    }
    EXPECT_TRUE(savedLogs().empty());
    EXPECT_FALSE(wxFileName::Exists(plain + "/saved.quorlog"));
}

TEST_F(SaveWindow, AParentClosedMidSaveLeavesACompleteFileAndNoReport)
{
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    parent->Show();
    // A writer on another thread holds the store until the parent is being destroyed: the save is still
    // running when the parent goes however slowly this thread gets there. The destruction of the save
    // window then waits for the save, which the writer lets go on.
    std::atomic<bool> holding{false};
    std::atomic<bool> parentGoing{false};
    parent->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == parent)
            parentGoing = true;
        event.Skip();
    });
    std::thread writer([&] {
        std::unique_lock<std::shared_mutex> held(history.getStore()->lock);
        holding = true;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!parentGoing && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!holding)
        std::this_thread::yield();
    wxWeakRef<SaveLogBufferDialog> window(
        new SaveLogBufferDialog(parent, &history, world.info, wxString(), -1, -1));
    window->Show();
    wxWeakRef<wxFrame> parentRef(parent);
    parent->Destroy();
    ASSERT_TRUE(runEventLoopUntil([&] { return !parentRef && gone(window); }, 60000));
    writer.join();
    EXPECT_TRUE(parentGoing) << "the save ran until the parent went";
    wxTheApp->ProcessPendingEvents();

    const auto logs = savedLogs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(LogWorld::framesOf(logs[0]).size(), history.getHistoryCount(767));
    EXPECT_TRUE(presenter.errors.empty());
    EXPECT_TRUE(presenter.lines.empty()) << "no report reached the destroyed window";
}
