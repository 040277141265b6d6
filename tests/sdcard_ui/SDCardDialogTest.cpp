// The SD-card dialog for real: on card image files and on the simulated ECU's card over a pty in Man
// mode at the card rate and in trigger-frame mode with the link kept up. Search, summary, saving ticked logs
// as block and trigger logs that the log reader reads back with the configuration pages, the saved-log store
// greying them at the next look, cancel mid-download; the panels' texts; the logging director.
#include "sdcard/ui/SDCardDialog.h"
#include "canvas/bcMessageDialog.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/SDCardControllerTF.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "comm/device/sdcard/SDCardManClients.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "common/ui/AccessibleText.h"
#include "config/ConfigHelper2.h"
#include "data/STDataModel.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "sdcard/SDCardSavedLogManager.h"
#include "sdcard/SDImageHandler.h"
#include "sdcard/ui/SDCardDirector.h"
#include "sdcard/ui/SDCardPanels.h"
#include "sdcard/ui/SDCardSaveDialog.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/support/BlockLogReadBack.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyDeviceController.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>

namespace {

/// The director's own question, as the program asks it (the tests below replace it to answer at once).
const std::function<int(const wxString&, const wxString&, long)> s_programAsk = SDCardDirector::ask();

/// A box as a screen reader found it on the accessibility bus.
struct BusBox
{
    // The hook path of BusAnswerer fills just these two, role and caption; labels and buttons are
    // then empty, which sets such an entry apart from a box read off the bus.
    wxString role, caption;
    std::vector<wxString> labels, buttons;
};

/// Reads every message box that shows off the accessibility bus and answers it with its "Yes" button
/// there, as a screen reader's user does. Another kind of box is noted and answered No.
class BusAnswerer : public wxModalDialogHook
{
public:
    // Answering runs from a timer because the code that shows a box is stuck inside ShowModal
    // until the box ends. The box's own modal loop still delivers timer events, so the handler can
    // read and press the box from within.
    BusAnswerer()
    {
        Register();
        m_poll.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows)
            {
                auto* box = dynamic_cast<bcMessageDialog*>(window);
                // A box that is not yet modal or not yet on screen is left for a later tick, 50 ms
                // on. Ending it before its modal loop runs would not answer it.
                if (!box || !box->IsModal() || !box->IsShownOnScreen() || answered(box))
                    continue;
                // Noted before the press, so a box that is still up at the next tick is neither
                // recorded nor pressed a second time.
                m_answered.emplace_back(box);
                seen.push_back({AccessibleText::GetRoleName(box), AccessibleText::GetName(box),
                                AccessibleText::LabelTexts(box), AccessibleText::PushButtonNames(box)});
                // An empty result from the press ends the box with Cancel instead, so ShowModal
                // returns and the test goes on to fail on its checks rather than hang.
                if (AccessibleText::PressPushButton(box, "Yes").empty())
                    box->EndModal(wxID_CANCEL);
            }
        });
        m_poll.Start(50);
    }
    ~BusAnswerer() override { Unregister(); }
    std::vector<BusBox> seen;

protected:
    // wxWidgets calls this before a modal dialog is shown. wxID_NONE lets the dialog appear as
    // usual, which the polling needs; another value becomes the result of ShowModal and the dialog
    // does not appear. That keeps a stray native dialog from blocking the run.
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<bcMessageDialog*>(dialog))
            return wxID_NONE;
        seen.push_back({"not the program's own box", dialog->GetTitle(), {}, {}});
        return wxID_NO;
    }
    void Exit(wxDialog*) override {}

private:
    // Weak references are compared, not plain pointers: a destroyed box turns its entry to null,
    // so a later box that happens to get the same address still counts as new.
    bool answered(wxWindow* box) const
    {
        return std::any_of(m_answered.begin(), m_answered.end(),
                           [box](const wxWeakRef<wxWindow>& held) { return held.get() == box; });
    }
    wxTimer m_poll;
    std::vector<wxWeakRef<wxWindow>> m_answered;
};

