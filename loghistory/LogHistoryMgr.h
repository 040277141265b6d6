// LogHistoryMgr: the log history itself - the packets of the live link or of an opened log, the
// recomputation of any record with its derived rates, the range queries with their bounded record
// cache and the filter pass.
//
// Threads: the packet store is shared with every copy through a shared pointer and guarded by its own
// reader-writer lock. Everything else (value table, decoder, model, cache) belongs to the thread that
// uses the object; a background job works on a copy made on the GUI thread before it starts.
#pragma once
#include "loghistory/LogHistoryBase.h"
#include "loghistory/LogStore.h"

#include "comm/packets/VEZAPacket.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <utility>

class IniFileManager;
class RTDataInputVEZA;
class RTDataMgrFacade;
class STDataMgrFacade;
class STDataModelSerial;
class VEZAFileLogger;
namespace inifiles {
class IniFile;
}

class LogHistoryMgr : public LogHistoryBase
{
public:
    /// Value names the history writes into value sets.
    static const wxString TimeName;
    static const wxString DistanceName;
    /// Online, the history holds at most this many realtime records (20 minutes at 115200 baud, about
    /// 36 MB); at the bound the oldest quarter is dropped. The dropped records are read back when asked
    /// for (readOlder): from the ECU log that was written then, or from the session's spill file, into
    /// which the drop writes those no log file holds.
    static constexpr unsigned LiveRecordLimit = 184320;
    /// Longest replay pause after a record: a gap of hours in a log (a stop with the logger on) replays
    /// as this, not as hours of nothing.
    static constexpr int MaxReplayPauseMs = 2000;
    /// Records the cache keeps at most; the oldest entries go first.
    static constexpr size_t RecordCacheLimit = 4096;

    LogHistoryMgr(RTDataMgrBase* rt, STDataMgrBase* st, SymbolMgr* symbols);
    /// A copy for background work: shares the packets, owns its own managers, model and decoder.
    LogHistoryMgr(const LogHistoryMgr& source);
    ~LogHistoryMgr() override;

    void initST(const VEZADescriptor& descriptor) override { initST(); }

    // Log history interface.
    void cacheHistory(const IntArray& records) override;
    void getHistory(const IntArray& records, DoubleHashArray& out, bool useCache) override;
    void getHistory(unsigned first, unsigned last, DoubleHashArray& out) override;
    void getHistory(unsigned first, unsigned last, wxString2Int2DoubleHash& series,
                    wxVariantHashHash& extra) override;
    void getHistoryOptimized(unsigned first, unsigned last, wxString2Int2DoubleHash& series,
                             wxVariantHashHash& extra) override;
    /// Threads a whole-range pass computes its formulas of plain arithmetic on; 0 (the default) takes the
    /// processors the program may run on, at most 8. They take the records in chunks of `chunk` records
    /// (0: 1024). The results are the same for any numbers.
    void setRecalcThreads(unsigned threads, unsigned chunk = 0)
    {
        m_recalcThreads = threads;
        m_recalcChunk = chunk ? chunk : 1024;
    }
    unsigned recalcThreads() const;
    /// Threads that read a log's blocks ahead as it opens (0, the default: as many as the reader chooses).
    void setReadThreads(unsigned threads);
    /// How many formulas the last whole-range pass computed apart from the records.
    size_t deferredFormulaCount() const { return m_deferredCount; }
    void emptyHistory() override;
    void analyzeHistory() override;
    bool hasGPSdata() override;
    void getGPSData(DoubleHashArray& out) override;
    void getMarkers(IntArray& out, unsigned char kind) override;
    int getPacket(unsigned packetIdx, VEZAPacket** out) override;
    void getPacket(unsigned packetIdx, VEZAPacketProcesser* processor) override;
    void getPacketByType(unsigned n, VEZAPacketProcesser* processor, unsigned packetClass) override;
    VEZAPacket* getPacket(unsigned packetIdx) override;
    int copyPacket(unsigned packetIdx, VEZAPacket& out) override;
    unsigned getHistoryCount(unsigned classMask) override;
    void processFilter(unsigned first, unsigned last) override;
    void setPacketDelay(long ms) override { m_packetDelay = ms; }
    long getPacketDelayMs() const { return m_packetDelay; }
    void refresh(unsigned record, bool notifyObservers) override;
    void process(const VEZAPacket& packet, int record) override;
    bool showsLog() const override { return m_logMode; }
    void clear() override;
    wxString getLogFileName() override { return m_logMode ? m_logFileName : wxString(); }
    bool loadHistoryFromLog(const wxString& path) override;
    StringHash getHeaderHash() override { return m_headerHash; }
    void refreshLastPosition() override;
    void getSTData(unsigned record, std::vector<VEZAPacket*>& out) override;
    int getIdxByRTIdx(unsigned record) override;
    int findRTidxByIdx(unsigned packetIdx, unsigned from) override;
    void purgeCache() override;
    void updateIniFileManager() override;
    RT2ViewerConverter* getConverter() override { return m_converter.get(); }
    STDataModelBase* getConfigModel() override { return m_configModel; }
    QUORLogBuffer* getLogBuffer() override { return &m_store->buffer; }
    void updateConfigModelAtIdx(unsigned record) override { updateConfigModel(record); }
    void calculateModelAtIdx(unsigned record, DoubleHash& values) override;
    void reset() override;

