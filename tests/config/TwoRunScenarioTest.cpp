// Two program runs over the same folders: the first is interrupted during a port scan, the second
// starts with fresh static state and must undo the scan's setting.
#include "config/CommunicationConfig.h"
#include "config/ConfigFile.h"
#include "config/FileListHistory.h"
#include "config/LogDirManager.h"
#include "config/OperationLogger.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {
// The static state of one program run.
struct ProgramRun
{
    // The members are built before this body runs, so a message raised during start-up already
    // reaches the presenter. Folder paths are set before ConfigHelper2::init() and the database
    // folders, which depend on them.
    explicit ProgramRun(const TempDir& root, int64_t start)
        : prefs(std::make_unique<FileSecretProtector>(root.file("home/.config/QuorDesk")))
    {
        // The lambda captures nothing and reads the static clockNow, so a test moves time by
        // assigning to it.
        clockNow = start;
        FileListHistoryManager::SetClock([] { return clockNow; });
        DirHelper::SetPath(DH_CONFIG, root.file("config"));
        DirHelper::SetPath(DH_LOGS, root.file("logs"));
        ConfigHelper2::init();
        LogDirManager::SetDbPath(DirHelper::GetPath(DH_CONFIG, true));
        RecentQuorFiles::setDbDir(DirHelper::GetPath(DH_CONFIG, true));
        // Comes after the settings are initialised, as undoing an interrupted scan changes a
        // setting. The second run expects that change on disk as soon as its constructor is done.
        OperationChecker::CheckOperations();
        LogDirManager::SetDefaultWorkDir(root.file("work"));
    }
    ~ProgramRun() { FileListHistoryManager::SetClock(nullptr); }

    static int64_t clockNow;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    QDPreferences::Scope prefs;
    LogDirManager::Scope workdirs;
    RecentQuorFiles::Scope recent;
    OperationChecker::Scope operations;
    RecordingPresenter presenter;
    // Declared after presenter because it refers to it; it is therefore also destroyed first.
    ErrorPresenter::Scoped shown{presenter};
};
int64_t ProgramRun::clockNow = 0;

size_t operationsFiles()
{
    wxArrayString files;
    return OperationLoggerHelper::GetDbFileHistory(files);
}
} // namespace

TEST(TwoRunScenario, InterruptedPortScanDisablesTheLinkAtNextStart)
{
    TempDir root;
    for (const char* folder : {"config", "logs", "work"})
        wxFileName::Mkdir(root.file(folder));
    // Six old files are already one more than the five expected in the second run, so old ones
    // have to be removed at start-up.
    for (int i = 0; i < 6; ++i)
        root.write(wxString::Format("logs/operations-160000000%d.db", i), "");

    {
        ProgramRun first(root, 1700000000);
        EXPECT_TRUE(first.presenter.errors.empty());
        CommunicationConfig comm;
        ConfigMgrCommunication mgr(ConfigHelper2::getConfig(0));
        mgr.load(&comm);
        comm.port = "/dev/ttyUSB0";
        ASSERT_TRUE(mgr.save(&comm));
        QDPreferences::SetValue("/web/proxy_pass", wxString("hunter2"));
        ASSERT_TRUE(QDPreferences::Save());

        ASSERT_TRUE(LogDirManager::insertSerialNumber("1234", "car", -1));
        EXPECT_TRUE(wxFileName::DirExists(root.file("work/car-1234")));
        // One second lies between the files, which makes the order definite: run11 is the newest,
        // and a limit of 10 drops run00 and run01.
        for (int i = 0; i < 12; ++i)
        {
            ProgramRun::clockNow = 1700000000 + i;
            RecentQuorFiles::updateFile(root.file(wxString::Format("work/car-1234/run%02d.quorlog", i)),
                                        true);
        }
        EXPECT_EQ(RecentQuorFiles::getRecentFiles(true, 10).size(), 10u);
        // Started and never finished. It is destroyed before the first run is, and that
        // destruction must not count as a proper end.
        OperationLogger scan;
        scan.start("scan_comport", 0);
    }
    // Read after the first run is gone: the link is still enabled here, so the 0 seen later comes
    // from the second start.
    ConfigFile afterFirst(root.file("config/v7azu.cfg"));
    EXPECT_EQ(afterFirst.getValue("/", "comm_enabled", ""), "1");

    {
        ProgramRun second(root, 1700003600);
        ConfigFile onDisk(root.file("config/v7azu.cfg"));
        EXPECT_EQ(onDisk.getValue("/", "comm_enabled", ""), "0");
        EXPECT_EQ(onDisk.getValue("/", "port", ""), "/dev/ttyUSB0");
        ASSERT_EQ(second.presenter.errors.size(), 1u);
        // Counts the bullet characters: the one message lists exactly one interrupted operation.
        EXPECT_EQ(second.presenter.errors[0].Freq(wxUniChar(0x2022)), 1);
        EXPECT_NE(second.presenter.errors[0].Find("ECU Communication is now disabled"), wxNOT_FOUND);
        EXPECT_EQ(operationsFiles(), 5u);

        EXPECT_EQ(LogDirManager::selectedECU(), "car-1234");
        EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), root.file("work/car-1234"));
        wxArrayString logs = RecentQuorFiles::getRecentFiles(true, 10);
        ASSERT_EQ(logs.size(), 10u);
        EXPECT_EQ(logs[0], root.file("work/car-1234/run11.quorlog"));
        EXPECT_EQ(QDPreferences::GetValue("/web/proxy_pass"), "hunter2");
        // The value is readable through the preferences, but its plain text must not appear in the
        // settings file.
        EXPECT_EQ(TempDir::read(root.file("config/qdsettings.ini")).find("hunter2"), std::string::npos);
    }
    {
        // The interruption is reported once; a third start must find nothing left to undo.
        ProgramRun third(root, 1700007200);
        EXPECT_TRUE(third.presenter.errors.empty());
    }
}
