// The judge of a configuration file's lines (linesFit and its parts) and the table fitting's check (the
// whole rows of a 16- or 32-bit table, an MSQ file's map): what refuses a file before anything of it is
// taken, each reason with its file and line.
#include "comm/packets/VEZADescriptor.h"
#include "common/Math.h"
#include "data/STDataIOQuorCfg.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/config/ConfigPositionName.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "firmware/config/FirmwareConfigShapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

using configshapes::firstAxisName;
using configshapes::isPlainScalar;
using configshapes::isWide;

namespace {
/// Whether `rows` holds exactly `rowCount` rows of `rowLength` items each. Each fault goes to `errors`
/// against `file`, named by `what`; a row of another length is told by `rowFault` (what, the row, its
/// length, the length expected).
template <class Rows>
bool rowsHaveShape(const Rows& rows, size_t rowCount, size_t rowLength, ConfigReadErrors& errors,
                   const wxString& file, const wxString& what, const char* rowFault)
{
    bool whole = true;
    if (rows.size() != rowCount)
    {
        errors.add(ConfigReadError::OUT_OF_RANGE, file, 0,
                   wxString::Format("%s: the file has %zu rows", what, rows.size()));
        whole = false;
    }
    for (size_t r = 0; r < rows.size() && r < rowCount; ++r)
        if (rows[r].size() != rowLength)
        {
            errors.add(ConfigReadError::OUT_OF_RANGE, file, 0,
                       wxString::Format(rowFault, what, r, rows[r].size(), rowLength));
            whole = false;
        }
    return whole;
}
} // namespace

void FirmwareConfigLoader::checkMsqMap()
{
    const TableRowValues* values = m_configData->getTableValues("j");
    if (values == nullptr)
        return;
    const SymbolTable& symbols = m_mtConfigData->getSymbolMgr().getConfigTableSymbols();
    auto it = symbols.find("j");
    const Symbol* map = it == symbols.end() ? nullptr : it->second;
    // Its rows are placed by its own axes: a row of other values than the rpm axis has bins, or rows past
    // or short of the load axis's, would be cut or filled with zeros the file never gave (a byte map), or
    // the map taken without its axes (a wider one).
    const TableRowValues* rpm = m_configData->getTableValues("j_r");
    const TableRowValues* load = m_configData->getTableValues("j_k");
    const size_t columns = rpm != nullptr && !rpm->empty() ? rpm->front().size() : 0;
    if (load != nullptr && !load->empty() && load->front().size() != values->size())
        m_errors.add(ConfigReadError::OUT_OF_RANGE, m_configData->getFileName(), 0,
                     wxString::Format("the map has %zu rows, and its load axis %zu bins", values->size(),
                                      load->front().size()));
    for (size_t r = 0; r < values->size() && columns != 0; ++r)
        if ((*values)[r].size() != columns)
            m_errors.add(ConfigReadError::OUT_OF_RANGE, m_configData->getFileName(), 0,
                         wxString::Format("row %zu of the map has %zu values, and its rpm axis %zu bins", r,
                                          (*values)[r].size(), columns));
    if (map != nullptr && isWide(*map))
    {
        // Judged here so that the reasons stand with the file's; calculateTables makes the same bytes.
        QuorMatrix<unsigned char> image;
        msqImage(*map, *values, image);
        return;
    }
    // A byte map keeps the low 8 bits of each number: one beyond a byte would reach the ECU as another.
    for (size_t r = 0; r < values->size(); ++r)
        for (size_t c = 0; c < (*values)[r].size(); ++c)
        {
            const double value = (*values)[r][c];
            if (value < 0 || value >= 256)
                m_errors.add(
                    ConfigReadError::OUT_OF_RANGE, m_configData->getFileName(), 0,
                    wxString::Format("map value %g (row %zu, column %zu) does not fit a byte", value, r, c));
        }
}

bool FirmwareConfigLoader::eepromAreaFits()
{
    const Symbol* symbol = m_mtConfigData ? m_mtConfigData->getSymbol("eeprom_area") : nullptr;
    const TableRowBytes* rows = m_configData->getTableRows("eeprom_area");
    if (symbol == nullptr || rows == nullptr)
        return true;
    // The area's line gives the whole area, as the writer writes it: a cell past it is no byte of it, and a
    // line that stops short would leave the area's last bytes as they were under a file that names the area.
    const size_t area = static_cast<size_t>(std::max(symbol->pageBytes(), 0L));
    const auto sourceOf = [this](size_t r) {
        return m_configData->getTableRowSource("eeprom_area", static_cast<unsigned>(r));
    };
    size_t at = 0;
    size_t last = rows->size();
    for (size_t r = 0; r < rows->size(); ++r)
    {
        const std::vector<unsigned char>& row = (*rows)[r];
        if (row.empty())
            continue;
        last = r;
        if (at + row.size() > area)
        {
            const size_t cell = area - at;
            const FirmwareConfigData::RowSource source = sourceOf(r);
            m_errors.add(ConfigReadError::OUT_OF_RANGE,
                         source.file.empty() ? m_configData->getFileName() : source.file, source.line,
                         wxString::Format("cell %zu \"%02X\" of table line \"eeprom_area[%zX]\" is past the "
                                          "%zu bytes of the EEPROM area",
                                          cell + 1, static_cast<unsigned>(row[cell]), r, area));
            return false;
        }
        at += row.size();
    }
    if (last < rows->size() && at < area)
    {
        const FirmwareConfigData::RowSource source = sourceOf(last);
        m_errors.add(
            ConfigReadError::OUT_OF_RANGE, source.file.empty() ? m_configData->getFileName() : source.file,
            source.line,
            wxString::Format("cell %zu of table line \"eeprom_area[%zX]\" is missing: the file gives "
                             "%zu of the %zu bytes of the EEPROM area",
                             (*rows)[last].size() + 1, last, at, area));
        return false;
    }
    return true;
}

bool FirmwareConfigLoader::linesFit()
{
    // The verdict is the lines' own: what a road changes in the data afterwards (a default's value, a
    // filter) is no line of the file.
    if (m_linesJudged)
        return m_linesFit;
    const size_t before = m_errors.total();
    tableLinesFit();
    eepromAreaFits();
    valueLinesFit();
    LineBytes map;
    mapLineBytes(map);
    pageLinesFit(map);
    m_linesJudged = true;
    m_linesFit = m_errors.total() == before;
    return m_linesFit;
}

wxString FirmwareConfigLoader::judge()
{
    if (m_parsed && !m_judged)
    {
        m_judged = true;
        // The fitting is the table fitting's check as well: a table it cannot take whole is refused here,
        // with its file and line, before any road shows or writes a byte of the file.
        if (linesFit())
            calculateTables();
    }
    if (!m_parsed && m_errors.empty())
        return (m_files.empty() ? wxString("no file") : m_files[0]) + ": cannot be read";
    return reasons();
}

