// Feeds a configuration text, a filter file and the ECU's image to the filtered upload as Tools > Firmware >
// Filtered config upload runs it: the upload manager reads both files against a description of firmware
// 1.4.0 whose pages hold bit fields beside whole values, in a table's row and bits no value holds, applies
// the filter with the ECU's image and builds the writes the upload sends.
// Input: the three parts cut at a line "=====": the configuration text, the filter file, the ECU's image
// (its bytes laid over the declared pages one after another, repeated to fill them).
//
// What must hold, judged from the files as the target reads them (the filter file's lines as its format
// says: the key before the first "=", a blank line or one whose first character past blanks is "#" no
// key). What a key chooses: a bit field of the description its own bits alone, as the description lays
// them, though the firmware's header names its byte the same; else a header value (a member of the
// header's struct as the target reads the header, never a table of the description) its byte, a value or a
// table of the description its bytes; a page line named by its key its bytes. Bits by place (a value of
// the description, a page line) only where the file's own header names the ECU's firmware, for page lines
// are bytes by place; where a line by name gives them (a header value's line, a table's row), whatever
// the header.
// - No bit is written that the ECU holds otherwise and the filter does not choose.
// - Every chosen bit the file gives and the ECU holds otherwise is written as the file gives it, unless the
//   upload is refused with its reason: judged where one plain line alone gives the byte (a page line, a
//   header value's line, a row of a table of one line), in a file of plain text.
// - Every entry the loader tells by a line is judged by its fields: where its words name a line of its own
//   file, that line is the entry's.
// - Every filter line that names nothing is told by its number and as written (escaped), in its order, and
//   a line whose key chooses bits the file gives, by whatever line, is not.
#include "comm/device/QuorDeviceControllerBase.h"
#include "data/STDataModel.h"
#include "firmware/config/ConfigReadError.h"
#include "firmware/config/FirmwareConfigCreator.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzFirmwareFolder.h"
#include "parsers/MTConfigData.h"

#include <wx/filename.h>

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
// Firmware 1.4.0 with the tables of the fitting's target, and bit fields that share their byte: page 5
// byte 8 holds a whole value over two fields with bits between them no value holds, bytes 9 and 10 one
// field each among bits of nothing, byte 11 two fields that fill it, byte 24 a field in the first cell of
// table h1; page 3 byte 136 two fields and bits of nothing. The header's values lie at the start of page 5,
// one name a byte: bytes 8 to 11 bear the name of the first item there, as a save writes them.
const char* const kDescription = R"(
[MegaTune]
signature = "QK7 1.4.0"

[Constants]
page = 1
j = array, U08, 0, [16x16], "%", 1, 0, 0, 255, 0
j_r = array, U08, 256, [16], "rpm", 100, 0, 0, 25500, 0
j_k = array, U08, 272, [16], "kPa", 1, 0, 0, 255, 0
n = array, U08, 368, [8], "", 2, 1, 0, 510, 0
n_r = array, U08, 376, [8], "rpm", 100, 0, 0, 25500, 0
f = array, U08, 384, [12], "", 1, 0, 0, 255, 0
page = 2
eeprom_area = array, U08, 0, [16], "", 1, 0, 0, 255, 0
page = 3
y = array, U08, 0, [8x8], "", 1, 0, 0, 255, 0
ign_opt = bits, U08, 136, [0:3], "0", "1"
ign_sel = bits, U08, 136, [6:7], "0", "1"
page = 5
mode = scalar, U08, 8, "", 1, 0, 0, 255, 0
mode_lo = bits, U08, 8, [0:2], "0", "1"
mode_hi = bits, U08, 8, [5:7], "0", "1"
flag = bits, U08, 9, [3:3], "0", "1"
wide = bits, U08, 10, [2:6], "0", "1"
pair_lo = bits, U08, 11, [0:3], "0", "1"
pair_hi = bits, U08, 11, [4:7], "0", "1"
h0 = array, U08, 16, [8], "", 1, 0, 0, 255, 0
h1 = array, U08, 24, [8], "", 1, 0, 0, 255, 0
h1_lo = bits, U08, 24, [0:3], "0", "1"

