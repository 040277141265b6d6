// The main window's file commands on a real window in a temporary program folder: opening a log written
// by the real generator, refusing missing and cut logs, routing dropped files, configurations that cannot
// be read, end early or are too large, the MSQ export beside its source, the reboot refused offline, the
// external viewer's argument list and the csv conversion choices.
#include "app/FileCommandServices.h"
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/ResourcesLogger.h"
#include "canvas/bcStatusBar.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/ui/WorkAside.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/FileListHistory.h"
#include "config/LogDirManager.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "config/wxSqliteHelper.h"
#include "data/ConfigFileSaver.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/ProgramState.h"
#include "tests/support/CompiledLogWriter.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogWorld.h"
#include "tests/support/TempDir.h"
#include "widgets/groups/GaugeGroupManager.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/wxsqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

/// Whether a window of the program's own is titled `title` (a log's frame is titled by its path).
bool windowTitled(const wxString& title)
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (top && top->GetTitle() == title && !top->IsBeingDeleted())
            return true;
    }
    return false;
}

/// Every message box the window shows, answered by its caption.
struct Boxes
{
    Boxes()
        : previous(MyApp::SetMessageBox([this](const wxString& text, const wxString& caption, long style,
                                               const MsgDlgExtraButtonsObjArray&) {
              texts.push_back(text);
              styles.push_back(style);
              if (whenShown)
                  whenShown();
              auto it = answers.find(caption);
              return it == answers.end() ? static_cast<int>(wxOK) : it->second;
          }))
    {
    }
    ~Boxes() { MyApp::SetMessageBox(previous); }
    std::vector<wxString> texts;
    std::vector<long> styles;
    std::map<wxString, int> answers;
    /// Runs while a box is up, as the user's doing during its loop.
    std::function<void()> whenShown;
    MyApp::MessageBoxFn previous;
};

/// The user-log lines and catalogue messages.
struct UserLines : ErrorPresenterIF
{
    void showError(const wxString& caption, const wxString& text) override
    {
        errors.push_back(caption + ": " + text);
    }
    void userLog(int, const wxString& text) override { lines.push_back(text); }
    void userMessage(const wxString& name, const std::map<wxString, wxString>&) override
    {
        messages.push_back(name);
    }
    std::vector<wxString> lines, messages, errors;
};

struct SilentPrompter : FirmwareUiPrompter
{
    void headerNotFound(const wxString& version) override { versions.push_back(version); }
    std::vector<wxString> versions;
};

class FilesFrame : public ::testing::Test
{
protected:
    FilesFrame() { m_previousPrompter = FirmwareUiPrompter::install(&prompter); }
    ~FilesFrame() override
    {
        CloseAndWait(frame);
        FirmwareUiPrompter::install(m_previousPrompter);
    }

    /// The window in the temporary program folder, without a device link; the user log is recorded. With
    /// `dashboard` the shipped gauge groups are installed.
    void start(bool dashboard = false)
    {
        wxString settings = "comm_enabled=0\nport=" + temp.file("none") + "\n";
        if (dashboard)
        {
            wxFileName::Mkdir(temp.file("config"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            for (const char* name : {"gauges-1024x768.db", "groups.db"})
                ASSERT_TRUE(wxCopyFile(QUOR_SOURCE_DIR "/resources/config/" + wxString(name),
                                       temp.file("config/" + wxString(name))));
            // The generated logs' firmware gets a description, without which no group shows.
            ASSERT_TRUE(wxCopyFile(QUOR_SOURCE_DIR "/tests/parsers/data/config/quorDesk-k7-1.2.3.ini",
                                   temp.file("config/quorDesk-k7-1.2.3.ini")));
            settings += "debug_gaugesfile=gauges-1024x768.db\n";
        }
        settings += "[devices/k7]\nlayoutFile=layout.db\n";
        if (dashboard)
            settings += "groupFile=groups.db\n";
        temp.write("config/v7azu.cfg", settings.ToStdString());
        ASSERT_TRUE(FillStartLayout(temp.file("config/layout.db")));
        auto* app = dynamic_cast<MyApp*>(wxTheApp);
        wxArrayString line;
        line.Add(temp.file("quordesk"));
        ASSERT_TRUE(app && app->Start(line));
        frame = static_cast<MainFrame*>(app->getMainFrame());
        ASSERT_TRUE(frame);
        ErrorPresenter::install(&user);
    }

    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    }

    /// The shipped description of firmware 1.2.23 and its firmware header in the program folder: the
    /// identity alone brings the description the program's saves are written through.
    void giveFirmware1223()
    {
        temp.write("config/quorDesk-k7-1.2.23.ini",
                   TempDir::read(QUOR_SOURCE_DIR "/compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini"));
        temp.write("config/fw_desc/firmware_1.2.23/global.h",
                   TempDir::read(QUOR_SOURCE_DIR "/resources/sample/fw_desc/firmware_1.2.23/global.h"));
    }

    using Image = std::vector<std::vector<unsigned char>>;
    /// Every byte the window shows of the tune, page by page.
    static Image shownImage(QuorDeskController* controller)
    {
        STDataModelBase* model = controller->getSTDataMgr()->m_model;
        Image image(size_t(model->getPageCount()));
        for (int page = 0; page < model->getPageCount(); ++page)
            for (int offset = 0; offset < model->getPageSize(page); ++offset)
                image[size_t(page)].push_back(model->getRawData(page, offset));
        return image;
    }

    /// File > Open Config file with `path` chosen, the boxes of what came before forgotten.
    void openConfig(const wxString& path)
    {
        boxes.texts.clear();
        boxes.styles.clear();
        ChosenFile chosen(path);
        command(MENU_ID_OPEN_QUORCFG);
    }

    wxArrayString recentLogs() { return RecentQuorFiles::getRecentFiles(true, 10); }

    TempDir temp;
    ProgramScopes scopes;
    Boxes boxes;
    UserLines user;
    SilentPrompter prompter;
    lhtest::LogWorld world;
    MainFrame* frame = nullptr;

private:
    FirmwareUiPrompter* m_previousPrompter = nullptr;
    ProgramStateScope m_state;
};

TEST_F(FilesFrame, AGeneratedLogOpenedFromTheMenuBecomesTheInputAndTheNewestRecentLog)
{
    start();
    const wxString log = world.rampLog("drive one.quorlog");
    ASSERT_FALSE(log.empty());
    FileCommandServices services;
    services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&,
                              const wxString& wildcard, bool save, wxString& path) {
        EXPECT_FALSE(save);
        EXPECT_TRUE(wildcard.StartsWith("Log files (*.quorlog)"));
        path = log;
        return true;
    };
    FileCommandServices::Scope scope(services);
    command(MENU_ID_OPEN_QUORLOG);

