// What the trigger-frame link shares with the MegaTune-style connection settings: the realtime delay,
// and the page store that a read of all pages fills (page packets and page sizes). The members carry
// the names and types of the connection's settings record, so that record can stand in for this one.
#pragma once

#include "comm/packets/VEZAPacket.h"

#include <map>
#include <memory>
#include <vector>

struct TriggerFramePageStore
{
    /// Milliseconds between realtime requests; 0 or less: no delay.
    int rtDelay = 0;
    /// Page number to page size in bytes.
    std::map<int, int> pageSizes;
    std::vector<std::shared_ptr<VEZAPacket>> pages;
};
