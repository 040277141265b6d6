// The TCP relay of trigger frames: peer programs send trigger-frame requests over TCP and get the
// answer that this program last received from the ECU (realtime record, ECU details, SRAM and EEPROM
// pages) at once, without touching the ECU link. Runs on the GUI thread, its sockets polled by a timer.
#pragma once

#include "comm/packets/TriggerFrameReceiver.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class MulticastManager : public wxEvtHandler
{
public:
    /// At most this many peers at once; further connections are closed at once.
    static constexpr size_t MaxPeers = 8;
    /// A peer that does not take its answers is dropped once this many bytes wait for it.
    static constexpr size_t MaxPendingOutput = 64 * 1024;
    static constexpr int PollIntervalMs = 10;

    MulticastManager();
    ~MulticastManager() override;

    /// The process-wide relay, created on first use.
    static MulticastManager* instance();

    /// Serves peers on `port`, on the loopback address unless `bindAddress` names another (an address
    /// given in the settings). Drops an earlier server socket and resets the peer count; peers accepted
    /// earlier stay connected. False (logged, and the reason in `why`) when the port cannot be listened on.
    bool listen(unsigned short port, const wxString& bindAddress = "127.0.0.1", wxString* why = nullptr);
    /// Listens or connects out as the preferences "/web/multicast_…" say; nothing when the relay is off.
    /// False, with what the user is to be told in `why`, when it could not.
    bool startFromPreferences(wxString& why);
    /// Connects out to a peer and answers the requests that arrive on that connection.
    bool connect(const wxString& host, unsigned short port);

    /// Caches an answer frame by its type (realtime, ECU details, SRAM or EEPROM page).
    void add(const std::shared_ptr<TriggerFrameEx>& frame, int key);
    /// Both clear every cache and refuse new peers until serving again.
    void startSendingEcuDetailsAndPages();
    void cancelSendingEcuDetailsAndPages();
    /// Accepts new peers again.
    void stopSendingEcuDetailsAndPages();
    bool isServing() const { return m_serving; }

    /// The cached answer to a request, or null.
    std::shared_ptr<TriggerFrameEx> getResponse(const TriggerFrameEx& request) const;
    /// Feeds bytes that a peer sent to that peer's frame reader and appends what goes back: the cached
    /// answer of each complete request, an error frame for each frame with a bad CRC.
    void answer(TriggerFrameFSMCRC& reader, const unsigned char* bytes, size_t count, std::string& out) const;
    /// Accepts waiting peers and answers what they sent; the timer calls it.
    void poll();
    int getPeerCount() const { return static_cast<int>(m_peers.size()); }
    unsigned short getListenPort() const { return m_listenPort; }

private:
    struct Peer
    {
        int fd = -1;
        bool outgoing = false;     // the client-mode connection
        bool connecting = false;   // its connect has not completed yet
        TriggerFrameFSMCRC reader; // one per connection, so two peers' bytes never mix
        std::string pending;       // answer bytes the socket has not taken yet
    };

    void acceptPeers();
    /// False when the peer is gone and must be dropped.
    bool process(Peer& peer);
    bool write(Peer& peer, const std::string& bytes);
    void closeServer();
    void onTimer(wxTimerEvent&);

    int m_server = -1;
    unsigned short m_listenPort = 0;
    bool m_serving = false;
    std::vector<std::unique_ptr<Peer>> m_peers;
    std::map<unsigned char, std::shared_ptr<TriggerFrameEx>> m_ecuDetails;
    std::map<int, std::shared_ptr<TriggerFrameEx>> m_sram;
    std::map<int, std::shared_ptr<TriggerFrameEx>> m_eeprom;
    std::shared_ptr<TriggerFrameEx> m_realtime;
    wxTimer m_timer;
};