wxString FirmwareConfigLoader::reasons() const
{
    wxString text = m_errors.toString();
    text.Trim();
    return text;
}

wxString FirmwareConfigLoader::LineBytes::Giver::cellText(size_t cell) const
{
    if (valueCells)
        return configKeyText((*valueCells)[cell].Left(8));
    return wxString::Format("%02X", static_cast<unsigned>((*rowCells)[cell]));
}

wxString FirmwareConfigLoader::LineBytes::Giver::identity() const
{
    return kind == VALUE_LINE ? *name : wxString::Format("row %X of table %s", row, *name);
}

namespace {
using Giver = FirmwareConfigLoader::LineBytes::Giver;
using LineBytes = FirmwareConfigLoader::LineBytes;

/// A value line gives the one byte of the value its name places; a name the header has not places
/// nothing (it is told as such when it is loaded), yet is given once all the same.
void valueLineBytes(const SymbolTable& header, LineBytes& map, Giver& giver)
{
    const auto it = header.find(*giver.name);
    const Symbol* symbol = it == header.end() ? nullptr : it->second;
    if (symbol == nullptr || symbol->m_order != 0 || symbol->m_offset < 0 || !symbol->m_expr.empty())
        return;
    map.bytes.emplace_back(symbol->m_pageNo, symbol->m_offset);
    ++giver.byteCount;
    // Bit fields of one byte are each their own value.
    if (symbol->m_bitLo != -1)
    {
        giver.group = Giver::BITS;
        giver.groupByte = {symbol->m_pageNo, symbol->m_offset};
    }
}

/// A line with its file, whatever file it is told among: "value line "rpm_limit" (line 3 of a.quorcfg)".
wxString wholeName(const Giver& giver)
{
    return wxString::Format("%s \"%s\" (line %d of %s)", giver.kindName(), *giver.key, giver.line,
                            *giver.file);
}

/// The bytes `count` cells from `begin` of `symbol`, none past its own.
void symbolBytes(const Symbol& symbol, long begin, long count, LineBytes& map, Giver& giver)
{
    const long size = symbol.pageBytes();
    for (long i = begin; i < begin + count && i < size && i < (1L << 20); ++i)
    {
        map.bytes.emplace_back(symbol.m_pageNo, symbol.m_offset + static_cast<int>(i));
        ++giver.byteCount;
    }
}
} // namespace

size_t FirmwareConfigLoader::fileRank(const wxString& file) const
{
    for (size_t i = 0; i < m_files.size(); ++i)
        if (m_files[i] == file)
            return i;
    return m_files.size();
}

void FirmwareConfigLoader::tellReplaced(const wxString& later, const wxString& earlier, const wxString& what)
{
    m_replaced.Add(later + " replaces " + (what.empty() ? wxString() : what + " of ") + earlier);
}

void FirmwareConfigLoader::mapLineBytes(LineBytes& map)
{
    const std::vector<FirmwareConfigData::ValueLine>& valueLines = m_configData->getValueLines();
    const std::vector<FirmwareConfigData::TableLine>& tableLines = m_configData->getTableLines();
    map.lines.reserve(valueLines.size() + tableLines.size());
    const auto fileOf = [this](const wxString& file) -> const wxString& {
        return file.empty() ? m_configData->getFileName() : file;
    };
    for (const FirmwareConfigData::ValueLine& line : valueLines)
    {
        Giver giver;
        giver.kind = Giver::VALUE_LINE;
        giver.key = &line.key;
        giver.file = &fileOf(line.file);
        giver.line = line.line;
        giver.name = &line.name;
        giver.valueCells = &line.cells;
        giver.firstByte = map.bytes.size();
        valueLineBytes(m_headerSymbols, map, giver);
        giver.order = {fileRank(*giver.file), line.line};
        map.lines.push_back(giver);
    }
    for (const FirmwareConfigData::TableLine& line : tableLines)
    {
        Giver giver;
        giver.kind = Giver::TABLE_LINE;
        giver.key = line.source.key.empty() ? &line.name : &line.source.key;
        giver.file = &fileOf(line.source.file);
        giver.line = line.source.line;
        giver.name = &line.name;
        giver.row = line.row;
        giver.firstByte = map.bytes.size();
        tableLineBytes(line, map, giver);
        giver.order = {fileRank(*giver.file), line.source.line};
        map.lines.push_back(giver);
    }
    std::stable_sort(map.lines.begin(), map.lines.end(),
                     [](const Giver& a, const Giver& b) { return a.order < b.order; });
    const auto fault = [this](const Giver& giver, const wxString& text) {
        m_errors.add(ConfigReadError::GIVEN_TWICE, *giver.file, giver.line, text);
    };
    // "cell 2 "AA" of table line "h[2]""; a line fitted as a whole is named whole.
    const auto where = [](const Giver& giver, size_t cell) {
        const wxString line = wxString::Format("%s \"%s\"", giver.kindName(), *giver.key);
        if (cell >= giver.cellCount())
            return line;
        return wxString::Format("cell %zu \"%s\" of ", cell + 1, giver.cellText(cell)) + line;
    };
    // A value or a row given again: the later line would take it without a word over the earlier one. The
    // lines of one name and row lie side by side in this order, the first of the files first. Of files read
    // together the later file's line replaces the earlier one's; within one file the second is refused.
    std::vector<size_t> byName(map.lines.size());
    for (size_t i = 0; i < byName.size(); ++i)
        byName[i] = i;
    const auto sameName = [&map](size_t a, size_t b) {
        const Giver& x = map.lines[a];
        const Giver& y = map.lines[b];
        return x.kind == y.kind && x.row == y.row && *x.name == *y.name;
    };
    std::sort(byName.begin(), byName.end(), [&map](size_t a, size_t b) {
        const Giver& x = map.lines[a];
        const Giver& y = map.lines[b];
        if (x.kind != y.kind)
            return x.kind < y.kind;
        if (x.row != y.row)
            return x.row < y.row;
        if (*x.name != *y.name)
            return *x.name < *y.name;
        return a < b;
    });
    const size_t none = map.lines.size();
    // By line: the line of its file it gives again (refused), the line of an earlier file it replaces, and
    // whether its bytes are the ones the files give.
    std::vector<size_t> twiceOf(map.lines.size(), none), replacing(map.lines.size(), none);
    std::vector<bool> places(map.lines.size(), false);
    for (size_t k = 0; k < byName.size();)
    {
        size_t end = k + 1;
        while (end < byName.size() && sameName(byName[end - 1], byName[end]))
            ++end;
        size_t kept = byName[k];
        for (size_t j = k + 1; j < end; ++j)
        {
            const size_t n = byName[j];
            for (size_t i = k; i < j && twiceOf[n] == none; ++i)
                if (map.lines[byName[i]].order.first == map.lines[n].order.first)
                    twiceOf[n] = byName[i];
            if (twiceOf[n] != none)
                continue;
            replacing[n] = kept;
            kept = n;
        }
        places[kept] = true;
        k = end;
    }
    for (size_t n = 0; n < map.lines.size(); ++n)
    {
        const Giver& giver = map.lines[n];
        if (replacing[n] != none)
            tellReplaced(wholeName(giver), wholeName(map.lines[replacing[n]]));
        if (twiceOf[n] == none)
            continue;
        const Giver& before = map.lines[twiceOf[n]];
        if (giver.cellCount() > 0 && giver.byteCount > 0)
            fault(giver, wxString::Format("%s gives page %d byte %X again: %s gives it", where(giver, 0),
                                          map.byteOf(giver, 0).first, map.byteOf(giver, 0).second,
                                          LineBytes::name(before, *giver.file)));
        else
            fault(giver,
                  wxString::Format("%s \"%s\" gives %s again: %s gives it", giver.kindName(), *giver.key,
                                   giver.identity(), LineBytes::name(before, *giver.file)));
    }
    // A byte two lines give under other names: a value the header names inside a table line's row, two
    // names of one byte. A later file's value line replaces such a byte of an earlier file's line (it is
    // written after the tables, loadLateScalars), and its table line an earlier file's value; a table line
    // over another table's row is refused whatever file it is of, for the tables are written by name.
    map.byByte.reserve(map.bytes.size());
    std::set<std::pair<size_t, size_t>> toldReplaced;
    for (size_t n = 0; n < map.lines.size(); ++n)
    {
        if (!places[n])
            continue;
        const Giver& giver = map.lines[n];
        for (size_t cell = 0; cell < giver.byteCount; ++cell)
        {
            const std::pair<int, int>& byte = map.byteOf(giver, cell);
            const auto placed = map.byByte.emplace(LineBytes::place(byte.first, byte.second), n);
            const size_t owner = placed.first->second;
            const Giver& before = map.lines[owner];
            if (placed.second || &before == &giver || giver.sameGroup(before))
                continue;
            if (before.order.first != giver.order.first &&
                !(giver.kind == Giver::TABLE_LINE && before.kind == Giver::TABLE_LINE))
            {
                if (giver.kind == Giver::VALUE_LINE)
                    m_lateScalars.insert(*giver.name);
                else
                    m_lateScalars.erase(*before.name);
                if (toldReplaced.emplace(n, owner).second)
                    tellReplaced(wholeName(giver), wholeName(before),
                                 wxString::Format("page %d byte %X", byte.first, byte.second));
                placed.first->second = n;
                continue;
            }
            fault(giver, wxString::Format("%s gives page %d byte %X again: %s gives it", where(giver, cell),
                                          byte.first, byte.second, LineBytes::name(before, *giver.file)));
            break;
        }
    }
    pageLinesLand();
}

