// The request queue of the trigger-frame link, where the GUI thread and the link's worker meet:
// requests go in on the GUI thread, the worker's client sends one at a time, matches answers, resends
// on time-out, polls the EEPROM after a burn, and every result goes back as a posted event.
#pragma once

#include "comm/packets/TriggerFrameFactory.h"
#include "common/GeneralEvent.h"
#include "common/SafeQueue.h"
#include "data/QuorCommand.h"

#include <wx/buffer.h>
#include <wx/event.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

/// Raw received bytes of the trigger-log stream, delivered on the worker thread.
class RawInputListener
{
public:
    virtual ~RawInputListener() = default;
    virtual void OnRawInput(const wxMemoryBuffer& bytes) = 0;
};

/// The bookkeeping of the request in flight (which one was sent, whether an answer matches it,
/// time-outs, resends, the EEPROM-control polling). Worker thread only.
class TriggerFrameHandlerI
{
public:
    virtual ~TriggerFrameHandlerI() = default;
    virtual void add(TriggerFrameRequest request) = 0;
    virtual bool poll(TriggerFrameExPtr& out, long now) = 0;
    /// True when the frame answered the pending request.
    virtual bool onReceiveTriggerFrame(const TriggerFrameExPtr& frame) = 0;
    /// False when the link should give up.
    virtual bool onCRCError() = 0;
    /// True once the pending request has timed out after its last send.
    virtual bool isTimedout(long now) = 0;
    virtual std::shared_ptr<TriggerFrameRequest> getLastRequest() = 0;
    /// Drops every request; returns them so that none is lost without a report.
    virtual std::vector<TriggerFrameRequest> cleanup() = 0;
};

class SynchronousHandler : public TriggerFrameHandlerI
{
public:
    static constexpr unsigned DefaultTimeoutMs = 1000;

    void add(TriggerFrameRequest request) override;
    bool poll(TriggerFrameExPtr& out, long now) override;
    bool onReceiveTriggerFrame(const TriggerFrameExPtr& frame) override;
    bool onCRCError() override;
    bool isTimedout(long now) override;
    std::shared_ptr<TriggerFrameRequest> getLastRequest() override;
    std::vector<TriggerFrameRequest> cleanup() override;

    /// The request the last frame that returned true from onReceiveTriggerFrame answered by its type
    /// (null after an error answer, which answers nothing).
    const TriggerFrameExPtr& lastAnswered() const { return m_lastAnswered; }
    /// Nothing waits and nothing is in flight.
    bool isIdle() const { return m_waiting.empty() && m_pending.empty(); }
    /// Whether a request was sent again after its time-out since the last call.
    bool takeResent()
    {
        const bool resent = m_resent;
        m_resent = false;
        return resent;
    }
    /// Takes out the request in flight (`inFlight`) and those waiting to be sent or resent (`waiting`), in
    /// their order, each with the sends it has left.
    void takeHeld(std::vector<TriggerFrameRequest>& inFlight, std::vector<TriggerFrameRequest>& waiting);
    /// Puts back a request takeHeld took, behind those waiting, with the sends it had left.
    void putBack(const TriggerFrameRequest& request) { m_waiting.push_back(request); }
    /// Requests that an error answer of the ECU ended without a result since the last call.
    std::vector<TriggerFrameRequest> takeDropped();
    /// The link went: the held requests of operations that end with it (the one in flight and those
    /// waiting to be resent) are dropped. Returns how many.
    size_t dropOperationRequests();
    /// The link went: the window burns held (TriggerFrameRequest::windowBurn), and when `burnOnLine` the
    /// EEPROM polls that wait for the one sent, are dropped. Returns how many.
    size_t dropWindowBurns(bool burnOnLine);

    static TriggerFrameRequest eepromPollRequest();

private:
    std::deque<TriggerFrameRequest> m_waiting;
    std::deque<TriggerFrameRequest> m_pending;
    unsigned m_crcErrorCount = 0;
    bool m_resent = false;
    std::vector<TriggerFrameRequest> m_dropped;
    TriggerFrameExPtr m_lastAnswered;
};

extern const char* const TriggerLogNoData;
extern const char* const TriggerLogBaudrateReset;

