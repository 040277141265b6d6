// The main window's tool commands: ECU folder names and the names a user may give an ECU, the names of
// synthetic logs, and, on a real main window started offline in a program folder of its own, full screen,
// the log marker's flash of the state field, the refusals offline and the tool windows the menus open.
#include "app/EcuFolders.h"
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/ResourcesLogger.h"
#include "app/SampleLog.h"
#include "app/StatusFieldFlash.h"
#include "app/SyntheticLog.h"
#include "app/TriggerFrameText.h"
#include "app/WindowRegistry.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/QuorLogReader.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/FileListHistory.h"
#include "config/LogDirManager.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "config/wxSqliteHelper.h"
#include "controls/InfoWindow.h"
#include "firmware/id/ECUInfo.h"
#include "loghistory/LogHistoryBase.h"
#include "tests/app/ProgramState.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tools/LogBufferSaver.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <vector>

namespace main_frame_tools_tests {

namespace {

// Each row is checked there and back: the entry is built from name, serial and device, then the
// serial is taken out of it and compared with what SerialText gives for the same pair, and last
// the entry is recovered from a menu label.
TEST(EcuFolders, EntryTextsSerialsAndMenuLabels)
{
    // The device decides the serial's form: 1234 stays "1234" for a K7 and becomes "R1234" for a
    // ZELTA. A serial of -1 is written as 0, so the entry ends in "-0" and no second dash appears.
    const struct
    {
        const char* name;
        long serial;
        int device;
        const char* entry;
    } entries[] = {
        {"unknown", 1234, ECUInfo::DEVICE_K7, "unknown-1234"},
        {"unknown", 1234, ECUInfo::DEVICE_ZELTA, "unknown-R1234"},
        {"my-car", -1, ECUInfo::DEVICE_K7, "my-car-0"},
    };
    for (const auto& c : entries)
    {
        SCOPED_TRACE(c.entry);
        const wxString entry = EcuFolders::EntryText(c.name, c.serial, c.device);
        EXPECT_EQ(entry, c.entry);
        // For "my-car-0" the serial must come from behind the last dash; a split at the first one
        // would give "car-0".
        EXPECT_EQ(EcuFolders::SerialOfEntry(entry), EcuFolders::SerialText(c.serial, c.device))
            << "a name holding \"-\" still gives the serial";
        // The label has the form of a numbered menu line, "&3  unknown-1234": mnemonic sign, digit
        // and two spaces must all go, and nothing of the entry with them.
        EXPECT_EQ(EcuFolders::EntryOfMenuLabel(wxString("&3  ") + entry), entry);
    }
}

TEST(EcuFolders, OnlyLettersDigitsUnderscoreDotAndDashNameAnEcu)
{
    // "my_car-2.1" uses all three permitted signs at once. The refused names include the empty
    // one, two that hold a path separator, a blank in the middle and at the front, and "car\n",
    // whose line break comes after otherwise valid letters.
    const struct
    {
        const char* name;
        bool taken;
    } names[] = {
        {"my_car-2.1", true}, {"unknown", true}, {"A", true},         {"my car", false},
        {"", false},          {"../x", false},   {"a/b", false},      {"car\n", false},
        {"car;", false},      {"x*", false},     {" leading", false},
    };
    for (const auto& c : names)
        EXPECT_EQ(EcuFolders::IsValidName(c.name), c.taken) << "\"" << c.name << "\"";
}

TEST(SyntheticLog, TwoLogsInOneSecondGetTwoNames)
{
    TempDir dir;
    // Hour, minute and second are single digits on purpose: 9, 5 and 7 must come out as
    // "09.05.07". The fixed time also puts all three calls into the same second without depending
    // on the clock.
    const wxDateTime now(17, wxDateTime::Dec, 2026, 9, 5, 7);
    const wxString folder = dir.path() + "/";
    // The blanks around the identity must not reach the file name. The last call passes it without
    // blanks and still continues the same series, ending in "-1".
    const wxString first = SyntheticLog::NewFileName(" A1.2_B123 ", folder, now);
    EXPECT_EQ(first, folder + "A1.2_B123-2026.12.17-09.05.07.quorlog");
    // Puts a file under the name just returned, so that the next call with the same time finds it
    // taken and has to add "-0".
    dir.write(wxFileName(first).GetFullName(), "log");
    const wxString second = SyntheticLog::NewFileName(" A1.2_B123 ", folder, now);
    EXPECT_EQ(second, folder + "A1.2_B123-2026.12.17-09.05.07-0.quorlog");
    dir.write(wxFileName(second).GetFullName(), "log");
    EXPECT_EQ(SyntheticLog::NewFileName("A1.2_B123", folder, now),
              folder + "A1.2_B123-2026.12.17-09.05.07-1.quorlog");
}

/// CRC-16/MODBUS bit by bit, from its definition.
unsigned short modbusCrc(const std::vector<unsigned char>& bytes)
{
    // The register starts with all bits set, and that is also the result for an empty input.
    unsigned crc = 0xFFFF;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        // The lowest bit goes out first, hence the right shift and the reflected polynomial
        // 0xA001. For the single byte 0x01 the register goes from 0xFFFE through 7FFF, 9FFE, 4FFF,
        // 87FE, 43FF, 81FE and 40FF to 0x807E.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    // The register never grows past 16 bits, since it is only shifted right and combined with
    // 16-bit values, so the cast loses nothing.
    return static_cast<unsigned short>(crc);
}

TEST(TriggerFrameText, TypedBytesBecomeAnEscapedFrameWithItsCrc)
{
    using Bytes = std::vector<unsigned char>;
    // Digits are paired from the left within a token: "123" gives 0x12 and then the single digit 3
    // as 0x03, while "1 2 3" gives three bytes. Blank, comma and line break separate tokens and
    // are not reported as skipped.
    const struct
    {
        const char* text;
        Bytes bytes;
        // Zero-based positions in the typed text of the characters that were passed over: the ";"
        // of "a;b" is at 1.
        std::vector<int> skipped;
    } cases[] = {
        {"1 2 3", {0x01, 0x02, 0x03}, {}},
        {"123", {0x12, 0x03}, {}},
        {"G1", {0x01}, {0}},
        {"7e,7D\n ff", {0x7E, 0x7D, 0xFF}, {}},
        {"a;b", {0xAB}, {1}}, // a skipped character does not end the token
        {"", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<int> skipped;
        const Bytes bytes = TriggerFrameText::ParseBytes(c.text, &skipped);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(skipped, c.skipped);
        // An empty text is checked for its parse result only; no frame is expected for it.
        if (bytes.empty())
            continue;
        // Escaping by hand: 0x7D and 0x7E travel as 0x7D followed by the byte with bit 5 flipped.
        Bytes expected;
        // The CRC is taken over the plain bytes, before any escaping. Computing it over the
        // escaped ones would give another value as soon as 0x7D or 0x7E occurs.
        const unsigned short crc = modbusCrc(bytes);
        Bytes tail = bytes;
        // Low byte first, as MODBUS sends it: 0x807E is appended as 7E, then 80.
        tail.push_back(crc & 0xFF);
        tail.push_back(crc >> 8);
        // The two CRC bytes run through the same escaping as the data. Left plain, a CRC byte of
        // 0x7E would look like the end of the frame.
        for (unsigned char byte : tail)
        {
            if (byte == 0x7D || byte == 0x7E)
                expected.push_back(0x7D), expected.push_back(byte ^ 0x20);
            else
                expected.push_back(byte);
        }
        // The closing 0x7E is added after the loop because it is the one byte of that value that
        // must stay unescaped.
        expected.push_back(0x7E);
        EXPECT_EQ(TriggerFrameText::Frame(bytes), expected);
    }
    // The CRC of the single byte 0x01 is 0x807E: its low byte is escaped as well.
    EXPECT_EQ(TriggerFrameText::Format(TriggerFrameText::Frame({0x01})), "$01$7D$5E$80$7E");
}

/// Keeps the user-log lines.
class RecordingPresenter : public ErrorPresenterIF
{
public:
    void showError(const wxString& caption, const wxString& text) override { errors.push_back(text); }
    void showInfo(const wxString&, const wxString& text) override { infos.push_back(text); }
    void userLog(int, const wxString& text) override { lines.push_back(text); }
    // Named messages land in the same list as the log lines, by name and without their parameters,
    // so a test that expects no lines rules out both kinds.
    void userMessage(const wxString& name, const std::map<wxString, wxString>&) override
    {
        lines.push_back(name);
    }
    std::vector<wxString> lines;
    std::vector<wxString> errors;
    std::vector<wxString> infos;
};

/// Answers every message box with OK and keeps its text.
class Boxes
{
public:
    // The handler captures this object, so it may stay installed only as long as the object lives;
    // the destructor puts the previous one back. m_previous is declared after the two lists, so
    // they already exist when the handler goes in.
    Boxes()
        : m_previous(MyApp::SetMessageBox([this](const wxString& text, const wxString& caption, long style,
                                                 const MsgDlgExtraButtonsObjArray&) {
              texts.push_back(caption + "|" + text);
              styles.push_back(style);
              return static_cast<int>(wxOK);
          }))
    {
    }
    ~Boxes() { MyApp::SetMessageBox(m_previous); }
    std::vector<wxString> texts;
    std::vector<long> styles;

private:
    MyApp::MessageBoxFn m_previous;
};

/// The program started offline in a program folder of its own, as the application tests start it.
class ToolsStart : public ::testing::Test
{
protected:
    // Closing in the destructor's body lets the window go while the temporary folder, the box
    // handler and the presenter still exist; members are destroyed only after the body has run.
    ~ToolsStart() override { CloseAndWait(m_frame); }

    MainFrame* start()
    {
        // Configuration and layout must be in place before Start runs. comm_enabled=0 keeps the
        // program offline, and the port names a file that is not created here.
        temp.write("config/v7azu.cfg",
                   ("comm_enabled=0\nport=" + temp.file("none") + "\n[devices/k7]\nlayoutFile=layout.db\n")
                       .ToStdString());
        EXPECT_TRUE(FillStartLayout(temp.file("config/layout.db")));
        wxArrayString line;
        line.Add(temp.file("quordesk"));
        line.Add("-triggerlog");
        // A failed start is recorded by EXPECT and does not stop this function, so the result can
        // be null; a test has to check the frame before using it.
        auto* app = dynamic_cast<MyApp*>(wxTheApp);
        EXPECT_TRUE(app && app->Start(line));
        m_frame = app ? app->getMainFrame() : nullptr;
        return static_cast<MainFrame*>(m_frame);
    }

    /// A sample log of the shipped description written and opened as the program's input.
    ::testing::AssertionResult openSampleLog(MainFrame* frame)
    {
        // The description is copied into the program's config folder first, because the sample is
        // written from that copy. A step that fails ends the helper with its reason, which
        // ASSERT_TRUE in the test then prints. Needs a started frame, whose controller opens the
        // log.
        const wxString shipped = QUOR_TEST_DATA_DIR "/../../../resources/sample/quorDesk-k7-1.1.90.ini";
        const wxString description = temp.write("config/quorDesk-k7-1.1.90.ini", TempDir::read(shipped));
        const wxString sample = temp.file("sample.quorlog");
        wxString error;
        if (!SampleLog::Write(description, sample, 2, &error))
            return ::testing::AssertionFailure() << error.utf8_str().data();
        if (!frame->GetController()->selectInputFile(sample))
            return ::testing::AssertionFailure() << "the sample log does not open";
        return ::testing::AssertionSuccess();
    }

    // Hands the event straight to the frame's handler, without a click on the menu. The handler
    // has run by the time this returns, so its direct effects can be checked without an event
    // loop.
    static void command(wxWindow* frame, int id, int value = 0)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(value);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    // Declared first and therefore destroyed last: the folder outlives the other members. m_state,
    // declared last, is the first to go.
    TempDir temp;
    ProgramScopes scopes;
    Boxes boxes;
    RecordingPresenter presenter;

private:
    wxWindow* m_frame = nullptr;
    ProgramStateScope m_state;
};

/// The notification windows on screen now.
std::vector<InfoWindow*> notices()
{
    // A window on which Destroy was called can stay in the top-level list until the event loop
    // deletes it, so those being deleted are left out.
    std::vector<InfoWindow*> shown;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* info = dynamic_cast<InfoWindow*>(top); info && !info->IsBeingDeleted())
            shown.push_back(info);
    return shown;
}

TEST_F(ToolsStart, FullScreenItemTogglesAndOnlyEnteringShowsTheWayBack)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    // Two rounds of entering and leaving, the second with no key stored. The text is then built
    // around an empty key, which leaves two blanks in "Press  to return."
    const struct
    {
        const char* key;
        bool fullAfter;
        const char* message; // null: no notice
    } steps[] = {
        {"F11", true, "Press F11 to return."},
        {"F11", false, nullptr},
        {"", true, "Press  to return."},
        {"", false, nullptr},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.message ? step.message : "leaving");
        // A notice left from the step before would be counted with the new one, so the old ones
        // are removed and the loop runs until they are gone.
        for (InfoWindow* old : notices())
            old->Destroy();
        ASSERT_TRUE(runEventLoopUntil([&] { return notices().empty(); }, 20000));
        QDPreferences::SetValue("/general/fullscreen", wxString(step.key));
        command(frame, idMenuFullScreen);
        EXPECT_EQ(frame->IsFullScreen(), step.fullAfter);
        const std::vector<InfoWindow*> shown = notices();
        if (step.message)
        {
            // The program's own notification window, in its information look, over the main window.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], InfoWindow::FindShown(step.message));
            EXPECT_EQ(shown[0]->GetTitleText(), "Full screen mode active!");
            EXPECT_EQ(shown[0]->GetFlags(), 0x83);
            EXPECT_EQ(shown[0]->GetParent(), frame);
        }
        else
            EXPECT_TRUE(shown.empty());
    }
    for (InfoWindow* old : notices())
        old->Destroy();
}

