#include "errorreport/ErrorReportDesc.h"
#include "errorreport/ErrorReportManager.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/wxsqlite3.h>

#include <thread>

namespace {
const char* const kCaught = "SQlite3Exception catched";

wxDateTime utc(int year, wxDateTime::Month month, int day, int hour, int minute, int second)
{
    wxDateTime moment(day, month, year, hour, minute, second);
    return moment.MakeFromTimezone(wxDateTime::UTC);
}

struct ReportStore
{
    TempDir dir;
    ErrorReportManager store;
    ReportStore() { store.LoadFile(dir.file("reports.db")); }
};
} // namespace

TEST(ErrorReportStore, NewFileHasTheDeclaredColumnsAndListsNothing)
{
    ReportStore s;
    wxSQLite3Database db;
    db.Open(s.dir.file("reports.db"));
    wxSQLite3ResultSet columns = db.ExecuteQuery("pragma table_info(reports);");
    std::vector<std::string> got;
    while (columns.NextRow())
        got.push_back(std::string((columns.GetAsString("name") + " " + columns.GetAsString("type") + " " +
                                   columns.GetAsString("dflt_value") + " " + columns.GetAsString("pk"))
                                      .utf8_str()));
    // The defaults are declared as texts; the INTEGER affinity stores them as the integer 0.
    const std::vector<std::string> expected = {
        "id INTEGER  1",          "url VARCHAR(255)  0",       "key VARCHAR(16)  0", "status INTEGER '0' 0",
        "comments INTEGER '0' 0", "attachments INTEGER '0' 0", "time INTEGER '0' 0"};
    EXPECT_EQ(got, expected);

    wxArrayString urls;
    wxVariantHashArray list;
    wxVariantHashHash keyed;
    EXPECT_EQ(s.store.GetReportUrlList(urls), 0u);
    EXPECT_EQ(s.store.GetReportList(list, "time", false), 0u);
    EXPECT_EQ(s.store.GetReportList(keyed, "time", false), 0u);
    EXPECT_TRUE(urls.empty() && list.empty() && keyed.empty());
}

TEST(ErrorReportStore, AnOlderTableGetsTheMissingColumnsAndKeepsItsRows)
{
    TempDir dir;
    {
        wxSQLite3Database db;
        db.Open(dir.file("reports.db"));
        db.ExecuteUpdate("create table reports (id INTEGER primary key autoincrement, url VARCHAR(255), "
                         "key VARCHAR(16));");
        db.ExecuteUpdate("insert into reports (url, key) values ('http://a/1', 'k1');");
    }
    ErrorReportManager store;
    store.LoadFile(dir.file("reports.db"));
    wxVariantHashArray list;
    ASSERT_EQ(store.GetReportList(list, "time", false), 1u);
    EXPECT_EQ(list[0]["url"].GetString(), "http://a/1");
    EXPECT_EQ(list[0]["status"].GetLong(), 0);
    EXPECT_EQ(list[0]["time"].GetLong(), 0);
}

TEST(ErrorReportStore, SendingTimesOutsideTheRangeAreStoredAsMinusOne)
{
    const struct
    {
        wxDateTime moment;
        long stored;
    } cases[] = {
        {utc(1969, wxDateTime::Dec, 31, 23, 59, 59), -1},
        {utc(1970, wxDateTime::Jan, 1, 0, 0, 0), 0},
        {utc(2038, wxDateTime::Jan, 19, 3, 14, 6), 2147483646L},
        {utc(2038, wxDateTime::Jan, 19, 3, 14, 7), -1},
        {utc(2100, wxDateTime::Jan, 1, 0, 0, 0), -1},
    };
    for (const auto& c : cases)
    {
        ReportStore s;
        s.store.AddReport("http://r", c.moment, wxVariant("k"));
        wxVariantHashArray list;
        ASSERT_EQ(s.store.GetReportList(list, "time", false), 1u);
        EXPECT_EQ(list[0]["time"].GetLong(), c.stored) << c.moment.FormatISOCombined().utf8_str();
    }
}

