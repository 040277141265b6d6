// The state of the MegaTune-style connection that the trigger-frame side shares with it: the realtime
// delay and the page store that page synchronisation fills (page packets and page sizes).
#pragma once

#include "comm/packets/VEZAPacket.h"
#include "common/Containers.h"

class MegatuneConfig
{
public:
    MegatuneConfig() { m_pagePackets.DeleteContents(true); }
    ~MegatuneConfig() = default;
    MegatuneConfig(const MegatuneConfig&) = delete;
    MegatuneConfig& operator=(const MegatuneConfig&) = delete;

    /// Milliseconds between realtime requests; 0 or less: no delay.
    int m_rtDelay = 0;
    /// Owns the packets appended to it.
    VEZAPacketList m_pagePackets;
    int m_pagePacketCount = 0;
    /// Page number to page size in bytes.
    Int2IntHash m_pageSizes;
};
