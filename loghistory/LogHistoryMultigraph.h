// LogHistoryMultigraph: the history the graph gauges see - a private copy of the main history that
// recomputes records with its own managers - and the helpers that create and publish both.
#pragma once
#include "loghistory/LogHistoryMgr.h"

class LogHistoryMultigraph : public LogHistoryBase
{
public:
    explicit LogHistoryMultigraph(LogHistoryBase* main);
    ~LogHistoryMultigraph() override;

    // Online, the records the graph sees start with those older than memory holds that a log file has
    // (olderShown() of them, read back when asked for), then the ones in memory; offline and without
    // such records the places are the copy's own.
    void cacheHistory(const IntArray& r) override;
    void getHistory(const IntArray& r, DoubleHashArray& o, bool c) override;
    void getHistory(unsigned f, unsigned l, DoubleHashArray& o) override;
    /// The series cover the records in memory only (the whole session may be hours).
    void getHistory(unsigned f, unsigned l, wxString2Int2DoubleHash& s, wxVariantHashHash& e) override;
    void getHistoryOptimized(unsigned f, unsigned l, wxString2Int2DoubleHash& s,
                             wxVariantHashHash& e) override;
    void emptyHistory() override { m_localHistory->emptyHistory(); }
    void analyzeHistory() override { m_localHistory->analyzeHistory(); }
    bool hasGPSdata() override { return m_localHistory->hasGPSdata(); }
    void getGPSData(DoubleHashArray& o) override { m_localHistory->getGPSData(o); }
    void getMarkers(IntArray& o, unsigned char k) override;
    int getPacket(unsigned i, VEZAPacket** o) override { return m_localHistory->getPacket(i, o); }
    void getPacket(unsigned i, VEZAPacketProcesser* p) override { m_localHistory->getPacket(i, p); }
    void getPacketByType(unsigned n, VEZAPacketProcesser* p, unsigned c) override
    {
        m_localHistory->getPacketByType(n, p, c);
    }
    VEZAPacket* getPacket(unsigned i) override { return m_localHistory->getPacket(i); }
    int copyPacket(unsigned i, VEZAPacket& o) override { return m_localHistory->copyPacket(i, o); }
    unsigned getHistoryCount(unsigned m) override;
    void registerLogFilter(LogFilter* f) override { m_localHistory->registerLogFilter(f); }
    void unregisterLogFilter(LogFilter* f) override { m_localHistory->unregisterLogFilter(f); }
    void processFilter(unsigned first, unsigned last) override;
    void setPacketDelay(long ms) override { m_localHistory->setPacketDelay(ms); }
    void refresh(unsigned record, bool notifyObservers) override;
    void process(const VEZAPacket& p, int r) override { m_localHistory->process(p, r); }
    void clear() override { m_localHistory->clear(); }
    wxString getLogFileName() override { return m_mainHistory->getLogFileName(); }
    bool loadHistoryFromLog(const wxString& p) override { return m_localHistory->loadHistoryFromLog(p); }
    StringHash getHeaderHash() override { return m_localHistory->getHeaderHash(); }
    void refreshLastPosition() override { m_localHistory->refreshLastPosition(); }
    void getSTData(unsigned r, std::vector<VEZAPacket*>& o) override
    {
        m_localHistory->getSTData(inMemory(r), o);
    }
    int getIdxByRTIdx(unsigned r) override
    {
        return r < olderShown() ? -1 : m_localHistory->getIdxByRTIdx(inMemory(r));
    }
    int findRTidxByIdx(unsigned i, unsigned f) override;
    void purgeCache() override { m_localHistory->purgeCache(); }
    void updateIniFileManager() override { m_localHistory->updateIniFileManager(); }
    RT2ViewerConverter* getConverter() override { return m_localHistory->getConverter(); }
    STDataModelBase* getConfigModel() override { return m_localHistory->getConfigModel(); }
    QUORLogBuffer* getLogBuffer() override { return m_localHistory->getLogBuffer(); }
    void updateConfigModelAtIdx(unsigned r) override { m_localHistory->updateConfigModelAtIdx(inMemory(r)); }
    void calculateModelAtIdx(unsigned r, DoubleHash& v) override
    {
        m_localHistory->calculateModelAtIdx(inMemory(r), v);
    }
    wxString olderRecordsNote() override;
    void reset() override { m_localHistory->reset(); }

    LogHistoryMgr* getLocalHistory() const { return m_localHistory; }
    LogHistoryBase* getMainHistory() const { return m_mainHistory; }
    /// Records before those in memory that the graph shows (read back from a log file).
    unsigned olderShown();

private:
    /// The copy's place of a record the graph sees (its first for an older one).
    unsigned inMemory(unsigned record) { return record < olderShown() ? 0 : record - olderShown(); }
    /// After the main history dropped its oldest records the copy's places all moved.
    void follow();
    void shiftSeries(wxString2Int2DoubleHash& series, unsigned by);

    LogHistoryBase* m_mainHistory;
    LogHistoryMgr* m_localHistory;
    unsigned m_generation = 0;

    wxDECLARE_ABSTRACT_CLASS(LogHistoryMultigraph);
};

class LogHistoryMgrHelper
{
public:
    /// The history registered under "LogHistoryBase", made and registered now when there is none.
    static LogHistoryMgr* create(RTDataMgrBase* rt, STDataMgrBase* st, SymbolMgr* symbols);
    static LogHistoryMgr* getInstance();
};

class LogHistoryMultigraphHelper
{
public:
    static LogHistoryBase* create(LogHistoryBase* main);
};