    /// The slider moved: a record index in log mode, a percentage while recording live.
    void notify(int position) override;

    // Own operations.
    void processModbusRead(const VEZAPacket& packet);
    /// Drops the oldest quarter of the live records, keeping the configuration the rest were made with
    /// and their times; positions of the history start again (as after a load). Where those records can
    /// be written to no file, nothing is dropped and memory keeps every record (keepsEveryRecord).
    void trimLiveHistory();
    int findPacketByDelay(unsigned record, long delayMs);
    void enableSlider(bool enable);
    void calculateModel(unsigned record, DoubleHash& values, bool bulk);
    void updateConfigModel(unsigned record);
    void updateViewerModelWithConfig();
    void addDiffValues(int record, DoubleHash& values);
    void addDiffValuesInBulkOperation(int record, DoubleHash& values);
    /// Clears the value table and marks the configuration symbols that formulas use.
    void initST();
    /// Seconds of a record, -1 when unknown.
    double recordTime(int record) const;

    /// The filter pass with the abort request and the observers of another history taking part (the
    /// forwarding handle's, the job's source's).
    void processFilterWith(unsigned first, unsigned last, std::atomic<bool>& abort,
                           const ObserverBaseArray* extraObservers);
    /// Online, the filter pass over the records of the session memory no longer holds, read back a
    /// chunk at a time (a packet-delay partner is looked for within its chunk); every filter sees them
    /// before it sees those in memory. Returns the records evaluated; stops at the first chunk that
    /// cannot be read, or at an abort request, which it then answers as the pass over memory does (the
    /// request cleared, 100 told) and reports in `aborted`.
    unsigned long processOlderFilterWith(std::atomic<bool>& abort, const ObserverBaseArray* extraObservers,
                                         bool& aborted);
    /// Records of the session a pass with processOlderFilterWith evaluates: those memory holds and the
    /// older ones that can be read back.
    unsigned long sessionRecordsReadable() const;

