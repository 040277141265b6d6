#include "firmware/config/ConfigParserMSQ.h"

#include "common/Logger.h"
#include "common/QuorMatrix.h"
#include "common/StringHelper.h"
#include "firmware/config/FirmwareConfigData.h"

#include <cerrno>
#include <cstdlib>

const char* const ConfigParserMSQ::MAP_NAME = "veTable";
const char* const ConfigParserMSQ::RPM_AXIS_NAME = "rpmBinsVE";
const char* const ConfigParserMSQ::LOAD_AXIS_NAME = "mapBinsVE";

namespace {
const char* const END_TAG = "</constant>";

// The leading decimal number of the text (a fraction is cut off); false when it starts with none or does
// not fit a long.
bool readLeadingNumber(const wxString& text, long& value)
{
    const std::string bytes = text.ToStdString();
    const char* begin = bytes.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtol(begin, &end, 10);
    return end != begin && errno != ERANGE;
}
} // namespace

ConfigParserMSQ::ConfigParserMSQ(FirmwareConfigData* data, bool highBoost)
    : m_data(data), m_highBoost(highBoost)
{
}

int ConfigParserMSQ::parse(const wxString& path, bool parseAll)
{
    const size_t before = m_errors.total();
    const int result = ParserBase::parse(path, parseAll);
    if (result < 0)
    {
        m_errors.add(ConfigReadError::UNREADABLE_FILE, path, 0,
                     result == -1 ? "no file name" : "cannot be read");
        return result;
    }
    if (!parseAll)
        return result;
    if (m_inConstant && m_state != LOOKING && m_state != DONE)
        report(ConfigReadError::MISSING_PART, "the file ends inside a constant");
    if (!m_haveMap)
        m_errors.add(ConfigReadError::MISSING_PART, path, 0, wxString("no constant ") + MAP_NAME);
    if (!m_haveRpmAxis)
        m_errors.add(ConfigReadError::MISSING_PART, path, 0, wxString("no constant ") + RPM_AXIS_NAME);
    if (!m_haveLoadAxis)
        m_errors.add(ConfigReadError::MISSING_PART, path, 0, wxString("no constant ") + LOAD_AXIS_NAME);
    return m_errors.total() > before ? ERROR_BAD_MAP : result;
}

void ConfigParserMSQ::report(ConfigReadError::Kind kind, const wxString& text)
{
    m_errors.add(kind, m_fileName, m_lineNumber + 1, text);
}

bool ConfigParserMSQ::isStartOfConstant() const
{
    return m_line.StartsWith("<constant");
}

bool ConfigParserMSQ::isEndOfConstant() const
{
    return m_line.StartsWith(END_TAG);
}

wxString ConfigParserMSQ::getTableName() const
{
    const int at = m_line.Find("name=");
    if (at == wxNOT_FOUND)
        return wxString();
    const wxString rest = m_line.Mid(static_cast<size_t>(at) + 5);
    const int open = rest.Find('"');
    if (open == wxNOT_FOUND)
        return wxString();
    const wxString afterOpen = rest.Mid(static_cast<size_t>(open) + 1);
    const int close = afterOpen.Find('"');
    return close == wxNOT_FOUND ? afterOpen : afterOpen.Left(static_cast<size_t>(close));
}

wxString ConfigParserMSQ::convertAxis(const wxString& text, long divisor, const char* what)
{
    long value = 0;
    if (!readLeadingNumber(text, value))
    {
        report(ConfigReadError::MALFORMED_NUMBER, wxString(what) + " \"" + configKeyText(text) + "\"");
        return "0";
    }
    const long converted = value / divisor;
    // The axis is stored in bytes: a value that does not fit must not wrap into another bin.
    if (value < 0 || converted > 255)
    {
        report(ConfigReadError::OUT_OF_RANGE, wxString(what) + " \"" + configKeyText(text) + "\"");
        return "0";
    }
    return wxString::Format("%i", static_cast<int>(converted));
}

wxString ConfigParserMSQ::convertX(const wxString& text)
{
    return convertAxis(text, 100, "rpm");
}

wxString ConfigParserMSQ::convertY(const wxString& text)
{
    return convertAxis(text, m_highBoost ? 2 : 1, "load");
}

void ConfigParserMSQ::parseTableData()
{
    wxArrayString tokens;
    Utils::tokenizeToArray(m_line, " \t", tokens);
    if (m_row >= QuorMatrix<unsigned char>::MaxRows || tokens.size() > QuorMatrix<unsigned char>::MaxCols)
        report(ConfigReadError::OUT_OF_RANGE, "the map is larger than 32 x 32");
    for (const wxString& token : tokens)
    {
        long value = 0;
        // Whether a value fits is the loader's to judge: the destination's map may be wider than a byte.
        if (!readLeadingNumber(token, value))
            report(ConfigReadError::MALFORMED_NUMBER, "map value \"" + configKeyText(token) + "\"");
    }
    m_data->addTableLineMSQ("j", m_row, tokens, -1);
    ++m_row;
}

