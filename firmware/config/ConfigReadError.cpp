#include "firmware/config/ConfigReadError.h"

const char* ConfigReadError::kindName(Kind kind)
{
    switch (kind)
    {
    case UNREADABLE_FILE:
        return "unreadable file";
    case MALFORMED_NUMBER:
        return "malformed number";
    case OUT_OF_RANGE:
        return "out of range";
    case MISSING_PART:
        return "missing part";
    case BAD_LINE:
        return "bad line";
    case OTHER_DEVICE:
        return "other device";
    case GIVEN_TWICE:
        return "given twice";
    }
    return "unknown";
}

wxString configKeyText(const wxString& key)
{
    wxString text;
    size_t shown = 0;
    for (auto it = key.begin(); it != key.end() && shown < MaxKeyShown; ++it, ++shown)
    {
        const wxUniChar c = *it;
        const unsigned long code = c.GetValue();
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0))
            text += wxString::Format("\\x%02lX", code);
        else
            text += c;
    }
    if (key.length() > MaxKeyShown)
        text += wxString::FromUTF8("\xE2\x80\xA6");
    return text;
}

wxString ConfigReadError::toString() const
{
    if (m_file.empty() && m_line <= 0)
        return wxString(kindName(m_kind)) + ": " + m_text;
    wxString text = m_file;
    if (m_line > 0)
        text += wxString::Format(":%d", m_line);
    return text + ": " + kindName(m_kind) + ": " + m_text;
}

void ConfigReadErrors::add(ConfigReadError::Kind kind, const wxString& file, int line, const wxString& text)
{
    ++m_total;
    if (m_kept.size() < MaxKept)
        m_kept.emplace_back(kind, file, line, text);
}

void ConfigReadErrors::append(const ConfigReadErrors& other)
{
    for (const ConfigReadError& error : other.m_kept)
        add(error.m_kind, error.m_file, error.m_line, error.m_text);
    // Those the other list only counted stay counted here.
    m_total += other.m_total - other.m_kept.size();
}

void ConfigReadErrors::clear()
{
    m_kept.clear();
    m_total = 0;
}

wxString ConfigReadErrors::toString() const
{
    wxString text;
    for (const ConfigReadError& error : m_kept)
        text += error.toString() + "\n";
    if (m_total > m_kept.size())
        text += wxString::Format("... and %u more\n", static_cast<unsigned>(m_total - m_kept.size()));
    return text;
}
