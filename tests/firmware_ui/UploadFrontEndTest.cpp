// The upload front end under a real display, driven through the prompter, with the upload manager over a
// device that answers its requests as the k7 ECU does: writes and stores acknowledged one by one, two
// stored tables, and a read of all pages framed by its start and stop markers.
#include "firmware/ui/FirmwareConfigUIManager.h"

#include <algorithm>

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "common/Observable.h"
#include "data/QuorCommand.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "firmware/id/ECUInfo.h"
#include "tests/firmware/UploadTestSupport.h"
#include "tests/firmware_ui/FirmwareUiTestSupport.h"
#include "tests/support/EventLoop.h"

#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/progdlg.h>

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace upload_front_end_tests {

namespace {

constexpr int kWaitMs = 20000;

wxString uploadData(const wxString& relative)
{
    // The upload fixture of the configuration tests.
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/').BeforeLast('/') + "/firmware/data/upload/" + relative;
}

// A k7 ECU of firmware 1.1.90 at the device controller's face: every request is answered on the GUI
// thread as the link posts the ECU's packets.
class TableEcu : public QuorDeviceControllerBase
{
public:
    explicit TableEcu(STDataModelBase& deviceModel) : m_deviceModel(deviceModel)
    {
        m_deviceInfo.m_deviceKind = ECUInfo::DEVICE_K7;
        m_deviceInfo.m_firmwareInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.m_firmwareInfo.setFirmwareVersion("1.1.90");
        m_deviceInfo.m_firmwareInfo.setSerialNumber("v1.1_u482913");
        for (int page : {UploadMapPage, UploadScalarPage})
            ram[page].assign(256, 0);
    }

    void start(int) override {}
    void stop(int) override {}
    void resume(int) override {}
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return connected; }
    void changeBaudRate(unsigned int) override {}

    void request(std::unique_ptr<QuorCommand> command) override
    {
        const wxString kind = describe(*command);
        requests.push_back(kind);
        if (onRequest)
            onRequest(kind);
        if (silent)
            return;
        if (auto* write = dynamic_cast<WritePageCommand*>(command.get()))
        {
            if (write->offset < 256)
                ram[write->page][write->offset] = write->value;
            ack();
        }
        else if (auto* text = dynamic_cast<StringCommand*>(command.get()))
        {
            // "ManmcS<n>mbye" stores the working configuration into table n, "ManmcL<n>mbye" loads it.
            const wxString t = text->text;
            if (t.length() == 11 && (t[5] == 'S' || t[5] == 'L') && (t[6] == '0' || t[6] == '1'))
            {
                auto& table = tables[t[6] == '1' ? 1 : 0];
                if (t[5] == 'S')
                    table = ram;
                else
                    ram = table;
            }
            if (text->sendAck)
                ack();
        }
        else if (dynamic_cast<BurnCommand*>(command.get()))
            ack();
        else if (dynamic_cast<ReadAllPageCommand*>(command.get()))
        {
            if (holdReads)
            {
                ++heldReads;
                return;
            }
            beginRead();
            endRead();
        }
    }

    /// A read of all pages begins: its start marker.
    void beginRead() { marker(2); }
    /// It ends: the pages, then its stop marker.
    void endRead()
    {
        // The central controller files the pages into the device image as they arrive.
        for (const auto& page : ram)
            for (size_t offset = 0; offset < page.second.size(); ++offset)
                m_deviceModel.setRawData(page.second[offset], int(page.first), int(offset), 1);
        marker(3);
    }

    std::vector<wxString> requests;
    using Pages = std::map<unsigned, std::vector<unsigned char>>;
    Pages ram;
    std::array<Pages, 2> tables;
    bool connected = true;
    bool silent = false;
    /// Reads of all pages wait for beginRead() and endRead() instead of being answered at once.
    bool holdReads = false;
    int heldReads = 0;
    std::function<void(const wxString&)> onRequest;

private:
    static wxString describe(const QuorCommand& command)
    {
        if (auto* write = dynamic_cast<const WritePageCommand*>(&command))
            return wxString::Format("W%u", write->page);
        if (auto* text = dynamic_cast<const StringCommand*>(&command))
            return text->text;
        if (dynamic_cast<const BurnCommand*>(&command))
            return "burn";
        if (dynamic_cast<const ReadAllPageCommand*>(&command))
            return "read";
        return "other";
    }
    void post(unsigned char type, std::vector<unsigned char> payload)
    {
        InputEvent event;
        event.SetEventType(wxEVT_INPUT);
        event.SetPacket(VEZAPacket(0, type, (unsigned char)payload.size(), payload.data(), 0));
        AddPendingEvent(event);
    }
    void ack() { post(VezaTypesHelper::VEZA_ACK, {0}); }
    void marker(unsigned char code) { post(VezaTypesHelper::VEZA_LOG_MARKER, {code}); }

    STDataModelBase& m_deviceModel;
};

class RecordingObserver : public ObserverBase
{
public:
    void notify(const wxString& text) override { reports.push_back(text); }
    std::vector<wxString> reports;
};

// The main window: counts the notices of verified uploads.
class MainWindow : public wxFrame
{
public:
    MainWindow() : wxFrame(nullptr, wxID_ANY, "main")
    {
        Bind(QUOR_FIRMWARE_CONFIG_UPLOADED, [this](wxThreadEvent&) { ++uploadedNotices; });
    }
    int uploadedNotices = 0;
};

struct FrontEnd : public ::testing::Test
{
    FrontEnd()
        : deviceModel(m_noSymbols, nullptr), ecu(deviceModel), manager(&ecu, &deviceModel),
          frontEnd(&manager, &observer, main)
    {
        DirHelper::SetPath(DH_CONFIG, uploadData("config"));
        DirHelper::SetPath(DH_PROJECTS, uploadData("projects"));
        DirHelper::SetPath(DH_FW_DESC, uploadData("projects"));
        DirHelper::SetPath(DH_DEFAULT_FW_CONFIGS, uploadData("defaultfirmwareconfigs"));
        DirHelper::SetPath(DH_WORKDIR, work.path());
        DirHelper::SetPath(DH_CONFIGFILTERS, work.path());
        manager.setStageTimeout(kWaitMs);
        // The progress message as each kind of request first leaves.
        ecu.onRequest = [this](const wxString& kind) {
            if (stages.count(kind) == 0)
            {
                wxGenericProgressDialog* progress = frontEnd.getProgressDialog();
                stages[kind] = progress ? progress->GetMessage() : wxString("<none>");
                titles[kind] = progress ? progress->GetTitle() : wxString("<none>");
            }
        };
    }
    ~FrontEnd() override { main->Destroy(); }

    wxString file(const std::string& text) { return work.write("upload.quorcfg", text); }
    bool waitIdle()
    {
        return runEventLoopUntil([this] { return !frontEnd.isBusy(); }, kWaitMs);
    }
    std::vector<wxString> captions() const
    {
        std::vector<wxString> out;
        for (const auto& box : prompter.boxes)
            out.push_back(box.caption + ": " + box.text);
        return out;
    }
    size_t count(const wxString& kind) const
    {
        return std::count(ecu.requests.begin(), ecu.requests.end(), kind);
    }

    // The main loop of the program: the progress dialog runs inside it.
    std::unique_ptr<wxEventLoopBase> loop{wxApp::GetTraitsIfExists()->CreateEventLoop()};
    wxEventLoopActivator activeLoop{loop.get()};
    DirHelper::Scope dirs;
    TempDir work;
    ScriptedPrompter prompter;
    RecordingObserver observer;
    MainWindow* main = new MainWindow;
    SymbolTable m_noSymbols;
    STDataModelSerial deviceModel;
    TableEcu ecu;
    FirmwareConfigManager manager;
    FirmwareConfigUIManager frontEnd;
    std::map<wxString, wxString> stages;
    std::map<wxString, wxString> titles;
};

} // namespace

