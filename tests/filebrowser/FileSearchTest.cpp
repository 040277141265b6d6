// The search over every folder's details: the statement the criteria make, the leading integer of a field,
// and a real walk over device folders that finds files by range, gives full paths, leaves out vanished
// files, foreign names and damaged databases.
#include "filebrowser/FileSearch.h"
#include "filebrowser/FileOpenSQL.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
// A log header of 512 bytes, the two lines padded with newlines. The walk below reads the last
// part of 1.0.73 back as build 73.
std::string header()
{
    std::string text = "BlockSize=64\nVersion=1.0.73\n";
    text.resize(512, '\n');
    return text;
}
} // namespace

TEST(FileSearchTest, TheCriteriaMakeOneStatementOfFixedColumnsAndDecimalBounds)
{
    // A criterion is a field name with a low and a high bound, where -1 leaves that side open. Two
    // open sides give no condition, equal bounds give one equality, and a name that is no known
    // field is dropped, so its text never reaches the statement. Firmware is compared as one
    // number: 1.0.73 is 1 * 1000 + 0 * 100 + 73 = 1073.
    struct Case
    {
        SDHash criteria;
        const char* where;
    } cases[] = {
        {{}, ""},
        {{{"fsize", {100, -1}}}, " WHERE (fsize >= 100)"},
        {{{"firmware", {1073, -1}}}, " WHERE ( fw_major * 1000 + fw_minor * 100 + fw_build >= 1073 )"},
        {{{"hasGPS", {1, 1}}}, " WHERE (hasGPS=1)"},
        {{{"hasGPS", {0, 0}}}, " WHERE (hasGPS=0)"},
        {{{"hasGPS", {-1, -1}}, {"rpmmax", {-1, -1}}}, ""},
        {{{"rpmmax", {5000, 5000}}}, " WHERE (rpmmax = 5000)"},
        {{{"fdate", {86400, 172800}}}, " WHERE (fdate >= 86400) AND (fdate <= 172800)"},
        {{{"mapmax", {-1, 200}}, {"trigerr", {0, -1}}}, " WHERE (mapmax <= 200) AND (trigerr >= 0)"},
        {{{"fname; DROP TABLE files", {1, 2}}}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(filesearch::Statement(c.criteria),
                  wxString("SELECT * FROM files") + c.where + " ORDER BY fname ASC");
    }
}

TEST(FileSearchTest, AFieldGivesItsLeadingInteger)
{
    // Reading stops at the first character that is no digit, so 1.0.73 gives 1, and text without a
    // number gives 0. Values outside the int range stop at its ends. The lowest int is written as
    // a subtraction because 2147483648 itself does not fit an int.
    struct Case
    {
        const char* text;
        int value;
    } cases[] = {{"1073", 1073},
                 {"1.0.73", 1},
                 {"-5x", -5},
                 {"abc", 0},
                 {"", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1},
                 {" 42", 42}};
    for (const Case& c : cases)
        EXPECT_EQ(filesearch::LeadingInt(c.text), c.value) << c.text;
}

TEST(FileSearchTest, TheWalkFindsFilesInEveryFolderBelowTheBaseWithFullPaths)
{
    TempDir base;
    for (const char* device : {"k7-1", "k7-2", "k7-2/old", "damaged"})
        wxFileName::Mkdir(base.file(device), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    base.write("top.quorlog", header()); // the base folder itself is not searched
    base.write("k7-1/a.quorlog", header());
    base.write("k7-2/b.quorlog", header());
    base.write("k7-2/old/c.quorlog", header());
    // These bytes are no SQLite database, and the search has to go on past them to the other
    // folders.
    base.write("damaged/quordetails.db", std::string(2048, 'x'));
    // Opening a folder's store makes the rows that the updates below change. The damaged folder is
    // left out so that its file stays as written.
    for (const char* device : {"", "k7-1", "k7-2", "k7-2/old"})
        FileOpenSQL(base.file(device), nullptr);
    // The database closes when the lambda returns, so the search finds none held open by the test.
    auto set = [&](const char* folder, const char* sql) {
        wxSQLite3Database db;
        db.Open(base.file(folder) + "/quordetails.db");
        db.ExecuteUpdate(sql);
    };
    set("k7-1", "UPDATE files SET rpmmax = 7200, hasGPS = 1");
    set("k7-2", "UPDATE files SET rpmmax = 6100");
    set("k7-2/old", "UPDATE files SET rpmmax = 6500");
    set("k7-2", "INSERT INTO files(fname, rpmmax) VALUES ('../k7-1/a.quorlog', 6600)");
    set("k7-2", "INSERT INTO files(fname, rpmmax) VALUES ('gone.quorlog', 6600)");

    // 7200 lies above the range, 6100 and 6500 lie inside. The two inserted rows also match with
    // 6600, but one name leads out of its folder and the other has no file.
    const FileInfoA found = filesearch::Search({{"rpmmax", {6000, 7000}}}, base.path() + "/");
    std::vector<wxString> paths;
    for (const auto& f : found)
        paths.push_back(f->fileName);
    // Sorted because the order in which folders are walked is not part of the contract. The checks
    // on found[0] below hold for either file.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<wxString>{base.file("k7-2/b.quorlog"), base.file("k7-2/old/c.quorlog")}));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0]->gpsPresent, 0);
    EXPECT_EQ(found[0]->fwBuild, 73);

    // The base comes without its trailing slash this time, and the full path must be the same.
    const FileInfoA gps = filesearch::Search({{"hasGPS", {1, 1}}}, base.path());
    ASSERT_EQ(gps.size(), 1u);
    EXPECT_EQ(gps[0]->fileName, base.file("k7-1/a.quorlog"));
}

// A name the toolkit decodes to a code beyond U+10FFFF (F4 90 80 80) names no file or folder that can be
// opened again: both listings leave it out, where listing a folder that held one raised an assertion.
TEST(FileSearchTest, ListingsLeaveOutNamesThatDecodeToNoCharacter)
{
    TempDir base;
    base.write("k7-1/a.quorlog", header());
    base.writeNamedBytes("k7-1/b\xF4\x90\x80\x80.quorlog", header());
    base.writeNamedBytes("k7-\xF4\x90\x80\x80/c.quorlog", header());
    FileOpenSQL(base.file("k7-1"), nullptr);
    {
        // The update has no WHERE, so a row for the undecodable name would fall into the searched
        // range as well.
        wxSQLite3Database db;
        db.Open(base.file("k7-1/quordetails.db"));
        db.ExecuteUpdate("UPDATE files SET rpmmax = 6500");
    }
    const auto paths = [](const FileInfoA& files) {
        std::vector<wxString> all;
        for (const auto& f : files)
            all.push_back(f->fileName);
        std::sort(all.begin(), all.end());
        return all;
    };
    struct Case
    {
        const char* listing;
        // A function rather than a result, so that the listing runs inside the loop, under its own
        // trace.
        std::function<FileInfoA()> list;
        std::vector<wxString> expected;
    };
    const std::vector<Case> cases = {
        {"a folder's files",
         [&] {
             FileOpenSQL store(nullptr);
             store.setPath(base.file("k7-1/"));
             return store.getFiles(7, FO_BY_NAME, true);
         },
         {"a.quorlog"}},
        {"the search over every folder",
         [&] {
             return filesearch::Search({{"rpmmax", {6000, 7000}}}, base.path());
         },
         {base.file("k7-1/a.quorlog")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.listing);
        EXPECT_EQ(paths(c.list()), c.expected);
    }
}
