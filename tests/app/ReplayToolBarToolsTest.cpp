// The replay buttons on the shipped toolbar layout, built by the real layout handler on a real AUI frame
// and driven through their toolbar's command events over the real replay controller with a recording
// player: play, pause and resume in one button, stop back to the play picture, the speed cycle, repeat,
// the hand-over of the controller and the button that stays disabled.
#include "app/toolbar/ReplayToolBarTools.h"
#include "app/FrameLayoutHandler.h"
#include "app/toolbar/GroupToolBarTools.h"
#include "app/toolbar/ToolBarToolCreators.h"
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcToolBar.h"
#include "common/QuorContext.h"
#include "data/RTDataMgr.h"
#include "loghistory/FilePlayCommander.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/aui/tabmdi.h>
#include <wx/filefn.h>

#include <string>
#include <vector>

namespace {

// What the players were told. It is kept outside them because the commander's factory makes the
// players and the tests hold no pointer to one. -1 in `speed` or `repeat` means the setter was
// never called, which is why `repeat` is an int and not a bool.
struct ReplayPlayerLog
{
    std::vector<std::string> calls;
    int speed = -1;
    int repeat = -1;
};

// Plays nothing and writes each call into the fixture's log. Pausing leaves isRunning() true,
// since only start() and stop() change it; a paused replay can thus be told from a stopped one.
class ReplayRecordingPlayer : public LogPlayerIF
{
public:
    explicit ReplayRecordingPlayer(ReplayPlayerLog& log) : m_log(log) {}
    void start(int) override
    {
        m_log.calls.push_back("start");
        m_running = true;
    }
    void stop() override
    {
        m_log.calls.push_back("stop");
        m_running = false;
    }
    bool isRunning() override { return m_running; }
    void pause() override { m_log.calls.push_back("pause"); }
    void resume() override { m_log.calls.push_back("resume"); }
    void setSpeed(unsigned char speed) override { m_log.speed = speed; }
    void setRepeat(bool repeat) override { m_log.repeat = repeat ? 1 : 0; }
    void setPosition(unsigned int) override {}

private:
    ReplayPlayerLog& m_log;
    bool m_running = false;
};

// Builds the whole chain anew for each test: tool creators, a copy of the shipped layout, frame,
// handler and commander. The handler is given the addresses of `context` and `realtime`, so it is
// deleted in the destructor's body, while both members still exist.
class ReplayTools : public ::testing::Test
{
protected:
    ReplayTools()
    {
        // The creators are shared by the whole process. Setting null returns the one that was
        // there, which is saved so the destructor can put it back for later tests.
        for (const char* type : {"Play", "Stop", "Pause", "PlaySpeed", "Repeat", "EditMode", "GaugeGroup"})
            m_saved.emplace_back(type, ToolBarToolFactory::SetCreator(type, nullptr));
        RegisterToolBarTools();
        BitmapCanvasSystemSettings::Init(-1);
        // The handler works on a copy in the temporary directory, so the shipped layout cannot be
        // changed by a test.
        EXPECT_TRUE(wxCopyFile(QUOR_TEST_DATA_DIR "/../../../resources/config/k7layout.db", layout));
        frame = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(900, 600));
        handler = new FrameLayoutHandler(frame, &context, &realtime);
        frame->Show();
        EXPECT_TRUE(handler->Init("", layout));
        commander.Reset();
    }
    ~ReplayTools() override
    {
        // The handler goes first, while its frame still exists. Close() only schedules the frame's
        // deletion, so the event loop is run to carry it out before the creators are restored.
        delete handler;
        frame->Close(true);
        runEventLoopFor(0);
        for (const auto& entry : m_saved)
            ToolBarToolFactory::SetCreator(entry.first, entry.second);
    }