    QuorDeskController* controller = frame->GetController();
    EXPECT_EQ(controller->getInputKind(), QuorDeskController::INPUT_KIND_LOG);
    EXPECT_EQ(controller->getInputFileName(), log);
    EXPECT_FALSE(controller->isOnline());
    ASSERT_FALSE(recentLogs().empty());
    EXPECT_EQ(recentLogs()[0], log);
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), wxFileName(log).GetPath());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FilesFrame, ALogThatCannotBeOpenedIsToldByItsReasonAndLeavesInputAndDashboardAsTheyWere)
{
    start(true);
    const wxString good = world.rampLog("good.quorlog");
    ASSERT_FALSE(good.empty());
    const std::string bytes = TempDir::read(good);
    const wxString cut = temp.write("cut.quorlog", bytes.substr(0, 300));
    const wxString empty = temp.write("empty.quorlog", "");
    const wxString garbage = temp.write("garbage.quorlog", std::string(2000, '\x5a') + "not a log");
    const wxString missing = temp.file("gone.quorlog");
    const wxString notAvailable = "File is not available any more.\nRemove it from database?";
    struct Case
    {
        const char* name;
        wxString path;
        int answer;
        bool forgotten;
        wxString box;
    } cases[] = {
        {"missing, No", missing, wxNO, false, notAvailable},
        {"missing, Yes", missing, wxYES, true, notAvailable},
        {"cut", cut, wxYES, false,
         "The log file cannot be read:\n" + cut + "\nIt is damaged or no log of this program."},
        {"empty", empty, wxYES, false, "The log file is empty:\n" + empty},
        {"garbage", garbage, wxYES, false,
         "The log file cannot be read:\n" + garbage + "\nIt is damaged or no log of this program."},
    };
    // Every window that opens a log tells a bad one the same way: the main window, and a frame of its own
    // (File > Open Log file to separated frame), which then does not open.
    wxString chosen;
    FileCommandServices services;
    services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&,
                              bool, wxString& path) {
        path = chosen;
        return true;
    };
    FileCommandServices::Scope scope(services);
    struct Way
    {
        const char* name;
        std::function<void(const wxString&)> open;
    } ways[] = {
        {"the main window", [&](const wxString& path) { frame->OnOpenQuorLog(path); }},
        {"a separated frame",
         [&](const wxString& path) {
             chosen = path;
             command(MENU_ID_OPEN_QUORLOG_SEPARATED);
         }},
    };
    auto* groups = QuorContextHelper::getObjectAs<GaugeGroupManager>("GaugeGroupManager");
    ASSERT_NE(groups, nullptr);
    for (const Way& way : ways)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(way.name);
            SCOPED_TRACE(c.name);
            frame->OnOpenQuorLog(good);
            const wxArrayString open = groups->GetOpenGroups();
            ASSERT_FALSE(open.IsEmpty()) << "the dashboard shows a group";
            RecentQuorFiles::updateFile(c.path, true);
            boxes.texts.clear();
            boxes.answers["Error"] = c.answer;
            way.open(c.path);
            EXPECT_FALSE(windowTitled(c.path)) << "a frame opened for a bad log";
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], c.box);
            // The previous input stays, the program goes on offline and every group is still on screen.
            EXPECT_EQ(frame->GetController()->getInputFileName(), good);
            EXPECT_FALSE(frame->GetController()->isOnline());
            EXPECT_EQ(groups->GetOpenGroups(), open);
            for (const wxString& name : open)
            {
                GaugeCarrierBaseArray* carriers = groups->GetGroupCarriers(name);
                EXPECT_TRUE(carriers && !carriers->empty()) << name;
            }
            const wxArrayString logs = recentLogs();
            EXPECT_EQ(logs.Index(c.path) == wxNOT_FOUND, c.forgotten);
            EXPECT_EQ(TempDir::read(cut), bytes.substr(0, 300));
        }
    // A good log opens a frame of its own, named by its path: what the check above looks for.
    boxes.texts.clear();
    ways[1].open(good);
    EXPECT_TRUE(windowTitled(good));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FilesFrame, ALogOpenedIntoASeparatedFrameIsReadOnAWorkerWhileTheWindowKeepsAnswering)
{
    start();
    const wxString log = world.rampLog("drive two.quorlog");
    ASSERT_FALSE(log.empty());
    FileCommandServices services;
    services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&,
                              bool, wxString& path) {
        path = log;
        return true;
    };
    FileCommandServices::Scope scope(services);
    // The read waits until the window has run a call queued before the open: read on the GUI thread it
    // would never start, and the open would not end.
    std::atomic<bool> answered{false};
    std::atomic<bool> readOnTheGuiThread{false};
    std::atomic<int> reads{0};
    WorkAside::SetStartHook([&] {
        ++reads;
        readOnTheGuiThread = wxThread::IsMain();
        for (int waited = 0; !answered && waited < 60000; waited += 10)
            wxMilliSleep(10);
    });
    struct EndHook
    {
        ~EndHook() { WorkAside::SetStartHook(nullptr); }
    } endHook;
    frame->CallAfter([&] { answered = true; });
    command(MENU_ID_OPEN_QUORLOG_SEPARATED);
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(readOnTheGuiThread);
    EXPECT_TRUE(answered) << "the window answered nothing while the log was read";
    EXPECT_TRUE(windowTitled(log));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FilesFrame, AnExitAskedWhileALogIsBeingOpenedComesOnceTheOpenHasReturned)
{
    // Alt+F4 reaches the window while the open of a cut log runs a loop of its own: in the file chooser,
    // or in the box that says the log cannot be read. The window must not go under the open.
    for (const bool inTheBox : {false, true})
    {
        SCOPED_TRACE(inTheBox ? "while the box is up" : "while the chooser is up");
        // The second start begins from the same layout again.
        wxRemoveFile(temp.file("config/layout.db"));
        start(true);
        ASSERT_TRUE(frame);
        const wxString good = world.rampLog("good.quorlog");
        ASSERT_FALSE(good.empty());
        const wxString cut = temp.write("cut.quorlog", TempDir::read(good).substr(0, 300));
        wxWeakRef<wxWindow> alive(frame);
        auto closeMeanwhile = [&] {
            frame->Close();
            // The loop of the chooser or the box goes on, idle time included.
            runEventLoopFor(100);
            EXPECT_TRUE(alive) << "the window went while the open still ran on it";
        };
        FileCommandServices services;
        services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&,
                                  const wxString&, bool, wxString& path) {
            path = cut;
            if (!inTheBox)
                closeMeanwhile();
            return true;
        };
        FileCommandServices::Scope scope(services);
        boxes.texts.clear();
        boxes.whenShown = [&] {
            if (inTheBox)
                closeMeanwhile();
        };
        command(MENU_ID_OPEN_QUORLOG);
        ASSERT_TRUE(alive);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].StartsWith("The log file cannot be read:")) << boxes.texts[0];
        // Then the exit the user asked for.
        EXPECT_TRUE(runEventLoopUntil([&] { return !alive; }, 20000)) << "the exit never came";
        boxes.whenShown = nullptr;
        frame = nullptr;
    }
}

