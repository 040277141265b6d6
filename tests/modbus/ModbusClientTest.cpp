// The Modbus link client driven pass by pass as its worker would, on a clock that only its own
// sleeps advance, so time-outs take no real time.
#include "modbus/ModbusClient.h"
#include "common/GeneralEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
class FakeClock
{
public:
    FakeClock()
    {
        CommunicationClock::install([this] { return m_now; }, [this](unsigned ms) { m_now += ms; });
    }
    ~FakeClock() { CommunicationClock::install(nullptr, nullptr); }
    int64_t m_now = 1000;
};

struct Report
{
    std::string name;
    std::shared_ptr<ModbusResponse> response;
    std::shared_ptr<ModbusRequest> request;
    std::string message;
};

class Recorder : public IModbusEventHandler
{
public:
    void onModbusEvent(GeneralEvent& event) override
    {
        Report r;
        r.name = event.GetString().ToStdString();
        if (r.name == "MODBUS_RESPONSE")
            r.response.reset(static_cast<ModbusResponse*>(event.GetClientData()));
        if (r.name == "MODBUS_REQUEST")
            r.request.reset(static_cast<ModbusRequest*>(event.GetClientData()));
        auto values = event.GetValues();
        if (values.count("message"))
            r.message = values["message"].GetString().ToStdString();
        reports.push_back(r);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& r : reports)
            out.push_back(r.name);
        return out;
    }
    std::vector<Report> reports;
};

/// What the client hands the worker in one write, as text.
std::string written(ModbusClient& client)
{
    unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
    int length = 0;
    client.write(buffer, length);
    return std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(length));
}

void feed(ModbusClient& client, const std::string& bytes)
{
    for (char c : bytes)
    {
        unsigned char b = static_cast<unsigned char>(c);
        client.read(&b, 1);
    }
}

/// Empty reads until the client has waited `ms` on the fake clock.
void idle(ModbusClient& client, FakeClock& clock, int ms)
{
    const int64_t until = clock.m_now + ms;
    while (clock.m_now < until)
        client.read(nullptr, 0);
}

std::string frameOf(ModbusResponse&& response)
{
    TxData frame = response.getAsciiFrame();
    return std::string(reinterpret_cast<char*>(frame.data), frame.size);
}

struct Master
{
    Master() { client.setTimeout(100); }
    FakeClock clock;
    Recorder recorder;
    ModbusClient client{&recorder, ModbusClient::SERVER};
};
} // namespace

TEST(ModbusClient, UnansweredRequestIsSentThreeTimesThenTimesOut)
{
    Master m;
    ASSERT_TRUE(m.client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 11)));
    ASSERT_TRUE(m.client.request(std::make_shared<WriteSingleRegisterRequest>(1, 0x2000, 2)));
    for (int send = 0; send < 3; ++send)
    {
        EXPECT_EQ(written(m.client), ":01032100000BD0\r\n") << send;
        EXPECT_EQ(written(m.client), "") << "one exchange at a time";
        idle(m.client, m.clock, 99);
        EXPECT_TRUE(m.recorder.reports.empty());
        idle(m.client, m.clock, 2);
    }
    EXPECT_EQ(m.recorder.names(), std::vector<std::string>({"MODBUS_TIMEOUT"}));
    EXPECT_EQ(written(m.client), ":010620000002D7\r\n");
}

TEST(ModbusClient, MatchingAnswerIsReportedWithTheRequestsStartAndEndsTheExchange)
{
    Master m;
    m.client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 2));
    m.client.request(std::make_shared<DiagnosticsRequest>(1));
    written(m.client);
    feed(m.client, frameOf(ReadHoldingRegistersResponse(1, {0x0102, 0xA0B0})));
    ASSERT_EQ(m.recorder.names(), std::vector<std::string>({"MODBUS_RESPONSE"}));
    auto* values = dynamic_cast<ReadHoldingRegistersResponse*>(m.recorder.reports[0].response.get());
    ASSERT_TRUE(values);
    EXPECT_EQ(values->m_startAddress, 0x2100);
    EXPECT_EQ(values->m_values, std::vector<uint16_t>({0x0102, 0xA0B0}));
    EXPECT_EQ(written(m.client), ":01080000ABCD7F\r\n") << "the next request goes out at once";
}

TEST(ModbusClient, FailedExchangesEndAtOnceWithoutRetry)
{
    struct Case
    {
        const char* name;
        std::string answer;
        const char* report;
    } cases[] = {
        {"exception", frameOf(ReadHoldingRegistersException(1, 2)), "MODBUS_RESPONSE"},
        {"bad LRC", ":010302012CCE\r\n", "MODBUS_CHECKSUM_ERROR"},
        {"non-hex", ":0103G2012CCD\r\n", "MODBUS_INVALID_RESPONSE"},
        {"odd length", ":010302012CC\r\n", "MODBUS_INVALID_RESPONSE"},
        {"short PDU", ":0103D\r\n", "MODBUS_INVALID_RESPONSE"},
    };
    for (const auto& c : cases)
    {
        Master m;
        m.client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 1));
        m.client.request(std::make_shared<WriteSingleRegisterRequest>(1, 0x2000, 2));
        written(m.client);
        feed(m.client, c.answer);
        ASSERT_EQ(m.recorder.names(), std::vector<std::string>({c.report})) << c.name;
        EXPECT_EQ(written(m.client), ":010620000002D7\r\n") << c.name;
    }
    Master m;
    m.client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 1));
    written(m.client);
    feed(m.client, ":0103G2012CCD\r\n");
    EXPECT_EQ(m.recorder.reports.at(0).message, "0103G2012CCD");
}

