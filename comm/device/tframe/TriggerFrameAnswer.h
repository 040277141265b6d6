// The answer wait that the trigger-frame memory clients share: one received byte (or an idle pass) at a
// time into the frame receiver, with a bounded number of idle passes.
#pragma once

#include "comm/packets/TriggerFrameReceiver.h"

#include <cstdint>

enum class TriggerFrameAnswerStep
{
    WAITING,
    TIMED_OUT,
    COMPLETE
};

/// Feeds the first of `length` bytes to `parser`; an empty pass counts as idle (with a short pause) and
/// `maxIdle` idle passes in a row, or a CRC-error limit reached, end in TIMED_OUT.
TriggerFrameAnswerStep feedTriggerFrameAnswer(TriggerFrameFSMCRC& parser, const unsigned char* data,
                                              int length, uint32_t& idleCount, uint32_t maxIdle);
