// Trigger frames: body layout, escaping and CRC of the wire form, type and error names, and the
// decoding of trigger-log frames into timer values and tooth times.
#include "comm/packets/TriggerFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
IntArray ints(const std::vector<int>& values)
{
    IntArray array;
    for (int v : values)
        array.push_back(v);
    return array;
}

std::vector<int> vec(const IntArray& array)
{
    return std::vector<int>(array.begin(), array.end());
}

// A received frame: the body followed by its CRC, low byte first, as the receiver hands it on.
IntArray received(const std::vector<int>& body)
{
    const TriggerFrameEx frame(ints(body), false);
    std::vector<int> wire = vec(frame.getEscapedData());
    std::vector<int> unescaped;
    // Stops before the closing 0x7E, so that sign stays out of the result. An escape takes two
    // wire bytes: 0x7D 0x5E is read as 0x5E ^ 0x20 = 0x7E, and the inner ++i steps over the
    // second. CRC bytes can be escaped too.
    for (size_t i = 0; i + 1 < wire.size(); ++i)
        unescaped.push_back(wire[i] == 0x7D ? (wire[++i] ^ 0x20) : wire[i]);
    return ints(unescaped);
}
} // namespace

// In the third row 0x7E and 0x7D become 0x7D 0x5E and 0x7D 0x5D while 0xF0 passes unchanged, so
// three body bytes take five on the wire. An empty body still yields the CRC bytes 0xFF 0xFF and
// the closing sign.
TEST(TriggerFrameEx, WireFormEscapesBodyAndCrc)
{
    struct Case
    {
        std::vector<int> body;
        std::vector<int> wire;
    };
    const Case cases[] = {
        {{0x04, 0xEF}, {0x04, 0xEF, 0x42, 0xFC, 0x7E}},
        {{0xA0}, {0xA0, 0xBF, 0x38, 0x7E}},
        {{0x7E, 0x7D, 0xF0}, {0x7D, 0x5E, 0x7D, 0x5D, 0xF0, 0x30, 0xCC, 0x7E}},
        {{}, {0xFF, 0xFF, 0x7E}},
    };
    for (const Case& c : cases)
    {
        TriggerFrameEx frame;
        frame.setData(ints(c.body));
        EXPECT_EQ(vec(frame.getEscapedData()), c.wire);
        // The closing byte is the only unescaped 0x7E.
        const std::vector<int> wire = vec(frame.getEscapedData());
        EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x7E), 1);
    }
}

// The type is the last byte, after payload and address. How the address is written depends on the
// type: 0x1234 is cut to 0x34 for an EEPROM read but sent as 0x12, 0x34 for an SRAM read. The SD
// card command sends four bytes with the highest cleared. For READ_ECU_DETAILS_REQUEST, -1 leaves
// the byte out, whereas 0 is sent.
TEST(TriggerFrameEx, BodyLayoutByType)
{
    const unsigned char payload[] = {0xAA, 0xBB};
    struct Case
    {
        TriggerFrameEx frame;
        std::vector<int> body;
    };
    const Case cases[] = {
        {TriggerFrameEx(TriggerFrameEx::EEPROM_READ_REQUEST, 0x1234), {0x34, 245}},
        {TriggerFrameEx(TriggerFrameEx::SRAM_READ_REQUEST, 0x1234), {0x12, 0x34, 244}},
        {TriggerFrameEx(TriggerFrameEx::READ_SDCARD_STUFFED_TYPE_COMMAND, 0x7F123456),
         {0x00, 0x12, 0x34, 0x56, 243}},
        {TriggerFrameEx(TriggerFrameEx::SRAM_WRITE_REQUEST, 0x0102, payload, 2),
         {0xAA, 0xBB, 0x01, 0x02, 251}},
        {TriggerFrameEx(TriggerFrameEx::READ_ECU_DETAILS_REQUEST, 0, -1, nullptr, 0), {0, 242}},
        {TriggerFrameEx(TriggerFrameEx::READ_ECU_DETAILS_REQUEST, -1, -1, nullptr, 0), {242}},
        {TriggerFrameEx(TriggerFrameEx::READ_REALTIME_REQUEST, nullptr, 0), {160}},
        {TriggerFrameEx(ints({1, 2, 3, 4}), true), {1, 2}},
        {TriggerFrameEx(ints({9}), true), {9}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(vec(c.frame.getData()), c.body);
        EXPECT_TRUE(c.frame.isOK());
    }
    // With no bytes there is no type to read. 258 is returned for it, a value above 255 that no
    // type byte can have.
    const TriggerFrameEx empty;
    EXPECT_FALSE(empty.isOK());
    EXPECT_EQ(empty.getType(), 258);
    EXPECT_EQ(empty.getInfoString(), "EMPTY TRIGGERFRAME");
    EXPECT_EQ(empty.getAsByteArray(10), nullptr);
}

TEST(TriggerFrameEx, BytesAndTexts)
{
    const TriggerFrameEx frame(ints({0x0A, 0xFF, 0x20}), false);
    EXPECT_EQ(frame.toString(), "0a ff 20 ");
    EXPECT_EQ(frame.getInfoString(), "READ_REALTIME_RESPONSE");
    unsigned char out[2] = {};
    // The second argument limits the copy: two of the three bytes are written, and the return
    // value counts them.
    EXPECT_EQ(frame.getAsByteArray(out, 2), 2u);
    EXPECT_EQ(out[1], 0xFF);
    const auto all = frame.getAsByteArray(100);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all[2], 0x20);
}

