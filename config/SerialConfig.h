// The settings of one serial link: port name, baud rate and enabled flag. Kept here, below the
// transports, so the settings managers can fill it; the serial ports take it from here.
#pragma once
#include <wx/object.h>
#include <wx/string.h>

#include <string>

class SerialConfig : public wxObject
{
public:
    SerialConfig() = default;
    SerialConfig(const SerialConfig& other);
    SerialConfig& operator=(const SerialConfig& other);

    const wxString& getPortName() const { return m_portName; }
    /// Stores the name and rebuilds the narrow copy used to open the port by an 8-bit name.
    void setPortName(const wxString& name);
    /// The narrow copy, or null before a port name was set. A Windows name ("COM12") is lower case and
    /// gets the device-namespace prefix from port 10 on; a device path keeps its case, as Linux paths
    /// are case-sensitive.
    const char* getPortNameC() const { return m_hasNarrowName ? m_narrowName.c_str() : nullptr; }
    long getBaudRate() const { return m_baudRate; }
    void setBaudRate(long baudRate) { m_baudRate = baudRate; }
    wxString getBaudRateStr() const { return wxString::Format("%i", static_cast<int>(m_baudRate)); }

    /// Whether the link on this port is switched on; the transports do not look at it.
    bool enabled = false;

private:
    wxString m_portName;
    std::string m_narrowName;
    bool m_hasNarrowName = false;
    long m_baudRate = 0;

    wxDECLARE_DYNAMIC_CLASS(SerialConfig);
};