// The progress window of an upload says what goes on at each stage: the writes and the stores behind them
// while they are handed on (an acknowledgement tells no more), the wait for the ECU to take them, the
// read-back once it has begun; never a burn or a read that has not gone out, nor another operation's words.
TEST_F(FrontEnd, TheUploadsProgressWindowSaysWhatEachStageDoes)
{
    ecu.holdReads = true;
    const wxString waiting = "Waiting for the ECU to take what was sent, then reading its pages back to "
                             "compare them with the file...";
    const wxString reading = "Reading the ECU's pages back to compare them with the file...";
    // The first upload writes what the file gives that the ECU does not hold; the same file again has
    // nothing to write.
    const struct
    {
        const char* name;
        const char* sent; ///< the words while its requests leave, for the count of bytes it writes
        const char* firstRequest;
    } cases[] = {
        {"values to write",
         "Writing %zu value byte(s) to the ECU, then storing them as table A and table B...", "W5"},
        {"nothing to write",
         "Nothing to write: the ECU holds the file's values; storing them as table A and table B...",
         "ManmcS0mbye"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        stages.clear();
        prompter.boxes.clear();
        const int held = ecu.heldReads;
        frontEnd.uploadConfigFile(file(uploadConfigText("v1.1_u482913", {{"rpm_limit", 0x64}})), -1, 2);
        const wxString sent = wxString::Format(c.sent, manager.getUploadData().size());
        EXPECT_EQ(sent.ToStdString(), stages[c.firstRequest].ToStdString());
        EXPECT_EQ(sent.ToStdString(), stages["ManmcS1mbye"].ToStdString());
        EXPECT_EQ("Config Upload", titles[c.firstRequest]);
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.heldReads > held; }, kWaitMs)) << "no read-back asked";
        wxGenericProgressDialog* progress = frontEnd.getProgressDialog();
        ASSERT_NE(nullptr, progress);
        EXPECT_TRUE(runEventLoopUntil([&] { return progress->GetMessage() == waiting; }, kWaitMs))
            << progress->GetMessage();
        ecu.beginRead();
        EXPECT_TRUE(runEventLoopUntil([&] { return progress->GetMessage() == reading; }, kWaitMs))
            << progress->GetMessage();
        ecu.endRead();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(nullptr, frontEnd.getProgressDialog());
        ASSERT_EQ(2u, prompter.boxes.size());
        EXPECT_TRUE(captions()[1].StartsWith("Verify config: Verify config was successful!\n"))
            << captions()[1];
        for (const auto& stage : stages)
            for (const char* other : {"Burning", "Downloading", "Download"})
                EXPECT_FALSE(stage.second.Contains(other)) << stage.first << ": " << stage.second;
    }
}

