/*
 * Tests how files of earlier runs are named, listed, pruned and read back, first for plain log
 * files and then for the operations databases, whose names follow the same clock. The second in a
 * file name decides its order and whether it survives, so most tests pin the time. The checker
 * tests lay down databases as an earlier run would have left them, pin a later time, call
 * CheckOperations once and look at the errors shown, the files left or the stored communication
 * setting. Clock, presenter and checker state are reached statically, so scope objects hold them
 * for one test.
 */
#include "config/CommunicationConfig.h"
#include "config/ConfigFile.h"
#include "config/FileListHistory.h"
#include "config/OperationLogger.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {
struct ClockScope
{
    // The clock callback captures this, so the object has to stay where it was built; a copy or
    // move would leave the callback reading the old one.
    explicit ClockScope(int64_t seconds) : now(seconds)
    {
        FileListHistoryManager::SetClock([this] { return now; });
    }
    ~ClockScope() { FileListHistoryManager::SetClock(nullptr); }
    int64_t now;
};

std::vector<wxString> names(const wxArrayString& paths)
{
    // Folders are cut off because each test runs in its own temporary folder; the order of the
    // list is kept, which the callers compare.
    std::vector<wxString> out;
    for (const wxString& p : paths)
        out.push_back(wxFileName(p).GetFullName());
    return out;
}

// Writes an operations file of an earlier run with the given rows (name, status).
void previousRun(const wxString& path, std::vector<std::pair<const char*, const char*>> rows)
{
    wxSQLite3Database db;
    db.Open(path);
    db.ExecuteUpdate(
        "create table operations (opdescr VARCHAR(55), status VARCHAR(10), pid integer, otime integer);");
    for (const auto& r : rows)
    {
        // Both pid and otime are 1 in every row, so only name and status tell the rows apart.
        wxSQLite3Statement st = db.PrepareStatement("insert into operations values (?, ?, 1, 1);");
        st.Bind(1, wxString(r.first));
        st.Bind(2, wxString(r.second));
        st.ExecuteUpdate();
    }
}
} // namespace

TEST(FileListHistory, KeepsNewestAndIgnoresForeignNames)
{
    TempDir dir;
    const wxString folder = dir.path() + "/";
    // Writes stamps 1700000000 to 1700000011. With the eleven-digit name and this run's file
    // below, 14 names count as history. A limit of 10 drops the four oldest, 00 to 03, so
    // 1700000004 becomes the first one left.
    for (int i = 0; i < 12; ++i)
        dir.write(wxString::Format("filelog-17000000%02d.log", i), "x");
    dir.write("filelog-123.log", "short");
    dir.write("filelog-17000000000.log", "eleven digits, year 2508");
    // The X stands once for the dash and once for the dot, so neither separator may match just any
    // character.
    dir.write("filelogX1700000000.log", "x");
    dir.write("filelog-1700000000Xlog", "x");
    FileListHistoryManager mgr(folder, "filelog-", "log", 10);
    ClockScope clock(1700000099);
    wxString fresh = mgr.GetNewFilename();
    EXPECT_EQ(fresh, folder + "filelog-1700000099.log");
    // With the file present and the clock unmoved, the name for 1700000099 is taken, and the next
    // second is handed out instead of overwriting it.
    dir.write("filelog-1700000099.log", "this run");
    EXPECT_EQ(mgr.GetNewFilename(), folder + "filelog-1700000100.log");
    ASSERT_TRUE(mgr.ManageHistory());
    wxArrayString left;
    EXPECT_EQ(mgr.GetFileHistory(left), 10u);
    EXPECT_EQ(names(left).front(), "filelog-1700000004.log");
    // Order goes by number, not by text: compared as text, 17000000000 would come before
    // 1700000004 and be among the first pruned.
    EXPECT_EQ(names(left).back(), "filelog-17000000000.log");
    EXPECT_TRUE(wxFileName::FileExists(dir.file("filelog-123.log")));
    EXPECT_TRUE(wxFileName::FileExists(dir.file("filelogX1700000000.log")));
    EXPECT_TRUE(wxFileName::FileExists(dir.file("filelog-1700000099.log")));

    for (int bad : {0, 10001})
        EXPECT_FALSE(FileListHistoryManager(folder, "filelog-", "log", bad).ManageHistory());
    // An unknown name yields a manager with an empty folder. Clear follows because the registered
    // managers are reached statically and would otherwise carry over into later tests.
    FileListHistoryHelper::AddMgr("filelog", mgr);
    EXPECT_EQ(FileListHistoryHelper::GetMgr("filelog").prefix(), "filelog-");
    EXPECT_EQ(FileListHistoryHelper::GetMgr("unknown").folder(), "");
    FileListHistoryHelper::Clear();
}

