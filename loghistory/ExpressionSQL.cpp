// The expression library's SQLite file.
#include "loghistory/ExpressionSQL.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/wxSqliteHelper.h"

#include <wx/wxsqlite3.h>

namespace {
// While this is empty, getDbFileName falls back to the default file, so setting an empty path
// returns to the default.
wxString g_fileName;
wxString g_lastError;
std::function<void(const wxString&)> g_reporter;
std::function<wxArrayString()> g_symbols;

// The schema that checkDb hands to the database check. The column coloring_type occurs in both
// tables and is the key on which getExpressionColor joins them. SQLite does not enforce the
// lengths in VARCHAR(40) and VARCHAR(6), so colourNumber tests the length of a colour itself.
ColumnDescArrayHash tables()
{
    ColumnDescArrayHash all;
    ColumnDescArray& expressions = all["expressions"];
    expressions.Add(ColumnDesc("coloring_type", "INTEGER"));
    expressions.Add(ColumnDesc("expression_name", "VARCHAR(40)"));
    expressions.Add(ColumnDesc("expression", "TEXT"));
    expressions.Add(ColumnDesc("isexpression", "INTEGER"));
    expressions.Add(ColumnDesc("used_by", "TEXT"));
    ColumnDescArray& colours = all["expression_colors"];
    colours.Add(ColumnDesc("value", "FLOAT"));
    colours.Add(ColumnDesc("color", "VARCHAR(6)"));
    colours.Add(ColumnDesc("coloring_type", "INTEGER"));
    return all;
}

// Turns SQL NULL into an empty string, so a row with unset columns still gives a usable entry.
wxString textColumn(wxSQLite3ResultSet& rows, const char* column)
{
    return rows.IsNull(column) ? wxString() : wxSqliteHelper::Text(rows, column);
}

// Keeps the row order of the query, so the steps ascend by value only because both callers sort. A
// NULL value becomes 0.0; a NULL or malformed colour becomes 0, which is also the number of black.
ExpressionSQL::ColourStepList readSteps(wxSQLite3ResultSet rows)
{
    ExpressionSQL::ColourStepList steps;
    while (rows.NextRow())
    {
        DoubleHash step;
        step["value"] = rows.IsNull("value") ? 0.0 : rows.GetDouble("value");
        step["color"] = ExpressionSQL::colourNumber(textColumn(rows, "color"));
        steps.push_back(step);
    }
    return steps;
}
} // namespace

// A function-local static is built on first use, so it does not depend on the initialisation order
// of globals in other sources.
wxSQLite3Database& ExpressionSQL::db()
{
    static wxSQLite3Database connection;
    return connection;
}

void ExpressionSQL::setDbFileName(const wxString& path)
{
    // openDb returns at once while the connection is open, so without this close the old file
    // would stay in use after the path changes.
    if (db().IsOpen())
        db().Close();
    g_fileName = path;
}

wxString ExpressionSQL::getDbFileName()
{
    return g_fileName.empty() ? DirHelper::GetPath(DH_CONFIG, true) + "expressiondb.db" : g_fileName;
}

void ExpressionSQL::setErrorReporter(std::function<void(const wxString&)> reporter)
{
    g_reporter = std::move(reporter);
}

void ExpressionSQL::setSymbolSource(std::function<wxArrayString()> source)
{
    g_symbols = std::move(source);
}

wxString ExpressionSQL::getLastError()
{
    return g_lastError;
}

// Common end of the catch blocks in the guarded operations. The shown text becomes the last error
// even when `show` is false, and without a reporter the failure is still logged and kept.
void ExpressionSQL::fail(const wxString& logText, const wxString& shownText, bool show)
{
    Logger::log(LOG_MESSAGE, logText);
    g_lastError = shownText;
    if (show && g_reporter)
        g_reporter(shownText);
}

