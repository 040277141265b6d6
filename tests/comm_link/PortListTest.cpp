// The port list and its display texts (from records, as the system gives them), the baud-rate lists,
// the transport factory and the shared ports.
#include "comm/link/RemoteSerialPort.h"
#include "comm/link/SerialPortHandlerCTB.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/link/SerialPortHelper.h"
#include "comm/link/TCPClientHandler.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "config/SerialConfig.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

SerialPortDescr port(const char* name, int number, const char* description, const char* hardwareId)
{
    SerialPortDescr p;
    p.portName = name;
    p.number = number;
    p.description = description;
    p.hardwareId = hardwareId;
    return p;
}

/// A settings folder of its own with the main settings file holding `content`.
struct SettingsScope
{
    // The members below are built before this body runs, so both scopes already exist when the
    // path and the configuration are changed. The path must point at the temporary folder before a
    // setting is looked up.
    explicit SettingsScope(const std::string& content)
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        ConfigHelper2::init();
        dir.write("v7azu.cfg", content);
    }
    // Members are destroyed in reverse order: configs, then dirs, then dir. Keep dir first, so
    // that the folder is still there while the two scopes end.
    TempDir dir;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope configs;
};

} // namespace

TEST(SerialPortHelper2, DisplayTexts)
{
    struct Case
    {
        SerialPortDescr port;
        const char* text;
    };
    // The text is the port name, a vendor word and the description. An ACPI or NATIVE id gives
    // "Native", an unlisted USB vendor gives "Unknown", and an empty hardware id gives no vendor
    // word at all. The Prolific case guards against showing the vendor twice when the description
    // already starts with it.
    const std::vector<Case> cases = {
        {port("COM1", 1, "Communications Port", "ACPI\\PNP0501"), "COM1 - Native Communications Port"},
        {port("/dev/ttyS0", 0, "16550A", "NATIVE"), "/dev/ttyS0 - Native 16550A"},
        {port("COM5", 5, "USB Serial Port", "FTDIBUS\\VID_0403+PID_6001+A1"), "COM5 - FTDI USB Serial Port"},
        {port("/dev/ttyUSB0", 0, "Prolific USB-Serial", "USB\\VID_067B&PID_2303"),
         "/dev/ttyUSB0 - Prolific USB-Serial"},
        {port("COM7", 7, "USB Serial Device", "USB\\VID_1234&PID_0001"), "COM7 - Unknown USB Serial Device"},
        {port("/dev/ttyACM0", 0, "Pico", ""), "/dev/ttyACM0 - Pico"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialPortHelper2::displayText(c.port), c.text);

    // The PID part may be absent and hex digits may be lower case. The ACPI id yields an empty
    // vendor here, so the "Native" in the display text above does not come from getVendorName.
    const std::vector<std::pair<const char*, const char*>> vendors = {
        {"USB\\VID_1e86&PID_7523", "QinHeng Electronics"},
        {"USB\\VID_1A86&PID_7523", "Unknown"},
        {"USB\\VID_0C26", "Prolific"},
        {"USB\\VID_045b", "Renesas Electronics Corp."},
        {"ACPI\\PNP0501", ""}};
    for (const auto& v : vendors)
        EXPECT_EQ(SerialPortHelper2::getVendorName(v.first), v.second) << v.first;

    // Added as 10, 2, 1 to show that the texts come out in numeric order. Sorted as plain text,
    // COM10 would land before COM2 and texts[2] would be "COM2 - b".
    SerialPorts ports;
    ports.addPort(port("COM10", 10, "a", ""));
    ports.addPort(port("COM2", 2, "b", ""));
    ports.addPort(port("COM1", 1, "c", ""));
    const wxArrayString texts = SerialPortHelper2::displayTexts(ports);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "COM1 - c");
    EXPECT_EQ(texts[2], "COM10 - a");
    // The index equals the size, one past the last port, and must throw instead of reading beyond
    // the list.
    EXPECT_THROW(ports.at(ports.size()), std::out_of_range);
}

