#include "firmware/config/FirmwareConfigParser.h"

#include "common/Math.h"
#include "common/StringHelper.h"
#include "firmware/config/FirmwareConfigData.h"
#include "parsers/ParserUtil.h"

#include <wx/filename.h>
#include <wx/regex.h>

namespace {
// What parts the cells of every kind of line: an editor may put tabs where the writer puts spaces, and a
// file of Windows line ends keeps a CR after the last cell.
const char* const Blanks = " \t\r";

// A hexadecimal value as the format writes it: one to eight digits.
bool readHex(const wxString& text, long& value)
{
    return !text.empty() && text.length() <= 8 && Math::hex2int(text, value);
}

wxRegEx& versionPattern(bool threeParts)
{
    static wxRegEx three("Version:.*([0-9]+\\.[0-9]+\\.[0-9]+)", wxRE_ADVANCED | wxRE_ICASE);
    static wxRegEx two("Version:.*([0-9]+\\.[0-9]+)", wxRE_ADVANCED | wxRE_ICASE);
    return threeParts ? three : two;
}

/// Why the reader could not take the file: its size, when that is what refused it, for a file refused as
/// unreadable would send the user looking for a fault of its lines.
wxString unreadable(const wxString& path)
{
    const wxULongLong size = wxFileName::GetSize(path);
    if (size != wxInvalidSize && size.GetValue() > ParserBase::MaxFileBytes)
        return wxString::Format("larger than the %zu MiB a configuration file may be",
                                ParserBase::MaxFileBytes >> 20);
    return "cannot be read";
}
} // namespace

FirmwareConfigParser::FirmwareConfigParser(FirmwareConfigData* data) : m_data(data) {}

int FirmwareConfigParser::parse(const wxString& path, bool parseAll)
{
    m_errorsBeforeFile = m_errors.total();
    const int result = ParserBase::parse(path, parseAll);
    if (result == -1)
        m_errors.add(ConfigReadError::UNREADABLE_FILE, path, 0, "no file name");
    else if (result < 0)
        m_errors.add(ConfigReadError::UNREADABLE_FILE, path, 0, unreadable(path));
    // A UTF-16 or UTF-32 text that does not decode (a lone half of a surrogate pair, a last code unit cut
    // short) gives the reader no line at all: taken, the file would load as one without header or lines.
    else if (firstNonTextLine() >= 0)
        m_errors.add(ConfigReadError::BAD_LINE, path, firstNonTextLine() + 1,
                     "holds a code that is no character of its UTF-16 or UTF-32 text");
    if (result >= 0 && m_errors.total() > m_errorsBeforeFile)
        return ERROR_BAD_LINES;
    return result;
}

bool FirmwareConfigParser::parseFiles(const wxArrayString& files)
{
    bool all = true;
    for (const wxString& file : files)
        all = parse(file, true) == 0 && all;
    return all;
}

void FirmwareConfigParser::parseHeaderOnly(const wxString& file)
{
    m_fileName = file;
    if (openFile(file) != 0)
    {
        m_errors.add(ConfigReadError::UNREADABLE_FILE, file, 0, unreadable(file));
        return;
    }
    while (parseNextLine() && m_line.StartsWith("#"))
    {
    }
    closeFile();
}

wxString FirmwareConfigParser::getSymbolName(const wxString& key)
{
    const int open = key.Find('[');
    return open == wxNOT_FOUND ? key : key.Left(static_cast<size_t>(open));
}

void FirmwareConfigParser::report(ConfigReadError::Kind kind, const wxString& text)
{
    m_errors.add(kind, m_fileName, m_lineNumber + 1, text);
}

