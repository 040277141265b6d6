// The toolbar tools through the program's real start-up with the shipped toolbar layout and pictures:
// every stored tool is on its toolbar with its picture, and a generated log drives them end to end: the
// input tool shows the log, Play plays it (the pause picture, the slider and the status field advance),
// Stop returns the play picture, and the ECU chosen from the input menu makes the ECU the input again.
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/toolbar/FilePosSlider.h"
#include "app/toolbar/GroupToolBarTools.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "app/toolbar/ReplayToolBarTools.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/LogWorld.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <wx/dir.h>
#include <wx/statusbr.h>

namespace {

// Starts the whole application in a temporary folder, then works its toolbar by sending menu
// events and watching the tools, the slider and the status bar. Each test calls startShipped
// first, which sets the frame that the lookup helpers and the destructor rely on. Effects that a
// click has at once are checked directly, while loading, replay progress and edit mode changes are
// awaited by running the event loop under a time limit.
class ToolbarStart : public mainframetest::MainFrameStart
{
protected:
    // The body runs before world and the base class members are destroyed, so the window is gone
    // while they still exist.
    ~ToolbarStart() override
    {
        // Looks the pointer up in the list of top-level windows instead of dereferencing it,
        // because the frame may already have been deleted, by the test or by the Close below. A
        // null frame from a failed start counts as gone.
        auto alive = [this] { return frame && wxTopLevelWindows.Find(frame); };
        if (alive())
            frame->Close(true);
        // Close only schedules the deletion of a top-level window, so the loop has to run until
        // the frame has left the list.
        EXPECT_TRUE(runEventLoopUntil([&] { return !alive(); }, 20000));
        runEventLoopFor(50);
    }