void FirmwareConfigLoader::tableLineBytes(const FirmwareConfigData::TableLine& line, LineBytes& map,
                                          Giver& giver)
{
    const TableRowBytes* rows = m_configData->getTableRows(line.name);
    if (rows != nullptr && line.row < rows->size())
        giver.rowCells = &(*rows)[line.row];
    const Symbol* symbol = m_mtConfigData ? m_mtConfigData->getSymbol(line.name) : nullptr;
    if (symbol == nullptr || symbol->m_order == 0 || symbol->m_offset < 0 || !symbol->m_expr.empty())
        return;
    const long cells = static_cast<long>(line.cells);
    if (line.name == "eeprom_area")
    {
        // The area's rows follow each other: a row begins where the rows before it end.
        long at = 0;
        for (unsigned r = 0; rows != nullptr && r < line.row && r < rows->size(); ++r)
            at += static_cast<long>((*rows)[r].size());
        symbolBytes(*symbol, at, cells, map, giver);
        return;
    }
    // A map fitted onto the destination's axes by its own gives its whole map, whichever row, and its axis
    // line the whole axis; each row is given once all the same.
    const wxString mapName = isAxisOfMap(line.name) ? line.name.BeforeLast('_') : line.name;
    const Symbol* mapSymbol = m_mtConfigData->getSymbol(mapName);
    if (hasRpmKpaHeader(mapName) && !(mapSymbol != nullptr && isWide(*mapSymbol)))
    {
        giver.group = Giver::FITTED_TABLE;
        symbolBytes(*symbol, 0, symbol->pageBytes(), map, giver);
        giver.rowCells = nullptr;
        return;
    }
    // Every other table is laid out as the description has it: a row gives its own bytes.
    const long rowBytes = static_cast<long>(std::max(symbol->m_shape[0], 0)) * symbol->elementSize();
    if (static_cast<long>(line.row) < std::max(symbol->m_shape[1], 1))
        symbolBytes(*symbol, static_cast<long>(line.row) * rowBytes, std::min(cells, rowBytes), map, giver);
}

namespace {
/// What the description and the file's other lines say a table line's row holds.
struct TableShapes
{
    const FirmwareConfigData& data;
    MTConfigData* description;