TEST_F(FilesFrame, StartNewQuorlogWithoutAnEcuWritesNoFileAndSaysWhy)
{
    start();
    const wxString log = world.rampLog("replayed.quorlog");
    ASSERT_FALSE(log.empty());
    auto quorlogs = [&] {
        wxArrayString found;
        for (const wxString& root : {temp.file(""), wxFileName(log).GetPath()})
            if (wxDirExists(root))
                wxDir::GetAllFiles(root, &found, "*.quorlog");
        return found.size();
    };
    struct Case
    {
        const char* name;
        bool replay;
    } cases[] = {{"no input", false}, {"replaying a log", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.replay)
        {
            frame->OnOpenQuorLog(log);
            ASSERT_EQ(frame->GetController()->getInputKind(), QuorDeskController::INPUT_KIND_LOG);
        }
        const size_t before = quorlogs();
        boxes.texts.clear();
        command(MENU_ID_QUORLOG_START_NEW);
        command(MENU_ID_QUORLOG_START_NEW);
        EXPECT_FALSE(frame->GetController()->isECULog());
        EXPECT_EQ(quorlogs(), before);
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.texts[0], "A new quorlog records the ECU's data: connect to the ECU to start one.");
    }
}

TEST_F(FilesFrame, OneDroppedExistingFileIsRoutedByItsExtensionInAnyCase)
{
    start();
    const wxString log = world.rampLog("LOG.QUORLOG");
    ASSERT_FALSE(log.empty());
    const wxString cfg = temp.write("plain.quorcfg", "veTable[0]=10 20 30\n");
    const wxString text = temp.write("notes.txt", "x");
    struct Case
    {
        const char* name;
        wxArrayString files;
        bool taken;
        const char* inputAfter;
    } cases[] = {
        {"two files", wxArrayString(), false, ""},
        {"other kind", wxArrayString(1, &text), false, ""},
        {"missing", wxArrayString(), false, ""},
        {"log in capitals", wxArrayString(1, &log), true, "log"},
        {"configuration", wxArrayString(1, &cfg), true, "log"},
    };
    cases[0].files.Add(log);
    cases[0].files.Add(cfg);
    cases[2].files.Add(temp.file("none.quorlog"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame->DropFiles(c.files), c.taken);
        EXPECT_EQ(frame->GetController()->getInputFileName(),
                  wxString(c.inputAfter) == "log" ? log : wxString());
    }
    // The configuration without a header is not opened: the user is told why and what to do, once, and is
    // not asked for the header of a firmware the file does not name.
    EXPECT_EQ(boxes.texts,
              (std::vector<wxString>{
                  "\"plain.quorcfg\" names no firmware (it has no header lines), so it cannot be "
                  "opened without the ECU.\nConnect the ECU and open the file again to upload it "
                  "to the ECU."}));
    EXPECT_TRUE(prompter.versions.empty());
    EXPECT_TRUE(user.messages.empty());
    EXPECT_NE(std::find(user.lines.begin(), user.lines.end(), "Can't open config: no header in " + cfg),
              user.lines.end());
    EXPECT_EQ(frame->GetController()->getInputKind(), QuorDeskController::INPUT_KIND_LOG);
}