TEST_F(ToolsStart, MarkerFlashesTheStateFieldOnlyWhileLoggingAndTheTimerPutsItBack)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    // The frame gets a bar made here, whose third field is given known text and colours to compare
    // with later.
    auto* bar = new bcStatusBar(frame);
    frame->SetStatusBar(bar);
    bar->SetFieldsCount(3);
    StatusTextDesc state = bar->GetStatus(2u);
    state.m_id = 2;
    state.m_textDesc.m_text = "Offline";
    state.m_textDesc.m_colour = wxColour(0, 0, 0, 255);
    state.m_background = wxColour(230, 230, 230, 255);
    bar->SetStatus(state, true);
    auto colours = [&] {
        const StatusTextDesc now = static_cast<const bcStatusBar*>(bar)->GetStatus(2u);
        return std::make_pair(now.m_textDesc.m_colour, now.m_background);
    };
    const auto own = colours();

    command(frame, MENU_ID_QUORLOG_ADD_MARKER);
    EXPECT_EQ(colours(), own) << "no log is written: nothing flashes";

    frame->GetController()->setECULog(true, false);
    ASSERT_TRUE(frame->GetController()->isECULog());
    command(frame, MENU_ID_QUORLOG_ADD_MARKER);
    EXPECT_EQ(colours(), std::make_pair(StatusFieldFlash::TEXT, StatusFieldFlash::FIELD));
    EXPECT_EQ(colours().first, wxColour(255, 255, 255, 255));
    EXPECT_EQ(colours().second, wxColour(200, 10, 10, 255));
    // A second marker during the flash must not make red the colour to go back to.
    command(frame, MENU_ID_QUORLOG_ADD_MARKER);
    // Read anew from the bar, so that it carries the flash colours. Writing back the earlier copy
    // would itself restore the own colours and end the wait below without the timer.
    state = bar->GetStatus(2u);
    state.m_textDesc.m_text = "Logging";
    bar->SetStatus(state, true);

    ASSERT_TRUE(runEventLoopUntil([&] { return colours() == own; }, 20000));
    EXPECT_EQ(bar->GetStatusText(2), "Logging") << "only the colours go back";
    frame->GetController()->setECULog(false, false);
}

