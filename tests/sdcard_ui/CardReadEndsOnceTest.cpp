// The SD card's window reading the simulated ECU's card on a pty, over trigger frames or through the card's
// menu of a firmware without them, when its link goes: the cable pulled for good, pulled and plugged again
// with the same unit or with another, at the read's first request or part-way, for the card's search, a
// log's summary and a save of its logs. Each time the read ends within its bound, told once in one box that
// names the command and the reason, the unit that came takes none of its requests, and the window takes the
// user's buttons again. The card menu's Start, Stop and Erase end the same way, saying whether the ECU took
// the command, when their line goes or the ECU stops answering.
#include "sdcard/ui/SDCardDialog.h"
#include "sdcard/ui/SDCardDirector.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "comm/device/sdcard/SDCardManClients.h"
#include "comm/packets/TriggerFrame.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/QuorContext.h"
#include "config/CommunicationConfig.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "data/STDataModel.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "sdcard/ui/SDCardPanels.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDeletion.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/listctrl.h>
#include <wx/progdlg.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace card_read_ends {

constexpr const char* OtherUnit = "v1.1_u777001";

enum class Cut
{
    ForGood,
    SameUnitBack,
    AnotherUnit,
};

enum class Read
{
    Search,
    Summary,
    Save,
};

struct CutCase
{
    const char* name;
    Read read;
    Cut cut;
    bool partWay;
    /// The card is read through the menu of a firmware without trigger frames.
    bool menu = false;
    /// The line goes while the answer to the first request comes, after more sectors than the log has
    /// (the menu is asked for 60 at once).
    bool inTheAnswer = false;
};

class Boxes : public ErrorPresenterIF
{
public:
    void showError(const wxString&, const wxString& text) override { shown.push_back(text); }
    void userLog(int, const wxString&) override {}
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> shown;
};

class CardCut : public ::testing::TestWithParam<CutCase>
{
protected:
    CardCut() : m_presenting(m_boxes)
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DirHelper::SetPath(DH_WORKDIR, m_dir.path());
        DirHelper::SetPath(DH_ICONS, QUOR_SOURCE_DIR "/resources/graphics/icons");
        DirHelper::SetPath(DH_GRAPHICS, QUOR_SOURCE_DIR "/resources/graphics");
        ConfigHelper2::init();
        K7iniParser parser(&m_description, nullptr);
        parser.parse(QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini", true);
        m_model = std::make_unique<STDataModelSerial>(m_description.getSymbolTable(),
                                                      &m_description.getVEZADescriptor());
        m_info.setSerialNumber(SimK7Ecu::SerialText);
        m_info.setFirmwareVersion("1.1.96");
        QuorContextHelper::setObject("FirmwareInfo", &m_info);
        SDCardDialog::messageBox() = [this](const wxString& text, const wxString&, long) {
            m_boxes.shown.push_back(text);
        };
        SDCardDialog::resultShower() = [this](wxWindow*, const wxString& message, const wxString&) {
            m_results.push_back(message);
        };
        SDStaticInfo::setDirty(true);
        m_card.addBlockLog(30, 69, 0, 1248, 4321);
        m_card.addTriggerLog(400);
        addTestPages(m_ecu);
        m_ecu.setMode(GetParam().menu ? SimK7Ecu::MEGATUNE : SimK7Ecu::TRIGGER_FRAME);
        m_ecu.setBaudRate(57600);
        m_ecu.setPaced(true);
        m_ecu.setTriggerFrameSdCard(&m_card);
        m_ecu.setSdCard(&m_menu);
        DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
        VEZADescriptor* layout = m_descriptor.get();
        hooks.description = [layout](const FirmwareInfo&) { return layout; };
        QuorDeviceController::setHooks(hooks);
        m_config.mode = "SERIAL";
        m_config.port = m_dir.file("ecu");
        m_config.serialBaudrate = 57600;
        m_config.preferredBaudrate = 57600;
        m_config.useFixedBaudrate = true;
        m_config.timeout = 1000;
        // The card is read at the link's own rate: an ECU plugged again answers at the rate it was left at.
        m_config.sdcardBaudrate = 57600;
        ConfigMgrCommunication(ConfigHelper2::getConfig(0)).save(&m_config);
        m_side.Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
                    [this](QuorDeviceControllerEvent& e) { m_events.push_back(e.GetId()); });
        m_side.Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) {
            if (e.GetId() == CommunicationEvent::PORT_CLOSED)
                ++m_portEnds;
        });
        m_side.Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            if (e.GetString() == QuorDeviceController::CommandNotRun)
                ++m_notRun;
        });
    }
    ~CardCut() override
    {
        if (m_dialog)
            EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(m_dialog));
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
        QuorContextHelper::removeObject("FirmwareInfo");
        SDStaticInfo::setDirty(true);
    }
    bool connectedTimes(long times)
    {
        return runEventLoopUntil(
            [&] {
                return std::count(m_events.begin(), m_events.end(), QDC_EVENT_DEVICE_CONNECTED) +
                           std::count(m_events.begin(), m_events.end(), QDC_EVENT_DEVICE_RECONNECTED) >=
                       times;
            },
            60000);
    }
    /// The card's commands the menu took.
    long menuRequests() const { return static_cast<long>(m_menu.count("ms")); }
    long menuBlockReads() const { return static_cast<long>(m_menu.count("msg") + m_menu.count("msG")); }
    long cardRequests() const
    {
        // Through the menu the operation's first request may be the switch into it.
        return GetParam().menu ? m_ecu.bytesReceived() : cardRequestsOf(SimK7Ecu::SerialText);
    }
    long blockReads() const
    {
        return GetParam().menu ? menuBlockReads() : blockReadsOf(SimK7Ecu::SerialText);
    }
    /// The card's block reads and commands the unit took.
    long cardRequestsOf(const std::string& unit) const
    {
        const std::vector<int> types = m_ecu.triggerFrameTypesOf(unit);
        return std::count_if(types.begin(), types.end(), [](int type) {
            return type == TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND ||
                   type == TriggerFrameEx::SD_CMD_STUFFED_TYPE_COMMAND;
        });
    }
    long blockReadsOf(const std::string& unit) const
    {
        const std::vector<int> types = m_ecu.triggerFrameTypesOf(unit);
        return std::count(types.begin(), types.end(), int(TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND));
    }
    size_t logsSaved(const wxString& pattern) const
    {
        wxArrayString found;
        wxDir::GetAllFiles(m_dir.path(), &found, pattern, wxDIR_FILES);
        return found.size();
    }
    void press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_dialog);
        m_dialog->GetEventHandler()->ProcessEvent(click);
    }

    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_configs;
    QuorContextHelper::Scope m_registry;
    TempDir m_dir;
    Boxes m_boxes;
    ErrorPresenter::Scoped m_presenting;
    MTConfigData m_description;
    std::unique_ptr<STDataModelSerial> m_model;
    FirmwareInfo m_info;
    SimSdCard m_card;
    SimSdCardMenu m_menu{m_card};
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    wxEvtHandler m_side;
    std::vector<int> m_events;
    int m_notRun = 0;
    int m_portEnds = 0;
    std::vector<wxString> m_results;
    std::unique_ptr<QuorDeviceController> m_controller;
    SDCardDialog* m_dialog = nullptr;
};

