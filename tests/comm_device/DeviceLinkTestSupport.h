// Helpers of the device-link tests: a clock that sleeps advance, a stand-in for the worker that drives
// one client pass by pass against a scripted or simulated device, and listeners that record reports.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/id/FirmwareVersion.h"
#include "tests/support/SimK7Ecu.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/// Installs a fake clock for the scope: time moves only when a client sleeps (or the test says so).
class FakeClock
{
public:
    FakeClock()
    {
        CommunicationClock::install([this] { return m_now; },
                                    [this](unsigned ms) {
                                        m_now += std::max<int64_t>(ms, m_overrun);
                                        m_overrun = 0;
                                    });
    }
    ~FakeClock() { CommunicationClock::install(nullptr, nullptr); }
    void advance(int64_t ms) { m_now += ms; }
    int64_t now() const { return m_now; }
    /// The next sleep lasts `ms` whatever it asked for, as on a loaded machine.
    void overrunNextSleep(int64_t ms) { m_overrun = ms; }

private:
    int64_t m_now = 1000000;
    int64_t m_overrun = 0;
};

using Bytes = std::vector<unsigned char>;

inline Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

/// Runs a client the way the worker does: startProcess, write, then read per received byte (at most
/// 16 per pass) or one empty read, isFinished; finish() once at the end. Each pass costs `passMs` of
/// fake time, as the port's read wait would.
class ScriptedWorker
{
public:
    /// Answers a write with bytes that arrive in the following passes.
    using Device = std::function<Bytes(const Bytes& written)>;

    ScriptedWorker(CommunicationControllerClient& client, Device device, FakeClock* clock = nullptr)
        : m_client(client), m_device(std::move(device)), m_clock(clock)
    {
    }

    /// Queues bytes that arrive without being asked for.
    void inject(const Bytes& bytes) { m_inbound.insert(m_inbound.end(), bytes.begin(), bytes.end()); }
    /// Bytes that arrive every pass (a noisy line); empty for none.
    void setNoise(const Bytes& bytes) { m_noise = bytes; }

    /// Passes until the client finishes (then finish() is called) or `limit` passes ran.
    bool run(int limit = 100000)
    {
        for (int pass = 0; pass < limit; ++pass)
        {
            m_client.startProcess();
            unsigned char buffer[256] = {};
            int length = 0;
            m_client.write(buffer, length);
            if (length > 0)
            {
                const Bytes written(buffer, buffer + length);
                m_writes.push_back(written);
                int delay = m_answerDelayMs;
                if (m_lateAnswers > 0)
                {
                    --m_lateAnswers;
                    delay = m_lateAnswerMs;
                }
                // Answers leave in order: one behind a late answer waits for it.
                if (m_device && m_clock && (delay > 0 || !m_late.empty()))
                {
                    const int64_t due = m_clock->now() + delay;
                    m_late.push_back(
                        {m_late.empty() ? due : std::max(due, m_late.back().first), m_device(written)});
                }
                else if (m_device)
                    inject(m_device(written));
            }
            inject(m_noise);
            if (m_clock)
                m_clock->advance(m_passMs);
            while (!m_late.empty() && m_late.front().first <= m_clock->now())
            {
                inject(m_late.front().second);
                m_late.pop_front();
            }
            if (m_inbound.empty())
            {
                unsigned char zero = 0;
                m_client.read(&zero, 0);
            }
            for (int i = 0; i < 16 && !m_inbound.empty(); ++i)
            {
                unsigned char byte = m_inbound.front();
                m_inbound.pop_front();
                m_client.read(&byte, 1);
            }
            ++m_passes;
            if (m_client.isFinished())
            {
                m_client.finish();
                return true;
            }
        }
        return false;
    }

    const std::vector<Bytes>& writes() const { return m_writes; }
    int passes() const { return m_passes; }
    void setPassMs(int ms) { m_passMs = ms; }
    /// The device's answers reach the client this long after the write (needs the fake clock).
    void setAnswerDelayMs(int ms) { m_answerDelayMs = ms; }
    /// The device's next `count` answers reach the client `ms` after their writes (needs the fake clock).
    void delayNextAnswers(int count, int ms)
    {
        m_lateAnswers = count;
        m_lateAnswerMs = ms;
    }

private:
    CommunicationControllerClient& m_client;
    Device m_device;
    FakeClock* m_clock;
    std::deque<unsigned char> m_inbound;
    Bytes m_noise;
    std::vector<Bytes> m_writes;
    int m_passes = 0;
    int m_passMs = 1;
    int m_answerDelayMs = 0;
    int m_lateAnswers = 0;
    int m_lateAnswerMs = 0;
    std::deque<std::pair<int64_t, Bytes>> m_late;
};

/// Answers with an in-process simulated ECU.
inline ScriptedWorker::Device simDevice(SimK7Ecu& ecu)
{
    return [&ecu](const Bytes& written) {
        Bytes out = ecu.receive(written.data(), written.size());
        const Bytes later = ecu.tick();
        out.insert(out.end(), later.begin(), later.end());
        return out;
    };
}

/// Records every report of every listener interface a client may call.
class RecordingListener : public TimeoutListener,
                          public DeviceDetectorListener,
                          public PortScannerListener,
                          public DeviceModeSelectorListener,
                          public BaudRateSelectorListener,
                          public PasswordCheckerListener,
                          public FirmwareInfoFetcherListener,
                          public FirmwareVersionFetcherListener,
                          public MegatuneSyncerListener
{
public:
    void OnTimeout() override { calls.push_back("timeout"); }
    void OnDeviceFound(ECUInfo::Device d, ECUInfo::EcuMode m) override
    {
        device = d;
        mode = m;
        calls.push_back("found");
    }
    void OnDeviceNotFound() override { calls.push_back("notFound"); }
    void OnAIMDeviceFound() override { calls.push_back("aim"); }
    void OnDeviceFound(PortScannerEvent& e) override
    {
        device = e.m_device;
        mode = e.m_mode;
        rate = e.m_baudRate;
        calls.push_back("scanFound");
    }
    void OnDeviceModeSelected(ECUInfo::EcuMode m) override
    {
        mode = m;
        calls.push_back("modeSelected");
    }
    void OnBaudrateChanged(unsigned r) override
    {
        rate = r;
        calls.push_back("baudrate");
    }
    void OnDeviceProtected(const wxString& s) override
    {
        serial = s;
        calls.push_back("protected");
    }
    void OnDeviceNotProtected(const wxString& s) override
    {
        serial = s;
        calls.push_back("notProtected");
    }
    void OnFirmwareInfoFetched(const FirmwareInfo& i) override
    {
        info = i;
        calls.push_back("info");
    }
    void OnFirmwareVersion(const FirmwareVersion& v) override
    {
        version = v;
        calls.push_back("version");
    }
    void OnFirmwareDataSynced() override { calls.push_back("synced"); }

    std::string last() const { return calls.empty() ? std::string() : calls.back(); }

    std::vector<std::string> calls;
    ECUInfo::Device device = ECUInfo::DEVICE_NONE;
    ECUInfo::EcuMode mode = ECUInfo::MODE_UNKNOWN;
    unsigned rate = 0;
    wxString serial;
    FirmwareInfo info;
    FirmwareVersion version;
};
