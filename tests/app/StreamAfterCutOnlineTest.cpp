// The operations that lower or stop the link's realtime stream while they run, cut by a pulled cable on the
// started program against the simulated ECU (firmware 1.2.23 on the trigger-frame link, paced at 57600
// baud), their window left open: once the cut is told and the same unit or another is online, the unit on
// the line streams its live data at the rate a plain connect gives.
#include "app/MainFrameIds.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/TriggerFrame.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimTriggerWheel.h"
#include "tests/support/WaitBounds.h"
#include "triggerlog/TriggerLogManager.h"
#include "triggerlog/ui/TriggerLogGraph.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace mainframetest;

namespace {

constexpr const char* OtherUnit = "v1.1_u777001";
/// The span over which the realtime records the ECU serves are counted.
constexpr int SpanMs = 2000;

struct StreamCase
{
    const char* name;
    /// The units plugged in turn after the cut, each once the one before is online.
    std::vector<std::string> comings;
};

class StreamAfterCutOnline : public OnlineStart, public ::testing::WithParamInterface<StreamCase>
{
protected:
    StreamAfterCutOnline() : OnlineStart("sim_car")
    {
        loadK7Pages1223(ecu);
        ecu.setByteTimed(true);
        wheel.spark = true;
        ecu.setTriggerLogStream(wheel.stream(4));
        ecu.setTriggerWheelTurning(true);
    }
    ~StreamAfterCutOnline() override
    {
        closeWindow();
        ecu.stop();
    }

    /// The open window of type `Window`, or null.
    template <class Window> static Window* topOf()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* window = dynamic_cast<Window*>(top))
                if (!top->IsBeingDeleted())
                    return window;
        return nullptr;
    }

    /// The realtime records the ECU served over the span.
    int recordsOverASpan()
    {
        const int before = ecu.realtimeServed();
        runEventLoopFor(SpanMs);
        return ecu.realtimeServed() - before;
    }

    /// The boxes that named `command`.
    long told(const wxString& command) const
    {
        std::vector<wxString> all(presenter.errors.begin(), presenter.errors.end());
        all.insert(all.end(), presenter.infos.begin(), presenter.infos.end());
        all.insert(all.end(), boxes.texts.begin(), boxes.texts.end());
        return std::count_if(all.begin(), all.end(),
                             [&](const wxString& text) { return text.Contains(command); });
    }

    SimTriggerWheel wheel;
};

} // namespace

// Recorded from the Triggers window, the cable goes part-way and the same unit or another comes back: after
// the recording's one box, the unit online streams at least a quarter of the records a plain connect's unit
// did over the same span, the window still open, and no switch of the recording reached another unit. The
// unit recorded, back after another, streamed three or four records a second among the trigger frames of the
// logger the recording had left running: its switch-off was dropped as the other unit answered.
TEST_P(StreamAfterCutOnline, TheUnitOnTheLineStreamsAtTheLinksUsualRate)
{
    const StreamCase& row = GetParam();
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    ASSERT_TRUE(untilOnlineWith(frame, 2, 1 * 16 + 2, vePage[1 * 16 + 2])) << "the ECU's pages were not read";
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data after the connect";
    const int usual = recordsOverASpan();
    ASSERT_GT(usual, 8) << "the plain connect streams too few records to compare with";
    // The unit that comes is named as the user names a new one.
    DeviceEventServices services = DeviceEventServices::get();
    services.askText = [](wxWindow*, const wxString&, const wxString&, wxString& answer) {
        answer = "othercar";
        return true;
    };
    DeviceEventServices::Scope naming(services);

    wxCommandEvent open(wxEVT_MENU, idToolsTriggerLogK7);
    frame->GetEventHandler()->ProcessEvent(open);
    ASSERT_TRUE(runEventLoopUntil([] { return topOf<TriggerLogGraph>() != nullptr; }, 60000))
        << "the Triggers window did not open";
    TriggerLogGraph* graph = topOf<TriggerLogGraph>();
    wxCommandEvent start(wxEVT_BUTTON, idTLogGK7StartButton);
    graph->ProcessWindowEvent(start);
    const long framesBefore = ecu.frameEndsSent();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return ecu.triggerLogStarts() > 0 && ecu.frameEndsSent() > framesBefore + 40; }, 60000))
        << "the recording did not start";

    const wxString name = TriggerLogManager::RecordName;
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return told(name) > 0; }, waitbounds::generousMs(60000)))
        << "the cut was not told";
    for (const std::string& coming : row.comings)
    {
        if (&coming != &row.comings.front())
            ecu.pullCable();
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        ASSERT_TRUE(ecu.plugCable(coming));
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return controller->isK7Online() && device->unitOnTheLine() == wxString(coming); }, 120000))
            << "the link did not connect to " << coming;
    }
    const int atOnline = ecu.realtimeServed();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.realtimeServed() > atOnline; }, 30000))
        << "no live data after the cut";

    const int after = recordsOverASpan();
    EXPECT_GE(after * 4, usual) << after << " records over " << SpanMs << " ms after the cut, " << usual
                                << " after the plain connect";
    EXPECT_EQ(told(name), 1) << "the cut was told more than once";
    const std::vector<int> taken = ecu.triggerFrameTypesOf(OtherUnit);
    EXPECT_EQ(std::count(taken.begin(), taken.end(), int(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND)), 0)
        << "the unit that came took a switch of the recording";
    EXPECT_NE(topOf<TriggerLogGraph>(), nullptr) << "the Triggers window went";
}

INSTANTIATE_TEST_SUITE_P(Cuts, StreamAfterCutOnline,
                         ::testing::Values(StreamCase{"RecordTriggerlogSameUnitBack", {SimK7Ecu::SerialText}},
                                           StreamCase{"RecordTriggerlogAnotherUnitComes", {OtherUnit}},
                                           StreamCase{"RecordTriggerlogItsUnitBackAfterAnother",
                                                      {OtherUnit, SimK7Ecu::SerialText}}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             return std::string(info.param.name);
                         });
