// The SD card window of the started program, online on the simulated ECU over a pty, on the trigger-frame
// link (1.2.23) and the menu-mode link (1.1.90), paced at the line's rate: the window borrows the link for
// each of its reads and gives it back as it found it, whatever ended the read. A search cut by a pulled
// cable is told in one box over the window, through the program's own presenter; another unit plugged then
// is asked its name and streams at the link's usual rate while the window stays open; a pull with the window
// idle between its reads is seen as a plain one is, by the trigger-frame link's realtime polling or by the
// menu link's port, and the link finds its ECU again with the window open; and once the window is closed the
// link runs at the rate, and streams the records a second, of a plain connect.
#include "app/GuiErrorPresenter.h"
#include "app/MainFrameIds.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "comm/link/CommunicationBase.h"
#include "comm/packets/TriggerFrame.h"
#include "sdcard/ui/SDCardDialog.h"
#include "sdcard/ui/SDCardDirector.h"
#include "sdcard/ui/SDCardPanels.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/WaitBounds.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace mainframetest;

namespace {

constexpr const char* AnotherUnit = "v1.1_u777001";
/// The span over which the realtime records the ECU serves are counted.
constexpr int CountSpanMs = 2000;
/// The rate the link finds the ECU at, and the rate it prefers and goes on at after a plain connect.
constexpr int FoundRate = 19200;
constexpr int LinkRate = 57600;

struct CardLinkCase
{
    const char* name;
    /// 1.2.23 talks trigger frames; 1.1.90 stays on the menu-mode link and reads the card through its menu.
    bool frameLink;
};

class SdCardWindowLink : public OnlineStart, public ::testing::WithParamInterface<CardLinkCase>
{
protected:
    SdCardWindowLink() : OnlineStart("sim_car")
    {
        if (GetParam().frameLink)
            loadK7Pages1223(ecu);
        else
            loadSamplePages(ecu);
        ecu.setBaudRate(FoundRate);
        ecu.setPaced(true);
        card.addBlockLog(30, 69, 0, 1248, 4321);
        card.addTriggerLog(400);
        ecu.setTriggerFrameSdCard(&card);
        ecu.setSdCard(&cardMenu);
        // The card is searched anew.
        SDStaticInfo::setDirty(true);
    }
    ~SdCardWindowLink() override
    {
        closeWindow();
        ecu.stop();
        SDStaticInfo::setDirty(true);
    }

    /// Starts the program on the ECU and waits until it streams at the link's rate; null (with a failure)
    /// when it does not.
    MainFrame* startStreaming()
    {
        if (fillFirstRunRoot().empty())
            return nullptr;
        if (!GetParam().frameLink && writeSampleDrive().empty())
            return nullptr;
        MainFrame* frame = startOnline("[sdcard]\nbaudrate=57600\n", LinkRate);
        if (!frame)
            return nullptr;
        QuorDeskController* controller = frame->GetController();
        device = controller->getDeviceController();
        if (!runEventLoopUntil([&] { return controller->isK7Online() && linkRate() == LinkRate; }, 60000) ||
            !liveValuesMove(controller->getRTDataMgr(), "rpm"))
        {
            ADD_FAILURE() << "the program did not come online at " << LinkRate << " baud";
            return nullptr;
        }
        return frame;
    }

    int linkRate() const
    {
        CommunicationBase* port = device ? device->getCommunicationBase() : nullptr;
        return port ? port->getBaudRate() : 0;
    }

    /// The card's block reads the unit on the line took so far.
    long cardReads() const
    {
        if (!GetParam().frameLink)
            return static_cast<long>(cardMenu.count("ms"));
        const std::vector<int> types = ecu.triggerFrameTypesOf(SimK7Ecu::SerialText);
        return std::count(types.begin(), types.end(), int(TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND));
    }

