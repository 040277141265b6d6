// The slave link as one unit over the real termios port: a scripted master on the other side of a
// pseudo-terminal sends frames written out by hand at 19200 baud, the owner answers through response().
#include "modbus/ModbusController.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/GeneralEvent.h"
#include "config/UserLog.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HeldReadPort.h"
#include "tests/support/SimModbusMaster.h"
#include "tests/support/SimPty.h"

#include "tests/support/ToldSeconds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr int SlaveLinkBaud = 19200;

/// Plays the owner: answers every read with the register 0x0123 and every write with its echo.
struct Owner : wxEvtHandler
{
    Owner()
    {
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            reports.push_back(e.GetString().ToStdString());
            if (e.GetString() != "MODBUS_REQUEST")
                return;
            std::unique_ptr<ModbusRequest> request(static_cast<ModbusRequest*>(e.GetClientData()));
            if (!answer || !controller)
                return;
            if (auto* read = dynamic_cast<ReadHoldingRegistersRequest*>(request.get()))
                controller->response(std::make_shared<ReadHoldingRegistersResponse>(
                    read->m_slaveAddress, std::vector<uint16_t>{0x0123}));
            else if (auto* write = dynamic_cast<WriteSingleRegisterRequest*>(request.get()))
                controller->response(std::make_shared<WriteSingleRegisterResponse>(
                    write->m_slaveAddress, write->m_address, write->m_value));
        });
    }
    std::vector<std::string> reports;
    ModbusController* controller = nullptr;
    bool answer = true;
};

class ModbusSlaveLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        SerialProperties line;
        line.port = pty.slavePath();
        line.baudRate = SlaveLinkBaud;
        line.dataBits = 8;
        line.parity = 'N'; // a pty refuses parity settings
        line.stopBits = 1;
        controller = std::make_unique<ModbusController>(&owner, line);
        owner.controller = controller.get();
    }
    void TearDown() override { owner.controller = nullptr; }

    std::string ask(const std::string& frame) { return master.askWhileRunning(frame); }
    size_t count(const std::string& name) const
    {
        size_t n = 0;
        for (const auto& r : owner.reports)
            n += r == name;
        return n;
    }

    SimPty pty;
    SimModbusMaster master{pty.masterFd(), SlaveLinkBaud};
    Owner owner;
    std::unique_ptr<ModbusController> controller;
};
} // namespace

TEST_F(ModbusSlaveLink, AnswersTheMastersReadsAndWritesThroughItsOwner)
{
    EXPECT_FALSE(controller->isRunning());
    controller->start();
    EXPECT_TRUE(controller->isRunning());
    // 01 03 2104 0001: one register at 0x2104; LRC 0xD6.
    EXPECT_EQ(ask(":010321040001D6\r\n"), ":0103020123D6\r\n");
    // 01 06 2000 0002: run command; the normal answer echoes it.
    EXPECT_EQ(ask(":010620000002D7\r\n"), ":010620000002D7\r\n");
    EXPECT_GE(count("MODBUS_REQUEST"), 2u);
}

TEST_F(ModbusSlaveLink, BrokenRequestsAreReportedAndLeaveTheLineSilent)
{
    controller->start();
    EXPECT_EQ(ask(":010321040001D6\r\n"), ":0103020123D6\r\n");
    owner.reports.clear();
    owner.answer = false;
    master.send(":010321040001D5\r\n"); // LRC off by one
    master.send(":01032104ZZ01D6\r\n"); // not hex
    ASSERT_TRUE(runEventLoopUntil([&] { return owner.reports.size() >= 2; }, 20000));
    EXPECT_EQ(count("MODBUS_CHECKSUM_ERROR"), 1u);
    EXPECT_EQ(count("MODBUS_INVALID_REQUEST"), 1u);
    EXPECT_EQ(master.readLine(50), "");
    owner.answer = true;
    EXPECT_EQ(ask(":010321040001D6\r\n"), ":0103020123D6\r\n") << "the link still answers after them";
}

