// FirmwareConfigData: one ECU configuration held outside the ECU, keyed by symbol names (header entries,
// scalars, bit masks, byte tables with their axis names, tables converted onto a firmware's axes), and
// FirmwareConfigDifferences, the seven lists of a comparison of two configurations or of one with a
// firmware description.
#pragma once

#include "common/Containers.h"
#include "common/QuorMatrix.h"
#include "data/symbols/Symbol.h"

#include <wx/arrstr.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <map>
#include <set>
#include <vector>

class STDataModelBase;
class VariableDataDH;

WX_DECLARE_STRING_HASH_MAP(QuorMatrix<unsigned char>*, QuorMatrixByteHash);

/// The bytes of every row of one table as the file gave them, wider than a table matrix can hold: a row
/// of 16- or 32-bit values takes two or four bytes per column. A row no line named is empty.
using TableRowBytes = std::vector<std::vector<unsigned char>>;

/// The numbers of every row of one table as an MSQ file gave them, before a table matrix holds each to a
/// byte. A row no line named is empty.
using TableRowValues = std::vector<std::vector<double>>;

/// What one comparison found. Filtered scalars are listed but count as no difference.
class FirmwareConfigDifferences
{
public:
    /// True when nothing but filtered scalars was found.
    bool isEmpty() const;
    void clear();
    /// One count line per non-empty list, each followed by `lineEnd`.
    wxString summary(const wxString& lineEnd) const;
    wxString getSummary() const { return summary("\n"); }
    /// Per non-empty list its heading, then every entry after `indent`.
    wxString details(const wxString& indent, const wxString& lineEnd) const;
    wxString getDetails() const { return details("\t\t", "\n"); }

    wxArrayString m_missingScalars;
    wxArrayString m_filteredScalars;
    wxArrayString m_extraScalars;
    wxArrayString m_differentScalars;
    wxArrayString m_missingTables;
    wxArrayString m_extraTables;
    wxArrayString m_differentTables;
};

class FirmwareConfigData
{
public:
    /// The configuration text names a scalar line count from which a file holds a whole configuration.
    static constexpr unsigned FullConfigLineCount = 230;
    /// The most bytes one table row can take: 32 columns of 32-bit values.
    static constexpr unsigned MaxRowBytes = QuorMatrix<unsigned char>::MaxCols * 4;

    explicit FirmwareConfigData(const wxString& fileName);
    virtual ~FirmwareConfigData();
    FirmwareConfigData(const FirmwareConfigData&) = delete;
    FirmwareConfigData& operator=(const FirmwareConfigData&) = delete;

    /// Empties the object; header entries and bit masks stay.
    void clear();

    // Scalars and bit masks. `line` is the index of the source line (0 for the first).
    void addScalar(const wxString& name, int value, int line);
    bool getScalar(const wxString& name, int& value) const;
    /// The 1-based line the scalar was last given in; 0 for one not read from a file's line.
    int getScalarLine(const wxString& name) const;
    void removeScalar(const wxString& name);
    /// Removes every scalar that `other` holds.
    void remove(const FirmwareConfigData& other);
    /// Removes the scalar and records it as intentionally filtered out.
    void filterScalar(const wxString& name);
    /// filterScalar for every scalar that `other` holds.
    void filter(const FirmwareConfigData& other);
    void addBitMask(const wxString& name, int mask);
    bool getBitmask(const wxString& name, int& mask) const;
    unsigned getConfigLineCount() const { return m_configLineCount; }
    /// A file with fewer scalar lines than a whole configuration.
    bool isPartialCfg() const { return m_configLineCount < FullConfigLineCount; }

