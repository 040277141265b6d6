// The transport base: line settings, the logger list and its life with the transport, the shared
// send helpers and the row format of the traffic loggers.
#include "tests/comm_link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CommunicationBase, LineSettingsKeepOnlyValidValues)
{
    RecordingTransport t;
    // Read before any setter runs, so these are the defaults: 8 data bits, no parity, 1 stop bit.
    EXPECT_EQ(t.getDataBits(), 8);
    EXPECT_EQ(t.getParity(), 'N');
    EXPECT_EQ(t.getStopBits(), 1);
    t.setDataBits(7);
    EXPECT_EQ(t.getDataBits(), 7);
    // The valid 7 was set first so that the two outcomes differ: an invalid width returns to the
    // default 8 and does not keep 7. Parity behaves alike, with 'M' turning 'E' back into 'N'.
    t.setDataBits(5);
    EXPECT_EQ(t.getDataBits(), 8);
    t.setParity('E');
    EXPECT_EQ(t.getParity(), 'E');
    t.setParity('M');
    EXPECT_EQ(t.getParity(), 'N');
    t.setStopBits(2);
    EXPECT_EQ(t.getStopBits(), 2);
    // Stop bits follow another rule: 0 and 3 are ignored and the 2 stays, where a return to the
    // default would give 1.
    t.setStopBits(0);
    t.setStopBits(3);
    EXPECT_EQ(t.getStopBits(), 2);
}

TEST(CommunicationBase, LoggersRegisterOnceAndOutliveTheTransport)
{
    // Declared outside the block so that they are still alive when the transport is destroyed.
    RecordingLogger a, b;
    {
        RecordingTransport t;
        t.registerCommLogger(&a);
        // If the repeated logger were held twice, the one data block logged below would reach it
        // twice.
        t.registerCommLogger(&a);
        t.registerCommLogger(&b);
        t.unregisterCommLogger(nullptr);
        const unsigned char data[] = {1, 2};
        t.log(true, data, 2);
        t.log("[INFO] Port open");
        EXPECT_EQ(a.blocks.size(), 1u);
        EXPECT_EQ(b.lines.size(), 1u);
        t.unregisterCommLogger(&b);
        t.log("again");
        EXPECT_EQ(b.lines.size(), 1u);
        // Registered again so that it is on the list when the transport ends; the loop below
        // expects both loggers to be told.
        t.registerCommLogger(&b);
    }
    for (auto* logger : {&a, &b})
    {
        EXPECT_TRUE(logger->isCommControllerDestroyed());
        EXPECT_FALSE(logger->isEnabled());
    }
}

TEST(CommunicationBase, SendHelpersSplitAndPackNumbers)
{
    RecordingTransport t;
    unsigned char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Ten bytes in blocks of 4 go out as 4, 4 and 2, and the return value is the total.
    EXPECT_EQ(t.sendStringBlock(data, 10, 4), 10);
    ASSERT_EQ(t.writes.size(), 3u);
    EXPECT_EQ(t.writes[0].size(), 4u);
    EXPECT_EQ(t.writes[2], Bytes({8, 9}));
    t.writes.clear();
    // A length of zero makes no write at all, not an empty one.
    EXPECT_EQ(t.sendStringBlock(data, 0, 4), 0);
    EXPECT_TRUE(t.writes.empty());

    // Numbers go out with the high byte first. Three bytes of 0x1234 get a leading zero, a short
    // takes two bytes, and the 7 asked for below is cut to the four bytes the value has.
    t.sendNumber(0x1234u, 3);
    t.sendNumber(static_cast<unsigned short>(0x1234));
    t.sendNumber(0x01020304u, 7);
    ASSERT_EQ(t.writes.size(), 3u);
    EXPECT_EQ(t.writes[0], Bytes({0x00, 0x12, 0x34}));
    EXPECT_EQ(t.writes[1], Bytes({0x12, 0x34}));
    EXPECT_EQ(t.writes[2], Bytes({1, 2, 3, 4}));

    t.writes.clear();
    // One byte is sent per character: U+00E9 fits as E9, while the euro sign, U+20AC, does not and
    // becomes '?'.
    t.SendString(wxString::FromUTF8("A\xc3\xa9\xe2\x82\xac"));
    t.SendString(reinterpret_cast<const unsigned char*>("xy"));
    EXPECT_EQ(t.writes[0], Bytes({'A', 0xE9, '?'}));
    EXPECT_EQ(t.writes[1], Bytes({'x', 'y'}));
}

TEST(CommunicationBase, ReadStringRepeatsUntilFullOrOutOfAttempts)
{
    RecordingTransport t;
    unsigned char buffer[10];
    EXPECT_EQ(t.ReadString(buffer, 10, 5), 0);
    t.feed({1, 2, 3});
    // Even with 0 attempts the port is read once, so the three waiting bytes are returned.
    EXPECT_EQ(t.ReadString(buffer, 10, 0), 3);
    // Twelve bytes wait but the buffer holds ten, so the count stops at ten.
    t.feed(Bytes(12, 7));
    EXPECT_EQ(t.ReadString(buffer, 10, 2), 10);
}

TEST(BufferedCommLoggerBase, RowFormat)
{
    const unsigned char abc[] = {0x41, 0x42, 0x43};
    // A full row has 16 columns of three characters. Three bytes leave 13 columns empty, and 13 *
    // 3 = 39 spaces keep the text in its place.
    EXPECT_EQ(BufferedCommLoggerBase::formatData(abc, 3, 16), "41 42 43 " + wxString(' ', 39) + "ABC");

    const unsigned char odd[] = {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0xFF};
    // A full row needs no padding. Only 0x20 to 0x7E appear as characters; the values on either
    // side of that range become dots.
    EXPECT_EQ(BufferedCommLoggerBase::formatData(odd, 6, 6), "00 1F 20 7E 7F FF .. ~..");

    unsigned char twenty[20];
    for (int i = 0; i < 20; ++i)
        twenty[i] = static_cast<unsigned char>('a' + i);
    // The rows follow each other with no line break, and the short second row is not padded,
    // unlike the short single row above.
    wxString expected;
    for (int i = 0; i < 16; ++i)
        expected << wxString::Format("%02X ", twenty[i]);
    expected << "abcdefghijklmnop";
    for (int i = 16; i < 20; ++i)
        expected << wxString::Format("%02X ", twenty[i]);
    expected << "qrst";
    EXPECT_EQ(BufferedCommLoggerBase::formatData(twenty, 20, 16), expected);
}

TEST(BufferedCommLoggerBase, TimestampForm)
{
    RecordingLogger logger;
    const wxString stamp = logger.createTimestamp();
    // Must hold before the positions below are read. Twelve characters with separators at 2, 5 and
    // 8 leave three digits' room after the dot; the time itself changes and is not compared.
    ASSERT_EQ(stamp.length(), 12u);
    EXPECT_EQ(stamp[2], ':');
    EXPECT_EQ(stamp[5], ':');
    EXPECT_EQ(stamp[8], '.');
}