// The fixture the card tests share: a temporary working directory, the parsed ECU description, an
// identity for the connected ECU, and a simulated card with two logs. Boxes and results are
// recorded instead of shown, so a test reads them as plain vectors and can wait on them.
struct Rig
{
    // The directories are set before the configuration is initialised, and the description is
    // parsed before the model is built, because the model is given the symbol table and descriptor
    // that the parser fills.
    Rig()
    {
        DirHelper::SetPath(DH_WORKDIR, dir.path());
        DirHelper::SetPath(DH_CONFIG, dir.path());
        DirHelper::SetPath(DH_ICONS, QUOR_SOURCE_DIR "/resources/graphics/icons");
        DirHelper::SetPath(DH_GRAPHICS, QUOR_SOURCE_DIR "/resources/graphics");
        ConfigHelper2::init();
        dir.write("v7azu.cfg", "");
        K7iniParser parser(&description, nullptr);
        parser.parse(QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini", true);
        model = std::make_unique<STDataModelSerial>(description.getSymbolTable(),
                                                    &description.getVEZADescriptor());
        info.setSerialNumber("v7.1_u000001");
        info.setFirmwareVersion("1.1.96");
        // Registered by address. The destructor takes the entry out again in its body, which runs
        // before the members are destroyed, so the registry does not keep a pointer to a dead
        // object.
        QuorContextHelper::setObject("FirmwareInfo", &info);
        // The hook is static, so it is shared by all dialogs in the process; each new Rig points
        // it at its own vector. Because it returns at once, a test sees the text without a modal
        // loop in between.
        SDCardDialog::messageBox() = [this](const wxString& text, const wxString&, long) {
            boxes.push_back(text);
        };
        SDCardDialog::resultShower() = [this](wxWindow*, const wxString& message, const wxString&) {
            results.push_back(message);
        };
        // The order matters: checkSavedLogs takes log 0 as the block log and log 1 as the trigger
        // log. Tests that need more logs add them after these two.
        card.addBlockLog(30, 69, 0, 1248, 4321);
        card.addTriggerLog(120);
    }
    ~Rig() { QuorContextHelper::removeObject("FirmwareInfo"); }

    // Returns full paths from the top level of the temporary directory, without descending into
    // subdirectories. Directory order is up to the file system, so the list is sorted to make
    // indexing repeatable.
    wxArrayString logs(const wxString& pattern) const
    {
        wxArrayString found;
        wxDir::GetAllFiles(dir.path(), &found, pattern, wxDIR_FILES);
        found.Sort();
        return found;
    }
    // Search runs in the background of the event loop, so tests wait on this before they touch the
    // download list. State 2 is the value they treat as a finished search.
    bool searched(SDCardDialog& dialog) const { return dialog.getSearchPanel()->m_state == 2; }
    void tickAll(SDCardDialog& dialog)
    {
        for (long i = 0; i < dialog.getDownloadPanel()->m_fileList->GetItemCount(); ++i)
            dialog.getDownloadPanel()->setChecked(i, true);
    }
    // ProcessEvent runs the handler before it returns, so whatever the handler does directly, such
    // as reporting that nothing is ticked, can be checked on the next line. Work that goes on in
    // the background still needs runEventLoopUntil. The button's enabled state plays no part here.
    void click(SDCardDialog& dialog, int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(&dialog);
        dialog.GetEventHandler()->ProcessEvent(event);
    }

    // Declared first and so destroyed last, after the members that were set up with paths inside
    // it.
    TempDir dir;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope configs;
    QuorContextHelper::Scope registry;
    // Must stay above the model, which is built with addresses inside it; members are destroyed in
    // reverse order, so the model goes first.
    MTConfigData description;
    std::unique_ptr<STDataModelSerial> model;
    FirmwareInfo info;
    SimSdCard card;
    // Texts from messageBox land here, the closing message of a save in the next vector. Tests use
    // the first entry in either as the sign that a step has ended.
    std::vector<wxString> boxes;
    std::vector<wxString> results;
};

/// What both saved logs of the rig's card must hold: identity, pages, one realtime packet per record.
void checkSavedLogs(const Rig& rig)
{
    const wxArrayString blocks = rig.logs("*.quorlog");
    const wxArrayString triggers = rig.logs("*.triggerlog");
    // Two logs give three files: the block log becomes one quorlog, while the trigger log is
    // written both as a quorlog and as a triggerlog.
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_EQ(triggers.size(), 1u);
    const SimSdCard::Log records = rig.card.logs()[0];
    const SimSdCard::Log frames = rig.card.logs()[1];
    for (const wxString& path : blocks)
    {
        StringHash header;
        const std::vector<VEZAPacket> packets = blockLogPackets(path, &header);
        // The files are told apart by name, not by their place in the list, since the sorted order
        // depends on the names.
        const bool trigger = path.Contains("v7.1_u054321-002-");
        size_t pages = 0, realtime = 0, eeprom = 0, gps = 0, firstRealtime = 0;
        for (size_t i = 0; i < packets.size(); ++i)
        {
            const VEZAPacket& p = packets[i];
            if (p.getType() == 5 || p.getType() == 13 || p.getType() == 14)
                ++pages;
            else if (p.getType() == 160)
            {
                ++eeprom;
                EXPECT_EQ(realtime, 0u) << "the EEPROM comes before the first sample";
            }
            else if (p.getType() == 7 && p.getSubType() == 32)
                ++gps;
            else if (p.getType() == 7 && p.getSubType() == 1)
            {
                // The count goes up before the lookup, so it is one ahead of the index: at the
                // third sample it is 3 and the body is compared with record 2.
                if (realtime++ == 0)
                    firstRealtime = i;
                const SimSdCard::Bytes& body =
                    trigger ? frames.records[realtime - 1] : records.records[realtime - 1];
                // The record body starts at byte 3 of the packet. The size is asserted first so
                // that the comparison cannot read past the packet's end.
                ASSERT_GE(p.size(), body.size() + 3);
                EXPECT_TRUE(std::equal(body.begin(), body.end(), p.data() + 3)) << path << " " << realtime;
            }
        }
        EXPECT_GT(pages, 0u) << path;
        // With n pages the first sample can be at index n at the earliest if the pages come first.
        // With 4 pages, at indices 0 to 3, a first sample at index 3 or below would fail.
        EXPECT_GT(firstRealtime, pages - 1);
        if (trigger)
        {
            // The two kinds take their identity from different places. A trigger log carries the
            // serial number of the simulated card's own ECU, whereas a block log gets the one from
            // the FirmwareInfo the rig handed to the dialog.
            EXPECT_EQ(header["SerialNumber"], SimSdCard::serialText());
            EXPECT_EQ(header["Version"], "1.1.96");
            EXPECT_EQ(realtime, frames.records.size());
            EXPECT_EQ(eeprom, 22u);
            EXPECT_EQ(gps, frames.gpsFrames.size());
        }
        else
        {
            EXPECT_EQ(header["SerialNumber"], "v7.1_u000001");
            EXPECT_EQ(realtime, records.records.size());
            EXPECT_EQ(eeprom, 0u);
        }
    }
    const std::string trigger = TempDir::read(triggers[0]);
    SimSdCard::Bytes bytes;
    // Both start and end belong to the log. Sectors 10 to 12 are three sectors of 512 bytes, so
    // the file must hold 512 + 1536 = 2048 bytes.
    for (unsigned s = frames.start; s <= frames.end; ++s)
    {
        const SimSdCard::Bytes one = rig.card.sector(s);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    ASSERT_EQ(trigger.size(), 512 + bytes.size());
    // The card's sectors must follow unchanged after the first 512 bytes of the file. Those
    // leading 512 bytes are not compared here.
    EXPECT_EQ(memcmp(trigger.data() + 512, bytes.data(), bytes.size()), 0);
}

} // namespace

TEST(SDCardDialog, ACardImageIsListedSummarisedSavedAndGreyedTheNextTime)
{
    Rig rig;
    for (int i = 0; i < 3; ++i)
        rig.card.addBlockLog(5); // five logs give the card an identity
    const wxString image = rig.dir.file("card.raw");
    ASSERT_TRUE(rig.card.writeImage(image.ToStdString()));
    {
        // This dialog lives in its own block, so it is destroyed before the second one opens. The
        // greying checked further down therefore has to come from what was stored, not from the
        // dialog's memory.
        SDCardDialog dialog(nullptr, &rig.info, rig.model.get(), &rig.description, new SDImageHandler(image));
        dialog.Show();
        ASSERT_TRUE(runEventLoopUntil([&] { return rig.searched(dialog); }, 10000));
        SDCardDownloadPanel* panel = dialog.getDownloadPanel();
        ASSERT_TRUE(panel->IsShown());
        ASSERT_EQ(panel->m_fileList->GetItemCount(), 5);
        EXPECT_EQ(panel->m_fileList->GetItemText(0), "1. 00:21[1]");
        EXPECT_TRUE(panel->m_fileList->GetItemText(1).StartsWith("2. ~"));
        EXPECT_FALSE(panel->m_rescanButton->IsEnabled()) << "an image is not rescanned";

        // The summary of the highlighted log.
        panel->m_fileList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        panel->m_blockCountCtrl->SetValue("50");
        rig.click(dialog, SDP_SUMMARY);
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return dialog.getActivity() == 3 && panel->m_summaryGrid->GetNumberRows() > 0; }, 10000));
        // Stays false both when the row is missing and when it reads "not present", so either case
        // fails the check.
        bool gps = false;
        for (int row = 0; row < panel->m_summaryGrid->GetNumberRows(); ++row)
            if (panel->m_summaryGrid->GetCellValue(row, 0) == "GPS DateTime")
                gps = panel->m_summaryGrid->GetCellValue(row, 1) != "not present";
        EXPECT_TRUE(gps);

        // Nothing ticked; then the first two ticked, saved in reverse order.
        rig.click(dialog, SDP_SAVE);
        EXPECT_EQ(rig.boxes, std::vector<wxString>({"No files were selected"}));
        panel->setChecked(0, true);
        panel->setChecked(1, true);
        // Saving backwards must not change which file belongs to which log: checkSavedLogs looks
        // for the trigger log under the same "-002-" name as in the tests that leave this box
        // alone.
        panel->m_reverseOrderBox->SetValue(true);
        rig.click(dialog, SDP_SAVE);
        ASSERT_TRUE(runEventLoopUntil([&] { return !rig.results.empty(); }, 20000));
        // The message counts logs, not files; the trigger log's second file is not included.
        EXPECT_EQ(rig.results[0], "2 logs have been created");
        // A finished save clears the tick, so pressing Save again does not write the same log
        // twice.
        EXPECT_FALSE(panel->isChecked(0));
        checkSavedLogs(rig);
        dialog.Close(true);
    }
    // The same card again: both saved logs are greyed, the others not.
    SDCardDialog again(nullptr, &rig.info, rig.model.get(), &rig.description, new SDImageHandler(image));
    again.Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return rig.searched(again); }, 10000));
    SDCardDownloadPanel* panel = again.getDownloadPanel();
    EXPECT_TRUE(panel->isGreyed(0));
    EXPECT_TRUE(panel->isGreyed(1));
    EXPECT_FALSE(panel->isGreyed(2));
    again.Close(true);
}