    // Tables.
    /// Adds a table of rows x cols bytes taken row after row, unless the name is taken.
    void addTable(const wxString& name, const unsigned char* data, unsigned rows, unsigned cols);
    /// Adds a copy of `table` unless the name is taken; `table` stays the caller's.
    void addTable(const wxString& name, QuorMatrix<unsigned char>* table);
    /// Sets one row from tokens of one or two hexadecimal digits each, creating the table. The row count
    /// only ever grows. False when a token is no such byte (its cell is 0). The matrix keeps the first 32
    /// bytes of a row; getTableRows() keeps all of them.
    bool addTableLine(const wxString& name, unsigned row, const wxArrayString& tokens, int unused);
    /// Every byte of every row addTableLine was given for the table; null for a table no line named.
    const TableRowBytes* getTableRows(const wxString& name) const;
    /// Where a row of a table came from, so that a fault found in it later names the file's line.
    struct RowSource
    {
        wxString file;
        /// 1-based; 0 when unknown.
        int line = 0;
        /// The line's name as the file writes it ("h[1]", "j[r]"); empty when unknown.
        wxString key;
    };
    void setTableRowSource(const wxString& name, unsigned row, const wxString& file, int line,
                           const wxString& key);
    /// The source set for the row; an empty one when none was.
    RowSource getTableRowSource(const wxString& name, unsigned row) const;
    /// One table line as the file wrote it: the row it names and how many cells it gave. A row given again
    /// keeps only the later line's bytes, so the earlier line is known only from here.
    struct TableLine
    {
        /// The table the row is kept under ("h2" for "h[2]").
        wxString name;
        unsigned row = 0;
        RowSource source;
        size_t cells = 0;
    };
    /// Every table line setTableRowSource was told of, in the order the files gave them.
    const std::vector<TableLine>& getTableLines() const { return m_tableLines; }
    /// Sets one row from decimal tokens, creating the table; a cell keeps the low 8 bits of its number.
    /// The row count only ever grows. False when a token holds no number (its cell is 0). The numbers
    /// themselves, fractions included, are kept by getTableValues().
    bool addTableLineMSQ(const wxString& name, unsigned row, const wxArrayString& tokens, int unused);
    /// Every number of every row addTableLineMSQ was given for the table; null for a table no line named.
    const TableRowValues* getTableValues(const wxString& name) const;
    QuorMatrix<unsigned char>* getTable(const wxString& name) const;
    void removeTable(const wxString& name);
    /// Gives an existing table the size of `model`: its own cells by flat index, the rest the model's.
    void extendTable(const wxString& name, const QuorMatrix<unsigned char>& model);
    /// Stores copies of the table resampled for `symbol` and of the symbol under the symbol's name.
    void setConvertedTable(const Symbol& symbol, const QuorMatrix<unsigned char>& table);
    QuorMatrix<unsigned char>* getConvertedTable(const wxString& name) const;
    /// Drops every converted table and its symbol.
    void clearConvertedTables();
    void setXaxisName(const wxString& table, const wxString& axis);
    void setYaxisName(const wxString& table, const wxString& axis);
    wxString getXaxisName(const wxString& table) const;
    wxString getYaxisName(const wxString& table) const;

    // Page lines: the bytes of items no named line holds, by page and offset.
    /// Sets the bytes from `offset` on; a byte given again takes the later value.
    void addPageBytes(int page, int offset, const std::vector<unsigned char>& bytes);
    /// Page to offset to byte.
    const std::map<int, std::map<int, unsigned char>>& getPageBytes() const { return m_pageBytes; }
    /// Every byte of the symbol is given by page lines.
    bool heldByPageLines(const Symbol& symbol) const;
    /// Keeps of the page lines' bytes only the bits `kept` names (page to offset to bits). A byte kept in
    /// part takes its other bits from `base` (the ECU's image), so that it is written as the ECU holds it
    /// with the named bits replaced; without such a byte of `base` it is dropped. Returns the bytes
    /// dropped, page to offsets.
    std::map<int, std::set<int>> keepPageBytes(const std::map<int, std::map<int, unsigned char>>& kept,
                                               const STDataModelBase* base);
    /// As keepPageBytes for the named values `places` lays on one byte each (name to page and offset, as
    /// the firmware's header places a line's name): a value of whose byte `kept` names no bit is removed,
    /// one named in part takes its other bits from `base`, or is removed without such a byte of `base`.
    /// Values `places` does not name stay. Returns the names removed.
    wxArrayString keepScalarBits(const std::map<wxString, std::pair<int, int>>& places,
                                 const std::map<int, std::map<int, unsigned char>>& kept,
                                 const STDataModelBase* base);
    /// The byte `base` holds at the place; false when it holds none there (no image, a page it has not
    /// read, past its end).
    static bool heldByte(const STDataModelBase* base, int page, int offset, unsigned char& byte);
    /// One page line as the file wrote it, so that its length can be judged against the values it gives.
    struct PageLine
    {
        wxString file;
        /// 1-based.
        int line = 0;
        /// The line's name as the file writes it ("page2[10]").
        wxString key;
        int page = 0;
        int offset = 0;
        std::vector<unsigned char> bytes;
    };
    void addPageLine(const PageLine& line) { m_pageLines.push_back(line); }
    /// The page lines in the order the files gave them.
    const std::vector<PageLine>& getPageLines() const { return m_pageLines; }
    /// Takes out the page lines of `file`, and their bytes, giving them back: the bytes of the lines left
    /// are theirs alone, a byte two of them give the later line's.
    std::vector<PageLine> takePageLines(const wxString& file);
    /// A named value line as the file wrote it, one or more cells ("inj_size[1]=7E AA" keeps the first);
    /// a name given again keeps the later line's value, so the earlier line is known only from here.
    struct ValueLine
    {
        /// The name the value is kept under.
        wxString name;
        wxString file;
        /// 1-based.
        int line = 0;
        /// The line's name as the file writes it.
        wxString key;
        wxArrayString cells;
    };
    void addValueLine(const ValueLine& line) { m_valueLines.push_back(line); }
    const std::vector<ValueLine>& getValueLines() const { return m_valueLines; }
    /// Page to the offsets whose bytes the file gives: by page lines, or by a named value or table that
    /// `symbols` places.
    std::map<int, std::set<int>> givenBytes(const SymbolTable& symbols) const;

