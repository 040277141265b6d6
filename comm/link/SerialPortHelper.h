// The serial ports of this computer (from libserialport: device paths, USB vendor and product, texts),
// their display texts with the adapter's vendor, and the baud-rate choices of the ECU and GPS links.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

/// One serial port found on the system.
struct SerialPortDescr
{
    int number = 0;        // the number at the end of the device name (ttyUSB3 gives 3)
    wxString portName;     // the device path, e.g. /dev/ttyUSB0
    wxString description;  // the product text of a USB adapter, else the system's description
    wxString friendlyName; // the description with the device name, as a system would show it
    wxString hardwareId;   // "USB\VID_0403&PID_6001" for USB adapters, "NATIVE" for main-board ports
    wxString manufacturer; // the USB manufacturer text, empty when unknown
};

class SerialPorts
{
public:
    void addPort(const SerialPortDescr& port) { m_ports.push_back(port); }
    int size() const { return static_cast<int>(m_ports.size()); }
    /// The port at `index`; std::out_of_range outside the list.
    const SerialPortDescr& at(int index) const { return m_ports.at(static_cast<size_t>(index)); }
    std::vector<SerialPortDescr> getPorts() const { return m_ports; }
    /// By number, ascending; ports with equal numbers keep their order.
    void sort();

private:
    static bool _sorter(const SerialPortDescr& a, const SerialPortDescr& b) { return a.number < b.number; }

    std::vector<SerialPortDescr> m_ports;
};

class SerialEnumerator
{
public:
    /// The serial ports (/dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*) the system reports, in name order.
    /// Every listed port is present; the argument is kept for callers that ask for present ports only.
    static SerialPorts enumPorts(bool presentOnly);
    /// Whether a device path belongs to the kinds of serial ports the lists show.
    static bool isListedKind(const wxString& path);
};

class SerialPortHelper
{
public:
    /// The bare device paths of the serial ports, in name order.
    static wxArrayString GetCOMPortList();
    /// The ECU link's rates 19200, 9600, 57600, 115200; only the preferred rate when the settings fix it
    /// and `all` is false. The settings are read afresh each call.
    static std::vector<int> getSerialBaudratesInt(bool all);
    static wxArrayString getSerialBaudrates(bool all);
    static wxArrayString getGPSSerialBaudRates();
};

class SerialPortHelper2
{
public:
    /// Display texts of the ports sorted by number: "<port> - <vendor and description>".
    static wxArrayString GetCOMPortNames(bool presentOnly);
    /// The display texts, plus the configured port when it is not among them: a device path as it
    /// is (a port the system does not list, such as a pty), a Windows name marked as such.
    static wxArrayString GetCOMPortNames(bool presentOnly, const wxString& configured);
    /// Display texts of the given records, sorted by number.
    static wxArrayString displayTexts(SerialPorts ports);
    static wxString displayText(const SerialPortDescr& port);
    /// The vendor of a hardware id's VID_xxxx: the vendor table's name, "Unknown", or empty without one.
    static wxString getVendorName(const wxString& hardwareId);
    /// The port name inside a display text (a device path or COMn), or the text itself.
    static wxString GetComportByFriendlyName(const wxString& text);
    /// The display text of a port among the present ones, or the name unchanged when it is not listed.
    static wxString GetFriendlyNameByComport(const wxString& port);
    /// Whether a name is a Windows port name (COMn, \\.\COMn): settings written on Windows; it names no
    /// device here.
    static bool isWindowsPortName(const wxString& name);
};
