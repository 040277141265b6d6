// Device-link events that carry packets and frames: a received or replayed VEZA packet (InputEvent),
// one trigger frame or its absence, a page frame while synchronising, and a decoded trigger-log frame.
#pragma once

#include "comm/packets/TriggerFrame.h"
#include "comm/packets/VEZAPacket.h"

#include <wx/event.h>

// One VEZA packet; the log index is -1 for a live packet, the record index for a replayed one.
class InputEvent : public wxEvent
{
public:
    explicit InputEvent(int id = 0);

    // The packet's frame is copied, so a clone shares no bytes with the sender's packet.
    wxEvent* Clone() const override { return new InputEvent(*this); }

    const VEZAPacket& GetPacket() const { return m_packet; }
    void SetPacket(const VEZAPacket& packet) { m_packet = packet; }
    int GetLogIndex() const { return m_logIndex; }
    void SetLogIndex(int index) { m_logIndex = index; }

private:
    VEZAPacket m_packet;
    int m_logIndex = -1;

    wxDECLARE_DYNAMIC_CLASS(InputEvent);
};

// Id 0 a time-out and 2 a CRC error, both without a frame; id 1 a received frame.
class TriggerFrameEvent : public wxEvent
{
public:
    enum Id
    {
        FRAME_TIMEOUT = 0,
        FRAME_RECEIVED = 1,
        FRAME_CRC_ERROR = 2
    };

    explicit TriggerFrameEvent(int id = 0);

    // Shares the frame: the count of the shared pointer is atomic.
    wxEvent* Clone() const override { return new TriggerFrameEvent(*this); }

    const TriggerFrameExPtr& GetFrame() const { return m_frame; }
    void SetFrame(const TriggerFrameExPtr& frame) { m_frame = frame; }
    /// The request the link's worker took a received frame to answer (null when none is known): a read's
    /// answer is placed by the request it answered, not by what it carries.
    const TriggerFrameExPtr& GetRequest() const { return m_request; }
    void SetRequest(const TriggerFrameExPtr& request) { m_request = request; }

private:
    TriggerFrameExPtr m_frame;
    TriggerFrameExPtr m_request;

    wxDECLARE_DYNAMIC_CLASS(TriggerFrameEvent);
};

// One page frame of a read-all-pages request; its id is the read's number (see
// TriggerFrameMemoryHandler::allPagesRead).
class TriggerFrameSyncingEvent : public wxEvent
{
public:
    explicit TriggerFrameSyncingEvent(int id = 0);

    wxEvent* Clone() const override { return new TriggerFrameSyncingEvent(*this); }

    const TriggerFrameExPtr& GetFrame() const { return m_frame; }
    void SetFrame(const TriggerFrameExPtr& frame) { m_frame = frame; }
    int GetPageIndex() const { return m_pageIndex; }
    void SetPageIndex(int index) { m_pageIndex = index; }

private:
    TriggerFrameExPtr m_frame;
    int m_pageIndex = 0;

    wxDECLARE_DYNAMIC_CLASS(TriggerFrameSyncingEvent);
};

// One decoded trigger-log frame, copied with the event.
class TriggerLogEvent : public wxEvent
{
public:
    explicit TriggerLogEvent(int id = 0);

    wxEvent* Clone() const override { return new TriggerLogEvent(*this); }

    const TriggerFrame& GetFrame() const { return m_frame; }
    void SetFrame(const TriggerFrame& frame) { m_frame = frame; }

private:
    TriggerFrame m_frame;

    wxDECLARE_DYNAMIC_CLASS(TriggerLogEvent);
};

wxDECLARE_EVENT(wxEVT_INPUT, InputEvent);
wxDECLARE_EVENT(wxEVT_TRIGGERFRAME, TriggerFrameEvent);
wxDECLARE_EVENT(wxEVT_TRIGGER_FRAME_SYNCING, TriggerFrameSyncingEvent);
wxDECLARE_EVENT(wxEVT_TRIGGERLOG, TriggerLogEvent);
