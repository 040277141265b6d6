// The Modbus device in place of the ECU against a slave of another make: the real device controller in
// Modbus mode, its drive file and the program's Modbus client on one pty, pymodbus's ASCII slave on a
// second one joined back to back with it, at 19200 baud.
#include "tests/support/PymodbusSlave.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "data/QuorCommand.h"
#include "parsers/MTConfigHelper.h"
#include "tests/modbus_ui/ModbusDeviceLink.h"
#include "tests/support/PtyCable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <vector>

namespace {
using Bytes = std::vector<unsigned char>;

/// The process-wide description the Modbus client fills from the drive file, for the test's life.
struct DescriptionScope
{
    DescriptionScope() { MTConfigHelper::createMTConfigData(); }
    ~DescriptionScope() { MTConfigHelper::cleanup(); }
};

/// Group 3 "Motor" with its parameters 3-00 to 3-04: page 3, registers 0x0300 to 0x0304.
const char* DriveFile = "Drive parameters\nNo;Id;Address;Text;Unit;x;x;Min;Max;Access;x;Dots;x\n"
                        ";*;;3 - Motor;;;;;;;;;end\n"
                        "1;3-00;0300H;Rated current;A;;;0;65535;Read-Only;;0;x\n"
                        "2;3-01;0301H;Rated speed;rpm;;;0;65535;;;0;x\n"
                        "3;3-02;0302H;Base frequency;Hz;;;0;65535;;;0;x\n"
                        "4;3-03;0303H;Rated voltage;V;;;0;65535;;;0;x\n"
                        "5;3-04;0304H;Poles;;;;0;65535;;;0;x\n";
} // namespace

TEST(ModbusDeviceAgainstPymodbus, PagesEqualTheRegistersRealtimeValuesArriveAndAPageWriteIsOneRegisterWrite)
{
    PtyCable cable;
    ASSERT_TRUE(cable.a.ok() && cable.b.ok());
    PymodbusSlave slave(cable.b.slavePath());
    ASSERT_TRUE(slave.ok()) << "pymodbus_slave.py did not start: " << slave.otherOutput();

    TempDir temp;
    wxFileName::Mkdir(temp.file("config/modbus/pump"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    temp.write("config/modbus/pump/vfd.txt", DriveFile);
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    DirHelper::SetPath(DH_CONFIG, temp.file("config"));
    ConfigHelper2::init();
    ConfigHelper2::getConfig(0)->saveValue("/communication/modbus/", "ModbusDeviceName", "pump");
    ConfigHelper2::getConfig(0)->saveValue("/communication/modbus/", "ModbusDeviceConfigFile", "vfd.txt");
    DescriptionScope description;

    ModbusModeController link(1, cable.a.slavePath());
    std::vector<Bytes> pages;
    std::vector<Bytes> realtime;
    long rate = 0;
    link.start();
    link.controller->Bind(wxEVT_INPUT, [&](InputEvent& e) {
        const VEZAPacket& packet = e.GetPacket();
        const Bytes payload(packet.data(), packet.data() + packet.size());
        if (packet.getType() == QuorModbusClient::VezaModbusRead && payload.size() >= 2)
            (payload[0] == 0x21 && payload[1] == 0x00 ? realtime : pages).push_back(payload);
        else if (packet.getType() == QuorModbusClient::VezaUpdateFrequency && payload.size() == 4)
            rate = (long(payload[0]) << 24) | (long(payload[1]) << 16) | (long(payload[2]) << 8) | payload[3];
        e.Skip();
    });

    // The fixture's realtime block: 11 registers from 0x2100.
    ASSERT_TRUE(runEventLoopUntil([&] { return !realtime.empty(); }, 15000)) << slave.otherOutput();
    EXPECT_EQ(realtime.front(),
              Bytes({0x21, 0x00, 0x00, 0x03, 0x13, 0x88, 0x13, 0x87, 0x00, 0xE6, 0x00, 0x23,
                     0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06}));
    EXPECT_TRUE(runEventLoopUntil([&] { return rate > 0; }, 15000)) << "the realtime rate is reported";

    // The drive file's group 3 is page 3: five registers, high byte first.
    const Bytes page3 = {3, 0, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0xAB, 0xCD, 0x00, 0x07};
    pages.clear();
    link.controller->request(std::make_unique<ReadPageCommand>(3));
    ASSERT_TRUE(runEventLoopUntil([&] { return !pages.empty(); }, 15000));
    EXPECT_EQ(pages.back(), page3);

    // What a group dialog's edit of "Base frequency" sends: the two bytes of offset 4.
    link.controller->request(std::make_unique<WritePageCommand>(3, 4, 0x12));
    link.controller->request(std::make_unique<WritePageCommand>(3, 5, 0x34));
    ASSERT_TRUE(runEventLoopUntil([&] { return !slave.writes().empty(); }, 15000));
    // Read back after the write's answer: a repeated write would have been printed by now.
    pages.clear();
    link.controller->request(std::make_unique<ReadPageCommand>(3));
    ASSERT_TRUE(runEventLoopUntil([&] { return !pages.empty(); }, 15000));
    Bytes written = page3;
    written[6] = 0x12;
    written[7] = 0x34;
    EXPECT_EQ(pages.back(), written);
    EXPECT_EQ(slave.writes(), std::vector<std::string>({"0x0302 0x1234"})) << "one write of one register";

    // The read-only register 3-00 is never written.
    link.controller->request(std::make_unique<WritePageCommand>(3, 0, 0x55));
    link.controller->request(std::make_unique<WritePageCommand>(3, 1, 0x55));
    pages.clear();
    link.controller->request(std::make_unique<ReadPageCommand>(3));
    ASSERT_TRUE(runEventLoopUntil([&] { return !pages.empty(); }, 15000));
    EXPECT_EQ(pages.back(), written);
    EXPECT_EQ(slave.writes().size(), 1u);
    link.stop();
}