TEST_P(CardCut, EndsOnceInOneBoxThatNamesTheCommandAndWhy)
{
    const CutCase& row = GetParam();
    ASSERT_TRUE(m_ecu.startPty());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_side);
    m_controller->start(m_config, 0);
    ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";

    if (row.read == Read::Search && !row.partWay)
        m_ecu.faults().frozen = true;
    long before = row.partWay ? blockReads() : cardRequests();
    m_dialog = new SDCardDialog(nullptr, &m_info, m_model.get(), &m_description, m_controller.get());
    m_dialog->Show();
    if (row.read != Read::Search)
    {
        ASSERT_TRUE(runEventLoopUntil([&] { return m_dialog->getSearchPanel()->m_state == 2; }, 60000))
            << "the card was not searched";
        SDCardDownloadPanel* panel = m_dialog->getDownloadPanel();
        ASSERT_EQ(panel->m_fileList->GetItemCount(), 2);
        if (row.read == Read::Save)
            for (long i = 0; i < 2; ++i)
                panel->setChecked(i, true);
        else
            panel->m_fileList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        if (!row.partWay && !row.inTheAnswer)
            m_ecu.faults().frozen = true;
        before = row.partWay ? blockReads() : cardRequests();
        press(row.read == Read::Save ? SDP_SAVE : SDP_SUMMARY);
    }
    // Part-way: some blocks answered, into the second log for a save (the menu asks for a whole log of
    // this card at once); else the first request is the one left unanswered.
    const long taken = !row.partWay ? 1 : row.read != Read::Save ? 3 : row.menu ? 2 : 40;
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return (row.partWay ? blockReads() : cardRequests()) >= before + taken; }, 60000))
        << "the card was not read";
    if (row.inTheAnswer)
    {
        const long sent = m_ecu.bytesSent();
        ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.bytesSent() > sent + 40 * 520; }, 60000))
            << "the card's answer did not come";
    }
    // What the menu answers the second log's request with is not finished when the line goes.
    if (row.menu)
        m_ecu.faults().frozen = true;
    m_ecu.pullCable();
    m_ecu.faults().frozen = false;
    const long menuAtCut = menuRequests();
    if (row.cut != Cut::ForGood)
    {
        // The menu's link was stopped for the card: only its port's end tells the loss.
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return row.menu
                           ? m_portEnds > 0
                           : std::count(m_events.begin(), m_events.end(), QDC_EVENT_DEVICE_DISCONNECTED) > 0;
            },
            60000))
            << "the pulled cable was not noticed";
        ASSERT_TRUE(row.cut == Cut::AnotherUnit ? m_ecu.plugCable(OtherUnit) : m_ecu.plugCable());
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        ASSERT_TRUE(connectedTimes(2)) << "the ECU was not connected again";
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_boxes.shown.empty(); }, 30000)) << "the end was not told";
    // Long enough for a further block to be asked for, or a second end to be told.
    runEventLoopFor(1500);

    ASSERT_EQ(m_boxes.shown.size(), 1u)
        << "told " << m_boxes.shown.size() << " times, first: " << m_boxes.shown.front();
    const wxString& told = m_boxes.shown.front();
    const wxString command = row.read == Read::Search ? "Tools > SD Card log > Search SD files"
                             : row.read == Read::Summary
                                 ? "Tools > SD Card log > Search SD files > Create summary"
                                 : "Tools > SD Card log > Search SD files > Save checked files";
    EXPECT_TRUE(told.StartsWith(command + " was not finished: the link to the ECU was lost ") ||
                told.StartsWith(command + " was not finished: another ECU answers now (serial number "
                                          "v1.1_u777001, where v1.1_u482913 was) "))
        << told;
    const wxString kept = row.read == Read::Search    ? "; no list of its logs was made"
                          : row.read == Read::Summary ? "; no summary was made"
                                                      : "";
    const wxString ending =
        row.read != Read::Save ? wxString(row.partWay ? " blocks" : " before the first block was read") + kept
        : row.partWay          ? wxString(" blocks of log 2 of 2; 1 log was saved")
        : row.inTheAnswer      ? wxString(" of 30 blocks of log 1 of 2; nothing was saved")
                               : wxString(" after 0 of 30 blocks of log 1 of 2; nothing was saved");
    EXPECT_TRUE(told.EndsWith(ending)) << told;
    if (row.read == Read::Save)
    {
        // The count is of the log cut short: the blocks done of its blocks, never more. A request of the
        // menu's answers sectors past the log's end, which are none of its blocks.
        unsigned long done = 0;
        unsigned long inAll = 0;
        const wxString after = told.Mid(told.Find(" after ") + 7);
        ASSERT_TRUE(after.BeforeFirst(' ').ToULong(&done)) << told;
        ASSERT_TRUE(after.AfterFirst(' ').StartsWith("of ")) << told;
        ASSERT_TRUE(after.AfterFirst(' ').Mid(3).BeforeFirst(' ').ToULong(&inAll)) << told;
        EXPECT_GT(inAll, 0u) << told;
        EXPECT_LE(done, inAll) << told;
    }
    EXPECT_EQ(m_notRun, 0) << "told not run as well";
    EXPECT_TRUE(m_results.empty()) << "told saved as well: " << m_results.front();
    EXPECT_EQ(cardRequestsOf(OtherUnit), 0) << "the unit that came took the card's requests";
    EXPECT_EQ(menuRequests(), row.menu ? menuAtCut : 0L) << "the card's menu was asked after its line went";
    EXPECT_EQ(m_dialog->getActivity(), 3u) << "the window still waits for the card";
    if (row.read != Read::Search)
        EXPECT_TRUE(m_dialog->getDownloadPanel()->m_summaryButton->IsEnabled()) << "its buttons stay greyed";
    if (row.read == Read::Save)
    {
        EXPECT_TRUE(m_dialog->getDownloadPanel()->m_saveButton->IsEnabled()) << "its buttons stay greyed";
        // What the box says was saved is on the disk, and nothing of the log cut short.
        EXPECT_EQ(logsSaved("*.quorlog"), row.partWay ? 1u : 0u);
        EXPECT_EQ(logsSaved("*.triggerlog"), 0u);
    }
    else
    {
        EXPECT_EQ(m_dialog->getSearchPanel()->m_state, 2u) << "the search goes on showing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CardCut,
    ::testing::Values(
        CutCase{"SearchForGoodAtItsFirstRequest", Read::Search, Cut::ForGood, false},
        CutCase{"SearchForGoodPartWay", Read::Search, Cut::ForGood, true},
        CutCase{"SearchSameUnitBackAtItsFirstRequest", Read::Search, Cut::SameUnitBack, false},
        CutCase{"SearchSameUnitBackPartWay", Read::Search, Cut::SameUnitBack, true},
        CutCase{"SearchAnotherUnitAtItsFirstRequest", Read::Search, Cut::AnotherUnit, false},
        CutCase{"SearchAnotherUnitPartWay", Read::Search, Cut::AnotherUnit, true},
        CutCase{"SummaryForGoodAtItsFirstRequest", Read::Summary, Cut::ForGood, false},
        CutCase{"SummaryForGoodPartWay", Read::Summary, Cut::ForGood, true},
        CutCase{"SummarySameUnitBackAtItsFirstRequest", Read::Summary, Cut::SameUnitBack, false},
        CutCase{"SummarySameUnitBackPartWay", Read::Summary, Cut::SameUnitBack, true},
        CutCase{"SummaryAnotherUnitAtItsFirstRequest", Read::Summary, Cut::AnotherUnit, false},
        CutCase{"SummaryAnotherUnitPartWay", Read::Summary, Cut::AnotherUnit, true},
        CutCase{"SaveForGoodAtItsFirstRequest", Read::Save, Cut::ForGood, false},
        CutCase{"SaveForGoodPartWay", Read::Save, Cut::ForGood, true},
        CutCase{"SaveSameUnitBackAtItsFirstRequest", Read::Save, Cut::SameUnitBack, false},
        CutCase{"SaveSameUnitBackPartWay", Read::Save, Cut::SameUnitBack, true},
        CutCase{"SaveAnotherUnitAtItsFirstRequest", Read::Save, Cut::AnotherUnit, false},
        CutCase{"SaveAnotherUnitPartWay", Read::Save, Cut::AnotherUnit, true},
        CutCase{"MenuSearchForGoodAtItsFirstRequest", Read::Search, Cut::ForGood, false, true},
        CutCase{"MenuSearchForGoodPartWay", Read::Search, Cut::ForGood, true, true},
        CutCase{"MenuSearchSameUnitBackAtItsFirstRequest", Read::Search, Cut::SameUnitBack, false, true},
        CutCase{"MenuSearchSameUnitBackPartWay", Read::Search, Cut::SameUnitBack, true, true},
        CutCase{"MenuSearchAnotherUnitAtItsFirstRequest", Read::Search, Cut::AnotherUnit, false, true},
        CutCase{"MenuSearchAnotherUnitPartWay", Read::Search, Cut::AnotherUnit, true, true},
        CutCase{"MenuSummaryForGoodAtItsFirstRequest", Read::Summary, Cut::ForGood, false, true},
        CutCase{"MenuSummaryForGoodPartWay", Read::Summary, Cut::ForGood, true, true},
        CutCase{"MenuSummarySameUnitBackAtItsFirstRequest", Read::Summary, Cut::SameUnitBack, false, true},
        CutCase{"MenuSummarySameUnitBackPartWay", Read::Summary, Cut::SameUnitBack, true, true},
        CutCase{"MenuSummaryAnotherUnitAtItsFirstRequest", Read::Summary, Cut::AnotherUnit, false, true},
        CutCase{"MenuSummaryAnotherUnitPartWay", Read::Summary, Cut::AnotherUnit, true, true},
        CutCase{"MenuSaveForGoodAtItsFirstRequest", Read::Save, Cut::ForGood, false, true},
        CutCase{"MenuSaveForGoodPartWay", Read::Save, Cut::ForGood, true, true},
        CutCase{"MenuSaveSameUnitBackAtItsFirstRequest", Read::Save, Cut::SameUnitBack, false, true},
        CutCase{"MenuSaveSameUnitBackPartWay", Read::Save, Cut::SameUnitBack, true, true},
        CutCase{"MenuSaveAnotherUnitAtItsFirstRequest", Read::Save, Cut::AnotherUnit, false, true},
        CutCase{"MenuSaveAnotherUnitPartWay", Read::Save, Cut::AnotherUnit, true, true},
        CutCase{"MenuSaveForGoodInItsFirstAnswer", Read::Save, Cut::ForGood, false, true, true},
        CutCase{"MenuSaveSameUnitBackInItsFirstAnswer", Read::Save, Cut::SameUnitBack, false, true, true}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

/// The window's list read from the first ECU's card, then the cable goes over to another ECU, which the
/// link connects while the window stands idle: its Save and Create summary are refused, naming both ECUs,
/// until a Rescan lists the other card.
class CardListOfAnotherEcu : public CardCut
{
};

TEST_P(CardListOfAnotherEcu, SaveAndSummaryAreRefusedUntilARescanAndNothingIsWritten)
{
    ASSERT_TRUE(m_ecu.startPty());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_side);
    m_controller->start(m_config, 0);
    ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";
    m_dialog = new SDCardDialog(nullptr, &m_info, m_model.get(), &m_description, m_controller.get());
    m_dialog->Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_dialog->getSearchPanel()->m_state == 2; }, 60000))
        << "the card was not searched";
    SDCardDownloadPanel* panel = m_dialog->getDownloadPanel();
    ASSERT_EQ(panel->m_fileList->GetItemCount(), 2);

    const unsigned endsBefore = m_controller->linkEnds();
    m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_controller->linkEnds() > endsBefore; }, 60000))
        << "the pulled cable was not noticed";
    ASSERT_TRUE(m_ecu.plugCable(OtherUnit));
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    ASSERT_TRUE(
        runEventLoopUntil([&] { return m_controller->unitOnTheLine() == wxString(OtherUnit); }, 60000))
        << "the link did not connect the other ECU; it names " << m_controller->unitOnTheLine();
    const long menuBefore = menuRequests();
    m_boxes.shown.clear();

    for (long i = 0; i < 2; ++i)
        panel->setChecked(i, true);
    press(SDP_SAVE);
    panel->m_fileList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    press(SDP_SUMMARY);
    // Long enough for a block to be asked for.
    runEventLoopFor(1500);

    const std::string words =
        std::string(" was not run: the list shows the logs on the SD card of the ECU ") +
        SimK7Ecu::SerialText + ", and the ECU " + OtherUnit +
        " answers now.\n\nPress Rescan to list the logs on its card.";
    ASSERT_EQ(m_boxes.shown.size(), 2u);
    EXPECT_EQ(m_boxes.shown[0].ToStdString(),
              "Tools > SD Card log > Search SD files > Save checked files" + words);
    EXPECT_EQ(m_boxes.shown[1].ToStdString(),
              "Tools > SD Card log > Search SD files > Create summary" + words);
    EXPECT_TRUE(m_results.empty()) << "told saved: " << m_results.front();
    EXPECT_EQ(logsSaved("*.quorlog"), 0u);
    EXPECT_EQ(logsSaved("*.triggerlog"), 0u);
    EXPECT_EQ(cardRequestsOf(OtherUnit), 0) << "the other ECU took the card's requests";
    EXPECT_EQ(menuRequests(), menuBefore) << "the other ECU's card menu was asked";
    EXPECT_EQ(m_dialog->getActivity(), 3u);
    EXPECT_TRUE(panel->m_saveButton->IsEnabled()) << "its buttons stay greyed";

    // Listed again, the other ECU's card is its own: its logs are saved (over the trigger-frame link, whose
    // search needs no mode switch of the ECU that came).
    if (GetParam().menu)
        return;
    press(SDP_RESCAN);
    ASSERT_FALSE(panel->IsShown());
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->IsShown(); }, 60000))
        << "the card was not listed again";
    ASSERT_EQ(panel->m_fileList->GetItemCount(), 2);
    panel->setChecked(0, true);
    press(SDP_SAVE);
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_results.empty() || m_boxes.shown.size() > 2; }, 60000))
        << "the save did not end";
    EXPECT_EQ(m_boxes.shown.size(), 2u) << m_boxes.shown.back();
    EXPECT_EQ(logsSaved("*.quorlog"), 1u);
}

