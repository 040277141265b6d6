// The base of UDP datagram receivers: a socket bound to a local port (address reuse on) that also
// listens to one multicast group, with one asynchronous receive pending on the caller's I/O service.
#pragma once

#include <wx/event.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

class UDPReceiverBase : public wxEvtHandler
{
public:
    static constexpr size_t BufferSize = 1024;

    /// Binds, joins the group and starts the first receive. A failed open or bind throws
    /// boost::system::system_error (the socket is closed again); a refused group join is logged and
    /// the receiver goes on with the datagrams sent to its port.
    UDPReceiverBase(boost::asio::io_context& io, const boost::asio::ip::address& listenAddress,
                    const boost::asio::ip::address& multicastAddress, int port, wxEvtHandler* handler,
                    unsigned char timeoutSeconds);
    /// Closes the socket. The I/O service may be shared, so it is left running; its owner must not run
    /// it again for this receiver (the pending receive is dropped with the service).
    ~UDPReceiverBase() override;

    /// Called on the I/O service's thread for every completed receive; no receive is pending then.
    virtual void handle_receive_from(const boost::system::error_code& error, unsigned int bytes) = 0;

    bool isMulticastJoined() const { return m_multicastJoined; }
    int getPort() const { return m_port; }

protected:
    /// Starts the next receive into m_data, the sender into m_senderEndpoint.
    void startReceive();

    int m_port;
    wxEvtHandler* m_handler;
    boost::asio::ip::udp::socket m_socket;
    boost::asio::ip::udp::endpoint m_senderEndpoint;
    unsigned char m_data[BufferSize] = {};
    bool m_multicastJoined = false;
};
