#include "comm/link/WiFlyDetect.h"

#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "config/UserLog.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <sstream>

namespace {

constexpr unsigned char ScanTimeoutSeconds = 20;

} // namespace

WiFlyUDPBroadcastData::WiFlyUDPBroadcastData(const unsigned char* bytes)
{
    std::memcpy(m_bytes.data(), bytes, Size);
}

unsigned WiFlyUDPBroadcastData::number(size_t offset, size_t width) const
{
    unsigned value = 0;
    for (size_t i = 0; i < width; ++i)
        value = (value << 8) | m_bytes[offset + i];
    return value;
}

std::string WiFlyUDPBroadcastData::text(size_t offset) const
{
    std::string value;
    for (size_t i = offset; i < Size && m_bytes[i] != 0; ++i)
        value.push_back(static_cast<char>(m_bytes[i]));
    return value;
}

std::string WiFlyUDPBroadcastData::toString() const
{
    std::ostringstream out;
    out << "AP Mac Address = " << std::hex;
    for (size_t i = 0; i < 6; ++i)
        out << (i ? ":" : "") << static_cast<unsigned>(m_bytes[i]);
    out << std::dec << "\n";
    out << "Channel = " << number(6, 1) << "\n";
    out << "RSSI = " << number(7, 1) << "\n";
    out << "TCPPort = " << number(8, 2) << "\n";
    out << "RTC = " << number(10, 4) << "\n";
    out << "BatteryVoltage on Pin20 = " << number(14, 2) << "\n";
    out << "GPIO pins value = " << number(16, 2) << "\n";
    out << "ASCIITime = " << text(18) << "\n";
    out << "VersionString = " << text(32) << "\n";
    out << "DeviceID = " << text(60) << "\n";
    out << "BootTime = " << number(92, 2) << "\n";
    return out.str();
}

WiFlyPacketReceiver::WiFlyPacketReceiver(boost::asio::io_context& io,
                                         const boost::asio::ip::address& listenAddress,
                                         const boost::asio::ip::address& multicastAddress,
                                         wxEvtHandler* handler, unsigned char timeoutSeconds, int port)
    : UDPReceiverBase(io, listenAddress, multicastAddress, port, handler, timeoutSeconds), m_io(io)
{
}

void WiFlyPacketReceiver::stopReceiving()
{
    m_io.stop();
}

void WiFlyPacketReceiver::handle_receive_from(const boost::system::error_code& error, unsigned int bytes)
{
    if (error)
    {
        if (error != boost::asio::error::operation_aborted && m_handler)
        {
            GeneralEvent report(0);
            report.SetInt(0);
            m_handler->AddPendingEvent(report);
        }
        return;
    }
    std::unique_ptr<WiFlyUDPBroadcastData> packet;
    std::string address;
    if (bytes == WiFlyUDPBroadcastData::Size)
    {
        packet = std::make_unique<WiFlyUDPBroadcastData>(m_data);
        address = m_senderEndpoint.address().to_string();
    }
    // The buffer and the endpoint are free again: the next receive may reuse them.
    startReceive();
    if (!packet || packet->versionString().find("WiFly") == std::string::npos || !m_handler)
        return;
    // The module serves its serial link on the TCP port it announces, not on the port it broadcast from.
    wxVariantHash values;
    values["ip_and_port"] = TextChars::fromUtf8(address + ":" + std::to_string(packet->tcpPort()));
    values["packet"] = TextChars::fromUtf8(packet->toString());
    GeneralEvent report(0);
    report.SetInt(1);
    report.SetValues(values);
    m_handler->AddPendingEvent(report);
}

// The reports of a scan reach the handler through this gate, which the job's end closes: a report under way
// is waited for up to a bound, and none passes after it.
class WiFlyReportGate : public wxEvtHandler
{
public:
    explicit WiFlyReportGate(wxEvtHandler* target) : m_target(target) {}

    void QueueEvent(wxEvent* event) override
    {
        wxEvtHandler* target = enter();
        if (target)
            target->QueueEvent(event);
        else
            delete event;
        leave(target);
    }
    void AddPendingEvent(const wxEvent& event) override
    {
        wxEvtHandler* target = enter();
        if (target)
            target->AddPendingEvent(event);
        leave(target);
    }
    /// No report passes from now on; whether none was still under way after `boundMs`.
    bool close(int boundMs)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_target = nullptr;
        return m_left.wait_for(guard, std::chrono::milliseconds(boundMs), [this] { return m_passing == 0; });
    }

