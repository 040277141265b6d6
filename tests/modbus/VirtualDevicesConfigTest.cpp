// "virtual_devices.cfg" and the answers of a simulated drive.
#include "modbus/VirtualDevicesConfig.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

TEST(VirtualDevicesConfig, DrivesRunFromPlc0UpToTheFirstGapAndMissingKeysTakeTheirDefaults)
{
    TempDir temp;
    // PLC_0 has an address that is no number, PLC_1 has no name, and PLC_2 is left out, so that
    // PLC_3 lies behind the gap.
    const wxString path =
        temp.write("virtual_devices.cfg", "[VirtualDevices/communication/serial]\n"
                                          "Port=/dev/ttyUSB3\nBaudrate=9600\nParity=E\n"
                                          "[VirtualDevices/PLCs/PLC_0]\nName=Pump\nModbusAddress=abc\n"
                                          "[VirtualDevices/PLCs/PLC_1]\nModbusAddress=7\nCurrent=12.34\n"
                                          "[VirtualDevices/PLCs/PLC_3]\nName=Never\nModbusAddress=9\n");
    VirtualDevicesConfig config;
    EXPECT_TRUE(VirtualDevicesConfigLoader::load(path, config));
    EXPECT_EQ(config.port, "/dev/ttyUSB3");
    EXPECT_EQ(config.baudrate, 9600);
    // Data bits and stop bits are not in the file, so they take 8 and 1, while the port, rate and
    // parity come from it.
    EXPECT_EQ(config.dataBits, 8);
    EXPECT_EQ(config.parity, 'E');
    EXPECT_EQ(config.stopBits, 1);
    ASSERT_EQ(config.plcs.size(), 2u) << "PLC_3 sits after a gap";
    EXPECT_EQ(config.plcs[0].name, "Pump");
    EXPECT_EQ(config.plcs[0].current, "UNKNOWN");
    EXPECT_EQ(config.plcs[1].name, "UNKNOWN");
    // The address is kept as text, and loading does not check it: PLC_0 counts as a drive although
    // its address is abc.
    EXPECT_EQ(config.plcs[1].modbusAddress, "7");
}

TEST(VirtualDevicesConfig, AMissingFileIsCreatedEmptyAndTheDefaultsApply)
{
    TempDir temp;
    const wxString path = temp.file("virtual_devices.cfg");
    VirtualDevicesConfig config;
    // Three entries left from before must be gone after loading, so the loader replaces the list
    // instead of adding to it.
    config.plcs.resize(3);
    EXPECT_TRUE(VirtualDevicesConfigLoader::load(path, config));
    // Loading a path that does not exist leaves a file there and still returns true.
    EXPECT_TRUE(wxFileName::FileExists(path));
    EXPECT_EQ(config.port, "") << "a port nobody chose";
    EXPECT_EQ(config.baudrate, 19200);
    EXPECT_EQ(config.parity, 'N');
    EXPECT_TRUE(config.plcs.empty());
}

TEST(VirtualDevicesConfig, TheCurrentRegisterIsTheLeadingNumberTimesTen)
{
    // The last is 2^63 once times ten, one past the largest 64-bit integer: no register of it.
    const struct
    {
        const char* text;
        uint16_t value;
    } cases[] = {{"12.34", 123}, {"-1", 0xFFF6},  {"5 A", 50}, {"UNKNOWN", 0},
                 {"", 0},        {" 2.5e1", 250}, {"nan", 0},  {"922337203685477580.8", 0}};
    // The value is multiplied by ten and cut to an integer: 12.34 gives 123. Negative numbers are
    // stored as two's complement, so -1 becomes -10 = 0xFFF6. Text without a leading number gives
    // 0, and that includes UNKNOWN, the default for a drive without a current.
    for (const auto& c : cases)
        EXPECT_EQ(VirtualCurrentRegister(c.text), c.value) << c.text;
}

TEST(VirtualDevicesConfig, ADriveAnswersItsRegistersAndEchoesItsCommands)
{
    // Every read goes to slave 7 with a current register of 123, so only start and count differ
    // between the calls.
    auto read = [](uint16_t start, uint16_t count) {
        return AnswerAsVirtualDrive(ReadHoldingRegistersRequest(7, start, count), 123);
    };
    const VirtualDriveAnswer current = read(0x2104, 1);
    auto* values = dynamic_cast<ReadHoldingRegistersResponse*>(current.response.get());
    ASSERT_TRUE(values);
    EXPECT_EQ(values->m_values, std::vector<uint16_t>{123});
    EXPECT_EQ(values->m_slaveAddress, 7);
    // Reading the single register 0x2104 works, but a longer read is refused as a whole, even when
    // it starts at or covers that register. The exception is 0x03 | 0x80 = 0x83 with code 2.
    for (auto other : {read(0x2100, 11), read(0x2104, 3)})
    {
        auto* exception = dynamic_cast<ModbusException*>(other.response.get());
        ASSERT_TRUE(exception);
        EXPECT_EQ(exception->m_functionCode, 0x83);
        EXPECT_EQ(exception->m_exceptionCode, 2);
    }

    // The values a master writes to the command register 0x2000. 5 is none of the known commands:
    // it must give NONE and still be echoed.
    const struct
    {
        uint16_t value;
        VirtualDriveAnswer::Command command;
    } commands[] = {{1, VirtualDriveAnswer::STOP},
                    {2, VirtualDriveAnswer::RUN},
                    {16, VirtualDriveAnswer::FWD},
                    {32, VirtualDriveAnswer::REV},
                    {5, VirtualDriveAnswer::NONE}};
    for (const auto& c : commands)
    {
        const VirtualDriveAnswer answer =
            AnswerAsVirtualDrive(WriteSingleRegisterRequest(7, 0x2000, c.value), 0);
        EXPECT_EQ(answer.command, c.command) << c.value;
        auto* echo = dynamic_cast<WriteSingleRegisterResponse*>(answer.response.get());
        ASSERT_TRUE(echo) << "every write is answered, or the master times out";
        EXPECT_EQ(echo->m_value, c.value);
    }
    const VirtualDriveAnswer elsewhere = AnswerAsVirtualDrive(WriteSingleRegisterRequest(7, 0x2001, 2), 0);
    // Value 2 would mean RUN at 0x2000. At 0x2001 it starts nothing and is answered with an
    // exception, 0x06 | 0x80 = 0x86.
    EXPECT_EQ(elsewhere.command, VirtualDriveAnswer::NONE);
    EXPECT_EQ(elsewhere.response->m_functionCode, 0x86);
}