void ExpressionSQL::openDb()
{
    if (db().IsOpen())
        return;
    try
    {
        wxSqliteHelper::OpenConnection(db(), getDbFileName());
    }
    catch (const wxSQLite3Exception&)
    {
        Logger::log(LOG_MESSAGE, "ExpressionSQL::openDb(): SQlite3Exception catched");
        // Rethrown so that the guarded operation that started the work reports the failure and
        // returns its failure value; swallowed here, it would let the caller go on without an open
        // database.
        throw;
    }
}

// Each database operation here starts with this call, so a table or column is in place before a
// statement that names it is prepared.
void ExpressionSQL::checkDb()
{
    openDb();
    ColumnDescArrayHash all = tables();
    wxSqliteHelper::DatabaseCheck(getDbFileName(), all, wxEmptyString);
}

wxArrayString ExpressionSQL::getSymbols()
{
    // Calling an empty std::function throws std::bad_function_call, so a missing source gives an
    // empty list instead.
    return g_symbols ? g_symbols() : wxArrayString();
}

// Takes the six digits alone: "ff8000" gives 255 * 65536 + 128 * 256 + 0 = 16744448. A DoubleHash
// holds the result, and a double represents each six-digit value exactly.
double ExpressionSQL::colourNumber(const wxString& rrggbb)
{
    if (rrggbb.length() != 6)
        return 0;
    unsigned long value = 0;
    // ToULong with base 16 also accepts a 0x prefix, a sign or leading blanks, so a six-character
    // text such as "0x12ab" would get through; the test of each character rules these out.
    for (wxUniChar ch : rrggbb)
        if (!wxIsxdigit(ch))
            return 0;
    if (!rrggbb.ToULong(&value, 16))
        return 0;
    return static_cast<double>(value);
}

// Finds the expression by its formula text and follows its coloring_type to the steps. An empty
// list may mean no match, no steps or a database error; only the error leaves getLastError
// non-empty.
ExpressionSQL::ColourStepList ExpressionSQL::getExpressionColor(const wxString& formula)
{
    g_lastError.clear();
    try
    {
        checkDb();
        wxSQLite3Statement query = db().PrepareStatement(
            "SELECT c.value AS value, c.color AS color FROM expression_colors c "
            "INNER JOIN expressions e ON c.coloring_type = e.coloring_type WHERE e.expression = ? "
            "ORDER BY c.value ASC");
        query.Bind(1, formula);
        // The rows are read to the end while the statement still exists; only plain values leave
        // the function.
        return readSteps(query.ExecuteQuery());
    }
    catch (const wxSQLite3Exception& e)
    {
        fail("ExpressionSQL::getExpressionColor() database error: " + e.GetMessage(),
             "ExpressionSQL::getExpressionColor() database error", true);
        return {};
    }
}

ExpressionSQL::ColourStepList ExpressionSQL::getExpressionColor(const int& coloringType)
{
    g_lastError.clear();
    try
    {
        checkDb();
        wxSQLite3Statement query = db().PrepareStatement(
            "SELECT value, color FROM expression_colors WHERE coloring_type = ? ORDER BY value ASC");
        query.Bind(1, coloringType);
        return readSteps(query.ExecuteQuery());
    }
    catch (const wxSQLite3Exception& e)
    {
        fail("ExpressionSQL::getExpressionColor() database error: " + e.GetMessage(),
             "ExpressionSQL::getExpressionColor() database error", true);
        return {};
    }
}

bool ExpressionSQL::deleteExpression(const wxString& name)
{
    g_lastError.clear();
    try
    {
        checkDb();
        wxSQLite3Statement statement =
            db().PrepareStatement("DELETE FROM expressions WHERE expression_name = ?");
        statement.Bind(1, name);
        // The count of deleted rows tells whether the name was there: an unknown name gives false
        // with an empty last error, a database error gives false with a message.
        return statement.ExecuteUpdate() > 0;
    }
    catch (const wxSQLite3Exception& e)
    {
        fail("ExpressionSQL::deleteExpression() database error: " + e.GetMessage(),
             "ExpressionSQL::deleteExpression() database error", true);
        return false;
    }
}