// The window's Close and its window close given while a box of its own is up (a press that reached the
// window under the box): the window stays open, its loop running, and closes when asked after the box.
TEST(SDCardDialog, ClosedInsideABoxOfItsOwnItStaysOpenUntilTheBoxIsAnswered)
{
    Rig rig;
    for (int i = 0; i < 3; ++i)
        rig.card.addBlockLog(5);
    const wxString image = rig.dir.file("card.raw");
    ASSERT_TRUE(rig.card.writeImage(image.ToStdString()));
    SDCardDialog dialog(nullptr, &rig.info, rig.model.get(), &rig.description, new SDImageHandler(image));
    // Each box of the window's own, as the user sees it: the window's closes come while it is up.
    std::vector<wxString> openUnder;
    // Tries both ways out, the Close button and an unforced window close, while a box is
    // supposedly up. The box's text is noted just when the window has survived both, so openUnder
    // lists the boxes that passed.
    auto closeInside = [&](const wxString& box) {
        rig.click(dialog, SDP_CLOSE);
        dialog.Close();
        if (dialog.IsModal() && dialog.IsShown())
            openUnder.push_back(box);
    };
    // Replaces the recorder the Rig installed, so it has to come after the Rig is built. It still
    // records the text, then plays the early close from inside the call.
    SDCardDialog::messageBox() = [&](const wxString& text, const wxString&, long) {
        rig.boxes.push_back(text);
        closeInside(text);
    };
    SDCardDialog::resultShower() = [&](wxWindow*, const wxString& message, const wxString&) {
        rig.results.push_back(message);
        closeInside(message);
    };
    bool openAfterBoth = false;
    // ShowModal blocks, so the whole script is queued beforehand and runs once the modal loop is
    // turning. Nested calls to runEventLoopUntil keep the search and the save moving meanwhile.
    dialog.CallAfter([&] {
        if (runEventLoopUntil([&] { return rig.searched(dialog); }, 10000))
        {
            // Nothing is ticked yet, so this first press brings up the "No files were selected"
            // box; the second press, with one log ticked, leads to the result message.
            rig.click(dialog, SDP_SAVE);
            dialog.getDownloadPanel()->setChecked(0, true);
            rig.click(dialog, SDP_SAVE);
            // Also stops when the dialog is no longer modal, so a window that closed too early
            // ends the wait at once instead of running out the full time.
            runEventLoopUntil([&] { return !rig.results.empty() || !dialog.IsModal(); }, 20000);
            openAfterBoth = dialog.IsModal() && dialog.IsShown();
        }
        // Runs even when the search timed out, because ShowModal below returns only after the
        // dialog is closed. If an earlier close did get through, there is nothing left to press.
        if (dialog.IsModal())
            rig.click(dialog, SDP_CLOSE);
    });
    EXPECT_EQ(dialog.ShowModal(), 0);
    EXPECT_EQ(rig.boxes, std::vector<wxString>({"No files were selected"}));
    EXPECT_EQ(rig.results, std::vector<wxString>({"1 log has been created"}));
    // Both boxes must appear, in order. A window closed under the first would be missing from the
    // list even if the texts themselves were recorded.
    EXPECT_EQ(openUnder, std::vector<wxString>({"No files were selected", "1 log has been created"}));
    EXPECT_TRUE(openAfterBoth) << "the window was closed from inside a box of its own";
    EXPECT_FALSE(dialog.IsShown()) << "its Close after the boxes closes it";
}

