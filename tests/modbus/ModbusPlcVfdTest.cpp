/*
 * Checks both directions of the drive's helper without a link: requests are compared as complete
 * ASCII frames or by their fields, and status answers built in memory are decoded into a
 * PlcStatus. The answers come from one builder that puts each quantity at its place in the block
 * read from 0x2100. An answer that is too short must decode as offline and not as a drive with
 * zero values.
 */
#include "modbus/ModbusPlcVfd.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
std::string frameText(const ModbusRequestPtr& request)
{
    TxData frame = request->getAsciiFrame();
    return std::string(reinterpret_cast<char*>(frame.data), frame.size);
}

// Builds the drive's answer with slave 5: status word at index 1, frequency command at 2, output
// frequency at 3, current at 4 and voltage at 6. The count must be at least 4, because the first
// three are stored without a check; current and voltage are stored only when index 6 exists.
ReadHoldingRegistersResponse block(uint16_t word, uint16_t command = 0, uint16_t output = 0,
                                   size_t count = 11)
{
    std::vector<uint16_t> values(count, 0);
    values[1] = word;
    values[2] = command;
    values[3] = output;
    if (count > 6)
    {
        values[4] = 123;
        values[6] = 230;
    }
    return ReadHoldingRegistersResponse(5, 0x2100, values);
}
} // namespace

TEST(DriveCommands, RequestsOfTheDrivesRegisters)
{
    // The two digits before the line end are the LRC, the two's complement of the byte sum: 03 +
    // 06 + 20 + 00 + 00 + 02 = 2B, which gives D5.
    EXPECT_EQ(frameText(Modbus_PLC_VFD_L::createRunRequest(3)), ":030620000002D5\r\n");
    EXPECT_EQ(frameText(Modbus_PLC_VFD_L::createStopRequest(3)), ":030620000001D6\r\n");
    EXPECT_EQ(frameText(Modbus_PLC_VFD_L::createFwdRequest(3)), ":030620000010C7\r\n");
    EXPECT_EQ(frameText(Modbus_PLC_VFD_L::createRevRequest(3)), ":030620000020B7\r\n");
    EXPECT_EQ(frameText(Modbus_PLC_VFD_L::createGetStatusRequest(3)), ":03032100000BCE\r\n");
    auto frequency = std::static_pointer_cast<WriteSingleRegisterRequest>(
        Modbus_PLC_VFD_L::createSetFrequencyRequest(1, 50));
    EXPECT_EQ(frequency->m_address, 0x2001);
    // The register counts hundredths of a hertz, so 50 becomes 5000.
    EXPECT_EQ(frequency->m_value, 5000);
    EXPECT_EQ(std::static_pointer_cast<WriteSingleRegisterRequest>(
                  Modbus_PLC_VFD_L::createSetFrequencyRequest(1, 0))
                  ->m_value,
              0);
    // Only the low byte of the slave number is kept: 0x103 becomes 3.
    EXPECT_EQ(Modbus_PLC_VFD_L::createRunRequest(0x103)->m_slaveAddress, 3);
}

TEST(DriveCommands, StatusWordsDecodeRunningStateAndDirection)
{
    struct Case
    {
        uint16_t word;
        int running;
        int direction;
    } cases[] = {{0x0003, 1, 1}, {0x0001, 2, 1}, {0x0018, 2, 2}, {0x000B, 1, 1}, {0x0012, 1, 2}};
    // In these words bit 1 means running (1) and its absence stopped (2), while bit 4 selects
    // direction 2. 0x0012 has both bits and gives 1 and 2; 0x000B shows that bit 3 changes
    // neither.
    for (const auto& c : cases)
    {
        auto answer = block(c.word);
        PlcStatus s = Modbus_PLC_VFD_L::getStatusFromResponse(&answer);
        EXPECT_EQ(s.getStatus(), 0) << c.word;
        EXPECT_EQ(s.m_id, 5) << c.word;
        EXPECT_EQ(s.getRunningStatus(), c.running) << c.word;
        EXPECT_EQ(s.getMotorDirection(), c.direction) << c.word;
    }
}

TEST(DriveCommands, FrequenciesAndShortAnswers)
{
    LogCapture log;
    auto answer = block(0x13, 5999, 5999);
    PlcStatus s = Modbus_PLC_VFD_L::getStatusFromResponse(&answer);
    // The command is cut to whole hertz, 5999 / 100 = 59, while the output frequency keeps its
    // fraction as 59.99.
    EXPECT_EQ(s.m_frequencyCommand, 59);
    EXPECT_DOUBLE_EQ(s.m_outputFrequency, 59.99);
    EXPECT_DOUBLE_EQ(s.m_outputCurrent, 123);
    EXPECT_DOUBLE_EQ(s.m_outputVoltage, 230);
    EXPECT_EQ(log.count("acDriveStatus = 0013"), 1);
    EXPECT_EQ(log.count("motorDirection = 0002"), 1);
    // Ten registers are one short of the block. The status then reads 1, and neither the slave
    // number 5 nor the frequencies in the answer are taken over.
    auto shortAnswer = block(0x3, 100, 100, 10);
    PlcStatus offline = Modbus_PLC_VFD_L::getStatusFromResponse(&shortAnswer);
    EXPECT_EQ(offline.getStatus(), 1);
    EXPECT_EQ(offline.m_id, 0);
    EXPECT_EQ(offline.m_frequencyCommand, -1);
    EXPECT_EQ(offline.getRunningStatus(), 0);

    PlcStatus setters;
    // Any status other than 0 is stored as 1, whether negative or large. A running status or
    // direction out of range reads back as 0, the unknown state.
    setters.setStatus(-1);
    EXPECT_EQ(setters.getStatus(), 1);
    setters.setStatus(7);
    EXPECT_EQ(setters.getStatus(), 1);
    setters.setRunningStatus(3);
    EXPECT_EQ(setters.getRunningStatus(), 0);
    setters.setMotorDirection(-1);
    EXPECT_EQ(setters.getMotorDirection(), 0);
}
