// Feeds arbitrary configuration files (configuration text or MSQ) to the loader that fits them onto a
// firmware's tables and writes them into a configuration image, as the "load configuration" command does.
// Input: byte 0 picks the variant (bit 0: an MSQ file, bit 1: the rest holds two files cut at a line
// "=====", bit 2: the ECU's serial number is the one the seeds name), the rest is the file or files.
//
// What must hold, judged by the bytes each line gives rather than by its shape: a load that fails writes
// nothing; under a load that succeeds every line of every configuration text that is neither blank nor a
// header line, as the target reads the text from the format's description (not through the program's
// reader; a file of any encoding the program reads, a byte order mark or NUL bytes in it too), was
// written or told by its own file and line (the fields of getLeftOutLines(), never the entry's words), a
// line of no shape the format has told so too; it took no byte from two lines but a line of the second
// file that replaces one of the first (getReplaced() names the first's line), and wrote only bytes of
// the description's values and the header's, or bytes the page lines of a file whose own header names the
// destination's firmware give inside a page the ECU has (the loader keeps those where no value holds
// them, as a saved file carries the whole page); a page line of a file of another firmware, or of none,
// is told and placed nowhere; a line that gives its bytes by place holds its values there, and a table
// is written only from rows without a gap. Every map it fitted holds the file's cells where the file gives
// it in the description's shape, and otherwise none past the least and greatest the file gives, by axes of
// the map's own length (checkFitting), and the bins a fitting writes are its axis's. Besides: every map it
// fitted has its destination's cells,
// every scalar it wrote holds the file's value, a table in engineering units has the fitted table's shape,
// and only a file that names the destination ECU's unit number is taken for the ECU's own. Of an MSQ
// file the loader reads the main fuel map and its axes alone (ConfigParserMSQ): under a load that
// succeeds the map is written whole onto the destination's, or told by the file's own line.
#include "data/STDataModel.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzFirmwareFolder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
// A small description of firmware 1.4.0 whose pages the ECU declares, each with bytes no value holds:
// maps with their own axes, maps that borrow the common rpm and load axes ("r", "k") or the "n" map's
// ("n_r", "n_k"), multi-row tables fitted only whole ("b", "z"), small curves, a lambda map, the EEPROM
// area, a table kept as rows of its own ("h0" .. "h2"), a row of 48 bytes, wider than the 32 columns of a
// table matrix ("w", on a page of its own, as the shipped descriptions have rows of 64), and page 30, which
// the ECU has and no value holds. The header's values lie at the start of page 5.
const char* const kDescription = R"(
[MegaTune]
signature = "QK7 1.4.0"

[Params]
KPA_TEST = 1

[Constants]
page = 1
j = array, U08, 0, [16x16], "%", 1, 0, 0, 255, 0
j_r = array, U08, 256, [16], "rpm", 100, 0, 0, 25500, 0
j_k = array, U08, 272, [16], "kPa", 1, 0, 0, 255, 0
b = array, U08, 288, [16x4], "", 1, 0, 0, 255, 0
b_r = array, U08, 352, [16], "rpm", 100, 0, 0, 25500, 0
n = array, U08, 368, [8], "", 2, 1, 0, 510, 0
n_r = array, U08, 376, [8], "rpm", 100, 0, 0, 25500, 0
f = array, U08, 384, [12], "", 1, 0, 0, 255, 0
t = array, U08, 400, [4], "", 1, 0, 0, 255, 0
l = array, U08, 404, [8x8], "", 1, 0, 0, 255, 0
l_r = array, U08, 468, [8], "rpm", 100, 0, 0, 25500, 0
l_k = array, U08, 476, [8], "kPa", 1, 0, 0, 255, 0
page = 2
eeprom_area = array, U08, 0, [16], "", 1, 0, 0, 255, 0
page = 3
y = array, U08, 0, [8x8], "", 1, 0, 0, 255, 0
n_k = array, U08, 64, [8], "kPa", 1, 0, 0, 255, 0
z = array, U08, 72, [16x2], "", 1, 0, 0, 255, 0
r = array, U08, 104, [16], "rpm", 100, 0, 0, 25500, 0
k = array, U08, 120, [16], "kPa", 1, 0, 0, 255, 0
page = 4
w = array, U08, 0, [48], "", 1, 0, 0, 255, 0
page = 5
h0 = array, U08, 16, [8], "", 1, 0, 0, 255, 0
h1 = array, U08, 24, [8], "", 1, 0, 0, 255, 0
h2 = array, U08, 40, [8], "", 1, 0, 0, 255, 0

[VEZA]
burnCommand = "B"
veza_table = VEZA_TABLE_VE, 0, 512, "t1"
page = 1, "0xE0", "0xD0", VEZA_GET_TABLEDATA, VEZA_TABLE_VE
veza_table = VEZA_TABLE_EGOC, 0, 32, "t2"
page = 2, "0xE1", "0xD1", VEZA_GET_TABLEDATA, VEZA_TABLE_EGOC
veza_table = VEZA_TABLE_IGN, 0, 160, "t3"
page = 3, "0xE2", "0xD2", VEZA_GET_TABLEDATA, VEZA_TABLE_IGN
veza_table = VEZA_TABLE_CONFIG2, 0, 64, "t4"
page = 4, "0xE5", "0xD5", VEZA_GET_TABLEDATA, VEZA_TABLE_CONFIG2
veza_table = VEZA_TABLE_CONFIG1, 0, 64, "c1"
page = 5, "0xE3", "0xD3", VEZA_GET_TABLEDATA, VEZA_TABLE_CONFIG1
veza_table = VEZA_TABLE_CONFIG_EEPROM, 0, 32, "e"
page = 30, "0xE4", "0xD4", VEZA_GET_TABLEDATA, VEZA_TABLE_CONFIG_EEPROM
)";