TEST(ErrorReportStore, RowsReadBackWithTheirTypesAndQuotesIntact)
{
    ReportStore s;
    s.store.AddReport("http://x/it's", utc(2014, wxDateTime::Mar, 7, 18, 5, 9), wxVariant("o'k"));
    s.store.AddReport("http://x/2", utc(2014, wxDateTime::Mar, 8, 1, 0, 0), wxVariant(42L));
    wxVariantHashArray list;
    ASSERT_EQ(s.store.GetReportList(list, "time", true), 2u);
    EXPECT_EQ(list[0]["url"].GetString(), "http://x/it's");
    EXPECT_EQ(list[0]["key"].GetString(), "o'k");
    EXPECT_EQ(list[0]["status"].GetType(), "long");
    EXPECT_EQ(list[0]["comments"].GetLong(), 0);
    EXPECT_EQ(list[0]["attachments"].GetLong(), 0);
    EXPECT_EQ(list[1]["key"].GetString(), "42");
    EXPECT_GT(list[1]["id"].GetLong(), list[0]["id"].GetLong());

    wxVariantHashArray newestFirst;
    s.store.GetReportList(newestFirst, "time", false);
    EXPECT_EQ(newestFirst[0]["url"].GetString(), "http://x/2");
    wxArrayString urls;
    EXPECT_EQ(s.store.GetReportUrlList(urls), 2u);
    EXPECT_EQ(urls[0], "http://x/2");
}

TEST(ErrorReportStore, DuplicateKeysKeepTheLaterRowOfTheOrder)
{
    ReportStore s;
    s.store.AddReport("http://old", utc(2014, wxDateTime::Jan, 1, 0, 0, 0), wxVariant("dup"));
    s.store.AddReport("http://new", utc(2015, wxDateTime::Jan, 1, 0, 0, 0), wxVariant("dup"));
    wxVariantHashHash keyed;
    EXPECT_EQ(s.store.GetReportList(keyed, "time", false), 2u);
    ASSERT_EQ(keyed.size(), 1u);
    EXPECT_EQ(keyed["dup"]["url"].GetString(), "http://old");
}

TEST(ErrorReportStore, UpdatesStoreTheirValuesAndAnEmptyOneIsLogged)
{
    ReportStore s;
    s.store.AddReport("http://r", wxDateTime::Now(), wxVariant("k"));
    wxVariantHashArray list;
    s.store.GetReportList(list, "time", false);
    const int id = static_cast<int>(list[0]["id"].GetLong());

    LogCapture log;
    wxVariantHash values;
    values["status"] = wxVariant("open");
    values["comments"] = wxVariant(3L);
    s.store.UpdateReport(id, values);
    s.store.UpdateReport(id + 100, values);
    EXPECT_EQ(log.count(kCaught), 0);
    s.store.UpdateReport(id, wxVariantHash());
    EXPECT_EQ(log.count(kCaught), 1);

    wxVariantHashArray after;
    s.store.GetReportList(after, "time", false);
    EXPECT_EQ(after[0]["status"].GetString(), "open");
    EXPECT_EQ(after[0]["comments"].GetLong(), 3);
}

TEST(ErrorReportStore, UpdatesOfSeveralRowsAndAFailedOneLeaveNoTransactionOpen)
{
    ReportStore s;
    s.store.AddReport("http://1", wxDateTime::Now(), wxVariant("a"));
    s.store.AddReport("http://2", wxDateTime::Now(), wxVariant("b"));
    wxVariantHashHash keyed;
    s.store.GetReportList(keyed, "time", false);
    Int2wxVariantHashHash updates;
    updates[static_cast<int>(keyed["a"]["id"].GetLong())]["status"] = wxVariant(5L);
    updates[static_cast<int>(keyed["b"]["id"].GetLong())] = wxVariantHash();
    s.store.UpdateReports(updates);
    wxVariantHashHash after;
    s.store.GetReportList(after, "time", false);
    EXPECT_EQ(after["a"]["status"].GetLong(), 5);

    // Another connection sees the commit: nothing is left pending on the store's.
    wxSQLite3Database other;
    other.Open(s.dir.file("reports.db"));
    EXPECT_EQ(other.ExecuteScalar("select status from reports where key = 'a';"), 5);
}