TEST(SDCardDialog, TheLiveCardInManModeOverThePty)
{
    Rig rig;
    SimSdCardMenu menu(rig.card);
    SimK7Ecu ecu;
    ecu.setBaudRate(115200);
    ecu.setMode(SimK7Ecu::MAN);
    ecu.setSdCard(&menu);
    ASSERT_TRUE(ecu.startPty()); // paced at the line rate
    PtyDeviceController device(ecu.slavePath(), ECUInfo::MODE_MAN);
    {
        SDCardDialog dialog(nullptr, &rig.info, rig.model.get(), &rig.description, &device);
        dialog.Show();
        ASSERT_TRUE(runEventLoopUntil([&] { return rig.searched(dialog); }, 60000));
        SDCardDownloadPanel* panel = dialog.getDownloadPanel();
        ASSERT_EQ(panel->m_fileList->GetItemCount(), 2);
        EXPECT_TRUE(panel->m_rescanButton->IsEnabled());

        // Cancel mid-download: aborted, nothing written, nothing recorded. Once the first sector is
        // asked for, the ECU holds its answers until the cancel is in, so that a loaded machine cannot
        // let the download end first; the rest then reaches a client that has given up on it.
        panel->setChecked(1, true);
        rig.click(dialog, SDP_SAVE);
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                // The condition has a side effect: the same check that first sees the command
                // freezes the ECU, so no further turn of the event loop lies between noticing the
                // download and holding it.
                if (menu.count("msG") == 0)
                    return false;
                ecu.faults().frozen = true;
                return true;
            },
            20000));
        rig.click(dialog, SDP_CANCEL);
        ASSERT_TRUE(runEventLoopUntil([&] { return !rig.boxes.empty(); }, 20000));
        // Released before the next save, which uses the same link. That save must then give
        // complete files although late answers from the cancelled one may still arrive.
        ecu.faults().frozen = false;
        EXPECT_EQ(rig.boxes[0], "Process aborted");
        EXPECT_TRUE(rig.logs("*.quorlog").empty());
        EXPECT_TRUE(panel->m_saveButton->IsEnabled());

        rig.tickAll(dialog);
        rig.click(dialog, SDP_SAVE);
        // The cancel was reported through boxes, so results is still empty here and its first
        // entry belongs to this save.
        ASSERT_TRUE(runEventLoopUntil([&] { return !rig.results.empty(); }, 60000));
        EXPECT_EQ(rig.results[0], "2 logs have been created");
        checkSavedLogs(rig);
        dialog.Close(true);
    }
    EXPECT_GE(device.resumes, 1) << "the link is given back";
    // Two logs give the card no identity: nothing is greyed, and the store holds nothing.
    wxArrayInt first;
    // The saved-log store is opened with the start sectors of the logs on the card, the same list
    // from which it would recognise the card again.
    for (const SimSdCard::Log& log : rig.card.logs())
        first.Add(static_cast<int>(log.start));
    EXPECT_TRUE(SDCardSavedLogManager(first).getSavedIds()->empty());
}

