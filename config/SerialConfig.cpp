/*
 * Copies a port's settings and derives the 8-bit port name from the wide one; assignment goes
 * through setPortName too, so both names agree.
 */
#include "config/SerialConfig.h"

SerialConfig::SerialConfig(const SerialConfig& other) : wxObject()
{
    *this = other;
}

SerialConfig& SerialConfig::operator=(const SerialConfig& other)
{
    if (this != &other)
    {
        setPortName(other.m_portName);
        // setPortName has just set this flag, yet a copy of a config without a name must still
        // give null.
        m_hasNarrowName = other.m_hasNarrowName;
        m_baudRate = other.m_baudRate;
        enabled = other.enabled;
    }
    return *this;
}

void SerialConfig::setPortName(const wxString& name)
{
    m_portName = name;
    wxString narrow = name;
    const wxString lower = name.Lower();
    unsigned long number = 0;
    if (lower.StartsWith("com") && lower.Mid(3).ToULong(&number) && lower.Mid(3).IsNumber())
        narrow = number >= 10 ? "\\\\.\\" + lower : lower;
    else if (lower.StartsWith("\\\\.\\com"))
        narrow = lower;
    m_narrowName = std::string(narrow.mb_str(wxConvUTF8));
    m_hasNarrowName = true;
}