    const TableRowBytes* rowsOf(const wxString& name) const { return data.getTableRows(name); }
    const Symbol* symbolOf(const wxString& name) const
    {
        const Symbol* symbol = description ? description->getSymbol(name) : nullptr;
        return symbol != nullptr && symbol->m_order != 0 ? symbol : nullptr;
    }
    static size_t descriptionRow(const Symbol& symbol)
    {
        return static_cast<size_t>(std::max(symbol.m_shape[0], 0)) * symbol.elementSize();
    }
    static size_t descriptionRows(const Symbol& symbol)
    {
        return static_cast<size_t>(std::max(symbol.m_shape[1], 1));
    }
    // The cells most rows of a map the file gives hold (`axis`, the cells of its axis, where as many rows
    // hold those): a row of other cells is the one at fault, whether the map's axis agrees with the rest or
    // not. An axis of as many bins as the description's map has columns agrees with the ECU's layout: a row
    // of other cells is at fault then, however few rows there are (a curve's one row of 6 on its axis of 8
    // is 2 cells short, not its axis 2 bins long). 0 for a map no line named.
    size_t mapColumns(const wxString& map, size_t axis) const
    {
        if (const Symbol* symbol = symbolOf(map);
            symbol != nullptr && axis != 0 && axis == descriptionRow(*symbol))
            return axis;
        std::map<size_t, size_t> lengths;
        for (const std::vector<unsigned char>& row : *rowsOf(map))
            if (!row.empty())
                ++lengths[row.size()];
        size_t columns = 0, most = 0;
        for (const auto& length : lengths)
            if (length.second > most || (length.second == most && length.first == axis))
            {
                columns = length.first;
                most = length.second;
            }
        return columns;
    }
    // The cells a row of the file's table holds, and what holds that many; 0 where nothing says (a name
    // the destination has no table of). `rows` is the rows the table has, `whose` what has that many; 0
    // where nothing says.
    size_t widthOf(const wxString& name, wxString& what, size_t& rows, wxString& whose) const
    {
        rows = 0;
        const Symbol* symbol = symbolOf(name);
        // Wide tables are taken only as the description has them, whichever firmware wrote the file.
        if (symbol != nullptr && isWide(*symbol))
        {
            // Its rows are judged whole as it is converted (exactImage).
            what = "a row of table " + name;
            return descriptionRow(*symbol);
        }
        // A map is fitted onto the destination's axes by its own (another layout of the same firmware, or
        // another firmware's sizes): its rows are as wide as each other and as the file's axis, and the map
        // says how many bins its axes have.
        if (FirmwareConfigLoader::hasRpmKpaHeader(name))
        {
            const wxString axis =
                firstAxisName(name, true, [this](const wxString& n) { return rowsOf(n) != nullptr; });
            if (!axis.empty() && !rowsOf(axis)->empty())
            {
                const size_t bins = rowsOf(axis)->front().size();
                const size_t columns = mapColumns(name, bins);
                // Its rows are as many as its file's load axis has cells: the axis's line is judged by them.
                what = columns == bins || columns == 0 ? "the file's axis " + axis + " of table " + name
                                                       : "the other rows of table " + name;
                return columns == 0 ? bins : columns;
            }
        }
        const wxString map = name.BeforeLast('_');
        if (FirmwareConfigLoader::isAxisOfMap(name) && rowsOf(map) != nullptr && !rowsOf(map)->empty())
        {
            // A wide map is taken only as the description has it: its axes too.
            const Symbol* mapSymbol = symbolOf(map);
            if (mapSymbol != nullptr && isWide(*mapSymbol))
            {
                what = "a row of table " + name;
                return symbol != nullptr ? descriptionRow(*symbol) : 0;
            }
            rows = 1;
            whose = "table " + name;
            const bool bins = name.EndsWith("_r");
            what = wxString::Format("the %s of table %s", bins ? "columns" : "rows", map);
            const size_t cells = rowsOf(name)->empty() ? 0 : rowsOf(name)->front().size();
            return bins ? mapColumns(map, cells) : rowsOf(map)->size();
        }
        // A common axis a map of the file is fitted by ("r", "k", "n_r", "n_k") holds a bin for each of that
        // map's columns (the bins' axis) or rows (the loads'): one cut short would leave the map's last cells
        // placed by bins no line gives. Every map that may borrow it is asked, whatever the order of the
        // lines: one of as many columns or rows takes it (fittingAxisName), and only when none has is it
        // judged by the first of them by name. A map with an axis of its own, or one another axis fits,
        // borrows none.
        struct Borrower
        {
            wxString map;
            bool bins;
            size_t cells;
        };
        std::vector<Borrower> borrowers;
        const auto axisBins = [this](const wxString& n) -> long {
            const TableRowBytes* axis = rowsOf(n);
            if (axis == nullptr)
                return -1;
            return axis->size() == 1 ? static_cast<long>(axis->front().size()) : 0;
        };
        const size_t given = rowsOf(name)->empty() ? 0 : rowsOf(name)->front().size();
        for (const wxString& other : data.getTableNames())
        {
            if (other == name || !FirmwareConfigLoader::hasRpmKpaHeader(other) || rowsOf(other) == nullptr ||
                rowsOf(other)->empty())
                continue;
            // A wide map is laid out as the description has it, and a map given in part is not taken: neither
            // is placed by the common axes.
            const Symbol* otherSymbol = symbolOf(other);
            if (otherSymbol != nullptr && isWide(*otherSymbol))
                continue;
            const size_t rowsGiven = static_cast<size_t>(
                std::count_if(rowsOf(other)->begin(), rowsOf(other)->end(),
                              [](const std::vector<unsigned char>& row) { return !row.empty(); }));
            if (otherSymbol != nullptr && rowsGiven < descriptionRows(*otherSymbol))
                continue;
            for (const bool bins : {true, false})
            {
                const wxArrayString candidates = configshapes::axisCandidates(other, bins);
                if (candidates.Index(name) <= 0)
                    continue;
                const size_t cells = bins ? mapColumns(other, given) : rowsOf(other)->size();
                const wxString fitting =
                    configshapes::fittingAxisName(other, bins, static_cast<long>(cells), axisBins);
                if (fitting.empty() ? axisBins(candidates[0]) < 0 : fitting == name)
                    borrowers.push_back(Borrower{other, bins, cells});
            }
        }
        if (!borrowers.empty())
        {
            std::sort(borrowers.begin(), borrowers.end(), [](const Borrower& a, const Borrower& b) {
                return a.map != b.map ? a.map < b.map : a.bins > b.bins;
            });
            const auto fits = std::find_if(borrowers.begin(), borrowers.end(),
                                           [given](const Borrower& b) { return b.cells == given; });
            const Borrower& judge = fits != borrowers.end() ? *fits : borrowers.front();
            rows = 1;
            whose = "table " + name;
            what = wxString::Format("the %s of table %s", judge.bins ? "columns" : "rows", judge.map);
            return judge.cells;
        }
        // Every other table is taken only as the description lays it out, whichever firmware the file
        // names or none: a row of other cells would be left out, or cut, without a word. The common axes
        // go with the maps' layout as their own do.
        if (symbol != nullptr && !FirmwareConfigLoader::isAxisOfMap(name) && name != "r" && name != "k")
        {
            what = "a row of table " + name;
            rows = descriptionRows(*symbol);
            whose = "table " + name;
            return descriptionRow(*symbol);
        }
        if (symbol != nullptr && !isWide(*symbol))
        {
            rows = 1;
            whose = "table " + name;
        }
        return 0;
    }
    // Whether the fitting takes the table's rows through a table matrix, which holds at most MaxCols
    // cells a row: a 16- or 32-bit table and the axes of such a map are taken from the file's whole rows
    // (exactImage), and a name the destination has no table of, and no map borrows, is told whole.
    bool heldByMatrix(const wxString& name) const
    {
        const Symbol* symbol = symbolOf(name);
        if (symbol != nullptr && isWide(*symbol))
            return false;
        const bool axis = FirmwareConfigLoader::isAxisOfMap(name) || name == "r" || name == "k";
        if (FirmwareConfigLoader::isAxisOfMap(name))
        {
            const Symbol* map = symbolOf(name.BeforeLast('_'));
            if (map != nullptr && isWide(*map))
                return false;
        }
        return symbol != nullptr || axis;
    }
    // A row of "h" (and of "b" from row C on) is a table of its own, the letter and its row ("h1"): one the
    // description has no table of is no row of that letter's tables the description has. Says which rows
    // those are; empty when the name is no such row or the description has no table of its letter.
    wxString familyRows(const wxString& name) const
    {
        long row = 0;
        if (name.length() < 2 || (name[0] != 'h' && name[0] != 'b') || !name.Mid(1).ToLong(&row, 16) ||
            symbolOf(name) != nullptr)
            return wxString();
        wxString own;
        for (unsigned i = 0; i < QuorMatrix<unsigned char>::MaxRows; ++i)
            if (symbolOf(name.Left(1) + wxString::Format("%X", i)) != nullptr)
                own += wxString::Format(own.empty() ? "%X" : ", %X", i);
        if (!own.empty())
            return "is no row of table " + name.Left(1) + ": the description's rows of it are " + own;
        if (const Symbol* whole = name[0] == 'b' ? symbolOf("b") : nullptr)
            return wxString::Format("is past the %zu rows of table b", descriptionRows(*whole));
        return wxString();
    }
};
} // namespace