    bool isLogMode() const { return m_logMode; }
    /// Live records dropped from memory at the bound since the history was last emptied or loaded: the
    /// first record memory holds is the session's record of this number.
    unsigned long getDroppedLiveRecords() const;
    /// The writer of the ECU log whose file the dropped records are read back from (not owned; null:
    /// none). Its file is followed packet by packet: a new file, a pause of logging, a failed write.
    void setSessionLogWriter(VEZAFileLogger* writer);
    /// The first record of the session from which on every record is either in memory or can be read
    /// back (getDroppedLiveRecords() when no file has the dropped ones).
    unsigned long getFirstReadableRecord() const;
    /// Value sets of records of the session older than memory holds (their numbers among all records of
    /// the session), read back from the log file written then or the spill file, one for each number asked in
    /// its place; a record that cannot be read gets an empty set, and the reason goes to `why` when given.
    /// Each run of records asked is read alone from the file, at most SessionArchive::ReadChunkLimit records
    /// at a time.
    void readOlder(const std::vector<unsigned long>& records, DoubleHashArray& out, wxString* why = nullptr);
    /// The folder of the session's spill file, into which the records memory drops that no log file
    /// holds are written (the system's temporary folder unless set; empty: none, such records are gone).
    void setSpillFolder(const wxString& folder);
    /// Why the records before getFirstReadableRecord() cannot be read back; empty when every dropped
    /// record can.
    wxString whyOlderUnreadable() const;
    /// Hands `sink` every packet stored for the session's records `from` on that memory no longer holds,
    /// oldest first, each record with the packets stored before it, read back from the log files and the
    /// spill file. Returns the record after the last one handed: getDroppedLiveRecords() (as it was at
    /// the call) when all were; less, with the reason in `why`, when a file could not be read there or
    /// the sink said false.
    unsigned long copyOlderPackets(unsigned long from, const std::function<bool(const VEZAPacket&)>& sink,
                                   wxString* why = nullptr);
    /// Forgets every cached value and position (the packets were replaced or shifted under it).
    void forgetPositions();
    /// Another bound than LiveRecordLimit (at least 4 records).
    void setLiveRecordLimit(unsigned records) { m_liveRecordLimit = std::max(4u, records); }
    /// Whether memory keeps every live record past the bound: the records it would drop could be
    /// written neither to a log file nor to the spill file (no folder for it, a folder that cannot be
    /// written, a full disk). Until the history is emptied or a log is loaded.
    bool keepsEveryRecord() const { return m_keepEveryRecord; }
    int getCurrentPacketIdx() const { return m_currentPacketIdx.load(); }
    void setCurrentPacketIdx(int index) { m_currentPacketIdx = index; }
    int getLastPosition() const { return m_lastPosition; }
    size_t cachedRecords() const { return m_recordCache.size(); }
    const std::shared_ptr<LogStore>& getStore() const { return m_store; }
    /// Replaces the calculator of the compiled description (owned).
    void setIniFileManager(IniFileManager* manager);
    /// The calculator of the compiled description: whether the records' values come from it, and for which
    /// firmware.
    const IniFileManager& getIniFileManager() const { return *m_iniFileManager; }
    /// Called on the GUI thread before a load or an empty replaces the packets: the replay stops here.
    void setBeforeReplaceHook(std::function<void()> hook) { m_beforeReplace = std::move(hook); }

    /// Value names of the derived rates.
    static const wxArrayString& derivedNames();

private:
    bool recordPacketCopy(int record, VEZAPacket& out) const;
    /// Writes the records of the first `cut` packets that no log file holds into the spill file, each
    /// with the packets stored before it; under the store's lock.
    void spillUnlogged(unsigned cut);
    int configPosition(unsigned record) const;
    void notifyAll(int progress, const ObserverBaseArray* extra);
    void notifyPositions();
    void calcgpsdist();
    // The items with state of their own (LogHistoryRunning.cpp).
    struct RunningPass;
    struct RunningPassDeleter
    {
        void operator()(RunningPass* pass) const;
    };
    /// Finds the description's items with state, once per log; false when it has none.
    bool planRunningItems();
    /// Feeds the pass every record up to `upTo` it has not seen.
    void feedRunningItems(unsigned upTo);
    /// Puts into `values` the pass's results at `record` for the items with state it asks for; `before`
    /// holds the values as they were handed in, kept where an item cannot be computed.
    void applyRunningItems(unsigned record, DoubleHash& values, const DoubleHash& before);
    /// The items with state among `values`, with their values.
    DoubleHash runningItemsOf(const DoubleHash& values);
    void forgetRunningItems();
    /// The converter of records: a record's values are its own, so "isEGO" is not smoothed over the
    /// records converted before it.
    static std::unique_ptr<RT2ViewerConverter> makeConverter(SymbolMgr* symbols, DoubleHash* values);
    void computeForCache(unsigned record, const DoubleHash& templ);
    /// Sets the hand-coded pulse width and duty cycle (firmware 1.2.27 and later) among the record's values.
    void addHandCodedValues(unsigned record, DoubleHash& values);
    void storeInCache(unsigned record, DoubleHash* set);
    /// `bulk`: the same value set is handed in record after record, so which of its names read other
    /// records is worked out once, not per record.
    void addIndexedReferences(unsigned record, DoubleHash& values, bool bulk = false);
    void fillDiffValues(int record, DoubleHash& values);