TEST(SDCardPanels, TextsOfTheListTheTimesAndTheSummary)
{
    // Covers the text functions without a dialog or an ECU. List entries count from 1 while the
    // index counts from 0, a trigger log gets a "~" before its time, and the data type stands in
    // brackets.
    MMCFilesDesc first;
    first.m_timeLength = 0;
    first.m_dataType = 1;
    MMCFilesDesc third;
    third.m_timeLength = 3725;
    third.m_dataType = 2;
    third.m_isTriggerLog = true;
    EXPECT_EQ(SDCardDownloadPanel::itemText(0, first), "1. 00:00[1]");
    // The list shows minutes without hours: 3725 s is 62 min 5 s. durationText does split off
    // hours, so 3661 s becomes 1:01:01 and 7322 s becomes 2:02:02.
    EXPECT_EQ(SDCardDownloadPanel::itemText(2, third), "3. ~62:05[2]");
    EXPECT_EQ(SDCardDownloadPanel::durationText(59), "00:59");
    EXPECT_EQ(SDCardDownloadPanel::durationText(3661), "1:01:01");
    EXPECT_EQ(SDCardDownloadPanel::durationText(7322), "2:02:02");
    EXPECT_EQ(SDCardDownloadPanel::valueText("AVG RPM", 12.3456), "12.3");
    // Cut off after one decimal, not rounded: 12.39 stays 12.3 where rounding would give 12.4.
    EXPECT_EQ(SDCardDownloadPanel::valueText("AVG RPM", 12.39), "12.3");
    EXPECT_EQ(SDCardDownloadPanel::valueText("Max RPM", 7L), "7");
    EXPECT_EQ(SDCardDownloadPanel::valueText("FW version", wxString("1.1.96 (0)")), "1.1.96 (0)");
    // Text that is not a time passes through unchanged. A real time is taken as UTC and shifted,
    // so 10:20:30 in GMT+2 reads 12:20:30, with the line break between date and time kept.
    EXPECT_EQ(SDCardDownloadPanel::gpsInZone("not present", wxDateTime::GMT2), "not present");
    EXPECT_EQ(SDCardDownloadPanel::gpsInZone("05/03/2014\n10:20:30", wxDateTime::GMT2),
              "05/03/2014\n12:20:30");
    EXPECT_EQ(SDCardDownloadPanel::gpsInZone("05/03/2014\n10:20:30", wxDateTime::GMT0),
              "05/03/2014\n10:20:30");
    EXPECT_EQ(SDCardSearchPanel::resultText(-41),
              "Error while communicating with the ECU.\nCheck cables and/or the SD Card in the ECU");
    EXPECT_EQ(SDCardSearchPanel::resultText(-5), "Unknown error");

    wxFrame frame(nullptr, wxID_ANY, "host");
    SDCardDownloadPanel panel(&frame);
    panel.disableRefreshButton();
    panel.enableButtons(true);
    // Disabling the rescan button lasts: enabling the buttons afterwards brings back Save but
    // leaves rescan off, as an image needs.
    EXPECT_FALSE(panel.m_rescanButton->IsEnabled());
    EXPECT_TRUE(panel.m_saveButton->IsEnabled());
    wxVariantHash summary;
    summary["AVG RPM"] = 1234.5678;
    summary["#debug_datatype"] = 2L;
    summary["GPS DateTime"] = wxString("05/03/2014\n10:20:30");
    panel.showSummary(summary);
    // Three values went in and two rows are expected, so one entry must be held back from the
    // grid.
    EXPECT_EQ(panel.m_summaryGrid->GetNumberRows(), 2);
}

