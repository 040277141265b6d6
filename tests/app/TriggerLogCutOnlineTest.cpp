// Tools > Record triggerlog on the started program against the simulated ECU (firmware 1.1.90 on the
// menu-mode link, 1.2.23 on the trigger-frame link, paced as a line at 57600 baud carries them), its
// recording cut by a pulled cable: the Triggers window gives the link back as it found it when it closes, and
// a recording that got no trigger frame ends in one box that says no file was kept, and keeps none.
#include "app/GuiErrorPresenter.h"
#include "app/MainFrameIds.h"
#include "app/ProgramModules.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/TriggerFrame.h"
#include "dialogs/device/DeviceBoxes.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimTriggerWheel.h"
#include "triggerlog/TriggerLogManager.h"
#include "triggerlog/ui/TriggerLogGraph.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace mainframetest;

namespace triggerlogcut {

constexpr const char* OtherUnit = "v1.1_u777001";

/// The link the recording runs on.
enum class Link
{
    /// Firmware 1.1.90: the recording takes the link from its own traffic and reads the ECU's menu.
    Menu,
    /// Firmware 1.2.23: the recording switches the ECU's logger by trigger frames beside the link's own.
    Frames,
};

/// The page and description of the 1.1.90 ECU.
const char* const MenuConstants = "reqFuel = scalar, U08, 0, \"ms\", 0.1, 0.0, 0.0, 25.5, 1\n";

class TriggerLogCut : public OnlineStart
{
protected:
    explicit TriggerLogCut(Link link) : OnlineStart("sim_car"), m_link(link)
    {
        if (link == Link::Frames)
            loadK7Pages1223(ecu);
        else
            servePageZero(std::vector<unsigned char>(32, 40), MenuConstants);
        ecu.setByteTimed(true);
        wheel.spark = true;
        ecu.setTriggerLogStream(wheel.stream(4));
        ecu.setTriggerWheelTurning(true);
    }
    ~TriggerLogCut() override
    {
        closeWindow();
        ecu.stop();
    }

    /// Starts the program on the ECU and waits until it is online with its live data coming; the program's
    /// own presenter then shows its boxes, the link's boxes and notices are kept, and a new unit is named
    /// "othercar".
    MainFrame* startRecordingProgram()
    {
        InstallProgramModules();
        if (m_link == Link::Frames && fillFirstRunRoot().empty())
            return nullptr;
        MainFrame* frame = startOnline();
        if (!frame)
            return nullptr;
        controller = frame->GetController();
        if (!runEventLoopUntil(
                [&] { return controller->isK7Online() && stateField(frame).Contains("Online: sim_car"); },
                120000))
        {
            ADD_FAILURE() << "the program did not come online; state field: " << stateField(frame);
            return nullptr;
        }
        if (!liveValuesMove(controller->getRTDataMgr(), m_link == Link::Frames ? "rpm" : "rpmVHR"))
        {
            ADD_FAILURE() << "no live data after the connect";
            return nullptr;
        }
        m_programsPresenter = std::make_unique<GuiErrorPresenter>();
        m_presenting = std::make_unique<ErrorPresenter::Scoped>(*m_programsPresenter);
        m_previousShower =
            DeviceBoxes::SetShower([this](const wxString& text, const wxString&, long, wxWindow*) {
                deviceBoxes.push_back(text);
                return wxOK;
            });
        m_showerSet = true;
        DeviceEventServices services = DeviceEventServices::get();
        auto names = m_names;
        auto notices = m_notices;
        services.askText = [names](wxWindow*, const wxString&, const wxString& caption, wxString& answer) {
            names->push_back(caption);
            answer = "othercar";
            return true;
        };
        services.notify = [notices](const wxString&, const wxString& html, bool, int) {
            notices->push_back(html);
        };
        m_services = std::make_unique<DeviceEventServices::Scope>(services);
        return frame;
    }

    /// Opens Tools > Record triggerlog, which starts recording as it opens; the window, or null (with a
    /// failure).
    TriggerLogGraph* startRecording(MainFrame* frame)
    {
        wxCommandEvent chosen(wxEVT_MENU, idToolsTriggerLogK7);
        chosen.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(chosen);
        if (!runEventLoopUntil([&] { return triggersWindow() != nullptr; }, 30000))
        {
            ADD_FAILURE() << "Tools > Record triggerlog opened no window";
            return nullptr;
        }
        TriggerLogGraph* graph = triggersWindow();
        if (!runEventLoopUntil([&] { return graph->manager()->getController() != nullptr; }, 30000))
        {
            ADD_FAILURE() << "the Triggers window did not start recording";
            return nullptr;
        }
        return graph;
    }

