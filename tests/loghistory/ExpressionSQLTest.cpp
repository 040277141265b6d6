// The expression library on real SQLite files: entries saved, listed and found by name and kind, the
// used-by forms, colour steps, a file of an older layout extended, and a damaged file left as it was.
#include "loghistory/ExpressionSQL.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/wxsqlite3.h>

#include <vector>

namespace {
// Drives the static ExpressionSQL calls against a database file in a temporary directory, with
// reported errors gathered in a vector. The file name and the reporter are settings shared by the
// whole process, so the fixture sets them before a test and resets them after it. Tests either
// save through the library and look at the file with their own SQL, or put rows in with SQL and
// read them through the library. A test that inserts into the library's tables by SQL calls
// checkDb() first, because the tables must exist by then.
class ExpressionSQLTest : public ::testing::Test
{
protected:
    ExpressionSQLTest()
    {
        path = dir.file("expressiondb.db");
        ExpressionSQL::setDbFileName(path);
        ExpressionSQL::setErrorReporter([this](const wxString& text) { shown.push_back(text); });
    }
    // The reporter captures this fixture, so it has to be cleared before the fixture goes; a later
    // report would otherwise call into a destroyed object.
    ~ExpressionSQLTest() override
    {
        ExpressionSQL::setDbFileName(wxString());
        ExpressionSQL::setErrorReporter(nullptr);
    }
    // Uses a connection of its own, closed again before the library touches the file. Opening
    // creates a missing file, which is how a test builds an older layout from nothing. A failing
    // statement throws and so fails the test.
    void exec(const wxString& sql)
    {
        wxSQLite3Database db;
        db.Open(path);
        db.ExecuteUpdate(sql);
        db.Close();
    }
    wxString scalar(const wxString& sql)
    {
        wxSQLite3Database db;
        db.Open(path);
        wxSQLite3ResultSet rows = db.ExecuteQuery(sql);
        const wxString value = rows.NextRow() ? rows.GetAsString(0) : wxString("<none>");
        // The statement has to be finalized before Close(), since SQLite does not fully close a
        // connection that still has open statements.
        rows.Finalize();
        db.Close();
        return value;
    }
    // Keeps the order of the list, so comparing the result checks the sorting too. Every entry
    // must hold a "name" key, as the lookup is dereferenced unchecked.
    static std::vector<wxString> names(const ExpressionSQL::EntryList& list)
    {
        std::vector<wxString> out;
        for (const StringHash& entry : list)
            out.push_back(entry.find("name")->second);
        return out;
    }

    TempDir dir;
    wxString path;
    std::vector<wxString> shown;
};
} // namespace

