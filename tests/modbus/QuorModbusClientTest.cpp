// The Modbus device in place of the ECU, driven pass by pass with answers built by the scripted slave's
// own encoder, on a clock that only its sleeps advance.
#include "modbus/QuorModbusClient.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/GeneralEvent.h"
#include "data/QuorCommand.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimModbusDrive.h"

#include <gtest/gtest.h>

namespace {
// Replaces the process-wide clock while it lives. A sleep only moves m_now forward, so time-outs
// pass without real waiting and nothing expires between two calls of a test. The installed
// functions hold this object's address, so it must stay in place until its destructor takes them
// out.
class StoppedClock
{
public:
    StoppedClock()
    {
        CommunicationClock::install([this] { return m_now; }, [this](unsigned ms) { m_now += ms; });
    }
    ~StoppedClock() { CommunicationClock::install(nullptr, nullptr); }
    int64_t m_now = 1000;
};

// Plays the application's event handler: packets are kept whole, general events only by name.
struct Sink : wxEvtHandler
{
    Sink()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& e) { packets.push_back(e.GetPacket()); });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            general.push_back(e.GetString().ToStdString());
            // The response travels as a raw pointer that the receiver must free. Only the name is
            // checked in these tests, so it is deleted at once.
            if (e.GetString() == "MODBUS_RESPONSE")
                delete static_cast<ModbusResponse*>(e.GetClientData());
        });
    }
    /// Handled at once, on the thread that sends (here the test's).
    void QueueEvent(wxEvent* event) override
    {
        ProcessEvent(*event);
        // QueueEvent takes ownership of the event, and with no event loop here to free it later it
        // is deleted once handled.
        delete event;
    }
    std::vector<VEZAPacket> packets;
    std::vector<std::string> general;
};

// Runs one write pass of the client and returns the bytes it wanted to send; an empty string means
// it had nothing to send.
std::string sent(QuorModbusClient& client)
{
    unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
    int length = 0;
    client.write(buffer, length);
    return std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(length));
}

// Hands the frame over one byte per call, so the client has to assemble it across reads as it
// would on a slow line.
void answer(QuorModbusClient& client, const std::string& frame)
{
    for (char c : frame)
    {
        unsigned char b = static_cast<unsigned char>(c);
        client.read(&b, 1);
    }
}

// Builds slave 1's answer to a register read: byte count, then each register high byte first.
// {0xBEEF} becomes 1, 3, 2, 0xBE, 0xEF before framing. The count is a single byte, so at most 127
// registers fit.
std::string registersAnswer(std::vector<uint16_t> values)
{
    std::vector<uint8_t> pdu = {1, 3, static_cast<uint8_t>(2 * values.size())};
    for (uint16_t v : values)
    {
        pdu.push_back(static_cast<uint8_t>(v >> 8));
        pdu.push_back(static_cast<uint8_t>(v));
    }
    return SimModbusDrive::frame(pdu);
}

// The frame the client is expected to send for a read from slave 1. A start of 0x2100 and a count
// of 11 give 1, 3, 0x21, 0x00, 0x00, 0x0B.
std::string readFrame(uint16_t start, uint16_t count)
{
    return SimModbusDrive::frame({1, 3, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start),
                                  static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)});
}

std::vector<unsigned char> payloadOf(const VEZAPacket& packet)
{
    return std::vector<unsigned char>(packet.data(), packet.data() + packet.size());
}

// A client with everything it points to. The clock comes first, so it is installed before the
// client is made and removed after the client is gone; the sizes and the sink also outlive the
// client.
struct Device
{
    Device()
    {
        // Each entry is the largest byte offset used on a page, not a length. Registers take two
        // bytes, so 0 stands for one register, 10 for 10 / 2 + 1 = 6 and 2 for two.
        sizes[0] = 0;
        sizes[1] = 10;
        sizes[32] = 2;
        QuorModbusConfig config;
        // The config keeps a pointer to the map, so entries that a test adds after construction
        // still reach the client.
        config.pageSizes = &sizes;
        client = std::make_unique<QuorModbusClient>(&sink, config);
        client->setTimeout(100);
        client->startProcess();
    }
    void flush() {}
    StoppedClock clock;
    Int2IntHashBase sizes;
    Sink sink;
    std::unique_ptr<QuorModbusClient> client;
};
} // namespace

