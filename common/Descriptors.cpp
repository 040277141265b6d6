/*
 * Turns small descriptors into the numbers and text that callers need: block counts and steps for
 * a log summary, fields read from a patch file name, a server's log line, a button's id and label,
 * and a CSV row. The summary figures build on each other, from block count to sample count to
 * step. A CSV row checks each column's format before printing, since a printf format that
 * disagrees with its argument is undefined behaviour.
 */
#include "common/Descriptors.h"

#include "common/DirHelper.h"

#include <wx/arrimpl.cpp>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <limits>

WX_DEFINE_OBJARRAY(MMCFilesDescA)
WX_DEFINE_OBJARRAY(URLDescObjArray)
WX_DEFINE_OBJARRAY(MsgDlgExtraButtonsObjArray)

wxIMPLEMENT_DYNAMIC_CLASS(URLDesc, wxObject);

unsigned int MMCFilesDesc::blockCount() const
{
    // An end before the start counts as one block, which also keeps the unsigned subtraction from
    // wrapping. Blocks 10 to 19 give 19 - 10 + 1 = 10.
    return m_endIdx >= m_startIdx ? m_endIdx - m_startIdx + 1 : 1;
}

unsigned int MMCFilesDesc::effectiveSummarySamples() const
{
    const unsigned int wanted = m_readBlockCount != 0 ? m_readBlockCount : DefaultSummarySamples;
    return std::max(1u, std::min(wanted, blockCount()));
}

unsigned int MMCFilesDesc::summaryStep() const
{
    // The division rounds down: 250 blocks at the default 100 samples give a step of 2, so walking
    // the whole range by this step visits 125 blocks, not 100.
    return std::max(1u, blockCount() / effectiveSummarySamples());
}

bool PatchDesc::ParseFileNameStr(const wxString& name)
{
    const wxArrayString fields = wxStringTokenize(name, "_");
    if (fields.size() < 3)
        return false;
    // The two kinds store their references in opposite order. "airXfactorptc_aref260_425_Celsius"
    // gives m_aref "260", once Mid(4) has dropped "aref", and m_rref "425";
    // "cltfactor_2252_256_Celsius" gives m_rref "2252" and m_aref "256".
    if (fields[0].Contains("ptc"))
    {
        m_kind = "PTC";
        m_aref = fields[1].Mid(4);
        m_rref = fields[2];
    }
    else
    {
        m_kind = "NTC";
        m_rref = fields[1];
        m_aref = fields[2];
    }
    if (fields.size() == 4 && fields[3] == "Celsius")
        m_celsius = true;
    m_airFactor = name.StartsWith("airXfactor");
    return true;
}

bool PatchDesc::ParseFile(wxFileName file, const wxString& folder)
{
    // Cleared first, so a descriptor that is used again does not stay marked valid from an earlier
    // file when this parse fails.
    m_valid = false;
    if (!file.FileExists())
        return false;
    if (!ParseFileNameStr(file.GetName()))
        return false;
    m_extension = file.GetExt();
    m_path = folder + DirHelper::Separ() + file.GetFullName();
    m_valid = true;
    return true;
}

bool PatchDesc::operator==(const PatchDesc& other) const
{
    return m_aref == other.m_aref && m_rref == other.m_rref && m_kind == other.m_kind &&
           m_celsius == other.m_celsius;
}

URLDesc::URLDesc(const wxString& host, const wxString& userName, const wxString& password, bool useProxy,
                 const wxString& proxyHost, const wxString& proxyUserName, const wxString& proxyPassword,
                 int proxyPort)
    : m_host(host), m_userName(userName), m_password(password), m_useProxy(useProxy), m_proxyHost(proxyHost),
      m_proxyUserName(proxyUserName), m_proxyPassword(proxyPassword), m_proxyPort(proxyPort)
{
}

namespace {
// Truncation toward zero, saturating at the int range; not-a-number gives 0.
int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Both bounds are tested before the cast, because converting a double outside the int range is
    // undefined. 3e9 gives 2147483647.
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

wxString mask(const wxString& password)
{
    // The mask has the same length for every password, so it does not reveal the real length; an
    // empty result still shows that none is set.
    return password.empty() ? wxString() : wxString("***");
}
} // namespace

