// The [Constants], output-channel, data-stream, [SymbolAlias], [VEZA], [SRAM], [Datalog] and [UserData]
// handlers of the description parser.
#include "common/Logger.h"
#include "data/symbols/Symbol.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"

#include <algorithm>
#include <memory>

namespace {
// Accepts digits with an optional leading minus, but not a minus alone. lookupOffset takes a text
// refused here as the name of a constant.
bool isDecimalText(const wxString& text, long& value)
{
    if (text.empty() || text.length() > 12)
        return false;
    for (size_t i = 0; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        if (!(c >= '0' && c <= '9') && !(i == 0 && c == '-' && text.length() > 1))
            return false;
    }
    return text.ToLong(&value);
}

// Digits at `pos`; false when none. `ok` is false when they do not fit an int.
bool takeDigits(const wxString& text, size_t& pos, long& value, bool& ok)
{
    const size_t start = pos;
    while (pos < text.length() && text[pos] >= '0' && text[pos] <= '9')
        ++pos;
    if (pos == start)
        return false;
    // Digits that are too large still count as found and pos moves past them, so the caller can go
    // on and choose its own error text. When there are no digits, value and ok keep what the
    // caller put in.
    ok = pos - start <= 10 && text.Mid(start, pos - start).ToLong(&value) && value <= 0x7FFFFFFF;
    return true;
}
} // namespace

void K7iniParser::parseTypeSpec(Symbol* symbol, const wxString& type)
{
    // Looks for the first U, S or F followed by a known two-digit size and skips other text before
    // it; the bound leaves room for both digits.
    for (size_t i = 0; i + 2 < type.length(); ++i)
    {
        const wxUniChar kind = type[i];
        if (kind != 'U' && kind != 'S' && kind != 'F')
            continue;
        const wxString digits = type.Mid(i + 1, 2);
        int size = 0;
        if (digits == "08")
            size = 1;
        else if (digits == "16")
            size = 2;
        else if (digits == "24")
            size = 3;
        else if (digits == "32")
            size = 4;
        if (size == 0)
            continue;
        // The image keeps a float in four bytes, and no narrower float has an encoding here: such a field
        // would be written over its neighbours' bytes, so it is refused like an unknown type.
        if (kind == 'F' && size != 4)
            break;
        // U16 gives false, 2, false; S08 gives true, 1, false; F32 gives true, 4, true.
        symbol->setType(kind != 'U', size, kind == 'F');
        return;
    }
    throw ParserException("Type field error!", m_lineNumber);
}

// Reads an optional "X:" or "Y:" and then one or two sizes: "Y: 16 x 8" loses its blanks, becomes
// "Y:16x8" and yields xOrder false, 16 and 8. The type must have been parsed before, because the
// byte limit below uses the element size.
void K7iniParser::parseArraySpec(Symbol* symbol, const wxString& shapeText)
{
    wxString shape;
    for (wxUniChar c : shapeText)
        if (c != ' ' && c != '\t')
            shape += c;
    size_t pos = 0;
    bool xOrder = true;
    if (shape.length() >= 2 && shape[1] == ':' &&
        (shape[0] == 'X' || shape[0] == 'x' || shape[0] == 'Y' || shape[0] == 'y'))
    {
        // The order letter must be a capital, while the separator between the sizes may be written
        // either way.
        if (shape[0] == 'x' || shape[0] == 'y')
            throw ParserException("Array xOrder error!", m_lineNumber);
        xOrder = shape[0] == 'X';
        pos = 2;
    }
    long first = 0;
    bool ok = true;
    if (!takeDigits(shape, pos, first, ok))
        throw ParserException("Array Shape error!", m_lineNumber);
    long second = 0;
    bool two = false;
    if (pos + 1 < shape.length() && (shape[pos] == 'x' || shape[pos] == 'X') && shape[pos + 1] >= '0' &&
        shape[pos + 1] <= '9')
    {
        ++pos;
        bool ok2 = true;
        takeDigits(shape, pos, second, ok2);
        // An overflow of the first size is reported only here or in the branch below, once it is
        // known whether a second size follows, since the message depends on that.
        if (!ok)
            throw ParserException("Array size 1 error!", m_lineNumber);
        if (!ok2)
            throw ParserException("Array size 2 error!", m_lineNumber);
        two = true;
    }
    else if (!ok)
        throw ParserException("Array size error!", m_lineNumber);
    // A single size is treated as one row, so the byte check and setArray work the same for both
    // forms.
    const long rows = two ? second : 1;
    // A page holds at most MaxSymbolBytes bytes; a larger shape is a broken line, not a table.
    if (first * rows * symbol->m_sizeOf > MaxSymbolBytes)
        throw ParserException(two ? "Array size 1 error!" : "Array size error!", m_lineNumber);
    symbol->setArray(xOrder, two ? 2 : 1, int(first), int(rows));
}