void FirmwareConfigParser::parseLine()
{
    parseHeader();
    if (m_line.StartsWith("#"))
    {
        wxString text = m_line.Mid(1);
        text.Trim(false);
        const int colon = text.Find(':');
        if (colon == wxNOT_FOUND)
        {
            m_data->m_header[text] = wxString();
            return;
        }
        // The writer puts one space after the colon ("# SerialNumber: v1.1_u482913"); it is no part of the
        // value, which is kept as it is after it (a file without the space reads the same).
        wxString value = text.Mid(static_cast<size_t>(colon) + 1);
        if (value.StartsWith(" "))
            value.erase(0, 1);
        m_data->m_header[text.Left(static_cast<size_t>(colon))] = value;
        return;
    }
    // Blanks part the name from "=" and "=" from the first cell as they part the cells: "name = value" and
    // "name=<TAB>value" read as "name=value". Every other line that is not blank is told with its line,
    // for one passed over would leave its value as it was unsaid, or as the default configuration has it.
    wxString text = m_line;
    text.Trim().Trim(false);
    if (text.empty())
        return;
    const int equals = text.Find('=');
    wxString key = equals == wxNOT_FOUND ? wxString() : text.Left(static_cast<size_t>(equals));
    wxString cells = equals == wxNOT_FOUND ? wxString() : text.Mid(static_cast<size_t>(equals) + 1);
    key.Trim();
    cells.Trim(false);
    if (equals == wxNOT_FOUND || cells.empty())
    {
        report(ConfigReadError::BAD_LINE, "\"" + configKeyText(text) + "\" is no name=value line");
        return;
    }
    if (key.empty())
    {
        report(ConfigReadError::BAD_LINE, "\"" + configKeyText(text) + "\" names no value before its \"=\"");
        return;
    }
    const wxString value = cells.Left(cells.find_first_of(Blanks));
    const wxString name = getSymbolName(key);
    // A page line is "page" and the page's number in digits only: a sign or a blank before the number
    // ("page 5[0]") would read as that page.
    const bool pageLine = name.StartsWith("page") && name.length() > 4 &&
                          name.find_first_not_of("0123456789", 4) == wxString::npos;
    long page = 0;
    if (pageLine && (name.length() > 7 || !name.Mid(4).ToLong(&page)))
        report(ConfigReadError::OUT_OF_RANGE,
               "page of page line \"" + configKeyText(key) + "\": a page is 0 to 999");
    else if (pageLine)
        parsePageLine(key, static_cast<int>(page), cells);
    else if (name.length() == 1 || name == "eeprom_area")
        parseTableLine();
    else
        parseConfigLine(key, value);
}

void FirmwareConfigParser::parseHeader()
{
    wxRegEx& three = versionPattern(true);
    if (three.Matches(m_line))
    {
        m_data->m_version = three.GetMatch(m_line, 1);
        return;
    }
    wxRegEx& two = versionPattern(false);
    if (two.Matches(m_line))
        m_data->m_version = two.GetMatch(m_line, 1) + ".0";
}

void FirmwareConfigParser::parseConfigLine(const wxString& key, const wxString& value)
{
    wxString name = key;
    if (name.Contains("[G]"))
        name = getSymbolName(name) + "[10]";
    wxString number = value;
    const int colon = value.Find(':');
    if (colon != wxNOT_FOUND)
    {
        const wxString maskText = value.Mid(static_cast<size_t>(colon) + 1);
        long mask = 0;
        if (!readHex(maskText, mask))
            report(ConfigReadError::MALFORMED_NUMBER,
                   "bit mask \"" + configKeyText(maskText) + "\" of " + configKeyText(name));
        else if (mask >= 1 && mask <= 255)
            m_data->addBitMask(name, static_cast<int>(mask));
        number = value.Left(static_cast<size_t>(colon));
    }
    long parsed = 0;
    if (!readHex(number, parsed))
    {
        report(ConfigReadError::MALFORMED_NUMBER,
               "value \"" + configKeyText(number) + "\" of " + configKeyText(name));
        parsed = 0;
    }
    // A named value is one byte; the cells after the first are kept for the loader, which judges the line
    // against the value it names.
    wxString cellText = m_line.AfterFirst('=');
    cellText.Trim(true).Trim(false);
    wxArrayString cells;
    Utils::tokenizeToArray(cellText, Blanks, cells);
    wxString written = key;
    written.Trim(true).Trim(false);
    m_data->addValueLine(
        FirmwareConfigData::ValueLine{name, m_fileName, m_lineNumber + 1, configKeyText(written), cells});
    m_data->addScalar(name, static_cast<int>(static_cast<unsigned long>(parsed)), m_lineNumber);
    ++m_data->m_configLineCount;
}

