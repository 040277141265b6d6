// Renaming card logs after their first GPS date: the date test over the packet's bytes, the new names
// with their "(n)." suffixes, a rename that never replaces, the job over real block logs (limit, abort,
// unreadable logs) and the database writes that follow the new names.
#include "filebrowser/GPSDateRename.h"

#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacket.h"
#include "common/GeneralEvent.h"
#include "data/RawLogHelper.h"
#include "filebrowser/FileOpenSQL.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/filename.h>
#include <wx/wxsqlite3.h>

namespace {
/// A GPS packet (type 7, subtype 32) with the date word and time word at payload bytes 17..20.
VEZAPacket gpsPacket(int year, int month, int day, int timeWord, int length = 24)
{
    // The payload starts as zeros, so the bytes that are not set below carry no date or time.
    std::vector<unsigned char> payload(length, 0);
    payload[2] = 32;
    // The date word holds the years since 2000 in bits 0 to 6, the month in bits 7 to 10 and the
    // day in bits 11 to 15. For 2013-05-21 that is 13 + 640 + 43008 = 43661, or AA 8D in hex,
    // stored high byte first. Month 13 and day 30 still fit their bits, so impossible dates reach
    // the code under test unchanged.
    const unsigned date = ((year - 2000) & 127) | ((month & 15) << 7) | ((day & 31) << 11);
    // A payload of 20 bytes ends at index 19, before the low time byte. The guard keeps the writes
    // inside the vector and gives the test a packet too short for a fix.
    if (length > 20)
    {
        payload[17] = date >> 8;
        payload[18] = date & 255;
        payload[19] = timeWord >> 8;
        payload[20] = timeWord & 255;
    }
    return VEZAPacket(0, 7, static_cast<unsigned char>(length), payload.data(), 0);
}

// The same type and length as a GPS packet, but with subtype 1.
VEZAPacket otherPacket()
{
    std::vector<unsigned char> payload(24, 1);
    payload[2] = 1;
    return VEZAPacket(0, 7, 24, payload.data(), 0);
}

// Writes the packets through the program's own logger, so the job reads real blocks. The file and
// header are set before logging starts, and logging is switched off before the name is handed on
// for reading.
wxString writeLog(const wxString& file, const std::vector<VEZAPacket>& packets)
{
    VEZAFileLogger logger;
    logger.setFile(file);
    logger.setHeader(RawLogHelper::getQuorlogHeader(FirmwareInfo(), 2, false));
    logger.enableLog(true);
    for (const VEZAPacket& p : packets)
        logger.process(p);
    logger.enableLog(false);
    return file;
}

// Collects the code and text of every general event sent to it.
struct Results : wxEvtHandler
{
    std::vector<std::pair<int, wxString>> seen;
    Results()
    {
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) { seen.emplace_back(e.GetInt(), e.GetString()); });
    }
};

// Runs one job to its end and returns its first event. The results are declared before the job, so
// they outlive it. An abort is requested before the start and must still decide the outcome. If no
// event arrives in time the expectation fails, and 99 with an empty text is returned instead of
// reading an empty list.
std::pair<int, wxString> runJob(const wxString& file, unsigned limit, bool abort = false)
{
    Results results;
    gpsdate::Job job(file, &results, limit);
    if (abort)
        job.Abort();
    job.start(50);
    EXPECT_TRUE(runEventLoopUntil([&] { return !results.seen.empty(); }, 20000));
    return results.seen.empty() ? std::make_pair(99, wxString()) : results.seen.front();
}
} // namespace