class TriggerFrameCommunicationController
{
public:
    /// TriggerFrameEvent id of a request that ended without its answer and without a time-out of the
    /// link (an error answer), or that a time-out dropped after it was taken off the queue.
    static constexpr int EVENT_REQUEST_DROPPED = 3;
    /// TriggerFrameEvent id of the ECU's error answer that ended a request; it is posted just before
    /// that request's EVENT_REQUEST_DROPPED, so the request's owner can tell the user why.
    static constexpr int EVENT_REQUEST_REFUSED = 4;
    /// TriggerFrameEvent id telling that the ECU answered SRAM writes; their requests wait in
    /// takeAnsweredWrites, where the owner also finds them when the link ends before this event arrives.
    static constexpr int EVENT_WRITES_ANSWERED = 5;

    explicit TriggerFrameCommunicationController(wxEvtHandler* handler);
    virtual ~TriggerFrameCommunicationController();
    TriggerFrameCommunicationController(const TriggerFrameCommunicationController&) = delete;
    TriggerFrameCommunicationController& operator=(const TriggerFrameCommunicationController&) = delete;

    void setEventHandler(wxEvtHandler* handler) { m_eventHandler = handler; }
    /// Replaces the clock (milliseconds); tests drive deadlines with it.
    void setClock(std::function<long()> clock) { m_clock = std::move(clock); }
    long getTimeStamp() const;

