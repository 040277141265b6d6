// The operations that change what the link streams while they run (a trigger-log recording and a search of
// the SD card stop its realtime polling, the SRAM reader reads beside it), cut by a pulled cable on the
// started program against the simulated ECU (firmware 1.2.23 on the trigger-frame link, paced at 57600
// baud), their window left open: once the cut is told and a unit is online again, the unit on the line
// streams its live data at the rate a plain connect gives.
#include "app/MainFrameIds.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "comm/packets/TriggerFrame.h"
#include "firstwindows/SRAMReadDialog.h"
#include "sdcard/ui/SDCardDialog.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/SimTriggerWheel.h"
#include "tests/support/WaitBounds.h"
#include "triggerlog/TriggerLogManager.h"
#include "triggerlog/ui/TriggerLogGraph.h"

#include <wx/textctrl.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace mainframetest;

namespace {

constexpr const char* OtherUnit = "v1.1_u777001";
/// The span over which the realtime records the ECU serves are counted.
constexpr int SpanMs = 2000;

/// What runs on the link as its cable goes, its window left open.
enum class Operation
{
    /// Tools > Record triggerlog, recording from the Triggers window: the link's realtime polling stops.
    RecordTriggerlog,
    /// The SD card window searching the card: the polling stops while it reads the card's blocks.
    SdCardSearch,
    /// The SRAM reader reading an address five times a second beside the polling.
    SramReader,
};

struct StreamCase
{
    const char* name;
    Operation operation;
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
        card.addBlockLog(30, 69, 0, 1248, 4321);
        card.addTriggerLog(400);
        ecu.setTriggerFrameSdCard(&card);
        // The card is searched anew, and what its window tells is kept.
        SDStaticInfo::setDirty(true);
        m_previousCardBox =
            std::exchange(SDCardDialog::messageBox(),
                          [this](const wxString& text, const wxString&, long) { cardBoxes.push_back(text); });
    }
    ~StreamAfterCutOnline() override
    {
        closeWindow();
        ecu.stop();
        SDCardDialog::messageBox() = m_previousCardBox;
        SDStaticInfo::setDirty(true);
    }

    /// The frames of `type` the unit on the line took.
    long taken(int type) const
    {
        const std::vector<int> types = ecu.triggerFrameTypesOf(SimK7Ecu::SerialText);
        return std::count(types.begin(), types.end(), type);
    }

    /// Gives `operation` from its menu, waits until it is under way on the line and runs `then` with the
    /// command it is told by, its window still open (the SD card window's own modal loop runs it).
    void whileUnderWay(MainFrame* frame, Operation operation,
                       const std::function<void(const wxString&)>& then)
    {
        const auto choose = [frame](int id) {
            wxCommandEvent command(wxEVT_MENU, id);
            frame->GetEventHandler()->ProcessEvent(command);
        };
        const auto under = [](const std::function<bool()>& way) { return runEventLoopUntil(way, 60000); };
        switch (operation)
        {
        case Operation::RecordTriggerlog: {
            choose(idToolsTriggerLogK7);
            ASSERT_TRUE(under([] { return topOf<TriggerLogGraph>() != nullptr; })) << "no Triggers window";
            wxCommandEvent start(wxEVT_BUTTON, idTLogGK7StartButton);
            topOf<TriggerLogGraph>()->ProcessWindowEvent(start);
            const long frames = ecu.frameEndsSent();
            ASSERT_TRUE(under([&] {
                return ecu.triggerLogStarts() > 0 && ecu.frameEndsSent() > frames + 40;
            })) << "the recording did not start";
            then(TriggerLogManager::RecordName);
            return;
        }
        case Operation::SdCardSearch: {
            const long reads = taken(TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND);
            bool ran = false;
            wxTheApp->CallAfter([&] {
                ran = true;
                const auto closed = [] {
                    if (SDCardDialog* window = topOf<SDCardDialog>())
                        window->Close();
                };
                if (!under(
                        [&] { return taken(TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND) >= reads + 3; }))
                    ADD_FAILURE() << "the card was not searched";
                else
                    then("Tools > SD Card log > Search SD files");
                closed();
            });
            choose(idMenuSDCardK7);
            EXPECT_TRUE(ran) << "the SD card window did not open";
            return;
        }
        case Operation::SramReader: {
            const long reads = taken(TriggerFrameEx::SRAM_READ_REQUEST);
            choose(idMenuDevSRAMDlg);
            ASSERT_TRUE(under([] { return topOf<SRAMReadDialog>() != nullptr; })) << "no SRAM reader";
            SRAMReadDialog* reader = topOf<SRAMReadDialog>();
            reader->GetAddressCtrl()->SetValue("0100");
            wxCommandEvent read(wxEVT_BUTTON, SRAMReadDialog::ID_READ);
            reader->ProcessWindowEvent(read);
            ASSERT_TRUE(under([&] { return taken(TriggerFrameEx::SRAM_READ_REQUEST) >= reads + 3; }))
                << "the SRAM reader did not read";
            then(SRAMReadDialog::ReadName);
            return;
        }
        }
    }

