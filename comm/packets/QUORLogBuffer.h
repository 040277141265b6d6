// QUORLogBuffer: every packet of one log in memory, in arrival order, with the class lists, seconds
// and realtime times, GPS and memory-read associations that graphs, replay and analyzers look up.
#pragma once
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "comm/packets/QuorLogReader.h"
#include "comm/packets/StoreMemory.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Containers.h"

class QUORLogBuffer : private QuorLogReader::FrameSink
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
    /// Empties the store as clearBuffer does but keeps its memory for the packets stored next (a store
    /// filled again and again, a little each time).
    void emptyKeepingMemory();
    /// Stores and indexes a packet; returns its class position (for seconds-counter realtime packets
    /// the index of its seconds time), 0 for a packet of no class and for a rejected GPS fix.
    int addPacket(const VEZAPacket& packet);
    /// Replaces the contents with the packets of a block log; false for a missing file or a rejected
    /// header (logged).
    bool loadLogFromFile(const wxString& name, StringHash& header, long& logVersion);
    /// The reading threads loadLogFromFile gives its reader (see QuorLogReader::setReadThreads).
    void setReadThreads(unsigned threads) { m_readThreads = threads; }
    /// The same with a reader the caller named the file to (and may observe); false for a rejected
    /// header (logged).
    bool loadLogFromReader(QuorLogReader& reader, StringHash& header, long& logVersion);

    /// Where the log last loaded ends early: the file's size and the offset just after its last whole
    /// frame; `cut` false for a log that is whole. `damaged`: the frames skipped for a check sum that does
    /// not match what they hold.
    struct Cut
    {
        bool cut = false;
        long long fileBytes = 0;
        long long lastWholeEnd = 0;
        unsigned damaged = 0;
    };
    const Cut& getCut() const { return m_cut; }
    /// What the user is told of a log at `path` that ends early: where the file stops and up to where it
    /// is read (the last whole record's time when `lastSeconds` is not negative); and of one with damaged
    /// records, how many were skipped. Every way of opening a log tells the same text.
    static wxString describeCut(const wxString& path, const Cut& cut, double lastSeconds);
    /// The text above for the log last loaded; empty when it is whole and undamaged.
    wxString describeCut(const wxString& path) const;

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
    /// The times of the packets stored next go on from those of `earlier` (the store the packets are taken
    /// from when its oldest part is dropped), instead of starting again at 0. Until the next clear.
    void continueTimesOf(const QUORLogBuffer& earlier);
    /// What the time of the next RT_TIME packet is worked out from: a store given the state another one
    /// had before a packet gives that packet and the ones after it the same times as there.
    struct TimeState
    {
        uint32_t base = 0;
        uint32_t offset = 0;
        int last = 0;
        bool started = false;
    };
    TimeState timeState() const;
    /// Only for an empty store (after a clear); the next clear forgets it.
    void continueTimesFrom(const TimeState& state);
    /// Whether the store counts the packet as a realtime record (CLASS_REALTIME).
    static bool isRealtimeRecord(const VEZAPacket& packet);
    /// Whether a GPS fix is plausible; the fix becomes the reference for the next one either way.
    bool checkGPSPacket(const VEZAPacket& packet);

private:
    Cut m_cut;
    void resetFields(bool keepMemory);
    int addPacket(const VEZAPacket& packet, unsigned char* storedFrame);
    /// Files the packet that is to be the next one under its classes; `keep` false for one to drop.
    int classify(const VEZAPacket& packet, bool& keep);
    // Loading a frame log: the file's bytes are read into the arena and each good frame becomes a
    // packet where it lies.
    unsigned char* room(size_t bytes) override;
    void use(size_t bytes) override { m_frameArena.use(bytes); }
    void frame(unsigned char* frame) override;
    void expect(size_t read, size_t whole) override;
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
    // The frames of the stored packets and the packets over them, in regions handed back together
    // when the log goes: a loaded log makes no heap allocation per packet and frees none.
    FrameArena m_frameArena;
    PacketTable m_packets;
    // Bytes the first room of a load is to hold in one region: the rest of the file.
    size_t m_roomHint = 0;
    unsigned m_readThreads = 0;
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
    bool m_rtTimeBaseKept = false;
    /// The last time when the store holds none of its own (continued from another store).
    int m_rtTimeLastKept = 0;
    int m_lastCounter;
    int m_currentCount;
    int m_lastSecondCount;
    int m_timingState;
};
