/*
 * Answers trigger-frame requests from TCP peers out of frames cached by add(). A timer started by
 * listen() or connect() drives everything: each tick runs poll(), which accepts waiting peers and
 * then lets process() flush, read and answer for each connection. Received bytes pass through the
 * peer's own reader to getResponse(), and the answer leaves through write(), which queues what the
 * socket does not take. The sockets are non-blocking, so a slow peer does not hold up the loop.
 * m_serving gates only the accepting of new peers; connected ones are answered from whatever is
 * cached.
 */
#include "comm/link/MulticastManager.h"

#include "common/Logger.h"
#include "config/QDPreferences.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
/// A peer asks and waits for each answer: an answer held back until the last one was acknowledged (the
/// socket's default) reached a peer that asked many in a row tens of milliseconds late each.
void answerAtOnce(int fd)
{
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The byte before the type: the detail selector, page id or EEPROM address of a request or answer.
int keyByte(const TriggerFrameEx& frame)
{
    // The mask gives 0 to 255, so -1 can only mean a body of fewer than two bytes. A body ending
    // in 0x05 and then the type byte yields 5.
    const IntArray& body = frame.getData();
    return body.size() >= 2 ? body[body.size() - 2] & 0xFF : -1;
}

std::string wireBytes(const TriggerFrameEx& frame)
{
    // The escaped form is what goes on the wire; the unescaped body would let data bytes pass for
    // frame marks.
    std::string bytes;
    for (int b : frame.getEscapedData())
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

} // namespace

MulticastManager::MulticastManager() : m_timer(this)
{
    Bind(wxEVT_TIMER, &MulticastManager::onTimer, this);
}

MulticastManager::~MulticastManager()
{
    // A Peer holds a bare descriptor and does not close it itself, so each one is closed by hand
    // here.
    m_timer.Stop();
    closeServer();
    for (auto& peer : m_peers)
        ::close(peer->fd);
}

MulticastManager* MulticastManager::instance()
{
    // Held by pointer and not deleted, so the destructor does not run for this instance during
    // static destruction.
    static MulticastManager* relay = new MulticastManager;
    return relay;
}

void MulticastManager::closeServer()
{
    if (m_server >= 0)
        ::close(m_server);
    // The -1 makes a second call harmless and ends the loop in acceptPeers() at once. The timer
    // and the connected peers are left alone.
    m_server = -1;
    m_listenPort = 0;
}

bool MulticastManager::listen(unsigned short port, const wxString& bindAddress, wxString* why)
{
    // The old socket goes first so that the same port can be bound again. A failed call therefore
    // leaves no server socket at all.
    closeServer();
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Only numeric addresses pass: a name such as "localhost" is rejected here instead of being
    // looked up.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    addrinfo* address = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(bindAddress.utf8_str(), service.c_str(), &hints, &address) != 0 || !address)
    {
        Logger::log(LOG_ERROR, "MulticastManager: not an address to listen on: " + bindAddress);
        if (why)
            *why = "\"" + bindAddress + "\" is not an IP address (such as 127.0.0.1, 0.0.0.0 or ::1)";
        return false;
    }
    // Non-blocking, because acceptPeers() calls accept until it fails; a blocking socket would
    // stop the GUI loop there. Close-on-exec keeps the port from being held open by a started
    // child program.
    m_server = ::socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    sockaddr_storage bound = {};
    socklen_t length = sizeof bound;
    // The steps stop at the first failure. SO_REUSEADDR must come before bind to take effect; it
    // lets the port be taken again while old connections linger in TIME_WAIT. getsockname reads
    // back the port really bound, which matters for port 0, where the system picks one.
    const bool ok = m_server >= 0 && setsockopt(m_server, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                    ::bind(m_server, address->ai_addr, address->ai_addrlen) == 0 &&
                    ::listen(m_server, 16) == 0 &&
                    getsockname(m_server, reinterpret_cast<sockaddr*>(&bound), &length) == 0;
    freeaddrinfo(address);
    if (!ok)
    {
        const wxString reason = std::strerror(errno);
        Logger::log(LOG_ERROR, wxString::Format("MulticastManager: cannot listen on %s:%d: %s", bindAddress,
                                                port, reason));
        if (why)
            *why = wxString::Format("%s port %d cannot be listened on: %s", bindAddress, port, reason);
        closeServer();
        return false;
    }
    m_listenPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                     : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    m_timer.Start(PollIntervalMs);
    return true;
}

bool MulticastManager::startFromPreferences(wxString& why)
{
    // A relay that is switched off counts as success, and `why` stays untouched.
    if (QDPreferences::GetValueLong("/web/multicast_enabled") == 0)
        return true;
    const long mode = QDPreferences::GetValueLong("/web/multicast_mode");
    long setting = 0;
    wxString wrongPort;
    if (!QDPreferences::GetPort("/web/multicast_port", setting, wrongPort))
    {
        Logger::log(LOG_ERROR, "MulticastManager: " + wrongPort);
        why = "The trigger-frame relay is not started: " + wrongPort +
              ". Change \"Relay port\" in Preferences > Network.";
        return false;
    }
    const auto port = static_cast<unsigned short>(setting);
    if (mode != 0)
    {
        const wxString host = QDPreferences::GetValue("/web/multicast_host");
        Logger::log(LOG_MESSAGE, "MulticastManager: trigger-frame relay host " + host);
        if (connect(host, port))
            return true;
        why = "The trigger-frame relay cannot connect to " + host + wxString::Format(" port %d.", port);
        return false;
    }
    // Peers elsewhere on the network reach the relay only when the user names an address other than the
    // loopback: the cached frames are the ECU's, and nobody is asked who reads them.
    wxString address = QDPreferences::GetValue("/web/multicast_listen_address").Strip(wxString::both);
    // A blank setting falls back to the loopback, so clearing the field does not open the relay to
    // the network.
    if (address.empty())
        address = "127.0.0.1";
    wxString reason;
    if (listen(port, address, &reason))
        return true;
    why = "The trigger-frame relay does not listen for peers: " + reason +
          ". Change \"Listen address\" in Preferences > Network.";
    return false;
}

// True means the attempt was started, not that the peer was reached: process() finds out later and
// drops the peer if it failed. An earlier outgoing connection is closed first, even when the new
// one then fails; incoming peers stay.
bool MulticastManager::connect(const wxString& host, unsigned short port)
{
    for (auto it = m_peers.begin(); it != m_peers.end();)
    {
        if ((*it)->outgoing)
        {
            ::close((*it)->fd);
            it = m_peers.erase(it);
        }
        else
        {
            ++it;
        }
    }
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* address = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.utf8_str(), service.c_str(), &hints, &address) != 0 || !address)
    {
        Logger::log(LOG_ERROR, "MulticastManager: unknown host " + host);
        return false;
    }
    auto peer = std::make_unique<Peer>();
    peer->outgoing = true;
    peer->fd = ::socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (peer->fd >= 0)
        answerAtOnce(peer->fd);
    const int result = peer->fd >= 0 ? ::connect(peer->fd, address->ai_addr, address->ai_addrlen) : -1;
    freeaddrinfo(address);
    // On a non-blocking socket EINPROGRESS is the normal result of connect, so only other errors
    // end the attempt.
    if (result != 0 && errno != EINPROGRESS)
    {
        Logger::log(LOG_ERROR, "MulticastManager: cannot connect to " + host);
        if (peer->fd >= 0)
            ::close(peer->fd);
        return false;
    }
    // A result of 0 means the connection was made at once, and process() may read from it without
    // waiting for completion.
    peer->connecting = result != 0;
    m_peers.push_back(std::move(peer));
    m_timer.Start(PollIntervalMs);
    return true;
}