TEST(ExpressionSQLForms, UsedByBothWays)
{
    // The stored form has a bar on both sides of each consumer, so one can be searched for as a
    // whole word, such as |ve|. A blank after the comma makes no difference, and an empty list
    // stays empty rather than becoming a pair of bars.
    struct Case
    {
        const char* given;
        bool forDisplay;
        const char* expected;
    } cases[] = {
        {"ve, spark", false, "|ve|spark|"},
        {"ve,spark", false, "|ve|spark|"},
        {"|ve|spark|", true, "ve, spark"},
        {"", false, ""},
        {"", true, ""},
        {"|ve|", true, "ve"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpressionSQL::format_usedby(c.given, c.forDisplay), c.expected) << c.given;
}

TEST_F(ExpressionSQLTest, EntriesByKindNameAndConsumer)
{
    // Holds single quotes, double quotes and a percent sign, which would break a statement pasted
    // together from text or run through a format string. It must come back unchanged below.
    const wxString quoted = "rpm > 3000 && tps == 'it''s' % \"x\"";
    ASSERT_TRUE(ExpressionSQL::saveExpression("b'name", quoted, "ve, spark"));
    ASSERT_TRUE(ExpressionSQL::saveExpression("a_expr", "map / 2", ""));
    ASSERT_TRUE(ExpressionSQL::saveFilter("default_filter", "clt > 70", "boost"));
    EXPECT_EQ(scalar("SELECT used_by FROM expressions WHERE expression_name = 'b''name'"), "|ve|spark|");
    // An entry saved through the library has no colour type; the comparison with NULL yields 1.
    EXPECT_EQ(scalar("SELECT coloring_type IS NULL FROM expressions WHERE expression_name = 'a_expr'"), "1");

    // b'name was saved first, so this order comes from sorting by name. The filter is missing
    // because it is of the other kind.
    EXPECT_EQ(names(ExpressionSQL::getExpressions(true, "")), (std::vector<wxString>{"a_expr", "b'name"}));
    EXPECT_EQ(names(ExpressionSQL::getExpressions(false, "")), (std::vector<wxString>{"a_expr", "b'name"}));
    // The consumer is matched without regard to case, unlike the entry's name further down.
    EXPECT_EQ(names(ExpressionSQL::getExpressions(true, "VE")), std::vector<wxString>{"b'name"});
    EXPECT_TRUE(ExpressionSQL::getExpressions(true, "boost").empty());
    EXPECT_EQ(names(ExpressionSQL::getFilters(true, "boost")), std::vector<wxString>{"default_filter"});

    wxString formula = "unchanged";
    wxString usedBy = "unchanged";
    // The entry exists but as an expression, so the filter lookup fails and leaves both output
    // strings untouched.
    EXPECT_FALSE(ExpressionSQL::getFilterByName("b'name", formula, usedBy));
    EXPECT_EQ(formula, "unchanged");
    ASSERT_TRUE(ExpressionSQL::getExpressionByName("b'name", formula, usedBy));
    EXPECT_EQ(formula, quoted);
    EXPECT_EQ(usedBy, "ve, spark");
    EXPECT_FALSE(ExpressionSQL::getExpressionByName("B'NAME", formula, usedBy)) << "names match exactly";

    // Saving under a name of the other kind turns the entry into that kind.
    ASSERT_TRUE(ExpressionSQL::saveFilter("b'name", "rpm > 1", "ve"));
    // Three entries were saved before, so the existing row was changed and none added.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM expressions"), "3");
    EXPECT_EQ(names(ExpressionSQL::getFilters(true, "ve")), std::vector<wxString>{"b'name"});

    EXPECT_TRUE(ExpressionSQL::checkForExpression("b'name"));
    EXPECT_TRUE(ExpressionSQL::deleteExpression("b'name"));
    // Deleting a name that is gone returns false but is no database error, as the empty list of
    // reports at the end confirms.
    EXPECT_FALSE(ExpressionSQL::deleteExpression("b'name"));
    EXPECT_FALSE(ExpressionSQL::checkForExpression("b'name"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(ExpressionSQLTest, OlderFileGetsTheMissingColumnAndKeepsItsRows)
{
    // This layout has neither used_by nor coloring_type, so the save below works only if the table
    // is extended first.
    exec("CREATE TABLE expressions (expression_name VARCHAR(40), expression TEXT, isexpression INTEGER)");
    exec("INSERT INTO expressions VALUES ('old', 'rpm', 1)");
    ASSERT_TRUE(ExpressionSQL::saveExpression("new", "map", "ve"));
    EXPECT_EQ(names(ExpressionSQL::getExpressions(true, "")), (std::vector<wxString>{"new", "old"}));
    EXPECT_EQ(scalar("SELECT used_by FROM expressions WHERE expression_name = 'new'"), "|ve|");
    // The query would throw if the colour table were missing, so a count of 0 shows that it was
    // created in the older file as well.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM expression_colors"), "0");
}

TEST_F(ExpressionSQLTest, ColourStepsAscendingByValue)
{
    ExpressionSQL::checkDb();
    // The type number 7 links this formula to its colour rows; the row with 8 below belongs to
    // another type and must not appear.
    exec("INSERT INTO expressions (coloring_type, expression_name, expression, isexpression) "
         "VALUES (7, 'lambda', 'afr / 14.7', 1)");
    exec("INSERT INTO expression_colors VALUES (1.5, 'FF8000', 7)");
    exec("INSERT INTO expression_colors VALUES (0.5, 'red', 7)");
    exec("INSERT INTO expression_colors VALUES (NULL, '00ff01', 7)");
    exec("INSERT INTO expression_colors VALUES (9, 'FFFFFF', 8)");
    // NULL sorts first in SQLite and reads as 0, so the row inserted third leads. 'red' is not
    // hexadecimal and gives colour 0, while FF8000 gives 255 * 65536 + 128 * 256 = 16744448.
    const ExpressionSQL::ColourStepList expected = [] {
        ExpressionSQL::ColourStepList steps(3);
        steps[0]["value"] = 0;
        steps[0]["color"] = 0x00FF01;
        steps[1]["value"] = 0.5;
        steps[1]["color"] = 0;
        steps[2]["value"] = 1.5;
        steps[2]["color"] = 16744448;
        return steps;
    }();
    for (const ExpressionSQL::ColourStepList& got :
         {ExpressionSQL::getExpressionColor(wxString("afr / 14.7")), ExpressionSQL::getExpressionColor(7)})
    {
        ASSERT_EQ(got.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(got[i].find("value")->second, expected[i].find("value")->second) << i;
            EXPECT_EQ(got[i].find("color")->second, expected[i].find("color")->second) << i;
        }
    }
    EXPECT_TRUE(ExpressionSQL::getExpressionColor(wxString("lambda")).empty()) << "by formula, not name";
}

TEST_F(ExpressionSQLTest, DamagedFileReportsAndStaysAsItWas)
{
    // These bytes lack the SQLite file header, so the database cannot be read.
    const std::string garbage(4096, '\x5A');
    dir.write("expressiondb.db", garbage);
    EXPECT_FALSE(ExpressionSQL::saveExpression("x", "rpm", "ve"));
    EXPECT_FALSE(ExpressionSQL::saveFilter("x", "rpm", ""));
    EXPECT_FALSE(ExpressionSQL::deleteExpression("x"));
    EXPECT_FALSE(ExpressionSQL::checkForExpression("x"));
    EXPECT_TRUE(ExpressionSQL::getExpressions(true, "").empty());
    wxString formula;
    wxString usedBy;
    EXPECT_FALSE(ExpressionSQL::getExpressionByName("x", formula, usedBy));
    EXPECT_EQ(TempDir::read(path), garbage);
    // Checked with ASSERT because the lines below index into the list. Reports arrive in the order
    // of the calls, and getLastError() holds the latest.
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[0], "ExpressionSQL::saveExpression() database error");
    EXPECT_EQ(shown[1], "ExpressionSQL::saveFilter() database error");
    EXPECT_EQ(shown[2], "ExpressionSQL::deleteExpression() database error");
    EXPECT_EQ(ExpressionSQL::getLastError(), "ExpressionSQL::getExpresisonByName() database error");
}

TEST_F(ExpressionSQLTest, ANameHeldTwiceByTheFileIsStillFoundAndSaved)
{
    ExpressionSQL::checkDb();
    // Both inserts succeed, so the table puts no unique constraint on the name.
    exec("INSERT INTO expressions (expression_name, expression, isexpression, used_by) VALUES "
         "('boost', 'map - 100', 1, '|ve|'), ('boost', 'map - 90', 1, '|spark|')");
    wxString formula, usedBy;
    ASSERT_TRUE(ExpressionSQL::getExpressionByName("boost", formula, usedBy));
    // Of the two rows the one inserted first is returned. The save below must therefore reach that
    // row, or the next lookup would still give the old formula.
    EXPECT_EQ(formula, "map - 100");
    ASSERT_TRUE(ExpressionSQL::saveExpression("boost", "map * 2", "ve, spark"));
    ASSERT_TRUE(ExpressionSQL::getExpressionByName("boost", formula, usedBy));
    EXPECT_EQ(formula, "map * 2");
    EXPECT_EQ(usedBy, "ve, spark");
    EXPECT_TRUE(shown.empty());
}
