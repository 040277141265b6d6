// Feeds arbitrary bytes to the symbolic EEPROM configuration reader over a small firmware layout of
// nested structures, arrays and 1-, 2- and 4-byte members, one of them reaching beyond the image.
// The property, judged over the text's own lines: every line after the header that is not blank and not a
// comment (a "#" line without "=") is either refused with its line number, or read as this harness reads
// it (name and value parted at the first "=", blanks around them and around the items no part of them)
// onto the image, the last line of a field giving its bytes. It stops on a line passed over without a word.
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"
#include "projects/QuorCfg2Loader.h"

#include <wx/tokenzr.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace {
const EepromLayout& layout()
{
    static EepromLayout built;
    static bool ready = false;
    if (!ready)
    {
        built.readText("struct ign_t { uint8_t a; uint16_t dwell; uint32_t mask; uint8_t table[3]; };\n"
                       "struct inj_t { uint16_t pw[2]; };\n"
                       "struct config_t { uint8_t version; struct ign_t ign; struct inj_t inj[2]; };\n"
                       "struct tail_t { uint32_t x; };\n"
                       "extern struct config_t config;\nextern struct config_t two[2];\n"
                       "extern struct tail_t tail;\n",
                       "  0x00810000  config\n  0x00810100  two\n  0x00810ffe  tail\n");
        ready = true;
    }
    return built;
}

wxString trimmed(wxString text)
{
    text.Trim(true).Trim(false);
    return text;
}

/// One item as the format gives it: hexadecimal, an optional "0x", at most 8 digits, within `size` bytes.
bool hexItem(wxString text, int size, unsigned long& value)
{
    text = trimmed(text);
    if (text.Lower().StartsWith("0x"))
        text = text.Mid(2);
    if (text.empty() || text.length() > 8)
        return false;
    for (wxUniChar c : text)
        if (!wxIsxdigit(c))
            return false;
    if (!text.ToULong(&value, 16))
        return false;
    return size >= 4 || (value >> (8 * size)) == 0;
}

/// The values of a line this harness reads whole onto a field inside the image; false for any other line.
bool readWhole(const wxString& line, const EepromField*& field, std::vector<unsigned long>& values)
{
    const int equals = line.Find('=');
    if (equals == wxNOT_FOUND)
        return false;
    const wxString name = trimmed(line.Left(size_t(equals)));
    const wxString value = trimmed(line.Mid(size_t(equals) + 1));
    field = layout().find(name);
    if (name.empty() || value.empty() || !field || field->offset < 0 ||
        field->end() > long(EepromImage::Bytes))
        return false;
    std::vector<wxString> items;
    if (field->isArray || value.Contains(","))
    {
        wxString current;
        for (wxUniChar c : value)
        {
            if (c == ',')
            {
                items.push_back(current);
                current.clear();
            }
            else
                current += c;
        }
        if (!current.empty())
            items.push_back(current);
    }
    else
        items.push_back(value);
    if (int(items.size()) != field->count)
        return false;
    values.assign(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i)
        if (!hexItem(items[i], field->size, values[i]))
            return false;
    return true;
}

/// The reader's text as it decodes its input.
wxString decoded(const std::string& bytes)
{
    wxString text = TextChars::fromUtf8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    if (text.StartsWith(wxString(wxUniChar(0xFEFF))))
        text = text.Mid(1);
    return text;
}

void judge(const std::string& bytes, const QuorCfg2Loader& loader)
{
    std::set<int> told;
    for (const QuorCfg2Loader::Refusal& refusal : loader.refusals())
    {
        // A header refused ends the load before any variable line.
        if (refusal.message == "ConfigVersion not found" || refusal.message.StartsWith("version mismatch"))
            return;
        told.insert(refusal.line);
    }
    // Per byte: what the last line naming it gives, and whether that line was read whole and not refused
    // (a refused line may still have set its good items).
    std::vector<int> expected(EepromImage::Bytes, -1);
    bool headerDone = false;
    int number = 0;
    wxStringTokenizer lines(decoded(bytes), "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens())
    {
        const wxString raw = lines.GetNextToken();
        if (!lines.HasMoreTokens() && raw.empty())
            break;
        ++number;
        const wxString line = trimmed(raw);
        if (!headerDone && line.StartsWith("#"))
            continue;
        headerDone = true;
        if (line.empty() || (line.StartsWith("#") && !line.Contains("=")))
            continue;
        const EepromField* field = nullptr;
        std::vector<unsigned long> values;
        const bool whole = readWhole(line, field, values);
        if (!whole && !told.count(number))
            abort(); // passed over without a word
        if (field)
        {
            const bool wholeAndUntold = whole && !told.count(number);
            for (long at = field->offset; at < field->end() && at < long(EepromImage::Bytes); ++at)
            {
                if (at < 0)
                    continue;
                const size_t item = size_t(at - field->offset) / size_t(field->size);
                const int shift = 8 * (field->size - 1 - int(at - field->offset) % field->size);
                expected[size_t(at)] = wholeAndUntold ? int((values[item] >> shift) & 0xff) : -1;
            }
        }
    }
    const auto& image = loader.getEepromBuffer();
    for (size_t at = 0; at < EepromImage::Bytes; ++at)
        if (expected[at] >= 0 && (image[at] != expected[at] || !loader.writtenBytes()[at]))
            abort(); // read as another value than the line gives
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    layout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    QuorCfg2Loader loader("", "", false);
    loader.loadText(text, &layout());
    judge(text, loader);
    return 0;
}
