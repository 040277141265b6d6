// The answers that the TCP relay shares with peer programs: the latest realtime record, the ECU details
// by detail code and the page answers by ECU page id or EEPROM address, and the cached answer to a
// peer's request.
#pragma once

#include "comm/packets/TriggerFrame.h"

#include <map>

class TriggerFrameRelay
{
public:
    virtual ~TriggerFrameRelay() = default;

    /// Caches an answer frame; `key` names SRAM and EEPROM answers, the other types carry their own.
    void add(const TriggerFrameExPtr& frame, int key);
    /// The cached answer to a request frame; null when there is none.
    TriggerFrameExPtr getResponse(const TriggerFrameEx& request) const;
    void clear();

private:
    std::map<unsigned char, TriggerFrameExPtr> m_ecuDetails;
    std::map<int, TriggerFrameExPtr> m_sram;
    std::map<int, TriggerFrameExPtr> m_eeprom;
    TriggerFrameExPtr m_realtime;
};
