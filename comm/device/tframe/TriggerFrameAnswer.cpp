/*
 * Sends one request frame and then collects its answer byte by byte. sendFrame enters the waiting
 * state, in which alone read takes input, until checkAnswer or a time-out sets another state.
 */
#include "comm/device/tframe/TriggerFrameAnswer.h"

TriggerFrameRequestClient::TriggerFrameRequestClient(int initialState, int waitingState, int timedOutState,
                                                     uint32_t maxIdle)
    : m_state(initialState), m_waitingState(waitingState), m_timedOutState(timedOutState), m_maxIdle(maxIdle)
{
    m_frameParser.m_crcErrorLimit = 3;
}

void TriggerFrameRequestClient::copyWire(const IntArray& wire, unsigned char* buffer, int& length)
{
    length = 0;
    for (size_t i = 0; i < wire.size() && length < MaxWriteLength; ++i)
        buffer[length++] = static_cast<unsigned char>(wire[i]);
}

void TriggerFrameRequestClient::sendFrame(const IntArray& wire, unsigned char* buffer, int& length)
{
    copyWire(wire, buffer, length);
    m_idleCount = 0;
    m_state = m_waitingState;
}

void TriggerFrameRequestClient::read(unsigned char* data, int length)
{
    if (m_state != m_waitingState)
        return;
    if (length <= 0)
    {
        // The last idle pass does not sleep: a limit of 100 means 99 pauses of 2 ms. Any received
        // byte starts the count again.
        if (++m_idleCount >= m_maxIdle)
            m_state = m_timedOutState;
        else
            sleepMs(2);
        return;
    }
    m_idleCount = 0;
    bool whole = false;
    try
    {
        whole = m_frameParser.parse(data[0]);
    }
    catch (const TriggerFrameFSMCRCException&)
    {
        // Too many CRC errors end the wait just as silence does.
        m_state = m_timedOutState;
        return;
    }
    if (whole)
        checkAnswer();
}