// SRAM and EEPROM frames are filed under the caller's `key`, which must equal the key byte of the
// matching request, because getResponse() looks them up by that. ECU details take the key from the
// frame itself, and the realtime record needs none. A newer frame replaces the one under the same
// key; other frame types are ignored.
void MulticastManager::add(const std::shared_ptr<TriggerFrameEx>& frame, int key)
{
    if (!frame)
        return;
    switch (frame->getType())
    {
    case TriggerFrameEx::READ_REALTIME_RESPONSE:
        m_realtime = frame;
        break;
    case TriggerFrameEx::READ_ECU_DETAILS_RESPONSE:
        if (keyByte(*frame) >= 0)
            m_ecuDetails[static_cast<unsigned char>(keyByte(*frame))] = frame;
        break;
    case TriggerFrameEx::SRAM_READ_RESPONSE:
        m_sram[key] = frame;
        break;
    case TriggerFrameEx::EEPROM_READ_RESPONSE:
        m_eeprom[key] = frame;
        break;
    default:
        break;
    }
}

void MulticastManager::startSendingEcuDetailsAndPages()
{
    // Peers already connected stay so, but their requests get no answer until add() has filled the
    // caches again.
    m_ecuDetails.clear();
    m_sram.clear();
    m_eeprom.clear();
    m_realtime.reset();
    m_serving = false;
}

void MulticastManager::cancelSendingEcuDetailsAndPages()
{
    startSendingEcuDetailsAndPages();
}

void MulticastManager::stopSendingEcuDetailsAndPages()
{
    m_serving = true;
}