    /// Starts offline on the shipped layout with the shipped pictures in the program's folder.
    MainFrame* startShipped()
    {
        // wxCopyFile does not create folders, so both targets must exist before anything is
        // copied.
        wxFileName::Mkdir(temp.file("config"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(temp.file("graphics/icons"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(
            wxCopyFile(QUOR_SOURCE_DIR "/resources/config/k7layout.db", temp.file("config/k7layout.db")));
        wxArrayString pictures;
        // With wxDIR_FILES alone the search stays in this one folder, so the bare file names used
        // for the copies cannot collide.
        wxDir::GetAllFiles(QUOR_SOURCE_DIR "/resources/graphics/icons", &pictures, "*.png", wxDIR_FILES);
        for (const wxString& picture : pictures)
            wxCopyFile(picture, temp.file("graphics/icons/" + wxFileName(picture).GetFullName()));
        // Communication is switched off and the port names a path in the temporary folder, so the
        // start does not depend on a connected device.
        temp.write("config/v7azu.cfg", "comm_enabled=0\nport=" + temp.file("none").ToStdString() +
                                           "\n[devices/k7]\nlayoutFile=k7layout.db\n");
        LogDirManager::SetDbPath(temp.file("config") + "/");
        LogDirManager::SetDefaultWorkDir(temp.file("work"));
        wxArrayString line;
        line.Add(temp.file("quordesk"));
        auto* app = dynamic_cast<MyApp*>(wxTheApp);
        // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that
        // returns a value. On failure the caller gets null and stops at its own ASSERT_TRUE.
        EXPECT_TRUE(app && app->Start(line));
        frame = app ? dynamic_cast<MainFrame*>(app->getMainFrame()) : nullptr;
        EXPECT_TRUE(frame);
        return frame;
    }
    // Gives the first match in the order of the handler's tool map, or null when no tool has type
    // T.
    template <class T> T* find()
    {
        for (const auto& entry : frame->GetLayoutHandler()->GetTools())
            if (auto* tool = dynamic_cast<T*>(entry.second))
                return tool;
        return nullptr;
    }
    // The event goes straight to the toolbar whether or not the button is enabled, so the tests
    // check GetToolEnabled separately where it matters.
    static void click(QuorToolBarToolBase* tool)
    {
        wxCommandEvent event(wxEVT_MENU, tool->m_winId);
        tool->m_toolBar->ProcessWindowEvent(event);
    }
    // Searches the layout's controls anew on each call, so no pointer is kept across a layout
    // change. Tests assert the result once before they dereference it in wait conditions.
    FilePosSlider* slider()
    {
        for (BitmapCanvasWidgetBase* control : frame->GetLayoutHandler()->GetControls())
            if (auto* found = dynamic_cast<FilePosSlider*>(control))
                return found;
        return nullptr;
    }

    lhtest::LogWorld world;
    MainFrame* frame = nullptr;
};

TEST_F(ToolbarStart, TheShippedLayoutShowsEveryToolWithItsPicture)
{
    ASSERT_TRUE(startShipped());
    FrameLayoutHandler* layout = frame->GetLayoutHandler();
    for (const char* bar : {"Main", "Replay on log", "Gauge Groups"})
        EXPECT_NE(layout->GetToolBars().find(bar), layout->GetToolBars().end()) << bar;

    wxSQLite3Database db;
    db.Open(temp.file("config/k7layout.db"));
    wxSQLite3ResultSet rows = db.ExecuteQuery("select name from items where type = 'Icon'");
    // A multiset keeps repeated names: two rows with the same name count as two tools in the size
    // comparison below.
    std::multiset<wxString> stored;
    while (rows.NextRow())
        stored.insert(rows.GetAsString(0));
    db.Close();
    // Compares numbers only; a row whose tool could not be made shows up here as one tool too few.
    ASSERT_EQ(layout->GetTools().size(), stored.size());
    for (const auto& entry : layout->GetTools())
    {
        QuorToolBarToolBase* tool = entry.second;
        EXPECT_TRUE(tool->m_bitmap1) << typeid(*tool).name() << ": its picture was found";
        // A group button without a group store has no group to name.
        if (!dynamic_cast<TbTbGaugeGroup*>(tool))
        {
            EXPECT_FALSE(tool->m_toolBar->GetToolShortHelp(tool->m_winId).empty()) << typeid(*tool).name();
        }
    }
    ASSERT_TRUE(slider());
    EXPECT_FALSE(slider()->IsEnabled()) << "no log yet";
}

TEST_F(ToolbarStart, ALogPlaysFromTheToolbarAndTheInputMenuSwitchesBackToTheECU)
{
    ASSERT_TRUE(startShipped());
    auto* input = find<TbTbInputSource>();
    auto* play = find<TbTbPlay>();
    auto* stop = find<TbTbStop>();
    ASSERT_TRUE(input && play && stop && slider());
    EXPECT_EQ(input->GetCurrentIcon(), TbTbInputSource::ICON_ECU);
    EXPECT_EQ(input->GetInputMenu(), frame->GetInputMenu()) << "the main window handed its input menu over";

    const wxString log = world.rampLog("drive.quorlog", 8, 25);
    ASSERT_FALSE(log.empty());
    frame->OnOpenQuorLog(log);
    // Checked before the event loop has run: the input icon must change within OnOpenQuorLog
    // itself, while the slider is awaited below.
    EXPECT_EQ(input->GetCurrentIcon(), TbTbInputSource::ICON_RAW_FILE);
    EXPECT_TRUE(
        runEventLoopUntil([&] { return slider()->IsEnabled() && slider()->GetSensibility() > 100; }, 20000));
    // Only the start of the text is compared, so the last digit of the total time may be anything.
    EXPECT_TRUE(runEventLoopUntil([&] { return slider()->GetStatusText().StartsWith("00:00 / 0:0"); }, 20000))
        << slider()->GetStatusText();
    ASSERT_TRUE(play->m_toolBar->GetToolEnabled(play->m_winId));

    click(play);
    EXPECT_EQ(play->GetShownState(), TbTbPlay::PAUSE);
    EXPECT_EQ(play->m_toolBar->GetToolShortHelp(play->m_winId), "Pause");
    // The pause picture is there as soon as the click returns, but the slider moves only while the
    // event loop runs.
    EXPECT_TRUE(runEventLoopUntil([&] { return slider()->GetValue() > 0; }, 20000))
        << "the replay moves the slider";
    wxStatusBar* status = frame->GetStatusBar();
    // Index 5 is the sixth field, hence more than five fields are required before it is read.
    ASSERT_TRUE(status && status->GetFieldsCount() > 5);
    EXPECT_TRUE(status->GetStatusText(5).Contains("/ 0:0")) << status->GetStatusText(5);
    ASSERT_TRUE(stop->m_toolBar->GetToolEnabled(stop->m_winId)) << "Play enabled Stop";
    click(stop);
    EXPECT_EQ(play->GetShownState(), TbTbPlay::PLAY);
    EXPECT_EQ(play->m_toolBar->GetToolShortHelp(play->m_winId), "Play");

    // The ECU chosen in the input menu (the menu pops up on the toolbar; its command goes up to the window).
    wxCommandEvent choose(wxEVT_MENU, idSelectInputECUFast);
    input->m_toolBar->ProcessWindowEvent(choose);
    EXPECT_EQ(input->GetCurrentIcon(), TbTbInputSource::ICON_ECU);
    EXPECT_EQ(frame->GetController()->getInputKind(), QuorDeskController::INPUT_KIND_ECU);
    EXPECT_FALSE(play->m_toolBar->GetToolEnabled(play->m_winId)) << "no replay while the ECU is the input";
}

TEST_F(ToolbarStart, TheReplayToolsAreThereAgainAfterTheDashboardsEditMode)
{
    ASSERT_TRUE(startShipped());
    auto* play = find<TbTbPlay>();
    auto* stop = find<TbTbStop>();
    auto* edit = find<TbTbEditMode>();
    ASSERT_TRUE(play && stop && edit && slider());
    const wxString log = world.rampLog("drive.quorlog", 8, 25);
    ASSERT_FALSE(log.empty());
    frame->OnOpenQuorLog(log);
    ASSERT_TRUE(runEventLoopUntil([&] { return play->m_toolBar->GetToolEnabled(play->m_winId); }, 20000));
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups);

    // Edit mode entered and left by the tool, once while the log plays and once while it stands.
    for (bool playing : {true, false})
    {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        if (playing)
            click(play);
        click(edit);
        ASSERT_TRUE(runEventLoopUntil([&] { return groups->IsEditMode(); }, 20000));
        // Gives events queued by the mode switch time to be handled before the next click.
        runEventLoopFor(100);
        click(edit);
        ASSERT_TRUE(runEventLoopUntil([&] { return !groups->IsEditMode(); }, 20000));
        runEventLoopFor(100);
        EXPECT_TRUE(play->m_toolBar->GetToolEnabled(play->m_winId));
        EXPECT_TRUE(slider()->IsEnabled());
        if (playing)
        {
            EXPECT_TRUE(stop->m_toolBar->GetToolEnabled(stop->m_winId));
            // Taken after edit mode has been left, so any later change proves that the replay is
            // still running and not merely that it ran earlier.
            const int at = slider()->GetValue();
            EXPECT_TRUE(runEventLoopUntil([&] { return slider()->GetValue() != at; }, 20000))
                << "the replay goes on";
            // Brings the playing round to the same stopped state as the other, so the Play click
            // below starts the replay in both instead of pausing it in one.
            click(stop);
            runEventLoopFor(50);
        }
        // Play starts the replay again from the tools.
        click(play);
        EXPECT_EQ(play->GetShownState(), TbTbPlay::PAUSE);
        click(stop);
        runEventLoopFor(50);
    }
}

} // namespace
