#include "modbus/ModbusMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
std::string text(const TxData& frame)
{
    return std::string(reinterpret_cast<const char*>(frame.data), frame.size);
}

ByteArray bytes(std::initializer_list<int> values)
{
    ByteArray out;
    for (int v : values)
        out.push_back(static_cast<unsigned char>(v));
    return out;
}

/// Feeds `stream` and returns the frames the receiver completed, as their stored characters.
std::vector<std::string> frames(Modbus_ASCII_FSM& fsm, const std::string& stream)
{
    std::vector<std::string> out;
    for (unsigned char c : stream)
        if (fsm.parse(c))
            out.push_back(fsm.getMsgString().ToStdString());
    return out;
}
} // namespace

TEST(ModbusFrames, GoldenFramesOfEveryMessageKind)
{
    EXPECT_EQ(text(ReadHoldingRegistersRequest(1, 0x2100, 11).getAsciiFrame()), ":01032100000BD0\r\n");
    EXPECT_EQ(text(WriteSingleRegisterRequest(1, 0x2000, 2).getAsciiFrame()), ":010620000002D7\r\n");
    EXPECT_EQ(text(WriteMultipleRegistersRequest(1, 0x0010, {0x000A, 0x0102}).getAsciiFrame()),
              ":01100010000204000A0102CC\r\n");
    EXPECT_EQ(text(DiagnosticsRequest(1).getAsciiFrame()), ":01080000ABCD7F\r\n");
    EXPECT_EQ(text(ReadHoldingRegistersResponse(1, {0x012C}).getAsciiFrame()), ":010302012CCD\r\n");
    // Upper-case digits only, whatever the values.
    EXPECT_EQ(text(WriteSingleRegisterResponse(0xAB, 0xCDEF, 0xFADE).getAsciiFrame()), ":AB06CDEFFADEBB\r\n");
}

TEST(ModbusFrames, LrcIsTheTwosComplementOfTheByteSum)
{
    EXPECT_EQ(ModbusUtil::calculateLRC(ByteArray{}), 0);
    EXPECT_EQ(ModbusUtil::calculateLRC(bytes({0x01, 0x03, 0x21, 0x00, 0x00, 0x0B})), 0xD0);
    EXPECT_EQ(ModbusUtil::calculateLRC(bytes({0x80, 0x80})), 0x00);
    EXPECT_EQ(ModbusUtil::calculateLRC(bytes({0xFF})), 0x01);
}

TEST(ModbusFrames, RequestsPastTheProtocolBoundsAreRefused)
{
    EXPECT_EQ(ReadHoldingRegistersRequest(1, 0, 125).limitError(), nullptr);
    EXPECT_NE(ReadHoldingRegistersRequest(1, 0, 126).limitError(), nullptr);
    EXPECT_NE(ReadHoldingRegistersRequest(1, 0, 0).limitError(), nullptr);
    EXPECT_EQ(WriteMultipleRegistersRequest(1, 0, std::vector<uint16_t>(123, 1)).limitError(), nullptr);
    EXPECT_NE(WriteMultipleRegistersRequest(1, 0, std::vector<uint16_t>(124, 1)).limitError(), nullptr);
    EXPECT_NE(WriteMultipleRegistersRequest(1, 0, {}).limitError(), nullptr);
}

TEST(ModbusFrames, ReceiverCutsFramesOutOfTheStream)
{
    struct Case
    {
        const char* name;
        std::string stream;
        std::vector<std::string> expected;
    } cases[] = {
        {"noise before the colon", "xx\r\n\x01:0103\r\n", {"0103"}},
        {"CR CR LF still ends it", ":0103\r\r\n", {"0103"}},
        {"bytes between CR and LF are ignored", ":0103\rZZ\n", {"0103"}},
        {"a colon inside restarts the frame", ":01:0306\r\n", {"0306"}},
        {"LF alone does not end it", ":01\n03\r\n", {"01\n03"}},
        {"two frames back to back", ":01\r\n:02\r\n", {"01", "02"}},
        {"no CR: nothing", ":0103\n", {}},
    };
    for (const auto& c : cases)
    {
        Modbus_ASCII_FSM fsm;
        EXPECT_EQ(frames(fsm, c.stream), c.expected) << c.name;
    }
}

TEST(ModbusFrames, ReceiverDropsFramesLongerThanTheProtocolAllows)
{
    // ':' + characters + CR LF: 513 in all is the longest frame, 514 is dropped.
    Modbus_ASCII_FSM fsm;
    EXPECT_EQ(frames(fsm, ":" + std::string(510, 'A') + "\r\n").size(), 1u);
    EXPECT_EQ(fsm.buffer().size(), 510u);
    EXPECT_TRUE(frames(fsm, ":" + std::string(511, 'A') + "\r\n").empty());
    EXPECT_EQ(fsm.overlongFrames(), 1u);
    // The next frame is taken again.
    EXPECT_EQ(frames(fsm, ":0103\r\n"), std::vector<std::string>({"0103"}));
}