std::shared_ptr<TriggerFrameEx> MulticastManager::getResponse(const TriggerFrameEx& request) const
{
    const int key = keyByte(request);
    auto lookup = [key](const auto& cache) -> std::shared_ptr<TriggerFrameEx> {
        if (key < 0)
            return nullptr;
        auto it = cache.find(key);
        return it == cache.end() ? nullptr : it->second;
    };
    switch (request.getType())
    {
    case TriggerFrameEx::READ_REALTIME_REQUEST:
        return m_realtime;
    case TriggerFrameEx::READ_ECU_DETAILS_REQUEST:
        // Checked before the cast: -1 as an unsigned char would be 255 and could find the answer
        // stored for detail 255.
        if (key < 0)
            return nullptr;
        {
            auto it = m_ecuDetails.find(static_cast<unsigned char>(key));
            return it == m_ecuDetails.end() ? nullptr : it->second;
        }
    case TriggerFrameEx::SRAM_READ_REQUEST:
        return lookup(m_sram);
    case TriggerFrameEx::EEPROM_READ_REQUEST:
        return lookup(m_eeprom);
    default:
        return nullptr;
    }
}

void MulticastManager::onTimer(wxTimerEvent&)
{
    poll();
}

void MulticastManager::acceptPeers()
{
    // Takes every waiting connection in one tick; accept4 fails with EAGAIN once the queue is
    // empty.
    while (m_server >= 0)
    {
        const int fd = ::accept4(m_server, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Only incoming peers count towards the limit: with seven of them and the outgoing
        // connection, an eighth is still accepted. The count is taken anew each round because the
        // loop adds peers.
        const size_t incoming = static_cast<size_t>(
            std::count_if(m_peers.begin(), m_peers.end(), [](const auto& p) { return !p->outgoing; }));
        // A refused connection is accepted and closed rather than left in the queue, so the other
        // side learns of it at once. Only the refusal for the limit is logged.
        if (!m_serving || incoming >= MaxPeers)
        {
            if (m_serving)
                Logger::log(LOG_WARNING, wxString::Format("MulticastManager: %d peers already, one refused",
                                                          static_cast<int>(MaxPeers)));
            ::close(fd);
            continue;
        }
        answerAtOnce(fd);
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        m_peers.push_back(std::move(peer));
    }
}

void MulticastManager::poll()
{
    // Accepting first lets a request that came along with the connection be answered in the same
    // tick.
    acceptPeers();
    for (auto it = m_peers.begin(); it != m_peers.end();)
    {
        if (process(**it))
        {
            ++it;
            continue;
        }
        ::close((*it)->fd);
        it = m_peers.erase(it);
    }
}

bool MulticastManager::write(Peer& peer, const std::string& bytes)
{
    // New bytes go behind those still waiting, so answers keep the order of the requests.
    peer.pending += bytes;
    while (!peer.pending.empty())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would by default end the program.
        const ssize_t n =
            ::send(peer.fd, peer.pending.data(), peer.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            // The socket may take only part: if 100 bytes wait and 60 are taken, the last 40 are
            // tried next.
            peer.pending.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            break;
        return false;
    }
    // Checked after sending, so only bytes the socket refused count. Exactly 65536 waiting bytes
    // are still allowed; one more drops the peer.
    return peer.pending.size() <= MaxPendingOutput;
}

bool MulticastManager::process(Peer& peer)
{
    if (peer.connecting)
    {
        // With a timeout of 0 this only looks. Writability reports that the connect has finished,
        // well or badly, and SO_ERROR then tells which.
        struct pollfd p = {peer.fd, POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0)
            return true;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(peer.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
        peer.connecting = false;
    }
    if (!peer.pending.empty() && !write(peer, std::string()))
        return false;
    // The reader keeps its state between calls, so a request may span reads: 20 waiting bytes are
    // handled as 8, 8 and 4. Writing after each piece also applies the output limit while a long
    // burst is still being read.
    unsigned char buffer[8];
    for (;;)
    {
        const ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Zero bytes means that the peer has closed its side, while an empty but open socket gives
        // EAGAIN below and keeps the peer.
        if (n == 0)
            return false;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        std::string answers;
        answer(peer.reader, buffer, static_cast<size_t>(n), answers);
        if (!answers.empty() && !write(peer, answers))
            return false;
    }
}

void MulticastManager::answer(TriggerFrameFSMCRC& reader, const unsigned char* bytes, size_t count,
                              std::string& out) const
{
    for (size_t i = 0; i < count; ++i)
    {
        if (reader.parse(bytes[i]))
        {
            // One block may complete several requests; their answers are appended in order. A
            // request with nothing cached gets no reply.
            const TriggerFrameEx request(reader.getFrame(), true);
            if (auto response = getResponse(request))
                out += wireBytes(*response);
        }
        else if (reader.getStatus() == TriggerFrameFSMCRC::STATUS_CRC_ERROR)
        {
            static const std::string crcError("\x02\x7F\x41\x30\x7E", 5);
            out += crcError;
        }
    }
}