INSTANTIATE_TEST_SUITE_P(SdCardSwaps, CardListOfAnotherEcu,
                         ::testing::Values(CutCase{"TriggerFrame", Read::Save, Cut::AnotherUnit, false},
                                           CutCase{"Menu", Read::Save, Cut::AnotherUnit, false, true}),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace card_read_ends

namespace card_command_ends {

using card_read_ends::Boxes;

enum class Command
{
    Start,
    Stop,
    Erase,
};

struct CommandCase
{
    const char* name;
    Command command;
    bool menu;
    /// The ECU stops answering, its line kept, instead of the line going.
    bool silent = false;
};

/// The card's commands of the main window's menu (SDCardDirector) when the line goes under their first
/// request, then comes back with the same unit, or when the ECU stops answering it.
class CardCommandCut : public ::testing::TestWithParam<CommandCase>
{
protected:
    CardCommandCut() : m_presenting(m_boxes)
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DirHelper::SetPath(DH_WORKDIR, m_dir.path());
        ConfigHelper2::init();
        m_info.setSerialNumber(SimK7Ecu::SerialText);
        m_info.setFirmwareVersion("1.1.96");
        QuorContextHelper::setObject("FirmwareInfo", &m_info);
        SDCardDirector::notice() = [this](const wxString&, const wxString& text, unsigned) {
            m_notices.push_back(text);
        };
        SDCardDirector::ask() = [](const wxString&, const wxString&, long) { return int(wxYES); };
        m_card.addBlockLog(4, 69, 0, 1248, 4321);
        addTestPages(m_ecu);
        m_ecu.setMode(GetParam().menu ? SimK7Ecu::MEGATUNE : SimK7Ecu::TRIGGER_FRAME);
        m_ecu.setBaudRate(57600);
        m_ecu.setPaced(true);
        m_ecu.setTriggerFrameSdCard(&m_card);
        m_ecu.setSdCard(&m_menu);
        DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
        VEZADescriptor* layout = m_descriptor.get();
        hooks.description = [layout](const FirmwareInfo&) { return layout; };
        QuorDeviceController::setHooks(hooks);
        m_config.mode = "SERIAL";
        m_config.port = m_dir.file("ecu");
        m_config.serialBaudrate = 57600;
        m_config.preferredBaudrate = 57600;
        m_config.useFixedBaudrate = true;
        m_config.timeout = 1000;
        m_config.sdcardBaudrate = 57600;
        ConfigMgrCommunication(ConfigHelper2::getConfig(0)).save(&m_config);
        m_side.Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
                    [this](QuorDeviceControllerEvent& e) { m_events.push_back(e.GetId()); });
        m_side.Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            if (e.GetString() == QuorDeviceController::CommandNotRun)
                m_notRunFor.push_back(e.GetValues()["command"].GetString());
        });
    }
    ~CardCommandCut() override
    {
        m_director.reset();
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        SDCardDirector::notice() = [](const wxString&, const wxString&, unsigned) {};
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
        QuorContextHelper::removeObject("FirmwareInfo");
    }
    bool connectedTimes(long times)
    {
        return runEventLoopUntil(
            [&] {
                return std::count(m_events.begin(), m_events.end(), QDC_EVENT_DEVICE_CONNECTED) +
                           std::count(m_events.begin(), m_events.end(), QDC_EVENT_DEVICE_RECONNECTED) >=
                       times;
            },
            60000);
    }
    void give(Command command)
    {
        if (command == Command::Start)
            m_director->startLog();
        else if (command == Command::Stop)
            m_director->stopLog();
        else
            m_director->erase();
    }

    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_configs;
    QuorContextHelper::Scope m_registry;
    TempDir m_dir;
    Boxes m_boxes;
    ErrorPresenter::Scoped m_presenting;
    FirmwareInfo m_info;
    SimSdCard m_card;
    SimSdCardMenu m_menu{m_card};
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    wxEvtHandler m_side;
    std::vector<int> m_events;
    std::vector<wxString> m_notices;
    /// The commands the link told not run.
    std::vector<wxString> m_notRunFor;
    std::unique_ptr<QuorDeviceController> m_controller;
    std::unique_ptr<SDCardDirector> m_director;
};

