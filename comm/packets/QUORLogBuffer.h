// QUORLogBuffer: every packet of one log in memory, in arrival order, with the class lists, seconds
// and realtime times, GPS and memory-read associations that graphs, replay and analyzers look up.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "comm/packets/VEZAPacket.h"
#include "common/Containers.h"

class QUORLogBuffer
{
public:
    /// Packet classes, one bit each; CLASS_ALL stands for every stored packet.
    enum PacketClass : unsigned
    {
        CLASS_REALTIME = 1,
        CLASS_GPS = 2,
        CLASS_CONFIG = 4,
        CLASS_LOG_MARKER = 8,
        CLASS_RT_TIME = 16,
        CLASS_FRAMES_END = 32,
        CLASS_EEPROM = 64,
        CLASS_MEMORY_READ = 128,
        CLASS_OTHER_REALTIME = 512,
        CLASS_ALL = 767
    };

    QUORLogBuffer();
    ~QUORLogBuffer();
    QUORLogBuffer(const QUORLogBuffer&) = delete;
    QUORLogBuffer& operator=(const QUORLogBuffer&) = delete;

    void clearBuffer();
    /// Stores and indexes a packet; returns its class position (for seconds-counter realtime packets
    /// the index of its seconds time), 0 for a packet of no class and for a rejected GPS fix.
    int addPacket(const VEZAPacket& packet);
    /// Replaces the contents with the packets of a block log; false for a missing file or a rejected
    /// header (logged).
    bool loadLogFromFile(const wxString& name, StringHash& header, long& logVersion);

    VEZAPacket* getPacket(unsigned int index);
    /// Seconds of the n-th realtime time when the log has RT_TIME packets, else of the n-th seconds time.
    double getPacketTime(unsigned int n) const;
    unsigned int getHistoryCount(unsigned int mask) const;
    VEZAPacket* getPacketByType(unsigned int n, unsigned int classBit);
    int getIdxByDIdx(unsigned int n, unsigned int classBit) const;
    int findRTidxByIdx(unsigned int index, unsigned int start) const;
    int getNextRTidxByIdx(int index) const;
    int getSTIndexByRTIdx(unsigned int n) const;
    /// The newest packet of each configuration block (13, 14) and then of each table id (ascending)
    /// stored before the n-th realtime packet; the packets stay owned by the store.
    void getSTData(unsigned int n, std::vector<VEZAPacket*>& out);
    VEZAPacket* getGPSData(unsigned int n, int* gpsIndex);
    std::vector<VEZAPacket*> getSRAMReadPackets(int n);

    /// Appends the realtime time of an RT_TIME packet (at least 4 payload bytes).
    void convertRTTime(const VEZAPacket& packet);
    /// Whether a GPS fix is plausible; the fix becomes the reference for the next one either way.
    bool checkGPSPacket(const VEZAPacket& packet);

private:
    void resetFields();
    static int classSlot(unsigned int classBit);
    std::vector<int>* classList(unsigned int classBit);
    const std::vector<int>* classList(unsigned int classBit) const;
    int appendToClass(unsigned int classBit, int index);
    int addSecondsCounterPacket(const VEZAPacket& packet, int index);
    void appendSecondsTime(int counter);
    void setGPSAssociation(int position);

    double m_lastLatitude;
    double m_lastLongitude;
    bool m_hasGPSFix;
    // Copies the packet's frame into the current block (a new one when it is full).
    unsigned char* storeFrame(const VEZAPacket& packet);

    // The frames of the stored packets, in blocks freed together when the log goes: a loaded log makes
    // no heap allocation per packet and frees none.
    std::vector<std::unique_ptr<unsigned char[]>> m_frameBlocks;
    size_t m_frameBlockUsed;
    std::deque<VEZAPacket> m_packets;
    unsigned int m_packetCounter;
    std::vector<int> m_classes[10];
    std::map<int, std::vector<int>> m_tables;
    std::map<int, std::vector<int>> m_configs;
    std::unordered_map<int, std::shared_ptr<const std::vector<int>>> m_memoryReadSets;
    std::vector<int> m_pendingMemoryReads;
    std::shared_ptr<const std::vector<int>> m_lastMemoryReadSet;
    std::vector<double> m_secondsTimes;
    std::vector<int> m_gpsAssociation;
    std::vector<int> m_rtTimes;
    uint32_t m_rtTimeBase;
    uint32_t m_rtTimeOffset;
    int m_lastCounter;
    int m_currentCount;
    int m_lastSecondCount;
    int m_timingState;
};