const char* const kHeader = R"(// Configuration structs of firmware 1.4.0.
struct config_t {
    uint8_t rpm_limit;
    uint8_t kpa_conf;
    uint16_t ign_out;
    uint8_t inj_size[4];
};
)";

wxString g_folder;

using Byte = std::pair<int, int>;

unsigned cellsOf(const Symbol& symbol)
{
    return static_cast<unsigned>(symbol.m_shape[0]) * static_cast<unsigned>(symbol.m_shape[1]);
}

void addArea(std::set<Byte>& area, const Symbol& symbol, unsigned count)
{
    for (unsigned i = 0; i < count && i < unsigned(STDataModelSerial::PAGE_SIZE); ++i)
        area.insert({symbol.m_pageNo, symbol.m_offset + static_cast<int>(i)});
}

std::vector<Byte> bytesOf(const Symbol& symbol)
{
    std::vector<Byte> bytes;
    const long count = std::min<long>(std::max(symbol.pageBytes(), 1L), STDataModelSerial::PAGE_SIZE);
    for (long i = 0; i < count; ++i)
        bytes.emplace_back(symbol.m_pageNo, symbol.m_offset + static_cast<int>(i));
    return bytes;
}

bool isHex(const std::string& text, size_t most)
{
    if (text.empty() || text.size() > most)
        return false;
    for (char c : text)
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool isName(const std::string& text)
{
    if (text.empty() || !(isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (char c : text)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

/// One line of a configuration text that is neither blank nor a header line, as the format describes it
/// (FirmwareConfigParser.h, STDataIOQuorCfg.h, the README): `name=value` with an optional ":mask" for a
/// value of the header's configuration, `name[row]=cells` for a row of a table or an axis,
/// `pageN[offset]=bytes` for the bytes of a page by place, all numbers hexadecimal, blanks around the "="
/// and between the cells no part of either. A line of any other shape is kept as one of no shape
/// (`shaped` false): it gives nothing, and a load that succeeds tells it by its file and line.
struct FileLine
{
    enum Kind
    {
        VALUE,
        TABLE,
        PAGE
    } kind = VALUE;
    bool shaped = false;
    /// A named value with a ":mask": its byte is the value's bits only.
    bool masked = false;
    size_t file = 0;
    /// 1-based, as the loader counts a file's lines.
    int number = 0;
    std::string key;
    /// A value's name, or the table the loader keeps the row under ("h2" for "h[2]", "j_r" for "j[r]").
    std::string name;
    /// Of a key with an index, before classify(): the table it names as a row, and whether its cells are
    /// a row's, bytes of one or two hexadecimal digits.
    std::string table;
    bool byteCells = false;
    unsigned row = 0;
    int page = 0;
    int offset = 0;
    std::vector<unsigned long> cells;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

/// Reads the shape of a line that is not blank (already trimmed) into `parsed`; false for a line of no
/// shape the format has.
bool readShape(const std::string& line, FileLine& parsed)
{
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    parsed.key = trimmed(line.substr(0, equals));
    const std::string rest = trimmed(line.substr(equals + 1));
    if (parsed.key.empty() || rest.empty())
        return false;
    std::vector<std::string> cells;
    for (size_t at = 0; at < rest.size();)
    {
        const size_t blank = rest.find_first_of(" \t", at);
        const size_t stop = blank == std::string::npos ? rest.size() : blank;
        if (stop > at)
            cells.push_back(rest.substr(at, stop - at));
        at = stop + 1;
    }
    if (cells.empty() || cells.size() > FirmwareConfigData::MaxRowBytes)
        return false;
    const size_t open = parsed.key.find('[');
    const std::string name = parsed.key.substr(0, open);
    std::string index;
    if (open != std::string::npos)
    {
        if (parsed.key.back() != ']' || parsed.key.size() < open + 3)
            return false;
        index = parsed.key.substr(open + 1, parsed.key.size() - open - 2);
    }
    if (!isName(name) || (open != std::string::npos && !isName("_" + index)))
        return false;
    const bool pageLine = name.size() > 4 && name.size() <= 7 && name.compare(0, 4, "page") == 0 &&
                          name.find_first_not_of("0123456789", 4) == std::string::npos;
    if (pageLine)
    {
        if (!isHex(index, 8) || std::stoul(index, nullptr, 16) > 0xFFFF)
            return false;
        for (const std::string& cell : cells)
        {
            if (!isHex(cell, 2))
                return false;
            parsed.cells.push_back(std::stoul(cell, nullptr, 16));
        }
        parsed.kind = FileLine::PAGE;
        parsed.page = std::stoi(name.substr(4));
        parsed.offset = static_cast<int>(std::stoul(index, nullptr, 16));
        return true;
    }
    // A value of the header's configuration, or a row of a table: which one the key names is the
    // firmware's to say (classify()), so both readings are kept. A value's first cell may carry a bit mask;
    // a row's cells are bytes.
    parsed.byteCells = true;
    for (const std::string& cell : cells)
        parsed.byteCells = parsed.byteCells && isHex(cell, 2);
    const size_t colon = cells[0].find(':');
    if (colon != std::string::npos)
    {
        if (!isHex(cells[0].substr(colon + 1), 8))
            return false;
        parsed.masked = true;
        parsed.byteCells = false;
        cells[0].erase(colon);
    }
    for (const std::string& cell : cells)
    {
        if (!isHex(cell, 8))
            return false;
        parsed.cells.push_back(std::stoul(cell, nullptr, 16));
    }
    parsed.kind = FileLine::VALUE;
    // "ign_out[G]" is element 10 of the array, as the reader's tests give it.
    parsed.name = index == "G" ? name + "[10]" : parsed.key;
    if (open == std::string::npos)
        return true;
    // A row: "j[3]" row 3 of table j, "j[r]" and "j[k]" its rpm and load axes; the rows of "h" are each a
    // table of its own ("h2" for "h[2]"), and so are those of "b" past its twelfth ("bC").
    parsed.table = name;
    if (index == "r" || index == "k")
        parsed.table += "_" + index;
    else if (isHex(index, 8))
        parsed.row = static_cast<unsigned>(std::stoul(index, nullptr, 16));
    else
        parsed.byteCells = false;
    if (name == "h" || (name == "b" && parsed.row > 11))
    {
        char row[16];
        snprintf(row, sizeof row, "%X", parsed.row);
        parsed.table += row;
        parsed.row = 0;
    }
    parsed.byteCells = parsed.byteCells && parsed.row < QuorMatrix<unsigned char>::MaxRows;
    return true;
}

/// Makes each line that names a value or a row (key "name[index]") the one the firmware has: a value of its
/// header, else a row of a table; a row of cells that are no bytes is of no shape.
void classify(std::vector<FileLine>& lines, const FirmwareConfigLoader& loader)
{
    for (FileLine& line : lines)
    {
        if (!line.shaped || line.kind != FileLine::VALUE || line.table.empty())
            continue;
        const auto it = loader.m_headerSymbols.find(line.name);
        if (it != loader.m_headerSymbols.end() && it->second != nullptr && it->second->m_order == 0)
            continue;
        line.kind = FileLine::TABLE;
        line.name = line.table;
        line.shaped = line.byteCells;
    }
}

/// The text of a file as characters, whatever its encoding: a file that begins with a byte order mark is
/// UTF-32 or UTF-16 of that order or UTF-8 (the mark no character of its first line), any other is read
/// byte by byte. The format's names, numbers, blanks and line ends are all ASCII, so every other character
/// (a code of several bytes, one no encoding gives) stands as one byte of no meaning to the format, 0x80.
std::string decoded(const std::string& text)
{
    const auto starts = [&text](const char* mark, size_t length) {
        return text.compare(0, length, mark, length) == 0;
    };
    size_t unit = 0;
    bool big = false;
    if (starts("\xFF\xFE\0\0", 4))
        unit = 4;
    else if (starts("\0\0\xFE\xFF", 4))
        unit = 4, big = true;
    else if (starts("\xFF\xFE", 2))
        unit = 2;
    else if (starts("\xFE\xFF", 2))
        unit = 2, big = true;
    else if (starts("\xEF\xBB\xBF", 3))
        return text.substr(3);
    else
        return text;
    std::string characters;
    for (size_t at = unit; at < text.size(); at += unit)
    {
        unsigned long code = 0;
        for (size_t i = 0; i < unit && at + i < text.size(); ++i)
            code |= static_cast<unsigned long>(static_cast<unsigned char>(text[at + i]))
                    << (8 * (big ? unit - 1 - i : i));
        characters += code < 0x80 ? static_cast<char>(code) : '\x80';
    }
    return characters;
}

/// The firmware version a file's header names after the header line `header` (`version` before it): a
/// header line is "#<key>: <value>", and the version's key is "Version"; the last line of it counts, and
/// a firmware identity's version is its text up to its first NUL, without the blanks around it
/// (FirmwareInfo). A line of the key without ":" names no version.
std::string versionOf(const std::string& header, const std::string& version)
{
    size_t at = 1;
    while (at < header.size() && isBlank(header[at]))
        ++at;
    const size_t colon = header.find(':', at);
    if (header.compare(at, colon == std::string::npos ? std::string::npos : colon - at, "Version") != 0)
        return version;
    if (colon == std::string::npos)
        return std::string();
    const std::string value = header.substr(colon + 1);
    return trimmed(value.substr(0, value.find('\0')));
}

/// The lines of one file as its text has them (ended by LF, CRLF or CR), each line that is neither blank
/// nor a header line ("#" first) read or kept as one of no shape; `version` the file's own firmware
/// version, as its header names it.
void readLines(const std::string& bytes, size_t file, std::vector<FileLine>& lines, std::string& version)
{
    const std::string text = decoded(bytes);
    std::vector<std::string> raw;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r')
            continue;
        if (i < text.size() || i > start)
            raw.push_back(text.substr(start, i - start));
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    version.clear();
    for (size_t n = 0; n < raw.size(); ++n)
    {
        const std::string line = trimmed(raw[n]);
        if (!raw[n].empty() && raw[n][0] == '#')
            version = versionOf(raw[n], version);
        if (line.empty() || raw[n][0] == '#')
            continue;
        FileLine parsed;
        parsed.file = file;
        parsed.number = static_cast<int>(n) + 1;
        parsed.shaped = readShape(line, parsed);
        if (!parsed.shaped)
        {
            parsed = FileLine();
            parsed.file = file;
            parsed.number = static_cast<int>(n) + 1;
            parsed.key = line.substr(0, 40);
        }
        lines.push_back(parsed);
    }
}

/// The line of an MSQ file's main fuel map, the constant "veTable" (its start tag, which stands on a line of
/// its own, ConfigParserMSQ.h), 1-based; 0 when the file holds none.
int msqMapLine(const std::string& bytes)
{
    const std::string text = decoded(bytes);
    int number = 0;
    for (size_t start = 0; start <= text.size();)
    {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        const std::string line = trimmed(text.substr(start, end - start));
        if (line.compare(0, 9, "<constant") == 0 && line.find("name=\"veTable\"") != std::string::npos)
            return number;
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return 0;
}

/// Where a line lands in the description: the value or table it gives, or for a page line its bytes.
struct Landing
{
    const Symbol* symbol = nullptr;
    /// The table's row the line gives; -1 for a named value, which gives the value's bytes.
    int row = -1;
    std::vector<Byte> bytes;
    /// The bytes the line gives, in order, where the target can tell them; empty where the loader fits
    /// them first.
    std::vector<Byte> exact;
    /// For a common axis ("r", "k"): the bins of the maps whose fitting takes it, where it is written
    /// instead of (or besides) its own table.
    std::vector<std::vector<Byte>> elsewhere;
};

/// A table of the file as its table lines give it, row by row: a later file's row over an earlier's.
using FileTable = std::map<unsigned, std::vector<unsigned long>>;
using FileTables = std::map<std::string, FileTable>;

FileTables fileTables(const std::vector<FileLine>& lines)
{
    FileTables tables;
    for (const FileLine& line : lines)
        if (line.shaped && line.kind == FileLine::TABLE)
            tables[line.name][line.row] = line.cells;
    return tables;
}

bool isFittedMap(const std::string& name)
{
    return name == "j" || name == "n" || name == "l" || name == "y" || name == "b" || name == "z";
}

/// The bins a table of the file holds as an axis: -1 for one no line gives, 0 for one of other rows than
/// its first alone.
long binsOf(const FileTables& tables, const std::string& name)
{
    const auto it = tables.find(name);
    if (it == tables.end())
        return -1;
    return it->second.size() == 1 && it->second.begin()->first == 0
               ? static_cast<long>(it->second.begin()->second.size())
               : 0;
}

/// A map's columns (the cells of its rows, which the judge holds to one count) or rows (up to its last).
long cellsAlong(const FileTable& map, bool x)
{
    if (map.empty())
        return 0;
    return x ? static_cast<long>(map.begin()->second.size()) : static_cast<long>(map.rbegin()->first + 1);
}

/// The names a map's axis goes by along its columns (x) or rows, in the format's order: its own, the
/// curve n's (of the maps b and y), the common ones.
std::vector<std::string> axisNames(const std::string& map, bool x)
{
    std::vector<std::string> names{map + (x ? "_r" : "_k")};
    if (x && (map == "y" || map == "b"))
        names.push_back("n_r");
    if (!x && map == "y")
        names.push_back("n_k");
    names.push_back(x ? "r" : "k");
    return names;
}

/// The file's axis a map is fitted by: the first of its names with a bin for each of the map's columns
/// (rows); a map's own axis, of any length, is never passed over for another. Empty when none has.
std::string lentAxis(const FileTables& tables, const std::string& map, bool x)
{
    const auto it = tables.find(map);
    if (it == tables.end())
        return std::string();
    const long cells = cellsAlong(it->second, x);
    for (const std::string& name : axisNames(map, x))
    {
        const long bins = binsOf(tables, name);
        if (bins >= 0 && bins == cells)
            return name;
        if (bins >= 0 && name == map + (x ? "_r" : "_k"))
            return std::string();
    }
    return std::string();
}

/// The destination's bins of a map: the first of its axis names the description has a table of.
const Symbol* binsSymbol(MTConfigData& description, const std::string& map, bool x)
{
    for (const std::string& name : axisNames(map, x))
        if (const Symbol* symbol = description.getSymbol(name); symbol != nullptr && symbol->m_order != 0)
            return symbol;
    return nullptr;
}

/// The destination's bins each map of the file fitted by the file's axis `axis` has: a common axis, or
/// the curve's lent to another map, is written as that map's bins.
std::vector<std::vector<Byte>> binsFrom(const std::string& axis, const FileTables& tables,
                                        MTConfigData& description)
{
    std::vector<std::vector<Byte>> bins;
    for (const auto& table : tables)
    {
        if (!isFittedMap(table.first))
            continue;
        for (const bool x : {true, false})
            if (lentAxis(tables, table.first, x) == axis)
                if (const Symbol* symbol = binsSymbol(description, table.first, x))
                    bins.push_back(bytesOf(*symbol));
    }
    return bins;
}

/// Where the line lands; a page line only when its own file is of the destination's firmware
/// (`placeable`), for page lines are bytes by place.
Landing landing(const FileLine& line, FirmwareConfigLoader& loader, MTConfigData& description,
                const STDataModelSerial& model, const std::vector<bool>& placeable, const FileTables& tables)
{
    Landing where;
    const VEZADescriptor* layout = FirmwareConfigLoader::pageLayout(description);
    if (line.kind == FileLine::PAGE)
    {
        if (!placeable[line.file])
            return where;
        const int size = FirmwareConfigLoader::ecuPageSize(layout, model, line.page);
        for (size_t i = 0; i < line.cells.size(); ++i)
            if (line.offset + static_cast<int>(i) >= size)
                return where;
        for (size_t i = 0; i < line.cells.size(); ++i)
            where.bytes.emplace_back(line.page, line.offset + static_cast<int>(i));
        where.exact = where.bytes;
        return where;
    }
    if (line.kind == FileLine::VALUE)
    {
        const auto it = loader.m_headerSymbols.find(line.name);
        if (it == loader.m_headerSymbols.end() || it->second == nullptr || it->second->m_order != 0)
            return where;
        where.symbol = it->second;
        where.bytes = bytesOf(*where.symbol);
        if (where.symbol->m_order == 0 && where.symbol->m_expr.empty() && where.symbol->m_bitLo == -1)
            where.exact = {where.bytes.front()};
        return where;
    }
    const wxString name(line.name);
    const Symbol* symbol = description.getSymbol(name);
    const wxString map = name.BeforeLast('_');
    if ((symbol == nullptr || symbol->m_order == 0) && name.Contains("_") &&
        FirmwareConfigLoader::hasRpmKpaHeader(map))
    {
        // A map's own axis the description does not have lands where the map's fitting writes the axis.
        const SymbolTable& tables = description.getSymbolMgr().getConfigTableSymbols();
        const Symbol bin =
            name.EndsWith("_r") ? loader.getXBinSymbol(tables, map) : loader.getYBinSymbol(tables, map);
        symbol = bin.m_loaded ? description.getSymbol(bin.getName()) : nullptr;
    }
    if (symbol == nullptr || symbol->m_order == 0)
        return where;
    const bool fitted = FirmwareConfigLoader::hasRpmKpaHeader(name) || name.Contains("_");
    const unsigned rows = static_cast<unsigned>(std::max(symbol->m_shape[1], 1));
    const unsigned columns = static_cast<unsigned>(std::max(symbol->m_shape[0], 1));
    // The EEPROM area's rows run on into each other; a map's rows are as many as its file's axis says.
    if (!fitted && name != "eeprom_area" && line.row >= rows)
        return where;
    where.symbol = symbol;
    where.row = static_cast<int>(line.row);
    where.bytes = bytesOf(*symbol);
    if (line.name == "r" || line.name == "k" || (name.Contains("_") && isFittedMap(map.ToStdString())))
        where.elsewhere = binsFrom(line.name, tables, description);
    if (!fitted && name != "eeprom_area" && symbol->getName() == name && symbol->elementSize() == 1 &&
        line.cells.size() == columns)
        for (unsigned i = 0; i < columns; ++i)
            where.exact.emplace_back(symbol->m_pageNo, symbol->m_offset + int(line.row * columns + i));
    return where;
}

/// The loader named the line among what it left out by the entry's own file and line
/// (getLeftOutLines()), never by its words, which quote the file's names; a page line also by the entry
/// that leaves out the page lines of a file of another firmware (line 0), its own file's or every file's.
bool told(const FirmwareConfigLoader& loader, const FileLine& line, const wxArrayString& files)
{
    const std::vector<FirmwareConfigLoader::LeftOutLine>& entries = loader.getLeftOutLines();
    if (entries.size() != loader.getLeftOut().size())
        abort();
    for (const FirmwareConfigLoader::LeftOutLine& entry : entries)
    {
        if (entry.line == line.number && entry.file == files[line.file])
            return true;
        if (entry.line == 0 && line.kind == FileLine::PAGE && line.shaped &&
            (entry.file.empty() || entry.file == files[line.file]))
            return true;
    }
    return false;
}

/// Stops the run on a line the load took against the property, saying which and why: the input alone
/// would leave the reader to find the line again among the fitting's many.
[[noreturn]] void fault(const FileLine& line, const char* what, const FileLine* other = nullptr)
{
    fprintf(stderr, "firmware_config_fit: file %zu line %d \"%s\": %s", line.file + 1, line.number,
            line.key.c_str(), what);
    if (other)
        fprintf(stderr, " (file %zu line %d \"%s\")", other->file + 1, other->number, other->key.c_str());
    fprintf(stderr, "\n");
    abort();
}

/// Every line of every file that is neither blank nor a header line, under a load that succeeded: written
/// or told by its own file and line, a line of no shape told; no byte given twice, each exact byte the
/// line's; a page line of a file of another firmware than the destination's placed nowhere.
void checkLines(const std::vector<FileLine>& lines, const wxArrayString& files, FirmwareConfigLoader& loader,
                MTConfigData& description, const STDataModelSerial& model, const std::vector<bool>& placeable)
{
    std::vector<Landing> landings;
    const FileTables tables = fileTables(lines);
    for (const FileLine& line : lines)
        landings.push_back(line.shaped ? landing(line, loader, description, model, placeable, tables)
                                       : Landing());
    // Each line of a table the load leaves out is told by its own file and line, as every other line is.
    std::vector<bool> isTold;
    for (const FileLine& line : lines)
        isTold.push_back(told(loader, line, files));
    // Files read together lay one over another: a line of a later file may take what a line of an
    // earlier file gives, which the load then names as replaced ("... replaces ... (line N of <file>)").
    std::vector<bool> replaced(lines.size(), false);
    const auto namedReplaced = [&](size_t earlier) {
        const wxString name = wxString::Format("(line %d of %s/files/%zu.quorcfg)", lines[earlier].number,
                                               g_folder, lines[earlier].file);
        for (const wxString& entry : loader.getReplaced())
            if (entry.AfterFirst(')').Contains(" replaces ") && entry.AfterFirst(')').Contains(name))
                return true;
        return false;
    };
    const auto replacedLine = [&](size_t earlier, size_t later) {
        if (lines[earlier].file == lines[later].file || !namedReplaced(earlier))
            return false;
        replaced[earlier] = true;
        return true;
    };
    for (size_t n = 0; n < lines.size(); ++n)
    {
        // A line the reader keeps, whatever the format says of it, may be one a later file's replaces.
        if (!lines[n].shaped && !isTold[n] && !namedReplaced(n))
            fault(lines[n],
                  "is of no shape of the format, and neither refused nor told by its file and line");
    }
    // The lines the load took, by the rows and bytes they give; and every line's rows, told ones too.
    std::map<Byte, size_t> byteOwners;
    std::map<std::pair<const Symbol*, int>, size_t> rowOwners;
    std::map<Byte, size_t> tableBytes;
    std::set<std::pair<const Symbol*, int>> givenRows;
    for (size_t n = 0; n < lines.size(); ++n)
    {
        const Landing& where = landings[n];
        if (!lines[n].shaped)
            continue;
        if (where.bytes.empty())
        {
            if (!isTold[n])
                fault(lines[n], "lands on no byte of the description, taken without a word");
            continue;
        }
        if (where.row >= 0)
            givenRows.emplace(where.symbol, where.row);
        if (isTold[n])
        {
            // A line told left out takes nothing, so gives nothing another line gives ("r[0]" and "z[r]",
            // both over the common axis, both told). Where it is a later file's named as replacing an
            // earlier one, the earlier is marked replaced all the same.
            if (const auto row = rowOwners.find(std::make_pair(where.symbol, where.row));
                where.row >= 0 && row != rowOwners.end())
                replacedLine(row->second, n);
            for (const Byte& byte : where.bytes)
                if (const auto owner = byteOwners.find(byte);
                    where.row < 0 && owner != byteOwners.end() && owner->second != n)
                    replacedLine(owner->second, n);
            continue;
        }
        if (where.row >= 0)
        {
            const auto row = rowOwners.emplace(std::make_pair(where.symbol, where.row), n);
            if (!row.second && !replacedLine(row.first->second, n))
                fault(lines[n], "gives a table row another line gives, taken", &lines[row.first->second]);
            row.first->second = n;
            for (const Byte& byte : where.bytes)
                tableBytes[byte] = n;
        }
        else
            for (const Byte& byte : where.bytes)
            {
                const auto owner = byteOwners.emplace(byte, n);
                if (!owner.second && owner.first->second != n && !replacedLine(owner.first->second, n))
                    fault(lines[n], "gives a byte another line gives, taken", &lines[owner.first->second]);
                owner.first->second = n;
            }
    }
    for (const auto& owner : byteOwners)
        if (const auto table = tableBytes.find(owner.first);
            table != tableBytes.end() &&
            !replacedLine(std::min(owner.second, table->second), std::max(owner.second, table->second)))
            fault(lines[owner.second], "gives a byte of a table a table line gives, taken",
                  &lines[table->second]);
    for (size_t n = 0; n < lines.size(); ++n)
    {
        const Landing& where = landings[n];
        if (where.bytes.empty() || isTold[n] || replaced[n])
            continue;
        const auto written = [&model](const std::vector<Byte>& bytes) {
            for (const Byte& byte : bytes)
                if (!model.isDataDirty(byte.first, byte.second))
                    return false;
            return true;
        };
        bool somewhere = written(where.bytes);
        for (const std::vector<Byte>& bin : where.elsewhere)
            somewhere = somewhere || written(bin);
        if (!somewhere)
            fault(lines[n], "neither written nor told under a load that succeeded");
        if (lines[n].masked)
            continue;
        // A table is written whole only from rows that follow each other from its first: a row no line
        // gives below one that is given would be written as a row of zeros.
        if (lines[n].kind == FileLine::TABLE && lines[n].name != "eeprom_area")
            for (unsigned row = 0; row < lines[n].row; ++row)
                if (givenRows.count(std::make_pair(where.symbol, int(row))) == 0)
                    fault(lines[n], "written with a table whose earlier row no line gives");
        for (size_t i = 0; i < where.exact.size(); ++i)
            if (model.getRawData(where.exact[i].first, where.exact[i].second) != lines[n].cells[i])
                fault(lines[n], "written with another value than it gives");
    }
    // A page line of a file written for another firmware (or naming none) holds that firmware's items by
    // place: none of its bytes is written, where no other line gives it.
    std::set<Byte> given;
    for (const Landing& where : landings)
    {
        given.insert(where.bytes.begin(), where.bytes.end());
        for (const std::vector<Byte>& bin : where.elsewhere)
            given.insert(bin.begin(), bin.end());
    }
    for (const FileLine& line : lines)
        if (line.shaped && line.kind == FileLine::PAGE && !placeable[line.file])
            for (size_t i = 0; i < line.cells.size(); ++i)
            {
                const Byte byte{line.page, line.offset + static_cast<int>(i)};
                if (byte.first < STDataModelSerial::PAGE_COUNT &&
                    byte.second < STDataModelSerial::PAGE_SIZE && given.count(byte) == 0 &&
                    model.isDataDirty(byte.first, byte.second))
                    fault(line, "a page line of a file of another firmware than the destination's, placed");
            }
}

/// The byte the ECU takes for a cell of the lambda map: the description keeps it converted (no
/// USE_RAW_LAMBDA_TABLE), the integer part of 65535 / (v + 200) - 73 + 0.55.
unsigned long lambdaByte(unsigned long cell)
{
    const double value = 65535.0 / (static_cast<double>(cell) + 200.0) - 73.0 + 0.55;
    return value <= 0 ? 0 : value >= 255 ? 255 : static_cast<unsigned long>(value);
}

/// Every map the load fitted, under a load that succeeded, by the ECU's bytes: a map the file gives in the
/// description's shape holds the file's cells exactly; one of another shape was resampled by axes with a
/// bin for each of its columns (and rows) and holds no cell past the least and greatest the file gives
/// (a resampling moves between cells, it makes none); a one-axis map is never resampled. And the bins
/// a fitting writes for a map (a small map's too, taken as it is with the axis of as many bins it is given
/// on) are made of that map's axis, of its own length: its bins, or where the ECU has another count, bins
/// of it. The seeds hold a file of each shape: a map of its own shape, a map and a curve resampled, a
/// one-axis map and a curve given in another shape, a small map taken as it is on an axis as long as the
/// ECU's or of another count (4 rows of 8 on an axis of 8 where the ECU's has 16: nothing written).
void checkFitting(const std::vector<FileLine>& lines, FirmwareConfigLoader& loader, MTConfigData& description,
                  const STDataModelSerial& model, const std::vector<bool>& placeable)
{
    const FileTables tables = fileTables(lines);
    FirmwareConfigData& file = *loader.getConfigData();
    // Bytes a page line gives are the page line's to judge (checkLines).
    std::set<Byte> placed;
    for (const FileLine& line : lines)
        if (line.shaped && line.kind == FileLine::PAGE && placeable[line.file])
            for (size_t i = 0; i < line.cells.size(); ++i)
                placed.insert({line.page, line.offset + static_cast<int>(i)});
    const auto firstLine = [&lines](const std::string& name) -> const FileLine& {
        for (const FileLine& line : lines)
            if (line.shaped && line.kind == FileLine::TABLE && line.name == name)
                return line;
        abort();
    };
    for (const auto& table : tables)
    {
        const std::string& name = table.first;
        const Symbol* symbol = description.getSymbol(name);
        if (!isFittedMap(name) || symbol == nullptr || symbol->m_order == 0 ||
            file.getConvertedTable(name) == nullptr)
            continue;
        const FileLine& line = firstLine(name);
        const FileTable& map = table.second;
        const long rows = std::max(symbol->m_shape[1], 1), columns = std::max(symbol->m_shape[0], 1);
        const auto cellOf = [&name](unsigned long cell) { return name == "l" ? lambdaByte(cell) : cell; };
        const auto ecu = [&](long cell) {
            const int offset = symbol->m_offset + static_cast<int>(cell);
            if (!model.isDataDirty(symbol->m_pageNo, offset))
                fault(line, "a fitted map's cell not written");
            return static_cast<unsigned long>(model.getRawData(symbol->m_pageNo, offset));
        };
        // A small table is taken as the cells its rows give, one after another, when they are as many as
        // its own (the shape is not compared); any other as the description lays it out.
        const bool small = rows * columns <= 51;
        std::vector<unsigned long> flat;
        for (const auto& row : map)
            flat.insert(flat.end(), row.second.begin(), row.second.end());
        if ((small && static_cast<long>(flat.size()) == rows * columns) ||
            (cellsAlong(map, false) == rows && cellsAlong(map, true) == columns))
        {
            for (long cell = 0; cell < rows * columns; ++cell)
                if (ecu(cell) != cellOf(flat[static_cast<size_t>(cell)]))
                    fault(line, "a map of its own cells written with other cells than the file's");
        }
        else
        {
            if (name == "b" || name == "z")
                fault(line, "a one-axis map of another shape than the description's, written");
            if (rows == 1 && map.size() != 1)
                fault(line, "a curve given in several rows, resampled as one");
            if (lentAxis(tables, name, true).empty() || (rows > 1 && lentAxis(tables, name, false).empty()))
                fault(line, "a map resampled by an axis of another length than its columns or rows");
            unsigned long least = 255, most = 0;
            for (unsigned long cell : flat)
            {
                least = std::min(least, cellOf(cell));
                most = std::max(most, cellOf(cell));
            }
            for (long cell = 0; cell < rows * columns; ++cell)
                if (ecu(cell) < least || ecu(cell) > most)
                    fault(line, "a resampled map holds a cell past the least and greatest the file gives");
        }
        for (const bool x : {true, false})
        {
            // A curve has no y-axis: the bins named after it there ("n_k") are the map's that borrows them.
            const Symbol* bins = binsSymbol(description, name, x);
            if (bins == nullptr || (!x && (name == "b" || name == "z" || rows == 1)) ||
                file.getConvertedTable(bins->getName()) == nullptr)
                continue;
            const std::string axis = lentAxis(tables, name, x);
            if (axis.empty())
                fault(line,
                      "a map's bins written from no axis of the file with a bin for each of its columns "
                      "or rows");
            const std::vector<unsigned long>& given = tables.at(axis).at(0);
            const std::vector<Byte> bytes = bytesOf(*bins);
            for (size_t i = 0; i < bytes.size(); ++i)
            {
                if (placed.count(bytes[i]) != 0)
                    continue;
                if (!model.isDataDirty(bytes[i].first, bytes[i].second))
                    fault(line, "a map's bins written in part, the ECU keeping the others");
                const unsigned long bin = model.getRawData(bytes[i].first, bytes[i].second);
                if (given.size() == bytes.size() ? bin != given[i]
                                                 : std::find(given.begin(), given.end(), bin) == given.end())
                    fault(line, "a map's bins written with a bin its axis does not give");
            }
        }
    }
}

/// `msqMaps`: of each MSQ file, the line of its map (0 for none).
void check(FirmwareConfigLoader& loader, MTConfigData& description, const FirmwareInfo& destination,
           const std::vector<FileLine>* lines, const wxArrayString& files, const std::vector<bool>& placeable,
           const std::vector<int>& msqMaps)
{
    STDataModelSerial model(description.getSymbolTable(), nullptr);
    const bool loaded = loader.load(&model);
    if (!loaded && loader.getErrors().empty())
        abort();

    FirmwareConfigData& file = *loader.getConfigData();
    std::set<Byte> area;
    for (const auto& entry : description.getSymbolTable())
        if (entry.second)
            addArea(area, *entry.second, cellsOf(*entry.second));
    for (const auto& entry : loader.m_headerSymbols)
        if (entry.second)
            addArea(area, *entry.second, 1);
    // Page lines are taken only from a file whose own header names the destination's firmware, and then
    // inside the pages the ECU has.
    const VEZADescriptor* layout = FirmwareConfigLoader::pageLayout(description);
    if (lines)
        for (const FileLine& line : *lines)
            if (line.shaped && line.kind == FileLine::PAGE && placeable[line.file])
                for (size_t i = 0; i < line.cells.size(); ++i)
                    if (line.offset + static_cast<int>(i) <
                        FirmwareConfigLoader::ecuPageSize(layout, model, line.page))
                        area.insert({line.page, line.offset + static_cast<int>(i)});
    for (int page = 0; page < STDataModelSerial::PAGE_COUNT; ++page)
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
        {
            const bool touched = model.getRawData(page, offset) != 0 || model.isDataDirty(page, offset);
            if (touched && (!loaded || area.count({page, offset}) == 0))
            {
                fprintf(
                    stderr, "firmware_config_fit: page %d byte %X written by a load that %s\n", page, offset,
                    loaded ? "succeeded, and no value or page line of the ECU's pages holds it" : "failed");
                abort();
            }
        }
    if (!loaded)
        return;
    if (lines)
    {
        // The fitting first: a map fitted by another's axis leaves that axis's line unwritten as well, and
        // the map's own fault is the one to name.
        checkFitting(*lines, loader, description, model, placeable);
        checkLines(*lines, files, loader, description, model, placeable);
    }
    // The map an MSQ file gives is the one thing of it the loader reads: written whole onto the
    // destination's map, or told by the file's own line.
    for (size_t i = 0; i < msqMaps.size(); ++i)
    {
        if (msqMaps[i] == 0)
            continue;
        bool told = false;
        for (const FirmwareConfigLoader::LeftOutLine& entry : loader.getLeftOutLines())
            told = told || (entry.file == files[i] && entry.line > 0);
        const Symbol* map = description.getSymbol("j");
        bool written = map != nullptr;
        for (const Byte& byte : map ? bytesOf(*map) : std::vector<Byte>())
            written = written && model.isDataDirty(byte.first, byte.second);
        if (!written && !told)
        {
            fprintf(stderr,
                    "firmware_config_fit: the map of MSQ file %zu (line %d) neither written nor told by "
                    "its file and line\n",
                    i + 1, msqMaps[i]);
            abort();
        }
    }

    for (const auto& entry : description.getSymbolTable())
    {
        const Symbol* symbol = entry.second;
        if (!symbol || symbol->getName().Contains("_"))
            continue;
        const QuorMatrix<unsigned char>* fitted = file.getConvertedTable(symbol->getName());
        if (!fitted)
            continue;
        if (fitted->size() != cellsOf(*symbol))
            abort();
        std::unique_ptr<QuorMatrix<double>> user(loader.getUserTable(symbol->getName()));
        if (!user || user->getRowCount() != fitted->getRowCount() ||
            user->getColCount() != fitted->getColCount())
            abort();
    }
    // The scalars go in first; a table written over the same byte later wins, and no header symbol here
    // shares a byte with a table.
    for (const auto& entry : loader.m_headerSymbols)
    {
        const Symbol* symbol = entry.second;
        int value = 0;
        if (!symbol || !symbol->m_loaded || cellsOf(*symbol) > 1 ||
            description.getSymbol(symbol->getName()) || !file.getScalar(symbol->getName(), value))
            continue;
        if (model.getRawData(symbol->m_pageNo, symbol->m_offset) != value)
            abort();
    }
    // Only a file that names the destination ECU's unit number is taken for the ECU's own.
    if (!loader.isAlienConfig() &&
        (file.m_header.empty() || loader.m_cfgFwInfo.getSerialNumberAsLong() < 0 ||
         loader.m_cfgFwInfo.getSerialNumberAsLong() != destination.getSerialNumberAsLong()))
        abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::firmwareFolder("cfgfit", kDescription, kHeader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t variant = data[0];
    const bool msq = (variant & 1) != 0;
    const std::vector<std::string> parts = fuzzfiles::split(data + 1, size - 1, (variant & 2) ? 2 : 1);
    const wxString ext = msq ? "msq" : "quorcfg";
    FirmwareInfo destination;
    destination.setSerialNumber((variant & 4) ? "v1_77" : "v2_01");
    destination.setFirmwareVersion("1.4.0");
    wxArrayString files;
    std::vector<FileLine> lines;
    // Each file's page lines may be placed only by its own header.
    std::vector<bool> placeable;
    std::vector<int> msqMaps;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const wxString path = g_folder + wxString::Format("/files/%zu.", i) + ext;
        fuzzfiles::put(path, parts[i]);
        files.Add(path);
        std::string version;
        if (!msq)
            readLines(parts[i], i, lines, version);
        placeable.push_back(!msq && wxString(version) == destination.getFirmwareVersionText());
        msqMaps.push_back(msq ? msqMapLine(parts[i]) : 0);
    }

    MTConfigLoadOptions options;
    options.firmwareSourceRoot = g_folder + "/sources";
    MTConfigData description;
    FirmwareConfigLoader loader;
    loader.setLoadOptions(options);
    loader.setDestinationFwInfo(&destination);
    loader.setMTConfigData(&description);
    if (!loader.parse(files))
    {
        if (loader.getErrors().empty())
            abort();
        return 0;
    }
    classify(lines, loader);
    check(loader, description, destination, msq ? nullptr : &lines, files, placeable, msqMaps);
    return 0;
}
