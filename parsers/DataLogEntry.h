// DataLogEntry: one column of the text log export (symbol, label, value type, printf format).
#pragma once

#include <wx/string.h>

#include <vector>

class DataLogEntry
{
public:
    DataLogEntry(wxString symbol, wxString label, wxString type, wxString format)
        : m_symbol(symbol), m_label(label), m_type(type), m_format(format)
    {
    }

    wxString m_symbol;
    wxString m_label;
    wxString m_type;
    wxString m_format;
};

using DataLogEntryArray = std::vector<DataLogEntry>;