    static wxString stateField(MainFrame* frame)
    {
        return frame->GetQuorStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE);
    }

    /// The open Triggers window with its recording manager, or null.
    static TriggerLogGraph* triggersWindow()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* graph = dynamic_cast<TriggerLogGraph*>(top))
                if (!top->IsBeingDeleted() && graph->manager())
                    return graph;
        return nullptr;
    }

    /// Waits until the recording took trigger frames from the ECU.
    static bool framesTaken(TriggerLogGraph* graph)
    {
        return runEventLoopUntil(
            [&] {
                TriggerLogManager* manager = graph->manager();
                return manager && manager->m_triggerLog && manager->m_triggerLog->m_rawData.size() > 64;
            },
            60000);
    }

    /// Points the configured port at the simulator's current line.
    void relink()
    {
        const wxString port = temp.file("ecu");
        ::unlink(port.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    }

    /// Every box the user was shown since the program came online: the program's boxes and the link's.
    std::vector<wxString> allBoxes() const
    {
        std::vector<wxString> all(boxes.texts.begin(), boxes.texts.end());
        all.insert(all.end(), presenter.errors.begin(), presenter.errors.end());
        all.insert(all.end(), deviceBoxes.begin(), deviceBoxes.end());
        return all;
    }

    long noticesSaying(const wxString& text) const
    {
        return std::count_if(m_notices->begin(), m_notices->end(),
                             [&](const wxString& notice) { return notice.Contains(text); });
    }

    /// The recordings the program kept in its work folder.
    wxArrayString recordings() const
    {
        wxArrayString found;
        wxDir::GetAllFiles(temp.path(), &found, "*.triggerlog");
        return found;
    }

    void TearDown() override
    {
        m_services.reset();
        if (m_showerSet)
            DeviceBoxes::SetShower(m_previousShower);
        m_presenting.reset();
    }

    const Link m_link;
    SimTriggerWheel wheel;
    QuorDeskController* controller = nullptr;
    std::vector<wxString> deviceBoxes;
    // Kept for the handlers past the test's end, as the window goes after it.
    std::shared_ptr<std::vector<wxString>> m_names = std::make_shared<std::vector<wxString>>();
    std::shared_ptr<std::vector<wxString>> m_notices = std::make_shared<std::vector<wxString>>();

private:
    std::unique_ptr<GuiErrorPresenter> m_programsPresenter;
    std::unique_ptr<ErrorPresenter::Scoped> m_presenting;
    std::unique_ptr<DeviceEventServices::Scope> m_services;
    DeviceBoxes::Shower m_previousShower;
    bool m_showerSet = false;
};

struct CloseCase
{
    const char* name;
    Link link;
    /// Cut after the first frames were taken (else before any came).
    bool partWay;
};

class TriggersWindowClosedAfterACut : public TriggerLogCut, public ::testing::WithParamInterface<CloseCase>
{
protected:
    TriggersWindowClosedAfterACut() : TriggerLogCut(GetParam().link) {}
};

// The recording is cut by a pulled cable and the same ECU is plugged in again: the link finds it, once
// ("Device Reconnected!"). The Triggers window closed then leaves that connection alone: the link stays
// online through the close, its live data goes on, and no second reconnection is told. The menu-mode
// recording's close started the link anew before, which dropped the ECU and found it a second time.
TEST_P(TriggersWindowClosedAfterACut, LeavesTheConnectionTheLinkFoundAgain)
{
    const CloseCase& row = GetParam();
    MainFrame* frame = startRecordingProgram();
    ASSERT_NE(frame, nullptr);
    const size_t boxesBefore = allBoxes().size();
    if (!row.partWay)
        ecu.faults().frozen = true;
    TriggerLogGraph* graph = startRecording(frame);
    ASSERT_NE(graph, nullptr);
    if (row.partWay)
        ASSERT_TRUE(framesTaken(graph)) << "no trigger frames came";

    ecu.pullCable();
    ecu.faults().frozen = false;
    ASSERT_TRUE(runEventLoopUntil([&] { return allBoxes().size() > boxesBefore; }, 60000))
        << "the recording's end was not told";
    ASSERT_TRUE(ecu.plugCable());
    relink();
    ASSERT_TRUE(runEventLoopUntil([&] { return noticesSaying("Device Reconnected!") > 0; }, 120000))
        << "the same ECU was not reconnected; state field: " << stateField(frame);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return controller->isK7Online() && stateField(frame).Contains("Online: sim_car"); }, 60000));

    graph->Close();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return triggersWindow() == nullptr && !wxTopLevelWindows.Find(graph); }, 30000))
        << "the Triggers window did not close";
    EXPECT_TRUE(controller->isK7Online())
        << "the close dropped the connection; state field: " << stateField(frame);
    EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), row.link == Link::Frames ? "rpm" : "rpmVHR"))
        << "no live data after the close";
    EXPECT_EQ(noticesSaying("Device Reconnected!"), 1) << "the ECU was connected again by the close";
    EXPECT_TRUE(m_names->empty()) << "the same ECU was asked its name";
}

