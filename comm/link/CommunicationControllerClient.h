// The communication client that a worker runs over a transport: the byte-driven state machine of one
// conversation with a device (detection, mode switching, firmware upload...), its timers and the
// listener interfaces through which clients report to their owners.
#pragma once

#include "comm/link/ReportHandle.h"
#include "data/QuorCommand.h"
#include "firmware/id/ECUInfo.h"

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class FirmwareInfo;
class FirmwareVersion;
class FirmwareUploadEvent;
class FirmwareVerifyEvent;
class VEZAPacket;

/// The clients' clock and pause: milliseconds of a monotonic clock, and a sleep. Tests install a
/// clock of their own (for instance one that a sleep advances) and restore the real one afterwards.
namespace CommunicationClock {
using NowFunction = std::function<int64_t()>;
using SleepFunction = std::function<void(unsigned)>;

int64_t nowMs();
void sleepMs(unsigned ms);
/// Replaces both functions; empty functions restore the real clock.
void install(NowFunction now, SleepFunction sleep);
/// Whether a sleep of a test's own is installed.
bool hasOwnSleep();
} // namespace CommunicationClock

/// A millisecond stopwatch with a time-out; clients start it before they test it.
class CommunicationTimer
{
public:
    virtual ~CommunicationTimer() = default;

    /// Stores the current time and the time-out; starting a running timer restarts it.
    void start(int ms)
    {
        m_quietMs = -1;
        m_startTime = CommunicationClock::nowMs();
        m_timeout = ms < 0 ? 0u : static_cast<unsigned>(ms);
        m_started = true;
        m_running = true;
    }
    void stop() { m_running = false; }
    bool isRunning() const { return m_running; }
    bool isStarted() const { return m_started; }
    int getElapsedTime() const { return static_cast<int>(CommunicationClock::nowMs() - m_startTime); }
    /// True when the elapsed time reached the time-out (a time-out of 0 is reached at once).
    bool isTimedout() const { return getElapsedTime() >= static_cast<int>(m_timeout); }
    /// True once the time given to `start` has passed and the timer was not stopped since.
    bool isExpired() const { return m_running && isTimedout(); }

    /// Starts the wait for an answer that needs `wireMs` on the line: the time-out `ms` counts from the
    /// moment the whole answer could have arrived, and from every byte received after that (see
    /// byteReceived), never from the request alone. An answer still arriving at the line rate is no
    /// time-out.
    void startAnswer(int ms, int wireMs)
    {
        start(ms + (wireMs < 0 ? 0 : wireMs));
        m_quietMs = ms < 0 ? 0 : ms;
    }
    /// A byte of the awaited answer came: the time-out counts from now at the earliest. Has no effect on
    /// a timer started with `start`, whose time is a bound of its own.
    void byteReceived()
    {
        if (m_quietMs < 0 || !m_running)
            return;
        const int64_t due = CommunicationClock::nowMs() + m_quietMs;
        if (due > m_startTime + static_cast<int64_t>(m_timeout))
            m_timeout = static_cast<unsigned>(due - m_startTime);
    }

    int64_t m_startTime = -1;
    unsigned m_timeout = 0;
    bool m_started = false;

private:
    bool m_running = false;
    // The silence after a byte that ends an answer wait; -1 for a plain time bound.
    int m_quietMs = -1;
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
    /// Bytes the answer being received still needs at the least, its end included; 0 when the client does
    /// not know. The worker then sleeps while they cross the line instead of waking for every byte.
    virtual int bytesDue() const { return 0; }
    /// Reports the client's result to its listener.
    virtual void finish() = 0;
    /// Whether the client's end (isFinished) is the end of its link: the device stopped answering. The port
    /// stays open for the next detection then, so the worker drops what its driver still holds of this
    /// client's requests before finish(): none of it may reach the device in front of the new link's first
    /// request. A detector or an uploader that finishes has its last request still due on the line.
    virtual bool endsLink() const { return false; }
    /// The worker's pass ended on the port (it did not open, or failed under the client): the client
    /// will not be run again as it was, so one whose caller waits for an end reports it now.
    virtual void linkFailed() {}
    virtual void reset() {}
    virtual int getInterWriteDelay() { return m_interWriteDelay; }
    virtual int getTimeout() const { return m_timeout; }
    virtual void setSleepTime(unsigned ms) { m_sleepTime = ms; }
    virtual unsigned getSleepTime() const { return m_sleepTime; }

