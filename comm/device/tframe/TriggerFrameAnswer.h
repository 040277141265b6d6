// What the trigger-frame memory clients share: one request frame out, then the wait for its answer, one
// received byte (or an idle pass) at a time into the frame receiver, with a bounded number of idle passes.
#pragma once

#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/TriggerFrameReceiver.h"

#include <cstdint>

/// A client that asks in one frame at a time and checks each answer before it asks again. Its own states
/// are kept in `m_state`; the wait's two (waiting, timed out) are the ones it names at construction.
class TriggerFrameRequestClient : public CommunicationControllerClient
{
public:
    /// While the state is the waiting one: feeds the first of `length` bytes to the receiver and checks
    /// the answer once it is whole. An empty pass counts as idle (with a short pause); `maxIdle` idle
    /// passes in a row, or the receiver's CRC-error limit reached, end in the timed-out state.
    void read(unsigned char* data, int length) final;
    /// Copies a frame's wire bytes into the worker's buffer, as many as it takes.
    static void copyWire(const IntArray& wire, unsigned char* buffer, int& length);

protected:
    TriggerFrameRequestClient(int initialState, int waitingState, int timedOutState, uint32_t maxIdle);
    /// Puts the frame's wire bytes into the worker's buffer and starts waiting for the answer.
    void sendFrame(const IntArray& wire, unsigned char* buffer, int& length);
    /// The receiver holds a whole answer: sets the state it leads to.
    virtual void checkAnswer() = 0;

    int m_state;
    TriggerFrameFSMCRC m_frameParser;

private:
    const int m_waitingState;
    const int m_timedOutState;
    const uint32_t m_maxIdle;
    uint32_t m_idleCount = 0;
};