// A failure returns the same false as an absent name and does not reach the reporter, which is why
// _save runs its own test instead of calling this.
bool ExpressionSQL::checkForExpression(const wxString& name)
{
    try
    {
        checkDb();
        wxSQLite3Statement query =
            db().PrepareStatement("SELECT 1 FROM expressions WHERE expression_name = ?");
        query.Bind(1, name);
        wxSQLite3ResultSet rows = query.ExecuteQuery();
        return rows.NextRow();
    }
    catch (const wxSQLite3Exception& e)
    {
        fail("ExpressionSQL::checkForExpression() database error: " + e.GetMessage(),
             "ExpressionSQL::checkForExpression() database error", false);
        return false;
    }
}

wxString ExpressionSQL::format_usedby(wxString usedBy, bool forDisplay)
{
    if (usedBy.empty())
        return wxString();
    if (forDisplay)
    {
        // Relies on the stored form, since the first and last characters go unseen. The outer bars
        // must go before the replacement, or they would become separators too: "|ve|spark|", then
        // "ve|spark", then "ve, spark".
        usedBy.RemoveLast();
        usedBy.Remove(0, 1);
        usedBy.Replace("|", ", ");
    }
    else
    {
        // "ve, spark" becomes "ve,spark", then "ve|spark", then "|ve|spark|". A blank left after a
        // bar would keep the search in _get from finding "|spark|".
        usedBy.Replace(" ", "");
        usedBy.Replace(",", "|");
        usedBy = "|" + usedBy + "|";
    }
    return usedBy;
}

// The name alone decides between update and insert, whatever kind the row has: saving a filter
// under the name of an expression turns that row into a filter.
bool ExpressionSQL::_save(const wxString& name, const wxString& formula, bool isExpression,
                          const wxString& usedBy)
{
    checkDb();
    const wxString stored = format_usedby(usedBy, false);
    // The existence test throws like the statements here, so that a failed check is not taken for "new".
    wxSQLite3Statement exists = db().PrepareStatement("SELECT 1 FROM expressions WHERE expression_name = ?");
    exists.Bind(1, name);
    const bool present = exists.ExecuteQuery().NextRow();
    // Both statements take their parameters in the same order, with the name last, so the four
    // binds below serve either one; reorder them only together.
    wxSQLite3Statement statement =
        present ? db().PrepareStatement("UPDATE expressions SET isexpression = ?, expression = ?, used_by = "
                                        "? WHERE expression_name = ?")
                : db().PrepareStatement("INSERT INTO expressions (isexpression, expression, used_by, "
                                        "expression_name) VALUES (?, ?, ?, ?)");
    statement.Bind(1, isExpression ? 1 : 0);
    statement.Bind(2, formula);
    statement.Bind(3, stored);
    statement.Bind(4, name);
    // SQLite counts the rows an UPDATE matches, changed or not, so saving identical data again
    // still returns true.
    return statement.ExecuteUpdate() > 0;
}

bool ExpressionSQL::saveExpression(const wxString& name, const wxString& formula, const wxString& usedBy)
{
    g_lastError.clear();
    try
    {
        return _save(name, formula, true, usedBy);
    }
    catch (const wxSQLite3Exception& e)
    {
        fail("ExpressionSQL::saveExpression() database error: " + e.GetMessage(),
             "ExpressionSQL::saveExpression() database error", true);
        return false;
    }
}

bool ExpressionSQL::saveFilter(const wxString& name, const wxString& formula, const wxString& usedBy)
{
    g_lastError.clear();
    try
    {
        return _save(name, formula, false, usedBy);
    }
    catch (const wxSQLite3Exception& e)
    {
        fail("ExpressionSQL::saveFilter() database error: " + e.GetMessage(),
             "ExpressionSQL::saveFilter() database error", true);
        return false;
    }
}

