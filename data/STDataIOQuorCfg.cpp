// Configuration text writer.
#include "data/STDataIOQuorCfg.h"
#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"

#include <wx/mstream.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
// The one table name for which appendLines may turn on the lambda conversion; it is compared with
// the symbol's whole name.
const char* const LAMBDA_TABLE = "l";
}

// Computes 65535 / (value + 73) - 200, truncated towards zero, and keeps the low byte. For example
// 127 gives 127.675 and is written as 127, while 255 gives about -0.2 and becomes 0. The divisor
// runs from 73 to 328, so it cannot be zero.
unsigned char STDataIOQuorCfg::convertLambda(unsigned char value)
{
    const double v = value + 73.0;
    const double r = (65535.0 - v * 200.0) / v;
    return static_cast<unsigned char>(static_cast<int16_t>(static_cast<int>(r)) & 0xFF);
}

wxString STDataIOQuorCfg::scalarName(const wxString& name) const
{
    // Header-array elements carry a hexadecimal index; from 16 on the file uses one letter (G, H ...).
    const int open = name.Find('[');
    // Searched from the end, so the text between the first '[' and the last ']' is taken as the
    // index.
    const int close = name.Find(']', true);
    if (open == wxNOT_FOUND || close == wxNOT_FOUND || close < open)
        return name;
    const wxString digits = name.Mid(open + 1, close - open - 1);
    long index = 0;
    // An index that is not hexadecimal leaves the name as it is, and one up to 15 already is a
    // single digit.
    if (!Math::hex2int(digits, index) || index <= 15)
        return name;
    // Adding 55 continues the hexadecimal digits past F: "[10]" reads as 16, 16 + 55 is 71, the
    // letter G, so the name ends in "[G]". Text after the bracket is kept.
    return name.Left(open) + wxString::Format("[%c]", static_cast<int>(index + 55)) + name.Mid(close + 1);
}

wxString STDataIOQuorCfg::rowText(const Symbol& symbol, int row, bool lambda) const
{
    // Each element is written as its own bytes, most significant first, so a 16-bit or signed table is
    // the image the ECU holds and reads back byte for byte; only a U08 table knows the lambda conversion.
    const int size = symbol.elementSize();
    const bool convert = lambda && symbol.isByteArray();
    wxString text;
    for (int col = 0; col < symbol.m_shape[0]; ++col)
    {
        // Rows lie one after another in the page, m_shape[0] elements each. With 16 columns of 2
        // bytes, row 1, column 3 starts (16 + 3) * 2 = 38 bytes past m_offset.
        const int element = symbol.m_offset + (row * symbol.m_shape[0] + col) * size;
        for (int i = 0; i < size; ++i)
        {
            unsigned char value = m_model->getRawData(symbol.m_pageNo, element + i);
            if (convert)
                value = convertLambda(value);
            // Every byte but the first of the row gets a space before it, so the line has no
            // trailing space.
            if (col || i)
                text += " ";
            text += wxString::Format("%02X", value);
        }
    }
    return text;
}

wxString STDataIOQuorCfg::pageLineName(int page, int offset)
{
    // The page is written in decimal and the offset in hexadecimal: page 2, offset 26 gives
    // "page2[1A]".
    return wxString::Format("page%d[%X]", page, offset);
}