void FirmwareConfigParser::parsePageLine(const wxString& key, int page, const wxString& value)
{
    const int open = key.Find('[');
    const int close = key.Find(']');
    long offset = 0;
    // Whatever follows the "]" ("page5[30] 66") is no part of the offset, nor a cell: such a line names no
    // page line, and reading it as one would drop it without a word.
    if (open != wxNOT_FOUND && close > open && close + 1 != static_cast<int>(key.length()))
    {
        report(ConfigReadError::BAD_LINE, "page line \"" + configKeyText(key) +
                                              "\" names no offset: a page line is named as \"" +
                                              configKeyText(key.Left(static_cast<size_t>(close) + 1)) + "\"");
        return;
    }
    if (open == wxNOT_FOUND || close <= open || !readHex(key.Mid(open + 1, close - open - 1), offset) ||
        offset > 0xFFFF)
    {
        report(ConfigReadError::MALFORMED_NUMBER, "offset of page line \"" + configKeyText(key) + "\"");
        return;
    }
    wxArrayString tokens;
    wxString text = value;
    text.Trim(true).Trim(false);
    Utils::tokenizeToArray(text, Blanks, tokens);
    if (tokens.empty() || tokens.size() > FirmwareConfigData::MaxRowBytes)
    {
        report(ConfigReadError::OUT_OF_RANGE,
               wxString::Format("page line \"%s\" holds %zu bytes, 1 to %u", configKeyText(key),
                                tokens.size(), FirmwareConfigData::MaxRowBytes));
        return;
    }
    std::vector<unsigned char> bytes;
    for (const wxString& token : tokens)
    {
        long byte = 0;
        if (token.length() > 2 || !readHex(token, byte))
        {
            report(ConfigReadError::MALFORMED_NUMBER,
                   "byte \"" + configKeyText(token) + "\" of page line \"" + configKeyText(key) + "\"");
            return;
        }
        bytes.push_back(static_cast<unsigned char>(byte));
    }
    m_data->addPageBytes(page, static_cast<int>(offset), bytes);
    wxString written = key;
    written.Trim(true).Trim(false);
    m_data->addPageLine(FirmwareConfigData::PageLine{m_fileName, m_lineNumber + 1, configKeyText(written),
                                                     page, static_cast<int>(offset), bytes});
}

void FirmwareConfigParser::parseTableLine()
{
    // One "=" parts a row's name from its cells; a second one anywhere after it, the line's last character
    // too, is no cell of the row.
    const wxString left = m_line.BeforeFirst('=');
    wxString right = m_line.AfterFirst('=');
    if (right.Contains("="))
    {
        // Passed over, a row with a second "=" would leave the table as it was unsaid.
        wxString text = m_line;
        text.Trim().Trim(false);
        report(ConfigReadError::BAD_LINE,
               "\"" + configKeyText(text) +
                   "\" is no table line: one \"=\" parts a row's name from its cells");
        return;
    }
    wxArrayString tokens;
    Utils::tokenizeToArray(right, Blanks, tokens);
    wxString name;
    wxString index;
    ParserUtil::getCommonNameValue(left, "^\\s*([^\\[]+)\\[(\\w+)\\]", name, index);
    wxString key = left;
    key.Trim(true).Trim(false);
    // A name that goes on past its row ("b[0]l_r") is no row of the table it begins with: read as that
    // row, it would give the row without a word.
    if (!name.empty() && key != name + "[" + index + "]")
    {
        report(ConfigReadError::BAD_LINE, "table line \"" + configKeyText(key) +
                                              "\" names no row: a row is named as \"" +
                                              configKeyText(name + "[" + index + "]") + "\"");
        return;
    }
    if (index == "r" || index == "k")
    {
        name += "_" + index;
        index = "0";
    }
    long row = 0;
    if (!index.empty() && !readHex(index, row))
    {
        report(ConfigReadError::MALFORMED_NUMBER,
               "row \"" + configKeyText(index) + "\" of table " + configKeyText(name));
        return;
    }
    if (name == "h" || (name == "b" && row > 11))
    {
        name += wxString::Format("%1lX", row);
        row = 0;
    }
    if (row >= static_cast<long>(QuorMatrix<unsigned char>::MaxRows))
    {
        report(ConfigReadError::OUT_OF_RANGE,
               "row \"" + configKeyText(index) + "\" of table " + configKeyText(name));
        return;
    }
    // A row is kept whole, whatever the width of its values; one longer than any table row can be is
    // refused rather than cut.
    if (tokens.size() > FirmwareConfigData::MaxRowBytes)
    {
        report(ConfigReadError::OUT_OF_RANGE,
               wxString::Format("row \"%s\" of table %s holds %zu bytes, a row holds at most %u",
                                configKeyText(index), configKeyText(name), tokens.size(),
                                FirmwareConfigData::MaxRowBytes));
        return;
    }
    // A cell is one byte as the writer gives it ("%02X"), one digit read as the page lines read it; a
    // third digit or any other character is refused, never cut to a byte it did not say.
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        long byte = 0;
        if (tokens[i].length() > 2 || !readHex(tokens[i], byte))
        {
            report(ConfigReadError::MALFORMED_NUMBER,
                   wxString::Format("cell %zu \"%s\" of table line \"%s\"", i + 1, configKeyText(tokens[i]),
                                    configKeyText(key)));
            return;
        }
    }
    m_data->addTableLine(name, static_cast<unsigned>(row), tokens, -1);
    m_data->setTableRowSource(name, static_cast<unsigned>(row), m_fileName, m_lineNumber + 1,
                              configKeyText(key));
}