TEST(ErrorReportStore, CallsBeforeTheFileIsOpenAreLoggedAndListNothing)
{
    LogCapture log;
    ErrorReportManager store;
    wxArrayString urls;
    wxVariantHashArray list;
    wxVariantHashHash keyed;
    store.AddReport("http://r", wxDateTime::Now(), wxVariant("k"));
    EXPECT_EQ(store.GetReportUrlList(urls), 0u);
    EXPECT_EQ(store.GetReportList(list, "time", false), 0u);
    EXPECT_EQ(store.GetReportList(keyed, "time", false), 0u);
    wxVariantHash values;
    values["status"] = wxVariant(1L);
    store.UpdateReport(1, values);
    store.UpdateReports(Int2wxVariantHashHash());
    EXPECT_EQ(log.count(kCaught), 6);
}

TEST(ErrorReportStore, ADamagedFileIsRefusedByLoadAndTheStoreStaysUsable)
{
    TempDir dir;
    const wxString path = dir.write("reports.db", std::string(4096, 'x'));
    ErrorReportManager store;
    EXPECT_THROW(store.LoadFile(path), wxSQLite3Exception);
    LogCapture log;
    wxVariantHashArray list;
    EXPECT_EQ(store.GetReportList(list, "time", false), 0u);
    EXPECT_EQ(log.count(kCaught), 1);
}

TEST(ErrorReportStore, TheGuiThreadAndAWorkerShareTheStore)
{
    ReportStore s;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
        {
            wxVariantHashHash keyed;
            s.store.GetReportList(keyed, "time", false);
        }
    });
    for (int i = 0; i < 50; ++i)
        s.store.AddReport(wxString::Format("http://r/%d", i), wxDateTime::Now(),
                          wxVariant(wxString::Format("k%d", i)));
    worker.join();
    wxArrayString urls;
    EXPECT_EQ(s.store.GetReportUrlList(urls), 50u);
}

TEST(ReportDialogDesc, ModesZeroOneAndAnUnknownOne)
{
    wxVariantIntHash& sharing = ReportDialogDesc::GetModeValues(1);
    EXPECT_EQ(sharing[ReportDialogDesc::KeyTitle].GetString(), "Sharing center");
    EXPECT_EQ(sharing[ReportDialogDesc::KeyIcon].GetString(), "quor-sharingcenter.png");
    EXPECT_EQ(sharing[ReportDialogDesc::KeyColour].GetString(), "#004200");
    for (int key : {ReportDialogDesc::KeySecretOption, ReportDialogDesc::KeyConfigChecksum,
                    ReportDialogDesc::KeyConfigLogWarning})
        EXPECT_FALSE(sharing[key].GetBool());
    wxVariantIntHash& error = ReportDialogDesc::GetModeValues(0);
    EXPECT_EQ(error[ReportDialogDesc::KeyTitle].GetString(), "Error reporting");
    EXPECT_EQ(error[ReportDialogDesc::KeyIcon].GetString(), "quor-errorrep.png");
    EXPECT_EQ(error[ReportDialogDesc::KeyColour].GetString(), "#630000");
    for (int key : {ReportDialogDesc::KeySecretOption, ReportDialogDesc::KeyConfigChecksum,
                    ReportDialogDesc::KeyConfigLogWarning})
        EXPECT_TRUE(error[key].GetBool());
    wxVariantIntHash& unknown = ReportDialogDesc::GetModeValues(7);
    EXPECT_TRUE(unknown[ReportDialogDesc::KeyTitle].MakeString().empty());
    EXPECT_EQ(ReportDialogDesc::m_modeValues.size(), 3u);
    EXPECT_EQ(&ReportDialogDesc::GetModeValues(0), &error);
    EXPECT_EQ(error[ReportDialogDesc::KeyTitle].GetString(), "Error reporting");
}

TEST(ReportDialogDesc, AnErrorReportMessageNeedsEightWordsOfMoreThanThreeLetters)
{
    const struct
    {
        int mode;
        const char* message;
        bool passes;
    } cases[] = {
        {0, "engine stalls when warm after long idle periods", true},
        {0, "four four four four four four four four", true},
        {0, "  four  four four four four four four four  ", true},
        {0, "engine stalls when warm after long idle", false},
        {0, "one two six ten one two six ten", false},
        {0, "a b c d e f g h", false},
        {0, "four\tfour\tfour\tfour\tfour\tfour\tfour\tfour", false},
        {0, "four\nfour\nfour\nfour\nfour\nfour\nfour\nfour", false},
        {0, "", false},
        {1, "", true},
        {1, "a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportDialogDesc::CheckMessage(c.mode, c.message), c.passes) << c.message;
}