// An empty file chosen in File > Open Config file (an .msq or a .quorcfg) is told as empty: nothing in it
// could be uploaded, and it names no firmware whose header could be missing.
TEST_F(FilesFrame, AnEmptyConfigurationFileIsToldAsEmpty)
{
    start();
    const wxString log = world.rampLog("drive.quorlog");
    ASSERT_FALSE(log.empty());
    frame->OnOpenQuorLog(log);
    for (const char* name : {"empty.msq", "empty.quorcfg"})
    {
        SCOPED_TRACE(name);
        const wxString path = temp.write(name, "");
        boxes.texts.clear();
        boxes.styles.clear();
        ChosenFile chosen(path);
        command(MENU_ID_OPEN_QUORCFG);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].StartsWith("The configuration file is empty:\n" + path)) << boxes.texts[0];
        EXPECT_TRUE(boxes.styles[0] & wxICON_ERROR);
        EXPECT_FALSE(boxes.texts[0].Contains("upload this config")) << boxes.texts[0];
        EXPECT_TRUE(prompter.versions.empty());
        EXPECT_TRUE(user.messages.empty());
        EXPECT_EQ(frame->GetController()->getInputFileName(), log) << "the input stays as it was";
    }
}

TEST_F(FilesFrame, MsqExportAsksBeforeReplacingTheFileBesideItsSource)
{
    start();
    const wxString log = world.rampLog("tune.quorlog");
    ASSERT_FALSE(log.empty());
    frame->OnOpenQuorLog(log);
    const wxString msq = wxFileName(log).GetPathWithSep() + "tune.msq";
    const std::string old = "<msq>the user's own tune</msq>\n";
    {
        wxFile file(msq, wxFile::write);
        file.Write(old.data(), old.size());
    }
    boxes.answers["Confirm"] = wxNO;
    command(idMenuExportMSQ);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].Contains("exists already")) << boxes.texts[0];
    EXPECT_EQ(TempDir::read(msq), old);

    boxes.texts.clear();
    boxes.answers["Confirm"] = wxYES;
    command(idMenuExportMSQ);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], "MSQ file has been saved to: " + msq);
    const std::string written = TempDir::read(msq);
    EXPECT_NE(written, old);
    EXPECT_NE(written.find("<msq"), std::string::npos);
}

TEST_F(FilesFrame, RebootIsRefusedWhileNoEcuIsOnline)
{
    start();
    boxes.answers["Confirm"] = wxYES;
    command(idMenuK7Reboot);
    EXPECT_EQ(boxes.texts, (std::vector<wxString>{"ECU is not detected!"}));
}

TEST_F(FilesFrame, TheNewestCsvGoesToTheViewerAsOneArgument)
{
    start();
    DirHelper::SetPath(DH_WORKDIR, temp.file("work"));
    const wxString older = temp.write("work/old.csv", "a\n");
    const wxString newest = temp.write("work/my \"best\" run.csv", "b\n");
    const wxDateTime hourAgo = wxDateTime::Now() - wxTimeSpan::Hours(1);
    wxFileName(older).SetTimes(nullptr, &hourAgo, nullptr);
    const wxString viewer = temp.write("tools/log viewer", "#!/bin/sh\n");
    std::vector<std::vector<wxString>> started;
    FileCommandServices services;
    services.execute = [&](const std::vector<wxString>& argv) {
        started.push_back(argv);
        return 1L;
    };
    FileCommandServices::Scope scope(services);
    const struct
    {
        wxString preference;
        wxString program;
    } cases[] = {{viewer, viewer}, {temp.file("tools/none"), "xdg-open"}, {"", "xdg-open"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.preference.ToStdString());
        started.clear();
        QDPreferences::SetValue("/general/extlogviewer", c.preference);
        command(idMenuOpenLastLog);
        EXPECT_EQ(started, (std::vector<std::vector<wxString>>{{c.program, newest}}));
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FilesFrame, ConversionOffersTheNewestLogOrEveryLogWithoutItsCsv)
{
    start();
    DirHelper::SetPath(DH_WORKDIR, temp.file("work"));
    std::vector<std::pair<wxString, wxArrayString>> opened;
    FileCommandServices services;
    services.openWindow = [&](const wxString& window, wxWindow*, const wxVariantHash& args) {
        auto it = args.find("inputs");
        opened.emplace_back(window, it == args.end() ? wxArrayString() : it->second.GetArrayString());
        return true;
    };
    FileCommandServices::Scope scope(services);

    command(idMenuConvertLastLog);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(user.lines.size(), 1u);
    EXPECT_EQ(user.lines[0], "Couldn't find \"*.quorlog\" in dir: " + DirHelper::GetPath(DH_WORKDIR, true));

    const wxString a = temp.write("work/a.quorlog", "x");
    temp.write("work/a.csv", "done");
    const wxString b = temp.write("work/b.quorlog", "y");
    temp.write("work/sub/c.quorlog", "z");
    // A log whose name the system decodes to a code beyond U+10FFFF opens no file again: it is passed over.
    temp.writeNamedBytes("work/d\xF4\x90\x80\x80.quorlog", "w");
    const wxDateTime hourAgo = wxDateTime::Now() - wxTimeSpan::Hours(1);
    wxFileName(b).SetTimes(nullptr, &hourAgo, nullptr);
    command(idMenuConvertAllLog);
    command(idMenuConvertLastLog);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, "Raw2HighConverterDialog");
    EXPECT_EQ(opened[0].second, wxArrayString(1, &b));
    EXPECT_EQ(opened[1].second, wxArrayString(1, &a)) << "the newest, though its csv exists";

    temp.write("work/b.csv", "done");
    opened.clear();
    command(idMenuConvertAllLog);
    EXPECT_TRUE(opened.empty());
}