TEST_P(CardCommandCut, EndsOnceInOneBoxThatNamesTheCommandAndWhetherTheEcuTookIt)
{
    const CommandCase& row = GetParam();
    ASSERT_TRUE(m_ecu.startPty());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_side);
    m_controller->start(m_config, 0);
    ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";
    m_director = std::make_unique<SDCardDirector>(nullptr, m_controller.get());
    ASSERT_TRUE(m_director->isReady());

    m_ecu.faults().frozen = true;
    const long before = m_ecu.bytesReceived();
    give(row.command);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.bytesReceived() > before; }, 60000))
        << "nothing reached the line";
    if (!row.silent)
        m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_boxes.shown.empty(); }, 120000)) << "the end was not told";
    m_ecu.faults().frozen = false;
    if (!row.silent)
    {
        ASSERT_TRUE(m_ecu.plugCable());
        ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
        ASSERT_TRUE(connectedTimes(2)) << "the ECU was not connected again";
    }
    // Long enough for a second end to be told.
    runEventLoopFor(1500);

    ASSERT_EQ(m_boxes.shown.size(), 1u)
        << "told " << m_boxes.shown.size() << " times, first: " << m_boxes.shown.front();
    const wxString name = row.command == Command::Start  ? "Tools > SD Card log > Start"
                          : row.command == Command::Stop ? "Tools > SD Card log > Stop"
                                                         : "Tools > SD Card log > Erase";
    const wxString kept = row.command == Command::Start ? "the ECU was not asked to start logging"
                                                        : "whether the ECU took it is not known";
    const wxString why = row.silent ? "the ECU did not answer" : "the link to the ECU was lost";
    EXPECT_EQ(m_boxes.shown.front(), name + " was not finished: " + why + "; " + kept)
        << m_boxes.shown.front();
    EXPECT_TRUE(m_notices.empty()) << "told as well: " << m_notices.front();
    EXPECT_TRUE(!m_director->getProgressDialog() || !m_director->getProgressDialog()->IsShown())
        << "its progress window stays";
    EXPECT_FALSE(m_menu.logging) << "logging started on the unit that came back";
    EXPECT_FALSE(m_card.logs().empty()) << "the card was erased";

    // The card takes a command again.
    m_director = std::make_unique<SDCardDirector>(nullptr, m_controller.get());
    m_director->stopLog();
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_notices.empty(); }, 60000))
        << "the next command did not end";
    EXPECT_EQ(m_notices.front(), "SDCard - Logging stopped");
    EXPECT_EQ(m_boxes.shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cuts, CardCommandCut,
                         ::testing::Values(CommandCase{"MenuStart", Command::Start, true},
                                           CommandCase{"MenuStop", Command::Stop, true},
                                           CommandCase{"MenuErase", Command::Erase, true},
                                           CommandCase{"TriggerFrameStart", Command::Start, false},
                                           CommandCase{"TriggerFrameStop", Command::Stop, false},
                                           CommandCase{"TriggerFrameErase", Command::Erase, false},
                                           CommandCase{"MenuStopUnanswered", Command::Stop, true, true},
                                           CommandCase{"MenuEraseUnanswered", Command::Erase, true, true}),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.name);
                         });

