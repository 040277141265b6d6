/*
 * Lists the serial devices that libserialport reports and converts between them, the display texts
 * and the port names kept in settings. Records go from enumPorts() in name order through
 * displayTexts(), which sorts them by number, and a text leads back to its port through
 * GetComportByFriendlyName(). That way back relies on the port name standing first in each text.
 * Nothing is cached: each listing asks the system again, so an adapter plugged in meanwhile
 * appears at the next call.
 */
#include "comm/link/SerialPortHelper.h"

#include "common/Logger.h"
#include "common/TextChars.h"
#include "config/CommunicationConfig.h"
#include "config/ConfigHelper2.h"

#include <libserialport.h>
#include <wx/regex.h>

#include <algorithm>

namespace {

// libserialport gives null for a text it does not know, which becomes an empty string here.
wxString text(const char* value)
{
    return value ? TextChars::fromUtf8(value) : wxString();
}

// Walks back over the digits at the end: "/dev/ttyUSB12" gives 12. Without digits the rest is
// empty, ToLong() fails and the result is 0.
int trailingNumber(const wxString& name)
{
    size_t start = name.length();
    while (start > 0 && wxIsdigit(name[start - 1]))
        --start;
    long number = 0;
    return name.Mid(start).ToLong(&number) ? static_cast<int>(number) : 0;
}

} // namespace

void SerialPorts::sort()
{
    // Stability matters because numbers repeat across kinds: ttyACM0, ttyS0 and ttyUSB0 all have 0
    // and stay in the name order that enumPorts() gave them.
    std::stable_sort(m_ports.begin(), m_ports.end(), _sorter);
}

bool SerialEnumerator::isListedKind(const wxString& path)
{
    // Anchored at both ends, so "/dev/ttyUSB0" passes while "/dev/ttyAMA0" and "/dev/pts/3" do
    // not.
    static const wxRegEx kinds("^/dev/tty(USB|ACM|S)[0-9]+$");
    return kinds.Matches(path);
}

SerialPorts SerialEnumerator::enumPorts(bool)
{
    SerialPorts result;
    sp_port** list = nullptr;
    // A failed listing looks the same to the caller as a computer without ports: an empty result.
    if (sp_list_ports(&list) != SP_OK || !list)
        return result;
    std::vector<SerialPortDescr> ports;
    // The array ends with a null pointer. Its ports belong to the library's list, so everything
    // needed is copied into the records before the list is freed.
    for (sp_port** p = list; *p; ++p)
    {
        SerialPortDescr port;
        port.portName = text(sp_get_port_name(*p));
        if (!isListedKind(port.portName))
            continue;
        port.number = trailingNumber(port.portName);
        port.description = text(sp_get_port_description(*p));
        if (sp_get_port_transport(*p) == SP_TRANSPORT_USB)
        {
            int vid = 0, pid = 0;
            // Four hexadecimal digits with leading zeros, as the keys of the vendor table have
            // them: 0x403 and 0x6001 give "USB\VID_0403&PID_6001".
            if (sp_get_port_usb_vid_pid(*p, &vid, &pid) == SP_OK)
                port.hardwareId = wxString::Format("USB\\VID_%04X&PID_%04X", vid, pid);
            port.manufacturer = text(sp_get_port_usb_manufacturer(*p));
            const wxString product = text(sp_get_port_usb_product(*p));
            if (!product.empty())
                port.description = product;
        }
        else if (sp_get_port_transport(*p) == SP_TRANSPORT_NATIVE)
        {
            // displayText() recognises main-board ports by this word.
            port.hardwareId = "NATIVE";
        }
        port.friendlyName = port.description + " (" + port.portName + ")";
        ports.push_back(port);
    }
    sp_free_port_list(list);
    // Plain text order, in which ttyUSB10 comes before ttyUSB2; SerialPorts::sort() puts 2 before
    // 10 for the display texts.
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortDescr& a, const SerialPortDescr& b) { return a.portName < b.portName; });
    for (const SerialPortDescr& port : ports)
        result.addPort(port);
    return result;
}

wxArrayString SerialPortHelper::GetCOMPortList()
{
    wxArrayString names;
    const SerialPorts ports = SerialEnumerator::enumPorts(true);
    for (int i = 0; i < ports.size(); ++i)
        names.Add(ports.at(i).portName);
    return names;
}

std::vector<int> SerialPortHelper::getSerialBaudratesInt(bool all)
{
    CommunicationConfig config;
    ConfigMgrCommunication(ConfigHelper2::getConfig(0)).load(&config);
    if (config.useFixedBaudrate && !all)
        return {config.preferredBaudrate};
    return {19200, 9600, 57600, 115200};
}

wxArrayString SerialPortHelper::getSerialBaudrates(bool all)
{
    wxArrayString rates;
    for (int rate : getSerialBaudratesInt(all))
        rates.Add(wxString::Format("%d", rate));
    return rates;
}