    /// Opens the SD card window from its menu and runs `then` inside the window's own modal loop once its
    /// search has read a few blocks of the card (`searched`: once the search has ended); closes the window
    /// after, if it is still open.
    void withTheWindow(MainFrame* frame, bool searched, const std::function<void()>& then)
    {
        const long reads = cardReads();
        bool ran = false;
        wxTheApp->CallAfter([&] {
            ran = true;
            const bool under = runEventLoopUntil(
                [&] {
                    SDCardDialog* window = topOf<SDCardDialog>();
                    return window &&
                           (searched ? window->getSearchPanel()->m_state == 2 && window->getActivity() == 3
                                     : cardReads() >= reads + 3);
                },
                60000);
            if (!under)
                ADD_FAILURE() << "the card was not searched";
            else
                then();
            if (SDCardDialog* window = topOf<SDCardDialog>())
                window->Close();
        });
        wxCommandEvent command(wxEVT_MENU, idMenuSDCardK7);
        frame->GetEventHandler()->ProcessEvent(command);
        EXPECT_TRUE(ran) << "the SD card window did not open";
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

    /// Pulls the cable; with `unit`, plugs it again to that unit on the same port.
    void replug(const char* unit)
    {
        ecu.pullCable();
        if (unit)
            plug(unit);
    }
    /// Plugs the pulled cable to `unit` on the same port.
    void plug(const char* unit)
    {
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        ASSERT_TRUE(ecu.plugCable(unit));
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    }

    /// The realtime records the ECU served over the span.
    int recordsOverASpan()
    {
        const int before = ecu.realtimeServed();
        runEventLoopFor(CountSpanMs);
        return ecu.realtimeServed() - before;
    }

    /// The boxes shown that name `command`, however they were raised.
    long told(const wxString& command) const
    {
        std::vector<wxString> all(presenter.errors.begin(), presenter.errors.end());
        all.insert(all.end(), boxes.texts.begin(), boxes.texts.end());
        return std::count_if(all.begin(), all.end(),
                             [&](const wxString& text) { return text.Contains(command); });
    }

    SimSdCard card;
    SimSdCardMenu cardMenu{card};
    QuorDeviceController* device = nullptr;
};

const CardLinkCase CardLinkCases[] = {{"FrameLink", true}, {"MenuLink", false}};

/// The window idle between its reads: the trigger-frame link polls its realtime data there, while the menu's
/// link stays stopped with the ECU in the card's menu, which answers nothing unasked; the window watches that
/// link's port itself.
class SdCardWindowIdle : public SdCardWindowLink
{
};

/// Another unit plugged by a pulled cable while the window is idle on the menu's link, with the ECU in the
/// card's menu.
class SdCardWindowAnotherUnit : public SdCardWindowLink
{
};

const CardLinkCase AnotherUnitCases[] = {{"MenuLinkPulled", false}};

std::string caseName(const ::testing::TestParamInfo<CardLinkCase>& info)
{
    return info.param.name;
}

} // namespace

// The search cut by a pulled cable is told through the program's own presenter, as every end over the link
// is: one box naming the command and the link's loss, shown over the window while it is open. It waited
// behind the window's own loop, its words only in the program log.
TEST_P(SdCardWindowLink, ASearchCutIsToldInOneBoxOverTheWindow)
{
    MainFrame* frame = startStreaming();
    ASSERT_NE(frame, nullptr);
    GuiErrorPresenter programs;
    ErrorPresenter::Scoped presenting(programs);
    const wxString search = SDCardDialog::SearchName;

    withTheWindow(frame, false, [&] {
        // Out for a second, then the same unit back, as a loose plug or the simulated ECU's hang-up does.
        replug(nullptr);
        runEventLoopFor(1000);
        plug(SimK7Ecu::SerialText);
        ASSERT_TRUE(runEventLoopUntil([&] { return told(search) > 0; }, waitbounds::generousMs(60000)))
            << "the cut was not told while the window was open";
        // Long enough for a second telling.
        runEventLoopFor(1500);
        EXPECT_EQ(told(search), 1) << "the cut was told more than once";
        const auto box = std::find_if(boxes.texts.begin(), boxes.texts.end(),
                                      [&](const wxString& text) { return text.Contains(search); });
        ASSERT_NE(box, boxes.texts.end()) << "the cut was not told in the program's box";
        EXPECT_TRUE(box->StartsWith(search + " was not finished: the link to the ECU was lost")) << *box;
        EXPECT_NE(topOf<SDCardDialog>(), nullptr) << "the window went";
    });
}

// Another unit plugged after the cut of the window's search is the program's: asked its name while the
// window stays open, and streaming at least half the records a second of the plain connect. On the menu-mode
// link it stayed "being named" with one record in 40 s until the window was closed.
TEST_P(SdCardWindowLink, ANewUnitAfterACutIsNamedAndStreamsWithTheWindowOpen)
{
    MainFrame* frame = startStreaming();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    const int usual = recordsOverASpan();
    ASSERT_GT(usual, 8) << "the plain connect streams too few records to compare with";
    int askedWithTheWindowOpen = 0;
    DeviceEventServices services = DeviceEventServices::get();
    services.askText = [&](wxWindow*, const wxString&, const wxString& caption, wxString& answer) {
        if (caption.Contains("777001") && topOf<SDCardDialog>())
            ++askedWithTheWindowOpen;
        answer = "othercar";
        return true;
    };
    DeviceEventServices::Scope naming(services);

    withTheWindow(frame, false, [&] {
        replug(nullptr);
        ASSERT_TRUE(runEventLoopUntil([&] { return told(SDCardDialog::SearchName) > 0; },
                                      waitbounds::generousMs(60000)))
            << "the cut was not told";
        plug(AnotherUnit);
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return askedWithTheWindowOpen > 0 && controller->isK7Online() &&
                       device->unitOnTheLine() == wxString(AnotherUnit);
            },
            120000))
            << "the new unit was not asked its name with the window open (asked " << askedWithTheWindowOpen
            << " times), or not connected";
        const int atOnline = ecu.realtimeServed();
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.realtimeServed() > atOnline + 2; }, 30000))
            << "the new unit does not stream with the window open";
        const int after = recordsOverASpan();
        EXPECT_GE(after * 2, usual) << after << " records over " << CountSpanMs
                                    << " ms with the window open, " << usual << " after the plain connect";
        EXPECT_EQ(askedWithTheWindowOpen, 1);
        EXPECT_NE(topOf<SDCardDialog>(), nullptr) << "the window went";
    });
}