    /// The line the worker runs this client on: `baud` (0 or less when unknown, as on a plain TCP link)
    /// and the bits that carry one byte (start, data, parity and stop bits). The worker sets it before
    /// every pass, so a rate change reaches the next answer wait.
    void setLine(int baud, int bitsPerByte)
    {
        m_lineRate = baud > 0 ? baud : 0;
        m_bitsPerByte = bitsPerByte > 0 ? bitsPerByte : 10;
    }
    int getLineRate() const { return m_lineRate; }
    /// Milliseconds the line needs for `bytes` bytes at its rate, rounded up; 0 on a line of unknown rate.
    int wireTimeMs(int bytes) const
    {
        const int rate = m_lineRate;
        if (rate <= 0 || bytes <= 0)
            return 0;
        const int64_t bits = static_cast<int64_t>(bytes) * m_bitsPerByte;
        return static_cast<int>((bits * 1000 + rate - 1) / rate);
    }

    /// The handle through which the client reports to its owner (an owner's LinkWork sets it as it runs the
    /// client; without one every report goes through). A client that hands the link on to a client of its
    /// own hands it on too.
    void reportThrough(ReportHandle reports) { m_reports = std::move(reports); }
    const ReportHandle& reports() const { return m_reports; }

    void setTimeout(int ms) { m_timeout = ms; }
    void setInterWriteDelay(int ms) { m_interWriteDelay = ms; }
    void setBaseTimeout(int ms) { m_baseTimeout = ms; }

    int m_baseTimeout = 0;
    int m_timeout = 0;
    int m_interWriteDelay = 0;

protected:
    /// The client's own pause, on the link's clock (so tests can run a client without waiting). On the link's
    /// worker it is a cut-off point, as a call into the port is (CommunicationController2::pause): an owner's
    /// end never waits for it, and a step whose pass was cut off meanwhile does not go on after it.
    static void sleepMs(unsigned ms);
    /// Hands `what` (a call of the owner's listener, a post to its handler) to the owner's thread, where it
    /// runs unless the owner's end has closed the report handle first; false when dropped already. It runs
    /// after this step and maybe after this client has gone: it takes what it uses by value, never `this`.
    template <class Report> bool report(Report&& what) const
    {
        return m_reports.report(std::forward<Report>(what));
    }
    /// The same, with `dropped` run instead when the report is dropped (it frees what `what` hands over).
    template <class Report, class Dropped> void report(Report&& what, Dropped&& dropped) const
    {
        m_reports.report(std::forward<Report>(what), std::forward<Dropped>(dropped));
    }
    /// Reports a deep copy of `event`, posted to `handler` on the owner's thread.
    void reportEvent(wxEvtHandler* handler, const wxEvent& event) const;
    /// Reports `event` (taken over: freed when dropped), queued to `handler` on the owner's thread.
    void reportQueued(wxEvtHandler* handler, wxEvent* event) const;
    /// Copies `bytes` into the worker's buffer, refusing what it cannot hold.
    static void put(unsigned char* buffer, int& length, const unsigned char* bytes, size_t count);

    std::atomic<unsigned> m_sleepTime{1};
    std::atomic<int> m_lineRate{0};
    std::atomic<int> m_bitsPerByte{10};
    CommunicationTimer m_timer;
    CommunicationTimer m_timer2;

private:
    ReportHandle m_reports;
};

/// A receiver that ignores every request.
class CommandRequestDummy : public CommandRequestBase
{
public:
    void request(std::unique_ptr<QuorCommand>) override {}
};

