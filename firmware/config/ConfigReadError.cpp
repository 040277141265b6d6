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

wxString ConfigReadError::toString() const
{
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