void FirmwareConfigLoader::tableLinesFit()
{
    const TableShapes shapes{*m_configData, m_mtConfigData};
    for (const wxString& name : m_configData->getTableNames())
    {
        const TableRowBytes* rows = shapes.rowsOf(name);
        if (rows == nullptr || name == "eeprom_area")
            continue;
        wxString table, whose;
        size_t rowCount = 0;
        const size_t width = shapes.widthOf(name, table, rowCount, whose);
        const wxString family = shapes.familyRows(name);
        const bool matrix = shapes.heldByMatrix(name);
        if (width == 0 && rowCount == 0 && family.empty() && !matrix)
            continue;
        for (size_t r = 0; r < rows->size(); ++r)
        {
            // A row no line named is empty; it is no line of the file.
            const std::vector<unsigned char>& row = (*rows)[r];
            if (row.empty())
                continue;
            const FirmwareConfigData::RowSource source =
                m_configData->getTableRowSource(name, static_cast<unsigned>(r));
            const wxString file = source.file.empty() ? m_configData->getFileName() : source.file;
            const wxString key = source.key.empty() ? name : source.key;
            // A row past the table's last would be left out without a word.
            if (!family.empty())
            {
                m_errors.add(ConfigReadError::OUT_OF_RANGE, file, source.line,
                             wxString::Format("row %s of table line \"%s\" ", name.Mid(1), key) + family);
                continue;
            }
            if (rowCount != 0 && r >= rowCount)
            {
                m_errors.add(ConfigReadError::OUT_OF_RANGE, file, source.line,
                             wxString::Format("row %zX of table line \"%s\" is past the %zu row%s of %s", r,
                                              key, rowCount, rowCount == 1 ? "" : "s", whose));
                continue;
            }
            // Cut to the matrix's columns, the cells past them would be lost without a word, whatever the
            // file's axis says of the row (the other rows and the axis may be as long).
            constexpr size_t most = QuorMatrix<unsigned char>::MaxCols;
            if (matrix && row.size() > most && (width == 0 || width >= most))
            {
                m_errors.add(
                    ConfigReadError::OUT_OF_RANGE, file, source.line,
                    wxString::Format("cell %zu \"%02X\" of table line \"%s\" is past the %zu cells a row of "
                                     "a table of bytes holds",
                                     most + 1, static_cast<unsigned>(row[most]), key, most));
                continue;
            }
            if (width == 0 || row.size() == width)
                continue;
            if (row.size() > width)
                m_errors.add(
                    ConfigReadError::OUT_OF_RANGE, file, source.line,
                    wxString::Format("cell %zu \"%02X\" of table line \"%s\" is past the %zu cells of %s",
                                     width + 1, static_cast<unsigned>(row[width]), key, width, table));
            else
                m_errors.add(
                    ConfigReadError::OUT_OF_RANGE, file, source.line,
                    wxString::Format("cell %zu of table line \"%s\" is missing: the line gives %zu of "
                                     "the %zu cells of %s",
                                     row.size() + 1, key, row.size(), width, table));
        }
    }
}

void FirmwareConfigLoader::valueLinesFit()
{
    // Each value the header names is one byte, written as one cell: a second cell is no part of it, and the
    // value would be taken without it.
    for (const FirmwareConfigData::ValueLine& line : m_configData->getValueLines())
    {
        const auto it = m_headerSymbols.find(line.name);
        if (it == m_headerSymbols.end() || it->second == nullptr || !isPlainScalar(*it->second) ||
            line.cells.empty())
            continue;
        const wxString file = line.file.empty() ? m_configData->getFileName() : line.file;
        // The cell is one byte as the writer writes it ("%02X"), as a page or table line's cell is: a value
        // past a byte would reach the ECU as its low byte, and "040" is read as a page line's "02C" is
        // refused. Judged here, with the line, so that every road (verify too) refuses it alike.
        const wxString cell = line.cells[0].BeforeFirst(':');
        long value = 0;
        if (cell.length() > 2 && cell.length() <= 8 && Math::hex2int(cell, value))
        {
            if (value > 0xFF)
                m_errors.add(ConfigReadError::OUT_OF_RANGE, file, line.line,
                             wxString::Format("cell 1 \"%s\" of value line \"%s\" is past its byte: %s = %ld "
                                              "does not fit a byte",
                                              configKeyText(cell), line.key, line.name, value));
            else
                m_errors.add(
                    ConfigReadError::MALFORMED_NUMBER, file, line.line,
                    wxString::Format("cell 1 \"%s\" of value line \"%s\" is no byte as a file writes "
                                     "one: a byte is one or two hexadecimal digits, as a page or "
                                     "table line's cell is",
                                     configKeyText(cell), line.key));
            continue;
        }
        if (line.cells.size() < 2)
            continue;
        m_errors.add(ConfigReadError::OUT_OF_RANGE, file, line.line,
                     wxString::Format("cell 2 \"%s\" of value line \"%s\" is past its value: %s is one byte",
                                      configKeyText(line.cells[1].Left(8)), line.key, line.name));
    }
}

namespace {
using PageLine = FirmwareConfigData::PageLine;
using PageFault = std::function<void(const PageLine&, const wxString&)>;

/// The bytes one value of the description takes in its page, as the writer gives them by place.
struct ValueSpan
{
    const Symbol* symbol;
    int begin;
    int end; // one past the last byte
};

/// Every value the writer gives by place, page by page, and the bytes the file gives by any line.
struct PageValues
{
    /// Bytes past this on a page are looked for among the spans themselves.
    static constexpr int MaxMarked = 1 << 20;
    /// The source of the scalars of the ECU's realtime record (the description's output channels).
    static constexpr int RealtimeSource = 1;

    std::map<int, std::vector<ValueSpan>> spans;
    /// Per page, whether a value holds each byte from 0 to the page's last span's end (up to MaxMarked).
    std::map<int, std::vector<bool>> held;
    const FirmwareConfigData& data;
    /// The lines' bytes by name, and the whole of each table the file names (as givenBytes counts them).
    const FirmwareConfigLoader::LineBytes& named;
    std::vector<ValueSpan> namedTables;

