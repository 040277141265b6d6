#include "comm/link/WiFlyDetect.h"

#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "common/TextChars.h"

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

WiFlyDetectThread::WiFlyDetectThread(wxEvtHandler* handler, int port) : m_handler(handler), m_port(port) {}

WiFlyDetectThread::~WiFlyDetectThread()
{
    stopScan();
    stopForDestruction();
    std::lock_guard<std::mutex> guard(m_lock);
    delete m_receiver;
    m_receiver = nullptr;
    m_io.reset();
}

void WiFlyDetectThread::postFailure()
{
    if (!m_handler)
        return;
    GeneralEvent report(0);
    report.SetInt(0);
    m_handler->AddPendingEvent(report);
}

bool WiFlyDetectThread::process()
{
    boost::asio::io_context* io = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_receiver)
            return false;
        try
        {
            m_io = std::make_unique<boost::asio::io_context>();
            io = m_io.get();
            m_receiver = new WiFlyPacketReceiver(*io, boost::asio::ip::make_address("0.0.0.0"),
                                                 boost::asio::ip::make_address("239.255.0.1"), m_handler,
                                                 ScanTimeoutSeconds, m_port);
            if (m_stopRequested)
                io->stop();
        }
        catch (const std::exception& e)
        {
            Logger::log(LOG_ERROR, wxString("WiFlyDetectThread: cannot listen: ") + e.what());
            m_io.reset();
            postFailure();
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
        postFailure();
    }
    // The receiver goes before its I/O service, and never while stopScan() is using it.
    std::lock_guard<std::mutex> guard(m_lock);
    delete m_receiver;
    m_receiver = nullptr;
    m_io.reset();
    return false;
}

void WiFlyDetectThread::finished()
{
    std::lock_guard<std::mutex> guard(m_lock);
    delete m_receiver;
    m_receiver = nullptr;
    m_io.reset();
}

void WiFlyDetectThread::stopScan()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopRequested = true;
    if (m_io)
        m_io->stop();
}