// The code is read from the bytes ahead of the type byte 0x7F, high byte first: 0x00, 0x02, 0x09
// gives 2 * 256 + 9 = 521. Without such bytes the code is 0 and the text has no subtype part. A
// code without a name is shown as a decimal number.
TEST(TriggerFrameEx, ErrorFrames)
{
    struct Case
    {
        std::vector<int> body;
        int code;
        const char* info;
        bool sdCard;
    };
    const Case cases[] = {
        {{0x02, 0x7F}, 2, "TRIGGERFRAME_ERROR_TYPE | CRC", false},
        {{0x00, 0x02, 0x09, 0x7F}, 521, "TRIGGERFRAME_ERROR_TYPE | EEPROM_CONTROL | ERROR_BUSY", false},
        {{0x00, 0x03, 0x7F}, 3, "TRIGGERFRAME_ERROR_TYPE | SD_BASE", true},
        {{0x7F}, 0, "TRIGGERFRAME_ERROR_TYPE", false},
        {{0x63, 0x63, 0x7F},
         0x6363,
         "TRIGGERFRAME_ERROR_TYPE | UNKNOWN TRIGGERFRAME SUBTYPE ( 25443 )",
         false},
    };
    for (const Case& c : cases)
    {
        const TriggerFrameEx frame(ints(c.body), false);
        EXPECT_EQ(frame.getErrorCode(), c.code);
        EXPECT_EQ(frame.getInfoString(), c.info);
        EXPECT_EQ(frame.isSDCardErrorType(), c.sdCard);
    }
}

