// The failures of evaluating an item of a compiled firmware description: an unknown name, or a packet or
// configuration the record lacks.
#pragma once

#include <wx/string.h>

namespace inifiles {

class IniFileException
{
public:
    virtual ~IniFileException() = default;
    virtual wxString toString() const = 0;
};

/// An item name the description does not have (or an array name asked for as a value, and the reverse).
class InvalidSymbol : public IniFileException
{
public:
    explicit InvalidSymbol(const wxString& name) : m_name(name) {}
    wxString toString() const override { return m_name; }

private:
    wxString m_name;
};

class InvalidDataSource : public IniFileException
{
public:
    enum DataSourceType
    {
        DATA_SOURCE_VEZA_PACKET = 0,
        DATA_SOURCE_CONFIG = 1
    };
    explicit InvalidDataSource(DataSourceType type) : m_type(type) {}
    DataSourceType getType() const { return m_type; }
    wxString toString() const override
    {
        return m_type == DATA_SOURCE_CONFIG ? "DATA_SOURCE_CONFIG" : "DATA_SOURCE_VEZA_PACKET";
    }

private:
    DataSourceType m_type;
};

} // namespace inifiles