TEST(SerialPortHelper2, PortNamesInTexts)
{
    // The name is found in parentheses at the end or in front of " - ". A text with neither comes
    // back unchanged, and so does a port name that has no friendly name.
    EXPECT_EQ(SerialPortHelper2::GetComportByFriendlyName("USB Serial Port (COM3)"), "COM3");
    EXPECT_EQ(SerialPortHelper2::GetComportByFriendlyName("/dev/ttyUSB1 - FTDI FT232R"), "/dev/ttyUSB1");
    EXPECT_EQ(SerialPortHelper2::GetComportByFriendlyName("no port here"), "no port here");
    EXPECT_EQ(SerialPortHelper2::GetFriendlyNameByComport("/dev/quor-absent"), "/dev/quor-absent");
    EXPECT_EQ(SerialPortHelper2::GetFriendlyNameByComport("com3"), "com3");
    // Case does not matter and the device prefix is accepted, but COM must be followed by a
    // number, so COMX fails.
    for (const char* name : {"COM3", "com12", "\\\\.\\COM12"})
        EXPECT_TRUE(SerialPortHelper2::isWindowsPortName(name)) << name;
    for (const char* name : {"/dev/ttyUSB0", "COMX", "/dev/pts/3"})
        EXPECT_FALSE(SerialPortHelper2::isWindowsPortName(name)) << name;

    // A configured port is never dropped from the list.
    const wxArrayString withPty = SerialPortHelper2::GetCOMPortNames(true, "/dev/pts/7");
    // The configured port is absent from the system's own list, so it is appended and must be the
    // last entry.
    EXPECT_EQ(withPty.Last(), "/dev/pts/7");
    const wxArrayString withWindowsName = SerialPortHelper2::GetCOMPortNames(true, "COM3");
    EXPECT_EQ(withWindowsName.Last(), "COM3 - Windows port name, not on this system");
}

TEST(SerialEnumerator, ListsOnlySerialKinds)
{
    // The result depends on the machine and may be empty, in which case the loop checks nothing.
    // The fixed names further down test the filter on every machine.
    const SerialPorts ports = SerialEnumerator::enumPorts(true);
    for (int i = 0; i < ports.size(); ++i)
        EXPECT_TRUE(SerialEnumerator::isListedKind(ports.at(i).portName)) << ports.at(i).portName;
    EXPECT_EQ(SerialPortHelper::GetCOMPortList().size(), static_cast<size_t>(ports.size()));
    EXPECT_TRUE(SerialEnumerator::isListedKind("/dev/ttyACM3"));
    EXPECT_FALSE(SerialEnumerator::isListedKind("/dev/tty0"));
    // A serial prefix without a device number is not enough.
    EXPECT_FALSE(SerialEnumerator::isListedKind("/dev/ttyUSB"));
}

TEST(SerialPortHelper, BaudRateLists)
{
    {
        // Each settings object has its own block, so the first one is gone before the next is set
        // up. With the fixed rate switched on, false yields just the preferred 57600, while true
        // still yields the full list.
        SettingsScope settings("preferredBaudrate=57600\n[communication/serial]\nuseFixedBaudrate=1\n");
        EXPECT_EQ(SerialPortHelper::getSerialBaudratesInt(false), std::vector<int>({57600}));
        EXPECT_EQ(SerialPortHelper::getSerialBaudratesInt(true),
                  std::vector<int>({19200, 9600, 57600, 115200}));
    }
    {
        // Without useFixedBaudrate the preferred rate does not shorten the list or move to its
        // front: 19200 stays first.
        SettingsScope settings("preferredBaudrate=57600\n");
        const wxArrayString rates = SerialPortHelper::getSerialBaudrates(false);
        ASSERT_EQ(rates.size(), 4u);
        EXPECT_EQ(rates[0], "19200");
    }
    EXPECT_EQ(SerialPortHelper::getGPSSerialBaudRates().size(), 8u);
}

