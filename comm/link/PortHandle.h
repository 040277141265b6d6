// A link client's port, reached only through the link's worker: a client that holds nothing else of it
// cannot hold up its worker's cut-off in the port, and a step cut off in the port goes no further.
#pragma once

#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"

#include <wx/string.h>

#include <utility>

/// A client's port: every call is made through CommunicationController2::callPort, so that on the link's
/// worker a call that blocks never holds up a cut-off, and a step whose pass was cut off meanwhile does not
/// go on. Copies share the port, which the handle does not own. The plain reads of its settings (name,
/// kind) are no call into the device and are made at once.
class PortHandle
{
public:
    PortHandle() = default;
    explicit PortHandle(CommunicationBase* port) : m_port(port) {}

    explicit operator bool() const { return m_port != nullptr; }
    /// The port itself, for handing on to the next client (never for calling it).
    CommunicationBase* port() const { return m_port; }
    bool operator==(const PortHandle& other) const { return m_port == other.m_port; }

    int baudRate() const
    {
        return call([](CommunicationBase& port) { return port.getBaudRate(); });
    }
    void setBaudRate(int rate) const
    {
        call([rate](CommunicationBase& port) { port.setBaudRate(rate); });
    }
    void close() const
    {
        call([](CommunicationBase& port) { port.close(); });
    }
    void clear() const
    {
        call([](CommunicationBase& port) { port.clear(); });
    }
    void waitForInput(unsigned ms) const
    {
        call([ms](CommunicationBase& port) { port.waitForInput(ms); });
    }
    int send(const unsigned char* data, unsigned length) const
    {
        return call([data, length](CommunicationBase& port) { return port.SendString(data, length); });
    }
    int kind() const { return m_port ? m_port->getPortKind() : CommunicationBase::PORT_KIND_OTHER; }

private:
    template <class Call> auto call(Call&& what) const -> decltype(what(std::declval<CommunicationBase&>()))
    {
        CommunicationBase* port = m_port;
        return CommunicationController2::callPort([port, &what] { return what(*port); });
    }

    CommunicationBase* m_port = nullptr;
};
