// The renaming dialog over real card logs: each log is renamed after its first fix, the result text shows
// both paths, the details and the recent files follow; a dialog closed midway leaves disk and databases
// agreeing; a folder without card logs says so at once.
#include "filebrowser/ui/FileOpenDlg_GPSSearch.h"

#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "data/RawLogHelper.h"
#include "filebrowser/FileOpenSQL.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/wxsqlite3.h>

namespace {
// Makes a 24-byte packet with or without a GPS fix. The two kinds differ in byte 2 and in bytes 17
// to 20, which carry the date and time of the fix; the other bytes are zero.
VEZAPacket packet(bool gps)
{
    std::vector<unsigned char> payload(24, 0);
    payload[2] = gps ? 32 : 1;
    if (gps)
    {
        // The year takes the low 7 bits, the month starts at bit 7 and the day at bit 11: 13 + 640
        // + 43008 = 43661. It is stored high byte first, as 170 and 141. The time 14305 follows in
        // the same order, as 55 and 225, and comes back as 14.30.50 in the new file names.
        const unsigned date = 13 | (5 << 7) | (21 << 11);
        payload[17] = date >> 8;
        payload[18] = date & 255;
        payload[19] = 14305 >> 8;
        payload[20] = 14305 & 255;
    }
    return VEZAPacket(0, 7, 24, payload.data(), 0);
}

// Writes a log of the given number of packets without a fix, then one with a fix if asked. A
// reader thus has to get past the earlier packets to find the date. File and header are set before
// logging is switched on, and it is switched off before a test reads the file.
void writeLog(const wxString& file, int before, bool gps)
{
    VEZAFileLogger logger;
    logger.setFile(file);
    // A card log with a firmware version, so that the folder's details know it.
    wxString header = RawLogHelper::getQuorlogHeader(FirmwareInfo(), 2, false);
    // The last argument limits the replacement to the first match, and the leading newline ties it
    // to the start of a line.
    header.Replace("\nVersion=", "\nVersion=1.2.23", false);
    logger.setHeader(header);
    logger.enableLog(true);
    for (int i = 0; i < before; ++i)
        logger.process(packet(false));
    if (gps)
        logger.process(packet(true));
    logger.enableLog(false);
}

// A log folder and a config folder for one test. The constructor points DH_CONFIG at the second,
// so the recent files database made here is the one the dialog updates. Members are destroyed in
// reverse order, so the folder scope ends while both directories still exist.
struct CardFolder
{
    TempDir dir;
    TempDir config;
    DirHelper::Scope folders;
    CardFolder() { DirHelper::SetPath(DH_CONFIG, config.path()); }
    void recent(const wxString& path)
    {
        wxSQLite3Database db;
        db.Open(config.file("recentfiles.db"));
        db.ExecuteUpdate("CREATE TABLE IF NOT EXISTS recentfiles (fname VARCHAR(255), ftype VARCHAR(3), "
                         "flastopen INTEGER)");
        wxSQLite3Statement insert = db.PrepareStatement("INSERT INTO recentfiles VALUES (?, 'log', 1)");
        insert.Bind(1, path);
        insert.ExecuteUpdate();
    }
    // Gives the first column of the result as sorted text, so that comparisons do not depend on
    // the order of the rows. A query without rows gives an empty vector.
    std::vector<wxString> rows(const char* sql, const wxString& file)
    {
        std::vector<wxString> out;
        wxSQLite3Database db;
        db.Open(file);
        wxSQLite3ResultSet r = db.ExecuteQuery(sql);
        while (r.NextRow())
            out.push_back(r.GetAsString(0));
        std::sort(out.begin(), out.end());
        return out;
    }
};
} // namespace

