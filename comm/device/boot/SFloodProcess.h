// SFloodProcess: floods a port with the bootloader query "S" on a thread of its own while the user resets
// the device, and tells its observers which device's bootloader answered (notify(kind), 0 for none).
#pragma once

#include "comm/device/boot/BootStateDetector.h"
#include "common/Observable.h"
#include "common/ProcessBase.h"

#include <atomic>
#include <memory>
#include <mutex>

class CommunicationBase;

class SFloodProcess : public ProcessBase, public Observable, public BootStateListener, public TimeoutListener
{
public:
    /// How long the flood waits for a bootloader to answer.
    static constexpr int FloodTimeoutMs = 10000;
    /// What observers are told when the port failed during the flood.
    static constexpr int PortFailed = ECUInfo::DEVICE_NONE;

    explicit SFloodProcess(CommunicationBase* port);
    ~SFloodProcess() override;

    /// Starts a new attempt (stopping a running one first); the argument is not used.
    void start(int) override;
    /// Ends the attempt without telling the observers and closes the port.
    void stop() override;
    bool process() override;
    void finished() override;

    void OnBootStateDetected(const FirmwareInfo& info) override;
    void OnTimeout() override;

private:
    CommunicationBase* m_port;
    // Guards the detector: the worker uses it in process() and finished(), stop() deletes it.
    std::mutex m_detectorLock;
    std::unique_ptr<BootStateDetector> m_detector;
    unsigned char m_readBuffer[16] = {};
    unsigned char m_writeBuffer[256] = {};
    std::atomic<bool> m_isStopped{false};
    std::atomic<bool> m_portFailed{false};
};
