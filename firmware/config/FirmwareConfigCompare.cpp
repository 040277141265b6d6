// Comparison of configurations with each other and with a firmware description, and their text dumps.
#include "firmware/config/FirmwareConfigData.h"

#include "common/AtomicFile.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/config/ConfigReadError.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {
struct ListText
{
    const wxArrayString FirmwareConfigDifferences::*list;
    const char* summary;
    const char* heading;
};

// The order in which summaries and details list the findings.
const ListText LISTS[] = {
    {&FirmwareConfigDifferences::m_missingScalars, "Found %d missing scalar(s)!", "Missing scalar(s) found!"},
    {&FirmwareConfigDifferences::m_filteredScalars, "Found %d intentionally filtered scalar(s)!",
     "Intentionally filtered scalar(s) found!"},
    {&FirmwareConfigDifferences::m_extraScalars, "Found %u extra scalar(s)!", "Extra scalar(s) found!"},
    {&FirmwareConfigDifferences::m_differentScalars, "Found %u different scalar value(s)!",
     "Different scalar value(s) found! "},
    {&FirmwareConfigDifferences::m_missingTables, "Found %u missing tables(s)!", "Missing tables(s) found! "},
    {&FirmwareConfigDifferences::m_extraTables, "Found %u extra tables(s)!", "Extra tables(s) found! "},
    {&FirmwareConfigDifferences::m_differentTables, "Found %u different table value(s)!",
     "Different table value(s) found! "},
};

// Only constants are stored in a configuration: a realtime channel of the description is never missing
// from one.
bool isStoredScalar(const Symbol& symbol)
{
    return symbol.isConst() && symbol.m_expr.empty() && symbol.m_bitLo == -1 && symbol.m_order == 0;
}

bool writeLines(const wxString& fileName, const wxArrayString& lines, wxString* error)
{
    // Nothing to write leaves an existing dump as it was; a missing one is still created.
    if (lines.empty() && wxFileName::FileExists(fileName))
        return true;
    wxString text;
    const wxString eol = wxTextFile::GetEOL();
    for (const wxString& line : lines)
        text += line + eol;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return AtomicFile::write(fileName, std::string(utf8.data(), utf8.length()), error);
}
} // namespace

bool FirmwareConfigDifferences::isEmpty() const
{
    return m_missingScalars.empty() && m_extraScalars.empty() && m_differentScalars.empty() &&
           m_missingTables.empty() && m_extraTables.empty() && m_differentTables.empty();
}

void FirmwareConfigDifferences::clear()
{
    m_missingScalars.Clear();
    m_filteredScalars.Clear();
    m_extraScalars.Clear();
    m_differentScalars.Clear();
    m_missingTables.Clear();
    m_extraTables.Clear();
    m_differentTables.Clear();
}

wxString FirmwareConfigDifferences::summary(const wxString& lineEnd) const
{
    wxString text;
    for (const ListText& entry : LISTS)
    {
        const wxArrayString& list = this->*entry.list;
        if (!list.empty())
            text += wxString::Format(entry.summary, static_cast<unsigned>(list.size())) + lineEnd;
    }
    return text;
}

wxString FirmwareConfigDifferences::details(const wxString& indent, const wxString& lineEnd) const
{
    wxString text;
    for (const ListText& entry : LISTS)
    {
        const wxArrayString& list = this->*entry.list;
        if (list.empty())
            continue;
        text += wxString(entry.heading) + lineEnd;
        // The extra names are the file's own keys: shown as a told line shows them.
        const bool keys = entry.list == &FirmwareConfigDifferences::m_extraScalars ||
                          entry.list == &FirmwareConfigDifferences::m_extraTables;
        for (const wxString& item : list)
            text += indent + (keys ? configKeyText(item) : item) + lineEnd;
    }
    return text;
}

FirmwareConfigDifferences* FirmwareConfigData::compare(const SymbolTable& symbols) const
{
    auto* differences = new FirmwareConfigDifferences();
    searchMissingScalars(symbols, differences);
    searchExtraScalars(symbols, differences);
    searchMissingTables(symbols, differences);
    searchExtraTables(symbols, differences);
    return differences;
}

FirmwareConfigDifferences* FirmwareConfigData::compare(const FirmwareConfigData& other) const
{
    auto* differences = new FirmwareConfigDifferences();
    compareScalars(differences, other);
    compareTables(differences, other);
    return differences;
}

namespace {
bool allGiven(const Symbol& symbol, const std::map<int, std::set<int>>& given)
{
    auto page = given.find(symbol.m_pageNo);
    if (page == given.end() || symbol.m_offset < 0)
        return false;
    const long count = symbol.pageBytes();
    for (long i = 0; i < count; ++i)
        if (!page->second.count(symbol.m_offset + static_cast<int>(i)))
            return false;
    return true;
}

bool anyGiven(const Symbol& symbol, const std::map<int, std::set<int>>& given)
{
    auto page = given.find(symbol.m_pageNo);
    if (page == given.end() || symbol.m_offset < 0)
        return false;
    auto first = page->second.lower_bound(symbol.m_offset);
    return first != page->second.end() && *first < symbol.m_offset + symbol.pageBytes();
}
} // namespace

bool FirmwareConfigData::heldByPageLines(const Symbol& symbol) const
{
    std::map<int, std::set<int>> given;
    for (const auto& page : m_pageBytes)
        for (const auto& byte : page.second)
            given[page.first].insert(byte.first);
    return allGiven(symbol, given);
}

std::map<int, std::set<int>> FirmwareConfigData::givenBytes(const SymbolTable& symbols) const
{
    // A value is given when its bytes are, whatever line gives them: its own name, the name of another
    // item over the same bytes (a table whose cells the header names one by one, a header scalar inside a
    // table of the description), or a page line.
    std::map<int, std::set<int>> given;
    for (const auto& page : m_pageBytes)
        for (const auto& byte : page.second)
            given[page.first].insert(byte.first);
    // A value line gives a scalar, a table line a table: a line of the other kind under the same name
    // places nothing.
    const auto add = [&](const wxString& name, bool table) {
        auto it = symbols.find(name);
        if (it == symbols.end() || it->second == nullptr || it->second->m_offset < 0 ||
            !it->second->m_expr.empty() || (it->second->m_order != 0) != table)
            return;
        const long count = it->second->pageBytes();
        for (long i = 0; i < count; ++i)
            given[it->second->m_pageNo].insert(it->second->m_offset + static_cast<int>(i));
    };
    for (const wxString& name : m_scalarNames)
        add(name, false);
    for (const wxString& name : m_tableNames)
        add(name, true);
    return given;
}

void FirmwareConfigData::searchMissingScalars(const SymbolTable& symbols,
                                              FirmwareConfigDifferences* differences) const
{
    std::vector<Symbol*> sorted;
    for (const auto& entry : symbols)
        if (entry.second != nullptr)
            sorted.push_back(entry.second);
    // The name breaks the last ties so that the list does not follow the hash order.
    std::sort(sorted.begin(), sorted.end(), [](Symbol* a, Symbol* b) {
        const int order = SymbolMgr::compareByPageAndOffset(&a, &b);
        return order != 0 ? order < 0 : a->getName() < b->getName();
    });
    const std::map<int, std::set<int>> given = givenBytes(symbols);
    for (Symbol* symbol : sorted)
        if (isStoredScalar(*symbol) && m_scalars.find(symbol->getName()) == m_scalars.end() &&
            !allGiven(*symbol, given))
            differences->m_missingScalars.Add(symbol->getName());
}

void FirmwareConfigData::searchExtraScalars(const SymbolTable& symbols,
                                            FirmwareConfigDifferences* differences) const
{
    for (const wxString& name : m_scalarNames)
        if (symbols.find(name) == symbols.end())
            differences->m_extraScalars.Add(name);
}

void FirmwareConfigData::searchMissingTables(const SymbolTable& symbols,
                                             FirmwareConfigDifferences* differences) const
{
    // A table the file gives in part is no missing one: the upload's summary counts its cells instead, and
    // a default table over it would undo the cells the file does give.
    const std::map<int, std::set<int>> given = givenBytes(symbols);
    for (const auto& entry : symbols)
        if (entry.second != nullptr && entry.second->isConst() && entry.second->m_order != 0 &&
            entry.second->m_expr.empty() && getTable(entry.first) == nullptr &&
            !anyGiven(*entry.second, given))
            differences->m_missingTables.Add(entry.first);
}

void FirmwareConfigData::searchExtraTables(const SymbolTable& symbols,
                                           FirmwareConfigDifferences* differences) const
{
    for (const wxString& name : m_tableNames)
        if (symbols.find(name) == symbols.end())
            differences->m_extraTables.Add(name);
}

void FirmwareConfigData::compareScalars(FirmwareConfigDifferences* differences,
                                        const FirmwareConfigData& other) const
{
    for (const wxString& name : m_scalarNames)
    {
        const int mine = m_scalars.find(name)->second;
        int theirs = 0;
        if (other.getScalar(name, theirs))
        {
            if (mine != theirs)
                differences->m_differentScalars.Add(name + ": " + m_fileName +
                                                    wxString::Format(" %d != ", mine) + other.m_fileName +
                                                    wxString::Format(" %d", theirs));
        }
        else if (other.m_filteredNames.count(name) != 0)
            differences->m_filteredScalars.Add(name);
        else
            differences->m_missingScalars.Add(name);
    }
    for (const wxString& name : other.m_scalarNames)
        if (m_scalars.find(name) == m_scalars.end())
            differences->m_extraScalars.Add(name);
}

void FirmwareConfigData::compareTables(FirmwareConfigDifferences* differences,
                                       const FirmwareConfigData& other) const
{
    for (const wxString& name : m_tableNames)
    {
        QuorMatrix<unsigned char>* theirs = other.getTable(name);
        if (theirs == nullptr)
            differences->m_missingTables.Add(name);
        else if (getTableRows(name) != nullptr && other.getTableRows(name) != nullptr)
            compareTableRows(other.m_fileName, name, getTable(name), theirs, *getTableRows(name),
                             *other.getTableRows(name), differences->m_differentTables);
        else
            compareTables(other.m_fileName, name, getTable(name), theirs, differences->m_differentTables);
    }
    for (const wxString& name : other.m_tableNames)
        if (getTable(name) == nullptr)
            differences->m_extraTables.Add(name);
}

void FirmwareConfigData::compareTables(const wxString& otherFileName, const wxString& name,
                                       QuorMatrix<unsigned char>* mine, QuorMatrix<unsigned char>* theirs,
                                       wxArrayString& messages) const
{
    if (mine == nullptr || theirs == nullptr)
        return;
    if (mine->getRowCount() != theirs->getRowCount() || mine->getColCount() != theirs->getColCount())
    {
        messages.Add(name + wxString::Format(" [%2dx%2d] != [%2dx%2d]", mine->getRowCount(),
                                             mine->getColCount(), theirs->getRowCount(),
                                             theirs->getColCount()));
        return;
    }
    for (unsigned i = 0; i < mine->size(); ++i)
        if (mine->get(i) != theirs->get(i))
            messages.Add(name + wxString::Format("[%i]: ", static_cast<int>(i)) + m_fileName +
                         wxString::Format(" %u != ", static_cast<unsigned>(mine->get(i))) + otherFileName +
                         wxString::Format(" %u", static_cast<unsigned>(theirs->get(i))));
}

void FirmwareConfigData::compareTableRows(const wxString& otherFileName, const wxString& name,
                                          QuorMatrix<unsigned char>* mine, QuorMatrix<unsigned char>* theirs,
                                          const TableRowBytes& mineRows, const TableRowBytes& theirsRows,
                                          wxArrayString& messages) const
{
    if (mine == nullptr || theirs == nullptr)
        return;
    if (mine->getRowCount() != theirs->getRowCount() || mine->getColCount() != theirs->getColCount())
    {
        compareTables(otherFileName, name, mine, theirs, messages);
        return;
    }
    // The matrix holds only the first 32 bytes of a row: a wider row (page 30's 64-byte eeprom_area) is
    // compared as the lines gave it, so that a byte past the 32nd is not taken as equal. A cell no line
    // gave is the matrix's.
    const unsigned cols = mine->getColCount();
    size_t width = cols;
    for (const TableRowBytes* rows : {&mineRows, &theirsRows})
        for (const std::vector<unsigned char>& row : *rows)
            width = std::max(width, row.size());
    const auto byteAt = [](const QuorMatrix<unsigned char>* table, const TableRowBytes& rows, unsigned r,
                           size_t c) -> unsigned {
        if (r < rows.size() && c < rows[r].size())
            return rows[r][c];
        return c < table->getColCount() ? table->get(r, static_cast<unsigned>(c)) : 0u;
    };
    for (unsigned r = 0; r < mine->getRowCount(); ++r)
        for (size_t c = 0; c < width; ++c)
        {
            const unsigned a = byteAt(mine, mineRows, r, c);
            const unsigned b = byteAt(theirs, theirsRows, r, c);
            if (a != b)
                messages.Add(name + wxString::Format("[%i]: ", static_cast<int>(r * width + c)) + m_fileName +
                             wxString::Format(" %u != ", a) + otherFileName + wxString::Format(" %u", b));
        }
}

wxString FirmwareConfigData::scalarDataToString(const wxString& lineEnd, const wxString& indent) const
{
    wxString text = "FirmwareConfigData - Parsed scalar info" + lineEnd;
    text += wxString::Format("\t parse %d scalar", static_cast<int>(m_scalarNames.size())) + lineEnd;
    for (const wxString& name : m_scalarNames)
        text += indent + name + "=" + wxString::Format("%02X", m_scalars.find(name)->second) + lineEnd;
    return text;
}

wxString FirmwareConfigData::tableDataToString(const wxString& lineEnd, const wxString& indent) const
{
    wxString text = "FirmwareConfigData - Parsed tables info" + lineEnd;
    wxArrayString lines;
    tableDataToArrayString(lines);
    for (const wxString& line : lines)
        text += indent + line + lineEnd;
    return text;
}

void FirmwareConfigData::tableDataToArrayString(wxArrayString& lines) const
{
    for (const wxString& name : m_tableNames)
    {
        const QuorMatrix<unsigned char>* table = getTable(name);
        lines.Add(name + wxString::Format(": %ux%u; size: %u", table->getColCount(), table->getRowCount(),
                                          table->size()));
    }
}

bool FirmwareConfigData::printScalarsToFile(const wxString& fileName, wxString* error) const
{
    wxArrayString lines;
    for (const wxString& name : m_scalarNames)
        lines.Add(name + "=" + wxString::Format("%02X", m_scalars.find(name)->second));
    return writeLines(fileName, lines, error);
}

bool FirmwareConfigData::printTablesToFile(const wxString& fileName, wxString* error) const
{
    wxArrayString lines;
    for (const wxString& name : m_tableNames)
    {
        const QuorMatrix<unsigned char>* table = getTable(name);
        for (unsigned r = 0; r < table->getRowCount(); ++r)
        {
            wxString line = name + wxString::Format("[%X]=", r);
            for (unsigned c = 0; c < table->getColCount(); ++c)
                line += wxString::Format(c == 0 ? "%02X" : " %02X", static_cast<unsigned>(table->get(r, c)));
            lines.Add(line);
        }
    }
    return writeLines(fileName, lines, error);
}