TEST(QuorModbusClient, PagesAreReadRegisterByRegisterIntoOnePagePacket)
{
    Device d;
    d.client->request(std::make_unique<ReadPageCommand>(0));
    EXPECT_EQ(sent(*d.client), readFrame(0x0000, 1));
    answer(*d.client, registersAnswer({0xBEEF}));
    d.client->request(std::make_unique<ReadPageCommand>(1));
    for (uint16_t r = 0; r < 6; ++r)
    {
        // The page number is the high byte of the register address and the register's index the
        // low byte, so page 1 is read from 0x0100 to 0x0105.
        EXPECT_EQ(sent(*d.client), readFrame(static_cast<uint16_t>(0x0100 + r), 1)) << r;
        answer(*d.client, registersAnswer({static_cast<uint16_t>(0x0A00 + r)}));
    }
    d.client->request(std::make_unique<ReadPageCommand>(32));
    EXPECT_EQ(sent(*d.client), readFrame(0x2000, 1));
    d.flush();
    // Page 32 was asked for but not answered, so only pages 0 and 1 have arrived: a page is sent
    // on when it is complete.
    ASSERT_EQ(d.sink.packets.size(), 2u);
    EXPECT_EQ(d.sink.packets[0].getType(), 200);
    EXPECT_EQ(payloadOf(d.sink.packets[0]), std::vector<unsigned char>({0, 0, 0xBE, 0xEF}));
    auto page1 = payloadOf(d.sink.packets[1]);
    // Two leading bytes, the first being the page number, and then six registers of two bytes: 2 +
    // 6 * 2 = 14. The last register, 0x0A05, lands in bytes 12 and 13.
    ASSERT_EQ(page1.size(), 14u);
    EXPECT_EQ(page1[0], 1);
    EXPECT_EQ(page1[12], 0x0A);
    EXPECT_EQ(page1[13], 0x05);
}

TEST(QuorModbusClient, PageNumbersAndSizesOutsideThePacketAreRefused)
{
    Device d;
    LogCapture log;
    // The limit lies between 99 and 100 registers. An offset of 196 makes 196 / 2 + 1 = 99 and is
    // accepted, as is 197, while 198 makes the 100 that the log names and is refused. Page 8 has
    // no entry at all, and 33 is one above the highest page read here.
    d.sizes[5] = 196;
    d.sizes[6] = 197;
    d.sizes[7] = 198;
    d.client->request(std::make_unique<ReadPageCommand>(33));
    d.client->request(std::make_unique<ReadPageCommand>(8));
    d.client->request(std::make_unique<ReadPageCommand>(7));
    EXPECT_EQ(d.client->pendingReads(), 0u);
    EXPECT_EQ(log.count("Invalid PageId(33)!"), 1);
    EXPECT_EQ(log.count("PageId(8) Not Found!"), 1);
    EXPECT_EQ(log.count("Invalid GroupSize(100)!"), 1);
    d.client->request(std::make_unique<ReadPageCommand>(5));
    d.client->request(std::make_unique<ReadPageCommand>(6));
    EXPECT_EQ(d.client->pendingReads(), 2u);
}

TEST(QuorModbusClient, TwoPageBytesBecomeOneRegisterWrite)
{
    Device d;
    LogCapture log;
    d.client->request(std::make_unique<WritePageCommand>(3, 4, 0x12));
    d.client->request(std::make_unique<WritePageCommand>(3, 5, 0x34));
    // The byte at offset 4 waits until offset 5 completes the register. Offset 4 / 2 = 2 on page 3
    // is register 0x0302, with the even offset as its high byte: 0x1234.
    EXPECT_EQ(sent(*d.client), SimModbusDrive::frame({1, 6, 0x03, 0x02, 0x12, 0x34}));
    // The echo finishes the write, so an empty pass further down means that nothing was queued and
    // not that the client is still waiting for this answer.
    answer(*d.client, SimModbusDrive::frame({1, 6, 0x03, 0x02, 0x12, 0x34}));
    // A low byte alone, a second byte of another register or of another page: nothing sent.
    d.client->request(std::make_unique<WritePageCommand>(3, 5, 1));
    d.client->request(std::make_unique<WritePageCommand>(3, 4, 1));
    d.client->request(std::make_unique<WritePageCommand>(3, 9, 1));
    d.client->request(std::make_unique<WritePageCommand>(3, 4, 1));
    d.client->request(std::make_unique<WritePageCommand>(4, 5, 1));
    EXPECT_EQ(sent(*d.client), "");
    // One error for each low byte without its partner: offset 5 alone, offset 9 (register 4) after
    // offset 4 (register 2), and page 4 after page 3.
    EXPECT_EQ(log.count("WriteRegisterError!"), 3);
}