TEST_F(FrontEnd, AnUploadIsWrittenStoredReadBackAndReported)
{
    prompter.files.push_back(file(uploadConfigText("v1.1_u482913", {{"rpm_limit", 0x64}})));
    frontEnd.easyUploadConfig(-1, 2);
    ASSERT_TRUE(waitIdle());
    runEventLoopUntil([this] { return main->uploadedNotices > 0; }, kWaitMs);
    EXPECT_EQ((std::vector<wxString>{"Select a config file"}), prompter.chooserMessages);
    ASSERT_EQ(2u, prompter.boxes.size()) << captions()[0];
    EXPECT_EQ("Upload config", prompter.boxes[0].caption);
    // The box says how much the upload wrote: it changed the ECU.
    EXPECT_TRUE(captions()[1].StartsWith("Verify config: Verify config was successful!\n")) << captions()[1];
    EXPECT_TRUE(captions()[1].Contains(
        wxString::Format("%d value byte(s) written.", static_cast<int>(manager.getUploadData().size()))))
        << captions()[1];
    EXPECT_EQ(FirmwareUiPrompter::BOX_PLAIN_NOT_CENTRED, prompter.boxes[1].style);
    const wxString writing =
        wxString::Format("Writing %zu value byte(s) to the ECU, then storing them as table A and table B...",
                         manager.getUploadData().size());
    EXPECT_EQ(writing, stages["W5"]);
    EXPECT_EQ(writing, stages["ManmcS0mbye"]);
    EXPECT_FALSE(stages["read"].Contains("Reading")) << "the read-back had not begun";
    EXPECT_EQ(1u, count("ManmcS0mbye"));
    EXPECT_EQ(1u, count("ManmcS1mbye"));
    EXPECT_EQ(0x64, ecu.tables[0][UploadScalarPage][uploadScalarOffset("rpm_limit")]);
    EXPECT_EQ(ecu.tables[0], ecu.tables[1]);
    EXPECT_EQ(nullptr, frontEnd.getProgressDialog());
    EXPECT_FALSE(observer.reports.empty()) << "the creation report goes to the user log";
    EXPECT_EQ(1, main->uploadedNotices);

    // The same configuration again: nothing to write, only the stores.
    ecu.requests.clear();
    stages.clear();
    prompter.boxes.clear();
    frontEnd.uploadConfigFile(file(uploadConfigText("v1.1_u482913", {{"rpm_limit", 0x64}})), -1, 2);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(0u, count("W5"));
    EXPECT_EQ("Nothing to write: the ECU holds the file's values; storing them as table A and table B...",
              stages["ManmcS0mbye"]);
    EXPECT_FALSE(stages["read"].Contains("Reading")) << "the read-back had not begun";
    ASSERT_EQ(2u, prompter.boxes.size());
    EXPECT_EQ(
        "Verify config: Verify config was successful!\nThe ECU already held the file's values: nothing had "
        "to be written.\n",
        captions()[1]);
    runEventLoopUntil([this] { return main->uploadedNotices > 1; }, kWaitMs);
    EXPECT_EQ(2, main->uploadedNotices);

    // Filtered, the same configuration has nothing to send.
    ecu.requests.clear();
    prompter.boxes.clear();
    const wxString filter = work.write("filter.txt", "rpm_limit\n");
    const wxString same = file(uploadConfigText("v1.1_u482913", {{"rpm_limit", 0x64}}));
    prompter.files = {same, filter};
    frontEnd.filteredConfigUpload(-1, 2);
    EXPECT_EQ(
        (std::vector<wxString>{"Filtered Upload Config: The ECU already holds what the filter filter.txt "
                               "keeps of " +
                               wxFileName(same).GetFullName() + ".\nNothing was sent to the ECU.\n\n"}),
        captions());
    EXPECT_TRUE(ecu.requests.empty());
}