TEST(SDCardDirector, StartsAskingOnlyWhenVersionsDifferStopsAndErases)
{
    Rig rig;
    SimSdCardMenu menu(rig.card);
    SimK7Ecu ecu;
    ecu.setBaudRate(115200);
    ecu.setMode(SimK7Ecu::MAN);
    ecu.setPaced(false);
    ecu.setSdCard(&menu);
    ASSERT_TRUE(ecu.startPty());
    PtyDeviceController device(ecu.slavePath(), ECUInfo::MODE_MAN);
    std::vector<wxString> notices, questions;
    SDCardDirector::notice() = [&](const wxString&, const wxString& text, unsigned) {
        notices.push_back(text);
    };
    // Captured by reference, so changing it later changes what the director hears at its next
    // question.
    int answer = wxNO;
    SDCardDirector::ask() = [&](const wxString& text, const wxString&, long) {
        questions.push_back(text);
        return answer;
    };
    SDCardDirector director(nullptr, &device);
    ASSERT_TRUE(director.isReady());

    // The card's header says 1.1.96 (10196), the ECU runs 1.1.96 (code 1248): they differ, so the
    // director asks; No starts nothing and gives the link back.
    director.startLog();
    ASSERT_TRUE(runEventLoopUntil([&] { return !questions.empty(); }, 20000));
    // The absence of a command can be shown only by waiting: the loop runs on for a while so that
    // a start sent by mistake would reach the simulated ECU and be counted.
    runEventLoopFor(300);
    EXPECT_EQ(menu.count("mse"), 0u);
    EXPECT_GE(device.resumes, 1);

    // A card written by this firmware starts without a question.
    SimSdCard::Bytes index = rig.card.sector(0);
    // The firmware code sits in bytes 4 and 5, high byte first: 1248 is 0x04E0, so 0x04 and 0xE0
    // are written.
    index[4] = static_cast<uint8_t>(1248 >> 8), index[5] = static_cast<uint8_t>(1248 & 0xFF);
    rig.card.setSector(0, index);
    // Emptied so that the check below speaks of the second start alone.
    questions.clear();
    director.startLog();
    ASSERT_TRUE(runEventLoopUntil([&] { return !notices.empty(); }, 30000));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(notices.back(), "SDCard - Logging started");
    EXPECT_TRUE(menu.logging);

    director.stopLog();
    // Notices are counted rather than cleared: the start gave the first, this stop the second and
    // the erase further down the third. An unexpected extra notice would upset the count.
    ASSERT_TRUE(runEventLoopUntil([&] { return notices.size() == 2; }, 20000));
    EXPECT_EQ(notices.back(), "SDCard - Logging stopped");

    // Erase asks first: No leaves the card as it is and sends the ECU nothing.
    questions.clear();
    director.erase();
    // Checked right after the call, without running the loop, since erase asks before it returns.
    // startLog differs: its question comes later, so the test has to wait for it.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].StartsWith("Erase every log")) << questions[0];
    runEventLoopFor(300);
    EXPECT_EQ(menu.count("msc"), 0u);
    EXPECT_FALSE(rig.card.logs().empty());

    answer = wxYES;
    // A static setting shared with later tests, shortened so that the erase ends quickly and set
    // back to 10000 afterwards.
    SDCardK7Logger::defaultEraseWaitMs() = 50;
    director.erase();
    ASSERT_TRUE(runEventLoopUntil([&] { return notices.size() == 3; }, 20000));
    SDCardK7Logger::defaultEraseWaitMs() = 10000;
    EXPECT_EQ(notices.back(), "SDCard - SDCard empty");
    EXPECT_TRUE(rig.card.logs().empty());
}

