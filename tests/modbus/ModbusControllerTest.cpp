// The slave link as one unit over the real termios port: a scripted master on the other side of a
// pseudo-terminal sends frames written out by hand at 19200 baud, the owner answers through response().
#include "modbus/ModbusController.h"
#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimModbusMaster.h"
#include "tests/support/SimPty.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
