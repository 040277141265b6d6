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
    /// How long the end waits for a step held in a port call unless set otherwise (a read of the port is
    /// far shorter).
    static constexpr int EndBoundMs = 10000;
    /// Sets that wait for the whole process (tests shorten it); 0 or less restores EndBoundMs.
    static void setEndBound(int ms);

    /// Floods `port`, which the caller keeps for longer than this job and any step of it.
    explicit SFloodProcess(CommunicationBase* port);
    /// Floods `port`, shared with a step that the end left in a port call, which lets go of it on return.
    explicit SFloodProcess(std::shared_ptr<CommunicationBase> port);
    /// Waits up to the end's bound for a step under way; one still held in the port is told to the user and
    /// left to return on its own, when it calls nothing of this job.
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
    /// What a step uses: shared with it, so that a step the end did not wait for finds it after its port
    /// call returns, and learns there that the job is gone.
    struct Flood;
    std::shared_ptr<Flood> m_flood;

    static std::atomic<int> s_endBoundMs;
};
