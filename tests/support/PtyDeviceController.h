// The device controller's base with a link worker over a serial port (the simulated ECU's pty): what a
// device client needs to run against a real line, without the detection of the full controller. Link
// failures go to `linkEvents`; stop and mode changes do nothing, a start's flags are recorded, and a restart
// of the detection (resume, also after a resume to a mode, which is recorded) is counted and handed to
// `onResume`, where a test sets what a real detection would find.
#pragma once

#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "tests/support/EventLoop.h"

#include <wx/event.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PtyDeviceController : public QuorDeviceControllerBase
{
public:
    /// A k7 ECU in `mode` at 115200 baud whose boot loader takes verified images (`bootType`) and which
    /// names `rates` as the ones it takes; `timeoutMs` bounds each answer the clients wait for.
    PtyDeviceController(const std::string& path, ECUInfo::EcuMode mode, wxEvtHandler* linkEvents = nullptr,
                        int timeoutMs = 1500, int bootType = ECUInfo::BOOT_VHEX,
                        const std::vector<int>& rates = {115200})
    {
        m_config.setPortName(path);
        m_config.setBaudRate(115200);
        m_port = std::make_unique<SerialPortHandlerSFile>(&m_config);
        m_commBase = m_port.get();
        m_worker = std::make_unique<CommunicationController2>(linkEvents, nullptr, m_port.get());
        m_commController = m_worker.get();
        m_timeout = timeoutMs;
        m_supportedBaudrates = rates;
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.setDeviceMode(mode);
        m_deviceInfo.m_firmwareInfo.setBootType(bootType);
    }
    ~PtyDeviceController() override
    {
        m_worker->stop();
        registerClient(nullptr);
        deleteRetiredClients();
    }
    void start(int flags) override { starts.push_back(flags); }
    void stop(int) override {}
    void resume(int) override
    {
        ++resumes;
        if (onResume)
            onResume();
    }
    /// As the real controller: the mode to come back to, then the link resumes.
    /// Counted: the real controller restarts the detection or gives up after repeated time-outs.
    void timeout() override { ++timeouts; }
    void resumeToMode(ECUInfo::EcuMode mode, int) override
    {
        resumedModes.push_back(mode);
        resume(0);
    }
    bool isConnected() const override { return true; }
    void changeBaudRate(unsigned int) override {}
    void request(std::unique_ptr<QuorCommand>) override {}

    /// Waits until the worker has ended its client's run.
    bool idle()
    {
        return runEventLoopUntil([&] { return m_worker->hasEnded(); }, 20000);
    }

    int resumes = 0;
    int timeouts = 0;
    std::vector<int> starts;
    std::vector<int> resumedModes;
    std::function<void()> onResume;

private:
    SerialConfig m_config;
    std::unique_ptr<SerialPortHandlerSFile> m_port;
    std::unique_ptr<CommunicationController2> m_worker;
};