/// The card's commands of the menu on the menu-mode link when the cable goes over to another ECU, with a card
/// of its own, as a command waits to send again: the erase after its wait (the first card keeping its index
/// sector), the start's read of the card's firmware version after the card left it unanswered.
class CardCommandOnAnotherEcu : public CardCommandCut
{
};

TEST_P(CardCommandOnAnotherEcu, SendsNothingAgainToTheOtherAndEndsInOneBoxNamingIt)
{
    const CommandCase& row = GetParam();
    const bool erase = row.command == Command::Erase;
    ASSERT_TRUE(m_ecu.startPty());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_side);
    m_controller->start(m_config, 0);
    ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";
    SimSdCard otherCard;
    otherCard.addBlockLog(12, 69, 0, 1248, 777001);
    SimSdCardMenu otherMenu{otherCard};
    // The start's version read begins with the stop of the card's logging; the erase's status reads are
    // answered as by a card at rest.
    otherMenu.logging = !erase;
    m_menu.keepSector0 = erase;
    CableMovesAtACommand cable(m_ecu, m_menu, otherMenu, card_read_ends::OtherUnit, erase ? "msc" : "msg",
                               erase);
    m_ecu.setSdCard(&cable);
    // The ECU answers from its own card again before the cable goes, whatever ends the case.
    const std::unique_ptr<SimSdCardMenu, std::function<void(SimSdCardMenu*)>> plugged(
        &m_menu, [this](SimSdCardMenu* menu) { m_ecu.setSdCard(menu); });
    const unsigned waitBefore = SDCardK7Logger::defaultEraseWaitMs();
    SDCardK7Logger::defaultEraseWaitMs() = 50;
    m_director = std::make_unique<SDCardDirector>(nullptr, m_controller.get());
    ASSERT_TRUE(m_director->isReady());

    give(row.command);
    const bool told = runEventLoopUntil([&] { return !m_boxes.shown.empty(); }, 120000);
    SDCardK7Logger::defaultEraseWaitMs() = waitBefore;
    ASSERT_TRUE(told) << "the end was not told; the notices: "
                      << (m_notices.empty() ? "" : m_notices.front());
    // The link, given back, reads who answers and connects the other ECU.
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return m_controller->unitOnTheLine() == wxString(card_read_ends::OtherUnit); }, 60000))
        << "the link did not connect the other ECU; it names " << m_controller->unitOnTheLine();

    ASSERT_EQ(m_boxes.shown.size(), 1u)
        << "told " << m_boxes.shown.size() << " times, first: " << m_boxes.shown.front();
    const wxString name = erase ? "Tools > SD Card log > Erase" : "Tools > SD Card log > Start";
    const wxString kept = erase ? "nothing more of it was sent" : "the ECU was not asked to start logging";
    EXPECT_EQ(m_boxes.shown.front().ToStdString(),
              (name + " was not finished: another ECU answers now (serial number " +
               card_read_ends::OtherUnit + ", where " + SimK7Ecu::SerialText + " was); " + kept)
                  .ToStdString());
    EXPECT_TRUE(m_notices.empty()) << "told as well: " << m_notices.front();
    // What only reads the card (the erase's status and index sector) may reach it; nothing that changes it.
    EXPECT_EQ(otherMenu.count("msc") + otherMenu.count("msd") + otherMenu.count("mse"), 0u)
        << "the other ECU's card took a command that changes it";
    EXPECT_EQ(otherMenu.logging, !erase) << "the other ECU's logging was switched";
    EXPECT_EQ(otherCard.logs().size(), 1u) << "the other ECU's card was erased";
    EXPECT_EQ(m_menu.count(erase ? "msc" : "msd"), 1u);
}