TEST(SDCardSaveDialog, SavesAnImageOfACardGivenAsADevice)
{
    Rig rig;
    DirHelper::SetPath(DH_WORKDIR_BASE, rig.dir.path());
    const wxString device = rig.dir.file("sdz");
    ASSERT_TRUE(rig.card.writeImage(device.ToStdString(), 600));
    // Both paths point to files that do not exist, so no real drive of the machine running the
    // test gets into the list and it starts empty.
    SDCardSaveDialog dialog(nullptr, rig.dir.file("no-sys"), rig.dir.file("no-mounts"));
    EXPECT_EQ(dialog.m_deviceBox->GetCount(), 0u);
    wxCommandEvent click;
    dialog.OnSaveImg(click);
    EXPECT_EQ(rig.boxes, std::vector<wxString>({"No device has been selected"}));
    // A file of plain text comes first in the list, so detection has to look at the content and
    // move on to entry 1 instead of taking the first entry.
    dialog.addDevice(rig.dir.write("plain", std::string(1024, 'x')), "plain");
    dialog.addDevice(device, "card");
    dialog.OnDetectSD(click);
    EXPECT_EQ(dialog.m_deviceBox->GetSelection(), 1);
    EXPECT_TRUE(dialog.m_messages->GetValue().Contains("Valid QUORlogs on: card"));

    int result = -1;
    dialog.Bind(wxEVT_SHOW, [](wxShowEvent& e) { e.Skip(); });
    // Queued so that the save begins inside the modal loop; ending a dialog with a result needs
    // ShowModal to be running. The result expected after a save is 1.
    dialog.CallAfter([&] { dialog.OnSaveImg(click); });
    result = dialog.ShowModal();
    EXPECT_EQ(result, 1);
    ASSERT_FALSE(dialog.m_imageFileName.empty());
    EXPECT_TRUE(wxFileExists(dialog.m_imageFileName));
    // The name is built as eight characters, an underscore and six more, with the first two being
    // 20.
    EXPECT_TRUE(wxFileName(dialog.m_imageFileName).GetFullName().Matches("20??????_??????.raw"));
    EXPECT_EQ(SDCardSaveDialog::readText(1536), "Read: 1.50 kB (1536 bytes)");
    // Exactly 1048576 bytes is still given in kB, so this value pins the lower edge of the next
    // unit. In the line after, 5 × 2^32 bytes is 20 × 2^30, hence 20.00 GB.
    EXPECT_EQ(SDCardSaveDialog::readText(1048576), "Read: 1024.00 kB (1048576 bytes)");
    EXPECT_EQ(SDCardSaveDialog::readText(5ull << 32), "Read: 20.00 GB (21474836480 bytes)");
}

namespace {
/// The real device controller connected to the simulated ECU in trigger-frame mode over a pty.
struct TriggerFrameEcu
{
    TriggerFrameEcu()
    {
        describeEcu(descriptor, true);
        DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
        VEZADescriptor* layout = &descriptor;
        // Hands out a plain pointer to the member descriptor, so the hook must be replaced before
        // this object goes. The destructor does that last, after the controller that might use it
        // is gone.
        hooks.description = [layout](const FirmwareInfo&) { return layout; };
        QuorDeviceController::setHooks(hooks);
        ecu.setPage(5, SimTriggerFrameEcu::Bytes(8, 0x10));
        ecu.setPage(6, SimTriggerFrameEcu::Bytes(8, 0x40));
        config.mode = "SERIAL";
        config.port = pty.slavePath();
        config.serialBaudrate = 115200;
        config.preferredBaudrate = 115200;
        config.useFixedBaudrate = true;
        config.timeout = 200;
        // Latched: once a connected event has been seen the flag stays true, even if other events
        // follow. Events arrive through the event loop, which is why connect waits on the flag.
        events.Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            connected = connected || e.GetId() == QDC_EVENT_DEVICE_CONNECTED;
        });
        controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(&events);
    }
    // The controller is stopped and destroyed first, while its event handler, the descriptor and
    // the pty still exist; then the default hooks are put back for the tests that follow.
    ~TriggerFrameEcu()
    {
        controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
    }
    // True only when the link came up and the controller settled on trigger-frame mode; a
    // connection in another mode counts as a failure.
    bool connect()
    {
        controller->start(config, 0);
        return runEventLoopUntil([&] { return connected; }, 30000) &&
               controller->getDeviceMode() == ECUInfo::MODE_TRIGGER_FRAME;
    }

    // Must be declared before ecu, whose initialiser takes the master end's descriptor from it.
    SimPty pty;
    SimTriggerFrameEcu ecu{pty.masterFd()};
    VEZADescriptor descriptor;
    CommunicationConfig config;
    wxEvtHandler events;
    bool connected = false;
    std::unique_ptr<QuorDeviceController> controller;
};
} // namespace

