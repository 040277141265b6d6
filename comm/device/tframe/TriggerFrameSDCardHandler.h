// SD-card operations of an ECU in trigger-frame mode (start and stop logging, erase, status, read a
// block) as request frames, with each answer matched to the operation in progress and reported as a
// TriggerFrameSDCardEvent.
#pragma once

#include "comm/packets/TriggerFrame.h"

#include <wx/event.h>

#include <deque>
#include <string>
#include <vector>

class TriggerFrameCommunicationController;

class TriggerFrameSDCardHandler
{
public:
    enum Pending
    {
        NONE = 0,
        START_LOG = 1,
        STATUS = 2,
        STOP_LOG = 3,
        GET_BLOCK = 4,
        ERASE = 5
    };
    /// The event response of a request the ECU refused; the event's ECU state holds the error code.
    static constexpr int Refused = 7;
    /// The event response of a request the queue dropped unsent or unanswered (given for another ECU than
    /// the one that answers, left behind by a time-out): no answer comes for it.
    static constexpr int Dropped = 8;
    /// A block answer: the 512-byte sector, its CRC-16/XMODEM, 3 further bytes and the type.
    static constexpr size_t BlockAnswerLength = 518;
    static constexpr size_t BlockLength = 514;

    TriggerFrameSDCardHandler(wxEvtHandler* receiver, TriggerFrameCommunicationController* queue);
    virtual ~TriggerFrameSDCardHandler() = default;

    void setEventHandler(wxEvtHandler* receiver) { m_receiver = receiver; }
    void startLog();
    void stopLog();
    void eraseCard();
    void getStatus();
    void getBlock(unsigned int block);
    void onReceiveTriggerFrame(const TriggerFrameExPtr& frame);
    /// A request of this handler that the queue gave up on: its answer is no longer awaited. `tell`: the
    /// receiver hears it as Dropped (a time-out, told on its own, does not).
    void onRequestDropped(const TriggerFrameExPtr& frame, bool tell = false);
    /// A request of this handler that the ECU answered with an error of `errorCode` (one it does not
    /// take, such as a firmware without card logging): reported as Refused with that code.
    void onRequestRefused(const TriggerFrameExPtr& frame, int errorCode);
    /// The requests it queued are not sent and their answers not awaited: their operation has ended and
    /// told why (its link went), so none goes to the ECU that answers next, nor is told not sent.
    void forgetQueued();
    static int getECUState(unsigned char status);
    /// CRC-16/XMODEM over all but the last two bytes against those two, big-endian.
    static bool isCRCValid(const unsigned char* block, unsigned int length);

private:
    void command(unsigned char code, int pending);
    TriggerFrameExPtr doRequest(const TriggerFrameExPtr& frame);
    void handleGetBlock(const TriggerFrameEx& frame);
    void handleStatus(const TriggerFrameEx& frame);
    void sendEvent(int response, std::vector<unsigned char>* block);

    struct Queued
    {
        int kind;
        unsigned int block;
        /// The ECU the request was given for, and by what: a step the answer starts here (a start's or a
        /// stop's status) goes to that ECU only.
        std::string unit = std::string();
        std::string givenBy = std::string();
        TriggerFrameExPtr frame = TriggerFrameExPtr();
    };
    /// The requests queued and not yet answered, in the order the queue sends them: an answer belongs
    /// to the oldest, not to the one queued last.
    std::deque<Queued> m_queued;
    static constexpr size_t MaxQueued = 64;
    void remember(const Queued& request);
    int m_pending = NONE;
    int m_previousCommand = NONE;
    wxEvtHandler* m_receiver;
    TriggerFrameCommunicationController* m_queue;
    unsigned int m_blockNumber = 0;
    int m_ecuState = 0;
};