    PageValues(MTConfigData& description, const FirmwareConfigData& file, const SymbolTable& header,
               const FirmwareConfigLoader::LineBytes& lines)
        : data(file), named(lines)
    {
        for (const wxString& name : file.getTableNames())
            if (const auto it = header.find(name); it != header.end() && it->second != nullptr &&
                                                   it->second->m_offset >= 0 && it->second->m_expr.empty() &&
                                                   it->second->m_order != 0)
                namedTables.push_back(
                    ValueSpan{it->second, it->second->m_offset,
                              static_cast<int>(
                                  std::min<long>(it->second->m_offset + it->second->pageBytes(), 1L << 30))});
        // The description's constants, their bytes uncut: its bit fields, its tables and its scalars of
        // every source but the ECU's realtime record, whose scalars are no constants. (Every name of the
        // description, most of them the record's and its formulas, took most of the judge's time.)
        const SymbolMgr& symbols = description.getSymbolMgr();
        const auto take = [this](const SymbolTable& table) {
            for (const auto& entry : table)
            {
                const Symbol* symbol = entry.second;
                if (symbol && symbol->isConst() && symbol->m_expr.empty() && symbol->m_offset >= 0 &&
                    symbol->pageBytes() > 0)
                    spans[symbol->m_pageNo].push_back(ValueSpan{
                        symbol, symbol->m_offset,
                        static_cast<int>(std::min<long>(symbol->m_offset + symbol->pageBytes(), 1L << 30))});
            }
        };
        take(symbols.m_bitTable);
        take(symbols.m_arrayTable);
        for (const auto& entry : symbols.m_scalarTables)
            if (entry.first != RealtimeSource && entry.second)
                take(*entry.second);
        for (const auto& page : spans)
        {
            int extent = 0;
            for (const ValueSpan& span : page.second)
                extent = std::max(extent, std::min(span.end, MaxMarked));
            std::vector<bool>& marks = held[page.first];
            marks.assign(static_cast<size_t>(extent), false);
            for (const ValueSpan& span : page.second)
                for (int byte = span.begin; byte < std::min(span.end, extent); ++byte)
                    marks[static_cast<size_t>(byte)] = true;
        }
    }
    /// A line of the file gives the byte: a page line, a value line, or a table line of its table.
    bool isGiven(int page, int byte) const
    {
        const auto it = data.getPageBytes().find(page);
        if ((it != data.getPageBytes().end() && it->second.count(byte) != 0) ||
            named.at(page, byte) != nullptr)
            return true;
        for (const ValueSpan& table : namedTables)
            if (table.symbol->m_pageNo == page && table.begin <= byte && byte < table.end)
                return true;
        return false;
    }
    /// A value of the description holds the byte.
    bool holds(int page, int byte) const
    {
        const auto it = held.find(page);
        if (it == held.end() || byte < 0)
            return false;
        if (byte < MaxMarked)
            return static_cast<size_t>(byte) < it->second.size() && it->second[static_cast<size_t>(byte)];
        return across(page, byte, byte) != nullptr;
    }
    /// The widest value holding both bytes; null when none does.
    const Symbol* across(int page, int a, int b) const
    {
        const auto it = spans.find(page);
        if (it == spans.end())
            return nullptr;
        // Of values as wide, the one that begins first, a table before a bit field before a scalar, then
        // by name: aliases over the same bytes are named alike on every read.
        const auto before = [](const ValueSpan& x, const ValueSpan& y) {
            const auto rank = [](const Symbol& v) { return v.m_order != 0 ? 0 : v.m_bitLo != -1 ? 1 : 3; };
            if (x.end - x.begin != y.end - y.begin)
                return x.end - x.begin > y.end - y.begin;
            if (x.begin != y.begin)
                return x.begin < y.begin;
            if (rank(*x.symbol) != rank(*y.symbol))
                return rank(*x.symbol) < rank(*y.symbol);
            return x.symbol->getName() < y.symbol->getName();
        };
        const ValueSpan* widest = nullptr;
        for (const ValueSpan& span : it->second)
            if (span.begin <= std::min(a, b) && std::max(a, b) < span.end &&
                (widest == nullptr || before(span, *widest)))
                widest = &span;
        return widest ? widest->symbol : nullptr;
    }
    /// A value begins (or ends) at the byte.
    bool edge(int page, int byte, bool first) const
    {
        const auto it = spans.find(page);
        if (it != spans.end())
            for (const ValueSpan& span : it->second)
                if ((first ? span.begin : span.end - 1) == byte)
                    return true;
        return false;
    }
};

/// The rule of page lines over each other: the later would take a byte without a word, so the cell that
/// runs into the other line is past the bytes its line gives (`fault`), and a line that begins on a byte
/// another gives gives it twice (`twice`). Gives the lines told.
/// The place of a page line's file among the files read together, the later the greater.
using PageRank = std::function<size_t(const PageLine&)>;
/// A later file's page line that replaces bytes `first` to `last` of an earlier file's.
using PageReplaced = std::function<void(const PageLine& later, const PageLine& earlier, int first, int last)>;

std::set<size_t> pageLinesOverlap(const std::vector<PageLine>& lines, const PageFault& fault,
                                  const PageFault& twice, const PageRank& rank, const PageReplaced& replaced)
{
    std::vector<size_t> order(lines.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&lines](size_t a, size_t b) {
        if (lines[a].page != lines[b].page)
            return lines[a].page < lines[b].page;
        return lines[a].offset != lines[b].offset ? lines[a].offset < lines[b].offset : a < b;
    });
    const auto endOf = [&lines](size_t i) {
        return lines[i].offset + static_cast<int>(lines[i].bytes.size());
    };
    std::set<size_t> told;
    size_t reach = order.empty() ? 0 : order[0];
    for (size_t k = 1; k < order.size(); ++k)
    {
        const size_t cur = order[k];
        if (lines[cur].page != lines[reach].page)
        {
            reach = cur;
            continue;
        }
        const PageLine& now = lines[cur];
        const PageLine& over = lines[reach];
        if (endOf(reach) > now.offset && !now.bytes.empty())
        {
            // Of files read together the later file's bytes are kept (as the reader keeps them).
            if (rank(over) != rank(now))
            {
                const bool nowLater = rank(now) > rank(over);
                replaced(nowLater ? now : over, nowLater ? over : now, now.offset,
                         std::min(endOf(reach), endOf(cur)) - 1);
            }
            else if (over.offset < now.offset)
            {
                const size_t cell = size_t(now.offset - over.offset);
                told.insert(reach);
                fault(over,
                      wxString::Format("cell %zu \"%02X\" of page line \"%s\" is past the bytes it gives: "
                                       "page %d byte %X is given by page line \"%s\" (line %d) too",
                                       cell + 1, static_cast<unsigned>(over.bytes[cell]), over.key, now.page,
                                       now.offset, now.key, now.line));
            }
            else
            {
                told.insert(cur);
                twice(now,
                      wxString::Format("cell 1 \"%02X\" of page line \"%s\" gives page %d byte %X again: "
                                       "page line \"%s\" (line %d) gives it",
                                       static_cast<unsigned>(now.bytes[0]), now.key, now.page, now.offset,
                                       over.key, over.line));
            }
        }
        if (endOf(cur) > endOf(reach))
            reach = cur;
    }
    return told;
}

