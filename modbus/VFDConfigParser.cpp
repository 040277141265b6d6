/*
 * Reads the description file line by line into the caller's groups. parseLine() splits a line and
 * hands it to parseGroupDesc() when it is a heading marked with "*", or else to parseParamDesc(),
 * which appends to the group opened last. A line with an unusable id or address is logged and
 * skipped, whereas bad limits or decimals are logged and the parameter is kept.
 */
#include "modbus/VFDConfigParser.h"

#include "common/Logger.h"

#include <wx/tokenzr.h>

#include <atomic>

namespace {
bool allDigits(const wxString& text)
{
    if (text.empty())
        return false;
    for (wxUniChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

/// The value of the number `text` begins with (0 when none); true when the whole text is that number.
bool leadingNumber(const wxString& text, double& value)
{
    size_t end = 0;
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    const size_t digitsFrom = end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end < text.size() && text[end] == '.')
    {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
    }
    value = 0;
    const wxString prefix = text.substr(0, end);
    // A lone sign or dot is no number and leaves the value 0. "50 Hz" gives 50 but returns false,
    // because text is left over.
    const bool hasDigits = prefix.find_first_of("0123456789", digitsFrom) != wxString::npos;
    if (hasDigits)
        prefix.ToCDouble(&value);
    return hasDigits && end == text.size();
}

void logLine(const wxString& text)
{
    Logger::log(LOG_ERROR, text);
}
} // namespace

void VFDConfigParser::parseLine()
{
    static std::atomic<bool> s_announced{false};
    if (!s_announced.exchange(true))
        Logger::log(LOG_MESSAGE,
                    "parsing file: " + m_fileName + wxString::Format(", total lines: %d", m_lineCount));

    if (m_lineNumber < 2)
        return;
    wxString line = m_line;
    line.Trim(true).Trim(false);
    if (line.empty())
        return;

    // The '\0' turns off wxSplit's escape character, so a backslash in a text stays as it is.
    wxArrayString fields = wxSplit(m_line, ';', '\0');
    // Empty fields at the end do not count towards FieldCount, but empty ones in the middle keep
    // their place, so the indexes below stay right.
    while (!fields.empty() && wxString(fields.Last()).Trim(true).Trim(false).empty())
        fields.RemoveAt(fields.size() - 1);
    if (static_cast<int>(fields.size()) < FieldCount)
    {
        logLine(wxString::Format("Not Enough Parameter! (line=%d)", m_lineNumber));
        return;
    }
    // A refused heading falls through to the parameter parser, where the "*" makes its id invalid,
    // so it adds nothing.
    if (fields[1].StartsWith("*") && parseGroupDesc(fields[3]))
        return;
    // parseParamDesc() appends to m_groups.back(), which needs a group to exist.
    if (m_noGroupYet)
        return;
    parseParamDesc(fields);
}

bool VFDConfigParser::parseGroupDesc(const wxString& field)
{
    // Split at the first dash: "3 - Motor - data" gives id 3 and the text "Motor - data". An id
    // with a minus sign leaves nothing before the dash and is refused.
    const int dash = field.Find('-');
    wxString idText = dash == wxNOT_FOUND ? field : field.Left(dash);
    idText.Trim(true).Trim(false);
    long id = 0;
    // long has 64 bits on some platforms, so the range is checked before the cast to int32_t.
    if (idText.empty() || !idText.ToLong(&id, 10) || id < INT32_MIN || id > INT32_MAX)
    {
        logLine(wxString::Format("Invalid GroupId! (line=%d, field=", m_lineNumber) + field);
        return false;
    }
    wxString description = dash == wxNOT_FOUND ? wxString() : field.Mid(dash + 1);
    description.Trim(true).Trim(false);
    if (description.empty())
    {
        logLine(wxString::Format("Invalid GroupDesc! (line=%d)", m_lineNumber));
        return false;
    }
    VFDParameterGroup group;
    group.id = static_cast<int32_t>(id);
    group.description = description;
    m_groups.push_back(group);
    m_noGroupYet = false;
    return true;
}

void VFDConfigParser::parseParamDesc(const wxArrayString& rawFields)
{
    wxArrayString fields;
    // Trim() changes the string in place, hence the loop copies each field of the const array.
    for (wxString f : rawFields)
        fields.Add(f.Trim(true).Trim(false));

    VFDParameter p;
    const wxString& id = fields[1];
    const int dash = id.Find('-');
    const wxString groupPart = dash == wxNOT_FOUND ? wxString() : id.Left(dash);
    const wxString numberPart = dash == wxNOT_FOUND ? wxString() : id.Mid(dash + 1);
    unsigned long groupValue = 0, numberValue = 0;
    // A missing dash leaves both parts empty, which allDigits() refuses. Nine digits at most keep
    // the value within 32 bits.
    if (!allDigits(groupPart) || !allDigits(numberPart) || groupPart.size() > 9 || numberPart.size() > 9)
    {
        logLine(wxString::Format("Invalid paramId! (line=%d, field=)", m_lineNumber) + id);
        return;
    }
    groupPart.ToULong(&groupValue, 10);
    numberPart.ToULong(&numberValue, 10);
    // Leading zeros survive in the name but not in the numbers: "01-05" becomes param_01_05 with
    // group 1 and number 5.
    p.name = "param_" + groupPart + "_" + numberPart;
    p.group = static_cast<uint32_t>(groupValue);
    p.number = static_cast<uint32_t>(numberValue);
    if (p.number > MaxNumber)
    {
        logLine(wxString::Format("Parameter number above 255 does not fit its page! (line=%d, field=)",
                                 m_lineNumber) +
                id);
        return;
    }

    const wxString& addressField = fields[2];
    // An "H" ends the hexadecimal digits: "0103H" is 0x0103 = 259, which fits id 1-3 (1 × 256 +
    // 3).
    const int h = addressField.Find('H');
    const wxString addressText = h == wxNOT_FOUND ? addressField : addressField.Left(h);
    unsigned long address = 0;
    // The character test also keeps out a sign or a "0x" prefix, which the conversion alone would
    // accept.
    if (addressText.empty() || addressText.find_first_not_of("0123456789abcdefABCDEF") != wxString::npos ||
        addressText.size() > 8 || !addressText.ToULong(&address, 16) || address > 0xFFFF)
    {
        logLine(wxString::Format("Invalid Modbus Addres! (line=%d, field=)", m_lineNumber) + addressField);
        return;
    }
    // The register the program reads and writes is group × 256 + number: a file address that says
    // otherwise would show one register's value under another's name.
    if (address != static_cast<unsigned long>(p.group) * 256 + p.number)
    {
        logLine(wxString::Format("Modbus address does not match the parameter id! (line=%d, field=)",
                                 m_lineNumber) +
                addressField);
        return;
    }
    p.address = static_cast<uint16_t>(address);
    p.description = fields[3];
    p.unit = fields[4].StartsWith("#") ? wxString() : fields[4];

    // Limits may be written with a decimal comma: "0,5" is read as 0.5.
    wxString minText = fields[7], maxText = fields[8];
    minText.Replace(",", ".", false);
    maxText.Replace(",", ".", false);
    if (!leadingNumber(minText, p.minimum))
        logLine(wxString::Format("Invalid Min Value! (line=%d)", m_lineNumber));
    if (!leadingNumber(maxText, p.maximum))
        logLine(wxString::Format("Invalid Max Value! (line=%d)", m_lineNumber));
    p.readOnly = fields[9].CmpNoCase("Read-Only") == 0;
    double decimals = 0;
    if (!leadingNumber(fields[11], decimals) || fields[11].Find('.') != wxNOT_FOUND || decimals < 0)
        logLine(wxString::Format("Invalid Dot Value! (line=%d)", m_lineNumber));
    // Clamped to 0 to 9 before use, so the cast from double is in range: 12 becomes 9 and -1
    // becomes 0.
    p.decimals = decimals < 0 ? 0u : decimals > 9 ? 9u : static_cast<uint32_t>(decimals);
    m_groups.back().parameters.push_back(p);
}