    /// Tells the observers the record a replayed packet stands for, with its time in whole seconds.
    void reportReplayed(unsigned record);

    std::shared_ptr<LogStore> m_store;
    bool m_logMode = false;
    unsigned m_liveRecordLimit = LiveRecordLimit;
    bool m_keepEveryRecord = false;
    wxString m_logFileName;
    std::unique_ptr<RT2ViewerConverter> m_converter;
    std::unique_ptr<RTDataInputVEZA> m_ownInput;
    DoubleHash m_values;
    StringHash m_headerHash;
    long m_logVersion = 0;
    /// The configuration model the records are computed with: the configuration manager's, borrowed,
    /// or a copy's own one.
    STDataModelBase* m_configModel = nullptr;
    /// What a copy owns (the base's manager pointers and `m_configModel` point at them); empty in the
    /// history that borrows the program's managers.
    std::unique_ptr<RTDataMgrFacade> m_ownRtDataMgr;
    std::unique_ptr<STDataMgrFacade> m_ownStDataMgr;
    std::unique_ptr<STDataModelSerial> m_ownConfigModel;
    Int2DoubleHashHash m_recordCache;
    std::deque<int> m_cacheOrder;
    long m_packetDelay = 0;
    int m_lastSTIdx = -1;
    int m_lastModelSTIdx = -1;
    int m_lastGPSPacket = -1;
    std::vector<double> m_gpsDistances;
    std::unique_ptr<RunningPass, RunningPassDeleter> m_running;
    bool m_gpsDistancesDone = false;
    bool m_hasLogFile = false;
    int m_lastPosition = -1;
    std::atomic<int> m_currentPacketIdx{0};
    wxArrayString m_usedVirtualSymbols;
    std::unique_ptr<IniFileManager> m_iniFileManager;
    /// The hand-coded pulse-width evaluator of the configuration snapshot and log it was made for.
    std::unique_ptr<inifiles::IniFile> m_handCoded;
    bool m_handCodedReady = false;
    int m_handCodedSnapshot = -1;
    unsigned m_handCodedGeneration = 0;
    std::function<void()> m_beforeReplace;
    /// (record, name) pairs whose indexed references are being resolved: a reference that leads back
    /// to one of them is a cycle.
    std::set<std::pair<int, wxString>> m_resolving;
    /// The names of a bulk pass's value set that read other records, with their references by offset;
    /// made again when the set or its size changes, and at the start of each pass.
    struct IndexedPlan
    {
        const DoubleHash* values = nullptr;
        size_t size = 0;
        std::vector<std::pair<wxString, Int2ArrayStringHash>> names;
    };
    IndexedPlan m_indexedPlan;
    unsigned m_recalcThreads = 0;
    unsigned m_recalcChunk = 1024;
    size_t m_deferredCount = 0;
    /// Whether the bulk conversion of record `record` reaches its formulas (the record has a realtime
    /// packet the converter places): then its plain formulas may be computed apart from it. What is
    /// converted beside that packet (memory reads, a GPS fix) writes the value set before the packet
    /// does, so the packet's values win there as without deferring.
    bool reachesItsFormulas(unsigned record);

    wxDECLARE_ABSTRACT_CLASS(LogHistoryMgr);
};