    // Returns the first tool in the layout of type T, or null when there is none; the tests assert
    // on the result before using it.
    template <class T> T* find()
    {
        for (const auto& entry : handler->GetTools())
            if (auto* tool = dynamic_cast<T*>(entry.second))
                return tool;
        return nullptr;
    }
    /// What a click on the button makes its toolbar send.
    void click(QuorToolBarToolBase* tool)
    {
        // The event is handled before this returns, so its effects can be checked at once. It goes
        // straight to the toolbar and past the button's enabled state, so a disabled button
        // receives it too.
        wxCommandEvent event(wxEVT_MENU, tool->m_winId);
        tool->m_toolBar->ProcessWindowEvent(event);
    }
    // The help text as the toolbar holds it, which can differ from the tool's own `m_shortHelp` if
    // a change was not passed on.
    wxString shortHelp(QuorToolBarToolBase* tool) { return tool->m_toolBar->GetToolShortHelp(tool->m_winId); }

    TempDir temp;
    // Its initializer uses `temp`, so it has to stay declared after it.
    wxString layout = temp.file("k7layout.db");
    QuorContext context;
    RTDataMgrFacade realtime;
    wxAuiMDIParentFrame* frame = nullptr;
    FrameLayoutHandler* handler = nullptr;
    ReplayPlayerLog log;
    wxEvtHandler target;
    // Each player made here reports to the same `log`. `log` and `target` are declared before the
    // commander and so outlive it; keep that order.
    FilePlayCommander commander{nullptr, &target, [this](FilePlayCommander*, LogHistoryBase*, wxEvtHandler*) {
                                    return new ReplayRecordingPlayer(log);
                                }};

private:
    std::vector<std::pair<wxString, ToolBarToolFactory::Creator>> m_saved;
};

TEST_F(ReplayTools, PlayPausesAndResumesAndStopReturnsThePlayPicture)
{
    auto* play = find<TbTbPlay>();
    auto* stop = find<TbTbStop>();
    ASSERT_TRUE(play && stop);
    // Before the controller arrives a click only refreshes the help.
    click(play);
    EXPECT_TRUE(log.calls.empty());

    EXPECT_TRUE(handler->SendObject(TBN_REPLAY, &commander, ""));
    EXPECT_EQ(play->GetCommander(), &commander);
    // The hand-over alone does not enable the play button. The steps below still work because
    // click() does not depend on that state.
    EXPECT_FALSE(play->m_toolBar->GetToolEnabled(play->m_winId));

    struct Step
    {
        QuorToolBarToolBase* tool;
        const char* call;
        int playState;
        const char* playHelp;
    };
    // State 3 goes with the help "Pause" while playing, state 1 with "Play" when paused or
    // stopped. The last step shows that play after a stop calls start() again, where play after a
    // pause calls resume().
    const Step steps[] = {
        {play, "start", 3, "Pause"}, {play, "pause", 1, "Play"},  {play, "resume", 3, "Pause"},
        {stop, "stop", 1, "Play"},   {play, "start", 3, "Pause"},
    };
    for (const Step& step : steps)
    {
        log.calls.clear();
        click(step.tool);
        // Comparing the whole list also proves that a click makes exactly one call.
        EXPECT_EQ(log.calls, std::vector<std::string>{step.call}) << step.call;
        EXPECT_EQ(play->GetShownState(), step.playState) << step.call;
        EXPECT_EQ(play->m_shortHelp, step.playHelp) << step.call;
    }
    // The steps looked at the tool's own text; this one checks that it reached the toolbar.
    EXPECT_EQ(shortHelp(play), "Pause");
    // The first play enabled the stop button.
    EXPECT_TRUE(stop->m_toolBar->GetToolEnabled(stop->m_winId));
}

TEST_F(ReplayTools, SpeedCyclesAndRepeatSwitches)
{
    auto* speed = find<TbTbLogPlaySpeed>();
    auto* repeat = find<TbTbLogRepeat>();
    ASSERT_TRUE(speed && repeat);
    EXPECT_TRUE(handler->SendObject(TBN_REPLAY, &commander, ""));
    EXPECT_EQ(speed->GetShownState(), 1);
    EXPECT_EQ(repeat->GetShownState(), 0);

    struct Step
    {
        int speed;
        int state;
        const char* help;
    };
    // The speed runs 1, 2, 4 and back to 1, with the pictures 1, 2 and 3. The third click is the
    // wrap-around and the fourth shows that the cycle goes on from there.
    const Step cycle[] = {{2, 2, "Playing with speed x2"},
                          {4, 3, "Playing with speed x4"},
                          {1, 1, "Playing with speed x1"},
                          {2, 2, "Playing with speed x2"}};
    for (const Step& step : cycle)
    {
        click(speed);
        EXPECT_EQ(speed->GetSpeed(), step.speed);
        EXPECT_EQ(log.speed, step.speed);
        EXPECT_EQ(speed->GetShownState(), step.state);
        EXPECT_EQ(shortHelp(speed), step.help);
    }
    for (int on : {1, 0, 1})
    {
        click(repeat);
        EXPECT_EQ(log.repeat, on);
        EXPECT_EQ(repeat->GetShownState(), on);
        EXPECT_EQ(shortHelp(repeat), "Repeat on/off");
    }
}