TEST_F(FrontEnd, WhatCannotStartStopsBeforeTheDevice)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> run;
        std::vector<wxString> boxes;
        std::vector<wxString> userLog;
        size_t headersNotFound;
        /// A part of the one error box's text; when given, the box is judged by it rather than by `boxes`.
        std::string boxHas = {};
    };
    // A map row one cell long: the filtered upload said only that a file cannot be read.
    std::string longRow = uploadConfigText("v1.1_u482913", {});
    const size_t rowAt = longRow.find("j[3]=");
    ASSERT_NE(std::string::npos, rowAt);
    longRow.insert(longRow.find('\n', rowAt), " AA");
    const std::string longRowLine =
        std::to_string(std::count(longRow.begin(), longRow.begin() + rowAt, '\n') + 1);
    // A line that names nothing before its "=": every road passed it over without a word and went on.
    const std::string noName = uploadConfigText("v1.1_u482913", {}) + "=40\n";
    const std::string noNameTold = ":" + std::to_string(std::count(noName.begin(), noName.end(), '\n')) +
                                   ": bad line: \"=40\" names no value before its \"=\"";
    const std::string uploaded =
        "The configuration was not uploaded:\n" + work.file("upload.quorcfg").ToStdString();
    const std::string verified =
        "The configuration was not verified:\n" + work.file("upload.quorcfg").ToStdString();
    const std::vector<Case> cases = {
        {"no device",
         [this] { ecu.connected = false; },
         [this] { frontEnd.easyUploadConfig(-1, 2); },
         {": ECU is not detected!"},
         {"key:ecu_not_found_1"},
         0},
        {"no header",
         [this] { ecu.m_deviceInfo.m_firmwareInfo.setFirmwareVersion("0.0.1"); },
         [this] { frontEnd.verifyConfigFromFile(""); },
         {},
         {},
         1},
        {"chooser cancelled", [] {}, [this] { frontEnd.verifyConfigFromFile(""); }, {}, {}, 0},
        {"project dialog cancelled", [] {}, [this] { frontEnd.uploadConfigFromProject(-1, 2); }, {}, {}, 0},
        {"single table, active one unknown",
         [] {},
         [this] { frontEnd.easyUploadConfig(-1, 0); },
         {"Upload config: The active configuration table of the ECU is not known: a single-table upload "
          "cannot "
          "be stored."},
         {},
         0},
        {"unreadable file",
         [] {},
         [this] { frontEnd.uploadConfigFile(work.file("missing.quorcfg"), -1, 2); },
         {},
         {},
         0,
         "The configuration was not uploaded:"},
        {"filtered upload of a file with a row one cell long",
         [] {},
         [&] {
             prompter.files = {file(longRow), work.write("filter.txt", "rpm_limit\n")};
             frontEnd.filteredConfigUpload(-1, 2);
         },
         {},
         {},
         0,
         "The configuration was not uploaded:\n" + work.file("upload.quorcfg").ToStdString() + ":" +
             longRowLine + ": out of range: cell 9 \"AA\" of table line \"j[3]\" is past the 8 cells of "},
        {"upload of a file with a line naming nothing before \"=\"",
         [] {},
         [&] { frontEnd.uploadConfigFile(file(noName), -1, 2); },
         {},
         {},
         0,
         uploaded + noNameTold},
        {"filtered upload of a file with a line naming nothing before \"=\"",
         [] {},
         [&] {
             prompter.files = {file(noName), work.write("filter.txt", "rpm_limit\n")};
             frontEnd.filteredConfigUpload(-1, 2);
         },
         {},
         {},
         0,
         uploaded + noNameTold},
        {"project upload of a file with a line naming nothing before \"=\"",
         [] {},
         [&] {
             prompter.projectFiles = wxArrayString(1, file(noName));
             frontEnd.uploadConfigFromProject(-1, 2);
             prompter.projectFiles.Clear();
         },
         {},
         {},
         0,
         uploaded + noNameTold},
        {"verify of a file with a line naming nothing before \"=\"",
         [] {},
         [&] { frontEnd.verifyConfigFromFile(file(noName)); },
         {},
         {},
         0,
         verified + noNameTold},
        {"project verify of a file with a line naming nothing before \"=\"",
         [] {},
         [&] {
             prompter.projectFiles = wxArrayString(1, file(noName));
             frontEnd.verifyConfigFromProject();
             prompter.projectFiles.Clear();
         },
         {},
         {},
         0,
         verified + noNameTold},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ecu.connected = true;
        ecu.m_deviceInfo.m_firmwareInfo.setFirmwareVersion("1.1.90");
        prompter.boxes.clear();
        prompter.userLog.clear();
        prompter.headersNotFound.clear();
        ecu.requests.clear();
        c.setUp();
        c.run();
        runEventLoopFor(50);
        if (!c.boxHas.empty())
        {
            EXPECT_EQ(1u, prompter.boxes.size()) << captions().size();
            for (const auto& box : prompter.boxes)
            {
                EXPECT_EQ(FirmwareUiPrompter::BOX_ERROR, box.style);
                EXPECT_TRUE(box.text.Contains(c.boxHas)) << box.text;
            }
            if (prompter.boxes.empty())
                ADD_FAILURE() << "no box: " << c.boxHas;
        }
        else
            EXPECT_EQ(c.boxes, captions());
        EXPECT_EQ(c.userLog, prompter.userLog);
        EXPECT_EQ(c.headersNotFound, prompter.headersNotFound.size());
        EXPECT_TRUE(ecu.requests.empty());
        EXPECT_FALSE(frontEnd.isBusy());
        EXPECT_EQ(nullptr, frontEnd.getProgressDialog());
    }
}