    /// GUI thread: queues a copy.
    void request(const TriggerFrameRequest& request);
    /// Requests not yet taken by the worker.
    size_t queuedCount() const { return m_queue.size(); }
    /// GUI thread. The link went: the requests of operations that end with it are not sent when it is
    /// back, neither those queued nor the one the worker holds in flight, which the worker drops before it
    /// sends or resends anything again. The queued ones are counted in the return (`requests`), their
    /// writes, stores and burns as unsent; those the worker took for the line and the ECU has not answered
    /// since (the one in flight, one a time-out of the link gave up) as unanswered.
    OperationLoss dropOperationRequests();
    /// GUI thread. The link went: the burns windows gave that the ECU has not confirmed are never sent again,
    /// neither those queued (counted unsent) nor the one the worker sent (counted unanswered, also when a
    /// time-out of the link gave it up), which the worker drops with its EEPROM polls before it sends
    /// anything again.
    BurnLoss dropWindowBurns();
    /// GUI thread: the writes, stores and burns of the running operation (dropOnLinkLoss) not yet taken by
    /// the worker. The worker takes the next only once the ECU answered the one before, so they count down as
    /// the ECU answers.
    OperationWrites queuedOperationWrites() const;
    /// GUI thread. The running operation ended: its writes, stores and burns not yet taken by the worker are
    /// taken back and never sent (the one the worker holds goes on); how many, by kind. Its reads stay: they
    /// show what the ECU then holds.
    OperationWrites withdrawOperationWrites();
    /// GUI thread. The link went: when it is back, only the ECU details requests leave until the ECU there
    /// is known (identityMatched, anotherEcu), so that no write meant for one ECU reaches another; the
    /// requests the worker holds in flight wait with the rest, ahead of them.
    void awaitIdentity()
    {
        m_awaitIdentity = true;
        m_parkHeldRequests = true;
    }
    /// GUI thread, after awaitIdentity. The link went: the commands that end with it
    /// (TriggerFrameRequest::endsWithTheLink) still queued are dropped, their names returned; those the
    /// worker held on the line are dropped by it at its next step, each told (NotSentLinkLost event,
    /// "command" its name).
    std::vector<std::string> dropCommandsEndingWithTheLink();
    /// GUI thread. The ECU on the new connection is the one the waiting requests were made for (`unit` its
    /// serial number): they go, in their order, but for any given for another ECU.
    void identityMatched(const std::string& unit = std::string())
    {
        answeringUnit(unit);
        m_awaitIdentity = false;
    }
    /// GUI thread. Another ECU (or the same one taken as new), `unit` its serial number: the writes and
    /// burns made for the one before are not sent (their owners counted them unwritten when the link went),
    /// nor any request given for another ECU than `unit`; the rest go. How many of the queued writes went
    /// (the worker logs those it held).
    size_t anotherEcu(const std::string& unit = std::string());
    /// GUI thread: whether, since the last call, a request went unanswered past its time or an answer came
    /// after a silence of IdentityGapMs or more while the identity was awaited. The ECU's details are four
    /// answers: across such a break, some may be of the ECU that was behind the port and the rest of the one
    /// there now, so they name neither and are read again.
    bool takeIdentityReadBroken() { return m_identityReadBroken.exchange(false); }
    /// The serial number of the ECU the link last found on its line (empty before any).
    std::string answeringUnit() const
    {
        std::lock_guard<std::mutex> guard(m_unitLock);
        return m_answeringUnit;
    }
    /// GeneralEvent name of a request not sent because another ECU answers than the one it was given for;
    /// its values: "command" (QuorCommand::givenBy), "unit" (the serial it was given for) and "answers".
    static constexpr const char* NotForThisEcu = "RequestNotForThisEcu";
    /// GeneralEvent name of a command that ends with the link which was on the line, unanswered, when the
    /// link went; its value "command" names it.
    static constexpr const char* NotSentLinkLost = "RequestOnTheLineWhenTheLinkWent";
    /// GeneralEvent name: the line of the running link was silent for IdentityGapMs or more within an
    /// answer (beyond what the request and the answer need on the wire at the line's rate), a request went
    /// unanswered past its time, or a recording ended, so the ECU behind the port may be another one now.
    /// Only the ECU's details and rate changes leave until its identity is known again (as after
    /// awaitIdentity); the owner asks them. Not posted while the identity is awaited already: a read of it
    /// that meets a gap or a time-out is sent again as any request is, and ends with the link when it runs
    /// out of tries.
    static constexpr const char* IdentityInDoubt = "EcuIdentityInDoubtAfterAGap";
    /// A silence of the line this long within an answer puts the identity in doubt (see
    /// Megatune::IdentityGapMs).
    static constexpr long IdentityGapMs = 250;
    /// GUI thread: the queued requests of `frames` are not sent (a read given up); how many went.
    size_t dropQueued(const std::vector<TriggerFrameExPtr>& frames)
    {
        return m_queue.remove_if([&frames](const TriggerFrameRequest& request) {
            return std::find(frames.begin(), frames.end(), request.frame) != frames.end();
        });
    }
    /// GUI thread: `frames`, queued or waiting for a retry on the worker, belong to an operation that told
    /// its end already: found given for another ECU than the one that answers, they are dropped untold.
    void endToldFor(const std::vector<TriggerFrameExPtr>& frames)
    {
        std::lock_guard<std::mutex> guard(m_unitLock);
        m_endTold.insert(m_endTold.end(), frames.begin(), frames.end());
        if (m_endTold.size() > EndToldKept)
            m_endTold.erase(m_endTold.begin(), m_endTold.end() - EndToldKept);
    }
    /// GUI thread: the SRAM write requests the ECU answered since the last call, in the order answered.
    std::vector<TriggerFrameExPtr> takeAnsweredWrites();
    /// A write or burn (SRAM or EEPROM write, EEPROM burn, load or save), not a read or a poll.
    static bool isWrite(const TriggerFrameRequest& request);

    // Worker thread.
    /// The line the requests go out on: its rate (0 or less: unknown, as on TCP) and the bits of a byte.
    void setLine(int baud, int bitsPerByte);
    /// A request of `bytes` bytes went on the line now: the silence of its answer counts from the moment
    /// its last byte is through.
    void requestOnTheLine(size_t bytes);
    /// A byte came off the line now (a frame's or not).
    void byteHeard();
    bool poll(TriggerFrameExPtr& out);
    void onReceiveTriggerFrame(const TriggerFrameExPtr& frame);
    bool onCRCError();
    bool onIdle();
    void timeout();
    /// The trigger logger fell silent: its start is sent again, once the ECU that answers has told its
    /// serial number when one was known (IdentityInDoubt), and only to the same ECU.
    void onTriggerLogNoData();
    /// A quiet line in trigger-log mode: false when the read of who answers ran out of tries (the link
    /// ends as after any time-out).
    bool onTriggerLogIdle();
    /// Only the ECU's details leave until the ECU that answers is known (awaitIdentity).
    bool identityAwaited() const { return m_awaitIdentity; }
    void onBaudRateReset();
    void onRawInput(const wxMemoryBuffer& bytes);
    /// Posts a GeneralEvent named `name` whose text value "detail" is `detail`: a condition the link
    /// cannot resolve by itself (such as a password prompt that nothing answers).
    void reportProblem(const wxString& name, const wxString& detail);