TEST_F(ToolsStart, OfflineRefusalsStayQuiet)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    // The program installs its own presenter at start; this one comes on top of it.
    ErrorPresenter::Scoped recording(presenter);

    // Offline with the ECU as input: refused without a file or a box; the SD-card commands that need
    // the ECU do nothing, the image ones need a firmware identity.
    presenter.lines.clear();
    EXPECT_TRUE(frame->GenerateQuorLog().empty());
    command(frame, idMenuMMCLogStart);
    EXPECT_TRUE(presenter.lines.empty());
    command(frame, idMenuSDCardOpenImage);
    command(frame, idMenuDevModbusDlg);
    command(frame, idMenuQuorCommTerminal);
    // The exact list also shows that the two calls before these three commands opened no box.
    EXPECT_EQ(boxes.texts,
              (std::vector<wxString>{"Error|No config file loaded!", "Info|MODBUS mode not enabled",
                                     "Show Terminal|The terminal talks to the ECU: connect the ECU first, "
                                     "then open the terminal again."}));
    // Telling the user what the terminal needs is no error, and the box is answered with OK.
    ASSERT_EQ(boxes.styles.size(), 3u);
    EXPECT_TRUE(boxes.styles[2] & wxOK);
    EXPECT_FALSE(boxes.styles[2] & wxCANCEL);
    wxArrayString logs;
    // Searches the subfolders as well, so a log written anywhere in the program folder would be
    // found.
    wxDir::GetAllFiles(temp.path(), &logs, "*.quorlog");
    EXPECT_TRUE(logs.empty());
}

