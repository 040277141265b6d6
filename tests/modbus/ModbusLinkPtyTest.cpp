// The Modbus link client on its worker over the real termios port, against the scripted slave on the
// other side of a pseudo-terminal, answering at 19200 baud.
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/GeneralEvent.h"
#include "config/SerialConfig.h"
#include "modbus/ModbusClient.h"
#include "tests/support/SimModbusDrive.h"
#include "tests/support/SimPty.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {
constexpr int Baud = 19200;

// The response stays null unless the report's name is MODBUS_RESPONSE. Copies of a report share
// one response object, which is freed with the last copy.
struct LinkReport
{
    std::string name;
    std::shared_ptr<ModbusResponse> response;
};

// Collects what the client reports, in order of arrival. The worker thread adds reports while the
// test thread polls for them, so both sides go through the mutex.
class LinkReports : public IModbusEventHandler
{
public:
    void onModbusEvent(GeneralEvent& event) override
    {
        LinkReport r;
        r.name = event.GetString().ToStdString();
        // The event carries the response as a raw pointer, and this handler takes ownership of it.
        // For any other name the client data is left alone and the response stays null.
        if (r.name == "MODBUS_RESPONSE")
            r.response.reset(static_cast<ModbusResponse*>(event.GetClientData()));
        std::lock_guard<std::mutex> guard(m_lock);
        m_reports.push_back(r);
    }
    // Returns a copy made under the lock, so a test can index it while the worker goes on adding
    // reports.
    std::vector<LinkReport> all() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_reports;
    }
    size_t size() const { return all().size(); }

private:
    mutable std::mutex m_lock;
    std::vector<LinkReport> m_reports;
};

// Polls the condition every 2 ms until it holds or the time is up. The condition is tested before
// the clock, so one that already holds gives true even with a time-out of 0. The result must be
// asserted, because the checks after it index into the reports.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A test sets the drive's fault first if it needs one, then calls startLink and queues its
// requests. Nothing is sent before startLink, since the worker exists only from there on.
class ModbusLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        config.setPortName(pty.slavePath());
        config.setBaudRate(Baud);
        port = std::make_unique<SerialPortHandlerSFile>(&config);
        drive = std::make_unique<SimModbusDrive>(pty.masterFd(), 1, Baud);
        // Registers 0x2100 to 0x210A each get a different value, 0x1000, 0x1003 and so on up to
        // 0x1000 + 10 * 3 = 0x101E, so an answer shifted by a register or cut short does not
        // compare equal.
        for (uint16_t r = 0; r < 11; ++r)
            drive->setRegister(static_cast<uint16_t>(0x2100 + r), static_cast<uint16_t>(0x1000 + r * 3));
    }
    /// The time-out is the creator's to set before the worker runs the client.
    void startLink(int timeoutMs)
    {
        client.setTimeout(timeoutMs);
        worker = std::make_unique<CommunicationController2>(nullptr, &client, port.get());
        worker->start(50);
    }
    void TearDown() override
    {
        // The worker is null when SetUp failed an assertion or the test never started the link,
        // and googletest runs TearDown in the first case too. It is stopped and freed before the
        // drive, so the client is no longer running when its slave goes away.
        if (worker)
            worker->stop();
        worker.reset();
        drive.reset();
    }

    // The order of the members matters, as they are destroyed from the last to the first. The
    // drive uses the pty's descriptor, the port points to the config, the client points to the
    // reports, and the worker points to both client and port, so each user goes before what it
    // uses.
    SimPty pty;
    SerialConfig config;
    std::unique_ptr<SerialPortHandlerSFile> port;
    std::unique_ptr<SimModbusDrive> drive;
    LinkReports reports;
    ModbusClient client{&reports, ModbusClient::SERVER};
    std::unique_ptr<CommunicationController2> worker;
};

// The cast gives null both for a missing response and for another type such as an exception. These
// come back as an empty vector, which can't be mistaken for the expected values.
std::vector<uint16_t> valuesOf(const LinkReport& r)
{
    auto* values = dynamic_cast<ReadHoldingRegistersResponse*>(r.response.get());
    return values ? values->m_values : std::vector<uint16_t>();
}

// The same series that SetUp writes into the drive, 0x1000 + r * 3 for r from 0 to 10; the two
// must change together.
const std::vector<uint16_t> ExpectedValues = {0x1000, 0x1003, 0x1006, 0x1009, 0x100C, 0x100F,
                                              0x1012, 0x1015, 0x1018, 0x101B, 0x101E};
} // namespace