    /// GUI thread: the rate the port is set to when the ECU answers a rate change (0: left as it is).
    void setRateOnAnswer(int rate) { m_rateOnAnswer = rate; }
    /// Worker thread: that rate, which the link's client sets on its port as the answer comes.
    int rateOnAnswer() const { return m_rateOnAnswer; }

    /// Leaving trigger-log mode puts the identity in doubt (IdentityInDoubt) once the ECU has answered the
    /// recording's switch-off: the ECU behind the port may have changed under the recording, which heeds no
    /// gap, and the logger's stream goes on until the switch-off reaches it.
    void setTriggerLogMode(bool on);
    bool isTriggerLogMode() const { return m_triggerLogMode; }

    void registerForRawInput(RawInputListener* listener);
    void unregisterForRawInput(RawInputListener* listener);
    bool hasRawInputListener() const;

    /// Worker thread: from hold until release the events this queue posts wait in order, so that the link
    /// can send its next request before the GUI thread is woken with the answer; release posts them.
    void holdEvents() { m_holding = true; }
    void releaseEvents();

    /// Moves one request from the queue into the handler; outside trigger-log mode only when the handler
    /// is idle: a request stays in the queue, where a time-out of another cannot drop it, until its turn.
    void dispatchNextRequest();
    static bool isTLogRequest(const TriggerFrameRequest& request);

private:
    /// Posts a copy of `event` to the event handler now, or keeps it for releaseEvents while held.
    void post(const wxEvent& event);
    void postFrameEvent(int id, const TriggerFrameExPtr& frame, const TriggerFrameExPtr& request = nullptr);
    void postGeneral(const wxString& text, int value);
    /// `answer`: the ECU's error answer that ended the dropped requests, or null.
    void postDropped(const TriggerFrameExPtr& answer = nullptr);
    /// Worker thread: carries out a drop the GUI thread asked for on a lost link.
    void dropHeldOperationRequests();
    /// Worker thread: carries out a drop of the window burns the GUI thread asked for on a lost link.
    void dropHeldWindowBurns();
    /// Worker thread: `request`, just taken for the line, is a window burn: unanswered until the EEPROM
    /// polls after it tell it done.
    void windowBurnOnLine(const TriggerFrameRequest& request);
    /// Worker thread: takes the requests held in flight out of the handler while the ECU's identity is
    /// awaited, and drops their writes when another ECU came.
    void parkHeldRequests();
    /// Worker thread: the identity is in doubt (`why` for the log): only the ECU's details leave until the
    /// owner, told by IdentityInDoubt, has read who answers. Nothing while it is awaited already.
    void doubtIdentity(const wxString& why);
    /// Worker thread: the longest silence of the line, in ms, since the last request went out, beyond what
    /// the bytes heard since needed on the wire.
    long longestSilence();
    /// Worker thread: the bytes heard within a millisecond of each other are taken as one read off the line.
    void closeHeardRun();
    /// GUI thread: the ECU now on the line, when it is known (an empty `unit` leaves it as it was); the
    /// requests kept for it while others answered are queued again.
    void answeringUnit(const std::string& unit);
    /// Worker thread: whether `request` may go to the ECU that answers; one given for another ECU is
    /// dropped and told (NotForThisEcu), or kept for its own (TriggerFrameRequest::waitsForItsUnit).
    bool forTheAnsweringUnit(const TriggerFrameRequest& request);
    /// The NotForThisEcu event of `request`, not sent because `answers` answers.
    GeneralEvent notForThisEcu(const TriggerFrameRequest& request, const std::string& answers) const;
    /// Whether `request`, not sent because `answers` answers, is the first of its command so refused since
    /// that ECU was found on the line: a command is told once (one log line, one event), however many of
    /// its requests are dropped.
    bool firstRefusal(const TriggerFrameRequest& request, const std::string& answers);

