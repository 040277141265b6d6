// The analysis figures in a folder's "quordetails.db": a new log gets a whole row (size, type, version from
// its header), a known one only new figures, rows of a browser scan (figures NULL) count as not analysed,
// foreign files need a type, and a folder without a usable database reaches the quick analysis as a
// logged failure, never as an exception on its worker.
#include "filebrowser/FileAnalyzeSQL.h"

#include "tests/support/LogWorld.h"

#include <gtest/gtest.h>

#include <wx/wxsqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace lhtest;

namespace {
struct Row
{
    bool found = false;
    long size = 0, date = 0, major = 0, minor = 0, build = 0, rpm = 0, map = 0, trig = 0, gps = 0,
         checked = 0;
    wxString type;
    bool rpmNull = true;
};

Row readRow(const wxString& folder, const wxString& name)
{
    FileAnalyzeSQL::close();
    Row row;
    wxSQLite3Database db;
    db.Open(folder + "/quordetails.db");
    wxSQLite3Statement q =
        db.PrepareStatement("SELECT fsize, fdate, ftype, fw_major, fw_minor, fw_build, rpmmax, "
                            "mapmax, trigerr, hasGPS, isgpsdatechk FROM files WHERE fname = ?");
    q.Bind(1, name);
    wxSQLite3ResultSet r = q.ExecuteQuery();
    if (!r.NextRow())
        return row;
    row.found = true;
    row.size = r.GetInt(0);
    row.date = r.GetInt(1);
    row.type = r.GetString(2);
    row.major = r.GetInt(3);
    row.minor = r.GetInt(4);
    row.build = r.GetInt(5);
    row.rpmNull = r.IsNull(6);
    row.rpm = r.GetInt(6);
    row.map = r.GetInt(7);
    row.trig = r.GetInt(8);
    row.gps = r.GetInt(9);
    row.checked = r.GetInt(10);
    return row;
}

int rowCount(const wxString& folder)
{
    FileAnalyzeSQL::close();
    wxSQLite3Database db;
    db.Open(folder + "/quordetails.db");
    return db.ExecuteScalar("SELECT COUNT(*) FROM files");
}

FileInfo figures(int rpm, int map, int trig, int gps)
{
    FileInfo info;
    info.rpmMax = rpm;
    info.mapMax = map;
    info.trigErr = trig;
    info.gpsPresent = gps;
    return info;
}
} // namespace

TEST(FileAnalyzeSQLTest, NewLogGetsAWholeRowAndLaterFiguresOnlyReplaceFigures)
{
    LogWorld w;
    const wxString file = w.rampLog("it's a log.quorlog", 1, 10);
    const wxString folder = w.dir.path();
    EXPECT_FALSE(FileAnalyzeSQL::isAnalyzed(file));

    ASSERT_TRUE(FileAnalyzeSQL::addData(file, figures(6500, 180, 3, 7)));
    Row row = readRow(folder, "it's a log.quorlog");
    ASSERT_TRUE(row.found);
    EXPECT_EQ(row.size, static_cast<long>(wxFileName::GetSize(file).GetLo()));
    EXPECT_EQ(row.type, "QUORLOG file");
    EXPECT_EQ(row.major, 1); // the writer's header carries the firmware version "1.2.23"
    EXPECT_EQ(row.minor, 2);
    EXPECT_EQ(row.build, 23);
    EXPECT_GT(row.date, 0);
    EXPECT_EQ(row.rpm, 6500);
    EXPECT_EQ(row.map, 180);
    EXPECT_EQ(row.trig, 3);
    EXPECT_EQ(row.gps, 1); // any non-zero flag is stored as 1
    EXPECT_EQ(row.checked, 0);
    EXPECT_TRUE(FileAnalyzeSQL::isAnalyzed(file));

    FileInfo again = figures(7000, 190, 0, 0);
    again.fileType = "something else";
    again.fwMajor = 9;
    ASSERT_TRUE(FileAnalyzeSQL::addData(file, again));
    row = readRow(folder, "it's a log.quorlog");
    EXPECT_EQ(row.rpm, 7000);
    EXPECT_EQ(row.gps, 0);
    EXPECT_EQ(row.type, "QUORLOG file");
    EXPECT_EQ(row.major, 1);
    EXPECT_EQ(rowCount(folder), 1);

    FileAnalyzeSQL::updateGPSdata(file, true);
    EXPECT_EQ(readRow(folder, "it's a log.quorlog").gps, 1);
}

