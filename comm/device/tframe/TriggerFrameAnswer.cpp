#include "comm/device/tframe/TriggerFrameAnswer.h"

#include "comm/link/CommunicationControllerClient.h"

TriggerFrameAnswerStep feedTriggerFrameAnswer(TriggerFrameFSMCRC& parser, const unsigned char* data,
                                              int length, uint32_t& idleCount, uint32_t maxIdle)
{
    if (length <= 0)
    {
        if (++idleCount >= maxIdle)
            return TriggerFrameAnswerStep::TIMED_OUT;
        CommunicationClock::sleepMs(2);
        return TriggerFrameAnswerStep::WAITING;
    }
    idleCount = 0;
    try
    {
        return parser.parse(data[0]) ? TriggerFrameAnswerStep::COMPLETE : TriggerFrameAnswerStep::WAITING;
    }
    catch (const TriggerFrameFSMCRCException&)
    {
        return TriggerFrameAnswerStep::TIMED_OUT;
    }
}
