// The data model's memory access in trigger-frame mode: page reads, writes, burn, EEPROM control, raw
// SRAM blocks and SRAM realtime sections become queued frames; each read answer is matched to the read
// that expects it (by the request the link's worker took it to answer; without one an SRAM answer by its
// address, an EEPROM answer by its type, one being in flight at a time) and posted as page packets, raw
// data or a section packet. A read of all pages replaces the one before it: what answers that one is
// dropped, never taken for the new read.
#pragma once

#include "comm/device/tframe/TriggerFrameCommandFactory.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"

#include <wx/event.h>
#include <wx/weakref.h>

#include <deque>
#include <functional>

class TriggerFrameCommunicationController;
class VEZAPacketFactoryI;
class MulticastManager;

/// Name of the event by which a read of pages that ended without some of its pages is reported; its id is
/// the number of the read of all pages (TriggerFrameMemoryHandler::allPagesRead), 0 for a read of one page;
/// its int is the number of pages missing, its value "notUnderstood" (when present) says which answer of the
/// ECU could not be understood: the request, the answer's type and length, its first bytes.
extern const char* const TriggerFramePagesLost;

/// One expected read.
class TFMemoryHandlerRequest
{
public:
    enum Kind
    {
        READ_PAGE = 0,
        READ_ALL_PAGES = 1,
        READ_SRAM = 4,
        READ_SRAM_SECTION = 8
    };

    virtual ~TFMemoryHandlerRequest() = default;

    bool started = false;
    /// The number of a read of all pages (0 for the other reads).
    unsigned generation = 0;
    /// A read back after a write: its page goes without the refresh markers, which a writer that reads all
    /// pages after its writes would take for the end of that read.
    bool quiet = false;
    int kind = READ_PAGE;
    /// Pages still expected, in order, the request that asks for each, and whether each was already asked
    /// for a second time.
    std::deque<int> pageIds;
    std::deque<TriggerFrameExPtr> asked;
    std::deque<bool> retried;
    /// Forgets the oldest page still expected.
    void popPage()
    {
        pageIds.pop_front();
        asked.pop_front();
        retried.pop_front();
    }
    /// Forgets a receiver destroyed while its read was under way, so its answer goes nowhere.
    wxWeakRef<wxEvtHandler> receiver;
    /// Address of a READ_SRAM block.
    int address = -1;
    /// Pages of this read whose answer will not come, and what the ECU answered that could not be
    /// understood (empty when it answered nothing such).
    int lost = 0;
    wxString notUnderstood;
    std::deque<SramReadPart> parts;
    unsigned char data[256] = {};
    int length = 0;
};

class TriggerFrameMemoryHandler : public CommandRequestBase
{
public:
    static constexpr unsigned RequestTimeoutMs = 1000;
    static constexpr unsigned RequestTryCount = 1;
    /// A section packet carries its 2-byte address and the parts' data in one VEZA payload.
    static constexpr int MaxSectionLength = VEZAPacket::VEZA_MAX_DATA_SIZE;

    TriggerFrameMemoryHandler(wxEvtHandler* owner, TriggerFrameCommunicationController* queue,
                              VEZADescriptor* descriptor);

    void setVezaPacketFactory(VEZAPacketFactoryI* factory) { m_vezaFactory = factory; }
    void setTriggerFrameFactory(TriggerFrameFactoryI* factory) { m_tfFactory = factory; }
    /// Where page answers are also handed for peers; null for none.
    void setRelay(MulticastManager* relay) { m_relay = relay; }
    void setSyncing(bool syncing) { m_syncing = syncing; }
    bool isSyncing() const { return m_syncing; }

