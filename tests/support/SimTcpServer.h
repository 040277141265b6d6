// A loopback TCP server for transport tests: it listens on a free port, accepts one peer at a time,
// sends and receives raw bytes and can close the peer's connection.
#pragma once

#include <string>
#include <vector>

class SimTcpServer
{
public:
    /// Listens on 127.0.0.1 at a port chosen by the system.
    SimTcpServer();
    ~SimTcpServer();
    SimTcpServer(const SimTcpServer&) = delete;
    SimTcpServer& operator=(const SimTcpServer&) = delete;

    unsigned short port() const { return m_port; }
    /// Waits up to `timeoutMs` for a peer; true when one is connected.
    bool accept(int timeoutMs = 2000);
    bool send(const std::vector<unsigned char>& bytes);
    std::vector<unsigned char> receive(size_t count, int timeoutMs = 2000);
    /// Closes the connection to the peer (the peer then reads an end of stream).
    void closePeer();

    /// A local TCP port on which nothing listens right now.
    static unsigned short unusedPort();

private:
    int m_listener = -1;
    int m_peer = -1;
    unsigned short m_port = 0;
};