TEST(QuorModbusClient, AnApplicationsAnswerNeverLandsInAPage)
{
    Device d;
    // The application asks for the very register the page read asks for, just before it.
    d.client->request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x0000, 1));
    d.client->request(std::make_unique<ReadPageCommand>(0));
    EXPECT_EQ(sent(*d.client), readFrame(0x0000, 1));
    // Both requests have the same bytes on the wire, so only their order tells whose answer this
    // is. 0xAAAA belongs to the application and must not show up in the page.
    answer(*d.client, registersAnswer({0xAAAA}));
    EXPECT_EQ(sent(*d.client), readFrame(0x0000, 1));
    answer(*d.client, registersAnswer({0x1111}));
    d.flush();
    ASSERT_EQ(d.sink.packets.size(), 1u);
    EXPECT_EQ(payloadOf(d.sink.packets[0]), std::vector<unsigned char>({0, 0, 0x11, 0x11}));
    // Just one event: the application's answer is reported to it, while the page read's answer
    // leaves only as a packet.
    EXPECT_EQ(d.sink.general, std::vector<std::string>({"MODBUS_RESPONSE"}));
}

TEST(QuorModbusClient, AnExceptionEndsTheOwnReadAtOnce)
{
    Device d;
    d.client->request(std::make_unique<ReadPageCommand>(1));
    d.client->request(std::make_unique<ReadPageCommand>(0));
    EXPECT_EQ(sent(*d.client), readFrame(0x0100, 1));
    answer(*d.client, SimModbusDrive::frame({1, 0x83, 2}));
    // The next pass already turns to page 0. The exception is neither retried nor followed by the
    // other five registers of page 1.
    EXPECT_EQ(sent(*d.client), readFrame(0x0000, 1));
    d.flush();
    EXPECT_TRUE(d.sink.packets.empty());
    EXPECT_TRUE(d.sink.general.empty()) << "the own read's report is not the application's";
}

TEST(QuorModbusClient, RealtimeBlockPollsBackToBackAndTheRateCountsEveryAnswer)
{
    Device d;
    d.client->setRealtimeEnabled(true);
    for (int i = 0; i < 2; ++i)
    {
        // The second poll goes out on the pass right after the first answer, with no time added by
        // the test.
        EXPECT_EQ(sent(*d.client), readFrame(0x2100, 11));
        answer(*d.client, registersAnswer({0x1000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
    d.flush();
    ASSERT_GE(d.sink.packets.size(), 2u);
    auto payload = payloadOf(d.sink.packets[0]);
    // Two leading bytes that hold the block's address, 0x21 and 0x00, and eleven registers of two
    // bytes: 2 + 22 = 24.
    ASSERT_EQ(payload.size(), 24u);
    EXPECT_EQ(payload[0], 0x21);
    EXPECT_EQ(payload[1], 0x00);
    EXPECT_EQ(payload[2], 0x10);

    QuorModbusConfig config;
    QuorModbusClient counter(nullptr, config);
    // The argument is the current second. The first answer of a new second returns the count of
    // the second before, and every other call returns -1. So the single answer in second 99 shows
    // as 1, and the ten in second 100 show as 10 when 101 begins.
    counter.countRealtimeAnswer(99);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(counter.countRealtimeAnswer(100), i == 0 ? 1 : -1) << i;
    counter.countRealtimeAnswer(100);
    EXPECT_EQ(counter.countRealtimeAnswer(101), 10) << "ten answers in one second show as 10";
}

TEST(QuorModbusClient, WritesToReadOnlyRegistersAreRefused)
{
    StoppedClock clock;
    Sink sink;
    QuorModbusConfig config;
    // Register 0x0302 is offsets 4 and 5 of page 3. Its two bytes are dropped without a frame,
    // while the neighbour at offsets 6 and 7, register 0x0303, is still written.
    config.readOnly = {0x0302};
    QuorModbusClient client(&sink, config);
    client.request(std::make_unique<WritePageCommand>(3, 4, 0x12));
    client.request(std::make_unique<WritePageCommand>(3, 5, 0x34));
    EXPECT_EQ(sent(client), "");
    client.request(std::make_unique<WritePageCommand>(3, 6, 0x12));
    client.request(std::make_unique<WritePageCommand>(3, 7, 0x34));
    EXPECT_EQ(sent(client), SimModbusDrive::frame({1, 6, 0x03, 0x03, 0x12, 0x34}));
}