TEST(GPSRenameDialogTest, CardLogsAreRenamedAfterTheirFixAndBothDatabasesFollow)
{
    CardFolder folder;
    const wxString first = folder.dir.file("x-SDCard-2015.03.13-14.25.10.quorlog");
    writeLog(first, 3, true);
    writeLog(folder.dir.file("y-SDCard-2015.03.13-15.00.00.quorlog"), 3, false);
    // This file already has the name that the first log's fix leads to. The renamed log must take
    // "(1)" instead, and this file must keep its content.
    folder.dir.write("x-SDCard-2013.05.21-14.30.50.quorlog", "someone else's");
    FileOpenSQL(folder.dir.path(), nullptr);
    folder.recent(first);

    FileOpenDlg_GPSSearch dialog(nullptr, folder.dir.path() + "/", true);
    ASSERT_TRUE(runEventLoopUntil([&] { return dialog.isFinished(); }, 20000));
    EXPECT_TRUE(dialog.okButton()->IsEnabled());
    EXPECT_FALSE(dialog.cancelButton()->IsEnabled());
    const wxString renamed = folder.dir.file("x-SDCard-2013.05.21-14.30.50(1).quorlog");
    EXPECT_TRUE(wxFileExists(renamed)) << dialog.resultText();
    EXPECT_FALSE(wxFileExists(first));
    EXPECT_EQ(TempDir::read(folder.dir.file("x-SDCard-2013.05.21-14.30.50.quorlog")), "someone else's");
    EXPECT_NE(dialog.resultText().Find(first + " => " + renamed), wxNOT_FOUND);
    const wxString details = folder.dir.file("quordetails.db");
    // The log without a fix keeps its name but is marked as checked too. The file that is no real
    // log does not appear.
    EXPECT_EQ(folder.rows("SELECT fname FROM files WHERE isgpsdatechk = 1", details),
              (std::vector<wxString>{"x-SDCard-2013.05.21-14.30.50(1).quorlog",
                                     "y-SDCard-2015.03.13-15.00.00.quorlog"}));
    EXPECT_EQ(folder.rows("SELECT fname FROM recentfiles", folder.config.file("recentfiles.db")),
              std::vector<wxString>{renamed});
}

TEST(GPSRenameDialogTest, ADialogClosedMidwayLeavesDiskAndDatabasesAgreeing)
{
    CardFolder folder;
    writeLog(folder.dir.file("a-SDCard-2015.03.13-14.25.10.quorlog"), 2, true);
    // The second log is made long so that the dialog is still busy when it is closed. Having no
    // fix, it can never give a " => " line, so the wait below ends on the first log's renaming.
    writeLog(folder.dir.file("b-SDCard-2015.03.13-14.25.10.quorlog"), 200000, false);
    FileOpenSQL(folder.dir.path(), nullptr);
    {
        FileOpenDlg_GPSSearch dialog(nullptr, folder.dir.path(), false);
        ASSERT_TRUE(runEventLoopUntil([&] { return dialog.resultText().Contains(" => "); }, 20000));
        dialog.Close(); // while the long second log is read
    }
    wxArrayString onDisk;
    // The pattern keeps quordetails.db out of the list. The names are sorted afterwards because
    // the directory may list them in another order, while rows returns them sorted.
    wxDir::GetAllFiles(folder.dir.path(), &onDisk, "*.quorlog");
    std::vector<wxString> names;
    for (const wxString& f : onDisk)
        names.push_back(wxFileName(f).GetFullName());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<wxString>{"a-SDCard-2013.05.21-14.30.50.quorlog",
                                            "b-SDCard-2015.03.13-14.25.10.quorlog"}));
    EXPECT_EQ(folder.rows("SELECT fname FROM files", folder.dir.file("quordetails.db")), names);
    // The long log may or may not have been read to its end before the close; the renamed one is checked.
    const auto checked =
        folder.rows("SELECT fname FROM files WHERE isgpsdatechk = 1", folder.dir.file("quordetails.db"));
    ASSERT_FALSE(checked.empty());
    // The renamed log sorts before the long one, so it comes first whether or not the long one was
    // marked as well.
    EXPECT_EQ(checked[0], "a-SDCard-2013.05.21-14.30.50.quorlog");
}

TEST(GPSRenameDialogTest, AFolderWithoutCardLogsSaysSoAtOnce)
{
    CardFolder folder;
    // No event loop is run here: the message and the button states must be in place when the
    // constructor returns.
    FileOpenDlg_GPSSearch dialog(nullptr, folder.dir.path(), true);
    EXPECT_EQ(dialog.resultText(), "No quorlog files found / No files to rename");
    EXPECT_TRUE(dialog.okButton()->IsEnabled());
    EXPECT_FALSE(dialog.cancelButton()->IsEnabled());
}