TEST_F(FrontEnd, BrokenRulesAreShownAndOnlyTheUsersYesUploads)
{
    // 0xFA breaks the rpm limit rule of the rules file.
    const std::string text = uploadConfigText("v1.1_u482913", {{"rpm_limit", 0xFA}});
    const auto ramBefore = ecu.ram;
    prompter.answerYes = false;
    frontEnd.uploadConfigFile(file(text), -1, 2);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(1u, prompter.questions.size());
    EXPECT_EQ("Upload config", prompter.questions[0].caption);
    EXPECT_TRUE(prompter.questions[0].text.Contains("rpm limit")) << prompter.questions[0].text;
    EXPECT_TRUE(prompter.questions[0].text.EndsWith("Upload it anyway?"));
    EXPECT_TRUE(ecu.requests.empty()) << "the ECU was sent " << ecu.requests.front();
    EXPECT_EQ(ramBefore, ecu.ram);
    EXPECT_TRUE(ecu.tables[0].empty() && ecu.tables[1].empty()) << "a table was stored";
    EXPECT_EQ(0, main->uploadedNotices);

    prompter.answerYes = true;
    frontEnd.uploadConfigFile(file(text), -1, 2);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(2u, prompter.questions.size());
    ASSERT_TRUE(runEventLoopUntil([this] { return main->uploadedNotices > 0; }, kWaitMs));
    EXPECT_EQ(0xFA, ecu.tables[0][UploadScalarPage][uploadScalarOffset("rpm_limit")]);
    EXPECT_EQ(ecu.tables[0], ecu.tables[1]);
}