wxArrayString SerialPortHelper::getGPSSerialBaudRates()
{
    wxArrayString rates;
    for (int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        rates.Add(wxString::Format("%d", rate));
    return rates;
}

wxString SerialPortHelper2::getVendorName(const wxString& hardwareId)
{
    // Captures up to the first character that is neither letter nor digit: "USB\VID_0403&PID_6001"
    // gives "0403". GetMatch() reads what the last Matches() left in the expression, so both must
    // get the same string.
    static const wxRegEx vid("VID_([0-9A-Za-z]*)");
    if (!vid.Matches(hardwareId))
        return wxString();
    // The table's keys are in upper case, so an id written "067b" is found too.
    const wxString id = vid.GetMatch(hardwareId, 1).Upper();
    static const std::vector<std::pair<const char*, const char*>> vendors = {
        {"0403", "FTDI"},
        {"067B", "Prolific"},
        {"0C26", "Prolific"},
        {"06CD", "Keyspan"},
        {"0C52", "Sealevel Systems"},
        {"0E55", "Speed Dragon"},
        {"1E86", "QinHeng Electronics"},
        {"6189", "Sitecom"},
        {"050D", "Belkin"},
        {"045B", "Renesas Electronics Corp."},
    };
    for (const auto& vendor : vendors)
        if (id == vendor.first)
            return vendor.second;
    return "Unknown";
}

wxString SerialPortHelper2::displayText(const SerialPortDescr& port)
{
    wxString text = port.portName + " - ";
    if (port.hardwareId.StartsWith("ACPI") || port.hardwareId.StartsWith("NATIVE"))
        return text + "Native " + port.description;
    const wxString vendor = getVendorName(port.hardwareId);
    // Avoids naming the vendor twice: "FTDI" is left out before a description that already
    // contains it. The comparison is case-sensitive. A vendor id outside the table puts "Unknown"
    // before the description.
    if (!vendor.empty() && !port.description.Contains(vendor))
        return text + vendor + " " + port.description;
    return text + port.description;
}

wxArrayString SerialPortHelper2::displayTexts(SerialPorts ports)
{
    // The list was passed by value, so sorting leaves the caller's order alone.
    ports.sort();
    wxArrayString texts;
    for (int i = 0; i < ports.size(); ++i)
        texts.Add(displayText(ports.at(i)));
    return texts;
}

wxArrayString SerialPortHelper2::GetCOMPortNames(bool presentOnly)
{
    return displayTexts(SerialEnumerator::enumPorts(presentOnly));
}

bool SerialPortHelper2::isWindowsPortName(const wxString& name)
{
    // Read by hand: the link workers of several ports open them at once, and one shared expression
    // would keep its match state between their threads.
    wxString rest = name;
    // Removes the device prefix if there is one; otherwise `rest` keeps the whole name.
    rest.StartsWith("\\\\.\\", &rest);
    // Four characters are the least that hold a digit after "COM": "com3" passes, "COM" does not.
    // The loop below then refuses anything but digits, such as "COM3a".
    if (rest.length() < 4 || !rest.Left(3).IsSameAs("COM", false))
        return false;
    for (size_t i = 3; i < rest.length(); ++i)
        if (rest[i] < '0' || rest[i] > '9')
            return false;
    return true;
}

wxArrayString SerialPortHelper2::GetCOMPortNames(bool presentOnly, const wxString& configured)
{
    wxArrayString texts = GetCOMPortNames(presentOnly);
    if (configured.empty())
        return texts;
    // Compares the port inside each text, not the text itself, so a changed adapter description
    // does not add the configured port a second time.
    for (const wxString& text : texts)
        if (GetComportByFriendlyName(text) == configured)
            return texts;
    if (isWindowsPortName(configured))
    {
        Logger::log(LOG_WARNING,
                    "The configured serial port " + configured +
                        " is a Windows port name; choose one of the serial devices of this system");
        // The name stays in front, so that GetComportByFriendlyName() gets "COM3" back from this
        // text.
        texts.Add(configured + " - Windows port name, not on this system");
    }
    else
    {
        texts.Add(configured);
    }
    return texts;
}

wxString SerialPortHelper2::GetComportByFriendlyName(const wxString& text)
{
    // The leftmost match wins, so "/dev/ttyUSB0 - FTDI Serial" gives "/dev/ttyUSB0" whatever the
    // description holds. The path ends at the first white space.
    static const wxRegEx port("(/dev/[^[:space:]]+|COM[0-9]*)");
    return port.Matches(text) ? port.GetMatch(text, 1) : text;
}

wxString SerialPortHelper2::GetFriendlyNameByComport(const wxString& port)
{
    // Windows names compare without case as they always did; device paths are case-sensitive.
    const bool windowsName = isWindowsPortName(port);
    for (const wxString& text : GetCOMPortNames(true))
    {
        const wxString listed = GetComportByFriendlyName(text);
        if (windowsName ? listed.IsSameAs(port, false) : listed == port)
            return text;
    }
    return port;
}
