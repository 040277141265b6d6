// What the replay player and the file jobs read of a stored drive: its packets in store order, the place
// of its realtime records among them and their time stamps. Every call takes the store's lock shared for
// itself alone, so that live appends and loads go on between two calls and no caller holds the lock
// across a sleep, a post or an observer call.
#pragma once

#include "comm/packets/VEZAPacket.h"

class ReplaySourceIF
{
public:
    virtual ~ReplaySourceIF() = default;

    /// Stored packets of every class.
    virtual unsigned int getPacketCount() = 0;
    /// Stored realtime records.
    virtual unsigned int getRecordCount() = 0;
    /// A copy of the packet at `index` and its recorded delay in milliseconds: for a realtime packet of
    /// subtype 1 to 3 the time to the next record (80 when that has no time), 80 for other realtime
    /// packets, 5 for the rest. False when the packet is not handed out (missing, or EEPROM data).
    virtual bool copyPacket(unsigned int index, VEZAPacket& out, int& delayMs) = 0;
    /// The place of packet `index` among the realtime records, searched from record `from`; -1 when it
    /// is not one.
    virtual int findRTidxByIdx(unsigned int index, unsigned int from) = 0;
    /// The packet index of realtime record `rtIndex`; -1 beyond the stored records.
    virtual int getIdxByRTIdx(unsigned int rtIndex) = 0;
    /// Seconds of realtime record `rtIndex`; negative when it has no time.
    virtual double getRecordTime(unsigned int rtIndex) = 0;
    /// The packet from which the history's own refresh and next-packet reading go on.
    virtual void setCurrentPosition(unsigned int packetIndex) = 0;
};