// A pull with the window idle after its search is seen as a plain one is: the state field leaves Online
// within 10 s (a plain pull is seen in about one), and the link looks for its ECU at once, finding the same
// unit plugged again while the window stays open. The trigger-frame link is seen by its realtime polling; the
// menu's link, stopped with the ECU in the card's menu, by its port. It stayed Online for 19-43 s on the
// trigger-frame link, and on the menu's link for as long as the window was open.
TEST_P(SdCardWindowIdle, APullWithTheWindowIdleIsSeen)
{
    MainFrame* frame = startStreaming();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    bcStatusBar* status = frame->GetQuorStatusBar();
    const auto state = [&] { return status->GetStatusText(MainFrame::SB_FIELD_STATE); };

    withTheWindow(frame, true, [&] {
        if (GetParam().frameLink)
        {
            const int idle = ecu.realtimeServed();
            EXPECT_TRUE(runEventLoopUntil([&] { return ecu.realtimeServed() > idle + 2; }, 30000))
                << "the link does not stream while the window waits for the user";
        }
        ASSERT_TRUE(state().StartsWith(" Online")) << state();
        replug(nullptr);
        ASSERT_TRUE(
            runEventLoopUntil([&] { return state().StartsWith(" Offline"); }, waitbounds::generousMs(10000)))
            << "the pull was not seen; the state field says " << state();
        plug(SimK7Ecu::SerialText);
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                return controller->isK7Online() && device->unitOnTheLine() == wxString(SimK7Ecu::SerialText);
            },
            waitbounds::generousMs(60000)))
            << "the link did not find its ECU again with the window open; the state field says " << state();
        EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data after the replug";
        EXPECT_NE(topOf<SDCardDialog>(), nullptr) << "the window went";
    });
}

// Another unit plugged while the window waited for the user is named as another unit: asked its name once, on
// line under it and streaming once the window is closed, the state field naming it and not the unit the
// window was opened on. After the window's close the state field said "Online: sim_car-...", the first unit's
// name, with the other unit on the line.
TEST_P(SdCardWindowAnotherUnit, IsNamedAsAnotherUnitOnceTheWindowIsClosed)
{
    MainFrame* frame = startStreaming();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    bcStatusBar* status = frame->GetQuorStatusBar();
    const auto state = [&] { return status->GetStatusText(MainFrame::SB_FIELD_STATE); };
    ASSERT_TRUE(state().Contains("sim_car")) << state();
    int asked = 0;
    DeviceEventServices services = DeviceEventServices::get();
    services.askText = [&](wxWindow*, const wxString&, const wxString& caption, wxString& answer) {
        if (caption.Contains("777001"))
            ++asked;
        answer = "othercar";
        return true;
    };
    DeviceEventServices::Scope naming(services);

    withTheWindow(frame, true, [&] {
        replug(AnotherUnit);
        // Long enough for the window to see the pull.
        runEventLoopFor(1500);
    });
    ASSERT_TRUE(runEventLoopUntil([&] { return !topOf<SDCardDialog>(); }, 60000)) << "the window stayed";
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return asked > 0 && controller->isK7Online() && device->unitOnTheLine() == wxString(AnotherUnit);
        },
        waitbounds::generousMs(120000)))
        << "the other unit was not asked its name (asked " << asked << " times) or not connected; the state "
        << "field says " << state();
    EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data from the other unit";
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(state().Contains("sim_car")) << state();
    EXPECT_TRUE(state().Contains("othercar")) << state();
}