TEST_F(FilesFrame, OfflineCommandsSayWhatIsMissingAndStartNothing)
{
    start();
    std::vector<wxString> opened;
    FileCommandServices services;
    services.openWindow = [&](const wxString& window, wxWindow*, const wxVariantHash&) {
        opened.push_back(window);
        return false;
    };
    std::vector<wxString> prompts;
    services.firmwareUploadPrompt = [&](wxWindow*) {
        prompts.push_back("Firmware Upload");
        return FirmwareUploadAnswer::Upload;
    };
    FileCommandServices::Scope scope(services);
    const struct
    {
        const char* name;
        int id;
        std::vector<wxString> boxes;
        std::vector<wxString> lines;
        std::vector<wxString> messages;
        std::vector<wxString> windows;
        std::vector<wxString> errors;
    } cases[] = {
        // The comparison needs the ECU's dump: without the ECU it writes nothing and says so first.
        {"compare", idCompareFirmwareConfigs, {"ECU is not detected!"}, {}, {}, {}, {}},
        {"save",
         MENU_ID_SAVE_QUORCFG,
         {},
         {"Can't save config!", "Firmware version is not available!"},
         {},
         {},
         {"Error: Can't save config!\nFirmware version is not available!"}},
        {"firmware upload", idMenuFirmwareUpload, {"ECU is not detected!"}, {}, {"ecu_not_found_1"}, {}, {}},
        {"upgrade wizard",
         idMenuFirmwareUploadWizard,
         {},
         {}, // the wizard is built: one that cannot open tells its own reason
         {},
         {"QuickFirmwareUpgradeDialog"},
         {}},
        // A verify without a device to compare is refused before the selection opens.
        {"firmware verify", idMenuFirmwareVerify, {"ECU is not detected!"}, {}, {"ecu_not_found_1"}, {}, {}},
        {"download", idMenuConfigDownload, {"ECU is not detected!"}, {}, {"ecu_not_found_1"}, {}, {}},
        {"download to", idMenuConfigDownloadTo, {"ECU is not detected!"}, {}, {"ecu_not_found_1"}, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        user.lines.clear();
        user.messages.clear();
        user.errors.clear();
        opened.clear();
        command(c.id);
        EXPECT_EQ(boxes.texts, c.boxes);
        EXPECT_EQ(user.lines, c.lines);
        EXPECT_EQ(user.messages, c.messages);
        EXPECT_EQ(opened, c.windows);
        EXPECT_EQ(user.errors, c.errors);
        EXPECT_FALSE(frame->IsFirmwareWizardOpen());
        EXPECT_TRUE(frame->GetSavedConfigFileName().empty());
    }
    EXPECT_EQ(prompts, std::vector<wxString>{"Firmware Upload"}) << "the choice is asked once, by its dialog";
    FirmwareUploadedEvent uploaded;
    frame->ProcessWindowEvent(uploaded);
    EXPECT_TRUE(frame->IsFirmwareJustUploaded());
}

TEST_F(FilesFrame, ARecentLogItemOpensThePathOfItsLabelBlanksAndAll)
{
    start();
    const wxString log = world.rampLog("night  run.quorlog");
    ASSERT_FALSE(log.empty());
    wxMenu* menu = frame->GetMenuBar()->GetMenu(0);
    const struct
    {
        wxString path;
        std::vector<wxString> boxes;
        bool listed;
    } cases[] = {
        {log, {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path.ToStdString());
        boxes.texts.clear();
        const int id = wxWindow::NewControlId();
        menu->Append(id, "&1  " + c.path);
        frame->Bind(wxEVT_MENU, &MainFrame::OnSelectRecentLog, frame, id);
        command(id);
        EXPECT_EQ(boxes.texts, c.boxes);
        EXPECT_EQ(recentLogs().Index(c.path) != wxNOT_FOUND, c.listed);
    }
    EXPECT_EQ(frame->GetController()->getInputFileName(), log);
}

} // namespace

TEST_F(FilesFrame, TestingIniFilesComparesBothDescriptionsOverTheChosenLog)
{
    start();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    const int devMenu = bar->FindMenu("Dev");
    ASSERT_NE(devMenu, wxNOT_FOUND);
    EXPECT_NE(bar->GetMenu(devMenu)->FindItem("Testing IniFiles"), wxNOT_FOUND);

    temp.write("config/quorDesk-k7-1.2.23.ini",
               TempDir::read(QUOR_SOURCE_DIR "/compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini"));
    const wxString log = temp.file("drive.quorlog");
    ASSERT_TRUE(CompiledLogWriter().write(log, 4));
    wxFileName::Mkdir(DirHelper::GetPath(DH_LOGS, false), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString result = DirHelper::GetPath(DH_LOGS, true) + "IniFileTest.log";
    FileCommandServices services;
    services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&,
                              bool save, wxString& path) {
        EXPECT_FALSE(save);
        path = log;
        return true;
    };
    FileCommandServices::Scope scope(services);
    command(idTestingIniFiles);
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_NE(boxes.texts.back().Find("The result is in " + result), wxNOT_FOUND) << boxes.texts.back();
    EXPECT_NE(TempDir::read(result).find("=== NUMBER OF TESTS: 43 ==="), std::string::npos);
    // Both ways give the same values over this log, and the box says so rather than "0 of 43 differ".
    EXPECT_TRUE(boxes.texts.back().StartsWith(
        "The compiled and the interpreted description agree on all 43 define cases of the first record."))
        << boxes.texts.back();
}

// A newcomer's File > Open Config file starts among the user's copies of the shipped samples; a shipped file
// opened where it lies (as the welcome page's examples are) never becomes the working folder, where the next
// saves, generated logs and conversions would go.
TEST_F(FilesFrame, TheShippedSampleConfigurationsAreOpenedAsTheUsersCopiesAndStayUntouched)
{
    start();
    const wxString shippedFolder = DirHelper::GetPath(DH_DEFAULT_FW_CONFIGS, false);
    ASSERT_TRUE(wxFileName::Mkdir(shippedFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const std::string bytes = "veTable[0]=10 20 30\n";
    const wxString shipped = temp.write("defaultfirmwareconfigs/config_1.1.90.quorcfg", bytes);
    const wxString work = DirHelper::GetPath(DH_WORKDIR, false);
    ASSERT_FALSE(DirHelper::IsShippedFolder(work));

    wxString offered;
    FileCommandServices services;
    services.chooseFile = [&](wxWindow*, const wxString&, const wxString& folder, const wxString&,
                              const wxString&, bool save, wxString& path) {
        EXPECT_FALSE(save);
        offered = folder;
        path = folder + "config_1.1.90.quorcfg";
        return true;
    };
    FileCommandServices::Scope scope(services);
    command(MENU_ID_OPEN_QUORCFG);
    const wxString copies = DirHelper::GetPath(DH_WORKDIR_BASE, true) + "defaultfirmwareconfigs";
    EXPECT_EQ(offered, copies + "/");
    EXPECT_EQ(TempDir::read(copies + "/config_1.1.90.quorcfg"), bytes);
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), copies);

    DirHelper::SetPath(DH_WORKDIR, work);
    EXPECT_TRUE(frame->DropFiles(wxArrayString(1, &shipped)));
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), work);
    EXPECT_EQ(TempDir::read(shipped), bytes);
    wxArrayString inShipped;
    wxDir::GetAllFiles(shippedFolder, &inShipped);
    EXPECT_EQ(inShipped.size(), 1u);
}