void K7iniParser::parseBitSpec(Symbol* symbol, const Tokenizer& tok)
{
    // The range is "lo:hi" with an optional offset: "4:7+1" gives lo 4, hi 7 and offset 1, and
    // "4:7" leaves the offset at 0. The form is checked first and the size of the numbers
    // afterwards.
    const wxString range = tok[4];
    size_t pos = 0;
    long lo = 0, hi = 0, ofs = 0;
    bool okLo = true, okHi = true, okOfs = true;
    if (!takeDigits(range, pos, lo, okLo) || pos >= range.length() || range[pos] != ':')
        throw ParserException("BitField error!", m_lineNumber);
    ++pos;
    if (!takeDigits(range, pos, hi, okHi))
        throw ParserException("BitField error!", m_lineNumber);
    if (pos < range.length() && range[pos] == '+')
        ++pos;
    takeDigits(range, pos, ofs, okOfs);
    if (!okLo)
        throw ParserException("loBit value error!", m_lineNumber);
    if (!okHi)
        throw ParserException("hiBit value error!", m_lineNumber);
    if (!okOfs)
        throw ParserException("offsBit value error!", m_lineNumber);
    // Bits beyond a 4-byte value cannot exist.
    if (hi > 31 || lo > hi)
        throw ParserException("BitField error!", m_lineNumber);
    wxArrayString names;
    // The tokens behind the range are option names up to the first brace expression, which becomes
    // the condition and ends the list.
    for (size_t i = 5; i < tok.count(); ++i)
    {
        if (tok.isType(i, Token::TT_BRACE))
        {
            symbol->m_condition = tok[unsigned(i)];
            break;
        }
        names.Add(tok[unsigned(i)]);
    }
    symbol->setBit(int(lo), int(hi), int(ofs), names);
}

// Takes a number from 0 to MaxOffset, or the name of a constant read earlier, whose offset is
// reused so that both share the same place. The named constant therefore has to stand above the
// line that uses it.
int K7iniParser::lookupOffset(const wxString& text)
{
    long value = -1;
    if (isDecimalText(text, value))
    {
        if (value < 0 || value > MaxOffset)
            throw ParserException("Offset error!", m_lineNumber);
        return int(value);
    }
    if (Symbol* earlier = m_priv->m_configData->getSymbol(text))
        return earlier->getOffset();
    // Neither a number nor an earlier constant: the constant has no place in its page.
    throw ParserException("Offset error!", m_lineNumber);
}

void K7iniParser::setFormatFrom(Symbol* symbol, const Tokenizer& tok, size_t first)
{
    // Uses five tokens in a row starting at first, the last of them as an integer.
    symbol->setFormat(tok.value(first), tok.value(first + 1), tok.value(first + 2), tok.value(first + 3),
                      tok.intValue(first + 4));
}