/// The rule of a page line over a byte a named line of the file gives: it would take it over the named
/// value without a word. The writer gives by place only the bytes no named line holds.
/// A byte of the line a named line of another file gives: `across` (the named line, whether the page line
/// is the later, the line's cell) keeps the later file's.
using NamedAcross = std::function<void(const Giver& named, bool pageLater, size_t cell)>;

bool pageLineOverNamed(const PageLine& line, size_t lineRank, const FirmwareConfigLoader::LineBytes& map,
                       const PageFault& fault, const NamedAcross& across)
{
    for (size_t i = 0; i < line.bytes.size(); ++i)
    {
        const FirmwareConfigLoader::LineBytes::Giver* named =
            map.at(line.page, line.offset + static_cast<int>(i));
        if (named == nullptr)
            continue;
        if (named->order.first != lineRank)
        {
            across(*named, lineRank > named->order.first, i);
            continue;
        }
        fault(line, wxString::Format("cell %zu \"%02X\" of page line \"%s\" gives page %d byte %X, which %s "
                                     "gives too",
                                     i + 1, static_cast<unsigned>(line.bytes[i]), line.key, line.page,
                                     line.offset + static_cast<int>(i),
                                     FirmwareConfigLoader::LineBytes::name(
                                         *named, line.file.empty() ? *named->file : line.file)));
        return true;
    }
    return false;
}

/// The rule of a line that runs on past the end of a value into bytes no value holds: it gives a byte that
/// is no value's. (A line all of whose bytes are no value's is taken as before: the description it is read
/// with may lay out less than the one it was written with.)
bool pageLineRunsOut(const PageLine& line, const PageValues& values, const wxString& version,
                     const PageFault& fault)
{
    for (size_t i = 1; i < line.bytes.size(); ++i)
    {
        const int byte = line.offset + static_cast<int>(i);
        if (values.holds(line.page, byte) || !values.holds(line.page, byte - 1))
            continue;
        fault(line, wxString::Format("cell %zu \"%02X\" of page line \"%s\" is past the values it gives: "
                                     "page %d byte %X holds no value of firmware %s",
                                     i + 1, static_cast<unsigned>(line.bytes[i]), line.key, line.page, byte,
                                     version));
        return true;
    }
    return false;
}

/// The rule of a page line's run: PageLineBytes value bytes as the writer cuts them, or fewer where the
/// value's bytes end. A longer one is past its run; a shorter one that stops (or begins) inside a value,
/// where no other line goes on, gives that value in part. (A file may leave whole lines out, as one that
/// ends early does: it is taken as a file that gives fewer bytes.)
void pageLineRun(const PageLine& line, const PageValues& values, const SymbolTable& symbols,
                 const PageFault& fault)
{
    const int count = static_cast<int>(line.bytes.size());
    const int run = STDataIOQuorCfg::PageLineBytes;
    if (count > run)
    {
        fault(line, wxString::Format("cell %d \"%02X\" of page line \"%s\" is past the %d bytes a page line "
                                     "gives",
                                     run + 1, static_cast<unsigned>(line.bytes[size_t(run)]), line.key, run));
        return;
    }
    if (count == run)
        return;
    const int first = line.offset;
    const int last = line.offset + count - 1;
    if (const Symbol* value = values.across(line.page, last, last + 1);
        value != nullptr && !values.isGiven(line.page, last + 1) && !values.edge(line.page, last, false))
        fault(line,
              wxString::Format("cell %d of page line \"%s\" is missing: the line ends inside %s, and no "
                               "line of the file gives its next byte, page %d byte %X (%s)",
                               count + 1, line.key, value->getName(), line.page, last + 1,
                               configPositionName(symbols, line.page, last + 1)));
    if (const Symbol* value = first > 0 ? values.across(line.page, first - 1, first) : nullptr;
        value != nullptr && !values.isGiven(line.page, first - 1) && !values.edge(line.page, first, true))
        fault(line, wxString::Format("the byte before cell 1 of page line \"%s\" is missing: the line begins "
                                     "inside %s, and no line of the file gives page %d byte %X (%s)",
                                     line.key, value->getName(), line.page, first - 1,
                                     configPositionName(symbols, line.page, first - 1)));
}
} // namespace

void FirmwareConfigLoader::pageLinesLand()
{
    const VEZADescriptor* layout = m_mtConfigData ? pageLayout(*m_mtConfigData) : nullptr;
    const wxString to = m_destFwInfo ? m_destFwInfo->getFirmwareVersionText() : wxString();
    // Another firmware's page lines were set aside whole as its file was read (setAsideOtherPageLines); a
    // description without pages leaves the image's bounds to the load.
    if (layout == nullptr)
        return;
    // A byte of a page the ECU has is taken even where no value of the description lies (the description
    // may lay out less than the firmware has); one past the ECU's pages would land on nothing.
    for (const FirmwareConfigData::PageLine& line : m_configData->getPageLines())
    {
        const int size = layout->isPageExist(line.page) ? layout->getPageSize(line.page) : 0;
        for (size_t i = 0; i < line.bytes.size(); ++i)
        {
            const int byte = line.offset + static_cast<int>(i);
            if (byte < size)
                continue;
            m_errors.add(ConfigReadError::OUT_OF_RANGE,
                         line.file.empty() ? m_configData->getFileName() : line.file, line.line,
                         wxString::Format("cell %zu \"%02X\" of page line \"%s\" gives page %d byte %X, ",
                                          i + 1, static_cast<unsigned>(line.bytes[i]), line.key, line.page,
                                          byte) +
                             (size == 0 ? wxString::Format("and firmware %s has no page %d", to, line.page)
                                        : wxString::Format("past the %d bytes of page %d of firmware %s",
                                                           size, line.page, to)));
            break;
        }
    }
}

