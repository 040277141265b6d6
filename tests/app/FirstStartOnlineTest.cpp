// The first start's description on the simulated ECU, as `make sim-ecu` and `make run PORT=...` meet: a root
// just filled by scripts/first-run.sh (the k7's description of firmware 1.2.23 with its firmware header), and
// the ECU running that firmware with its pages behind a pty. The program reads the version, switches the
// ECU to trigger-frame mode, takes its identity in frames, loads the description of that identity and reads
// the pages; live data then flows to the gauges, and a VE cell typed into the table is written into the ECU's
// RAM and burnt into its flash.
#include "app/FileCommandServices.h"
#include "app/MainFrameIds.h"
#include "controls/InfoWindow.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "firmware/config/rules/ConfigValidatorMgr.h"
#include "firmware/ui/ConfigValidatorHelper.h"
#include "firmware/ui/QuorMsgListCtrl.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"

#include <set>

using namespace mainframetest;

namespace {

/// The VE cell of row 1, column 2: the table's rows are 16 cells long.
constexpr int VeRow = 1, VeColumn = 2;
constexpr size_t VeCellOffset = VeRow * 16 + VeColumn;
/// The program's page of the VE table in the description.
constexpr int VeProgramPage = 2;

class FirstStartOnline : public OnlineStart
{
protected:
    FirstStartOnline() : OnlineStart("sim_car") { loadK7Pages1223(ecu); }

    STDataMgrFacade* manager(MainFrame* frame) const { return frame->GetController()->getSTDataMgr(); }
};

} // namespace

TEST_F(FirstStartOnline, TheEcuOfTheFirstStartsFirmwareGoesOnlineInTriggerFramesWithLiveDataAndABurntEdit)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    const bool online = untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]);
    ASSERT_TRUE(online) << "trigger-frame entries: " << ecu.triggerFrameEntries()
                        << ", pages read: " << ecu.pageReads();
    // The ECU was switched to trigger-frame mode and stays there; the pages came over its frames.
    EXPECT_EQ(ecu.mode(), SimK7Ecu::TRIGGER_FRAME);
    EXPECT_EQ(ecu.triggerFrameEntries(), 1);
    EXPECT_GE(ecu.pageReads(), int(std::size(K7Pages1223)) - 1);
    // The description of the identity the ECU told in frames, found at once: no "no description" notice.
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->m_valid);
    EXPECT_EQ(description->m_iniVersion, "1.2.23");
    for (const wxString& text : boxes.texts)
        EXPECT_FALSE(text.Contains("Real Time Data not available")) << text;
    // Nor the safe-mode warning: the ECU's outputs carry no prohibit code.
    for (const wxString& text : boxes.texts)
        EXPECT_FALSE(text.Contains("Safe Mode")) << text;

    // Live data: the engine speed the ECU sends moves through the realtime data manager.
    const int served = ecu.realtimeServed();
    ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm"))
        << "records served: " << ecu.realtimeServed() - served;

    // Typed, sent, burnt: the ECU's RAM then its flash hold the value, and nothing else of the page changed.
    const Symbol* ve = description->getSymbol("veTable");
    ASSERT_NE(ve, nullptr);
    STDataMgrFacade* st = manager(frame);
    st->setModelData(*ve, VeRow, VeColumn, 123);
    EXPECT_EQ(ecu.pageRam(K7VePage1223)[VeCellOffset], vePage[VeCellOffset]) << "nothing goes before Send";
    st->requestWrite(*ve, VeRow, VeColumn);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(K7VePage1223)[VeCellOffset] == 123; }, 30000));
    EXPECT_EQ(ecu.pageFlash(K7VePage1223)[VeCellOffset], vePage[VeCellOffset]);
    const int burns = ecu.burns();
    st->requestBurn();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burns; }, 30000));
    const std::vector<unsigned char> flash = ecu.pageFlash(K7VePage1223);
    ASSERT_EQ(flash.size(), vePage.size());
    for (size_t offset = 0; offset < flash.size(); ++offset)
        EXPECT_EQ(flash[offset], offset == VeCellOffset ? 123 : vePage[offset]) << offset;
    // The program's copy of the ECU follows once the page shows the write.
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return st->m_deviceModel->getRawData(VeProgramPage, VeCellOffset) == 123; }, 30000));
}