TEST_F(ModbusSlaveLink, ResponsesWithoutARunningClientAreDropped)
{
    controller->stop(); // without a start: nothing to do
    EXPECT_FALSE(controller->response(std::make_shared<WriteSingleRegisterResponse>(1, 0x2000, 2)));
    controller->start();
    EXPECT_EQ(ask(":010321040001D6\r\n"), ":0103020123D6\r\n");
    EXPECT_TRUE(controller->response(std::make_shared<WriteSingleRegisterResponse>(1, 0x2000, 2)));
    EXPECT_EQ(master.readLine(5000), ":010620000002D7\r\n") << "a response of the owner's own goes out";
    controller->stop();
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->response(std::make_shared<WriteSingleRegisterResponse>(1, 0x2000, 2)));
}

TEST_F(ModbusSlaveLink, ASecondStartRebuildsTheClientOnTheSamePort)
{
    controller->start();
    EXPECT_EQ(ask(":010321040001D6\r\n"), ":0103020123D6\r\n");
    controller->start();
    EXPECT_TRUE(controller->isRunning());
    EXPECT_EQ(ask(":010321040001D6\r\n"), ":0103020123D6\r\n");
    controller->stop();
    controller->start();
    EXPECT_EQ(ask(":010620000002D7\r\n"), ":010620000002D7\r\n");
}

namespace {
/// What the link's port saw of the worker's teardown and of the window thread meanwhile.
struct TeardownWatch
{
    std::mutex lock;
    std::condition_variable changed;
    std::thread::id worker;
    bool held = false; ///< the worker is in the teardown's drop of the port's output
    bool left = false; ///< the worker has closed the port after it
    bool destroying = false;
    bool touchedUnderTheWorker = false; ///< closed or destroyed by another thread while the worker held it
};

/// The link's serial port, which keeps the worker in the teardown of a run that ended on a failed read (it
/// drops the port's output, then closes it) until the port is touched by another thread or two seconds
/// have passed: what a worker slowed there on a busy machine does. A port destroyed meanwhile lets the
/// worker finish with it first, so that the fault shows as a failure and not as memory used freed.
class PortHoldingTheTeardown : public SerialPortHandlerSFile
{
public:
    PortHoldingTheTeardown(SerialConfig* config, std::shared_ptr<TeardownWatch> watch)
        : SerialPortHandlerSFile(config), m_watch(std::move(watch))
    {
    }
    ~PortHoldingTheTeardown() override
    {
        std::unique_lock<std::mutex> guard(m_watch->lock);
        m_watch->destroying = true;
        touchedFromElsewhere();
        m_watch->changed.notify_all();
        m_watch->changed.wait_for(guard, std::chrono::seconds(10),
                                  [&] { return !m_watch->held || m_watch->left; });
    }
    void dropOutput() override
    {
        {
            std::unique_lock<std::mutex> guard(m_watch->lock);
            if (m_watch->held)
                return SerialPortHandlerSFile::dropOutput();
            m_watch->held = true;
            m_watch->worker = std::this_thread::get_id();
            m_watch->changed.notify_all();
            m_watch->changed.wait_for(guard, std::chrono::seconds(2),
                                      [&] { return m_watch->destroying || m_watch->touchedUnderTheWorker; });
        }
        SerialPortHandlerSFile::dropOutput();
    }
    void close() override
    {
        {
            std::lock_guard<std::mutex> guard(m_watch->lock);
            touchedFromElsewhere();
            m_watch->changed.notify_all();
        }
        SerialPortHandlerSFile::close();
        std::lock_guard<std::mutex> guard(m_watch->lock);
        if (m_watch->held && std::this_thread::get_id() == m_watch->worker)
            m_watch->left = true;
        m_watch->changed.notify_all();
    }

private:
    void touchedFromElsewhere()
    {
        if (m_watch->held && !m_watch->left && std::this_thread::get_id() != m_watch->worker)
            m_watch->touchedUnderTheWorker = true;
    }
    std::shared_ptr<TeardownWatch> m_watch;
};
} // namespace