/// The result of a port scan: what answered, in which mode and at which rate.
class PortScannerEvent
{
public:
    virtual ~PortScannerEvent() = default;
    ECUInfo::Device m_device = ECUInfo::DEVICE_NONE;
    ECUInfo::EcuMode m_mode = ECUInfo::MODE_UNKNOWN;
    unsigned m_baudRate = 0;
};

class TimeoutListener
{
public:
    virtual ~TimeoutListener() = default;
    virtual void OnTimeout() = 0;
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

class PortScannerListener
{
public:
    virtual ~PortScannerListener() = default;
    virtual void OnDeviceFound(PortScannerEvent& event) = 0;
    virtual void OnDeviceNotFound() = 0;
};

class DeviceModeSelectorListener
{
public:
    virtual ~DeviceModeSelectorListener() = default;
    virtual void OnDeviceModeSelected(ECUInfo::EcuMode mode) = 0;
};

class BaudRateSelectorListener
{
public:
    virtual ~BaudRateSelectorListener() = default;
    virtual void OnBaudrateChanged(unsigned baudRate) = 0;
};

class PasswordCheckerListener
{
public:
    virtual ~PasswordCheckerListener() = default;
    virtual void OnDeviceProtected(const wxString& serial) = 0;
    virtual void OnDeviceNotProtected(const wxString& serial) = 0;
};

class FirmwareInfoFetcherListener
{
public:
    virtual ~FirmwareInfoFetcherListener() = default;
    virtual void OnFirmwareInfoFetched(const FirmwareInfo& info) = 0;
};

class FirmwareVersionFetcherListener
{
public:
    virtual ~FirmwareVersionFetcherListener() = default;
    virtual void OnFirmwareVersion(const FirmwareVersion& version) = 0;
};

class BootStateListener
{
public:
    virtual ~BootStateListener() = default;
    virtual void OnBootStateDetected(const FirmwareInfo& info) = 0;
};

class MegatuneSyncerListener
{
public:
    virtual ~MegatuneSyncerListener() = default;
    virtual void OnFirmwareDataSynced() = 0;
};

class ConfigDownloadListener
{
public:
    virtual ~ConfigDownloadListener() = default;
    virtual void OnConfigDownloaded() = 0;
    /// Told, on the owner's thread, just before the time-out that ends a failed download.
    virtual void OnConfigDownloadFailed(const wxString& reason) {}
};

class VezaPacketReceiver
{
public:
    virtual ~VezaPacketReceiver() = default;
    virtual void receive(const VEZAPacket& packet) = 0;
};

/// Where an upload stopped that its link's end cut short, by the image's flash pages in the order they go
/// out.
struct FirmwareUploadStop
{
    /// Written and acknowledged by the device.
    std::vector<int> written;
    /// Sent, or sent in part, without its acknowledgement: the device may hold it whole, in part or not.
    int onItsWay = -1;
    /// Never sent.
    std::vector<int> notSent;
};

class FirmwareUploaderListener
{
public:
    virtual ~FirmwareUploaderListener() = default;
    virtual void OnFirmwareUploaderEvent(FirmwareUploadEvent& event) = 0;
    /// Told, on the owner's thread, when the link's port failed under the upload (its cable pulled): no
    /// success or time-out follows. An owner that tells the link's loss by another road leaves it.
    virtual void OnFirmwareUploadLinkLost(const FirmwareUploadStop& stop) {}
};

class FirmwareVerifierListener
{
public:
    virtual ~FirmwareVerifierListener() = default;
    virtual void OnFirmwareVerifyEvent(FirmwareVerifyEvent& event) = 0;
    /// Told, on the owner's thread, just before the time-out that ends a verify which gave up: why,
    /// in the user's words (the bootloader's answers came too late, or it stopped answering).
    virtual void OnFirmwareVerifyGaveUp(const wxString& reason) {}
};