// Among the shipped samples, one configuration per firmware, File > Open Config file offers the one of the
// firmware whose description the program shows, not whichever the folder lists first.
TEST_F(FilesFrame, OpenConfigFileOffersTheSampleOfTheFirmwareShown)
{
    start();
    // The description of a firmware the samples hold besides others, as a log or an ECU of it shows it.
    MTConfigData shown;
    shown.m_valid = true;
    shown.m_iniVersion = "1.2.23";
    MTConfigData* const previous = MTConfigHelper::s_mtConfigData;
    MTConfigHelper::s_mtConfigData = &shown;
    const wxString version = shown.m_iniVersion;
    ASSERT_TRUE(wxFileName::Mkdir(DirHelper::GetPath(DH_DEFAULT_FW_CONFIGS, false), wxS_DIR_DEFAULT,
                                  wxPATH_MKDIR_FULL));
    for (const char* other : {"0.0.1", "1.1.90", "9.9.9"})
        temp.write(wxString("defaultfirmwareconfigs/config_") + other + ".quorcfg", "veTable[0]=10 20 30\n");
    temp.write("defaultfirmwareconfigs/config_" + version + ".quorcfg", "veTable[0]=10 20 30\n");

    wxString preselected = "none offered";
    FileCommandServices services;
    services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString& defaultFile,
                              const wxString&, bool, wxString&) {
        preselected = defaultFile;
        return false;
    };
    FileCommandServices::Scope scope(services);
    command(MENU_ID_OPEN_QUORCFG);
    MTConfigHelper::s_mtConfigData = previous;
    EXPECT_EQ("config_" + version + ".quorcfg", preselected);
}

// File > Open Config file with a file it cannot read whole says so in a box that names the file, the line and
// the value; the log shown before stays the input and stays named in the status bar. A name the firmware
// does not know is named once the file is opened.
TEST_F(FilesFrame, AConfigurationThatCannotBeReadIsToldByFileLineAndValueAndTheLogStaysShown)
{
    start();
    giveFirmware1223();
    const wxString log = world.rampLog("drive.quorlog");
    ASSERT_FALSE(log.empty());
    frame->OnOpenQuorLog(log);
    ASSERT_EQ(frame->GetController()->getInputFileName(), log);
    bcStatusBar* bar = frame->GetQuorStatusBar();
    const wxString stateBefore = bar->GetStatusText(MainFrame::SB_FIELD_STATE);
    ASSERT_TRUE(stateBefore.Contains("drive")) << stateBefore;

    const std::string header = "#Version: 1.2.23\n#SerialNumber: v1.2_u000001\n";
    struct Case
    {
        const char* name;
        std::string text;
        const char* box;
    };
    const std::vector<Case> cases = {
        {"a value not a number", header + "primePulse=ZZ\n",
         "The configuration file \"bad.quorcfg\" cannot be opened:\n"},
        {"a cut file", header + "primePulse=10\nprimep_te",
         "The configuration file \"bad.quorcfg\" cannot be opened:\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = temp.write("bad.quorcfg", c.text);
        boxes.texts.clear();
        boxes.styles.clear();
        ChosenFile chosen(path);
        command(MENU_ID_OPEN_QUORCFG);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].StartsWith(c.box)) << boxes.texts[0];
        EXPECT_TRUE(boxes.styles[0] & wxICON_ERROR);
        EXPECT_EQ(frame->GetController()->getInputKind(), QuorDeskController::INPUT_KIND_LOG);
        EXPECT_EQ(frame->GetController()->getInputFileName(), log);
        EXPECT_EQ(bar->GetStatusText(MainFrame::SB_FIELD_STATE), stateBefore);
    }
    EXPECT_NE(boxes.texts[0].Find(temp.file("bad.quorcfg") + ":4: bad line: \"primep_te\""), wxNOT_FOUND)
        << boxes.texts[0];

    const wxString unknown = temp.write("misspelt.quorcfg", header + "primePulsX=10\n");
    boxes.texts.clear();
    ChosenFile chosen(unknown);
    command(MENU_ID_OPEN_QUORCFG);
    EXPECT_EQ(frame->GetController()->getInputKind(), QuorDeskController::INPUT_KIND_CONFIG);
    EXPECT_EQ(bar->GetStatusText(MainFrame::SB_FIELD_STATE), " Config: misspelt");
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The file gives none of the firmware's values, and says so before naming what reached none.
    EXPECT_EQ(
        boxes.texts[0],
        "The configuration file \"misspelt.quorcfg\" is opened, but it gives only 0 of the 2088 bytes of "
        "firmware 1.2.23's values: every byte it does not give is shown as 0, none as it was before.\n\n"
        "This of it reached no value:\nprimePulsX (line 3): firmware 1.2.23 has no value of that name");
}

