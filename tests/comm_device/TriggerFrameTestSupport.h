// Shared pieces of the trigger-frame tests: an owner that records every event it is sent, and helpers
// between byte lists and frames.
#pragma once

#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"

#include <wx/event.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Body = std::vector<int>;

/// The body of an ECU-details answer: the text, the detail's code and the answer type 0x72.
inline std::vector<uint8_t> ecuDetailBody(const std::string& text, int code)
{
    // For example, the text "b" with code 3 gives 62 03 72. An empty text leaves just the code and
    // the type.
    std::vector<uint8_t> body(text.begin(), text.end());
    body.push_back(static_cast<uint8_t>(code));
    body.push_back(0x72);
    return body;
}

inline Body bodyOf(const TriggerFrameEx& frame)
{
    // Both getData() calls must refer to the same container, or the two iterators would not form a
    // range.
    return Body(frame.getData().begin(), frame.getData().end());
}

inline TriggerFrameExPtr frameOf(const Body& body)
{
    // Each call makes a new frame, so frames of equal content are still different objects; tests
    // compare them through bodyOf().
    auto frame = std::make_shared<TriggerFrameEx>();
    IntArray values;
    for (int b : body)
        values.push_back(b);
    frame->setData(values);
    return frame;
}

/// Records what reaches it, in order; events posted to it are delivered by deliver().
class EventRecorder : public wxEvtHandler
{
public:
    // One event, flattened. A field that the event's handler does not fill keeps the default from
    // add(): value 0, packetType -1, null pointers. What `value` and `packetType` hold depends on
    // the event type.
    struct Record
    {
        wxEventType type;
        int id;
        wxString text;
        int value;
        TriggerFrameExPtr frame;
        int packetType;
        std::vector<int> payload;
        wxVariantHash values;
        // The recorder frees `object` and `data` for the records it still holds when it is
        // destroyed. Records handed out by take() carry their pointers away with them, while
        // copies from ofType() share them and must not be freed.
        wxObject* object;
        void* data;
    };

    // Each handler first appends a record through add() and then completes m_records.back(), so
    // add() must stay the first call. No handler skips its event, so handling ends here.
    EventRecorder()
    {
        Bind(wxEVT_TRIGGERFRAME, [this](TriggerFrameEvent& e) { add(e, e.GetFrame()); });
        Bind(wxEVT_TRIGGER_FRAME_SYNCING, [this](TriggerFrameSyncingEvent& e) {
            add(e, e.GetFrame());
            m_records.back().value = e.GetPageIndex();
        });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            add(e, nullptr);
            m_records.back().text = e.GetString();
            m_records.back().value = e.GetInt();
            m_records.back().values = e.GetValues();
            m_records.back().object = e.GetClientObject();
            m_records.back().data = e.GetClientData();
        });
        Bind(wxEVT_INPUT, [this](InputEvent& e) {
            add(e, nullptr);
            const VEZAPacket& p = e.GetPacket();
            m_records.back().packetType = p.getType();
            // The bytes are copied because the record outlives the event and its packet. A packet
            // without data leaves the payload empty.
            if (p.data())
                m_records.back().payload.assign(p.data(), p.data() + p.size());
        });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) { add(e, nullptr); });
        Bind(wxEVT_TRIGGERFRAMEFSDCARD, [this](TriggerFrameSDCardEvent& e) {
            add(e, nullptr);
            // This event has no fields of its own in Record: the response goes into `value` and
            // the ECU state into `packetType`.
            m_records.back().value = e.getResponse();
            m_records.back().packetType = e.getECUState();
        });
    }
    ~EventRecorder() override
    {
        for (Record& r : m_records)
        {
            delete r.object;
            // The cast fixes how senders must allocate client data: as an array of unsigned char.
            delete[] static_cast<unsigned char*>(r.data);
        }
    }

    const std::vector<Record>& deliver()
    {
        // One call may handle a single event and leave the rest to the application's loop.
        while (m_pendingEvents && !m_pendingEvents->IsEmpty())
            ProcessPendingEvents();
        // This is the live list, not a copy: a later take() empties it.
        return m_records;
    }
    std::vector<Record> take()
    {
        deliver();
        // The swap leaves the recorder empty, so each take() returns just the events since the
        // previous one.
        std::vector<Record> out;
        out.swap(m_records);
        return out;
    }
    std::vector<Record> ofType(wxEventType type)
    {
        std::vector<Record> out;
        // Unlike take(), this removes nothing: a second call returns the same records again,
        // followed by newer ones.
        for (const Record& r : deliver())
            if (r.type == type)
                out.push_back(r);
        return out;
    }
    std::vector<wxString> names()
    {
        std::vector<wxString> out;
        for (const Record& r : deliver())
            if (r.type == wxEVT_GENERAL)
                out.push_back(r.text);
        return out;
    }
    std::vector<int> packetTypes()
    {
        std::vector<int> out;
        for (const Record& r : deliver())
            if (r.type == wxEVT_INPUT)
                out.push_back(r.packetType);
        return out;
    }

private:
    void add(wxEvent& e, const TriggerFrameExPtr& frame)
    {
        // The values are positional, so a field added to or moved in Record must be matched here.
        m_records.push_back(
            Record{e.GetEventType(), e.GetId(), wxString(), 0, frame, -1, {}, {}, nullptr, nullptr});
    }

    std::vector<Record> m_records;
};

/// Pages 1 (ECU id 5, tables RPM and KPA), 2 (ECU id 6, config block 13) and, when asked, the EEPROM
/// page 30.
inline void describeEcu(VEZADescriptor& descriptor, bool withEeprom)
{
    descriptor.addPage(1, "r", "w", "VEZA_GET_TABLEDATA", 0);
    descriptor.addQd2EcuId(1, 5);
    descriptor.addVEZATable("VEZA_TABLE_RPM", 0, 4, "1");
    descriptor.addVEZATable("VEZA_TABLE_KPA", 4, 4, "2");
    // The page refers to its tables by name, so these strings must match those given to
    // addVEZATable() above.
    descriptor.addVEZATableToPage(1, "VEZA_TABLE_RPM");
    descriptor.addVEZATableToPage(1, "VEZA_TABLE_KPA");
    descriptor.addPage(2, "r", "w", "VEZA_GET_CONFIG_1", 0);
    descriptor.addQd2EcuId(2, 6);
    // Carries the same name that page 2 was given as its fourth argument.
    descriptor.addVEZAConfig("VEZA_GET_CONFIG_1", 0, 8, "c");
    if (withEeprom)
    {
        descriptor.addPage(30, "r", "w", "VEZA_GET_TABLEDATA", 1);
        descriptor.addVEZATable("VEZA_TABLE_CONFIG_EEPROM", 0, 64, "30");
    }
}