TEST_F(ToolsStart, TheModbusEntriesOfTheDevMenuOpenTheirWindowsWhileAModbusDeviceIsOnTheLink)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    QuorDeviceController* device = frame->GetController()->getDeviceController();
    ASSERT_TRUE(device);
    // The device type is set by hand in the link's information; no MODBUS unit answers here.
    device->linkDeviceInfo().setDevice(ECUInfo::DEVICE_MODBUS);
    auto shown = [&](const wxString& title) {
        int count = 0;
        for (wxWindow* child : frame->GetChildren())
            count += child->IsTopLevel() && child->GetLabel() == title && child->IsShown();
        return count;
    };
    for (const auto& entry : {std::make_pair(idMenuDevModbusDlg, "ModbusDialog"),
                              std::make_pair(idMenuDevModbusPlcDlg, "ModbusPlcDialog"),
                              std::make_pair(idMenuDevSequencerDlg, "SequencerDialog")})
    {
        command(frame, entry.first);
        command(frame, entry.first);
        EXPECT_EQ(shown(entry.second), 2) << "every choice of " << entry.second << " opens a new one";
    }
    // The simulated drives open on their own line (here a port that is not there) in any state.
    device->linkDeviceInfo().setDevice(ECUInfo::DEVICE_K7);
    command(frame, idMenuDevVirtualDevicesDlg);
    EXPECT_EQ(shown("VirtualDevices"), 1);
    // With the device set, the refusal "MODBUS mode not enabled" must not come up.
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ToolsStart, GenerateQuorLogWritesOnAnOpenedLogAndASecondOneInTheSameSecondGetsDashZero)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(openSampleLog(frame));

    const wxString first = frame->GenerateQuorLog();
    const wxString second = frame->GenerateQuorLog();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // Going through DirName on the expected side drops the trailing separator, so that both paths
    // have the same form.
    EXPECT_EQ(wxFileName(first).GetPath(),
              wxFileName::DirName(DirHelper::GetPath(DH_WORKDIR, true)).GetPath());
    EXPECT_EQ(wxFileName(first).GetExt(), "quorlog");
    // Both within one second (the usual case): the second name carries "-0"; across a second's turn
    // the time part differs instead.
    const wxString stamp = first.BeforeLast('.');
    if (second.StartsWith(stamp))
        EXPECT_EQ(second, stamp + "-0.quorlog");
    else
        EXPECT_NE(second, first);

    QuorLogReader reader;
    reader.SetInputFile(second);
    ASSERT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
    EXPECT_EQ(reader.getHeaderValue("Version"), "1.1.90");
    VEZAPacket packet;
    long realtime = 0;
    // Adds one for each packet of type 7. The total has to be above zero and at most the seconds
    // times the packets per second of the synthetic log.
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
        realtime += packet.getType() == 7;
    EXPECT_GT(realtime, 0);
    EXPECT_LE(realtime, SyntheticLog::COMMAND_SECONDS * SyntheticLog::COMMAND_PACKETS_PER_SECOND);
}

} // namespace