void FirmwareConfigLoader::pageLinesFit(const LineBytes& map)
{
    const std::vector<PageLine>& lines = m_configData->getPageLines();
    if (lines.empty() || m_mtConfigData == nullptr)
        return;
    // Only the firmware a file's page lines were written from takes them; another's are bytes of a layout
    // this description is not, set aside whole as the file was read (setAsideOtherPageLines) and told so.
    const wxString to = m_destFwInfo ? m_destFwInfo->getFirmwareVersionText() : wxString();
    const PageValues values(*m_mtConfigData, *m_configData, m_headerSymbols, map);
    const auto faultOf = [this](ConfigReadError::Kind kind) -> PageFault {
        return [this, kind](const PageLine& line, const wxString& text) {
            m_errors.add(kind, line.file.empty() ? m_configData->getFileName() : line.file, line.line, text);
        };
    };
    const PageFault fault = faultOf(ConfigReadError::OUT_OF_RANGE);
    const PageFault twice = faultOf(ConfigReadError::GIVEN_TWICE);
    // Each line is told once, by the first rule it breaks.
    const auto fileOf = [this](const PageLine& line) -> const wxString& {
        return line.file.empty() ? m_configData->getFileName() : line.file;
    };
    const auto named = [&fileOf](const PageLine& line) {
        return wxString::Format("page line \"%s\" (line %d of %s)", line.key, line.line, fileOf(line));
    };
    const PageRank rank = [this, &fileOf](const PageLine& line) { return fileRank(fileOf(line)); };
    const PageReplaced replaced = [this, &named](const PageLine& later, const PageLine& earlier, int first,
                                                 int last) {
        tellReplaced(named(later), named(earlier),
                     first == last ? wxString::Format("page %d byte %X", later.page, first)
                                   : wxString::Format("page %d bytes %X to %X", later.page, first, last));
    };
    const std::set<size_t> told = pageLinesOverlap(lines, fault, twice, rank, replaced);
    for (size_t n = 0; n < lines.size(); ++n)
    {
        const PageLine& line = lines[n];
        // A named line of a later file keeps its byte: the page line's is not written.
        std::set<const Giver*> toldNamed;
        const NamedAcross across = [&](const Giver& giver, bool pageLater, size_t cell) {
            const int byte = line.offset + static_cast<int>(cell);
            if (!pageLater)
                if (const auto page = m_configData->m_pageBytes.find(line.page);
                    page != m_configData->m_pageBytes.end())
                    page->second.erase(byte);
            if (toldNamed.insert(&giver).second)
            {
                const wxString what = wxString::Format("page %d byte %X", line.page, byte);
                if (pageLater)
                    tellReplaced(named(line), wholeName(giver), what);
                else
                    tellReplaced(wholeName(giver), named(line), what);
            }
        };
        if (line.bytes.empty() || told.count(n) != 0 ||
            pageLineOverNamed(line, rank(line), map, twice, across) ||
            pageLineRunsOut(line, values, to, fault))
            continue;
        pageLineRun(line, values, m_mtConfigData->getSymbolTable(), fault);
    }
}

bool FirmwareConfigLoader::exactImage(const Symbol& symbol, const wxString& fileName,
                                      QuorMatrix<unsigned char>& image)
{
    const TableRowBytes* rows = m_configData->getTableRows(fileName);
    if (rows == nullptr)
        return false;
    const int size = symbol.elementSize();
    const size_t rowBytes = static_cast<size_t>(std::max(symbol.m_shape[0], 0)) * size;
    const size_t rowCount = static_cast<size_t>(std::max(symbol.m_shape[1], 0));
    const wxString file = m_configData->getFileName();
    const wxString what = wxString::Format("table %s (%d x %d values of %d byte%s)", fileName,
                                           symbol.m_shape[1], symbol.m_shape[0], size, size == 1 ? "" : "s");
    bool whole = rowsHaveShape(*rows, rowCount, rowBytes, m_errors, file, what,
                               "%s: row %zX holds %zu bytes, %zu expected");
    const size_t total = rowBytes * rowCount;
    if (whole && total > QuorMatrix<unsigned char>::MaxCells)
    {
        m_errors.add(ConfigReadError::OUT_OF_RANGE, file, 0,
                     wxString::Format("%s: %zu bytes are more than a table holds", what, total));
        whole = false;
    }
    if (!whole || total == 0)
        return false;
    // The image keeps the bytes in the order of the ECU's page; its shape only has to hold them all.
    const unsigned cols = static_cast<unsigned>(std::min<size_t>(total, QuorMatrix<unsigned char>::MaxCols));
    image.init(static_cast<unsigned>((total + cols - 1) / cols), cols, 0);
    size_t at = 0;
    for (size_t r = 0; r < rowCount; ++r)
        for (unsigned char byte : (*rows)[r])
            image.set(static_cast<unsigned>(at++), byte);
    return true;
}

bool FirmwareConfigLoader::msqImage(const Symbol& symbol, const TableRowValues& rows,
                                    QuorMatrix<unsigned char>& image)
{
    const int size = symbol.elementSize();
    const size_t cols = static_cast<size_t>(std::max(symbol.m_shape[0], 0));
    const size_t rowCount = static_cast<size_t>(std::max(symbol.m_shape[1], 0));
    const wxString file = m_configData->getFileName();
    const wxString what = wxString::Format("map %s (%d x %d values of %d bytes)", symbol.getName(),
                                           symbol.m_shape[1], symbol.m_shape[0], size);
    bool whole = rowsHaveShape(rows, rowCount, cols, m_errors, file, what,
                               "%s: row %zu holds %zu values, %zu expected");
    const size_t total = cols * rowCount * static_cast<size_t>(size);
    if (whole && total > QuorMatrix<unsigned char>::MaxCells)
    {
        m_errors.add(ConfigReadError::OUT_OF_RANGE, file, 0,
                     wxString::Format("%s: %zu bytes are more than a table holds", what, total));
        whole = false;
    }
    if (!whole || total == 0)
        return false;
    // The file holds each value as the user sees it; the element's own step and width make its bytes.
    std::vector<unsigned char> bytes(total, 0);
    Symbol at(symbol);
    at.m_offset = 0;
    double lo = 0, hi = 0;
    symbol.rawRange(lo, hi);
    for (size_t i = 0; i < cols * rowCount; ++i)
    {
        const double value = rows[i / cols][i % cols];
        const double raw = symbol.valueToRaw(value);
        const double rounded = std::trunc(raw < 0 ? raw - 0.5 : raw + 0.5);
        // Held to its type's limits, a value out of range would reach the ECU as another one.
        if (!std::isfinite(raw) || (!symbol.m_float && (rounded < lo || rounded > hi)) ||
            !at.writeValue(value, bytes.data(), total, static_cast<int>(i)))
        {
            m_errors.add(ConfigReadError::OUT_OF_RANGE, file, 0,
                         wxString::Format("%s: value %g (row %zu, column %zu) does not fit its %d-byte %s",
                                          what, value, i / cols, i % cols, size,
                                          symbol.m_signed ? "signed type" : "type"));
            return false;
        }
    }
    const unsigned imageCols =
        static_cast<unsigned>(std::min<size_t>(total, QuorMatrix<unsigned char>::MaxCols));
    image.init(static_cast<unsigned>((total + imageCols - 1) / imageCols), imageCols, 0);
    for (size_t i = 0; i < total; ++i)
        image.set(static_cast<unsigned>(i), bytes[i]);
    return true;
}
