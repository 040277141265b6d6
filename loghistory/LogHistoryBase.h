// LogHistoryBase: what every reader of recorded ECU data works through - the graphs, statistics and
// tuning windows, the search and background filters, the replay and the controller that feeds packets.
// Headless: no window class is named here.
#pragma once
#include "comm/packets/RecordRoad.h"
#include "common/Containers.h"
#include "common/Observable.h"
#include "common/wxVariantHash.h"

#include <wx/dynarray.h>
#include <wx/object.h>

#include <atomic>
#include <vector>

class LogFilter;
class QUORLogBuffer;
class RT2ViewerConverter;
class RTDataMgrBase;
class STDataMgrBase;
class STDataModelBase;
class SymbolMgr;
class VEZADescriptor;
class VEZAPacket;
class VEZAPacketProcesser;

WX_DEFINE_ARRAY_PTR(DoubleHash*, DoubleHashArray);
using IntArray = wxArrayInt;
WX_DECLARE_HASH_MAP(int, DoubleHash*, wxIntegerHash, wxIntegerEqual, Int2DoubleHashHash);

/// Name of a record's index inside its value set.
extern const wxString strLogIdxPos;

/// Packet classes of the store as a bit mask.
enum LogPacketClass : unsigned
{
    LOG_CLASS_REALTIME = 1,
    LOG_CLASS_GPS = 2,
    LOG_CLASS_CONFIG = 4,
    LOG_CLASS_MARKER = 8,
    LOG_CLASS_ALL = 767
};

class LogHistoryBase : public wxObject, public Observable, public ObserverBase, public RecordSinkIF
{
public:
    LogHistoryBase(RTDataMgrBase* rt = nullptr, STDataMgrBase* st = nullptr, SymbolMgr* symbols = nullptr);
    ~LogHistoryBase() override;
    LogHistoryBase(const LogHistoryBase&) = delete;
    LogHistoryBase& operator=(const LogHistoryBase&) = delete;

    /// The manager that shows the history's records to its viewers.
    virtual RTDataMgrBase* GetRTDataMgr() { return m_rtDataMgr; }

    virtual void cacheHistory(const IntArray& records) = 0;
    virtual void getHistory(const IntArray& records, DoubleHashArray& out, bool useCache) = 0;
    virtual void getHistory(unsigned first, unsigned last, DoubleHashArray& out) = 0;
    virtual void getHistory(unsigned first, unsigned last, wxString2Int2DoubleHash& series,
                            wxVariantHashHash& extra) = 0;
    virtual void getHistoryOptimized(unsigned first, unsigned last, wxString2Int2DoubleHash& series,
                                     wxVariantHashHash& extra) = 0;
    virtual void emptyHistory() = 0;
    virtual void analyzeHistory() = 0;
    virtual bool hasGPSdata() = 0;
    virtual void getGPSData(DoubleHashArray& out) = 0;
    virtual void getMarkers(IntArray& out, unsigned char kind) = 0;
    /// The packet at a packet index (null when none; the history keeps it) and the replay pause in ms.
    virtual int getPacket(unsigned packetIdx, VEZAPacket** out) = 0;
    virtual void getPacket(unsigned packetIdx, VEZAPacketProcesser* processor) = 0;
    virtual void getPacketByType(unsigned n, VEZAPacketProcesser* processor, unsigned packetClass) = 0;
    virtual VEZAPacket* getPacket(unsigned packetIdx) = 0;
    /// A copy of the packet at a packet index and the replay pause in ms, or -1 when there is none.
    /// Safe from any thread while packets are appended.
    virtual int copyPacket(unsigned packetIdx, VEZAPacket& out) = 0;
    virtual unsigned getHistoryCount(unsigned classMask) = 0;
    virtual void registerLogFilter(LogFilter* filter);
    virtual void unregisterLogFilter(LogFilter* filter);
    virtual void processFilter(unsigned first, unsigned last) = 0;
    virtual void setPacketDelay(long ms) = 0;
    virtual void refresh(unsigned record, bool notifyObservers) = 0;
    virtual void process(const VEZAPacket& packet, int record) = 0;
    /// On the input's road the history takes each packet as `process` does, but for a live realtime
    /// record while a log is shown: one still on its way from the link stopped for the log is the ECU's, in
    /// the ECU's layout, and not the log's to show.
    void takeRecord(const VEZAPacket& packet, int logIndex) final
    {
        if (logIndex < 0 && showsLog() && isRealtimeRecord(packet))
            return;
        process(packet, logIndex);
    }
    /// Whether the history holds a log (its records are the log's own), not live input.
    virtual bool showsLog() const { return false; }
    static bool isRealtimeRecord(const VEZAPacket& packet);
    virtual void clear() = 0;
    virtual wxString getLogFileName() = 0;
    virtual bool loadHistoryFromLog(const wxString& path) = 0;
    virtual StringHash getHeaderHash() = 0;
    virtual void refreshLastPosition() = 0;
    virtual void getSTData(unsigned record, std::vector<VEZAPacket*>& out) = 0;
    virtual int getIdxByRTIdx(unsigned record) = 0;
    virtual int findRTidxByIdx(unsigned packetIdx, unsigned from) = 0;
    virtual void purgeCache() = 0;
    virtual void updateIniFileManager() = 0;
    virtual RT2ViewerConverter* getConverter() = 0;
    virtual STDataModelBase* getConfigModel() = 0;
    virtual QUORLogBuffer* getLogBuffer() = 0;
    virtual void updateConfigModelAtIdx(unsigned record) = 0;
    virtual void calculateModelAtIdx(unsigned record, DoubleHash& values) = 0;
    virtual void reset() = 0;
    /// After a new ECU description: forgets the computed values and marks the configuration symbols the
    /// formulas use (the descriptor itself is not needed).
    virtual void initST(const VEZADescriptor& descriptor) {}
    /// Where the records before the first one this history gives went, when that is not plain (online,
    /// memory dropped them and no log file has them); empty otherwise.
    virtual wxString olderRecordsNote() { return wxString(); }

    /// A new value set of one record that the caller owns, or null when the record does not exist.
    DoubleHash* getData(unsigned record);

    const std::vector<LogFilter*>& getLogFilters() const { return m_logFilters; }

    /// The managers the history reads and computes with; never owned here (a derived history that makes
    /// its own keeps them).
    RTDataMgrBase* m_rtDataMgr;
    STDataMgrBase* m_stDataMgr;
    SymbolMgr* m_symbolMgr;
    std::vector<LogFilter*> m_logFilters;
    double m_analyzeTime = -1.0;
    int m_analyzeRTIdx = -1;
    /// Set from the GUI thread to end a running filter pass; the pass clears it.
    std::atomic<bool> m_abortFilter{false};

protected:
    // Observers see these through the subject helpers of Observable.
    friend class LogHistoryMultigraph;
    friend class LogHistoryProcessFilterThread;

    wxDECLARE_ABSTRACT_CLASS(LogHistoryBase);
};