// File > Open Config file with the ECU online asks what to do; "Go offline" stops the link, as its label
// says, and opens the file as the input offline; a file that cannot be opened is told, and the link stays
// off all the same.
TEST_F(FirstStartOnline, GoOfflineInTheOpenConfigBoxStopsTheLinkAndOpensTheFile)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    ASSERT_TRUE(untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]));
    ASSERT_TRUE(frame->savequorcfg(true));
    const wxString saved = frame->GetSavedConfigFileName();
    ASSERT_TRUE(wxFileName::FileExists(saved)) << saved;
    const wxString empty = temp.write("empty.quorcfg", "");

    for (const wxString& file : {empty, saved})
    {
        SCOPED_TRACE(file.ToStdString());
        // Online again for each file.
        if (!controller->isECUOnline())
        {
            controller->setECUOnline(true);
            ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000));
        }
        boxes.texts.clear();
        std::vector<int> asked;
        FileCommandServices services;
        services.connectedConfigPrompt = [&](wxWindow*, int flags) {
            asked.push_back(flags);
            return ConnectedConfigAnswer::GoOffline;
        };
        services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&,
                                  const wxString&, bool, wxString& path) {
            path = file;
            return true;
        };
        FileCommandServices::Scope scope(services);
        wxCommandEvent open(wxEVT_MENU, MENU_ID_OPEN_QUORCFG);
        frame->ProcessWindowEvent(open);
        ASSERT_EQ(asked.size(), 1u) << "the online question was asked";
        EXPECT_TRUE(asked[0] & 4) << "it offers Go offline";
        EXPECT_TRUE(runEventLoopUntil([&] { return !controller->isECUOnline(); }, 30000))
            << "the link stopped";
        if (file == saved)
        {
            EXPECT_EQ(controller->getInputKind(), QuorDeskController::INPUT_KIND_CONFIG);
            EXPECT_EQ(controller->getConfigFileName(), saved);
        }
        else
        {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_TRUE(boxes.texts[0].StartsWith("The configuration file is empty")) << boxes.texts[0];
        }
        // It stays offline: the link does not come back on its own.
        runEventLoopFor(1500);
        EXPECT_FALSE(controller->isECUOnline());
    }
}

// The shipped ECU's configuration is valid for the shipped rules: the first start online shows no sanity
// check window and no validation notice, and the check run by hand over what was read finds no error.
TEST_F(FirstStartOnline, TheShippedConfigurationPassesTheShippedSanityCheck)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    QDPreferences::SetValue("/general/auto_config_sanity_check", 1L);
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
    ASSERT_TRUE(untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]));
    runEventLoopFor(2000);
    const auto sanityWindow = [] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* list = dynamic_cast<QuorMsgListCtrl*>(top); list && list->IsShown())
                return list;
        return static_cast<QuorMsgListCtrl*>(nullptr);
    };
    EXPECT_EQ(sanityWindow(), nullptr) << "no sanity check window at the start";
    for (const char* notice :
         {"There are too many validation errors.\nPress 'Validate config' button for further details.",
          "The configuration breaks a validation rule.\nPress 'Validate config' button for further details.",
          "There are too many validation warnings.\nPress 'Validate config' button for further details"})
        EXPECT_EQ(InfoWindow::FindShown(notice), nullptr) << notice;

    // The check by hand, as the toolbar's Validate config runs it.
    const int state =
        ConfigValidatorHelper::validate(controller->getFirmwareInfo(), controller->getSTDataMgr()->m_model,
                                        nullptr, ConfigValidatorHelper::MODE_SHOW_CHANNELS);
    QuorMsgListCtrl* list = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* found = dynamic_cast<QuorMsgListCtrl*>(top))
            list = found;
    wxString errors;
    if (list)
        for (const QuorMessage& message : list->getMessages())
            if (message.m_type == MSG_ERROR)
                errors += message.m_name + ": " + message.m_message + "\n" + message.m_html + "\n";
    EXPECT_EQ(state, ConfigValidatorMgr::BS_OK) << errors;
    EXPECT_TRUE(errors.empty()) << errors;
}