// Once the window that searched the card is closed, the link runs at the rate a plain connect left it at and
// streams at least three quarters of its records a second. The trigger-frame link was left at the settings'
// 19200 baud, at a third of the records.
TEST_P(SdCardWindowLink, TheLinkAfterTheWindowsCloseRunsAsAfterAPlainConnect)
{
    MainFrame* frame = startStreaming();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    const int usual = recordsOverASpan();
    ASSERT_GT(usual, 8) << "the plain connect streams too few records to compare with";

    withTheWindow(frame, true, [] {});
    ASSERT_TRUE(runEventLoopUntil([&] { return !topOf<SDCardDialog>(); }, 60000)) << "the window stayed";
    ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000))
        << "the link did not resume";
    const int atResume = ecu.realtimeServed();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.realtimeServed() > atResume + 2; }, 60000))
        << "no live data after the window's close";
    // The rate is given back by a step of the link's own: counted once the link is at rest.
    runEventLoopUntil([&] { return linkRate() == LinkRate; }, 10000);
    EXPECT_EQ(linkRate(), LinkRate);
    const int after = recordsOverASpan();
    EXPECT_GE(after * 4, usual * 3) << after << " records over " << CountSpanMs << " ms after the close, "
                                    << usual << " after the plain connect";
}

// The card's Stop from the menu ends and gives the link back; the cable pulled then, while the link finds its
// ECU again, and plugged again is taken as a plain pull is: no "Cannot Open Port!" for the port the card's
// commands had open, and the same unit back on line and streaming.
TEST_P(SdCardWindowLink, AReplugAfterTheCardsStopIsTakenAsAPlainPull)
{
    MainFrame* frame = startStreaming();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    auto notices = std::make_shared<std::vector<wxString>>();
    DeviceEventServices services = DeviceEventServices::get();
    services.notify = [notices](const wxString&, const wxString& html, bool, int) {
        notices->push_back(html);
    };
    DeviceEventServices::Scope noticing(services);
    std::vector<wxString> cardNotices;
    struct CardNotices
    {
        explicit CardNotices(std::vector<wxString>& kept)
            : previous(std::exchange(SDCardDirector::notice(), [&kept](const wxString&, const wxString& text,
                                                                       unsigned) { kept.push_back(text); }))
        {
        }
        ~CardNotices() { SDCardDirector::notice() = previous; }
        std::function<void(const wxString&, const wxString&, unsigned)> previous;
    } recording(cardNotices);

    wxCommandEvent stop(wxEVT_MENU, idMenuMMCLogStop);
    frame->GetEventHandler()->ProcessEvent(stop);
    ASSERT_TRUE(runEventLoopUntil([&] { return !cardNotices.empty(); }, 60000)) << "the Stop did not end";
    EXPECT_EQ(cardNotices.front(), "SDCard - Logging stopped");
    // The Stop's end gives the link back, which finds the ECU on its port again: the cable goes once the
    // link holds that port, as a user pulls it a moment after the Stop.
    ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000))
        << "the link did not come back after the Stop";
    // Plugged again as soon as the link has heard of the pull: a port that stays missing past the link's
    // retry is told, after any pull.
    const unsigned ends = device->linkEnds();
    replug(nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return device->linkEnds() != ends; }, 30000))
        << "the pull was not heard";
    plug(SimK7Ecu::SerialText);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return controller->isK7Online() && device->unitOnTheLine() == wxString(SimK7Ecu::SerialText); },
        60000))
        << "the link did not come back";
    EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data after the replug";
    for (const wxString& line : presenter.lines)
        EXPECT_FALSE(line.Contains("Cannot Open Port!")) << line;
    for (const wxString& notice : *notices)
        EXPECT_FALSE(notice.Contains("Cannot Open Port!")) << notice;
    for (const wxString& box : boxes.texts)
        EXPECT_FALSE(box.Contains("Cannot Open Port!")) << box;
}

INSTANTIATE_TEST_SUITE_P(SdCard, SdCardWindowLink, ::testing::ValuesIn(CardLinkCases), caseName);
INSTANTIATE_TEST_SUITE_P(SdCard, SdCardWindowIdle, ::testing::ValuesIn(CardLinkCases), caseName);
INSTANTIATE_TEST_SUITE_P(SdCard, SdCardWindowAnotherUnit, ::testing::ValuesIn(AnotherUnitCases), caseName);