TEST(ModbusClient, ForeignAndLateFramesAreDroppedAndTheRightAnswerStillTaken)
{
    Master m;
    m.client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 1));
    written(m.client);
    // Another slave, another function, a wrong count, then the answer itself.
    feed(m.client, frameOf(ReadHoldingRegistersResponse(2, {7})));
    feed(m.client, frameOf(WriteSingleRegisterResponse(1, 0x2000, 2)));
    feed(m.client, frameOf(ReadHoldingRegistersResponse(1, {7, 8})));
    EXPECT_TRUE(m.recorder.reports.empty());
    feed(m.client, frameOf(ReadHoldingRegistersResponse(1, {0x1234})));
    ASSERT_EQ(m.recorder.names(), std::vector<std::string>({"MODBUS_RESPONSE"}));
    EXPECT_EQ(m.client.strayFrames(), 3u);

    // A timed-out request's answer arriving during the next exchange is not taken for its answer.
    Master late;
    late.client.setTryCount(1);
    late.client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 1));
    late.client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x3000, 2));
    written(late.client);
    idle(late.client, late.clock, 101);
    ASSERT_EQ(late.recorder.names(), std::vector<std::string>({"MODBUS_TIMEOUT"}));
    written(late.client);
    feed(late.client, frameOf(ReadHoldingRegistersResponse(1, {0x1111})));
    EXPECT_EQ(late.recorder.reports.size(), 1u);
    feed(late.client, frameOf(ReadHoldingRegistersResponse(1, {5, 6})));
    ASSERT_EQ(late.recorder.names(), std::vector<std::string>({"MODBUS_TIMEOUT", "MODBUS_RESPONSE"}));
    EXPECT_EQ(static_cast<ReadHoldingRegistersResponse&>(*late.recorder.reports[1].response).m_startAddress,
              0x3000);
}

TEST(ModbusClient, LowerCaseHexIsAcceptedAndIdleBytesDropped)
{
    Master m;
    feed(m.client, frameOf(ReadHoldingRegistersResponse(1, {0xABCD})));
    EXPECT_TRUE(m.recorder.reports.empty()) << "nothing was asked";
    m.client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0, 1));
    written(m.client);
    std::string answer = frameOf(ReadHoldingRegistersResponse(1, {0xABCD}));
    for (char& c : answer)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    feed(m.client, answer);
    ASSERT_EQ(m.recorder.names(), std::vector<std::string>({"MODBUS_RESPONSE"}));
    EXPECT_EQ(static_cast<ReadHoldingRegistersResponse&>(*m.recorder.reports[0].response).m_values[0],
              0xABCD);
}

TEST(ModbusClient, RequestsPastTheBoundsOrTheSendBufferAreRefused)
{
    Master m;
    EXPECT_FALSE(m.client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0, 126)));
    EXPECT_TRUE(m.client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0, 125)));
    // 59 values are the most whose frame fits the worker's 256-byte buffer.
    EXPECT_TRUE(m.client.request(
        std::make_shared<WriteMultipleRegistersRequest>(1, 0, std::vector<uint16_t>(59, 1))));
    EXPECT_FALSE(m.client.request(
        std::make_shared<WriteMultipleRegistersRequest>(1, 0, std::vector<uint16_t>(60, 1))));
    EXPECT_FALSE(m.client.request(ModbusRequestPtr()));
    EXPECT_EQ(m.client.queuedRequests(), 2u);
}

TEST(ModbusClient, SlaveReportsRequestsAndSendsEachResponseOnce)
{
    FakeClock clock;
    Recorder recorder;
    ModbusClient slave(&recorder, ModbusClient::CLIENT);
    feed(slave, ":01100010000204000A0102CC\r\n");
    feed(slave, ":0103210400011\r\n");
    feed(slave, ":010321040001D7\r\n");
    feed(slave, ":010321040001D6\r\n");
    ASSERT_EQ(recorder.names(), std::vector<std::string>({"MODBUS_INVALID_REQUEST", "MODBUS_INVALID_REQUEST",
                                                          "MODBUS_CHECKSUM_ERROR", "MODBUS_REQUEST"}));
    EXPECT_EQ(recorder.reports[0].message, "01100010000204000A0102CC");
    auto* read = dynamic_cast<ReadHoldingRegistersRequest*>(recorder.reports[3].request.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_startAddress, 0x2104);
    EXPECT_EQ(written(slave), "");
    ASSERT_TRUE(slave.response(
        std::make_shared<ReadHoldingRegistersResponse>(1, 0x2104, std::vector<uint16_t>{0x012C})));
    EXPECT_EQ(written(slave), ":010302012CCD\r\n");
    EXPECT_EQ(written(slave), "");
    EXPECT_FALSE(
        slave.response(std::make_shared<ReadHoldingRegistersResponse>(1, std::vector<uint16_t>(62, 0))));
}