wxString URLDesc::ToString(bool allFields) const
{
    wxString text = "Host=" + m_host;
    if (allFields || !m_userName.empty())
        text << ",Username=" << m_userName;
    if (allFields || !m_password.empty())
        text << ",Password=" << mask(m_password);
    text << wxString::Format(",IsUseProxy=%i", m_useProxy ? 1 : 0);
    if (allFields || !m_proxyHost.empty())
        text << ",ProxyHost=" << m_proxyHost;
    if (allFields || !m_proxyUserName.empty())
        text << ",ProxyUsername=" << m_proxyUserName;
    if (allFields || !m_proxyPassword.empty())
        text << ",ProxyPassword=" << mask(m_proxyPassword);
    // The unreadable text takes precedence over the number and is printed even when allFields is
    // false.
    if (!m_proxyPortUnread.empty())
        text << ",ProxyPort=" << m_proxyPortUnread;
    else if (allFields || m_proxyPort > 0)
        text << wxString::Format(",ProxyPort=%i", m_proxyPort);
    return text;
}

bool URLDesc::operator==(const URLDesc& other) const
{
    // Compares the real passwords, which ToString masks, so two descriptors with the same log line
    // can still be unequal.
    return m_host == other.m_host && m_userName == other.m_userName && m_password == other.m_password &&
           m_useProxy == other.m_useProxy && m_proxyHost == other.m_proxyHost &&
           m_proxyUserName == other.m_proxyUserName && m_proxyPassword == other.m_proxyPassword &&
           m_proxyPort == other.m_proxyPort && m_proxyPortUnread == other.m_proxyPortUnread;
}

MsgDlgExtraButtons::MsgDlgExtraButtons(long id, const wxString& label)
{
    (*this)[0] = wxVariant(id);
    (*this)[1] = wxVariant(label);
}

MsgDlgExtraButtons::MsgDlgExtraButtons(const MsgDlgExtraButtons& other) : wxVariantIntHash()
{
    *this = other;
}

MsgDlgExtraButtons& MsgDlgExtraButtons::operator=(const MsgDlgExtraButtons& other)
{
    // Without this test, assigning an object to itself would clear the entries before they could
    // be copied.
    if (this != &other)
    {
        clear();
        for (const auto& entry : other)
            (*this)[entry.first] = DeepCopyVariant(entry.second);
    }
    return *this;
}

long MsgDlgExtraButtons::GetButtonId() const
{
    const auto it = find(0);
    return it == end() ? static_cast<long>(wxID_ANY) : it->second.GetLong();
}

wxString MsgDlgExtraButtons::GetLabel() const
{
    const auto it = find(1);
    return it == end() ? wxString() : it->second.GetString();
}

// Walks each conversion in printf order: flags, width, precision, then the letter. For a double
// "%5.1f" passes. "%s" and "%*d" fail because 's' and '*' are not allowed letters, "%d %d" fails
// for an int with a count of two, and plain text fails with a count of zero.
bool CSVConverter::isSafeFormat(const wxString& format, bool isInt)
{
    int conversions = 0;
    for (size_t i = 0; i < format.length(); ++i)
    {
        if (format[i] != '%')
            continue;
        ++i;
        // "%%" prints a percent sign and consumes no argument, so it is not counted; the loop's
        // own increment steps past the second sign.
        if (i < format.length() && format[i] == '%')
            continue;
        while (i < format.length() && wxString("-+ #0").Find(format[i]) != wxNOT_FOUND)
            ++i;
        while (i < format.length() && format[i] >= '0' && format[i] <= '9')
            ++i;
        if (i < format.length() && format[i] == '.')
        {
            ++i;
            while (i < format.length() && format[i] >= '0' && format[i] <= '9')
                ++i;
        }
        // "%lf" is a double too; no other length modifier fits the values handed over.
        if (!isInt && i < format.length() && format[i] == 'l')
            ++i;
        // The text ended inside a conversion, as in "%5", so there is no letter left to check.
        if (i >= format.length())
            return false;
        const wxString allowed = isInt ? "diouxXc" : "fFeEgGaA";
        if (allowed.Find(format[i]) == wxNOT_FOUND)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

wxString CSVConverter::getLine(const DataLogEntryArray& entries, const DoubleHash& values)
{
    wxString line;
    for (const DataLogEntry* entry : entries)
    {
        const auto it = values.find(entry->m_name);
        if (it == values.end())
        {
            line << "---\t";
            continue;
        }
        if (entry->m_type == "int")
        {
            // Values are stored as doubles, but these conversions read an int, so the value is
            // converted first: 12.9 with "%d" prints "12". A format such as "%.1f" is rejected for
            // an int column and "%d" takes its place.
            const wxString& format = isSafeFormat(entry->m_format, true) ? entry->m_format : wxString("%d");
            line << wxString::Format(format, truncateToInt(it->second)) << "\t";
        }
        else
        {
            const wxString& format = isSafeFormat(entry->m_format, false) ? entry->m_format : wxString("%g");
            line << wxString::Format(format, it->second) << "\t";
        }
    }
    return line;
}
