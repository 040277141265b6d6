#include "projects/QuorCfg2Loader.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

namespace {
/// A hexadecimal number (an optional "0x" in front) that fits into `size` bytes.
bool parseHex(wxString text, int size, unsigned long& value)
{
    text.Trim(true).Trim(false);
    if (text.Lower().StartsWith("0x"))
        text = text.Mid(2);
    if (text.empty() || text.length() > 8)
        return false;
    for (wxUniChar c : text)
        if (!wxIsxdigit(c))
            return false;
    unsigned long parsed = 0;
    if (!text.ToULong(&parsed, 16))
        return false;
    if (size < 4 && parsed >> (8 * size))
        return false;
    value = parsed;
    return true;
}

/// Splits at `separator`; an empty part in the middle counts, an empty one at the very end does not.
std::vector<wxString> splitKeepingInner(const wxString& text, wxChar separator)
{
    std::vector<wxString> parts;
    wxString current;
    for (wxUniChar c : text)
    {
        if (c == separator)
        {
            parts.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}
} // namespace

QuorCfg2Loader::QuorCfg2Loader(const wxString& cfgPath, const wxString& firmwareFolder, bool use16x14)
    : m_folder(firmwareFolder), m_use16x14(use16x14), m_path(cfgPath), m_written(EepromImage::Bytes, false)
{
    if (!m_folder.empty() && !m_folder.EndsWith(wxFileName::GetPathSeparator()))
        m_folder += wxFileName::GetPathSeparator();
}

void QuorCfg2Loader::getFileNames(wxString& header, wxString& myMake, wxString& map) const
{
    EepromLayout::FileNames(m_folder, m_use16x14, header, myMake, map);
}

bool QuorCfg2Loader::load()
{
    std::string text;
    wxString reason;
    if (!wxFileName::FileExists(m_path) || !AtomicFile::readAll(m_path, text, MaxFileBytes, &reason))
    {
        m_refusals.push_back({0, m_path + ": " + (reason.empty() ? wxString("no such file") : reason)});
        return false;
    }
    return loadText(text);
}

bool QuorCfg2Loader::loadText(const std::string& bytes, const EepromLayout* layout)
{
    m_layout = layout;
    wxString text = TextChars::fromUtf8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    if (text.StartsWith(wxString(wxUniChar(0xFEFF))))
        text = text.Mid(1);
    bool headerDone = false;
    std::vector<wxString> headerLines;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens())
    {
        wxString line = lines.GetNextToken();
        if (!lines.HasMoreTokens() && line.empty())
            break;
        ++m_lineNumber;
        line.Trim(true).Trim(false);
        if (headerDone)
        {
            parseCfgLine(line);
            continue;
        }
        if (line.StartsWith("#"))
        {
            headerLines.push_back(line);
            continue;
        }
        // The first other line ends the header; the writer puts an empty line there.
        parseCfgHeader(headerLines);
        headerDone = true;
        const auto version = m_header.find("ConfigVersion");
        if (version == m_header.end())
        {
            Logger::log(LOG_ERROR, "QuorCfg2Loader::load() error: ConfigVersion not found");
            m_refusals.push_back({m_lineNumber, "ConfigVersion not found"});
            return false;
        }
        double number = 0;
        if (!version->second.ToCDouble(&number))
        {
            // Only the number at the front counts.
            wxString digits;
            for (wxUniChar c : version->second)
            {
                if (!wxIsdigit(c) && c != '.')
                    break;
                digits += c;
            }
            if (!digits.ToCDouble(&number))
                number = 0;
        }
        if (number < 2.0)
        {
            Logger::log(LOG_ERROR, "QuorCfg2Loader::load() error: version mismatch");
            m_refusals.push_back({m_lineNumber, "version mismatch: " + version->second});
            return false;
        }
        if (!m_layout)
        {
            wxString header, myMake, map;
            getFileNames(header, myMake, map);
            m_ownLayout.readHeader(header, myMake);
            m_ownLayout.readMap(map);
            m_layout = &m_ownLayout;
        }
        if (!line.empty())
            parseCfgLine(line);
    }
    return m_variablesRead > 0;
}

void QuorCfg2Loader::parseCfgHeader(const std::vector<wxString>& lines)
{
    for (wxString line : lines)
    {
        line.Replace("#", "");
        line.Trim(false);
        wxString key = line.BeforeFirst(':'), value = line.Contains(":") ? line.AfterFirst(':') : wxString();
        key.Trim(true).Trim(false);
        value.Trim(true).Trim(false);
        m_header[key] = value;
    }
}

void QuorCfg2Loader::parseCfgLine(const wxString& text)
{
    wxString line = text;
    line.Trim(true).Trim(false);
    // Blanks around "=" and around the items part nothing: "a@b@c = 05" reads as "a@b@c=05". A "#" line
    // without "=" is a comment; every other line is applied or told with its line, for one passed over
    // would upload the ECU's own value where the file gives another.
    if (line.empty() || (line.StartsWith("#") && !line.Contains("=")))
        return;
    if (!line.Contains("="))
    {
        error("\"" + line.Left(60) + "\" is no name=value line");
        return;
    }
    wxString name = line.BeforeFirst('='), value = line.AfterFirst('=');
    name.Trim(true).Trim(false);
    value.Trim(true).Trim(false);
    if (name.empty())
    {
        error("\"" + line.Left(60) + "\" names no variable before its \"=\"");
        return;
    }
    if (value.empty())
    {
        error("no value for " + name);
        return;
    }
    if (!name.Contains("@"))
    {
        error("invalid variable name " + name);
        return;
    }
    const EepromField* field = m_layout ? m_layout->find(name) : nullptr;
    if (!field)
    {
        const wxString variable = name.BeforeFirst('@').BeforeFirst('[');
        if (!m_layout || !m_layout->m_structVars.contains(variable) ||
            !m_layout->m_offsets.contains(variable))
            error(variable + " not found ");
        else
            error(name + " not found");
        return;
    }
    if (field->offset < 0 || field->end() > long(EepromImage::Bytes))
    {
        error(wxString::Format("address 0x%lx out of the EEPROM for ", field->offset) + name);
        return;
    }
    const std::vector<wxString> items =
        field->isArray || value.Contains(",") ? splitKeepingInner(value, ',') : std::vector<wxString>{value};
    if (int(items.size()) != field->count)
    {
        error("different array length for " + name);
        return;
    }
    std::vector<unsigned long> values(items.size());
    std::vector<bool> good(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i)
        good[i] = parseHex(items[i], field->size, values[i]);
    if (items.size() == 1 && !good[0])
    {
        error("invalid value " + value + " for variable " + name);
        return;
    }
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (!good[i])
        {
            // The element keeps what the ECU holds; the line is still applied.
            error(wxString::Format("invalid item %d \"", int(i)) + items[i] + "\" for variable " + name);
            continue;
        }
        const long at = field->offset + long(i) * field->size;
        for (int b = 0; b < field->size; ++b)
        {
            m_image[size_t(at + b)] = static_cast<unsigned char>(values[i] >> (8 * (field->size - 1 - b)));
            m_written[size_t(at + b)] = true;
        }
    }
    ++m_variablesRead;
    m_applied.Add(name);
}

void QuorCfg2Loader::error(const wxString& message)
{
    Logger::log(LOG_ERROR, "QuorCfg2Loader parse error: " + message + " in line " +
                               wxString::Format("%d", m_lineNumber));
    m_refusals.push_back({m_lineNumber, message});
}
