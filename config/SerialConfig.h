// The settings of one serial link: port name, baud rate and enabled flag. Kept here, below the
// transports, so the settings managers can fill it; the serial ports take it from here.
#pragma once
#include <wx/object.h>
#include <wx/string.h>

class SerialConfig : public wxObject
{
public:
    SerialConfig() = default;

    const wxString& getPortName() const { return m_portName; }
    void setPortName(const wxString& name) { m_portName = name; }
    int getBaudRate() const { return m_baudRate; }
    void setBaudRate(long baudRate) { m_baudRate = static_cast<int>(baudRate); }

    bool enabled = true;

private:
    wxString m_portName;
    int m_baudRate = 9600;

    wxDECLARE_DYNAMIC_CLASS(SerialConfig);
};