// File > Open Config file with a configuration the program saved, cut at each line end of its table pages,
// and with a file over the reader's size limit whose first lines are its header: each is told in one box,
// and none shows the values of the file opened before under its name. A cut file is opened with the count of
// its firmware's value bytes it gives, every other byte shown as 0; the file too large is refused as such,
// and the file before stays shown and named.
TEST_F(FilesFrame, AConfigurationThatEndsEarlyIsToldAndShowsNothingOfTheFileBefore)
{
    start();
    giveFirmware1223();
    QuorDeskController* controller = frame->GetController();
    bcStatusBar* bar = frame->GetQuorStatusBar();
    // The identity alone brings the firmware's description, which the program's saves are written through.
    const std::string header = "#Version: 1.2.23\n#SerialNumber: v1.2_u000001\n";
    openConfig(temp.write("identity.quorcfg", header));
    ASSERT_EQ(controller->getInputKind(), QuorDeskController::INPUT_KIND_CONFIG);
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(description && description->m_valid);

    // Two tunes saved by the program, every byte of every page set and none 0: the one before in 1..127, the
    // one cut in 128..254, so a byte shown tells which file it came from.
    const auto save = [&](const wxString& name, int base) {
        STDataModelSerial model(description->getSymbolTable(), &description->getVEZADescriptor());
        for (int page = 0; page < model.getPageCount(); ++page)
            for (int offset = 0; offset < model.getPageSize(page); ++offset)
                model.setRawData(static_cast<unsigned char>(base + (page * 31 + offset) % 127), page, offset,
                                 USER_FORCE_WRITE);
        const wxString path = temp.file(name);
        wxString reason;
        EXPECT_TRUE(ConfigFileSaver::WriteTo(path, *controller->getFirmwareInfo(), &model, &reason))
            << reason;
        return path;
    };
    const wxString before = save("before.quorcfg", 1);
    const wxString saved = save("saved.quorcfg", 128);
    const auto shown = [&] { return shownImage(controller); };
    openConfig(saved);
    ASSERT_TRUE(boxes.texts.empty()) << "the whole file: " << boxes.texts[0];
    const Image whole = shown();
    // The firmware's values are the bytes its description's constants take, as an upload's summary counts
    // them; the whole file gives each.
    const std::set<std::pair<int, int>> values =
        FirmwareConfigLoader::valueBytes(*description, *controller->getSTDataMgr()->m_model);
    ASSERT_FALSE(values.empty());
    for (const auto& byte : values)
        ASSERT_NE(whole[size_t(byte.first)][size_t(byte.second)], 0) << byte.first << "," << byte.second;

    wxArrayString lines = wxSplit(wxString(TempDir::read(saved)), '\n');
    if (!lines.empty() && lines.Last().empty())
        lines.RemoveAt(lines.size() - 1);
    // The table pages are the lines of many bytes, a table's rows and the page lines, after the named values.
    size_t firstTable = 0;
    while (firstTable < lines.size() && !lines[firstTable].AfterFirst('=').Contains(" "))
        ++firstTable;
    ASSERT_LT(firstTable, lines.size());

    struct Case
    {
        wxString what;
        std::string text;
        /// The reason of a refused file; empty for one opened.
        wxString refusal;
    };
    std::vector<Case> cases;
    // The cut first told of, among the named values, then one at each line end of the table pages.
    std::vector<size_t> ends = {388};
    for (size_t end = firstTable; end < lines.size(); ++end)
        ends.push_back(end);
    for (size_t end : ends)
    {
        std::string text;
        for (size_t i = 0; i < end; ++i)
            text += lines[i].ToStdString() + "\n";
        cases.push_back({wxString::Format("cut after line %zu of %zu", end, lines.size()), text, ""});
    }
    std::string big = header;
    const std::string filler = "# " + std::string(1000, '-') + "\n";
    while (big.size() <= 64u * 1024 * 1024)
        big += filler;
    cases.push_back(
        {"over the size limit", big,
         temp.file("cut.quorcfg") + ": unreadable file: larger than the 64 MiB a configuration file may be"});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        openConfig(before);
        ASSERT_EQ(bar->GetStatusText(MainFrame::SB_FIELD_STATE), " Config: before");
        const Image previous = shown();
        const wxString path = temp.write("cut.quorcfg", c.text);
        openConfig(path);
        ASSERT_EQ(boxes.texts.size(), 1u) << "the file is told";
        const wxString told = boxes.texts[0];
        const Image now = shown();
        if (c.refusal.empty())
        {
            EXPECT_EQ(bar->GetStatusText(MainFrame::SB_FIELD_STATE), " Config: cut");
            for (size_t page = 0; page < now.size(); ++page)
                for (size_t offset = 0; offset < now[page].size(); ++offset)
                {
                    const unsigned char byte = now[page][offset];
                    ASSERT_TRUE(byte == 0 || byte == whole[page][offset])
                        << "page " << page << " byte " << offset << " shows " << int(byte)
                        << (byte == previous[page][offset] ? ", the file before's" : "");
                }
            const size_t given = size_t(std::count_if(values.begin(), values.end(), [&](const auto& byte) {
                return now[size_t(byte.first)][size_t(byte.second)] != 0;
            }));
            EXPECT_TRUE(told.StartsWith(wxString::Format(
                "The configuration file \"cut.quorcfg\" is opened, but it gives only %zu of the %zu bytes of "
                "firmware 1.2.23's values: every byte it does not give is shown as 0, none as it was before.",
                given, values.size())))
                << told;
            // A cut inside the VE table's page lines names the table with the cells the file still gives.
            const Symbol* ve = description->getSymbol("veTable");
            ASSERT_TRUE(ve != nullptr);
            long veGiven = 0;
            for (long i = 0; i < ve->pageBytes(); ++i)
                veGiven += now[size_t(ve->m_pageNo)][size_t(ve->m_offset + i)] != 0 ? 1 : 0;
            const wxString part =
                wxString::Format("\n    veTable: %ld of %ld cells", veGiven, ve->pageBytes());
            if (veGiven > 0 && veGiven < ve->pageBytes())
                EXPECT_TRUE(told.Contains("\nTables given in part:") && told.Contains(part)) << told;
            else
                EXPECT_FALSE(told.Contains("veTable:")) << told;
            EXPECT_TRUE(boxes.styles[0] & wxICON_WARNING);
        }
        else
        {
            EXPECT_TRUE(
                told.StartsWith("The configuration file \"cut.quorcfg\" cannot be opened:\n" + c.refusal))
                << told;
            EXPECT_TRUE(boxes.styles[0] & wxICON_ERROR);
            EXPECT_EQ(bar->GetStatusText(MainFrame::SB_FIELD_STATE), " Config: before");
            EXPECT_EQ(now, previous) << "what was shown before stays";
        }
    }
}