    int m_noDataCount = 0;
    bool m_awaitingTriggerLogData = false;
    /// The logger's restart waits for the ECU's identity (worker thread).
    std::atomic<bool> m_restartHeld{false};
    void queueLoggerRestart();
    SafeQueue<TriggerFrameRequest> m_queue;
    std::unique_ptr<SynchronousHandler> m_handler;
    // Changed on the GUI thread, read on the worker: guarded by its own mutex.
    mutable std::mutex m_listenerLock;
    std::vector<RawInputListener*> m_rawInputListeners;
    long long m_startTime;
    wxEvtHandler* m_eventHandler;
    std::atomic<bool> m_triggerLogMode{false};
    std::atomic<int> m_rateOnAnswer{0};
    // Set on the GUI thread when the link went, taken by the worker, which alone touches the handler.
    std::atomic<bool> m_dropHeldOperationRequests{false};
    std::atomic<bool> m_dropHeldWindowBurns{false};
    // Set on the GUI thread when the link went; cleared there once the ECU on the new connection is known.
    std::atomic<bool> m_awaitIdentity{false};
    /// A request went unanswered past its time, or an answer came after a silence, while the identity was
    /// awaited: the ECU's details read so far may be of two ECUs.
    std::atomic<bool> m_identityReadBroken{false};
    // Set on the GUI thread, taken by the worker: park the handler's requests, drop the parked writes.
    std::atomic<bool> m_parkHeldRequests{false};
    /// Set as the link goes: the worker drops the commands that end with it from what it parked.
    std::atomic<bool> m_dropHeldCommands{false};
    std::atomic<bool> m_dropParkedWrites{false};
    // Worker thread only: requests in flight when the link went, sent first once the identity is known.
    std::deque<TriggerFrameRequest> m_parked;
    // Set on the GUI thread as the ECU on a new line is known, read by the worker as it sends.
    mutable std::mutex m_unitLock;
    std::string m_answeringUnit;
    // The requests of operations that told their end (endToldFor), the newest kept.
    static constexpr size_t EndToldKept = 64;
    std::vector<TriggerFrameExPtr> m_endTold;
    // The commands told not sent to the ECU that answers since it was found on the line (their name and the
    // unit they were given for), under m_unitLock.
    std::set<std::pair<std::string, std::string>> m_refused;
    // The requests that wait for their ECU while another answers (TriggerFrameRequest::waitsForItsUnit), the
    // newest kept, under m_unitLock.
    static constexpr size_t WaitingKept = 16;
    std::deque<TriggerFrameRequest> m_waitingForTheirUnit;
    std::function<long()> m_clock;
    // Filled on the worker as the answers come, emptied on the GUI thread.
    std::mutex m_answeredLock;
    std::vector<TriggerFrameExPtr> m_answeredWrites;
    // An operation's writes, stores and burns the worker took for the line that the ECU has not answered
    // (guarded by m_answeredLock), and of them the one in the handler now (worker thread only).
    OperationWrites m_unanswered;
    OperationWrites m_inFlight;
    // Window burns the worker took for the line that the ECU has not confirmed (guarded by m_answeredLock),
    // and whether the handler holds one now (worker thread only).
    size_t m_burnsUnanswered = 0;
    bool m_burnInFlight = false;
    // Worker thread only, like the handler.
    bool m_holding = false;
    // The line's silence within an answer (worker thread only): the line's rate and bits a byte, the moment
    // the line was last known busy (the request's end on the wire, then each run of bytes heard), the run
    // of bytes being heard (its bytes, its last byte's time) and the longest silence since the request went.
    int m_lineRate = 0;
    int m_bitsPerByte = 10;
    long m_busyUntil = 0;
    size_t m_runBytes = 0;
    long m_runEnd = 0;
    long m_silence = 0;
    // Set on the GUI thread as a recording ends; taken by the worker once the ECU answered its switch-off.
    std::atomic<bool> m_recordingEnded{false};
    std::vector<std::unique_ptr<wxEvent>> m_held;
};