[VEZA]
burnCommand = "B"
veza_table = VEZA_TABLE_VE, 0, 512, "t1"
page = 1, "0xE0", "0xD0", VEZA_GET_TABLEDATA, VEZA_TABLE_VE
veza_table = VEZA_TABLE_EGOC, 0, 32, "t2"
page = 2, "0xE1", "0xD1", VEZA_GET_TABLEDATA, VEZA_TABLE_EGOC
veza_table = VEZA_TABLE_IGN, 0, 160, "t3"
page = 3, "0xE2", "0xD2", VEZA_GET_TABLEDATA, VEZA_TABLE_IGN
veza_table = VEZA_TABLE_CONFIG1, 0, 64, "c1"
page = 5, "0xE3", "0xD3", VEZA_GET_TABLEDATA, VEZA_TABLE_CONFIG1
)";

const char* const kHeader = R"(// Configuration structs of firmware 1.4.0.
struct config_t {
    uint8_t rpm_limit;
    uint8_t kpa_conf;
    uint16_t ign_out;
    uint8_t inj_size[4];
    uint8_t mode;
    uint8_t flag;
    uint8_t wide;
    uint8_t pair_lo;
};
)";

/// The ECU's pages and their sizes, as the description declares them.
const std::pair<int, int> kPages[] = {{1, 512}, {2, 32}, {3, 160}, {5, 64}};

/// A connected 1.4.0 ECU of unit v1_77 that takes every request and answers none: the target reads what
/// the upload would send from the manager, not from the link.
class StillController : public QuorDeviceControllerBase
{
public:
    StillController()
    {
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.m_firmwareInfo.setSerialNumber("v1_77");
        m_deviceInfo.m_firmwareInfo.setFirmwareVersion("1.4.0");
    }
    void start(int) override {}
    void stop(int) override {}
    void resume(int) override {}
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return true; }
    void changeBaudRate(unsigned) override {}
    void request(std::unique_ptr<QuorCommand>) override {}
};

wxString g_folder;

using Byte = std::pair<int, int>;
using Bits = std::map<Byte, unsigned>;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (isBlank(text[begin]) || text[begin] == '\v' || text[begin] == '\f'))
        ++begin;
    while (end > begin && (isBlank(text[end - 1]) || text[end - 1] == '\v' || text[end - 1] == '\f'))
        --end;
    return text.substr(begin, end - begin);
}

