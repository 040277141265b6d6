// The TCP relay of trigger frames: peer programs send trigger-frame requests and get the cached answer
// of the ECU link back at once, without touching the link. A server on localhost (or the address a
// setting names) or a client connection out; non-blocking sockets polled on the GUI thread's timer.
#pragma once

#include "comm/device/tframe/TriggerFrameRelay.h"
#include "comm/packets/TriggerFrameReceiver.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class MulticastManager : public wxEvtHandler, public TriggerFrameRelay
{
public:
    /// Peers served at once; further connections are closed at once.
    static constexpr size_t DefaultMaxPeers = 8;
    static constexpr int PollMs = 20;
    /// Answer bytes kept for a peer that does not read; a peer beyond it is dropped.
    static constexpr size_t MaxPendingOutput = 64 * 1024;

    MulticastManager();
    ~MulticastManager() override;
    MulticastManager(const MulticastManager&) = delete;
    MulticastManager& operator=(const MulticastManager&) = delete;

    /// The process-wide relay, created on first use.
    static MulticastManager* instance();

    /// Listens at `port` on `address` (127.0.0.1 when empty); 0 picks a free port. False when it cannot.
    bool listen(unsigned short port, const wxString& address = wxString());
    /// The port listened at, 0 when not listening.
    unsigned short getPort() const { return m_port; }
    /// Connects out to a peer program and answers the requests that arrive on that connection.
    bool connect(const wxString& host, unsigned short port);
    void setMaxPeers(size_t peers) { m_maxPeers = peers; }

    /// Both empty the caches and refuse new peers until stopSendingEcuDetailsAndPages().
    void startSendingEcuDetailsAndPages();
    void cancelSendingEcuDetailsAndPages();
    void stopSendingEcuDetailsAndPages() { m_serving = true; }
    bool isServing() const { return m_serving; }
    size_t getPeerCount() const { return m_peers.size(); }

    /// One round of accepting, reading and answering; the timer calls it.
    void poll();

private:
    struct Peer
    {
        int fd = -1;
        TriggerFrameFSMCRC receiver;
        std::vector<unsigned char> output;
    };

    void onTimer(wxTimerEvent&);
    void accept();
    /// False when the peer has gone.
    bool process(Peer& peer);
    bool flush(Peer& peer);
    void closeListener();

    int m_listener = -1;
    unsigned short m_port = 0;
    std::vector<std::unique_ptr<Peer>> m_peers;
    size_t m_maxPeers = DefaultMaxPeers;
    bool m_serving = false;
    wxTimer m_timer;
};