void STDataIOQuorCfg::appendPageLines(wxArrayString& lines, SymbolMgr& symbols,
                                      const std::map<int, std::vector<bool>>& covered)
{
    // Every byte of a constant of the description that no named line holds: the named lines are those
    // of the firmware's header and of the tables the format names; a description without them (or
    // with few of them) still keeps each item of its pages, byte for byte.
    std::map<int, std::set<int>> bytes;
    for (auto& entry : symbols.getTheSymbolOrder())
    {
        if (!entry.second)
            continue;
        for (const Symbol* symbol : *entry.second)
        {
            // Only constants with a place in a page count: a symbol with an expression or a
            // negative offset has no bytes of its own to write here.
            if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0)
                continue;
            const long count = symbol->pageBytes();
            auto page = covered.find(symbol->m_pageNo);
            for (long i = 0; i < count; ++i)
            {
                const int offset = symbol->m_offset + static_cast<int>(i);
                // An offset past the end of the page's vector was never marked, so it counts as
                // not covered.
                if (page != covered.end() && offset < static_cast<int>(page->second.size()) &&
                    page->second[size_t(offset)])
                    continue;
                // The set keeps offsets sorted, which the run building below relies on, and holds
                // a byte shared by several constants once.
                bytes[symbol->m_pageNo].insert(offset);
            }
        }
    }
    for (const auto& page : bytes)
    {
        // Runs of neighbouring bytes, at most PageLineBytes a line.
        int start = -1, last = -1;
        wxString line;
        // Does nothing while no run is open (start is -1), so it can be called at any point.
        auto flush = [&]() {
            if (start >= 0)
                lines.Add(pageLineName(page.first, start) + "=" + line + "\n");
            start = -1;
            line.clear();
        };
        for (int offset : page.second)
        {
            // A gap or a full line closes the run: offsets 4, 5, 6 and 9 give one line at [4] with
            // three bytes and another at [9] with one.
            if (start >= 0 && (offset != last + 1 || offset - start >= PageLineBytes))
                flush();
            if (start < 0)
                start = offset;
            else
                line += " ";
            line += wxString::Format("%02X", m_model->getRawData(page.first, offset));
            last = offset;
        }
        // Writes the page's last run, which no later offset would close.
        flush();
    }
}

// Writes the header, the scalars, the tables with their axes, the EEPROM area and last the page
// lines. Each named item marks its bytes in `covered`, so a new kind of named line must do the
// same or its bytes are written twice.
void STDataIOQuorCfg::appendLines(wxArrayString& lines, const wxString& header, const SymbolArray& scalars,
                                  SymbolMgr* symbols)
{
    std::map<int, std::vector<bool>> covered;
    const auto cover = [&covered](int page, int offset, long count) {
        std::vector<bool>& bytes = covered[page];
        for (long i = 0; i < count; ++i)
        {
            const size_t at = size_t(offset) + size_t(i);
            if (bytes.size() <= at)
                bytes.resize(at + 1, false);
            bytes[at] = true;
        }
    };
    const auto coverSymbol = [&cover](const Symbol& symbol) {
        // A dimension of 0 counts as 1, so a symbol without a shape still covers one element.
        cover(symbol.m_pageNo, symbol.m_offset,
              static_cast<long>(std::max(1, symbol.m_shape[0])) * std::max(1, symbol.m_shape[1]) *
                  symbol.elementSize());
    };
    lines.Add(header + "\n");
    for (Symbol* scalar : scalars)
        if (scalar)
        {
            lines.Add(scalarName(scalar->getName()) +
                      wxString::Format("=%02X\n", m_model->getRawData(*scalar)));
            // A negative offset would turn into a huge index in `cover`. Only the first byte is
            // marked; further bytes of a wider scalar are left to appendPageLines.
            if (scalar->m_offset >= 0)
                cover(scalar->m_pageNo, scalar->m_offset, 1);
        }
    // Without a symbol manager the text ends after the header and the scalars.
    if (!symbols)
        return;
    SymbolTable& tables = symbols->getConfigTableSymbols();
    for (Symbol* table : symbols->getConfigTableSymbolsInOrder())
    {
        // Axes get no rows of their own in this loop; those named after a table follow it below.
        if (!table || table->isQuorCfgArrayAxis())
            continue;
        const wxString name = table->getName();
        const bool lambda = !m_rawLambda && name == LAMBDA_TABLE;
        wxString letter;
        long special = 0;
        const bool isSpecial = table->isPecialArray(name, letter, special);
        for (int row = 0; row < table->m_shape[1]; ++row)
        {
            const wxString prefix = isSpecial ? letter + wxString::Format("[%1lX]=", special)
                                              : name + wxString::Format("[%1X]=", row);
            lines.Add(prefix + rowText(*table, row, lambda) + "\n");
        }
        coverSymbol(*table);
        // The axes are looked up by name: for table "l", the symbol "l_r" is written as "l[r]="
        // and "l_k" as "l[k]=". A missing one is skipped, and axis bytes are never lambda
        // converted.
        for (const char* axis : {"r", "k"})
        {
            auto it = tables.find(name + "_" + axis);
            if (it == tables.end() || !it->second)
                continue;
            lines.Add(name + "[" + axis + "]=" + rowText(*it->second, 0, false) + "\n");
            coverSymbol(*it->second);
        }
    }
    if (Symbol* eeprom = symbols->getSymbol("eeprom_area"))
    {
        wxString line = "eeprom_area[0]=";
        const long count = static_cast<long>(eeprom->m_shape[0]) * eeprom->m_shape[1] * eeprom->elementSize();
        for (long i = 0; i < count; ++i)
            line += wxString::Format(
                "%02X ", m_model->getRawData(eeprom->m_pageNo, eeprom->m_offset + static_cast<int>(i)));
        lines.Add(line + "\n");
        cover(eeprom->m_pageNo, eeprom->m_offset, count);
    }
    // Has to come last, when `covered` holds the bytes of every named line.
    appendPageLines(lines, *symbols, covered);
}