void ConfigParserMSQ::parseAxis(const wxString& name)
{
    if (m_axisValues.size() > QuorMatrix<unsigned char>::MaxCols)
        report(ConfigReadError::OUT_OF_RANGE, "axis " + name + " has more than 32 values");
    m_data->addTableLineMSQ(name, 0, m_axisValues, -1);
    m_axisValues.Clear();
}

void ConfigParserMSQ::startConstant()
{
    const wxString name = getTableName();
    Logger::log(LOG_MESSAGE, "ConfigParserMSQ::parseLine() tableName: " + name);
    // A constant whose value stands on its start line ends there; none of the map's parts is written so.
    if (m_line.Contains(END_TAG))
    {
        if (name == MAP_NAME || name == RPM_AXIS_NAME || name == LOAD_AXIS_NAME)
            report(ConfigReadError::BAD_LINE, "constant " + name + " on one line");
        return;
    }
    m_inConstant = true;
    // A part given again gives its bytes again: taking the first would drop the later without a word, and
    // which of them the tuner meant is not the file's to say.
    const int earlier = name == MAP_NAME         ? m_mapLine
                        : name == RPM_AXIS_NAME  ? m_rpmAxisLine
                        : name == LOAD_AXIS_NAME ? m_loadAxisLine
                                                 : 0;
    if (earlier > 0)
    {
        report(ConfigReadError::BAD_LINE,
               wxString::Format("constant %s given again: line %d gives it", name, earlier));
        m_state = LOOKING;
        return;
    }
    // Each part is recognised by its name: other constants between them are no axes.
    if (name == MAP_NAME)
    {
        m_state = IN_MAP;
        m_mapLine = m_lineNumber + 1;
    }
    else if (name == RPM_AXIS_NAME)
    {
        m_state = IN_RPM_AXIS;
        m_rpmAxisLine = m_lineNumber + 1;
    }
    else if (name == LOAD_AXIS_NAME)
    {
        m_state = IN_LOAD_AXIS;
        m_loadAxisLine = m_lineNumber + 1;
    }
    else
        m_state = LOOKING;
}

void ConfigParserMSQ::endConstant()
{
    m_inConstant = false;
    switch (m_state)
    {
    case IN_MAP:
        // A map without values would be taken for a map and leave the configuration without its table.
        if (m_row == 0)
            report(ConfigReadError::MISSING_PART, wxString("constant ") + MAP_NAME + " has no values");
        m_haveMap = true;
        break;
    case IN_RPM_AXIS:
        Logger::log(LOG_MESSAGE, "ConfigParserMSQ::parseLine() parse j_r[0]:" +
                                     (m_axisValues.empty() ? wxString() : m_axisValues[0]));
        parseAxis("j_r");
        m_haveRpmAxis = true;
        break;
    case IN_LOAD_AXIS:
        Logger::log(LOG_MESSAGE, "ConfigParserMSQ::parseLine() parse j_k[0]:" +
                                     (m_axisValues.empty() ? wxString() : m_axisValues[0]));
        parseAxis("j_k");
        m_haveLoadAxis = true;
        break;
    default:
        break;
    }
    m_state = m_haveMap && m_haveRpmAxis && m_haveLoadAxis ? DONE : LOOKING;
}

void ConfigParserMSQ::parseLine()
{
    m_line.Trim(true).Trim(false);
    // Past the map and its axes only the starts of constants are read: one of them given again is told.
    if (m_state == DONE)
    {
        if (!m_inConstant && isStartOfConstant())
            startConstant();
        return;
    }
    Logger::log(LOG_MESSAGE,
                wxString::Format("ConfigParserMSQ::parseLine() %i line: ", m_inConstant ? 1 : 0) + m_line);
    if (!m_inConstant)
    {
        if (isStartOfConstant())
            startConstant();
        return;
    }
    if (isEndOfConstant())
    {
        endConstant();
        return;
    }
    switch (m_state)
    {
    case IN_MAP:
        parseTableData();
        break;
    case IN_RPM_AXIS:
    case IN_LOAD_AXIS:
        // One value past the most an axis holds is kept so that parseAxis reports the overflow.
        if (m_axisValues.size() <= QuorMatrix<unsigned char>::MaxCols)
            m_axisValues.Add(m_state == IN_RPM_AXIS ? convertX(m_line) : convertY(m_line));
        break;
    default:
        break;
    }
}
