// The road of the input's packets on the GUI thread: the device link, the GPS link and the replay post
// each packet as an InputEvent; the road hands it to each sink in the order set at start-up (the ECU log
// writer, then the main log history), then queues it for its follower (the main window), which so sees
// only packets the sinks have taken.
#pragma once
#include <wx/event.h>

#include <vector>

class InputEvent;
class VEZAPacket;

/// Takes the input's packets, on the GUI thread, in the order they arrive.
class RecordSinkIF
{
public:
    virtual ~RecordSinkIF() = default;
    /// `logIndex`: the record's index in the replayed log, -1 for a live packet.
    virtual void takeRecord(const VEZAPacket& packet, int logIndex) = 0;
};

class RecordRoad
{
public:
    RecordRoad() = default;
    /// Leaves every source still listened to.
    ~RecordRoad();
    RecordRoad(const RecordRoad&) = delete;
    RecordRoad& operator=(const RecordRoad&) = delete;

    /// The sinks (not owned, null entries left out), each packet going to them in this order.
    void setSinks(const std::vector<RecordSinkIF*>& sinks);
    /// Gets a copy of each packet after the sinks, on its own turn of the event loop (not owned; null:
    /// none).
    void setFollower(wxEvtHandler* follower) { m_follower = follower; }
    /// Takes the input events `source` handles from now on. The event goes no further there: handlers
    /// bound to the source before this do not see it. Not owned: the source outlives the road or is left
    /// first.
    void listenTo(wxEvtHandler* source);
    /// Stops taking the input events of `source`.
    void leave(wxEvtHandler* source);
    /// One packet down the road.
    void take(InputEvent& event);

private:
    std::vector<RecordSinkIF*> m_sinks;
    wxEvtHandler* m_follower = nullptr;
    std::vector<wxEvtHandler*> m_sources;
};