bool STDataIOQuorCfg::writeStringToStream(const wxString& text, wxOutputStream& out, const wxMBConv& conv)
{
    const wxCharBuffer bytes = text.mb_str(conv);
    // A failed conversion shows as no data or as zero bytes from a text that is not empty; an
    // empty text is valid and writes nothing.
    if (!bytes.data() || (bytes.length() == 0 && !text.empty()))
        return false;
    out.Write(bytes.data(), bytes.length());
    return out.LastWrite() == bytes.length();
}

bool STDataIOQuorCfg::saveTo(const wxString& header, const SymbolArray& scalars, SymbolMgr* symbols,
                             wxOutputStream& out, bool rawLambda)
{
    Logger::log(LOG_MESSAGE, "STDataIOQuorCfg::saveTo() - stream");
    // Must be set before appendLines, which reads it to decide on the lambda conversion.
    m_rawLambda = rawLambda;
    wxArrayString lines;
    appendLines(lines, header, scalars, symbols);
    bool ok = true;
    // The write stands before `&& ok`, so after a failure the remaining lines are still written
    // while the result stays false.
    for (const wxString& line : lines)
        ok = writeStringToStream(line, out, wxConvUTF8) && ok;
    return ok;
}

// Builds the whole text in memory first, so a line that cannot be converted returns false before
// the target file is touched. On failure m_error holds the reason.
bool STDataIOQuorCfg::saveTo(const wxString& header, const SymbolArray& scalars, SymbolMgr* symbols,
                             const wxString& fileName, bool rawLambda)
{
    Logger::log(LOG_MESSAGE, "STDataIOQuorCfg::saveTo() - " + fileName);
    m_error.clear();
    wxMemoryOutputStream buffer;
    if (!saveTo(header, scalars, symbols, buffer, rawLambda))
    {
        m_error = "a line of the configuration cannot be written as text";
        Logger::log(LOG_ERROR, "stream error!!!!! " + fileName + " - text not convertible");
        return false;
    }
    std::string bytes(buffer.GetLength(), '\0');
    buffer.CopyTo(&bytes[0], bytes.size());
    if (!AtomicFile::write(fileName, bytes, &m_error))
    {
        Logger::log(LOG_ERROR, "stream error!!!!! " + fileName + " - " + m_error);
        return false;
    }
    return true;
}