// File > Open Config file with a configuration the program saved, one of its table lines (an "h" row, the
// EEPROM area) one cell longer than its table: the file is refused in one box that names the file, the line
// and the cell, and what was shown before stays shown and named. Opened with the row cut, the tune lost the
// row's values and was told as a file that ends early.
TEST_F(FilesFrame, AConfigurationWithATableLineLongerThanItsTableIsRefusedAndWhatWasShownStays)
{
    start();
    giveFirmware1223();
    QuorDeskController* controller = frame->GetController();
    bcStatusBar* bar = frame->GetQuorStatusBar();
    openConfig(
        temp.write("identity.quorcfg", std::string("#Version: 1.2.23\n#SerialNumber: v1.2_u000001\n")));
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(description && description->m_valid);
    // A tune saved by the program, no byte of it 0.
    STDataModelSerial tune(description->getSymbolTable(), &description->getVEZADescriptor());
    for (int page = 0; page < tune.getPageCount(); ++page)
        for (int offset = 0; offset < tune.getPageSize(page); ++offset)
            tune.setRawData(static_cast<unsigned char>(1 + (page * 31 + offset) % 127), page, offset,
                            USER_FORCE_WRITE);
    const wxString saved = temp.file("before.quorcfg");
    wxString reason;
    ASSERT_TRUE(ConfigFileSaver::WriteTo(saved, *controller->getFirmwareInfo(), &tune, &reason)) << reason;
    const auto shown = [&] { return shownImage(controller); };
    wxArrayString lines = wxSplit(wxString(TempDir::read(saved)), '\n');
    struct Case
    {
        const char* key;
        /// The cell past the row, as the box names it.
        const char* told;
    };
    const Case cases[] = {
        {"h[1]", "cell 9 \"AA\" of table line \"h[1]\" is past the 8 cells of a row of table h1"},
        {"eeprom_area[0]",
         "cell 65 \"AA\" of table line \"eeprom_area[0]\" is past the 64 bytes of the EEPROM area"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        openConfig(saved);
        ASSERT_TRUE(boxes.texts.empty()) << "the whole file: " << boxes.texts[0];
        ASSERT_EQ(bar->GetStatusText(MainFrame::SB_FIELD_STATE), " Config: before");
        const Image previous = shown();
        std::string text;
        size_t at = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
        {
            wxString line = lines[i];
            if (line.StartsWith(wxString(c.key) + "="))
            {
                line.Trim();
                line += " AA";
                at = i;
            }
            text += line.ToStdString() + (i + 1 < lines.size() ? "\n" : "");
        }
        ASSERT_LT(at, lines.size());
        const wxString path = temp.write("long.quorcfg", text);
        openConfig(path);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "The configuration file \"long.quorcfg\" cannot be opened:\n" + path +
                                      wxString::Format(":%zu: out of range: ", at + 1) + c.told +
                                      "\n\nNothing of it was taken; what was shown before stays.");
        EXPECT_TRUE(boxes.styles[0] & wxICON_ERROR);
        EXPECT_EQ(bar->GetStatusText(MainFrame::SB_FIELD_STATE), " Config: before");
        EXPECT_TRUE(shown() == previous) << "what was shown before stays";
    }
}