/// Lines ended by LF, a CR before it no part of the line.
std::vector<std::string> linesOf(const std::string& text, bool crAlone)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        const bool end = i == text.size() || text[i] == '\n' || (crAlone && text[i] == '\r');
        if (!end)
            continue;
        if (i < text.size() || i > start)
        {
            std::string line = text.substr(start, i - start);
            if (!crAlone && !line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        if (crAlone && i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

/// One line of the filter file that is not blank.
struct FilterLine
{
    int number = 0;
    std::string text;
    std::string key;
    bool comment = false;
};

std::vector<FilterLine> filterLines(const std::string& text)
{
    std::vector<FilterLine> lines;
    const std::vector<std::string> raw = linesOf(text, false);
    for (size_t n = 0; n < raw.size(); ++n)
    {
        const std::string& line = raw[n];
        size_t first = 0;
        while (first < line.size() && isBlank(line[first]))
            ++first;
        if (first == line.size())
            continue;
        FilterLine parsed;
        parsed.number = static_cast<int>(n) + 1;
        parsed.text = line;
        parsed.comment = line[first] == '#';
        if (!parsed.comment)
            parsed.key = line.substr(0, line.find('='));
        lines.push_back(parsed);
    }
    return lines;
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

/// A page line of the configuration text ("pageN[offset]=bytes", all hexadecimal, blanks around the "=" and
/// between the bytes no part of either), by its key as the file writes it.
struct PageLine
{
    std::string key;
    int page = 0;
    int offset = 0;
    std::vector<unsigned> bytes;
};

/// What the configuration text gives, as far as the target judges it: its page lines, the firmware
/// version its header names (the last "#Version:" line, its value up to a NUL without the blanks around
/// it), and its other lines by the key before their "=" (trimmed as the reader trims it) with their cells.
struct ConfigText
{
    std::vector<PageLine> pages;
    std::string version;
    struct Named
    {
        std::string key;
        std::vector<std::string> cells;
    };
    std::vector<Named> named;
    /// Every byte is one of a tab, a line end or a printable ASCII character.
    bool plain = true;
};

/// Blanks as the reader trims a line and its key.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string spaceTrimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

/// The cells of a line, parted by blanks as the reader parts them.
std::vector<std::string> cellsOf(const std::string& text)
{
    std::vector<std::string> cells;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t stop = text.find_first_of(" \t\r", at);
        const size_t end = stop == std::string::npos ? text.size() : stop;
        if (end > at)
            cells.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return cells;
}

ConfigText readConfig(const std::string& text)
{
    ConfigText config;
    for (char c : text)
        config.plain = config.plain && (c == '\t' || c == '\n' || c == '\r' || (c >= ' ' && c <= '~'));
    for (const std::string& raw : linesOf(text, true))
    {
        if (!raw.empty() && raw[0] == '#')
        {
            size_t at = 1;
            while (at < raw.size() && isBlank(raw[at]))
                ++at;
            const size_t colon = raw.find(':', at);
            if (raw.compare(at, colon == std::string::npos ? std::string::npos : colon - at, "Version") == 0)
                config.version =
                    colon == std::string::npos
                        ? std::string()
                        : trimmed(raw.substr(colon + 1).substr(0, raw.substr(colon + 1).find('\0')));
            continue;
        }
        const std::string whole = spaceTrimmed(raw);
        const size_t sign = whole.find('=');
        if (sign != std::string::npos && sign > 0)
            config.named.push_back(
                {spaceTrimmed(whole.substr(0, sign)), cellsOf(spaceTrimmed(whole.substr(sign + 1)))});
        const std::string line = trimmed(raw);
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        PageLine parsed;
        parsed.key = trimmed(line.substr(0, equals));
        const size_t open = parsed.key.find('[');
        if (open == std::string::npos || parsed.key.back() != ']' || open < 5 ||
            parsed.key.compare(0, 4, "page") != 0 || !isHex(parsed.key.substr(4, open - 4), 3) ||
            parsed.key.substr(4, open - 4).find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string index = parsed.key.substr(open + 1, parsed.key.size() - open - 2);
        if (!isHex(index, 8) || std::stoul(index, nullptr, 16) > 0xFFFF)
            continue;
        parsed.page = std::stoi(parsed.key.substr(4, open - 4));
        parsed.offset = static_cast<int>(std::stoul(index, nullptr, 16));
        const std::string rest = trimmed(line.substr(equals + 1));
        bool bytes = !rest.empty();
        for (size_t at = 0; at < rest.size();)
        {
            const size_t blank = rest.find_first_of(" \t", at);
            const size_t stop = blank == std::string::npos ? rest.size() : blank;
            if (stop > at)
            {
                bytes = bytes && isHex(rest.substr(at, stop - at), 2);
                parsed.bytes.push_back(
                    bytes ? static_cast<unsigned>(std::stoul(rest.substr(at, stop - at), nullptr, 16)) : 0u);
            }
            at = stop + 1;
        }
        if (bytes)
            config.pages.push_back(parsed);
    }
    return config;
}

/// The table of the one-letter table "h" a row's key names ("h[1]" the table h1), or none.
std::string hTableOf(const std::string& key)
{
    if (key.size() < 4 || key.compare(0, 2, "h[") != 0 || key.back() != ']')
        return std::string();
    const std::string index = key.substr(2, key.size() - 3);
    if (!isHex(index, 8))
        return std::string();
    const unsigned long row = std::stoul(index, nullptr, 16);
    return row < 2 ? "h" + std::to_string(row) : std::string();
}

/// The bits a symbol's value takes in its page, from the description's own terms: a bit field the bits
/// `lo`..`hi` of its big-endian element, any other value all bits of its bytes.
void addBitsOf(const Symbol& symbol, Bits& bits)
{
    if (symbol.m_offset < 0 || !symbol.m_expr.empty())
        return;
    if (symbol.m_bitLo >= 0)
    {
        const int size = std::max(1, symbol.m_sizeOf);
        for (int bit = symbol.m_bitLo; bit <= symbol.m_bitHi && bit < 8 * size; ++bit)
            bits[{symbol.m_pageNo, symbol.m_offset + size - 1 - bit / 8}] |= 1u << (bit % 8);
        return;
    }
    const long count = symbol.m_order == 0 ? std::max(1, symbol.elementSize()) : symbol.pageBytes();
    for (long i = 0; i < count && i < STDataModelSerial::PAGE_SIZE; ++i)
        bits[{symbol.m_pageNo, symbol.m_offset + static_cast<int>(i)}] |= 0xFF;
}

/// The header's own values, read from its text as the firmware's header lays them: the members of
/// `config_t` one after another from byte 0 of page 5, each byte of a member a value of its own, named by
/// the member alone when it has one byte and as "name[i]" (i hexadecimal) when it has several. A value line
/// names one of these or nothing: the description's tables and bit fields are no header value.
std::map<std::string, Byte> headerValues()
{
    std::map<std::string, Byte> values;
    const std::string text = kHeader;
    bool inside = false;
    int offset = 0;
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.compare(0, 17, "struct config_t {") == 0)
        {
            inside = true;
            continue;
        }
        if (!inside || line.compare(0, 2, "};") == 0)
        {
            inside = false;
            continue;
        }
        const size_t blank = line.find(' '), semicolon = line.find(';');
        if (blank == std::string::npos || semicolon == std::string::npos)
            continue;
        const std::string type = line.substr(0, blank);
        const int size = type == "uint8_t" ? 1 : type == "uint16_t" ? 2 : type == "uint32_t" ? 4 : 0;
        std::string name = trimmed(line.substr(blank + 1, semicolon - blank - 1));
        long count = 1;
        if (const size_t open = name.find('['); open != std::string::npos)
        {
            count = std::stol(name.substr(open + 1));
            name.erase(open);
        }
        const long bytes = count * size;
        for (long i = 0; i < bytes; ++i)
        {
            char key[64];
            snprintf(key, sizeof key, "%s[%lX]", name.c_str(), i);
            values[bytes == 1 ? name : std::string(key)] = {5, offset++};
        }
    }
    return values;
}

[[noreturn]] void fault(const char* what, const std::string& detail)
{
    fprintf(stderr, "filtered_upload: %s: %s\n", what, detail.c_str());
    abort();
}

/// The key as the program tells it, every control byte escaped and the text bounded.
std::string shown(const std::string& text)
{
    return configKeyText(wxString(text.data(), wxConvISO8859_1, text.size())).ToStdString(wxConvUTF8);
}

/// Each entry the loader tells by a line of a file names, in its words, no other line of that file: an
/// entry whose words name the next line would send the user to a line that is not the one left out.
void checkTold(const FirmwareConfigLoader& loader)
{
    const std::vector<FirmwareConfigLoader::LeftOutLine>& entries = loader.getLeftOutLines();
    const wxArrayString& words = loader.getLeftOut();
    if (entries.size() != words.size())
        fault("told entries", "the lines of the entries are not one an entry");
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].line <= 0 || entries[i].file.empty())
            continue;
        const wxString name = " of " + wxFileName(entries[i].file).GetFullName();
        bool named = false, own = false;
        for (size_t at = words[i].find("line "); at != wxString::npos; at = words[i].find("line ", at + 1))
        {
            size_t end = at + 5;
            while (end < words[i].size() && wxIsdigit(words[i][end]))
                ++end;
            long number = 0;
            if (end == at + 5 || !words[i].Mid(at + 5, end - at - 5).ToLong(&number))
                continue;
            // "line 6 of <its file>", or "(line 6)" of no file: the entry's own file; a line of another
            // file named is another file's.
            if (words[i].compare(end, name.size(), name) != 0 && words[i].compare(end, 4, " of ") == 0)
                continue;
            named = true;
            own = own || number == entries[i].line;
        }
        if (named && !own)
            fault("a told entry names another line than its own",
                  std::to_string(entries[i].line) + ": " + words[i].ToStdString(wxConvUTF8));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    g_folder = fuzzfiles::firmwareFolder("filtered", kDescription, kHeader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 3);
    const wxString config = g_folder + "/files/tune.quorcfg", filter = g_folder + "/files/filter.txt";
    fuzzfiles::put(config, parts[0]);
    fuzzfiles::put(filter, parts[1]);

    SymbolTable symbols;
    STDataModelSerial ecu(symbols, nullptr);
    size_t at = 0;
    for (const auto& page : kPages)
        for (int offset = 0; offset < page.second; ++offset, ++at)
            ecu.setRawData(parts[2].empty() ? 0 : static_cast<unsigned char>(parts[2][at % parts[2].size()]),
                           page.first, offset, 0);
    StillController controller;
    FirmwareConfigManager manager(&controller, &ecu);
    if (manager.init(-1, FirmwareConfigManager::CONFIG_BOTH) != FirmwareConfigManager::INIT_READY)
        fault("set-up", "the manager refuses the ECU");
    const int result = manager.applyFilter(config, filter);
    FirmwareConfigCreator& creator = *manager.getCreator();
    const bool built = result != FirmwareConfigManager::FILTER_REFUSED && manager.createUploadConfigData();
    if (result == FirmwareConfigManager::FILTER_REFUSED && built)
        fault("a refused filter", "builds writes");

    // The bits the user chose: of what each filter key names.
    const ConfigText text = readConfig(parts[0]);
    const bool placeable = text.version == "1.4.0";
    const std::vector<FilterLine> lines = filterLines(parts[1]);
    MTConfigData* description = creator.getDescription();
    FirmwareConfigLoader& loader = *creator.getLoader();
    static const std::map<std::string, Byte> header = headerValues();
    // The bytes a line by name may give: a header value's, and a table's of the description.
    std::set<Byte> byName;
    for (const auto& entry : header)
        byName.insert(entry.second);
    if (description)
        for (const auto& entry : description->getSymbolTable())
            if (const Symbol* table = entry.second; table && table->isConst() && table->m_order != 0)
            {
                Bits bytes;
                addBitsOf(*table, bytes);
                for (const auto& byte : bytes)
                    byName.insert(byte.first);
            }
    // The bits one key chooses: by name wherever a line by name may give them, by place only in a file
    // of the ECU's firmware.
    std::set<std::string> givenKeys;
    const auto choose = [&](const FilterLine& line) {
        Bits bits;
        if (line.comment)
            return bits;
        const wxString key(line.key.data(), wxConvISO8859_1, line.key.size());
        const Symbol* symbol = description ? description->getSymbol(key) : nullptr;
        if (symbol && !symbol->isConst())
            symbol = nullptr;
        const auto named = header.find(line.key);
        const Symbol* own = symbol && symbol->m_bitLo >= 0 ? symbol
                            : named != header.end()        ? nullptr
                                                           : symbol;
        if (own)
            addBitsOf(*own, bits);
        else if (named != header.end())
            bits[named->second] |= 0xFF;
        if (own && own == symbol && symbol->m_order == 0 && !placeable)
            for (auto byte = bits.begin(); byte != bits.end();)
                byte = byName.count(byte->first) == 0 ? bits.erase(byte) : std::next(byte);
        for (const PageLine& page : text.pages)
            if (page.key == line.key && placeable)
            {
                givenKeys.insert(line.key);
                for (size_t i = 0; i < page.bytes.size(); ++i)
                    bits[{page.page, page.offset + static_cast<int>(i)}] |= 0xFF;
            }
        return bits;
    };
    Bits chosen;
    std::vector<Bits> chosenByLine;
    for (const FilterLine& line : lines)
    {
        chosenByLine.push_back(choose(line));
        for (const auto& byte : chosenByLine.back())
            chosen[byte.first] |= byte.second;
    }
    const auto ecuByte = [&ecu](const Byte& at) {
        return static_cast<unsigned>(ecu.getRawData(at.first, at.second));
    };
    const auto inPages = [](const Byte& at) {
        for (const auto& page : kPages)
            if (page.first == at.first)
                return at.second >= 0 && at.second < page.second;
        return false;
    };
    if (built)
        for (const ConfigDataPos& pos : manager.getUploadData())
        {
            const unsigned written = creator.m_model.getRawData(pos.pageNo, pos.pageOffset);
            const unsigned held = ecuByte({pos.pageNo, pos.pageOffset});
            const auto it = chosen.find({pos.pageNo, pos.pageOffset});
            const unsigned bits = it == chosen.end() ? 0 : it->second;
            if (((written ^ held) & ~bits) != 0)
            {
                char detail[160];
                snprintf(detail, sizeof detail,
                         "page %d byte %d written %02X over the ECU's %02X, the filter chooses the bits %02X "
                         "(the file's header names %s)",
                         pos.pageNo, pos.pageOffset, written, held, bits, placeable ? "1.4.0" : "another");
                fault("a bit the filter does not choose is written", detail);
            }
        }
    if (result == FirmwareConfigManager::FILTER_REFUSED)
        return 0;
    checkTold(loader);

    // The bytes the file gives, by whatever line, and the value of each that one plain line alone gives:
    // a page line's byte, a header value's line of one cell, a row of eight cells of table h0 or h1.
    std::map<Byte, std::vector<unsigned>> given;
    for (const PageLine& page : text.pages)
        if (placeable)
            for (size_t i = 0; i < page.bytes.size(); ++i)
                given[{page.page, page.offset + static_cast<int>(i)}].push_back(page.bytes[i]);
    const auto cell = [](const std::string& text) {
        return isHex(text, 2) ? static_cast<unsigned>(std::stoul(text, nullptr, 16)) : 0x100u;
    };
    for (const ConfigText::Named& line : text.named)
    {
        if (const auto named = header.find(line.key); named != header.end())
            given[named->second].push_back(line.cells.size() == 1 ? cell(line.cells[0]) : 0x100u);
        const std::string table = hTableOf(line.key);
        const Symbol* symbol = table.empty() || !description ? nullptr : description->getSymbol(table);
        if (symbol == nullptr)
            continue;
        for (int i = 0; i < symbol->pageBytes(); ++i)
            given[{symbol->m_pageNo, symbol->m_offset + i}].push_back(
                line.cells.size() == size_t(symbol->pageBytes()) ? cell(line.cells[size_t(i)]) : 0x100u);
    }
    // What the upload writes: every chosen bit one line alone gives and the ECU holds otherwise, as the
    // line gives it, unless the upload is refused with its reason.
    if (text.plain && !manager.isConfigRefused())
        for (const auto& byte : given)
        {
            const auto bits = chosen.find(byte.first);
            if (bits == chosen.end() || byte.second.size() != 1 || byte.second[0] > 0xFF ||
                !inPages(byte.first))
                continue;
            const unsigned value = byte.second[0], held = ecuByte(byte.first);
            if ((bits->second & (value ^ held)) == 0)
                continue;
            char detail[200];
            const auto describe = [&](const char* what, unsigned written) {
                snprintf(
                    detail, sizeof detail,
                    "page %d byte %d: the file gives %02X, the ECU holds %02X, the filter chooses the bits "
                    "%02X, %s %02X",
                    byte.first.first, byte.first.second, value, held, bits->second, what, written);
                return std::string(detail);
            };
            if (result == FirmwareConfigManager::FILTER_ALL_KEYS_MISSING)
                fault("a filter that chooses bits the file gives is told as keeping nothing",
                      describe("", 0));
            bool found = false;
            for (const ConfigDataPos& pos : manager.getUploadData())
                found = found || (pos.pageNo == byte.first.first && pos.pageOffset == byte.first.second);
            const unsigned written = creator.m_model.getRawData(byte.first.first, byte.first.second);
            if (!built || !found)
                fault("a chosen bit the file gives is not written",
                      describe("nothing written, the image", written));
            if (((written ^ value) & bits->second) != 0)
                fault("a chosen bit is written otherwise than the file gives it",
                      describe("written", written));
        }

    // The filter's lines that name nothing: told by number and as written, in order; comments among
    // them, a key that chooses bits the file gives never.
    const wxArrayString& told = manager.getFilterLinesNamingNothing();
    size_t next = 0;
    for (size_t n = 0; n < lines.size(); ++n)
    {
        const FilterLine& line = lines[n];
        const std::string start = "line " + std::to_string(line.number) + ": \"" + shown(line.text) + "\"";
        const bool isTold =
            next < told.size() && told[next].ToStdString(wxConvUTF8).compare(0, start.size(), start) == 0;
        if ((line.comment || line.key.empty()) && !isTold)
            fault("a comment line or a line of no name of the filter is not told", start);
        if (!line.comment && givenKeys.count(line.key) != 0 && isTold)
            fault("a filter line naming a page line the file gives is told as naming nothing", start);
        bool gives = false;
        for (const auto& byte : chosenByLine[n])
            gives = gives || given.count(byte.first) != 0;
        if (gives && isTold && text.plain)
            fault("a filter line whose key chooses bits the file gives is told as naming nothing", start);
        next += isTold ? 1 : 0;
    }
    if (next != told.size())
        fault("a told filter line is no line of the filter, or out of its order",
              told[next].ToStdString(wxConvUTF8));
    return 0;
}