// The question before an upload that drops changes not yet sent names every one of them, however many: it
// named 20 and "... and 10 more". No keeps them, and nothing reaches the ECU.
TEST_F(FrontEnd, TheQuestionOverUnsentChangesNamesEveryOneTheUploadDrops)
{
    STDataMgrFacade edits;
    std::vector<wxString> names;
    for (int i = 1; i <= 30; ++i)
    {
        names.push_back(wxString::Format("table_%02d", i));
        edits.m_writingQueue[names.back()].insert(i);
    }
    frontEnd.setEditRoad([&edits] { return &edits; });
    const auto ramBefore = ecu.ram;
    prompter.answerYes = false;
    frontEnd.uploadConfigFile(file(uploadConfigText("v1.1_u482913", {{"rpm_limit", 0x64}})), -1, 2);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(1u, prompter.questions.size());
    const wxString& asked = prompter.questions[0].text;
    EXPECT_TRUE(asked.StartsWith("30 item(s) hold changes you made that are not sent to the ECU:\n"))
        << asked;
    for (const wxString& name : names)
        EXPECT_TRUE(asked.Contains("\n  " + name + "\n")) << name << " not named in:\n" << asked;
    EXPECT_FALSE(asked.Contains("more")) << asked;
    EXPECT_TRUE(asked.EndsWith("Upload anyway? (No: nothing is uploaded, and the changes stay unsent.)"))
        << asked;
    EXPECT_EQ(30u, edits.getUnsentSymbols().size()) << "the changes were dropped";
    EXPECT_TRUE(ecu.requests.empty()) << "the ECU was sent " << ecu.requests.front();
    EXPECT_EQ(ramBefore, ecu.ram);
    frontEnd.setEditRoad(nullptr);
}

TEST_F(FrontEnd, AVerificationComparesWithoutWriting)
{
    ecu.ram[UploadScalarPage][uploadScalarOffset("rpm_limit")] = 0x10;
    frontEnd.verifyConfigFromFile(file(uploadConfigText("v1.1_u482913", {{"rpm_limit", 0x64}})));
    EXPECT_EQ("Download config in progress!", titles["read"]);
    EXPECT_EQ("", stages["read"]);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ((std::vector<wxString>{"read"}), ecu.requests);
    ASSERT_EQ(1u, prompter.boxes.size());
    EXPECT_EQ("Verify config!", prompter.boxes[0].caption);
    EXPECT_EQ(FirmwareUiPrompter::BOX_WARNING, prompter.boxes[0].style);
    EXPECT_FALSE(observer.reports.empty()) << "the differences go to the user log";
    runEventLoopFor(50);
    EXPECT_EQ(0, main->uploadedNotices) << "a verification is no upload";
}