void K7iniParser::parseConstants(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    if (tok[0] == "page")
    {
        // The page stays current for the constants that follow. -1 means that no byte is used yet,
        // so the highest used offset plus one is the number of bytes needed.
        m_priv->m_page = tok.intValue(1);
        data->m_maxUsedPageOffsets[m_priv->m_page] = -1;
        return;
    }
    const wxString kind = tok[1];
    // The count is tested first, so the type of token 1 is asked for only when that token exists.
    const bool isExpr = tok.count() >= 2 && tok.isType(1, Token::TT_BRACE);
    if (kind != "scalar" && kind != "array" && kind != "bits" && !isExpr)
        return;
    if (tok.isType(0, Token::TT_HASH))
        return;
    // The parse calls below can throw; the unique_ptr then frees the half-built symbol.
    auto symbol = std::make_unique<Symbol>();
    const wxString name = tok[0];
    long long last = -1;
    if (isExpr)
    {
        symbol->setExpr(name, tok[1]);
        symbol->m_writeExpr = tok[2];
        symbol->m_writeTarget = tok[3];
        symbol->m_units = tok[4];
        symbol->m_const = true;
        // An expression has no bytes in a page. last also stays -1 for it, so it does not raise
        // the page's highest offset.
        symbol->m_pageNo = -1;
        symbol->m_offset = -1;
        symbol->setFormat(0, 1, 0, 0, tok.count() > 5 ? tok.intValue(5) : 0);
    }
    else if (kind == "bits")
    {
        symbol->setBasic(name, wxString(), true, m_priv->m_page, lookupOffset(tok[3]));
        symbol->m_source = 5;
        parseTypeSpec(symbol.get(), tok[2]);
        parseBitSpec(symbol.get(), tok);
        last = symbol->m_offset;
    }
    else
    {
        const bool array = kind == "array";
        // An array has its shape in token 4, which moves the following text from token 4 to 5 and
        // the format from 5 to 6.
        symbol->setBasic(name, tok[array ? 5 : 4], true, m_priv->m_page, lookupOffset(tok[3]));
        symbol->m_source = 5;
        parseTypeSpec(symbol.get(), tok[2]);
        if (array)
            parseArraySpec(symbol.get(), tok[4]);
        const size_t first = array ? 6 : 5;
        setFormatFrom(symbol.get(), tok, first);
        // Two brace expressions in the first two format places are conversions, the first from raw
        // and the second to raw, and are set on top of the format.
        if (tok.count() >= first + 2 && tok.isType(first, Token::TT_BRACE) &&
            tok.isType(first + 1, Token::TT_BRACE))
        {
            symbol->setExpressionsForTransformations(tok[unsigned(first)], tok[unsigned(first + 1)]);
            Logger::log(LOG_MESSAGE, "-----K7iniParser::parseConstants() - " + name + ", fromRaw: " +
                                         tok[unsigned(first)] + ", toRaw: " + tok[unsigned(first + 1)]);
        }
        // last is the offset of the final byte: 8 x 2 elements of two bytes at offset 10 end at 10
        // + 32 - 1 = 41. Multiplying as long long keeps the product out of int range trouble.
        const long long elements = array ? (long long)symbol->m_shape[0] * symbol->m_shape[1] : 1;
        last = symbol->m_offset + elements * symbol->m_sizeOf - 1;
    }
    auto entry = data->m_maxUsedPageOffsets.find(m_priv->m_page);
    const int known = entry == data->m_maxUsedPageOffsets.end() ? 0 : entry->second;
    data->m_maxUsedPageOffsets[m_priv->m_page] = int(std::max<long long>(known, last));
    // The name has to be looked up before addSymbol, or the new symbol would find itself. A
    // duplicate is reported and still added.
    if (data->getSymbol(name))
        addDuplicateProblem(name);
    data->addSymbol(symbol.release());
}

void K7iniParser::parseOutputChannels(const Tokenizer& tok, bool hidden)
{
    MTConfigData* data = m_priv->m_configData;
    if (tok[0] == "ochGetCommand")
    {
        data->m_realtimeReadCommand = tok[1];
        return;
    }
    if (tok.isType(0, Token::TT_HASH))
        return;
    auto symbol = std::make_unique<Symbol>();
    const wxString name = tok[0];
    if (tok.count() >= 2 && tok.isType(1, Token::TT_BRACE))
    {
        symbol->setExpr(name, tok[1]);
        symbol->m_channelText1 = tok[2];
        symbol->m_channelText2 = tok[3];
        symbol->m_hidden = hidden;
    }
    else if (tok[1] == "scalar")
    {
        // Unlike in parseConstants, the offset is read as a number only, and names of earlier
        // symbols are not resolved.
        const int offset = tok.intValue(3);
        if (offset < 0 || offset > MaxOffset)
            throw ParserException("Offset error!", m_lineNumber);
        symbol->setBasic(name, tok[4], false, m_priv->m_page, offset);
        symbol->m_source = 1;
        parseTypeSpec(symbol.get(), tok[2]);
        setFormatFrom(symbol.get(), tok, 5);
        symbol->m_channelText1 = tok[7];
        symbol->m_channelText2 = tok[8];
        symbol->m_hidden = hidden;
        // Tracks the last byte the channels reach: a two-byte channel at offset 20 gives 21.
        // parseTypeSpec must run before this, because it determines the size.
        data->maxUsedRealtimeOffset = std::max(data->maxUsedRealtimeOffset, offset + symbol->m_sizeOf - 1);
    }
    else
        return;
    if (data->getSymbol(name))
        addDuplicateProblem(name);
    const wxString& section = m_priv->m_section;
    // The section decides the final source value, for expressions as well as scalars, so this has
    // to follow the branches above that set it to 1.
    if (section == "GPSData")
    {
        symbol->m_source = 32;
        symbol->m_group = data->getGroup("GPSData");
    }
    else if (section == "AIMData")
    {
        symbol->m_source = 145;
        symbol->m_group = data->getGroup("AIMData");
        symbol->m_aimValue = tok.count() > 7 ? tok.intValue(7) : 0;
    }
    else if (section == "VEZAData")
        symbol->m_source = 0;
    data->addSymbol(symbol.release());
}