TEST(SDCardDialog, TheLiveCardInTriggerFrameModeOverThePty)
{
    Rig rig;
    // This state is held outside any one test, so it is marked dirty before the card is read here;
    // what an earlier test learned of its own card must not be used.
    SDStaticInfo::setDirty(true);
    TriggerFrameEcu tf;
    tf.ecu.setSdCard(&rig.card);
    ASSERT_TRUE(tf.connect());
    TriggerFrameController* link = SDCardControllerTF::linkOf(tf.controller.get());
    ASSERT_TRUE(link);
    // Switched on before the dialog opens, so the later checks show that the dialog leaves polling
    // running and hands it back.
    link->enableRealtime();
    // Pacing is turned on after the connection is made, so just the card traffic runs at the line
    // rate.
    tf.ecu.setPaced(true, 115200);
    // The link runs at its own rate, not the settings' rate of a first connection (19200 here).
    const int ownRate = tf.controller->getCommunicationBase()->getBaudRate();
    {
        SDCardDialog dialog(nullptr, &rig.info, rig.model.get(), &rig.description, tf.controller.get());
        dialog.Show();
        ASSERT_TRUE(runEventLoopUntil([&] { return rig.searched(dialog); }, 60000));
        // The link stayed up and read the card over trigger frames.
        EXPECT_TRUE(tf.controller->isConnected());
        EXPECT_GT(tf.ecu.sdBlocksServed.load(), 10);
        // Waiting for the user, the window leaves the link its realtime polling: a pull is seen meanwhile.
        EXPECT_TRUE(link->isRealTimeEnabled());
        ASSERT_EQ(dialog.getDownloadPanel()->m_fileList->GetItemCount(), 2);

        rig.tickAll(dialog);
        rig.click(dialog, SDP_SAVE);
        ASSERT_TRUE(runEventLoopUntil([&] { return !rig.results.empty(); }, 60000));
        EXPECT_EQ(rig.results[0], "2 logs have been created");
        checkSavedLogs(rig);
        dialog.Close(true);
    }
    // Closing gives the link its own rate and realtime polling back.
    EXPECT_TRUE(runEventLoopUntil([&] { return tf.ecu.baudRate() == ownRate; }, 20000)) << tf.ecu.baudRate();
    EXPECT_TRUE(link->isRealTimeEnabled());

    // The menu's director uses the same link for its commands.
    std::vector<wxString> notices;
    SDCardDirector::notice() = [&](const wxString&, const wxString& text, unsigned) {
        notices.push_back(text);
    };
    // Its questions are the program's own boxes, read and answered on the accessibility bus.
    SDCardDirector::ask() = s_programAsk;
    // Has to exist before the director's first command, since a question from any of them blocks
    // until someone answers it.
    BusAnswerer reader;
    SDCardDirector director(nullptr, tf.controller.get());
    ASSERT_TRUE(director.isReady());
    EXPECT_TRUE(director.isTriggerFrameMode());
    director.stopLog();
    ASSERT_TRUE(runEventLoopUntil([&] { return !notices.empty(); }, 20000));
    EXPECT_EQ(notices.back(), "SDCard - Logging stopped");
    director.startLog();
    ASSERT_TRUE(runEventLoopUntil([&] { return notices.size() >= 2; }, 20000));
    EXPECT_EQ(notices.back(), "SDCard - Logging started");
    EXPECT_TRUE(tf.ecu.cardLogging());
    // Starting the log may have asked something already, so the wait is for a box beyond this
    // count, not for any box at all.
    const size_t asked = reader.seen.size();
    director.erase();
    ASSERT_TRUE(runEventLoopUntil([&] { return reader.seen.size() > asked; }, 30000))
        << "the erase asked nothing";
    // A copy, because the timer can add entries while the loop runs further down, and a growing
    // vector would move its elements.
    const BusBox erase = reader.seen.back();
    EXPECT_EQ(erase.role.ToStdString(), "alert");
    EXPECT_EQ(erase.caption.ToStdString(), "Erase SD card");
    ASSERT_EQ(erase.labels.size(), 1u);
    EXPECT_TRUE(erase.labels[0].StartsWith("Erase every log on the ECU's SD card?")) << erase.labels[0];
    EXPECT_EQ(erase.buttons, (std::vector<wxString>{"Yes", "No"}));
    ASSERT_TRUE(runEventLoopUntil([&] { return notices.size() >= 3; }, 30000));
    EXPECT_EQ(notices.back(), "SDCard - SDCard empty");
    // An erased card may show in two ways: no logs listed, or sector 0 filled with 0xFF.
    EXPECT_TRUE(rig.card.logs().empty() || rig.card.sector(0) == SimSdCard::Bytes(512, 0xFF));
    // The recorder above refers to a local vector that ends with this test, so a function that
    // does nothing takes its place in the static hook.
    SDCardDirector::notice() = [](const wxString&, const wxString&, unsigned) {};
}

TEST(SDCardDialog, AnEcuWithoutCardLoggingIsToldWithItsReasonAndGetsItsLiveDataBack)
{
    Rig rig;
    SDStaticInfo::setDirty(true);
    TriggerFrameEcu tf;
    tf.ecu.setSdCard(&rig.card);
    ASSERT_TRUE(tf.connect());
    TriggerFrameController* link = SDCardControllerTF::linkOf(tf.controller.get());
    ASSERT_TRUE(link);
    link->enableRealtime();
    // A firmware without card logging answers the card's commands with the unknown-command error.
    tf.ecu.injectErrorAnswer(0xFA, 1, 100);
    {
        SDCardDialog dialog(nullptr, &rig.info, rig.model.get(), &rig.description, tf.controller.get());
        dialog.Show();
        ASSERT_TRUE(runEventLoopUntil([&] { return !rig.boxes.empty(); }, 30000));
        EXPECT_TRUE(rig.boxes[0].StartsWith("The ECU does not know the SD-card commands")) << rig.boxes[0];
        EXPECT_EQ(tf.ecu.sdBlocksServed.load(), 0);
        dialog.Close(true);
    }
    // Waited for rather than checked at once, since polling may come back some turns of the loop
    // after the window closes.
    EXPECT_TRUE(runEventLoopUntil([&] { return link->isRealTimeEnabled(); }, 20000));
    EXPECT_TRUE(tf.controller->isConnected());
    SDStaticInfo::setDirty(true);
}