INSTANTIATE_TEST_SUITE_P(Cuts, TriggersWindowClosedAfterACut,
                         ::testing::Values(CloseCase{"MenuBeforeTheFirstFrame", Link::Menu, false},
                                           CloseCase{"MenuPartWay", Link::Menu, true},
                                           CloseCase{"FramesPartWay", Link::Frames, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

class TriggersWindowStartedAgainAfterACut : public TriggerLogCut
{
protected:
    TriggersWindowStartedAgainAfterACut() : TriggerLogCut(Link::Menu) {}
};

// On the menu-mode link the recording is cut, the same ECU found again, and Start pressed in the window: the
// recording takes the link from its own traffic again and records, and the window closed while it records
// hands the link back, which finds the ECU and streams its live data.
TEST_F(TriggersWindowStartedAgainAfterACut, RecordsAndTheCloseHandsTheLinkBack)
{
    MainFrame* frame = startRecordingProgram();
    ASSERT_NE(frame, nullptr);
    const size_t boxesBefore = allBoxes().size();
    TriggerLogGraph* graph = startRecording(frame);
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(framesTaken(graph)) << "no trigger frames came";
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return allBoxes().size() > boxesBefore; }, 60000))
        << "the recording's end was not told";
    ASSERT_TRUE(ecu.plugCable());
    relink();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return controller->isK7Online() && stateField(frame).Contains("Online: sim_car"); }, 120000))
        << "the same ECU was not found again; state field: " << stateField(frame);

    const int starts = ecu.triggerLogStarts();
    wxCommandEvent start(wxEVT_BUTTON, idTLogGK7StartButton);
    graph->ProcessWindowEvent(start);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.triggerLogStarts() > starts; }, 60000))
        << "the recording did not start again";
    ASSERT_TRUE(framesTaken(graph)) << "no trigger frames came after the new start";
    EXPECT_EQ(allBoxes().size(), boxesBefore + 1) << allBoxes().back();

    graph->Close();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return triggersWindow() == nullptr && !wxTopLevelWindows.Find(graph); }, 30000))
        << "the Triggers window did not close";
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return controller->isK7Online() && stateField(frame).Contains("Online: sim_car"); }, 120000))
        << "the link did not come back after the close; state field: " << stateField(frame);
    EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpmVHR")) << "no live data after the close";
    EXPECT_FALSE(ecu.triggerLogRuns()) << "the ECU's logger was left on";
    EXPECT_TRUE(m_names->empty()) << "the same ECU was asked its name";
}

/// What comes on the line after the pull.
enum class After
{
    Nothing,
    /// The same ECU, plugged in at once.
    SameUnit,
    /// The same ECU, plugged in again one second after the pull, as a hand replugs it.
    SameUnitAfterASecond,
    AnotherUnit,
};

struct NoFrameCase
{
    const char* name;
    Link link;
    After after;
    /// The ECU answers the logger's switch-on with an error frame (else it is cut before it answers).
    bool refusesTheLogger;
};

class RecordingWithNoTriggerFrame : public TriggerLogCut, public ::testing::WithParamInterface<NoFrameCase>
{
protected:
    RecordingWithNoTriggerFrame() : TriggerLogCut(GetParam().link) {}
};