namespace {
/// The shipped ECU with its fan moved onto the fuel pump's output (page 5, byte 73 to the pump's code).
class CollidingOutputsOnline : public OnlineStart
{
protected:
    CollidingOutputsOnline() : OnlineStart("sim_car")
    {
        loadK7Pages1223(ecu, [](int page, std::vector<unsigned char>& bytes) {
            if (page == 5)
                bytes[73] = bytes[203];
        });
    }
};
} // namespace

// A real conflict is told once, in the check's window, naming the two outputs and where to change them;
// no notice repeats it.
TEST_F(CollidingOutputsOnline, AConflictOfTwoOutputsIsToldOnceWithWhereToChangeIt)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    QDPreferences::SetValue("/general/auto_config_sanity_check", 1L);
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 60000));
    QuorMsgListCtrl* shown = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* list = dynamic_cast<QuorMsgListCtrl*>(top); list && list->IsShown())
                    shown = list;
            return shown != nullptr;
        },
        60000))
        << "the check's window opened";
    runEventLoopFor(1500);
    int windows = 0;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* list = dynamic_cast<QuorMsgListCtrl*>(top); list && list->IsShown())
            ++windows;
    EXPECT_EQ(windows, 1);
    std::vector<QuorMessage> collisions;
    for (const QuorMessage& message : shown->getMessages())
        if (message.m_name == "Channel collisions")
            collisions.push_back(message);
    ASSERT_EQ(collisions.size(), 1u);
    EXPECT_TRUE(collisions[0].m_message.StartsWith("1 pair(s) of outputs share one output"))
        << collisions[0].m_message;
    EXPECT_TRUE(collisions[0].m_message.Contains("Output channels dialog")) << collisions[0].m_message;
    EXPECT_TRUE(collisions[0].m_html.Contains("<b>Fuel pump</b> conflicts with <b>Cooling fan</b>"))
        << collisions[0].m_html;
    EXPECT_TRUE(collisions[0].m_html.Contains("target=\"fuelpump_channel,fan_channel\""))
        << collisions[0].m_html;
    for (const char* notice :
         {"There are too many validation errors.\nPress 'Validate config' button for further details.",
          "The configuration breaks a validation rule.\nPress 'Validate config' button for further details."})
        EXPECT_EQ(InfoWindow::FindShown(notice), nullptr) << "the window tells it; no notice repeats it";
}

namespace {

/// The first start's ECU at 115200 baud, as the tester's k7 ran.
class WriteAnswersOnline : public FirstStartOnline
{
protected:
    WriteAnswersOnline() { ecu.setBaudRate(115200); }

    /// Starts the program and waits until it is online with the ECU's pages read; its configuration
    /// manager, or null (with a failure).
    STDataMgrFacade* startOnlineWithPages()
    {
        if (fillFirstRunRoot().empty())
        {
            ADD_FAILURE() << "no first-run root";
            return nullptr;
        }
        MainFrame* frame = startOnline();
        if (!frame)
            return nullptr;
        const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
        if (!untilOnline(frame, [&](STDataMgrFacade& st) {
                return st.m_online && holding(VeProgramPage, VeCellOffset, vePage[VeCellOffset])(st);
            }))
        {
            ADD_FAILURE() << "the program did not come online on the simulated ECU";
            return nullptr;
        }
        m_ve = MTConfigHelper::getMTConfigData()->getSymbol("veTable");
        if (!m_ve)
            ADD_FAILURE() << "no veTable in the description";
        return m_ve ? manager(frame) : nullptr;
    }