// The erase chosen on the first ECU, its question standing open while the cable goes over to another ECU,
// which the link connects: answered Yes, the erase is told not run, and no card command
// reaches the other ECU.
TEST_P(CardCommandOnAnotherEcu, AnEraseWhoseQuestionStoodOpenAsTheCableMovedIsToldNotRun)
{
    if (GetParam().command != Command::Erase)
        GTEST_SKIP() << "only the erase asks first";
    ASSERT_TRUE(m_ecu.startPty());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_side);
    m_controller->start(m_config, 0);
    ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";
    SimSdCard otherCard;
    otherCard.addBlockLog(12, 69, 0, 1248, 777001);
    SimSdCardMenu otherMenu{otherCard};
    const std::unique_ptr<SimSdCardMenu, std::function<void(SimSdCardMenu*)>> plugged(
        &m_menu, [this](SimSdCardMenu* menu) { m_ecu.setSdCard(menu); });
    m_director = std::make_unique<SDCardDirector>(nullptr, m_controller.get());
    bool moved = false;
    SDCardDirector::ask() = [&](const wxString&, const wxString&, long) {
        // The cable pulled, then plugged into the other ECU, which the link connects.
        m_ecu.pullCable();
        const bool lost = runEventLoopUntil([&] { return !m_controller->isConnected(); }, 60000);
        m_ecu.setSdCard(&otherMenu);
        m_ecu.swapEcuBehindTheLine(card_read_ends::OtherUnit);
        moved = lost && m_ecu.plugCable() && pointPortAt(m_dir.file("ecu"), m_ecu) &&
                runEventLoopUntil([&] { return m_controller->unitOnTheLine() == card_read_ends::OtherUnit; },
                                  60000);
        return int(wxYES);
    };

    EXPECT_TRUE(m_director->erase());
    ASSERT_TRUE(moved) << "the link did not connect the other ECU; it names "
                       << m_controller->unitOnTheLine();
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_notRunFor.empty(); }, 30000)) << "nothing was told";
    EXPECT_EQ(m_notRunFor, std::vector<wxString>{"Tools > SD Card log > Erase"});
    EXPECT_EQ(otherMenu.count("ms"), 0u) << "the other ECU's card took " << otherMenu.commands().front();
    EXPECT_EQ(m_menu.count("ms"), 0u);
    EXPECT_EQ(otherCard.logs().size(), 1u) << "the other ECU's card was erased";
    EXPECT_TRUE(m_boxes.shown.empty()) << "told as well: " << m_boxes.shown.front();
    EXPECT_TRUE(m_notices.empty()) << "told as well: " << m_notices.front();
    EXPECT_EQ(m_controller->unitOnTheLine(), wxString(card_read_ends::OtherUnit));
}