TEST_F(ModbusLink, ReadsAndWritesRegistersOfThePacedSlave)
{
    startLink(300);
    // All four requests are queued without waiting for an answer. The checks below take got[0] to
    // got[3] in the order of the requests, so they also hold the client to answering in that
    // order.
    client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 11));
    client.request(std::make_shared<WriteSingleRegisterRequest>(1, 0x2000, 2));
    client.request(
        std::make_shared<WriteMultipleRegistersRequest>(1, 0x0010, std::vector<uint16_t>{10, 258}));
    client.request(std::make_shared<DiagnosticsRequest>(1));
    ASSERT_TRUE(waitFor([&] { return reports.size() >= 4; }));
    auto got = reports.all();
    for (const auto& r : got)
        EXPECT_EQ(r.name, "MODBUS_RESPONSE");
    EXPECT_EQ(valuesOf(got[0]), ExpectedValues);
    // A read answer has no start address on the wire, only a byte count and the values, so 0x2100
    // can only come from the request that the client paired with it.
    EXPECT_EQ(static_cast<ReadHoldingRegistersResponse&>(*got[0].response).m_startAddress, 0x2100);
    EXPECT_EQ(got[1].response->m_functionCode, 0x06);
    EXPECT_EQ(got[2].response->m_functionCode, 0x10);
    EXPECT_EQ(got[3].response->m_functionCode, 0x08);
    EXPECT_EQ(drive->reg(0x2000), 2);
    // The second value of the write that starts at 0x0010. 258 is 0x0102, so swapped bytes would
    // show up as 513.
    EXPECT_EQ(drive->reg(0x0011), 258);
    // The drive counts registers and not requests: one from the single write plus two from the
    // multiple write.
    EXPECT_EQ(drive->writes().size(), 3u);
}

TEST_F(ModbusLink, FaultsOfTheSlaveNeverPutAForeignAnswerInPlaceOfTheRightOne)
{
    // The values flag tells whether the full register block must arrive. An exception is still a
    // MODBUS_RESPONSE, so the name alone does not tell it from a good answer.
    struct Case
    {
        SimModbusDrive::Fault fault;
        const char* report;
        bool values;
    } cases[] = {
        {SimModbusDrive::STRAY_FIRST, "MODBUS_RESPONSE", true},
        {SimModbusDrive::LOWER_CASE, "MODBUS_RESPONSE", true},
        {SimModbusDrive::BAD_LRC, "MODBUS_CHECKSUM_ERROR", false},
        {SimModbusDrive::EXCEPTION, "MODBUS_RESPONSE", false},
    };
    startLink(300);
    // Index of the report that belongs to the current case. Each request must give one report; an
    // extra one, for the stray frame say, would move every later case to the wrong entry.
    size_t seen = 0;
    for (const auto& c : cases)
    {
        // The fault is set before the request is queued, and the previous case has been reported
        // by then, so it applies to this request alone.
        drive->setFault(c.fault);
        client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 11));
        ASSERT_TRUE(waitFor([&] { return reports.size() > seen; })) << c.fault;
        const LinkReport r = reports.all()[seen++];
        EXPECT_EQ(r.name, c.report) << c.fault;
        if (c.values)
        {
            EXPECT_EQ(valuesOf(r), ExpectedValues) << c.fault;
        }
        if (c.fault == SimModbusDrive::EXCEPTION)
        {
            ASSERT_TRUE(r.response && r.response->isException());
            // An exception answers with the request's function code plus the high bit: 0x03 | 0x80
            // = 0x83. Code 2 is the standard's illegal data address.
            EXPECT_EQ(r.response->m_functionCode, 0x83);
            EXPECT_EQ(static_cast<ModbusException&>(*r.response).m_exceptionCode, 2);
        }
    }
    // The frame sent ahead of the right answer in the STRAY_FIRST case is counted here instead of
    // being reported.
    EXPECT_GE(client.strayFrames(), 1u);
}

TEST_F(ModbusLink, SilentSlaveGetsThreeSendsThenATimeOutAndLateAnswersAreDropped)
{
    drive->setFault(SimModbusDrive::SILENT);
    startLink(60);
    client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 11));
    ASSERT_TRUE(waitFor([&] { return reports.size() >= 1; }));
    EXPECT_EQ(reports.all()[0].name, "MODBUS_TIMEOUT");
    // With the try count left at its default the request goes out three times, and only after the
    // last one is a single time-out reported.
    EXPECT_EQ(drive->requests(), 3);

    // An answer that comes after its request timed out is not taken for the next request's answer.
    client.setTryCount(1);
    // One try with a time-out of 60 ends well before an answer held back by 150, so the first
    // request's answer arrives while the second request is the current one.
    drive->setFault(SimModbusDrive::LATE, 150);
    // The two reads start at the same register but differ in length, one register against eleven,
    // so the number of values shows whose answer was taken.
    client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 1));
    client.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 11));
    ASSERT_TRUE(waitFor([&] { return reports.size() >= 2; }));
    EXPECT_EQ(reports.all()[1].name, "MODBUS_TIMEOUT");
    drive->setFault(SimModbusDrive::NONE);
    ASSERT_TRUE(waitFor([&] { return reports.size() >= 3 || client.strayFrames() >= 1; }));
    ASSERT_TRUE(waitFor([&] { return reports.size() >= 3; }));
    const LinkReport third = reports.all()[2];
    // The third report may also be a time-out, depending on how the late answer falls against the
    // second read. Only a response has to prove that it is the eleven-register one.
    if (third.name == "MODBUS_RESPONSE")
    {
        EXPECT_EQ(valuesOf(third).size(), 11u)
            << "a one-register answer was taken for an eleven-register read";
    }
}
