#include "comm/link/UDPReceiverBase.h"

#include "common/Logger.h"

#include <boost/asio/ip/multicast.hpp>

UDPReceiverBase::UDPReceiverBase(boost::asio::io_context& io, const boost::asio::ip::address& listenAddress,
                                 const boost::asio::ip::address& multicastAddress, int port,
                                 wxEvtHandler* handler, unsigned char)
    : m_port(port), m_handler(handler), m_socket(io)
{
    const boost::asio::ip::udp::endpoint listen(listenAddress, static_cast<unsigned short>(port));
    m_socket.open(listen.protocol());
    m_socket.set_option(boost::asio::ip::udp::socket::reuse_address(true));
    m_socket.bind(listen);
    boost::system::error_code error;
    if (multicastAddress.is_v4() && listenAddress.is_v4())
        m_socket.set_option(boost::asio::ip::multicast::join_group(multicastAddress.to_v4(),
                                                                   boost::asio::ip::address_v4::any()),
                            error);
    else
        m_socket.set_option(boost::asio::ip::multicast::join_group(multicastAddress), error);
    m_multicastJoined = !error;
    if (error)
        Logger::log(LOG_WARNING, wxString::Format("UDPReceiverBase: cannot join the group %s (%s); "
                                                  "listening to datagrams sent to port %d only",
                                                  multicastAddress.to_string(), error.message(), port));
    startReceive();
}

UDPReceiverBase::~UDPReceiverBase()
{
    boost::system::error_code ignored;
    m_socket.close(ignored);
}

void UDPReceiverBase::startReceive()
{
    m_socket.async_receive_from(boost::asio::buffer(m_data, BufferSize), m_senderEndpoint,
                                [this](const boost::system::error_code& error, std::size_t bytes) {
                                    handle_receive_from(error, static_cast<unsigned int>(bytes));
                                });
}