TEST(FileAnalyzeSQLTest, RowsOfAScanAndForeignFiles)
{
    LogWorld w;
    const wxString folder = w.dir.path();
    const wxString cfg = w.dir.write("tune.quorcfg", "not a log");
    const wxString log = w.dir.write("scanned.QUORLOG", std::string(600, ' '));

    // A foreign file needs a type text; with one it is stored, version 0.0.0 when its header has none.
    EXPECT_FALSE(FileAnalyzeSQL::addData(cfg, figures(1, 2, 3, 0)));
    EXPECT_FALSE(readRow(folder, "tune.quorcfg").found);
    FileInfo typed = figures(1, 2, 3, 0);
    typed.fileType = "QUORCFG file";
    ASSERT_TRUE(FileAnalyzeSQL::addData(cfg, typed));
    Row row = readRow(folder, "tune.quorcfg");
    EXPECT_EQ(row.type, "QUORCFG file");
    EXPECT_EQ(row.major + row.minor + row.build, 0);

    // A row the browser's scan made (figures still NULL) is known but not analysed; the extension is
    // matched without case for a new row.
    {
        FileAnalyzeSQL::close();
        wxSQLite3Database db;
        db.Open(folder + "/quordetails.db");
        db.ExecuteUpdate(
            "INSERT INTO files (fname, fsize, ftype) VALUES ('scanned.QUORLOG', 600, 'QUORLOG file')");
    }
    EXPECT_FALSE(FileAnalyzeSQL::isAnalyzed(log));
    ASSERT_TRUE(FileAnalyzeSQL::addData(log, figures(0, 0, 0, 0)));
    EXPECT_TRUE(FileAnalyzeSQL::isAnalyzed(log));
    EXPECT_EQ(rowCount(folder), 2);
    // A file that is gone cannot get a new row.
    EXPECT_FALSE(FileAnalyzeSQL::addData(w.dir.file("gone.quorlog"), figures(1, 1, 1, 1)));
    EXPECT_EQ(rowCount(folder), 2);
}

TEST(FileAnalyzeSQLTest, QuickAnalysisStoresThroughTheDatabaseAndSurvivesAnUnusableFolder)
{
    LogWorld w;
    LogHistoryMgr history{&w.rt, &w.st, &w.registry};
    FileAnalyzeSQLStore store;
    const wxString file = w.rampLog("drive.quorlog", 2, 25);
    wxString error;
    ASSERT_TRUE(QuickAnalyze::loadLog(&history, file, &error)) << error;

    struct Done : ObserverBase
    {
        void notify(const wxString&) override
        {
            std::lock_guard<std::mutex> lock(m);
            finished = true;
            cv.notify_all();
        }
        void notify(int) override {}
        bool wait()
        {
            std::unique_lock<std::mutex> lock(m);
            return cv.wait_for(lock, std::chrono::seconds(20), [&] { return finished; });
        }
        std::mutex m;
        std::condition_variable cv;
        bool finished = false;
    } done;
    QuickAnalyze job(&history, file, &store);
    job.m_observers.Add(&done);
    job.start();
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(store.isAnalyzed(file));
    EXPECT_EQ(readRow(w.dir.path(), "drive.quorlog").rpm, 196); // rpm = time / 10, last record at 1.96 s

    // A folder where no database can be made (its name is taken by a folder): the store logs and answers
    // no, nothing is thrown.
    const wxString blocked = w.dir.file("blocked");
    ASSERT_TRUE(wxFileName::Mkdir(blocked + "/quordetails.db", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    EXPECT_THROW(FileAnalyzeSQL::addData(blocked + "/x.quorlog", FileInfo{}), wxSQLite3Exception);
    EXPECT_NO_THROW(store.addData(blocked + "/x.quorlog", FileAnalysis{}));
    EXPECT_FALSE(store.isAnalyzed(blocked + "/x.quorlog"));
}