    void request(std::unique_ptr<QuorCommand> command) override;
    void request(const QuorCommand* command);
    /// An SRAM read with a receiver for its raw bytes, or an EEPROM control frame (`dropOnLinkLoss` as in
    /// QuorCommand).
    void request(const TriggerFrameExPtr& frame, wxEvtHandler* receiver, bool dropOnLinkLoss = false);
    /// Refuses (logged) a part list that does not fit one section packet.
    void readSramSection(const std::vector<SramReadPart>& parts);
    /// `answered`: the request the link's worker took `frame` to answer; an answer to a request no read
    /// expects any more (of a read given up) is dropped. Null: the answer is placed by what it carries.
    void onReceiveTriggerFrame(const TriggerFrameExPtr& frame, const TriggerFrameExPtr& answered = nullptr);
    /// A read the queue gave up on (an error answer of the ECU): asked for once more, then dropped.
    void onRequestDropped(const TriggerFrameExPtr& frame);
    /// Drops every expected read, and the requests of a read of all pages not sent yet; a read of all
    /// pages already under way gets its stop marker, so that the viewers held back since its start marker
    /// refresh again.
    void cleanup();
    /// The number of the latest read of all pages (1 the first); a read of all pages given up (by a newer
    /// one or by cleanup) keeps its number, so its reports are known as of a read from before.
    unsigned allPagesRead() const { return m_allPagesRead; }

    size_t pendingReadCount() const { return m_pending.size(); }
    bool hasPendingSectionRead() const;

private:
    // The key by which an SRAM answer names what it carries (0x10000 | address), and the key of what a
    // read request asks for (the same for SRAM, 0x20000 | block for EEPROM); -1 when there is none.
    static int answerKey(const TriggerFrameEx& frame);
    static int requestKey(const TriggerFrameEx& frame);
    /// Empty when the EEPROM answer carries the block `block` was read for, else what is wrong with it.
    static wxString eepromAnswerProblem(const TriggerFrameEx& answer, int block);
    /// The request, the answer's type and length and its first bytes, for the user and the log.
    static wxString describeNotUnderstood(const TriggerFrameEx& request, const TriggerFrameEx& answer,
                                          const wxString& problem);
    void onEepromAnswer(const TriggerFrameExPtr& frame, const TriggerFrameExPtr& answered);
    /// Gives up the expected reads that `which` holds of: their requests still queued are not sent, what
    /// answers the others is dropped, and a read of all pages under way gets its stop marker.
    void giveUp(const std::function<bool(const TFMemoryHandlerRequest&)>& which);
    /// The oldest page of a read of pages whose request `matches`: false when none, else the read's index
    /// in the queue and the page's in the read.
    bool findPageRequest(const std::function<bool(const TriggerFrameEx&)>& matches, size_t& readIndex,
                         size_t& itemIndex) const;
    void queueFrame(const TriggerFrameExPtr& frame, bool dropOnLinkLoss = false, bool windowBurn = false);
    /// Reads the page back after a write to it (see TFMemoryHandlerRequest::quiet).
    void readBack(int page, bool dropOnLinkLoss);
    void handlePageAnswer(TFMemoryHandlerRequest& read, const TriggerFrameExPtr& frame);
    void handleReadSRAMRequest(TFMemoryHandlerRequest& read, const TriggerFrameEx& frame);
    void handleSramReadRealtimeRequest(TFMemoryHandlerRequest& read, const TriggerFrameEx& frame);
    void dropStale(size_t readIndex, size_t itemIndex);
    void sendInputEvents(const TriggerFrameEx& frame, int pageId);
    void sendInputEvent(const VEZAPacket& packet);
    void sendAckPacket();
    void sendRefreshStartEvent();
    void sendRefreshStopEvent();
    void sendSyncingEvent(const TriggerFrameExPtr& frame, int pageId, unsigned generation);
    /// Ends a read (the oldest by default), a read of pages with its stop marker and, when pages were
    /// lost, the report.
    void finishRead(size_t index = 0);

    TriggerFrameCommunicationController* m_queue;
    wxEvtHandler* m_owner;
    std::deque<TFMemoryHandlerRequest> m_pending;
    VEZADescriptor* m_descriptor;
    VEZAPacketFactoryI* m_vezaFactory = nullptr;
    TriggerFrameFactoryI* m_tfFactory = nullptr;
    MulticastManager* m_relay = nullptr;
    bool m_syncing = false;
    unsigned m_allPagesRead = 0;
    /// The last answer no read could be matched to, told with the pages it leaves missing.
    wxString m_unplaced;
};
