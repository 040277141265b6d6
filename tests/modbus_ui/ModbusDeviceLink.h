// The real device controller in Modbus mode on a serial port, with the program's Modbus client and
// request hooks installed for the test's life; and the same connected to the scripted drive on a pty at
// 19200 baud.
#pragma once

#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "modbus/QuorModbusClient.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimModbusDrive.h"
#include "tests/support/SimPty.h"

#include <memory>

class ModbusModeController
{
public:
    ModbusModeController(uint8_t slave, const std::string& port) : m_saved(QuorDeviceController::hooks())
    {
        DeviceControllerHooks& hooks = QuorDeviceController::hooks();
        hooks.modbusClient = [](QuorDeviceController* controller, const CommunicationConfig& config) {
            return CreateQuorModbusClient(controller, config);
        };
        hooks.modbusRequest = RequestOverQuorModbusClient;
        config.port = port;
        config.serialBaudrate = 19200;
        config.timeout = 500;
        config.modbusEnabled = true;
        config.modbusDeviceId = slave;
        config.rtDelay = 0;
    }
    ~ModbusModeController()
    {
        stop();
        QuorDeviceController::hooks() = m_saved;
    }
    void start()
    {
        controller = std::make_unique<QuorDeviceController>(config);
        controller->Bind(wxEVT_INPUT, [this](InputEvent& e) {
            m_packets = true;
            e.Skip();
        });
        controller->start(config, 0);
    }
    void stop()
    {
        if (controller)
            controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
    }
    /// Starts the controller; true once the device answered its first realtime poll.
    bool connect()
    {
        start();
        return runEventLoopUntil([this] { return m_packets; }, 15000);
    }
    /// Whether the Modbus device's client is the one the link runs.
    bool clientRuns() const
    {
        return controller && dynamic_cast<QuorModbusClient*>(controller->getClient()) != nullptr;
    }

    CommunicationConfig config;
    std::unique_ptr<QuorDeviceController> controller;

private:
    DeviceControllerHooks m_saved;
    bool m_packets = false;
};

/// The pty and the scripted drive on its far side; a base, so that both exist before the controller.
struct ScriptedDriveOnPty
{
    explicit ScriptedDriveOnPty(uint8_t slave) : drive(pty.masterFd(), slave, 19200)
    {
        for (uint16_t r = 0; r < 11; ++r)
            drive.setRegister(static_cast<uint16_t>(0x2100 + r), 0);
    }
    SimPty pty;
    SimModbusDrive drive;
};

class ModbusDeviceLink : public ScriptedDriveOnPty, public ModbusModeController
{
public:
    explicit ModbusDeviceLink(uint8_t slave)
        : ScriptedDriveOnPty(slave), ModbusModeController(slave, pty.slavePath())
    {
    }
};
