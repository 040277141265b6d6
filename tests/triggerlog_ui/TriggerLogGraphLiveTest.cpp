// The trigger-log graph recording the simulated trigger-frame ECU over a pty through the real device
// controller and recording manager: the buttons through a recording, the live view following the newest
// 800 ms, a baud change answered and one never answered, Stop handing the shown times to the results.
#include "triggerlog/ui/TriggerLogGraph.h"

#include "canvas/bcButton.h"
#include "canvas/bcCheckBox.h"
#include "canvas/bcLabel.h"
#include "tests/comm_device/TriggerFrameDeviceRig.h"
#include "tests/support/SimTriggerWheel.h"
#include "triggerlog/TriggerLog.h"

#include <wx/combobox.h>

#include <gtest/gtest.h>

namespace {

struct LiveGraph : tfrig::TriggerFrameDevice
{
    LiveGraph()
    {
        DirHelper::SetPath(DH_WORKDIR, dir.path());
        wheel.rpm = 3000;
        stream = wheel.stream(30); // 1.2 s of engine
        ecu.setTriggerLogStream(stream);
    }
    ~LiveGraph() override
    {
        TriggerLogGraph::baudChangeTimeout() = TriggerLogGraph::BAUD_CHANGE_TIMEOUT_MS;
        // Deleted now, not at idle time: its recording lets go of the link before the link goes.
        delete graph;
        runEventLoopFor(50);
    }
    void connect()
    {
        controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(&app);
        controller->start(config, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return app.has(QDC_EVENT_DEVICE_CONNECTED); }, 30000));
        graph = new TriggerLogGraph(nullptr, nullptr, dir.path());
        auto* manager = new TriggerLogManager(controller.get(), wxString(), graph);
        ASSERT_TRUE(manager->m_ready);
        graph->setTriggerLogMgr(manager);
    }
    void press(int id)
    {
        wxCommandEvent e(wxEVT_BUTTON, id);
        graph->ProcessWindowEvent(e);
    }
    bool enabled(int id) const { return graph->button(id)->IsEnabled(); }
    size_t teethShown() const
    {
        auto found = graph->times().find(1);
        return found == graph->times().end() ? 0 : found->second.GetCount();
    }
    /// Asks for the link's own rate as if another had been shown before.
    void requestBaudChange()
    {
        graph->setBaudrates({57600}, 57600);
        graph->baudCombo()->SetValue("115200");
        wxCommandEvent pick(wxEVT_COMBOBOX, idTLogBaudRateCombo);
        graph->ProcessWindowEvent(pick);
    }

    SimTriggerWheel wheel;
    SimTriggerWheel::Bytes stream;
    TriggerLogGraph* graph = nullptr;
};

} // namespace

TEST_F(LiveGraph, RecordsFollowsAndStopsWithTheButtons)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    // A live manager attached: Start and the check box are offered, the link's rate is shown.
    EXPECT_TRUE(graph->isSupported());
    EXPECT_FALSE(graph->isFinished());
    EXPECT_TRUE(enabled(idTLogGK7StartButton));
    EXPECT_FALSE(enabled(idTLogGK7StopButton));
    EXPECT_FALSE(enabled(idTLogGK7ShowResButton));
    EXPECT_TRUE(graph->secondaryCheckBox()->IsEnabled());
    EXPECT_EQ(graph->baudCombo()->GetValue(), "115200");

    press(idTLogGK7StartButton);
    EXPECT_FALSE(enabled(idTLogGK7StartButton));
    EXPECT_TRUE(enabled(idTLogGK7StopButton));
    EXPECT_FALSE(enabled(idTLogGK7ShowResButton));
    EXPECT_TRUE(graph->isLive());
    ASSERT_TRUE(runEventLoopUntil([&] { return teethShown() == wheel.teethMs.size(); }, 30000))
        << teethShown();
    // The view follows the newest 800 ms once the update has seen the last frames.
    const double last = std::max(wheel.teethMs.back(), wheel.eventsMs[2].back());
    ASSERT_TRUE(runEventLoopUntil([&] { return graph->totalTime() == last; }, 30000));
    ASSERT_TRUE(runEventLoopUntil([&] { return graph->viewEnd() == last; }, 30000));
    EXPECT_TRUE(graph->isFollowing());
    EXPECT_DOUBLE_EQ(graph->viewEnd() - graph->viewStart(), 800);
    EXPECT_EQ(graph->totalTimeLabel()->GetLabel(), wxString::Format("Total time: %.2f", last));
    for (size_t i = 0; i < wheel.teethMs.size(); ++i)
        ASSERT_DOUBLE_EQ(graph->times().find(1)->second[i], wheel.teethMs[i]) << i;

    // Pause keeps the check box's state for Resume.
    graph->secondaryCheckBox()->SetValue(true);
    press(idTLogGPauseButton);
    EXPECT_TRUE(graph->isPaused());
    EXPECT_FALSE(graph->secondaryCheckBox()->GetValue());
    press(idTLogGPauseButton);
    EXPECT_FALSE(graph->isPaused());
    EXPECT_TRUE(graph->secondaryCheckBox()->GetValue());

    // An answered baud change gives the controls back.
    requestBaudChange();
    EXPECT_FALSE(enabled(idTLogGK7StopButton));
    EXPECT_EQ(graph->messagesLabel()->GetLabel(), "Message: Please wait... Changing baudrate is in progress");
    ASSERT_TRUE(runEventLoopUntil([&] { return enabled(idTLogGK7StopButton); }, 30000));
    EXPECT_EQ(graph->messagesLabel()->GetLabel(), "Message: ");

    press(idTLogGK7StopButton);
    EXPECT_TRUE(graph->isFinished());
    EXPECT_FALSE(graph->isLive());
    EXPECT_TRUE(enabled(idTLogGK7StartButton));
    EXPECT_FALSE(enabled(idTLogGK7StopButton));
    EXPECT_TRUE(enabled(idTLogGK7ShowResButton));
    EXPECT_FALSE(graph->secondaryCheckBox()->GetValue());
    ASSERT_TRUE(graph->manager()->m_triggerLog);
    EXPECT_EQ(graph->manager()->m_triggerLog->getNthTimeLine(1).size(), wheel.teethMs.size())
        << "the results work on the times the graph shows";
    // After Stop, Pause and real-time following do nothing.
    press(idTLogGPauseButton);
    EXPECT_FALSE(graph->isPaused());
    ASSERT_TRUE(runEventLoopUntil([&] { return !ecu.triggerLogRunning(); }, 30000));
}

TEST_F(LiveGraph, AnUnansweredBaudChangeGivesTheControlsBackAfterItsTimeOut)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    ecu.setAnswerBaudChange(false);
    TriggerLogGraph::baudChangeTimeout() = 400;
    press(idTLogGK7StartButton);
    ASSERT_TRUE(runEventLoopUntil([&] { return teethShown() > 0; }, 30000));
    requestBaudChange();
    EXPECT_FALSE(enabled(idTLogGK7StopButton));
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.countRequests(0xFC) == 1; }, 30000));
    ASSERT_TRUE(runEventLoopUntil([&] { return enabled(idTLogGK7StopButton); }, 30000));
    EXPECT_EQ(graph->messagesLabel()->GetLabel(),
              wxString("Message: ") + TriggerLogGraph::BAUD_CHANGE_TIMEOUT_TEXT);
    EXPECT_TRUE(graph->baudCombo()->IsEnabled());
    press(idTLogGK7StopButton);
    ASSERT_TRUE(runEventLoopUntil([&] { return !ecu.triggerLogRunning(); }, 30000));
}
