#include "firmware/id/FirmwareVersion.h"

#include <cctype>
#include <climits>

namespace {

// strtol-like reading of one token, without the C locale and with saturation instead of overflow.
int readLeadingInt(const wxString& token)
{
    size_t i = 0;
    const size_t n = token.length();
    while (i < n && (token[i] == ' ' || token[i] == '\t' || token[i] == '\n' || token[i] == '\r' ||
                     token[i] == '\v' || token[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < n && (token[i] == '+' || token[i] == '-'))
    {
        negative = token[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < n && token[i] >= '0' && token[i] <= '9')
    {
        value = value * 10 + (token[i].GetValue() - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
        ++i;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

} // namespace

FirmwareVersion parseVersionText(const wxString& text)
{
    int numbers[3] = {0, 0, 0};
    int count = 0;
    size_t start = 0;
    // An empty token between two dots counts; an empty remainder after a final dot does not.
    while (count < 3 && start < text.length())
    {
        size_t dot = text.find('.', start);
        wxString token = dot == wxString::npos ? text.substr(start) : text.substr(start, dot - start);
        numbers[count++] = readLeadingInt(token);
        if (dot == wxString::npos)
            break;
        start = dot + 1;
    }
    return FirmwareVersion(numbers[0], numbers[1], numbers[2]);
}

void FirmwareVersion::fromString(const wxString& text)
{
    *this = parseVersionText(text);
}

wxString FirmwareVersion::toString() const
{
    return wxString::Format("%d.%d.%d", m_major, m_minor, m_patch);
}

bool FirmwareVersion::operator<(const FirmwareVersion& o) const
{
    if (m_major != o.m_major)
        return m_major < o.m_major;
    if (m_minor != o.m_minor)
        return m_minor < o.m_minor;
    return m_patch < o.m_patch;
}