// The rows sit on the edges of the trigger event numbers: 31 and 33 around the one realtime number
// 32, then 97 and 98.
TEST(TriggerFrame, TypeNames)
{
    struct Case
    {
        int type;
        const char* name;
    };
    const Case cases[] = {
        {0, "TRIGGER_EVENT (0)"},
        {1, "TRIGGER_EVENT (1)"},
        {31, "TRIGGER_EVENT (31)"},
        {32, "READ_REALTIME_RESPONSE"},
        {33, "TRIGGER_EVENT (33)"},
        {97, "TRIGGER_EVENT (97)"},
        {98, "UNKNOWN TRIGGERFRAME TYPE ( 98 )"},
        {111, "EEPROM_CONTROL_RESPONSE"},
        {114, "READ_ECU_DETAILS_RESPONSE"},
        {115, "SDCARD_GETBLOCK_RESPONSE"},
        {116, "SRAM_READ_RESPONSE"},
        {117, "EEPROM_READ_RESPONSE"},
        {120, "GET_PAGE_LEN_CRC_RESPONSE"},
        {121, "EEPROM_WRITE_RESPONSE"},
        {122, "SDCARD_RESPONSE"},
        {123, "SRAM_WRITE_RESPONSE"},
        {124, "CHANGE_BAUDRATE_RESPONSE"},
        {127, "TRIGGERFRAME_ERROR_TYPE"},
        {160, "READ_REALTIME_REQUEST"},
        {177, "EXIT_TRIGGERFRAME_MODE"},
        {239, "EEPROM_CONTROL_REQUEST"},
        {240, "SIMPLE_MSG_STUFFED_TYPE_COMMAND"},
        {241, "READ_FLASH_STUFFED_TYPE_COMMAND"},
        {242, "READ_ECU_DETAILS_REQUEST"},
        {243, "READ_SDCARD_STUFFED_TYPE_COMMAND"},
        {244, "SRAM_READ_REQUEST"},
        {245, "EEPROM_READ_REQUEST"},
        {246, "GO_BOOTLOADER_STUFFED_TYPE_COMMAND"},
        {247, "TEST_TOOLS_STUFFED_TYPE_COMMAND"},
        {248, "GET_PAGE_LEN_CRC_STUFFED_TYPE_COMMAND"},
        {249, "EEPROM_WRITE_REQUEST"},
        {250, "SD_CMD_STUFFED_TYPE_COMMAND"},
        {251, "SRAM_WRITE_REQUEST"},
        {252, "CHANGE_BAUDRATE_REQUEST"},
        {253, "UNKNOWN TRIGGERFRAME TYPE ( 253 )"},
        {258, "UNKNOWN TRIGGERFRAME TYPE ( 258 )"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriggerFrame::getTypeAsString(c.type), c.name) << c.type;
}

// Codes above 255 combine two numbers, detail * 256 + command: 2312 is 9 * 256 + 8, detail 9 of
// TEST_TOOLS. Details are known per command: 263 = 1 * 256 + 7 has a name, but 519 = 2 * 256 + 7
// has none.
TEST(TriggerFrame, ErrorNames)
{
    struct Case
    {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {1, "UNKNOWN_COMMAND"},
        {2, "CRC"},
        {3, "SD_BASE"},
        {260, "ECU_DETAILS | NO_SUBTYPE"},
        {261, "SD_CMD | NO_SUBTYPE"},
        {262, "GO_BOOTLOADER | NO_PARAMETER"},
        {263, "CHANGE_BAUD | NO_PARAMETER"},
        {264, "TEST_TOOLS | NO_SUBTYPE"},
        {265, "EEPROM_CONTROL | NO_SUBTYPE"},
        {266, "SRAM_WRITE | NO_PARAMETERS"},
        {516, "ECU_DETAILS | BAD_SUBTYPE"},
        {517, "SD_CMD | BAD_SUBTYPE"},
        {518, "GO_BOOTLOADER | CANT_GO"},
        {520, "TEST_TOOLS | BAD_SUBTYPE"},
        {521, "EEPROM_CONTROL | ERROR_BUSY"},
        {522, "SRAM_WRITE | OVERWRITE"},
        {776, "TEST_TOOLS | DIGITALOUT_MISSING_PARAMETER"},
        {1032, "TEST_TOOLS | IGNDWELL_MISSING_PARAMETER"},
        {1288, "TEST_TOOLS | ENA_FLAGS_MISSING_PARAMETER"},
        {1544, "TEST_TOOLS | DIS_FLAGS_MISSING_PARAMETER"},
        {1800, "TEST_TOOLS | FORCE_ADV_MISSING_PARAMETER"},
        {2056, "TEST_TOOLS | FORCE_IAC_MISSING_PARAMETER"},
        {2312, "TEST_TOOLS | FORCE_GENERAL_MISSING_PARAMETER"},
        {519, "UNKNOWN TRIGGERFRAME SUBTYPE ( 519 )"},
        {0, "UNKNOWN TRIGGERFRAME SUBTYPE ( 0 )"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriggerFrame::getErrorSubTypeAsString(c.code), c.name) << c.code;
    // The same number 2 has a subtype name under the error type 127, but gives an empty string
    // under 116.
    EXPECT_EQ(TriggerFrame::getSubTypeAsString(127, 2), "CRC");
    EXPECT_EQ(TriggerFrame::getSubTypeAsString(116, 2), "");
}

// addFrame returns the type on success and a number above 256 on failure: 260 for no input, 259
// for a wrong CRC, 258 for too few bytes, 257 for 0x28, which it does not decode. Type 1 carries
// tooth values alone, type 5 adds a two-byte event time, and 0x40 puts a data byte before that
// time. So 0x00, 0x20, 0x07, 0x01, 0x02, 0x40 is tooth 0x0020, data 7, time 0x0102.
TEST(TriggerFrame, DecodesTriggerLogFrames)
{
    struct Case
    {
        IntArray input;
        int result;
        std::vector<int> values;
        int eventTime;
        int data;
    };
    IntArray badCrc = received({0x01, 0x02, 0x01});
    // Flips one bit of the CRC and leaves the body well formed, so the CRC check is what rejects
    // the frame.
    badCrc[badCrc.size() - 1] ^= 0x01;
    const Case cases[] = {
        {IntArray(), 260, {}, 0, 0},
        {ints({1, 2, 3, 4}), 258, {}, 0, 0},
        {badCrc, 259, {}, 0, 0},
        {received({0x12, 0x34, 0x56, 0x78, 0x01}), 1, {0x1234, 0x5678}, 0, 0},
        // A lone last timer byte is ignored.
        {received({0x12, 0x34, 0x56, 0x01}), 1, {0x1234}, 0, 0},
        {received({0x00, 0x10, 0x03, 0xE8, 0x05}), 5, {0x0010}, 1000, 0},
        {received({0x00, 0x20, 0x07, 0x01, 0x02, 0x40}), 64, {0x0020}, 0x0102, 7},
        {received({0x01, 0x02, 0x40}), 258, {}, 0, 0},
        {received({0x00, 0x00, 0x20}), 32, {}, 0, 0},
        {received({0x00, 0x00, 0x28}), 257, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        TriggerFrame frame;
        EXPECT_EQ(frame.addFrame(c.input), c.result);
        EXPECT_EQ(vec(frame), c.values);
        // For errors and for type 32 the time and data columns are fillers and are not compared.
        if (c.result < 257 && c.result != 32)
        {
            EXPECT_EQ(frame.m_eventTime, c.eventTime);
            EXPECT_EQ(frame.m_data, c.data);
            EXPECT_TRUE(frame.checkCRC());
        }
    }
}

// A timer tick counts as 4 / 1000 in the result, so 65000 gives 260.0. The next tooth, 100, is
// smaller than 65000, so offset grows by 65536 and the tooth lies at tick 65636, which gives
// 262.544.
TEST(TriggerFrame, ToothTimesCarryTimerOverflows)
{
    TriggerFrame teeth;
    teeth.push_back(65000);
    teeth.push_back(100);
    teeth.m_type = 1;
    Int2DoubleArrayHash times;
    // offset and last are updated by each conversion and carried into the next, so frames have to
    // be converted in the order they arrived.
    int64_t offset = 0;
    int64_t last = 0;
    teeth.convertFrame2Time(times, offset, last);
    ASSERT_EQ(times[1].size(), 2u);
    EXPECT_DOUBLE_EQ(times[1][0], 260.0);
    EXPECT_DOUBLE_EQ(times[1][1], (65536 + 100) * 4 / 1000.0);
    EXPECT_EQ(offset, 65536);
    EXPECT_EQ(last, 65636);

    // An event up to 250 ticks behind the last tooth keeps the offset.
    TriggerFrame lagging;
    lagging.m_type = 5;
    // Places the event at 65536 + 50 = 65586, 50 ticks behind last = 65636. Without the tolerance
    // it would land a full timer round too late.
    lagging.m_eventTime = static_cast<uint16_t>(100 - 50);
    lagging.convertFrame2Time(times, offset, last);
    EXPECT_EQ(offset, 65536);
    ASSERT_EQ(times[5].size(), 1u);
    EXPECT_DOUBLE_EQ(times[5][0], (65536 + 50) * 4 / 1000.0);

    // Further behind, it is taken as the next timer round.
    TriggerFrame more;
    // Moves last on to 66536. The event at 10 below would then fall at 65546, 990 ticks behind and
    // past the limit of 250, so offset rises to 131072 and the event lands at 131082.
    more.m_type = 1;
    more.push_back(1000);
    more.convertFrame2Time(times, offset, last);
    EXPECT_EQ(last, 65536 + 1000);
    TriggerFrame wrapped;
    wrapped.m_type = 5;
    wrapped.m_eventTime = 10;
    wrapped.convertFrame2Time(times, offset, last);
    EXPECT_EQ(offset, 131072);
    EXPECT_EQ(last, 131082);
}