    static bool unsent(const STDataMgrFacade& st)
    {
        return st.getUnsentSymbols().Index("veTable") != wxNOT_FOUND;
    }

    const Symbol* m_ve = nullptr;
};

} // namespace

// Value-box writes of four VE cells, on a line that answers at once and on one paced at the wire's rate
// whose answers reach the program a few bytes at a time: each is confirmed by the ECU's answer, and none
// is taken for unconfirmed, which reads its page back.
TEST_F(WriteAnswersOnline, WritesTheEcuAnswersAreConfirmedByTheirAnswersWithoutAReadBack)
{
    STDataMgrFacade* st = startOnlineWithPages();
    ASSERT_NE(st, nullptr);
    const struct
    {
        const char* line;
        bool paced;
        int value;
    } cases[] = {{"answers at once", false, 40}, {"paced at the line rate, answers in pieces", true, 60}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        ecu.setPaced(c.paced);
        ecu.faults().splitReads = c.paced;
        const int reads = ecu.pageReads();
        for (int col = 0; col < 4; ++col)
            st->editData(*m_ve, VeRow, VeColumn + col, c.value + col);
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                const std::vector<unsigned char> ram = ecu.pageRam(K7VePage1223);
                for (int col = 0; col < 4; ++col)
                    if (ram[VeCellOffset + col] != c.value + col)
                        return false;
                return st->getUnconfirmedWrites().empty();
            },
            30000))
            << "the ECU's RAM: " << int(ecu.pageRam(K7VePage1223)[VeCellOffset])
            << ", unconfirmed: " << st->getUnconfirmedWrites().size();
        EXPECT_EQ(ecu.pageReads(), reads) << "a page was read back for writes the ECU had answered";
        EXPECT_FALSE(unsent(*st));
    }
}

// The cable goes just after the ECU answered a write, pulled by the ECU's side as its answer is out: the
// write is in the ECU, and neither the device copy nor the queue of what waits to be written says else.
TEST_F(WriteAnswersOnline, AWriteAnsweredJustBeforeTheCableGoesIsNotKeptAsUnwritten)
{
    STDataMgrFacade* st = startOnlineWithPages();
    ASSERT_NE(st, nullptr);
    ecu.faults().pullCableAfterWrites = ecu.writesApplied() + 1;
    st->editData(*m_ve, VeRow, VeColumn, 77);
    ASSERT_TRUE(runEventLoopUntil([&] { return !st->m_online; }, 30000)) << "the link was not seen gone";
    ASSERT_EQ(ecu.pageRam(K7VePage1223)[VeCellOffset], 77);
    EXPECT_FALSE(unsent(*st)) << "the answered write is kept as unwritten";
    EXPECT_EQ(st->m_deviceModel->getRawData(VeProgramPage, VeCellOffset), 77);
}

// The ECU takes the byte and falls silent before its answer leaves: without the answer the write stays
// unconfirmed, and is kept as unwritten when the cable goes.
TEST_F(WriteAnswersOnline, AWriteWhoseAnswerNeverCameIsKeptAsUnwrittenWhenTheCableGoes)
{
    STDataMgrFacade* st = startOnlineWithPages();
    ASSERT_NE(st, nullptr);
    const unsigned char before = st->m_deviceModel->getRawData(VeProgramPage, VeCellOffset);
    const int writes = ecu.writesApplied();
    ecu.faults().freezeAtWrites = writes + 1;
    st->editData(*m_ve, VeRow, VeColumn, 77);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.writesApplied() > writes; }, 30000));
    EXPECT_FALSE(st->getUnconfirmedWrites().empty()) << "a write without answer was taken as confirmed";
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !st->m_online; }, 30000)) << "the link was not seen gone";
    EXPECT_TRUE(unsent(*st));
    EXPECT_EQ(st->m_deviceModel->getRawData(VeProgramPage, VeCellOffset), before);
}