TEST(GPSDateRenameTest, TheDateTestTakesUsableFixesOnly)
{
    // The time word is read as hours, minutes and tens of seconds: 14305 becomes 14.30.50, and
    // 24000 is refused for its hour 24. The first day of 2011 is accepted while a well-formed date
    // in 2010 is not.
    struct Case
    {
        VEZAPacket packet;
        bool usable;
        const char* text;
    } cases[] = {
        {gpsPacket(2013, 5, 21, 14305), true, "2013.05.21-14.30.50"},
        {gpsPacket(2011, 1, 1, 0), true, "2011.01.01-00.00.00"},
        {gpsPacket(2010, 5, 21, 14305), false, ""},
        {gpsPacket(2013, 13, 21, 14305), false, ""},
        {gpsPacket(2013, 0, 21, 14305), false, ""},
        {gpsPacket(2013, 2, 30, 14305), false, ""},
        {gpsPacket(2013, 5, 21, 24000), false, ""},
        {gpsPacket(2013, 5, 21, 14305, 20), false, ""},
        {otherPacket(), false, ""},
    };
    for (const Case& c : cases)
    {
        wxString text;
        EXPECT_EQ(gpsdate::DateOf(c.packet, text), c.usable) << c.text;
        if (c.usable)
        {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST(GPSDateRenameTest, NewNamesReplaceTheStampAndNeverATakenName)
{
    TempDir dir;
    // The 19 characters before the extension are the stamp to replace. A name without one, such as
    // short.quorlog, gets the date appended.
    const wxString log = dir.file("x-SDCard-2015.03.13-14.25.10.quorlog");
    EXPECT_EQ(gpsdate::NewPath(log, "2013.05.21-14.30.50"), dir.file("x-SDCard-2013.05.21-14.30.50.quorlog"));
    EXPECT_EQ(gpsdate::NewPath(dir.file("short.quorlog"), "2013.05.21-14.30.50"),
              dir.file("short2013.05.21-14.30.50.quorlog"));
    dir.write("x-SDCard-2013.05.21-14.30.50.quorlog", "taken");
    dir.write("x-SDCard-2013.05.21-14.30.50(1).quorlog", "taken");
    EXPECT_EQ(gpsdate::NewPath(log, "2013.05.21-14.30.50"),
              dir.file("x-SDCard-2013.05.21-14.30.50(2).quorlog"));
    // Together with the plain name and (1) from above, every name up to (49) is now taken. The
    // result is then an empty path, not a (50), so callers must check for it.
    for (int n = 2; n <= 49; ++n)
        dir.write(wxString::Format("x-SDCard-2013.05.21-14.30.50(%d).quorlog", n), "taken");
    EXPECT_EQ(gpsdate::NewPath(log, "2013.05.21-14.30.50"), "");

    dir.write("a.quorlog", "mine");
    dir.write("b.quorlog", "theirs");
    // A refused rename leaves both files alone: the target keeps its content, and the source is
    // still there for the next rename.
    EXPECT_FALSE(gpsdate::RenameNoReplace(dir.file("a.quorlog"), dir.file("b.quorlog")));
    EXPECT_EQ(TempDir::read(dir.file("b.quorlog")), "theirs");
    EXPECT_TRUE(gpsdate::RenameNoReplace(dir.file("a.quorlog"), dir.file("c.quorlog")));
    EXPECT_EQ(TempDir::read(dir.file("c.quorlog")), "mine");
    EXPECT_FALSE(wxFileExists(dir.file("a.quorlog")));
}

TEST(GPSDateRenameTest, TheJobFindsTheFirstFixWithinItsLimitAndReportsEveryOtherEnd)
{
    TempDir dir;
    // The fix is packet 161, so a limit of 150 ends the job before reaching it, while no limit
    // finds it.
    std::vector<VEZAPacket> late(160, otherPacket());
    late.push_back(gpsPacket(2013, 5, 21, 14305));
    const wxString log = writeLog(dir.file("late.quorlog"), late);
    EXPECT_EQ(runJob(log, gpsdate::Job::NO_LIMIT), std::make_pair(1, wxString("2013.05.21-14.30.50")));
    EXPECT_EQ(runJob(log, 150).first, gpsdate::NO_DATE);
    EXPECT_EQ(runJob(log, gpsdate::Job::NO_LIMIT, true).first, gpsdate::ABORTED);
    EXPECT_EQ(runJob(dir.file("missing.quorlog"), 150).first, gpsdate::UNREADABLE);
    EXPECT_EQ(runJob(dir.write("junk.quorlog", "no header"), 150).first, gpsdate::UNREADABLE);
}

TEST(GPSDateRenameTest, TheDatabasesFollowTheRenamedLogsAndMarkTheChecked)
{
    TempDir dir;
    TempDir config;
    std::string header = "BlockSize=64\nVersion=1.2.23\n";
    header.resize(512, '\n');
    dir.write("x-SDCard-2015.03.13-14.25.10.quorlog", header);
    dir.write("y-SDcard-2015.03.13-15.00.00.quorlog", header);
    dir.write("plain.quorlog", header);
    FileOpenSQL(dir.path(), nullptr);
    {
        wxSQLite3Database db;
        db.Open(dir.file("quordetails.db"));
        // This name carries the card mark but points outside the folder, so it must not be
        // offered. With plain.quorlog left out too, two logs remain.
        db.ExecuteUpdate("INSERT INTO files(fname) VALUES ('../escape-SDCard.quorlog')");
    }
    wxArrayString logs = gpsdate::UncheckedCardLogs(dir.path());
    // Sorting puts the x log first, which the rest of the test relies on.
    logs.Sort();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0], dir.file("x-SDCard-2015.03.13-14.25.10.quorlog"));

    const wxString recentDb = config.file("recentfiles.db");
    {
        wxSQLite3Database db;
        db.Open(recentDb);
        db.ExecuteUpdate(
            "CREATE TABLE recentfiles (fname VARCHAR(255), ftype VARCHAR(3), flastopen INTEGER)");
        // The recent files hold full paths, unlike the files table, which holds bare names.
        wxSQLite3Statement insert = db.PrepareStatement("INSERT INTO recentfiles VALUES (?, 'log', 1)");
        insert.Bind(1, logs[0]);
        insert.ExecuteUpdate();
    }
    // No file is renamed here: the record alone, with old and new path and name and the GPS time,
    // drives the database changes.
    gpsdate::Renamed r{logs[0], "x-SDCard-2015.03.13-14.25.10.quorlog",
                       dir.file("x-SDCard-2013.05.21-14.30.50.quorlog"),
                       "x-SDCard-2013.05.21-14.30.50.quorlog", gpsdate::StampTime("2013.05.21-14.30.50")};
    // Logs that were examined without finding a date. They keep their names but are marked as
    // checked, so the list of unchecked logs is empty afterwards.
    wxArrayString none;
    none.Add("y-SDcard-2015.03.13-15.00.00.quorlog");
    ASSERT_TRUE(gpsdate::UpdateDatabases(dir.path(), {r}, none, recentDb));
    EXPECT_TRUE(gpsdate::UncheckedCardLogs(dir.path()).empty());
    wxSQLite3Database db;
    db.Open(dir.file("quordetails.db"));
    wxSQLite3ResultSet row = db.ExecuteQuery(
        "SELECT fdate, isgpsdatechk FROM files WHERE fname = 'x-SDCard-2013.05.21-14.30.50.quorlog'");
    ASSERT_TRUE(row.NextRow());
    // The stored date becomes the GPS time.
    EXPECT_EQ(row.GetInt(0), r.gpsTime);
    EXPECT_EQ(row.GetInt(1), 1);
    wxSQLite3Database recent;
    recent.Open(recentDb);
    EXPECT_TRUE(recent.ExecuteQuery("SELECT 1 FROM recentfiles WHERE fname = '" + r.newPath + "'").NextRow());
}
