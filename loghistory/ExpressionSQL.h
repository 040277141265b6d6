// The expression library: named formulas (expressions and filters) with the consumer kinds that use
// them, and colour steps by colouring type, in the SQLite file "expressiondb.db" of the configuration
// folder. GUI thread only; every list is read fresh from the file.
#pragma once

#include "common/Containers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class wxSQLite3Database;

class ExpressionSQL
{
public:
    /// One entry per hash: "name", "expr", "usedby" (display form).
    using EntryList = std::vector<StringHash>;
    /// One step per hash: "value", "color" (red * 65536 + green * 256 + blue).
    using ColourStepList = std::vector<DoubleHash>;

    /// The file; by default the configuration folder's "expressiondb.db". Setting it closes the shared
    /// connection so that the next operation opens the new file.
    static void setDbFileName(const wxString& path);
    static wxString getDbFileName();
    /// Shows a failed operation's message to the user (a message box on the window side); every failure
    /// is also logged.
    static void setErrorReporter(std::function<void(const wxString&)> reporter);
    /// Lists the symbol names a formula may use (the gauge descriptor store on the window side).
    static void setSymbolSource(std::function<wxArrayString()> source);
    /// The message of the last failure, empty after a success.
    static wxString getLastError();

    /// Opens the shared connection unless it is open; database errors are thrown on.
    static void openDb();
    /// openDb, then creates missing tables and columns; database errors are thrown on.
    static void checkDb();

    static wxArrayString getSymbols();
    static ColourStepList getExpressionColor(const wxString& formula);
    static ColourStepList getExpressionColor(const int& coloringType);
    static bool deleteExpression(const wxString& name);
    static bool checkForExpression(const wxString& name);
    /// Between the display form "ve, spark" and the stored form "|ve|spark|"; empty stays empty.
    static wxString format_usedby(wxString usedBy, bool forDisplay);

    static bool saveExpression(const wxString& name, const wxString& formula, const wxString& usedBy);
    static bool saveFilter(const wxString& name, const wxString& formula, const wxString& usedBy);
    static bool getExpressionByName(const wxString& name, wxString& formula, wxString& usedBy);
    static bool getFilterByName(const wxString& name, wxString& formula, wxString& usedBy);
    static EntryList getExpressions(bool sortByName, const wxString& usedBy);
    static EntryList getFilters(bool sortByName, const wxString& usedBy);

    /// "#" and the six hex digits RRGGBB as one number; 0 when the text is not such a colour.
    static double colourNumber(const wxString& rrggbb);

    /// The unguarded operations behind the wrappers; database errors are thrown.
    static bool _save(const wxString& name, const wxString& formula, bool isExpression,
                      const wxString& usedBy);
    static wxArrayString _getbyname(const wxString& name, bool isExpression);
    /// One entry of the kind by its name into the outputs (left as they were when none or several match);
    /// a database error is logged as `logged` with its message and shown as `shown`.
    static bool getOneByName(const wxString& name, bool isExpression, wxString& formula, wxString& usedBy,
                             const wxString& logged, const wxString& shown);
    static EntryList _get(bool isExpression, bool sortByName, const wxString& usedBy);

private:
    static wxSQLite3Database& db();
    static void fail(const wxString& logText, const wxString& shownText, bool show);
};