// The cable goes over to another ECU while a question of the command stands open, the port kept and nothing
// read of who answers meanwhile (the erase's question; before a start's own command, the question after the
// card's firmware version was read, the link stopped): answered Yes, the command's first byte goes only once
// the ECU told its serial number, and the other ECU's card takes nothing.
TEST_P(CardCommandOnAnotherEcu, AQuestionStandingOpenAsTheCableMovedHasTheCommandAskWhoAnswersFirst)
{
    const bool erase = GetParam().command == Command::Erase;
    ASSERT_TRUE(m_ecu.startPty());
    ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu));
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_side);
    m_controller->start(m_config, 0);
    ASSERT_TRUE(connectedTimes(1)) << "the ECU was not connected";
    SimSdCard otherCard;
    otherCard.addBlockLog(12, 69, 0, 1248, 777001);
    SimSdCardMenu otherMenu{otherCard};
    const std::unique_ptr<SimSdCardMenu, std::function<void(SimSdCardMenu*)>> plugged(
        &m_menu, [this](SimSdCardMenu* menu) { m_ecu.setSdCard(menu); });
    // Without the ECU's firmware known, the start asks whether to go on.
    if (!erase)
        QuorContextHelper::removeObject("FirmwareInfo");
    m_director = std::make_unique<SDCardDirector>(nullptr, m_controller.get());
    ASSERT_TRUE(m_director->isReady());
    unsigned asked = 0;
    SDCardDirector::ask() = [&](const wxString&, const wxString&, long) {
        ++asked;
        m_ecu.setSdCard(&otherMenu);
        m_ecu.swapEcuBehindTheLine(card_read_ends::OtherUnit);
        return int(wxYES);
    };

    give(GetParam().command);
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_boxes.shown.empty() || !m_notices.empty(); }, 120000))
        << "the end was not told";
    EXPECT_EQ(asked, 1u);
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return m_controller->unitOnTheLine() == wxString(card_read_ends::OtherUnit); }, 60000))
        << "the link did not connect the other ECU; it names " << m_controller->unitOnTheLine();

    EXPECT_TRUE(m_notices.empty()) << "told as done: " << m_notices.front();
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    const wxString name = erase ? "Tools > SD Card log > Erase" : "Tools > SD Card log > Start";
    const wxString kept = erase ? "nothing more of it was sent" : "the ECU was not asked to start logging";
    EXPECT_EQ(m_boxes.shown.front().ToStdString(),
              (name + " was not finished: another ECU answers now (serial number " +
               card_read_ends::OtherUnit + ", where " + SimK7Ecu::SerialText + " was); " + kept)
                  .ToStdString());
    EXPECT_EQ(otherMenu.count("ms"), 0u) << "the other ECU's card took " << otherMenu.commands().front();
    EXPECT_FALSE(otherMenu.logging) << "logging started on the other ECU";
    EXPECT_EQ(otherCard.logs().size(), 1u) << "the other ECU's card was erased";
    EXPECT_EQ(m_menu.count("msc") + m_menu.count("mse"), 0u);
}

INSTANTIATE_TEST_SUITE_P(SdCardSwaps, CardCommandOnAnotherEcu,
                         ::testing::Values(CommandCase{"MenuEraseRepeatedAfterItsWait", Command::Erase, true},
                                           CommandCase{"MenuStartsVersionReadAgain", Command::Start, true}),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace card_command_ends