TEST_F(FrontEnd, LinkTroubleEndsTheOperationAndLaterOutcomesAreIgnored)
{
    struct Case
    {
        const char* name;
        /// How the box starts: the operation named, and why it did not finish.
        const char* told;
        std::function<void()> trouble;
    };
    const std::vector<Case> cases = {
        {"Disconnected", "The configuration's verify was not finished: the link to the ECU was lost before",
         [this] {
             QuorDeviceControllerEvent event(QDC_EVENT_DEVICE_DISCONNECTED);
             frontEnd.ProcessEvent(event);
         }},
        {"PortClosed", "The configuration's verify was not finished: the link failed before",
         [this] {
             CommunicationEvent event(CommunicationEvent::PORT_CLOSED);
             frontEnd.ProcessEvent(event);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        prompter.boxes.clear();
        ecu.silent = true; // the device stops answering after the request
        frontEnd.verifyConfigFromFile(file(uploadConfigText("v1.1_u482913", {})));
        ASSERT_TRUE(frontEnd.isBusy());
        ASSERT_NE(nullptr, frontEnd.getProgressDialog());
        c.trouble();
        EXPECT_FALSE(frontEnd.isBusy());
        EXPECT_EQ(nullptr, frontEnd.getProgressDialog());
        ASSERT_EQ(1u, prompter.boxes.size());
        EXPECT_EQ("Verify config!", prompter.boxes[0].caption);
        EXPECT_TRUE(prompter.boxes[0].text.StartsWith(c.told)) << prompter.boxes[0].text;
        EXPECT_EQ(FirmwareUiPrompter::BOX_ERROR, prompter.boxes[0].style);
        // The manager's own outcome, should one still come, no longer reaches the front end.
        wxThreadEvent late(FCM_VERIFY_CONFIG_FAILED, 0);
        manager.SendEvent(late);
        frontEnd.AddPendingEvent(late);
        runEventLoopFor(50);
        EXPECT_EQ(1u, prompter.boxes.size());
        ecu.silent = false;
    }
}

// Page 30's bytes go to the ECU's EEPROM, which keeps them without a burn: the box after an upload that
// wrote them says so and claims the RAM only for the other pages' bytes.
TEST(UploadResultWhere, BytesInTheEepromAreNotToldAsRamOnly)
{
    struct Case
    {
        int written, toEeprom;
        const char* said;
        bool ramOnlyClaimed;
    };
    const Case cases[] = {
        {3, 0, "What was written is in the ECU's RAM, not burnt into its flash", true},
        {1, 1, "What was written went to the ECU's EEPROM (page 30), which keeps it without a burn.", false},
        {5, 2,
         "2 byte(s) of page 30 went to the ECU's EEPROM, which keeps them without a burn; the other 3 "
         "byte(s) "
         "are in the ECU's RAM, not burnt into its flash",
         false},
    };
    for (const Case& c : cases)
    {
        const wxString said = FirmwareConfigUIManager::writtenWhere(c.written, c.toEeprom);
        EXPECT_TRUE(said.Contains(c.said)) << said;
        EXPECT_EQ(c.ramOnlyClaimed, said.Contains("What was written is in the ECU's RAM")) << said;
    }
}

// An upload whose burn cannot follow (the ECU is not on line for it) says which of its bytes wait for one:
// page 30's are in the ECU's EEPROM and need none, and with nothing written nothing waits.
TEST(UploadResultWhere, NotBurntSaysWhatWaitsForABurn)
{
    struct Case
    {
        const char* what;
        int written, toEeprom;
        const char* said;
        bool ramOnlyClaimed;
    };
    const Case cases[] = {
        {"RAM only", 3, 0,
         "Not burnt: the ECU is not on line for a burn; what was written is in its RAM only.", true},
        {"page 30 only", 64, 64,
         "Not burnt, and none is needed: what was written went to the ECU's EEPROM (page 30), which keeps "
         "it.",
         false},
        {"mixed", 5, 2,
         "Of what was written, 2 byte(s) of page 30 went to the ECU's EEPROM, which keeps them without a "
         "burn; "
         "the other 3 byte(s) are in its RAM only.",
         false},
        {"nothing written", 0, 0, "Not burnt: nothing was written, so nothing waits for a burn.", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString said = FirmwareConfigUIManager::notBurntWhere(c.written, c.toEeprom);
        EXPECT_TRUE(said.Contains(c.said)) << said;
        EXPECT_EQ(c.ramOnlyClaimed, said.Contains("what was written is in its RAM only")) << said;
    }
}

} // namespace upload_front_end_tests