TEST(OperationLogger, StartStopAndIds)
{
    ConfigFolders folders;
    OperationChecker::Scope state;
    OperationLoggerHelper::Init(folders.logs());
    OperationLoggerHelper::GetNewDbFilename();
    OperationLogger logger;
    logger.start("scan_comport", 7);
    logger.stop();
    logger.start("scan_comport", 0);
    const int64_t first = logger.currentId();
    // Starting again without a stop leaves the earlier row as 'started' and opens a row with its
    // own id, hence two 'started' rows below and one 'stopped' row for pid 7.
    logger.start("scan_comport", 0);
    EXPECT_NE(first, logger.currentId());
    EXPECT_NE(first, 0);
    wxSQLite3Database db;
    db.Open(OperationLoggerHelper::GetCurrentDbFilename());
    EXPECT_EQ(db.ExecuteScalar("select count(*) from operations where pid = 7 and status = 'stopped';"), 1);
    EXPECT_EQ(db.ExecuteScalar("select count(*) from operations where status = 'started';"), 2);
    for (int bad : {0, 11})
        EXPECT_FALSE(OperationLoggerHelper::ManageHistory(bad));
}

TEST(OperationChecker, CheckTable)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> rows;
        bool disabled;
    } cases[] = {
        {"two unfinished scans",
         {{"scan_comport", "started"}, {"scan_comport", "stopped"}, {"scan_comport", "started"}},
         true},
        {"other name only", {{"flash", "started"}}, false},
        {"all stopped", {{"scan_comport", "stopped"}}, false},
    };
    for (const auto& c : cases)
    {
        ConfigFolders folders;
        OperationChecker::Scope state;
        // Declared before the scope that refers to it, so that it is destroyed after it.
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scoped(presenter);
        previousRun(folders.logs("operations-1700000000.db"), c.rows);
        ClockScope clock(1700000500);
        OperationChecker::CheckOperations();
        CommunicationConfig comm;
        ConfigMgrCommunication(ConfigHelper2::getConfig(0)).load(&comm);
        EXPECT_EQ(comm.comm_enabled, c.disabled ? 0 : 1) << c.name;
        EXPECT_EQ(presenter.errors.size(), c.disabled ? 1u : 0u) << c.name;
        if (c.disabled)
        {
            EXPECT_EQ(OperationChecker::GetErrors().size(), 1u);
            EXPECT_EQ(presenter.errors[0],
                      wxString("Error|The following operation did not completed successfully\n") +
                          wxString::FromUTF8("\xE2\x80\xA2 ") + OperationChecker::SCAN_COMPORT_ADVICE);
            // Read anew from disk, to show that the setting was saved and not just changed in
            // memory. The fallback is an empty text, so a missing key could not pass for "0".
            ConfigFile onDisk(folders.config("v7azu.cfg"));
            EXPECT_EQ(onDisk.getValue("/", "comm_enabled", ""), "0");
        }
    }
}

TEST(OperationChecker, PrunesToFiveAndReadsNewestOther)
{
    ConfigFolders folders;
    OperationChecker::Scope state;
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    // Seven files, 1700000000 to 1700000006, plus this run's 1700000010 make eight; keeping five
    // removes 00, 01 and 02. Only the newest old file holds an unfinished scan, so the one error
    // shows that 1700000006 was read, neither an older file nor the one just created.
    for (int i = 0; i < 7; ++i)
        previousRun(folders.logs(wxString::Format("operations-170000000%d.db", i)),
                    {{i == 6 ? "scan_comport" : "other", "started"}});
    folders.temp().write("logs/operations-99.db", "never listed");
    folders.temp().write("logs/operations-1700000001.db.bak", "not ours");
    ClockScope clock(1700000010);
    OperationChecker::CheckOperations();
    wxArrayString files;
    OperationLoggerHelper::GetDbFileHistory(files);
    EXPECT_EQ(names(files), (std::vector<wxString>{"operations-1700000003.db", "operations-1700000004.db",
                                                   "operations-1700000005.db", "operations-1700000006.db",
                                                   "operations-1700000010.db"}));
    EXPECT_EQ(presenter.errors.size(), 1u);
    EXPECT_TRUE(wxFileName::FileExists(folders.logs("operations-99.db")));
}

TEST(OperationChecker, DamagedPreviousFileIsLoggedAndKept)
{
    ConfigFolders folders;
    OperationChecker::Scope state;
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    // The name is a valid one, so the file is taken for the previous run and fails only on its
    // content. That must neither show an error to the user nor change a byte of the file.
    folders.temp().write("logs/operations-1700000000.db", "not a database at all, just bytes");
    ClockScope clock(1700000010);
    OperationChecker::CheckOperations();
    EXPECT_TRUE(presenter.errors.empty());
    EXPECT_EQ(TempDir::read(folders.logs("operations-1700000000.db")), "not a database at all, just bytes");
}
