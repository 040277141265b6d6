// The real device controller connected in Modbus mode to the scripted drive on a pty at 19200 baud, with
// the program's Modbus client and request hooks installed for the test's life.
#pragma once

#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "modbus/QuorModbusClient.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimModbusDrive.h"
#include "tests/support/SimPty.h"

#include <memory>

class ModbusDeviceLink
{
public:
    explicit ModbusDeviceLink(uint8_t slave)
        : m_saved(QuorDeviceController::hooks()), drive(pty.masterFd(), slave, 19200)
    {
        DeviceControllerHooks& hooks = QuorDeviceController::hooks();
        hooks.modbusClient = [](QuorDeviceController* controller, const CommunicationConfig& config) {
            return CreateQuorModbusClient(controller, config);
        };
        hooks.modbusRequest = RequestOverQuorModbusClient;
        for (uint16_t r = 0; r < 11; ++r)
            drive.setRegister(static_cast<uint16_t>(0x2100 + r), 0);
        config.port = pty.slavePath();
        config.serialBaudrate = 19200;
        config.timeout = 500;
        config.modbusEnabled = true;
        config.modbusDeviceId = slave;
        config.rtDelay = 0;
    }
    ~ModbusDeviceLink()
    {
        if (controller)
            controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
        QuorDeviceController::hooks() = m_saved;
    }
    /// Starts the controller; true once the drive answered its first realtime poll.
    bool connect()
    {
        controller = std::make_unique<QuorDeviceController>(config);
        bool connected = false;
        controller->Bind(wxEVT_INPUT, [&connected](InputEvent& e) {
            connected = true;
            e.Skip();
        });
        controller->start(config, 0);
        return runEventLoopUntil([&] { return connected; }, 15000);
    }

private:
    DeviceControllerHooks m_saved;

public:
    SimPty pty;
    SimModbusDrive drive;
    CommunicationConfig config;
    std::unique_ptr<QuorDeviceController> controller;
};