// A run that ended on its own (the line gone) no longer counts as running while its teardown still drops
// the port's output, closes it and tells the client: a stop (a window closed just then) released the port
// and the client under it, and a start set the port up again under it. Both wait until the worker has left.
TEST_F(ModbusSlaveLink, AStopOrStartAfterTheLineWentWaitsUntilTheEndedWorkerHasLeftThePort)
{
    for (const bool stopping : {true, false})
    {
        SCOPED_TRACE(stopping ? "stop" : "start again");
        SimPty line;
        ASSERT_TRUE(line.ok());
        SimModbusMaster peer{line.masterFd(), SlaveLinkBaud};
        SerialProperties properties;
        properties.port = line.slavePath();
        properties.baudRate = SlaveLinkBaud;
        Owner linkOwner;
        auto link = std::make_unique<ModbusController>(&linkOwner, properties);
        linkOwner.controller = link.get();
        auto watch = std::make_shared<TeardownWatch>();
        link->setPortMaker(
            [watch](SerialConfig* config) { return new PortHoldingTheTeardown(config, watch); });
        link->start();
        ASSERT_EQ(peer.askWhileRunning(":010321040001D6\r\n"), ":0103020123D6\r\n");

        line.closeMaster();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                std::lock_guard<std::mutex> guard(watch->lock);
                return watch->held;
            },
            10000))
            << "the worker ends on the gone line";
        EXPECT_FALSE(link->isRunning());
        if (stopping)
            link->stop();
        else
            link->start();
        {
            std::lock_guard<std::mutex> guard(watch->lock);
            EXPECT_TRUE(watch->left) << "the call returned before the ended worker had closed the port";
            EXPECT_FALSE(watch->touchedUnderTheWorker);
        }
        linkOwner.controller = nullptr;
        link.reset();
    }
}

using quor_test::ClosedOwner;
using quor_test::ToldErrors;
using SilentPort = quor_test::HeldReadPort;

// The link closed (its window, the program's exit) while its worker is held in a port read that does not
// return: the close returns after its bound with the read still blocked, the user is told, and when the port
// lets go nothing more is read or sent, nothing reaches the closed owner, and the port is not destroyed under
// the read.
TEST(ModbusController, ACloseWhileThePortReadBlocksIsBoundedToldAndCallsNothingAfter)
{
    SilentPort::Shared shared;
    CommunicationController2::setOwnerEndBound(300);
    ToldErrors told;
    UserLog::Scoped log(&told);
    ClosedOwner owner;
    SerialProperties properties;
    properties.port = "silent";
    properties.baudRate = SlaveLinkBaud;
    auto* link = new ModbusController(&owner, properties, ModbusClient::CLIENT);
    link->setPortMaker([&shared](SerialConfig*) { return new SilentPort(shared, SlaveLinkBaud); });
    link->start();
    const auto reading = [&] {
        std::lock_guard<std::mutex> guard(shared.lock);
        return shared.reading > 0;
    };
    ASSERT_TRUE(runEventLoopUntil(reading, 60000)) << "the worker never read the port";

    bool closed = false;
    std::thread lastResort([&] {
        std::unique_lock<std::mutex> guard(shared.lock);
        if (!shared.changed.wait_for(guard, std::chrono::seconds(60), [&] { return closed; }))
        {
            shared.hold = false;
            shared.changed.notify_all();
        }
    });
    delete link;
    owner.closed = true;
    bool stillBlocked = false;
    int callsAtTheClose = 0;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        closed = true;
        stillBlocked = shared.reading > 0;
        callsAtTheClose = shared.calls;
        shared.changed.notify_all();
    }
    lastResort.join();
    EXPECT_TRUE(stillBlocked) << "the close waited until the port let go";
    ASSERT_EQ(told.errors.size(), 1u);
    // The time the worker has really been in the port, which is at least the bound it was waited.
    EXPECT_GE(toldSeconds(told.errors[0], "port has not answered for "), 0.25) << told.errors[0];

    {
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.hold = false;
        shared.changed.notify_all();
    }
    EXPECT_TRUE(runEventLoopUntil([&] { return !reading(); }, 60000));
    runEventLoopFor(300);
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        if (stillBlocked)
            EXPECT_EQ(shared.calls, callsAtTheClose) << "the left worker went on using the port";
        EXPECT_FALSE(shared.destroyedUnderARead);
    }
    EXPECT_EQ(owner.toldAfterTheClose, 0);
    CommunicationController2::setOwnerEndBound(0);
}