wxArrayString ExpressionSQL::_getbyname(const wxString& name, bool isExpression)
{
    // The program keeps one row per name, but a file written elsewhere may hold a name twice: its first row
    // is the entry (a save updates them all alike), rather than no entry at all.
    checkDb();
    wxSQLite3Statement query =
        db().PrepareStatement("SELECT expression, used_by FROM expressions WHERE isexpression = ? AND "
                              "expression_name = ? LIMIT 1");
    query.Bind(1, isExpression ? 1 : 0);
    query.Bind(2, name);
    wxSQLite3ResultSet rows = query.ExecuteQuery();
    wxArrayString out;
    // LIMIT 1 lets this run once at most, so the array holds either nothing or the formula
    // followed by the display form of used_by.
    while (rows.NextRow())
    {
        out.Add(textColumn(rows, "expression"));
        out.Add(format_usedby(textColumn(rows, "used_by"), true));
    }
    return out;
}

bool ExpressionSQL::getOneByName(const wxString& name, bool isExpression, wxString& formula, wxString& usedBy,
                                 const wxString& logged, const wxString& shown)
{
    g_lastError.clear();
    try
    {
        const wxArrayString found = _getbyname(name, isExpression);
        // Returns before the outputs are touched. The last error stays empty here, which tells a
        // missing entry from a database error.
        if (found.GetCount() != 2)
            return false;
        formula = found[0];
        usedBy = found[1];
        return true;
    }
    catch (const wxSQLite3Exception& e)
    {
        fail(logged + ": " + e.GetMessage(), shown, true);
        return false;
    }
}

bool ExpressionSQL::getExpressionByName(const wxString& name, wxString& formula, wxString& usedBy)
{
    // The shown text keeps its old spelling: it is what users and their reports have seen.
    return getOneByName(name, true, formula, usedBy, "ExpressionSQL::getExpressionByName() database error",
                        "ExpressionSQL::getExpresisonByName() database error");
}

bool ExpressionSQL::getFilterByName(const wxString& name, wxString& formula, wxString& usedBy)
{
    return getOneByName(name, false, formula, usedBy, "ExpressionSQL::getFilterByName() database error",
                        "ExpressionSQL::getFilterByName() database error");
}

ExpressionSQL::EntryList ExpressionSQL::_get(bool isExpression, bool sortByName, const wxString& usedBy)
{
    checkDb();
    wxString sql = "SELECT * FROM expressions WHERE isexpression = ?";
    // The same test guards the clause here and the second bind below; they must stay in step,
    // because SQLite rejects a bind to a parameter the statement lacks.
    if (!usedBy.empty())
        sql << " AND used_by LIKE ?";
    sql << (sortByName ? " ORDER BY expression_name" : " ORDER BY expression");
    wxSQLite3Statement query = db().PrepareStatement(sql);
    query.Bind(1, isExpression ? 1 : 0);
    // The bars make the search match whole names: "ve" gives "%|ve|%", which finds "|ve|spark|"
    // but not "|valve|".
    if (!usedBy.empty())
        query.Bind(2, "%|" + usedBy + "|%");
    wxSQLite3ResultSet rows = query.ExecuteQuery();
    EntryList out;
    while (rows.NextRow())
    {
        StringHash entry;
        entry["name"] = textColumn(rows, "expression_name");
        entry["expr"] = textColumn(rows, "expression");
        entry["usedby"] = format_usedby(textColumn(rows, "used_by"), true);
        out.push_back(entry);
    }
    return out;
}

ExpressionSQL::EntryList ExpressionSQL::getExpressions(bool sortByName, const wxString& usedBy)
{
    g_lastError.clear();
    try
    {
        return _get(true, sortByName, usedBy);
    }
    catch (const wxSQLite3Exception& e)
    {
        fail("ExpressionSQL::getExpressions() database error: " + e.GetMessage(), e.GetMessage(), true);
        return {};
    }
}

ExpressionSQL::EntryList ExpressionSQL::getFilters(bool sortByName, const wxString& usedBy)
{
    g_lastError.clear();
    try
    {
        return _get(false, sortByName, usedBy);
    }
    catch (const wxSQLite3Exception& e)
    {
        fail("ExpressionSQL::getFilters() database error: " + e.GetMessage(),
             "ExpressionSQL::getFilters() database error", true);
        return {};
    }
}
