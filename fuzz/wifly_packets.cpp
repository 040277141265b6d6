// Wi-Fi module discovery packets as the scan hears them: each input is one UDP datagram sent over
// loopback to a discovery receiver, which filters it, renders it as text and reports it.
#include "comm/link/WiFlyDetect.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"

#include <wx/init.h>
#include <wx/log.h>

#include <boost/asio/ip/udp.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
/// Takes the reports and drops them, as a dialog that is not listening would.
class Sink : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        if (auto* general = dynamic_cast<GeneralEvent*>(event))
            reports += general->GetInt();
        delete event;
    }
    void AddPendingEvent(const wxEvent& event) override { QueueEvent(event.Clone()); }
    int reports = 0;
};

class Receiver : public WiFlyPacketReceiver
{
public:
    using WiFlyPacketReceiver::WiFlyPacketReceiver;
    unsigned short boundPort() const { return m_socket.local_endpoint().port(); }
};

struct Loopback
{
    boost::asio::io_context io;
    Sink sink;
    // Port 0: the system picks a free one, so parallel runs never collide.
    Receiver receiver{io,
                      boost::asio::ip::make_address("127.0.0.1"),
                      boost::asio::ip::make_address("239.255.0.1"),
                      &sink,
                      20,
                      0};
    boost::asio::ip::udp::socket sender{io, boost::asio::ip::udp::endpoint(boost::asio::ip::udp::v4(), 0)};
    boost::asio::ip::udp::endpoint to{boost::asio::ip::make_address("127.0.0.1"), receiver.boundPort()};
};

Loopback* s_loopback = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    // The program log would format and write a line for much of what the clients do.
    Logger::setSilent(true);
    s_loopback = new Loopback;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Loopback& l = *s_loopback;
    // Larger datagrams are cut by the receive buffer; the sizes around it are what matter.
    size = std::min<size_t>(size, UDPReceiverBase::BufferSize + 16);
    l.sender.send_to(boost::asio::buffer(data, size), l.to);
    l.io.restart();
    l.io.run_one_for(std::chrono::seconds(5));
    // The whole packet, whatever its version text says, through the rendering the dialog shows.
    if (size >= WiFlyUDPBroadcastData::Size)
    {
        WiFlyUDPBroadcastData packet(data);
        (void)packet.toString();
        (void)packet.tcpPort();
    }
    return 0;
}