// The recording got no trigger frame when its cable went: before the ECU answered its start, or from an ECU
// that answered the start with an error frame while its realtime records went on. Whatever comes on the line
// then, the end is told in one box, in true words: the link was lost after 0 trigger frames and no file was
// kept; no file is left in the work folder, and beside it no "Cannot Open Port!" for the port the recording
// had open. The link is back on the ECU that came. Before, another unit coming brought a second box that
// told the recording not run on it, a file of the start's answer and realtime bytes was kept and said so,
// and a replug a second after the pull on the menu-mode link could bring "Cannot Open Port!".
TEST_P(RecordingWithNoTriggerFrame, EndsInOneBoxThatKeepsNoFile)
{
    const NoFrameCase& row = GetParam();
    MainFrame* frame = startRecordingProgram();
    ASSERT_NE(frame, nullptr);
    const size_t boxesBefore = allBoxes().size();
    const size_t filesBefore = recordings().size();
    ecu.faults().refuseTriggerLog = row.refusesTheLogger;
    if (!row.refusesTheLogger)
        ecu.faults().frozen = true;
    const long realtimeBefore = ecu.realtimeServed();
    TriggerLogGraph* graph = startRecording(frame);
    ASSERT_NE(graph, nullptr);
    if (row.refusesTheLogger)
    {
        // The start was answered, and realtime records came beside it.
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                TriggerLogManager* manager = graph->manager();
                return manager && wxFileName::GetSize(manager->m_fileName) > wxULongLong(512) &&
                       ecu.realtimeServed() > realtimeBefore;
            },
            60000))
            << "the ECU's answers did not reach the recording's file";
        EXPECT_EQ(ecu.triggerLogStarts(), 0) << "the logger ran";
    }

    ecu.pullCable();
    ecu.faults().frozen = false;
    ASSERT_TRUE(runEventLoopUntil([&] { return allBoxes().size() > boxesBefore; }, 60000))
        << "the recording's end was not told";
    if (row.after == After::SameUnitAfterASecond)
        runEventLoopFor(1000);
    if (row.after != After::Nothing)
    {
        ASSERT_TRUE(row.after == After::AnotherUnit ? ecu.plugCable(OtherUnit) : ecu.plugCable());
        relink();
        const wxString online = row.after == After::AnotherUnit ? "Online: othercar" : "Online: sim_car";
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return controller->isK7Online() && stateField(frame).Contains(online); }, 120000))
            << "the link did not come back; state field: " << stateField(frame);
        EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), m_link == Link::Frames ? "rpm" : "rpmVHR"))
            << "no live data after the cut";
    }
    else
    {
        ASSERT_TRUE(runEventLoopUntil([&] { return !controller->isK7Online(); }, 60000));
    }
    // Long enough for a second box queued behind the first to be shown.
    runEventLoopFor(1500);

    const std::vector<wxString> all = allBoxes();
    const std::vector<wxString> told(all.begin() + boxesBefore, all.end());
    ASSERT_EQ(told.size(), 1u) << "told " << told.size() << " times; the last: " << told.back();
    EXPECT_TRUE(
        told.front().Contains("Tools > Record triggerlog was not finished: the link to the ECU was lost "
                              "after 0 trigger frames; no trigger frame came from the ECU, so no file "
                              "was kept"))
        << told.front();
    EXPECT_EQ(recordings().size(), filesBefore)
        << "a recording of no trigger frame was kept: " << wxJoin(recordings(), ' ');
    if (row.after != After::Nothing)
    {
        EXPECT_EQ(noticesSaying("Cannot Open Port!"), 0);
        for (const wxString& line : presenter.lines)
            EXPECT_FALSE(line.Contains("Cannot Open Port!")) << line;
    }
    if (row.after == After::AnotherUnit && m_link == Link::Frames)
    {
        const std::vector<int> other = ecu.triggerFrameTypesOf(OtherUnit);
        EXPECT_EQ(
            std::count(other.begin(), other.end(), int(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND)), 0)
            << "a switch of the recording reached the unit that came";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, RecordingWithNoTriggerFrame,
    ::testing::Values(
        NoFrameCase{"FramesAnotherUnitBeforeTheStartWasAnswered", Link::Frames, After::AnotherUnit, false},
        NoFrameCase{"FramesSameUnitBeforeTheStartWasAnswered", Link::Frames, After::SameUnit, false},
        NoFrameCase{"FramesForGoodAfterAnErrorFrame", Link::Frames, After::Nothing, true},
        NoFrameCase{"FramesAnotherUnitAfterAnErrorFrame", Link::Frames, After::AnotherUnit, true},
        NoFrameCase{"MenuAnotherUnitBeforeTheFirstFrame", Link::Menu, After::AnotherUnit, false},
        NoFrameCase{"MenuReplugAfterASecondBeforeTheFirstFrame", Link::Menu, After::SameUnitAfterASecond,
                    false}),
    [](const ::testing::TestParamInfo<NoFrameCase>& info) { return std::string(info.param.name); });

} // namespace triggerlogcut