TEST_F(ReplayTools, AHandOverAgainLeavesToolsPicturesAndReplayAgreeing)
{
    auto* speed = find<TbTbLogPlaySpeed>();
    auto* repeat = find<TbTbLogRepeat>();
    ASSERT_TRUE(speed && repeat);
    handler->SendObject(TBN_REPLAY, &commander, "");
    click(speed);
    click(speed); // x4
    click(repeat);
    // Makes sure the player really left its defaults, or the second hand-over would have nothing
    // to reset.
    ASSERT_EQ(log.speed, 4);
    ASSERT_EQ(log.repeat, 1);
    // A log opened again hands the controller over again: x1 without repeat, shown and played alike.
    handler->SendObject(TBN_REPLAY, &commander, "");
    EXPECT_EQ(speed->GetSpeed(), 1);
    EXPECT_EQ(speed->GetShownState(), 1);
    // The player is checked beside the tool: resetting only the button would leave the replay
    // running at x4 under an x1 picture.
    EXPECT_EQ(log.speed, 1);
    EXPECT_FALSE(repeat->GetRepeat());
    EXPECT_EQ(repeat->GetShownState(), 0);
    EXPECT_EQ(log.repeat, 0);
    click(speed);
    EXPECT_EQ(speed->GetSpeed(), 2) << "the next click steps from x1";
    EXPECT_EQ(log.speed, 2);
}

// The controller is handed over twice on purpose. Were the tool registered twice, the single
// refusal below would leave one entry behind and enableStopTool(false) would still reach the
// button.
TEST_F(ReplayTools, HandOverRegistersOnceAndAForeignObjectIsRefused)
{
    auto* stop = find<TbTbStop>();
    ASSERT_TRUE(stop);
    EXPECT_TRUE(handler->SendObject(TBN_REPLAY, &commander, ""));
    EXPECT_TRUE(handler->SendObject(TBN_REPLAY, &commander, ""));
    commander.enableStopTool(true);
    EXPECT_TRUE(stop->m_toolBar->GetToolEnabled(stop->m_winId));

    wxObject other;
    // Sent to the stop tool itself and not through the handler, so only this tool loses its
    // commander.
    EXPECT_FALSE(stop->SendObject(TBN_REPLAY, &other, ""));
    EXPECT_EQ(stop->GetCommander(), nullptr);
    // Unregistered: the controller's requests for its name no longer reach it.
    commander.enableStopTool(false);
    // Still enabled from the call above, so a request that got through would show here as a
    // disabled button.
    EXPECT_TRUE(stop->m_toolBar->GetToolEnabled(stop->m_winId));
    log.calls.clear();
    click(stop);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ReplayTools, PauseButtonStaysDisabled)
{
    // The shipped layout has no separate pause button; one added to the replay bar is disabled at once.
    QuorToolBarToolBase* pause =
        handler->AddNewToolBarTool(find<TbTbPlay>()->m_toolBar, "Replay on log", "Pause", -1, "");
    ASSERT_TRUE(pause);
    EXPECT_FALSE(pause->m_toolBar->GetToolEnabled(pause->m_winId));
    handler->SendObject(TBN_REPLAY, &commander, "");
    // Neither the hand-over nor the controller's request to enable its tools may turn this button
    // on.
    commander.enableTools(true);
    EXPECT_FALSE(pause->m_toolBar->GetToolEnabled(pause->m_winId));
}

} // namespace