TEST(ModbusFrames, ResponseFactoryTable)
{
    struct Case
    {
        const char* name;
        ByteArray pdu;
        bool accepted;
        size_t words; // values or data words
    } cases[] = {
        {"0x03 of 7 bytes, count 4", bytes({1, 3, 4, 0, 1, 0, 2}), true, 2},
        {"0x03 of 7 bytes, count 5", bytes({1, 3, 5, 0, 1, 0, 2}), false, 0},
        {"0x03 count 0 of 3 bytes", bytes({1, 3, 0}), true, 0},
        {"0x03 of 2 bytes", bytes({1, 3}), false, 0},
        {"0x08 of 4 bytes", bytes({1, 8, 0, 0}), true, 0},
        {"0x08 of 5 bytes", bytes({1, 8, 0, 0, 1}), false, 0},
        {"0x08 of 6 bytes", bytes({1, 8, 0, 0, 0xAB, 0xCD}), true, 1},
        {"0x06 of 5 bytes", bytes({1, 6, 0x20, 0, 0}), false, 0},
        {"0x06 of 7 bytes", bytes({1, 6, 0x20, 0, 0, 2, 9}), true, 0},
        {"0x10 of 6 bytes", bytes({1, 0x10, 0, 0x10, 0, 2}), true, 0},
        {"unknown function", bytes({1, 0x04, 0, 0, 0, 1}), false, 0},
        {"one byte", bytes({1}), false, 0},
    };
    ModbusResponseFactory factory;
    for (const auto& c : cases)
    {
        std::unique_ptr<ModbusResponse> r(factory.create(c.pdu));
        ASSERT_EQ(r != nullptr, c.accepted) << c.name;
        if (auto* read = dynamic_cast<ReadHoldingRegistersResponse*>(r.get()))
        {
            EXPECT_EQ(read->m_values.size(), c.words) << c.name;
        }
        if (auto* diag = dynamic_cast<DiagnosticsResponse*>(r.get()))
        {
            EXPECT_EQ(diag->m_data.size(), c.words) << c.name;
        }
    }
    std::unique_ptr<ModbusResponse> read(factory.create(bytes({1, 3, 4, 0x01, 0x2C, 0xFF, 0x00})));
    EXPECT_EQ(static_cast<ReadHoldingRegistersResponse&>(*read).m_values,
              std::vector<uint16_t>({0x012C, 0xFF00}));
    std::unique_ptr<ModbusResponse> echo(factory.create(bytes({1, 6, 0x20, 0x01, 0x12, 0x34})));
    EXPECT_EQ(static_cast<WriteSingleRegisterResponse&>(*echo).m_address, 0x2001);
    EXPECT_EQ(static_cast<WriteSingleRegisterResponse&>(*echo).m_value, 0x1234);
}

TEST(ModbusFrames, ExceptionsAndTheirNames)
{
    ModbusResponseFactory factory;
    const int codes[] = {0x83, 0x86, 0x88, 0x90};
    for (int code : codes)
    {
        std::unique_ptr<ModbusResponse> r(factory.create(bytes({7, code, 2})));
        ASSERT_TRUE(r) << code;
        ASSERT_TRUE(r->isException());
        EXPECT_EQ(r->m_functionCode, code);
        EXPECT_EQ(static_cast<ModbusException&>(*r).m_exceptionCode, 2);
        EXPECT_EQ(factory.create(bytes({7, code})), nullptr);
    }
    EXPECT_EQ(ModbusException::getExceptionCodeAsString(1), "ILLEGAL_FUNCTION");
    EXPECT_EQ(ModbusException::getExceptionCodeAsString(2), "ILLEGAL_DATA_ADDRESS");
    EXPECT_EQ(ModbusException::getExceptionCodeAsString(3), "ILLEGAL_DATA_VALUE");
    EXPECT_EQ(ModbusException::getExceptionCodeAsString(4), "SLAVE_DEVICE_FAILURE");
    EXPECT_EQ(ModbusException::getExceptionCodeAsString(5), "INVALID_EXCEPTION_CODE");
}

TEST(ModbusFrames, SlaveSideParsesOnlyReadsAndSingleWrites)
{
    ModbusRequestFactory factory;
    std::unique_ptr<ModbusRequest> read(factory.create(bytes({1, 3, 0x21, 0x04, 0, 1})));
    ASSERT_TRUE(read);
    auto& r = static_cast<ReadHoldingRegistersRequest&>(*read);
    EXPECT_EQ(r.m_startAddress, 0x2104);
    EXPECT_EQ(r.m_quantity, 1);
    std::unique_ptr<ModbusRequest> write(factory.create(bytes({1, 6, 0x20, 0, 0, 2})));
    ASSERT_TRUE(write);
    EXPECT_EQ(static_cast<WriteSingleRegisterRequest&>(*write).m_value, 2);
    EXPECT_EQ(factory.create(bytes({1, 3, 0x21, 0x04, 0})), nullptr);
    EXPECT_EQ(factory.create(bytes({1, 0x10, 0, 0x10, 0, 1, 2, 0, 5})), nullptr);
    EXPECT_EQ(factory.create(bytes({1, 8, 0, 0, 0xAB, 0xCD})), nullptr);
}

TEST(ModbusFrames, ReceivedTextKeepsEveryByteAsOneCharacter)
{
    Modbus_ASCII_FSM fsm;
    ASSERT_EQ(frames(fsm, ":01\xE9\xFF\r\n").size(), 1u);
    const wxString text = fsm.getMsgString();
    ASSERT_EQ(text.length(), 4u);
    EXPECT_EQ(static_cast<unsigned>(text[2].GetValue()), 0xE9u);
    EXPECT_EQ(static_cast<unsigned>(text[3].GetValue()), 0xFFu);
}
