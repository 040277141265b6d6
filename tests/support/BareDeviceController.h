// Stand-ins for the device link in tests, on the device controller's base without a detection of its own:
// BareDeviceController does nothing when started, stopped, resumed or asked, and clients are registered by
// whoever calls; PtyWorkerLink adds a real link worker over a serial line (the simulated ECU's pty) for
// clients that must run against the wire. A test's stand-in overrides only what it records.
#pragma once

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "data/QuorCommand.h"
#include "tests/support/EventLoop.h"

#include <wx/event.h>

#include <memory>
#include <string>

class BareDeviceController : public QuorDeviceControllerBase
{
public:
    ~BareDeviceController() override
    {
        registerClient(nullptr, OperationUnit::linksOwn());
        deleteRetiredClients();
    }
    void start(int) override {}
    void stop(int) override {}
    void resume(int) override {}
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return true; }
    void changeBaudRate(unsigned int) override {}
    void request(std::unique_ptr<QuorCommand>) override {}
};

/// A k7 ECU in `mode` at 115200 baud over the line at `path`; `timeoutMs` bounds each answer a client waits
/// for, and link failures go to `linkEvents`.
class PtyWorkerLink : public BareDeviceController
{
public:
    PtyWorkerLink(const std::string& path, ECUInfo::EcuMode mode, int timeoutMs,
                  wxEvtHandler* linkEvents = nullptr)
    {
        m_config.setPortName(path);
        m_config.setBaudRate(115200);
        m_port = std::make_unique<SerialPortHandlerSFile>(&m_config);
        m_commBase = m_port.get();
        m_worker = std::make_unique<CommunicationController2>(linkEvents, nullptr, m_port.get());
        m_commController = m_worker.get();
        m_timeout = timeoutMs;
        m_supportedBaudrates = {115200};
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.setDeviceMode(mode);
    }
    ~PtyWorkerLink() override
    {
        if (m_worker)
            m_worker->stop();
        registerClient(nullptr, OperationUnit::linksOwn());
        deleteRetiredClients();
        // The worker and the port are members and go before the base's destructor runs.
        m_commController = nullptr;
        m_commBase = nullptr;
    }

    /// Waits until the worker has ended its client's run, so no client calls a listener that is gone.
    bool idle()
    {
        return runEventLoopUntil([&] { return m_worker->hasEnded(); }, 20000);
    }

protected:
    SerialConfig m_config;
    std::unique_ptr<SerialPortHandlerSFile> m_port;
    std::unique_ptr<CommunicationController2> m_worker;
};