private:
    wxEvtHandler* enter()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_target)
            ++m_passing;
        return m_target;
    }
    void leave(wxEvtHandler* target)
    {
        if (!target)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        --m_passing;
        m_left.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_left;
    wxEvtHandler* m_target;
    int m_passing = 0;
};

struct WiFlyDetectThread::Scan
{
    Scan(wxEvtHandler* handler, int p) : gate(handler), hasHandler(handler != nullptr), port(p) {}

    /// Deletes the receiver before its I/O service (`lock` held).
    void dropReceiver()
    {
        delete receiver;
        receiver = nullptr;
        io.reset();
    }
    void postFailure()
    {
        GeneralEvent report(0);
        report.SetInt(0);
        gate.AddPendingEvent(report);
    }

    WiFlyReportGate gate;
    const bool hasHandler;
    const int port;
    // Guards the receiver and the I/O service against stopScan() from another thread.
    std::mutex lock;
    std::unique_ptr<boost::asio::io_context> io;
    WiFlyPacketReceiver* receiver = nullptr;
    // Set by stopScan(); a scan that had not started its loop yet then does not start it.
    std::atomic<bool> stopRequested{false};
};

std::atomic<int> WiFlyDetectThread::s_endBoundMs{WiFlyDetectThread::EndBoundMs};

void WiFlyDetectThread::setEndBound(int ms)
{
    s_endBoundMs = ms > 0 ? ms : EndBoundMs;
}

WiFlyDetectThread::WiFlyDetectThread(wxEvtHandler* handler, int port)
    : m_scan(std::make_shared<Scan>(handler, port))
{
}

WiFlyDetectThread::~WiFlyDetectThread()
{
    stopScan();
    const int boundMs = s_endBoundMs;
    if (stopForDestructionWithin(boundMs))
    {
        m_scan->gate.close(0);
        std::lock_guard<std::mutex> guard(m_scan->lock);
        m_scan->dropReceiver();
        return;
    }
    // The scan still runs (a report the handler holds): it reports nothing more, and deletes its receiver
    // when it ends.
    const bool clean = m_scan->gate.close(CutOffBoundMs);
    const wxString told =
        wxString::Format("The search for WiFly modules has not ended for %d s: it is closed without waiting "
                         "for it.",
                         (boundMs + 999) / 1000);
    Logger::log(LOG_ERROR, "WiFlyDetectThread: " + told);
    if (!clean)
        Logger::log(LOG_ERROR, "WiFlyDetectThread: a report of the scan is still inside its handler");
    UserLog::uLog(UL_ERROR, told);
}

void WiFlyDetectThread::reset()
{
    m_scan->stopRequested = false;
}

bool WiFlyDetectThread::process()
{
    // Held for the whole step: after the scan the job may be gone, and only the scan's own state is used.
    const std::shared_ptr<Scan> scan = m_scan;
    boost::asio::io_context* io = nullptr;
    {
        std::lock_guard<std::mutex> guard(scan->lock);
        if (scan->receiver)
            return false;
        try
        {
            scan->io = std::make_unique<boost::asio::io_context>();
            io = scan->io.get();
            scan->receiver = new WiFlyPacketReceiver(
                *io, boost::asio::ip::make_address("0.0.0.0"), boost::asio::ip::make_address("239.255.0.1"),
                scan->hasHandler ? &scan->gate : nullptr, ScanTimeoutSeconds, scan->port);
            if (scan->stopRequested)
                io->stop();
        }
        catch (const std::exception& e)
        {
            Logger::log(LOG_ERROR, wxString("WiFlyDetectThread: cannot listen: ") + e.what());
            scan->io.reset();
            scan->postFailure();
            return false;
        }
    }
    try
    {
        io->run();
    }
    catch (const std::exception& e)
    {
        Logger::log(LOG_ERROR, wxString("WiFlyDetectThread: the scan failed: ") + e.what());
        scan->postFailure();
    }
    // The receiver goes before its I/O service, and never while stopScan() is using it.
    std::lock_guard<std::mutex> guard(scan->lock);
    scan->dropReceiver();
    return false;
}

void WiFlyDetectThread::finished()
{
    std::lock_guard<std::mutex> guard(m_scan->lock);
    m_scan->dropReceiver();
}

void WiFlyDetectThread::stopScan()
{
    std::lock_guard<std::mutex> guard(m_scan->lock);
    m_scan->stopRequested = true;
    if (m_scan->io)
        m_scan->io->stop();
}
