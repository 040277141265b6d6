// The communication client that a worker runs over a transport: the byte-driven state machine of one
// conversation with a device (detection, mode switching, firmware upload...), with its timers.
#pragma once

#include "data/QuorCommand.h"
#include "firmware/id/ECUInfo.h"

#include <atomic>
#include <chrono>


/// A one-shot deadline that clients use for their own time-outs.
class CommunicationTimer
{
public:
    void start(int ms)
    {
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        m_running = true;
    }
    void stop() { m_running = false; }
    bool isRunning() const { return m_running; }
    /// True once the time given to `start` has passed.
    bool isExpired() const { return m_running && std::chrono::steady_clock::now() >= m_deadline; }

private:
    std::chrono::steady_clock::time_point m_deadline{};
    bool m_running = false;
};

/// One conversation with a device, driven pass by pass by the worker (CommunicationController2).
/// The worker calls, on its thread: startProcess() at the start of every pass; write() for the bytes to
/// send; read() once per received byte, or once with length 0 when nothing came; isFinished() after
/// every pass; finish() when the worker ended without an error and without being stopped.
class CommunicationControllerClient : public CommandRequestBase
{
public:
    /// Capacity of the buffer that write() fills; a longer request is refused by the worker.
    static constexpr int MaxWriteLength = 256;

    ~CommunicationControllerClient() override = default;

    /// Most clients (detectors, scanners, uploaders) carry out no application requests: a request
    /// reaching one is logged as refused, never dropped silently.
    void request(std::unique_ptr<QuorCommand> command) override;

    /// A per-pass hook; the result is ignored by the worker.
    virtual bool startProcess() { return true; }
    /// Puts the next bytes to send into `buffer` (at most MaxWriteLength) and their count into
    /// `length`; leaves 0 when there is nothing to send.
    virtual void write(unsigned char* buffer, int& length) = 0;
    /// Takes received bytes; length 0 means nothing came (time to check timers and sleep).
    virtual void read(unsigned char* data, int length) = 0;
    virtual bool isFinished() = 0;
    /// Reports the client's result to its listener.
    virtual void finish() = 0;
    virtual void reset() {}
    virtual int getInterWriteDelay() { return m_interWriteDelay; }
    virtual int getTimeout() const { return m_timeout; }
    virtual void setSleepTime(unsigned ms) { m_sleepTime = ms; }
    virtual unsigned getSleepTime() const { return m_sleepTime; }

    void setTimeout(int ms) { m_timeout = ms; }
    void setInterWriteDelay(int ms) { m_interWriteDelay = ms; }

protected:
    int m_timeout = 0;
    int m_interWriteDelay = 0;
    std::atomic<unsigned> m_sleepTime{0};
    CommunicationTimer m_timer;
    CommunicationTimer m_timer2;
};

/// The listener of the detection client.
class DeviceDetectorListener
{
public:
    virtual ~DeviceDetectorListener() = default;
    virtual void OnDeviceFound(ECUInfo::Device device, ECUInfo::EcuMode mode) = 0;
    virtual void OnDeviceNotFound() = 0;
    virtual void OnAIMDeviceFound() {}
};

class FirmwareInfo;
class FirmwareUploadEvent;
class FirmwareVerifyEvent;
class VEZAPacket;

/// Told by a client that gave up waiting (no answer, too many retries, an abort).
class TimeoutListener
{
public:
    virtual ~TimeoutListener() = default;
    virtual void OnTimeout() = 0;
};

/// Told what a bootloader reported about itself.
class BootStateListener
{
public:
    virtual ~BootStateListener() = default;
    virtual void OnBootStateDetected(const FirmwareInfo& info) = 0;
};

/// Progress of a firmware upload; the event lives only during the call.
class FirmwareUploaderListener
{
public:
    virtual ~FirmwareUploaderListener() = default;
    virtual void OnFirmwareUploaderEvent(FirmwareUploadEvent& event) = 0;
};

/// Progress of a firmware or patch verification; the event lives only during the call.
class FirmwareVerifierListener
{
public:
    virtual ~FirmwareVerifierListener() = default;
    virtual void OnFirmwareVerifyEvent(FirmwareVerifyEvent& event) = 0;
};

/// Told that the configuration dump has been read completely.
class ConfigDownloadListener
{
public:
    virtual ~ConfigDownloadListener() = default;
    virtual void OnConfigDownloaded() = 0;
};

/// Takes packets that a client hands to its owner directly.
class VezaPacketReceiver
{
public:
    virtual ~VezaPacketReceiver() = default;
    virtual void receive(const VEZAPacket& packet) = 0;
};