// Adds a full copy of an existing symbol under the second name. The original has to be known
// already; otherwise, or with an empty alias, the line is ignored.
void K7iniParser::parseSymbolAlias(const Tokenizer& tok)
{
    MTConfigData* data = m_priv->m_configData;
    Symbol* original = data->getSymbol(tok[0]);
    if (!original || tok[1].empty())
        return;
    const wxString alias = tok[1];
    Symbol* copy = new Symbol(*original);
    copy->setName(alias);
    data->addSymbol(copy);
    // The copy may have replaced a symbol in place, so look the original up again.
    if (Symbol* again = data->getSymbol(tok[0]))
        again->m_alias = alias;
}

// Drops the size line and treats the rest as visible output channels. The AIM and GPS handlers
// share this path, and parseOutputChannels tells them apart by the current section name.
void K7iniParser::parseVEZAData(const Tokenizer& tok)
{
    if (tok[1] == "size")
        return;
    parseOutputChannels(tok, false);
}

void K7iniParser::parseAIMData(const Tokenizer& tok)
{
    parseVEZAData(tok);
}

void K7iniParser::parseGPSData(const Tokenizer& tok)
{
    parseVEZAData(tok);
}

void K7iniParser::parseVEZADescriptor(const Tokenizer& tok)
{
    VEZADescriptor& layout = m_priv->m_configData->m_vezaDescriptor;
    const wxString keyword = tok[0];
    if (keyword.CmpNoCase("realtime_page") == 0)
        layout.addRealTimePage(tok[1], tok[2]);
    else if (keyword.CmpNoCase("burnCommand") == 0)
        layout.m_burnCommand = tok[1];
    else if (keyword.CmpNoCase("page") == 0 || keyword.CmpNoCase("page_eeprom") == 0)
    {
        // A page_eeprom line has one token fewer than a page line. Its third argument is passed
        // empty, and the following tokens move up by one: the table names start at token 4 instead
        // of 5.
        const bool eeprom = keyword.CmpNoCase("page_eeprom") == 0;
        const int pageId = tok.intValue(1);
        layout.addPage(pageId, tok[2], eeprom ? wxString() : tok[3], tok[eeprom ? 3 : 4], eeprom ? 1 : 0);
        for (size_t i = eeprom ? 4 : 5; i < tok.count(); ++i)
            layout.addVEZATableToPage(pageId, tok[unsigned(i)]);
    }
    else if (keyword.CmpNoCase("veza_table") == 0)
        layout.addVEZATable(tok[1], tok.intValue(2), tok.intValue(3), tok[4]);
    else if (keyword.CmpNoCase("veza_config") == 0)
        layout.addVEZAConfig(tok[1], tok.intValue(2), tok.intValue(3), tok[4]);
    else if (keyword.CmpNoCase("qd_2_ecu_id") == 0)
        layout.addQd2EcuId(tok.intValue(1), tok.intValue(2));
}

// Keywords must match in exact case here, unlike in parseVEZADescriptor. A repeated plain setting
// overwrites the earlier value, whereas each rtStruct line appends another entry.
void K7iniParser::parseSramSection(const Tokenizer& tok)
{
    SramSection& sram = m_priv->m_configData->m_sramSection;
    const wxString keyword = tok[0];
    if (keyword == "readRealtimeEnabled")
        sram.readRealtimeEnabled = tok.count() > 1 && tok.intValue(1) != 0;
    else if (keyword == "maxVezaPacketLength")
        sram.maxVezaPacketLength = tok.intValue(1);
    else if (keyword == "maxReadSramLength")
        sram.maxReadSramLength = tok.intValue(1);
    else if (keyword == "maxReadSramTryCunt")
        sram.maxReadSramTryCunt = tok.intValue(1);
    else if (keyword == "rtStruct")
    {
        SramRealtimeStruct entry;
        entry.name = tok[1];
        entry.refreshRate = tok.intValue(2);
        sram.realtimeStructs.push_back(entry);
    }
}

void K7iniParser::parseDatalog(const Tokenizer& tok)
{
    // Lines with another keyword are ignored.
    if (tok[0] == "entry")
        m_priv->m_configData->addDataLogEntry(tok[1], tok[2], tok[3], tok[4]);
}

void K7iniParser::parseUserData(const Tokenizer& tok)
{
    // Each line adds an entry in reading order, even for a name that is already present, and the
    // bytes are kept as text.
    UserDataDesc entry;
    entry.m_symbolName = tok[0];
    entry.m_bytes = tok[1];
    m_priv->m_configData->m_userData.push_back(entry);
}