    /// Whether the window of `operation` is still open.
    static bool windowOpen(Operation operation)
    {
        switch (operation)
        {
        case Operation::RecordTriggerlog:
            return topOf<TriggerLogGraph>() != nullptr;
        case Operation::SdCardSearch:
            return topOf<SDCardDialog>() != nullptr;
        case Operation::SramReader:
            return topOf<SRAMReadDialog>() != nullptr;
        }
        return false;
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
        all.insert(all.end(), cardBoxes.begin(), cardBoxes.end());
        return std::count_if(all.begin(), all.end(),
                             [&](const wxString& text) { return text.Contains(command); });
    }

    SimTriggerWheel wheel;
    SimSdCard card;
    std::vector<wxString> cardBoxes;

private:
    std::function<void(const wxString&, const wxString&, long)> m_previousCardBox;
};

} // namespace

// Each operation is under way from its window when the cable goes, and the same unit, another, or the one it
// ran on after another comes back: after the operation's box, the unit online streams at least a quarter
// of the records a plain connect's unit did over the same span, the window still open, and no switch of the
// ECU's logger reached another unit. The unit recorded, back after another, streamed three or four records a
// second among the trigger frames of the logger the recording had left running (its switch-off was dropped as
// the other unit answered); another unit after a cut search of the card streamed nothing until the card's
// window was closed.
TEST_P(StreamAfterCutOnline, TheUnitOnTheLineStreamsAtTheLinksUsualRate)
{
    const StreamCase& row = GetParam();
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startOnline("[sdcard]\nbaudrate=57600\n");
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

    whileUnderWay(frame, row.operation, [&](const wxString& name) {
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
                [&] { return controller->isK7Online() && device->unitOnTheLine() == wxString(coming); },
                120000))
                << "the link did not connect to " << coming;
        }
        const int atOnline = ecu.realtimeServed();
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.realtimeServed() > atOnline; }, 30000))
            << "no live data after the cut";

        const int after = recordsOverASpan();
        EXPECT_GE(after * 4, usual) << after << " records over " << SpanMs << " ms after the cut, " << usual
                                    << " after the plain connect";
        // A read the SRAM reader queued as the cable went is told refused by the unit that came besides the
        // reader's own end: its boxes are no part of what the link streams.
        if (row.operation != Operation::SramReader)
            EXPECT_EQ(told(name), 1) << "the cut was told more than once";
        const std::vector<int> other = ecu.triggerFrameTypesOf(OtherUnit);
        EXPECT_EQ(
            std::count(other.begin(), other.end(), int(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND)), 0)
            << "the unit that came took a switch of the ECU's logger";
        EXPECT_TRUE(windowOpen(row.operation)) << "the window of " << name << " went";
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, StreamAfterCutOnline,
    ::testing::Values(
        StreamCase{"RecordTriggerlogSameUnitBack", Operation::RecordTriggerlog, {SimK7Ecu::SerialText}},
        StreamCase{"RecordTriggerlogAnotherUnitComes", Operation::RecordTriggerlog, {OtherUnit}},
        StreamCase{"RecordTriggerlogItsUnitBackAfterAnother",
                   Operation::RecordTriggerlog,
                   {OtherUnit, SimK7Ecu::SerialText}},
        StreamCase{"SdCardSearchSameUnitBack", Operation::SdCardSearch, {SimK7Ecu::SerialText}},
        StreamCase{"SdCardSearchAnotherUnitComes", Operation::SdCardSearch, {OtherUnit}},
        StreamCase{"SramReaderSameUnitBack", Operation::SramReader, {SimK7Ecu::SerialText}},
        StreamCase{"SramReaderAnotherUnitComes", Operation::SramReader, {OtherUnit}}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });
