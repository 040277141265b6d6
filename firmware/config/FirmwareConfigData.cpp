/*
 * Holds one configuration in memory: scalars, byte tables, raw page bytes, and the files and lines
 * they came from. Line-by-line adders fill it, the filter steps cut it down to chosen bits, and
 * lookups or fillVariableData() hand the result on. Scalars and tables live in maps, with parallel
 * name lists that keep the order of first insertion, so additions and removals must update both.
 * Tables are owned raw pointers, freed on removal, replacement, clear() and destruction. A table
 * read from text is kept twice, as a byte matrix and as the rows as they were read.
 */
#include "firmware/config/FirmwareConfigData.h"

#include "common/Logger.h"
#include "common/Math.h"
#include "common/QuorMatrixHelper.h"
#include "common/VariableData.h"
#include "data/STDataModel.h"

#include <cmath>
#include <cstdlib>

namespace {
// The map owns its matrices through raw pointers, so they are deleted before the entries go.
// Emptying the map afterwards leaves no dangling pointer for a later lookup or a second release.
void releaseTables(QuorMatrixByteHash& tables)
{
    for (auto& entry : tables)
        delete entry.second;
    tables.clear();
}

// One hexadecimal byte of one or two digits, as a cell is written; false for a token that is none (a
// third digit is a typo, not a byte, and would reach the ECU as another value).
bool readHexByte(const wxString& token, unsigned char& value)
{
    long number = 0;
    // The length test comes before the conversion: "1F" gives 31, while "1F0" and an empty token
    // are refused and leave 0.
    if (token.empty() || token.length() > 2 || !Math::hex2int(token, number))
    {
        value = 0;
        return false;
    }
    value = static_cast<unsigned char>(number);
    return true;
}

// A decimal number after leading blanks, as far as it goes; false when no digit starts it.
bool readDecimalByte(const wxString& token, unsigned char& value)
{
    const std::string text = token.ToStdString();
    const char* begin = text.c_str();
    char* end = nullptr;
    const long long number = std::strtoll(begin, &end, 10);
    // Only the low eight bits are kept and the result still counts as read: "300" gives 44 (300 -
    // 256) and "-1" gives 255. Parsing stops at the first non-digit, so "14.7" gives 14.
    value = static_cast<unsigned char>(static_cast<unsigned long long>(number) & 0xFF);
    return end != begin;
}

// The number the token starts with, its fraction included ("." whatever the locale); 0 when none does.
double readDecimal(const wxString& token)
{
    double value = 0;
    // A token that does not convert as a whole, or converts to infinity or NaN, falls through to
    // the integer it starts with.
    if (token.ToCDouble(&value) && std::isfinite(value))
        return value;
    const std::string text = token.ToStdString();
    return static_cast<double>(std::strtoll(text.c_str(), nullptr, 10));
}

// Puts one line's tokens into the row, each read by `read`; a token it refuses is stored as 0. False when
// any was refused.
bool fillRow(QuorMatrix<unsigned char>* table, unsigned row, const wxArrayString& tokens,
             bool (*read)(const wxString&, unsigned char&))
{
    // A refused token does not stop the loop, so the cells after it keep their own columns and the
    // caller still learns that something was wrong.
    bool allRead = true;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        unsigned char value = 0;
        if (!read(tokens[i], value))
            allRead = false;
        table->set(row, static_cast<unsigned>(i), value);
    }
    return allRead;
}
} // namespace

FirmwareConfigData::FirmwareConfigData(const wxString& fileName) : m_fileName(fileName) {}

FirmwareConfigData::~FirmwareConfigData()
{
    clear();
}

// Bytes are keyed by offset within the page, so a later line that overlaps an earlier one wins for
// the shared offsets.
void FirmwareConfigData::addPageBytes(int page, int offset, const std::vector<unsigned char>& bytes)
{
    std::map<int, unsigned char>& kept = m_pageBytes[page];
    for (size_t i = 0; i < bytes.size(); ++i)
        kept[offset + static_cast<int>(i)] = bytes[i];
}

// Splits the page lines by file, keeping their order, and hands the named file's lines to the
// caller.
std::vector<FirmwareConfigData::PageLine> FirmwareConfigData::takePageLines(const wxString& file)
{
    std::vector<PageLine> taken, kept;
    for (PageLine& line : m_pageLines)
        (line.file == file ? taken : kept).push_back(std::move(line));
    m_pageLines = std::move(kept);
    // The byte map holds only the last value per offset, so a removed line cannot simply be
    // subtracted. Replaying the remaining lines in order brings back values the removed file had
    // overwritten. It also discards whatever keepPageBytes() changed, so that step has to come
    // after this one.
    m_pageBytes.clear();
    for (const PageLine& line : m_pageLines)
        addPageBytes(line.page, line.offset, line.bytes);
    return taken;
}

// Reads one byte of the image, or returns false and leaves `byte` untouched when there is no image
// or the place lies outside it. The page number is range-checked before it is used to ask for
// validity or size.
bool FirmwareConfigData::heldByte(const STDataModelBase* base, int page, int offset, unsigned char& byte)
{
    if (base == nullptr || page < 0 || page >= base->getPageCount() || !base->isPageValid(page) ||
        offset < 0 || offset >= base->getPageSize(page))
        return false;
    byte = base->getRawData(page, offset);
    return true;
}

// Reduces the page bytes to the bits named in `kept` (page, then offset, then bit mask) and
// returns the offsets it dropped, by page. Places that `kept` does not mention count as mask 0.
// Only the byte map changes; the stored page lines stay as read.
std::map<int, std::set<int>>
FirmwareConfigData::keepPageBytes(const std::map<int, std::map<int, unsigned char>>& kept,
                                  const STDataModelBase* base)
{
    std::map<int, std::set<int>> dropped;
    for (auto page = m_pageBytes.begin(); page != m_pageBytes.end();)
    {
        const auto keep = kept.find(page->first);
        for (auto byte = page->second.begin(); byte != page->second.end();)
        {
            unsigned char bits = 0;
            if (keep != kept.end())
                if (const auto named = keep->second.find(byte->first); named != keep->second.end())
                    bits = named->second;
            unsigned char own = 0;
            const bool held = heldByte(base, page->first, byte->first, own);
            // A full mask needs no image, because nothing of the old byte survives. A partial mask
            // does: without the image's byte the unnamed bits would be unknown, so the byte is
            // dropped.
            if (bits == 0 || (bits != 0xFF && !held))
            {
                dropped[page->first].insert(byte->first);
                byte = page->second.erase(byte);
                continue;
            }
            // With mask 0x0F, an image byte 0xA5 and a file byte 0x3C, the result is 0xA0 | 0x0C =
            // 0xAC.
            if (bits != 0xFF)
                byte->second = static_cast<unsigned char>((own & ~bits) | (byte->second & bits));
            ++byte;
        }
        // A page left without bytes is removed as well, so no empty page entries remain.
        page = page->second.empty() ? m_pageBytes.erase(page) : std::next(page);
    }
    return dropped;
}

// Applies the rule of keepPageBytes() to scalars, using `places` to map each name to its page and
// offset. Scalars without an entry in `places` are left as they are. Returns the names it removed.
wxArrayString FirmwareConfigData::keepScalarBits(const std::map<wxString, std::pair<int, int>>& places,
                                                 const std::map<int, std::map<int, unsigned char>>& kept,
                                                 const STDataModelBase* base)
{
    wxArrayString removed;
    for (const auto& place : places)
    {
        const auto found = m_scalars.find(place.first);
        if (found == m_scalars.end())
            continue;
        unsigned char bits = 0;
        if (const auto page = kept.find(place.second.first); page != kept.end())
            if (const auto named = page->second.find(place.second.second); named != page->second.end())
                bits = named->second;
        unsigned char own = 0;
        const bool held = heldByte(base, place.second.first, place.second.second, own);
        if (bits == 0 || (bits != 0xFF && !held))
        {
            removed.Add(place.first);
            continue;
        }
        // A value that is no byte is the loader's to refuse as it stands: its bits are not this byte's.
        if (bits != 0xFF && found->second >= 0 && found->second <= 0xFF)
            found->second = (own & ~bits) | (found->second & bits);
    }
    for (const wxString& name : removed)
        removeScalar(name);
    return removed;
}

void FirmwareConfigData::clear()
{
    m_configLineCount = 0;
    m_scalars.clear();
    m_scalarNames.Clear();
    m_scalarLines.clear();
    m_tableNames.Clear();
    m_fileName.clear();
    m_version.clear();
    m_detectedParams.clear();
    m_xAxisNames.clear();
    m_yAxisNames.clear();
    m_filteredNames.clear();
    m_pageBytes.clear();
    m_pageLines.clear();
    m_valueLines.clear();
    // The matrices must be freed while the map still holds their pointers. Any pointer obtained
    // earlier from getTable() is invalid from here on.
    releaseTables(m_tables);
    m_tableRows.clear();
    m_tableRowSources.clear();
    m_tableLines.clear();
    m_tableValues.clear();
    clearConvertedTables();
}

void FirmwareConfigData::clearConvertedTables()
{
    releaseTables(m_convertedTables);
    for (auto& entry : m_convertedSymbols)
        delete entry.second;
    m_convertedSymbols.clear();
}

// A repeated name takes the newest value and line but keeps its first position in the name list,
// which therefore holds each name once.
void FirmwareConfigData::addScalar(const wxString& name, int value, int line)
{
    if (m_scalars.find(name) == m_scalars.end())
        m_scalarNames.Add(name);
    m_scalars[name] = value;
    m_scalarLines[name] = line + 1;
}

int FirmwareConfigData::getScalarLine(const wxString& name) const
{
    const auto it = m_scalarLines.find(name);
    return it == m_scalarLines.end() ? 0 : it->second;
}

bool FirmwareConfigData::getScalar(const wxString& name, int& value) const
{
    auto it = m_scalars.find(name);
    if (it == m_scalars.end())
        return false;
    value = it->second;
    return true;
}

void FirmwareConfigData::removeScalar(const wxString& name)
{
    // wxArrayString::Remove() asserts on a string it does not contain, so an unknown name has to
    // leave before the name list is touched.
    if (m_scalars.erase(name) == 0)
        return;
    m_scalarNames.Remove(name);
}

// `other` must be a different object: removing from the list being iterated would invalidate the
// loop.
void FirmwareConfigData::remove(const FirmwareConfigData& other)
{
    for (const wxString& name : other.m_scalarNames)
        removeScalar(name);
}

// The name is recorded even when no such scalar was present, so m_filteredNames lists what was
// asked for, not what was found.
void FirmwareConfigData::filterScalar(const wxString& name)
{
    removeScalar(name);
    m_filteredNames.insert(name);
}

void FirmwareConfigData::filter(const FirmwareConfigData& other)
{
    for (const wxString& name : other.m_scalarNames)
        filterScalar(name);
}

void FirmwareConfigData::addBitMask(const wxString& name, int mask)
{
    m_bitMasks[name] = mask;
}

bool FirmwareConfigData::getBitmask(const wxString& name, int& mask) const
{
    auto it = m_bitMasks.find(name);
    if (it == m_bitMasks.end())
        return false;
    mask = it->second;
    return true;
}

// The first table of a name wins; a second call with that name changes nothing. Null `data` leaves
// a table of zeros.
void FirmwareConfigData::addTable(const wxString& name, const unsigned char* data, unsigned rows,
                                  unsigned cols)
{
    if (m_tables.find(name) != m_tables.end())
        return;
    m_tableNames.Add(name);
    auto* table = new QuorMatrix<unsigned char>(rows, cols, 0);
    m_tables[name] = table;
    if (data == nullptr)
        return;
    // Only the cells the clamped table holds are read: the caller's buffer is rows x cols long, and a
    // clamped table is never larger than that.
    const unsigned cells = table->size();
    // Multiplied in 64 bits because the product of two large unsigned counts could wrap, for
    // example 65536 x 65536 to 0, and then no cell would be copied.
    const unsigned long long given = static_cast<unsigned long long>(rows) * cols;
    for (unsigned i = 0; i < cells && i < given; ++i)
        table->set(i, data[i]);
}

// Stores a copy, so the caller keeps ownership of `table`.
void FirmwareConfigData::addTable(const wxString& name, QuorMatrix<unsigned char>* table)
{
    if (table == nullptr || m_tables.find(name) != m_tables.end())
        return;
    m_tableNames.Add(name);
    auto* copy = new QuorMatrix<unsigned char>(table->getRowCount(), table->getColCount(), 0);
    for (unsigned i = 0; i < table->size(); ++i)
        copy->set(i, table->get(i));
    m_tables[name] = copy;
}

// Finds or creates the matrix a text line belongs to. The first line read for a table fixes its
// column count, capped at MaxCols; later lines only add rows, so row 5 makes the table at least
// six rows high.
QuorMatrix<unsigned char>* FirmwareConfigData::tableForLine(const wxString& name, unsigned row,
                                                            size_t tokenCount)
{
    QuorMatrix<unsigned char>* table = getTable(name);
    if (table == nullptr)
    {
        const unsigned cols = tokenCount > QuorMatrix<unsigned char>::MaxCols
                                  ? QuorMatrix<unsigned char>::MaxCols
                                  : static_cast<unsigned>(tokenCount);
        table = new QuorMatrix<unsigned char>(1, cols, 0);
        m_tables[name] = table;
        m_tableNames.Add(name);
    }
    // A line naming a lower row than an earlier one must not hide the rows already read: lines of one
    // table may come in any order.
    if (row >= table->getRowCount())
        table->setRowCount(row + 1);
    return table;
}

bool FirmwareConfigData::addTableLine(const wxString& name, unsigned row, const wxArrayString& tokens,
                                      int unused)
{
    (void)unused;
    TableRowBytes& rows = m_tableRows[name];
    if (row >= rows.size())
        rows.resize(row + 1);
    std::vector<unsigned char>& bytes = rows[row];
    // Each row keeps its own length here, whatever width the matrix has, and a repeated row
    // replaces the earlier one.
    bytes.assign(tokens.size(), 0);
    // The result of readHexByte() can be ignored here: fillRow() reads the same tokens again and
    // reports a refused one.
    for (size_t i = 0; i < tokens.size(); ++i)
        readHexByte(tokens[i], bytes[i]);
    return fillRow(tableForLine(name, row, tokens.size()), row, tokens, readHexByte);
}

const TableRowBytes* FirmwareConfigData::getTableRows(const wxString& name) const
{
    auto it = m_tableRows.find(name);
    return it == m_tableRows.end() ? nullptr : &it->second;
}

// Call it after addTableLine() for the same row, since the cell count is taken from the stored row
// and is 0 when there is none. The source map keeps the latest origin per row, while m_tableLines
// gains an entry on every call.
void FirmwareConfigData::setTableRowSource(const wxString& name, unsigned row, const wxString& file, int line,
                                           const wxString& key)
{
    m_tableRowSources[name][row] = RowSource{file, line, key};
    const auto rows = m_tableRows.find(name);
    const size_t cells =
        rows != m_tableRows.end() && row < rows->second.size() ? rows->second[row].size() : 0;
    m_tableLines.push_back(TableLine{name, row, RowSource{file, line, key}, cells});
}

FirmwareConfigData::RowSource FirmwareConfigData::getTableRowSource(const wxString& name, unsigned row) const
{
    const auto table = m_tableRowSources.find(name);
    if (table == m_tableRowSources.end())
        return RowSource();
    const auto it = table->second.find(row);
    return it == table->second.end() ? RowSource() : it->second;
}

const TableRowValues* FirmwareConfigData::getTableValues(const wxString& name) const
{
    auto it = m_tableValues.find(name);
    return it == m_tableValues.end() ? nullptr : &it->second;
}

// Decimal counterpart of addTableLine(). Full values go to m_tableValues and their integer low
// byte to the matrix, so "12.5" is kept as 12.5 and as 12.
bool FirmwareConfigData::addTableLineMSQ(const wxString& name, unsigned row, const wxArrayString& tokens,
                                         int unused)
{
    (void)unused;
    TableRowValues& rows = m_tableValues[name];
    if (row >= rows.size())
        rows.resize(row + 1);
    std::vector<double>& values = rows[row];
    values.assign(tokens.size(), 0.0);
    for (size_t i = 0; i < tokens.size(); ++i)
        values[i] = readDecimal(tokens[i]);
    return fillRow(tableForLine(name, row, tokens.size()), row, tokens, readDecimalByte);
}

// The matrix stays owned by this object; the pointer does not survive removeTable(), extendTable()
// or clear().
QuorMatrix<unsigned char>* FirmwareConfigData::getTable(const wxString& name) const
{
    auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : it->second;
}

void FirmwareConfigData::removeTable(const wxString& name)
{
    auto it = m_tables.find(name);
    if (it == m_tables.end())
        return;
    delete it->second;
    m_tables.erase(it);
    m_tableRows.erase(name);
    m_tableRowSources.erase(name);
    m_tableValues.erase(name);
    m_tableNames.Remove(name);
}

// Gives the table the model's dimensions, keeping its own cells first and taking the rest from the
// model. With 64 old cells and a model of 144, cells 0 to 63 stay and 64 to 143 come from the
// model. Cells are matched by flat index, not by row and column, and a smaller model cuts off the
// tail.
void FirmwareConfigData::extendTable(const wxString& name, const QuorMatrix<unsigned char>& model)
{
    auto it = m_tables.find(name);
    if (it == m_tables.end())
        return;
    QuorMatrix<unsigned char>* old = it->second;
    auto* extended = new QuorMatrix<unsigned char>(model);
    const unsigned n = std::min(old->size(), extended->size());
    for (unsigned i = 0; i < n; ++i)
        extended->set(i, old->get(i));
    it->second = extended;
    delete old;
}

// Keeps private copies of symbol and table, deleting those stored earlier under the same name.
void FirmwareConfigData::setConvertedTable(const Symbol& symbol, const QuorMatrix<unsigned char>& table)
{
    const wxString name = symbol.getName();
    auto symbolIt = m_convertedSymbols.find(name);
    if (symbolIt != m_convertedSymbols.end())
        delete symbolIt->second;
    m_convertedSymbols[name] = new Symbol(symbol);

    auto tableIt = m_convertedTables.find(name);
    if (tableIt != m_convertedTables.end())
        delete tableIt->second;
    auto* copy = new QuorMatrix<unsigned char>(table);
    m_convertedTables[name] = copy;

    Logger::log(0, "\tFirmwareConfigData::setConvertedTable(): " + name);
    QuorMatrixHelper::print(table);
    QuorMatrixHelper::print(*copy);
}

QuorMatrix<unsigned char>* FirmwareConfigData::getConvertedTable(const wxString& name) const
{
    auto it = m_convertedTables.find(name);
    return it == m_convertedTables.end() ? nullptr : it->second;
}

void FirmwareConfigData::setXaxisName(const wxString& table, const wxString& axis)
{
    m_xAxisNames[table] = axis;
}

void FirmwareConfigData::setYaxisName(const wxString& table, const wxString& axis)
{
    m_yAxisNames[table] = axis;
}

wxString FirmwareConfigData::getXaxisName(const wxString& table) const
{
    auto it = m_xAxisNames.find(table);
    return it == m_xAxisNames.end() ? wxString() : it->second;
}

wxString FirmwareConfigData::getYaxisName(const wxString& table) const
{
    auto it = m_yAxisNames.find(table);
    return it == m_yAxisNames.end() ? wxString() : it->second;
}

void FirmwareConfigData::fillVariableData(VariableDataDH& data) const
{
    for (const auto& entry : m_scalars)
        data.addValue(entry.first, static_cast<double>(entry.second));
    for (const auto& entry : m_tables)
    {
        const QuorMatrix<unsigned char>* table = entry.second;
        // Each cell becomes its own variable named by flat index, so cell 5 of table "j" is
        // "j[5]".
        for (unsigned i = 0; i < table->size(); ++i)
            data.addValue(wxString::Format("%s[%u]", entry.first, i), static_cast<double>(table->get(i)));
    }
}

bool FirmwareConfigData::isHighBoost() const
{
    int value = 0;
    // A configuration without "kpa_conf" counts as high boost; the value is compared only when the
    // lookup succeeded.
    return !getScalar("kpa_conf", value) || value == 34;
}

// Looks at the column count of table "j" only, not its rows, and answers true when the table is
// absent.
bool FirmwareConfigData::is12x12() const
{
    const QuorMatrix<unsigned char>* table = getTable("j");
    if (table == nullptr)
    {
        Logger::log(0, "FirmwareConfigData::is12x12() - j table not found!");
        return true;
    }
    if (table->getColCount() == 12)
    {
        Logger::log(0, "FirmwareConfigData::is12x12() - j table size 12x12!");
        return true;
    }
    return false;
}

// Recomputed on each call from the current scalars and tables. The returned pointer refers to a
// member, so the caller must not delete it, and the next call or clear() changes what it shows.
BoolHash* FirmwareConfigData::getDetectedParams()
{
    m_detectedParams.clear();
    m_detectedParams["12X12"] = is12x12();
    m_detectedParams["HIGHBOOST"] = isHighBoost();
    return &m_detectedParams;
}