    // Derived information.
    /// Scalars by name and table cells as name[flat index] for formulas.
    void fillVariableData(VariableDataDH& data) const;
    /// No "kpa_conf" or one of 34.
    bool isHighBoost() const;
    /// No table "j", or one of 12 columns.
    bool is12x12() const;
    /// "12X12" and "HIGHBOOST", rebuilt on every call; owned by this object.
    BoolHash* getDetectedParams();

    // Comparison with a firmware description (the reference) or another configuration (this one is the
    // reference). The caller owns the result.
    FirmwareConfigDifferences* compare(const SymbolTable& symbols) const;
    FirmwareConfigDifferences* compare(const FirmwareConfigData& other) const;
    void searchMissingScalars(const SymbolTable& symbols, FirmwareConfigDifferences* differences) const;
    void searchExtraScalars(const SymbolTable& symbols, FirmwareConfigDifferences* differences) const;
    void searchMissingTables(const SymbolTable& symbols, FirmwareConfigDifferences* differences) const;
    void searchExtraTables(const SymbolTable& symbols, FirmwareConfigDifferences* differences) const;
    void compareScalars(FirmwareConfigDifferences* differences, const FirmwareConfigData& other) const;
    void compareTables(FirmwareConfigDifferences* differences, const FirmwareConfigData& other) const;
    /// One message per differing cell, or one for differing sizes.
    void compareTables(const wxString& otherFileName, const wxString& name, QuorMatrix<unsigned char>* mine,
                       QuorMatrix<unsigned char>* theirs, wxArrayString& messages) const;
    /// As compareTables, over every byte of the rows as the files' lines gave them, however wide; the
    /// flat index counts the widest row's bytes a row.
    void compareTableRows(const wxString& otherFileName, const wxString& name,
                          QuorMatrix<unsigned char>* mine, QuorMatrix<unsigned char>* theirs,
                          const TableRowBytes& mineRows, const TableRowBytes& theirsRows,
                          wxArrayString& messages) const;

    // Dumps.
    wxString scalarDataToString(const wxString& lineEnd, const wxString& indent) const;
    wxString scalarDataToString() const { return scalarDataToString("\n", "\t"); }
    wxString scalarDataToHtml() const { return scalarDataToString("<br>", "&nbsp;&nbsp;&nbsp;&nbsp;"); }
    wxString tableDataToString(const wxString& lineEnd, const wxString& indent) const;
    wxString tableDataToString() const { return tableDataToString("\n", "\t"); }
    wxString tableDataToHtml() const { return tableDataToString("<br>", "&nbsp;&nbsp;&nbsp;&nbsp;"); }
    void tableDataToArrayString(wxArrayString& lines) const;
    /// Writes name=value lines (hexadecimal) in one go; the old file stays whole when writing fails.
    /// False with the reason in `error` then.
    bool printScalarsToFile(const wxString& fileName, wxString* error = nullptr) const;
    /// Writes the tables as configuration text rows in one go; as printScalarsToFile on failure.
    bool printTablesToFile(const wxString& fileName, wxString* error = nullptr) const;

    const wxString& getFileName() const { return m_fileName; }
    const wxString& getVersion() const { return m_version; }
    const wxArrayString& getScalarNames() const { return m_scalarNames; }
    const wxArrayString& getTableNames() const { return m_tableNames; }
    const StringSet& getFilteredNames() const { return m_filteredNames; }

    // Readers and the loader reach these directly: the text reader adds header entries, sets the version
    // and counts the scalar lines; the loader reads the header and walks the converted tables.
    unsigned m_configLineCount = 0;
    StringHash m_header;
    String2IntHash m_scalars;
    String2IntHash m_bitMasks;
    wxArrayString m_scalarNames;
    String2IntHash m_scalarLines;
    wxArrayString m_tableNames;
    wxString m_fileName;
    BoolHash m_detectedParams;
    QuorMatrixByteHash m_tables;
    wxString m_version;
    QuorMatrixByteHash m_convertedTables;
    StringHash m_xAxisNames;
    StringHash m_yAxisNames;
    SymbolTable m_convertedSymbols;
    StringSet m_filteredNames;
    std::map<int, std::map<int, unsigned char>> m_pageBytes;

private:
    std::map<wxString, TableRowBytes> m_tableRows;
    std::map<wxString, std::map<unsigned, RowSource>> m_tableRowSources;
    std::map<wxString, TableRowValues> m_tableValues;
    std::vector<PageLine> m_pageLines;
    std::vector<ValueLine> m_valueLines;
    std::vector<TableLine> m_tableLines;

    /// Creates the table of a first row line and raises the row count to hold `row`.
    QuorMatrix<unsigned char>* tableForLine(const wxString& name, unsigned row, size_t tokenCount);
};