TEST_F(ToolsStart, TheSDCardOverviewsOpenThroughTheirWindows)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    // The card overview of the ECU and of an image file, and the card reader.
    EXPECT_TRUE(WindowRegistry::IsRegistered("SD Card log"));
    EXPECT_TRUE(WindowRegistry::IsRegistered("Open image file"));
    EXPECT_TRUE(WindowRegistry::IsRegistered("SD Card Reader"));
    frame->RebuildGUI();
    EXPECT_NE(frame->GetSDCardDirector(), nullptr);
}

TEST_F(ToolsStart, SaveLogBufferWritesTheMainHistoryIntoANewLogAndItsWindowClosesItself)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ErrorPresenter::Scoped recording(presenter);
    ASSERT_TRUE(openSampleLog(frame));
    const unsigned packets = frame->GetController()->getLogHistory()->getHistoryCount(767);
    ASSERT_GT(packets, 0u);

    const wxString folder = logbuffer::DefaultLogFolder();
    wxArrayString before;
    wxDir::GetAllFiles(folder, &before, "*.quorlog", wxDIR_FILES);
    // Finds the window by its title in the list of open ones. The null is cast because both
    // returns of the lambda must have the same type.
    const auto window = [] {
        for (wxWindow* top : wxTopLevelWindows)
            if (top->GetLabel() == "Saving Log Buffer")
                return top;
        return static_cast<wxWindow*>(nullptr);
    };
    presenter.lines.clear();
    command(frame, MENU_ID_SAVE_LOG_BUFFER);
    // The window is still there when the command returns; the event loop below runs until it has
    // gone.
    EXPECT_NE(window(), nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return !window(); }, 60000));

    wxArrayString after;
    wxDir::GetAllFiles(folder, &after, "*.quorlog", wxDIR_FILES);
    ASSERT_EQ(after.size(), before.size() + 1);
    wxString saved;
    // The new log is the one file missing from the earlier list; the size check before it makes
    // sure there is exactly one.
    for (const wxString& file : after)
        if (before.Index(file) == wxNOT_FOUND)
            saved = file;
    ASSERT_EQ(presenter.lines.size(), 1u);
    wxString named;
    ASSERT_TRUE(presenter.lines[0].StartsWith("Log buffer saved to ", &named)) << presenter.lines[0];
    // Compared as file names, so that two spellings of the same path count as equal.
    EXPECT_TRUE(wxFileName(named).SameAs(wxFileName(saved))) << named << " " << saved;
    EXPECT_TRUE(presenter.errors.empty());
    // The user is shown where the file went, not only the Log tab.
    ASSERT_EQ(presenter.infos.size(), 1u);
    EXPECT_TRUE(presenter.infos[0].EndsWith(saved)) << presenter.infos[0];
    QuorLogReader reader;
    reader.SetInputFile(saved);
    ASSERT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
    VEZAPacket packet;
    unsigned count = 0;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
        ++count;
    EXPECT_EQ(count, packets) << "the whole history, every packet";
}

TEST_F(ToolsStart, TheEcuDatabaseCommandsOpenTheirDialogs)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    const std::pair<int, const char*> commands[] = {
        {idMenuSelectECUFromDb, "Select ECU from database"},
        {idMenuAddECUDir, "Add directories to ECU database manually"}};
    for (const auto& entry : commands)
    {
        wxString seen;
        // Answered with Cancel from inside the dialog's own loop.
        wxTheApp->CallAfter([&seen] {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                {
                    seen = dialog->GetTitle();
                    dialog->EndModal(wxID_CANCEL);
                }
        });
        command(frame, entry.first);
        EXPECT_EQ(seen, entry.second);
    }
}

} // namespace main_frame_tools_tests