TEST(SerialPortHandlerFactory, TransportKinds)
{
    // Creating a transport does not open it, so the named device need not exist. The caller owns
    // the result, hence the unique_ptr.
    SerialConfig config;
    config.setPortName("/dev/ttyUSB0");
    config.setBaudRate(57600);
    std::unique_ptr<CommunicationBase> serial(SerialPortHandlerFactory::create(&config));
    EXPECT_NE(dynamic_cast<SerialPortHandlerSFile*>(serial.get()), nullptr);
    EXPECT_EQ(serial->getBaudRate(), 57600);
    EXPECT_FALSE(serial->IsOpen());

    // The last argument selects the class: false gives the plain TCP client, true the remote
    // serial port. The two also report different port kinds.
    std::unique_ptr<CommunicationBase> plain(SerialPortHandlerFactory::create("10.0.0.7", 2000, false));
    EXPECT_NE(dynamic_cast<TCPClientHandler*>(plain.get()), nullptr);
    EXPECT_EQ(plain->getPortKind(), 1);
    std::unique_ptr<CommunicationBase> telnet(SerialPortHandlerFactory::create("10.0.0.7", 2000, true));
    EXPECT_NE(dynamic_cast<RemoteSerialPort*>(telnet.get()), nullptr);
    EXPECT_EQ(telnet->getPortKind(), 0);
}

TEST(SerialHelper, SharedPortsAreCreatedOnce)
{
    SettingsScope settings("port=/dev/ttyUSB3\nbaudrate=38400\n[gps]\nport=/dev/ttyACM0\nbaudrate=4800\n");
    // Declared after settings, so it ends first, while the settings are still in place.
    SerialHelper::Scope ports;
    CommunicationBase* ecu = SerialHelper::getECUComm();
    EXPECT_NE(dynamic_cast<SerialPortHandlerSFile*>(ecu), nullptr);
    EXPECT_EQ(ecu->getPortName(), "/dev/ttyUSB3");
    EXPECT_EQ(ecu->getBaudRate(), 38400);
    // Whichever of the two getters is called first creates the ECU port; the other then returns
    // that same object.
    EXPECT_EQ(SerialHelper::getECUCommCTB(), ecu);

    SerialPortHandler* gps = SerialHelper::getGPSComm();
    EXPECT_EQ(gps->getBaudRate(), 4800);
    // The saved 9600 has no effect on the existing port: the getter returns the same object, still
    // at 4800.
    ConfigHelper2::getConfig(0)->saveValue("/gps", "baudrate", "9600");
    EXPECT_EQ(SerialHelper::getGPSComm(), gps);
    EXPECT_EQ(gps->getBaudRate(), 4800);

    // An empty name is ignored and the old one stays. A real name changes the existing object, so
    // the pointer fetched earlier sees it.
    SerialHelper::setECUPort("");
    EXPECT_EQ(ecu->getPortName(), "/dev/ttyUSB3");
    SerialHelper::setECUPort("/dev/ttyUSB4");
    EXPECT_EQ(ecu->getPortName(), "/dev/ttyUSB4");
}

TEST(SerialHelper, SecondTransportWhenAskedFirst)
{
    SettingsScope settings("port=/dev/ttyUSB3\nbaudrate=2400\n");
    SerialHelper::Scope ports;
    // The reverse call order of the previous test: asked first, this getter creates the CTB
    // transport, and getECUComm then hands out that one instead of an SFile handler.
    CommunicationBase* ecu = SerialHelper::getECUCommCTB();
    EXPECT_NE(dynamic_cast<SerialPortHandlerCTB*>(ecu), nullptr);
    // The configured 2400 is not taken over here; the port reports 19200.
    EXPECT_EQ(ecu->getBaudRate(), 19200);
    EXPECT_EQ(SerialHelper::getECUComm(), ecu);
}
