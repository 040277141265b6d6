// Store, construction and copies, live input, loading and emptying, packet and position queries,
// markers and the GPS series of the log history.
#include "loghistory/LogHistoryMgr.h"

#include "compiled/IniFile.h"
#include "loghistory/IniFileManager.h"

#include "comm/packets/VEZA2GPSConverter.h"
#include "comm/packets/VEZAPacket.h"
#include "comm/packets/VEZAPacketHelper.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "config/DeviceSettings.h"
#include "config/UserLog.h"
#include "data/RT2ViewerConverter.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"

#include <cmath>
#include <mutex>
#include <shared_mutex>

wxIMPLEMENT_ABSTRACT_CLASS(LogHistoryMgr, LogHistoryBase);

const wxString LogHistoryMgr::TimeName = "time";
const wxString LogHistoryMgr::DistanceName = "distanceSum";

namespace {
using ReadLock = std::shared_lock<std::shared_mutex>;
using WriteLock = std::unique_lock<std::shared_mutex>;

// Gives null for a null manager as well as for one of another kind, so callers test the result
// before use.
STDataMgrFacade* stFacade(STDataMgrBase* base)
{
    return dynamic_cast<STDataMgrFacade*>(base);
}

RTDataMgrFacade* rtFacade(RTDataMgrBase* base)
{
    return dynamic_cast<RTDataMgrFacade*>(base);
}
} // namespace

const wxArrayString& LogHistoryMgr::derivedNames()
{
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even with several threads.
    static const wxArrayString names = [] {
        wxArrayString n;
        for (const char* name : {"dt", "drpm", "dtps", "dmap", "calc_drpmdt", "calc_dtpsdt", "calc_dmapdt"})
            n.Add(name);
        return n;
    }();
    return names;
}

// The converter is handed the address of the value table, so the table has to outlive it.
std::unique_ptr<RT2ViewerConverter> LogHistoryMgr::makeConverter(SymbolMgr* symbols, DoubleHash* values)
{
    auto converter = std::make_unique<RT2ViewerConverter>(symbols, values);
    converter->setEgoSmoothing(false);
    return converter;
}

LogHistoryMgr::LogHistoryMgr(RTDataMgrBase* rt, STDataMgrBase* st, SymbolMgr* symbols)
    : LogHistoryBase(rt, st, symbols), m_store(std::make_shared<LogStore>())
{
    m_converter = makeConverter(symbols, &m_values);
    // The model is borrowed from the configuration manager here, whereas a copy of the history
    // makes its own.
    m_configModel = st ? st->m_model : nullptr;
    m_iniFileManager = std::make_unique<IniFileManager>();
    updateIniFileManager();
}

// Shares the packet store and the symbol manager with the source but has managers, converter and
// value table of its own, so computing in the copy leaves the source's values alone. Since the
// store is shared, whatever changes it through one history shows in the other until m_store is
// exchanged.
LogHistoryMgr::LogHistoryMgr(const LogHistoryMgr& source)
    : LogHistoryBase(nullptr, nullptr, source.m_symbolMgr), m_store(source.m_store)
{
    m_ownRtDataMgr = std::make_unique<RTDataMgrFacade>(nullptr);
    RTDataMgrFacade* rt = m_ownRtDataMgr.get();
    m_ownInput = std::make_unique<RTDataInputVEZA>(source.m_symbolMgr, &m_values);
    rt->registerInput(m_ownInput.get());
    rt->selectInput(RTDataInputVEZA::TYPE);
    m_rtDataMgr = rt;
    m_ownStDataMgr = std::make_unique<STDataMgrFacade>();
    m_stDataMgr = m_ownStDataMgr.get();
    m_converter = makeConverter(m_symbolMgr, &m_values);
    // Set whatever the source says; enableSlider reports positions only with this flag.
    m_hasLogFile = true;
    m_logMode = source.m_logMode;
    m_logVersion = source.m_logVersion;
    m_headerHash = source.m_headerHash;
    m_logFileName = source.m_logFileName;
    // A copy has no viewers that would ask for these names, so they go straight into its table too.
    if (source.m_rtDataMgr)
        for (const auto& entry : source.m_rtDataMgr->getValueTable())
        {
            rt->registerSymbol(entry.first);
            rt->getValueTable()[entry.first] = 0.0;
        }
    if (auto* model = dynamic_cast<STDataModelSerial*>(source.m_configModel))
    {
        // A copy of the model, so configuration pages processed by this history don't alter the
        // source's. Both model pointers of the manager refer to it, and the destructor clears both
        // before the model goes.
        m_ownConfigModel = std::make_unique<STDataModelSerial>(*model);
        m_configModel = m_ownConfigModel.get();
        m_stDataMgr->setModel(m_configModel);
        m_stDataMgr->setDeviceModel(m_configModel);
    }
    m_iniFileManager = std::make_unique<IniFileManager>();
    updateIniFileManager();
}

LogHistoryMgr::~LogHistoryMgr()
{
    Logger::log(LOG_MESSAGE, "LogHistoryMgr destructor called");
    purgeCache();
    m_converter.reset();
    // A copy's own managers go before its other members, the configuration manager first: it points at
    // the model, and the live-data manager holds the copy's input.
    if (m_ownStDataMgr)
    {
        m_ownStDataMgr->setModel(nullptr);
        m_ownStDataMgr->setDeviceModel(nullptr);
    }
    m_ownStDataMgr.reset();
    m_ownRtDataMgr.reset();
    m_ownConfigModel.reset();
}

// Takes ownership and deletes the manager held before. The pointer must not be null, because the
// update that follows uses it at once.
void LogHistoryMgr::setIniFileManager(IniFileManager* manager)
{
    m_iniFileManager.reset(manager);
    updateIniFileManager();
}

void LogHistoryMgr::updateIniFileManager()
{
    // Passes raw addresses, so this has to be called again after m_store or m_configModel is
    // replaced. A model that is not an STDataModelSerial is passed as null.
    m_iniFileManager->update(&m_store->buffer, dynamic_cast<STDataModelSerial*>(m_configModel));
}

// ---- live input ----

void LogHistoryMgr::process(const VEZAPacket& packet, int record)
{
    // Stores a live packet and returns addPacket's result. Without a log writer the archive has
    // nothing to note about the packet's place.
    auto append = [&]() -> int {
        WriteLock lock(m_store->lock);
        QUORLogBuffer& buffer = m_store->buffer;
        SessionArchive& archive = m_store->archive;
        if (!archive.writer())
            return buffer.addPacket(packet);
        // Where the ECU log has the packet, for reading it back once memory has dropped it.
        const QUORLogBuffer::TimeState before = buffer.timeState();
        // Comparing the count before and after shows whether the packet became a record. Its
        // session number is the records dropped plus its place in memory: with 3000 dropped and
        // 200 in memory the new one is 3200.
        const unsigned records = buffer.getHistoryCount(LOG_CLASS_REALTIME);
        const int result = buffer.addPacket(packet);
        if (buffer.getHistoryCount(LOG_CLASS_REALTIME) > records)
            archive.noteRecord(archive.dropped() + records, packet, before);
        else
            archive.notePacket(packet, before);
        return result;
    };
    RTDataMgrFacade* rt = rtFacade(m_rtDataMgr);
    switch (packet.getType())
    {
    case VezaTypesHelper::VEZA_GET_TABLEDATA:
    case VezaTypesHelper::VEZA_GET_CONFIG_1:
    case VezaTypesHelper::VEZA_GET_CONFIG_2:
    case VezaTypesHelper::VEZA_LOG_MARKER:
        // In log mode the store already holds the log's packets, so a replayed one is only passed
        // on. The same test guards the other cases.
        if (!m_logMode)
            append();
        if (STDataMgrFacade* st = stFacade(m_stDataMgr))
            st->process(packet);
        break;
    case VezaTypesHelper::VEZA_READ_SENSORS:
    case VezaTypesHelper::VEZA_READ_MEMORY_32: {
        // The record's index in the store: for live input the one append returns, for a replayed
        // log the one passed in.
        int i = record;
        // Trimming comes before the append. Done after it, the renumbering would make the index
        // just returned point at another record.
        if (!m_logMode && !m_keepEveryRecord && getHistoryCount(LOG_CLASS_REALTIME) >= m_liveRecordLimit)
            trimLiveHistory();
        if (!m_logMode)
            i = append();
        else if (i >= 0)
            reportReplayed(static_cast<unsigned>(i));
        if (!rt)
            break;
        // The history's part of the record: its time, and its rates over the records before it.
        struct RecordValues : RTRecordValuesIF
        {
            RecordValues(LogHistoryMgr& history, int record) : history(history), record(record) {}
            void beforeDecode(DoubleHash& values) override
            {
                // Set before decoding, so the record's time is already in the table while its
                // values are worked out.
                if (record >= 0)
                    values[TimeName] = history.recordTime(record);
            }
            void afterDecode(DoubleHash& values) override
            {
                // An analysis in progress, marked by values of 0 or more, puts its own time and
                // index in place of the record's.
                if (history.m_analyzeTime >= 0)
                    values[TimeName] = history.m_analyzeTime;
                if (history.m_analyzeRTIdx >= 0)
                    values[strLogIdxPos] = history.m_analyzeRTIdx;
                // The rates compare this record with earlier ones and so need its decoded values;
                // they come last.
                history.addDiffValues(record, values);
            }
            LogHistoryMgr& history;
            const int record;
        } values(*this, i);
        rt->takeRecord(packet, &values);
        break;
    }
    case VezaTypesHelper::VEZA_READ_MEMORY:
    case VezaTypesHelper::VEZA_AIM:
        if (!m_logMode)
            append();
        // These packets go on without the helper above, so no time, index or rates are added for
        // them here.
        if (rt)
            rt->takeRecord(packet);
        break;
    case VezaTypesHelper::VEZA_RT_TIME:
        if (!m_logMode)
            append();
        break;
    case VezaTypesHelper::VEZA_MODBUS_READ:
        processModbusRead(packet);
        break;
    default:
        break;
    }
}

// Drops the oldest part of the live records and renumbers the rest from 0. The work is ordered so
// that everything needed from the old buffer is spilled, noted or copied before the buffer is
// cleared.
void LogHistoryMgr::trimLiveHistory()
{
    if (m_keepEveryRecord)
        return;
    // Called before the lock is taken, so the callback can still query the history as it was.
    if (m_beforeReplace)
        m_beforeReplace();
    unsigned long dropped = 0;
    wxString unwritable;
    {
        WriteLock lock(m_store->lock);
        QUORLogBuffer& buffer = m_store->buffer;
        const unsigned records = buffer.getHistoryCount(LOG_CLASS_REALTIME);
        // Three quarters stay: with a limit of 1000, 250 go and the next trim comes 250 records
        // later, not with each new record. The division comes first, so a limit of 1003 also gives
        // 750.
        const unsigned keep = m_liveRecordLimit / 4 * 3;
        if (records <= keep)
            return;
        const unsigned firstKept = records - keep;
        // Everything stored after the last record dropped stays: the packets stored before a record (its
        // time, a marker, a page) go with it.
        const int lastDropped = buffer.getIdxByDIdx(firstKept - 1, LOG_CLASS_REALTIME);
        if (lastDropped < 0)
            return;
        // The number of packets dropped from the front, which ends exactly behind a record;
        // spillUnlogged relies on that.
        const int cut = lastDropped + 1;
        SessionArchive& archive = m_store->archive;
        // Has to run first, as the test below asks whether the archive now holds all the records
        // about to go.
        spillUnlogged(static_cast<unsigned>(cut));
        if (archive.spillRefused() && !archive.holds(archive.dropped(), archive.dropped() + firstKept))
        {
            // The spill folder refused what no log file holds: dropped, those records would be lost and
            // handed out as none. Memory keeps every record from now on. (Without a spill folder the
            // caller has chosen to keep only what the logs hold.)
            m_keepEveryRecord = true;
            unwritable = archive.spillError();
        }
        else
        {
            // The remaining packets are gathered in a second buffer because the pages are pointers
            // into the old one, which is still being read.
            auto kept = std::make_unique<QUORLogBuffer>();
            kept->continueTimesOf(buffer);
            // The configuration the kept records were made with: the newest page of each block before
            // them.
            std::vector<VEZAPacket*> pages;
            buffer.getSTData(firstKept, pages);
            for (VEZAPacket* page : pages)
                kept->addPacket(*page);
            // The pages of the part dropped stay known (each only once), with the record they came
            // before: a record read back from the log file gets the configuration it was made with.
            unsigned recordsBefore = 0;
            int nextRecord = buffer.getIdxByDIdx(0, LOG_CLASS_REALTIME);
            for (unsigned i = 0; i < static_cast<unsigned>(cut); ++i)
            {
                // Record packets are only counted; the others go to the archive under the number
                // of the record that follows them. dropped() still has its old value here, which
                // this numbering needs.
                if (static_cast<int>(i) == nextRecord)
                    nextRecord = buffer.getIdxByDIdx(++recordsBefore, LOG_CLASS_REALTIME);
                else if (VEZAPacket* packet = buffer.getPacket(i))
                    archive.keepPage(archive.dropped() + recordsBefore, *packet);
            }
            const unsigned count = buffer.getHistoryCount(QUORLogBuffer::CLASS_ALL);
            for (unsigned i = static_cast<unsigned>(cut); i < count; ++i)
                if (VEZAPacket* packet = buffer.getPacket(i))
                    kept->addPacket(*packet);
            // Raised under the write lock together with the change, so a running filter pass
            // notices that its record numbers no longer hold.
            ++m_store->generation;
            buffer.clearBuffer();
            // The times are continued before the first packet is added, and the archive notes that
            // same state as the start of memory. The next spill replays from there, so noting it
            // later would shift the times.
            buffer.continueTimesOf(*kept);
            archive.setMemoryStart(buffer.timeState());
            const unsigned keptCount = kept->getHistoryCount(QUORLogBuffer::CLASS_ALL);
            for (unsigned i = 0; i < keptCount; ++i)
                if (VEZAPacket* packet = kept->getPacket(i))
                    buffer.addPacket(*packet);
            // Counted from what is really left. Adding it to the archive comes last because the
            // spill and the kept pages were numbered with the old total.
            dropped = records - buffer.getHistoryCount(LOG_CLASS_REALTIME);
            archive.addDropped(dropped);
        }
    }
    if (!unwritable.empty())
    {
        // Said once: the history trims no more until it is emptied or a log is loaded.
        const wxString text = "The live history now keeps every record in memory: the oldest could not be "
                              "written to a file to make room (" +
                              unwritable + ").";
        Logger::log(LOG_ERROR, text);
        UserLog::uLog(UL_WARNING, text);
        return;
    }
    Logger::logf(LOG_MESSAGE, "live history: %lu oldest records dropped from memory", dropped);
    // Every cached position and result described the packets as they were.
    forgetPositions();
    // Done without the lock: it reads the count and the time through methods that take the lock
    // themselves.
    notifyPositions();
}

// Writes the records among the first `cut` packets that no log has to the spill, with the packets
// belonging to them. The caller must hold the write lock, and `cut` must lie directly behind a
// record, or the packets after the last record would be left out.
void LogHistoryMgr::spillUnlogged(unsigned cut)
{
    QUORLogBuffer& buffer = m_store->buffer;
    SessionArchive& archive = m_store->archive;
    // The time state before each packet, as the store had it: the packets go again through a scratch
    // store that begins where memory began, emptied now and then (its times go on).
    QUORLogBuffer scratch;
    scratch.continueTimesFrom(archive.memoryStart());
    std::vector<QUORLogBuffer::TimeState> before;
    unsigned long session = archive.dropped();
    unsigned groupStart = 0;
    int nextRecord = buffer.getIdxByDIdx(0, LOG_CLASS_REALTIME);
    for (unsigned i = 0; i < cut; ++i)
    {
        VEZAPacket* packet = buffer.getPacket(i);
        // Taken before the packet is added, since the state a packet is decoded from is the one
        // preceding it.
        before.push_back(scratch.timeState());
        if (packet)
            scratch.addPacket(*packet);
        if (static_cast<int>(i) != nextRecord)
            continue;
        // A whole group: the record and the packets stored since the one before it.
        if (!archive.logged(session))
            for (unsigned k = groupStart; k <= i; ++k)
                if (VEZAPacket* member = buffer.getPacket(k))
                    archive.spill(*member, k == i ? static_cast<long>(session) : -1L, before[k - groupStart]);
        ++session;
        groupStart = i + 1;
        before.clear();
        // Turns the session number back into a place in memory, which starts at the number of
        // records dropped.
        nextRecord =
            buffer.getIdxByDIdx(static_cast<unsigned>(session - archive.dropped()), LOG_CLASS_REALTIME);
        // Keeps the scratch store small over a long range. Carrying the state across means the
        // times go on as if nothing had been emptied.
        if (scratch.getHistoryCount(QUORLogBuffer::CLASS_ALL) >= 4096)
        {
            const QUORLogBuffer::TimeState state = scratch.timeState();
            scratch.emptyKeepingMemory();
            scratch.continueTimesFrom(state);
        }
    }
    archive.finishSpill();
}

// Drops everything remembered by record or packet index. It is needed whenever the store is
// exchanged or renumbered, since the same index then means another packet.
void LogHistoryMgr::forgetPositions()
{
    purgeCache();
    m_gpsDistances.clear();
    m_gpsDistancesDone = false;
    forgetRunningItems();
    m_lastGPSPacket = -1;
    m_lastSTIdx = -1;
    m_lastModelSTIdx = -1;
    m_lastPosition = -1;
    m_handCoded.reset();
    m_handCodedReady = false;
}

unsigned long LogHistoryMgr::getDroppedLiveRecords() const
{
    ReadLock lock(m_store->lock);
    return m_store->archive.dropped();
}

unsigned long LogHistoryMgr::getFirstReadableRecord() const
{
    ReadLock lock(m_store->lock);
    return m_store->archive.firstReadable();
}

void LogHistoryMgr::setSessionLogWriter(VEZAFileLogger* writer)
{
    WriteLock lock(m_store->lock);
    m_store->archive.setWriter(writer);
}

void LogHistoryMgr::setSpillFolder(const wxString& folder)
{
    WriteLock lock(m_store->lock);
    m_store->archive.setSpillFolder(folder);
}

wxString LogHistoryMgr::whyOlderUnreadable() const
{
    ReadLock lock(m_store->lock);
    const SessionArchive& archive = m_store->archive;
    const unsigned long first = archive.firstReadable();
    // With 0 as the first readable record nothing is missing, and the test also keeps the unsigned
    // subtraction from wrapping.
    return first == 0 ? wxString() : archive.whyNotReadable(first - 1);
}

// Hands the dropped packets from record `from` onward to `sink` and returns the record reached.
// The end is fixed at the start, so records dropped from memory during the copy are not included.
unsigned long LogHistoryMgr::copyOlderPackets(unsigned long from,
                                              const std::function<bool(const VEZAPacket&)>& sink,
                                              wxString* why)
{
    unsigned long end = 0;
    {
        ReadLock lock(m_store->lock);
        end = m_store->archive.dropped();
    }
    unsigned long next = from;
    std::vector<VEZAPacket> chunk;
    while (next < end)
    {
        // A chunk at a time under the lock, handed on without it: the live input goes on meanwhile.
        chunk.clear();
        wxString reason;
        unsigned long reached;
        {
            ReadLock lock(m_store->lock);
            reached = m_store->archive.copy(
                next, end,
                [&chunk](const VEZAPacket& packet) {
                    // Copied by value, because the packets are used after the lock has been
                    // released.
                    chunk.push_back(packet);
                    return true;
                },
                reason);
        }
        for (const VEZAPacket& packet : chunk)
            if (!sink(packet))
            {
                if (why)
                    *why = "the packets could not be written";
                return next;
            }
        // Stops on a stated reason and also when no record was gained, which would otherwise
        // repeat the same request without end.
        if (reached <= next || !reason.empty())
        {
            if (why)
                *why = reason;
            return reached;
        }
        next = reached;
    }
    return next;
}

// Adds one set per requested record to `out`, in the order asked for; the caller owns them. A
// record that can't be read gets an empty set, and `why` keeps the first reason met.
void LogHistoryMgr::readOlder(const std::vector<unsigned long>& records, DoubleHashArray& out, wxString* why)
{
    // A reader of its own: this history's names and configuration model over a store of the records read.
    LogHistoryMgr reader(*this);
    reader.m_logMode = true;
    // Positions sorted by record number, so the reading moves forward while results return to
    // their places: records 50, 10, 30 give the order 1, 2, 0.
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return records[a] < records[b]; });
    std::vector<DoubleHash*> sets(records.size(), nullptr);
    // One store for every run read, its memory kept from one to the next.
    auto store = std::make_shared<LogStore>();
    // Held over all the reading, so no trim can move the archive meanwhile. The reader's queries
    // below lock its own store, not this one.
    ReadLock lock(m_store->lock);
    const SessionArchive& archive = m_store->archive;
    for (size_t i = 0; i < order.size();)
    {
        const unsigned long first = records[order[i]];
        const wxString unreadable = archive.whyNotReadable(first);
        if (!unreadable.empty())
        {
            if (why && why->empty())
                *why = unreadable;
            ++i;
            continue;
        }
        // A run of records close to each other is read at once; far apart ones each alone, so a screen
        // of records spread over hours reads a little at each, not the hours between.
        size_t end = i + 1;
        // A run goes on while the next record has been dropped from memory, is near the one before
        // and keeps the whole within half a chunk. The numbers are sorted, so the differences
        // can't wrap, and duplicates join with a gap of 0.
        while (end < order.size() && records[order[end]] < archive.dropped() &&
               records[order[end]] - records[order[end - 1]] <= SessionArchive::CheckpointEvery &&
               records[order[end]] - first < SessionArchive::ReadChunkLimit / 2)
            ++end;
        ++store->generation;
        unsigned long loadedFrom = 0;
        wxString reason;
        if (!archive.load(first, records[order[end - 1]], store->buffer, loadedFrom, reason))
        {
            if (why && why->empty())
                *why = reason;
            // The whole run is given up; its places stay null and are filled with empty sets at
            // the end.
            i = end;
            continue;
        }
        reader.m_store = store;
        reader.forgetPositions();
        reader.updateIniFileManager();
        const unsigned loaded = store->buffer.getHistoryCount(LOG_CLASS_REALTIME);
        IntArray wanted;
        std::vector<size_t> places;
        // Records past the end of what was loaded (another file has them) are read next.
        size_t past = end;
        for (size_t k = i; k < end; ++k)
        {
            const unsigned long record = records[order[k]];
            // With loadedFrom 900 and 200 records loaded, 900 to 1099 are covered: record 1050 is
            // read as index 150, while 1100 moves `past` back for the next round.
            if (record < loadedFrom || record - loadedFrom >= loaded)
            {
                past = std::min(past, k);
                continue;
            }
            wanted.push_back(static_cast<int>(record - loadedFrom));
            places.push_back(order[k]);
        }
        DoubleHashArray fetched;
        // The cache is bypassed, since indexes in this store mean other records with each run.
        reader.getHistory(wanted, fetched, false);
        // The index in each set is replaced by the session number, because the one within the
        // loaded chunk means nothing to the caller.
        for (size_t k = 0; k < places.size() && k < fetched.size(); ++k)
        {
            (*fetched[k])[strLogIdxPos] = static_cast<double>(records[places[k]]);
            sets[places[k]] = fetched[k];
        }
        // If even the run's first record was not loaded, the run is skipped as a whole, so the
        // loop moves on in any case.
        i = past > i ? past : end;
    }
    lock.unlock();
    // Lets the reader go of the last store read, and the two calls below bring its caches and ini
    // manager in line with the empty one.
    reader.m_store = std::make_shared<LogStore>();
    reader.forgetPositions();
    reader.updateIniFileManager();
    for (DoubleHash*& set : sets)
    {
        if (!set)
        {
            set = new DoubleHash();
            if (why && why->empty())
                *why = "not read";
        }
        out.Add(set);
    }
}

void LogHistoryMgr::processModbusRead(const VEZAPacket& packet)
{
    // The first byte is read below, so an empty packet has to leave here.
    if (packet.size() == 0)
        return;
    if (!m_logMode)
    {
        WriteLock lock(m_store->lock);
        m_store->buffer.addPacket(packet);
    }
    // The first byte decides the receiver: the realtime page goes to the live-data manager, any
    // other page to the configuration manager.
    if (packet.data()[0] == ModbusConfigHelper::getRealTimePageNo())
    {
        if (RTDataMgrFacade* rt = rtFacade(m_rtDataMgr))
            rt->takeRecord(packet);
    }
    else if (STDataMgrFacade* st = stFacade(m_stDataMgr))
    {
        st->process(packet);
    }
}

// ---- loading and emptying ----

void LogHistoryMgr::setReadThreads(unsigned threads)
{
    WriteLock lock(m_store->lock);
    m_store->buffer.setReadThreads(threads);
}

// Replaces the store's content with a log file and switches to log mode. The switch also takes
// place when loading fails; the return value alone tells the two apart.
bool LogHistoryMgr::loadHistoryFromLog(const wxString& path)
{
    if (m_beforeReplace)
        m_beforeReplace();
    purgeCache();
    if (RTDataMgrFacade* rt = rtFacade(m_rtDataMgr))
        rt->reset();
    bool loaded;
    {
        WriteLock lock(m_store->lock);
        // Raised before the buffer changes and under the same lock, so a filter pass over the old
        // records ends.
        ++m_store->generation;
        m_headerHash.clear();
        loaded = m_store->buffer.loadLogFromFile(path, m_headerHash, m_logVersion);
    }
    m_logMode = true;
    {
        // The archive describes the live session's dropped records, which have no place beside a
        // log.
        WriteLock lock(m_store->lock);
        m_store->archive.clear();
    }
    m_keepEveryRecord = false;
    m_logFileName = path;
    m_hasLogFile = true;
    m_lastSTIdx = -1;
    m_lastModelSTIdx = -1;
    m_lastGPSPacket = -1;
    notifyPositions();
    m_gpsDistances.clear();
    m_gpsDistancesDone = false;
    forgetRunningItems();
    // The first record becomes the one refreshLastPosition shows, whereas an emptied history has
    // -1 for none.
    m_lastPosition = 0;
    return loaded;
}

void LogHistoryMgr::notifyPositions()
{
    // Reports the last index and its time. An empty history gives -1 for the index and the text
    // -1.00, as recordTime answers -1.0 for a negative record.
    const int count = static_cast<int>(getHistoryCount(LOG_CLASS_REALTIME));
    notifyObservers(-1, count - 1);
    notifyObservers(wxString::Format("%.2f", recordTime(count - 1)));
}

// Drops packets, archive and log name and returns to live input; a packet delay and the decision
// to keep every record are cancelled too.
void LogHistoryMgr::emptyHistory()
{
    if (m_beforeReplace)
        m_beforeReplace();
    {
        WriteLock lock(m_store->lock);
        ++m_store->generation;
        m_store->buffer.clearBuffer();
        m_store->archive.clear();
    }
    m_keepEveryRecord = false;
    // A new converter, so nothing the old one worked out from the dropped packets carries over.
    m_converter = makeConverter(m_symbolMgr, &m_values);
    m_logMode = false;
    m_logFileName = "";
    m_hasLogFile = false;
    m_lastGPSPacket = -1;
    m_packetDelay = 0;
    m_lastPosition = -1;
    // The same pair that enableSlider sends to switch the slider off.
    notifyObservers(-2, 0);
    m_lastSTIdx = -1;
    m_lastModelSTIdx = -1;
    // The cached records and distances described the packets just dropped.
    purgeCache();
    m_gpsDistances.clear();
    m_gpsDistancesDone = false;
    forgetRunningItems();
}

// Forgets what was derived from the packets, along with the file name. The packets themselves and
// the log mode stay, unlike in emptyHistory.
void LogHistoryMgr::clear()
{
    m_gpsDistances.clear();
    m_gpsDistancesDone = false;
    forgetRunningItems();
    m_analyzeRTIdx = -1;
    m_analyzeTime = -1.0;
    m_lastPosition = -1;
    m_lastSTIdx = -1;
    m_lastModelSTIdx = -1;
    m_logFileName = "";
    purgeCache();
}

void LogHistoryMgr::reset()
{
    // Clears the computed values and makes the model due again; cached records and the current
    // position are kept.
    m_values.clear();
    forgetRunningItems();
    m_lastModelSTIdx = -1;
}

void LogHistoryMgr::purgeCache()
{
    // The cache owns its sets. The order list names the same records, so the two must be emptied
    // together.
    for (auto& entry : m_recordCache)
        delete entry.second;
    m_recordCache.clear();
    m_cacheOrder.clear();
}

// ---- packet and position queries ----

VEZAPacket* LogHistoryMgr::getPacket(unsigned packetIdx)
{
    // The lock covers the lookup but not the use of the pointer. The packet belongs to the store
    // and goes when that is trimmed, loaded or emptied; copyPacket is the way for other threads.
    ReadLock lock(m_store->lock);
    return m_store->buffer.getPacket(packetIdx);
}

void LogHistoryMgr::getPacket(unsigned packetIdx, VEZAPacketProcesser* processor)
{
    processor->processVEZA(getPacket(packetIdx));
}

void LogHistoryMgr::getPacketByType(unsigned n, VEZAPacketProcesser* processor, unsigned packetClass)
{
    VEZAPacket* packet;
    {
        ReadLock lock(m_store->lock);
        packet = m_store->buffer.getPacketByType(n, packetClass);
    }
    // Called after the lock is released, so the processor may query the history. It is also called
    // when no packet was found.
    processor->processVEZA(packet);
}

unsigned LogHistoryMgr::getHistoryCount(unsigned classMask)
{
    ReadLock lock(m_store->lock);
    return m_store->buffer.getHistoryCount(classMask);
}

void LogHistoryMgr::getSTData(unsigned record, std::vector<VEZAPacket*>& out)
{
    ReadLock lock(m_store->lock);
    m_store->buffer.getSTData(record, out);
}

int LogHistoryMgr::getIdxByRTIdx(unsigned record)
{
    ReadLock lock(m_store->lock);
    return m_store->buffer.getIdxByDIdx(record, LOG_CLASS_REALTIME);
}

int LogHistoryMgr::findRTidxByIdx(unsigned packetIdx, unsigned)
{
    ReadLock lock(m_store->lock);
    return m_store->buffer.findRTidxByIdx(packetIdx, 0);
}

// Answers -1.0 for a record that does not exist. It takes the lock itself, so code already holding
// it must not call this.
double LogHistoryMgr::recordTime(int record) const
{
    if (record < 0)
        return -1.0;
    ReadLock lock(m_store->lock);
    if (static_cast<unsigned>(record) >= m_store->buffer.getHistoryCount(LOG_CLASS_REALTIME))
        return -1.0;
    return m_store->buffer.getPacketTime(record);
}

bool LogHistoryMgr::recordPacketCopy(int record, VEZAPacket& out) const
{
    if (record < 0)
        return false;
    ReadLock lock(m_store->lock);
    VEZAPacket* packet = m_store->buffer.getPacketByType(record, LOG_CLASS_REALTIME);
    if (!packet)
        return false;
    // The copy is made under the lock, so the caller's packet stays whole if the store is trimmed
    // afterwards.
    out = *packet;
    return true;
}

int LogHistoryMgr::configPosition(unsigned record) const
{
    ReadLock lock(m_store->lock);
    return m_store->buffer.getSTIndexByRTIdx(record);
}

namespace {
/// The replay pause after a packet, and the record it belongs to (-1 when none).
struct Pause
{
    // Stands when there is no packet or it is not a sensor record; sensor records start from 80
    // instead.
    int ms = 5;
    int record = -1;
    double t0 = -1.0;
    bool timeDue = false;
};

// Reads the buffer without locking, so the caller must hold the store's lock.
Pause replayPause(QUORLogBuffer& buffer, unsigned packetIdx, const VEZAPacket* packet)
{
    Pause pause;
    if (!packet || packet->getType() == VezaTypesHelper::VEZA_EEPROM_DATA)
        return pause;
    if (packet->getType() != VezaTypesHelper::VEZA_READ_SENSORS)
        return pause;
    const int sub = packet->getSubType();
    pause.ms = 80;
    if (sub < 1 || sub > 3)
        return pause;
    const int k = buffer.findRTidxByIdx(packetIdx, 0);
    pause.record = k;
    if (k < 0)
        return pause;
    const unsigned count = buffer.getHistoryCount(LOG_CLASS_REALTIME);
    // The pause is the time to the next record, so the last record has none and keeps the 80 ms.
    const double t1 = static_cast<unsigned>(k) + 1 < count ? buffer.getPacketTime(k + 1) : -1.0;
    if (t1 < 0)
        return pause;
    pause.t0 = buffer.getPacketTime(k);
    // A time stamp that goes backwards or jumps hours ahead would give a sleep of nothing or of hours.
    const double ms = (t1 - pause.t0) * 1000;
    // A gap of 0.0625 s gives 62 ms, the fraction being cut off, as long as that is under the
    // maximum.
    pause.ms = ms < 0                                 ? 0
               : ms > LogHistoryMgr::MaxReplayPauseMs ? LogHistoryMgr::MaxReplayPauseMs
                                                      : static_cast<int>(ms);
    pause.timeDue = pause.t0 > 0;
    return pause;
}
} // namespace

int LogHistoryMgr::getPacket(unsigned packetIdx, VEZAPacket** out)
{
    Pause pause;
    unsigned count;
    {
        ReadLock lock(m_store->lock);
        VEZAPacket* packet = m_store->buffer.getPacket(packetIdx);
        // Packets of this type are given out as null, just as if there were none at this index.
        if (packet && packet->getType() == VezaTypesHelper::VEZA_EEPROM_DATA)
            packet = nullptr;
        *out = packet;
        pause = replayPause(m_store->buffer, packetIdx, packet);
        count = m_store->buffer.getHistoryCount(LOG_CLASS_REALTIME);
    }
    // Observers are told after the lock is released, since their handlers may read the history
    // again.
    if (pause.record >= 0)
    {
        notifyObservers(pause.record, static_cast<int>(count));
        if (pause.timeDue)
            notifyObservers(static_cast<int>(pause.t0), this);
    }
    return pause.ms;
}

void LogHistoryMgr::reportReplayed(unsigned record)
{
    // The replay's record reaches the position slider (and any other observer) as a refresh would report it.
    const unsigned count = getHistoryCount(LOG_CLASS_REALTIME);
    notifyObservers(static_cast<int>(record), static_cast<int>(count));
    // Reported in whole seconds, the fraction cut off.
    notifyObservers(static_cast<int>(std::trunc(recordTime(record))), this);
}

// Gives the same pause as getPacket but tells no observers, which suits callers outside the GUI
// thread.
int LogHistoryMgr::copyPacket(unsigned packetIdx, VEZAPacket& out)
{
    ReadLock lock(m_store->lock);
    VEZAPacket* packet = m_store->buffer.getPacket(packetIdx);
    if (!packet || packet->getType() == VezaTypesHelper::VEZA_EEPROM_DATA)
        return -1;
    out = *packet;
    return replayPause(m_store->buffer, packetIdx, packet).ms;
}

// Finds the record closest in time to `delayMs` after the given one, or before it when negative,
// and -1 when the scan finds none that reaches that time. It walks record by record and relies on
// rising times.
int LogHistoryMgr::findPacketByDelay(unsigned record, long delayMs)
{
    const unsigned count = getHistoryCount(LOG_CLASS_REALTIME);
    if (delayMs == 0)
        return static_cast<int>(record);
    if (record >= count)
        return -1;
    const double target = recordTime(record) + delayMs / 1000.0;
    // Begins with the record's own distance, so the record itself is the answer when its neighbour
    // lies further from the target.
    float previous = std::fabs(static_cast<float>(target - recordTime(record)));
    if (delayMs > 0)
    {
        for (unsigned k = record + 1; k < count; ++k)
        {
            const double t = recordTime(k);
            const float distance = std::fabs(static_cast<float>(t - target));
            // With times 10.0, 10.4 and 10.9 and a delay of 500 ms the target is 10.5. Record 2 is
            // the first to reach it, but 0.4 away against 0.1, so record 1 is returned. On a tie
            // the later record wins.
            if (t >= target)
                return distance <= previous ? static_cast<int>(k) : static_cast<int>(k) - 1;
            previous = distance;
        }
        return -1;
    }
    for (int k = static_cast<int>(record) - 1; k > 0; --k)
    {
        const double t = recordTime(k);
        const float distance = std::fabs(static_cast<float>(t - target));
        // Walking backwards, k + 1 is the record looked at before. A tie again goes to the later
        // one.
        if (t <= target)
            return distance < previous ? k : k + 1;
        previous = distance;
    }
    return -1;
}

// Lists the records that markers, or configuration packets for kind 2, come before.
void LogHistoryMgr::getMarkers(IntArray& out, unsigned char kind)
{
    out.Clear();
    const unsigned packetClass = kind == 2 ? LOG_CLASS_CONFIG : LOG_CLASS_MARKER;
    ReadLock lock(m_store->lock);
    QUORLogBuffer& buffer = m_store->buffer;
    const unsigned markers = buffer.getHistoryCount(packetClass);
    const int records = static_cast<int>(buffer.getHistoryCount(LOG_CLASS_REALTIME));
    for (unsigned n = 0; n < markers; ++n)
    {
        const int index = buffer.getIdxByDIdx(n, packetClass);
        const int record = buffer.getNextRTidxByIdx(index);
        // A packet with no record after it is left out, and several packets before the same record
        // give one entry.
        if (record >= 0 && record < records && out.Index(record) == wxNOT_FOUND)
            out.Add(record);
    }
}

// ---- slider and observers ----

void LogHistoryMgr::notify(int position)
{
    // With a log the position is a record index; with live input it is a percentage, so 50 of 400
    // records means record 200.
    if (m_logMode)
    {
        refresh(static_cast<unsigned>(position), false);
        return;
    }
    const unsigned count = getHistoryCount(LOG_CLASS_REALTIME);
    refresh(static_cast<unsigned>(static_cast<int>(position / 100.0 * count)), false);
}

void LogHistoryMgr::refreshLastPosition()
{
    if (m_lastPosition >= 0)
        refresh(m_lastPosition, false);
}

void LogHistoryMgr::enableSlider(bool enable)
{
    if (enable && m_hasLogFile)
        notifyPositions();
    else
        notifyObservers(-2, 0);
}

// ---- GPS ----

bool LogHistoryMgr::hasGPSdata()
{
    return getHistoryCount(LOG_CLASS_GPS) > 0;
}

void LogHistoryMgr::getGPSData(DoubleHashArray& out)
{
    // Packets are copied together with the record that follows them, so the conversion and the
    // recordTime calls below run without the lock, which recordTime takes itself.
    std::vector<std::pair<VEZAPacket, int>> fixes;
    {
        ReadLock lock(m_store->lock);
        QUORLogBuffer& buffer = m_store->buffer;
        const unsigned count = buffer.getHistoryCount(LOG_CLASS_GPS);
        for (unsigned n = 0; n < count; ++n)
        {
            VEZAPacket* packet = buffer.getPacketByType(n, LOG_CLASS_GPS);
            if (packet)
                fixes.emplace_back(*packet, buffer.getNextRTidxByIdx(buffer.getIdxByDIdx(n, LOG_CLASS_GPS)));
        }
    }
    // Without fixes `out` is left as it was, not cleared.
    if (fixes.empty())
        return;
    out.Clear();
    // One converter for the whole series, so the distance runs on from fix to fix.
    VEZA2GPSConverter converter;
    for (auto& [packet, next] : fixes)
    {
        const size_t before = converter.getData().size();
        converter.processVEZA(&packet);
        const GPSDataA track = converter.getData();
        // A packet that added no point to the track gives no set. Without this test the previous
        // fix would be entered twice.
        if (track.size() == before)
            continue;
        const GPSData& fix = track.back();
        // The fix is tied to the record before it, next - 1. A fix ahead of the first record gets
        // index -1 and time -1.0. The caller owns the sets.
        auto* set = new DoubleHash;
        (*set)["latitudeDec"] = fix.latitude;
        (*set)["longitudeDec"] = fix.longitude;
        (*set)["gpsSpeed"] = fix.speed;
        (*set)[DistanceName] = fix.distance;
        (*set)[strLogIdxPos] = next - 1;
        (*set)[TimeName] = recordTime(next - 1);
        out.Add(set);
    }
}

// Appends one running distance per fix, so the list has to be empty beforehand; the places that
// reset the done flag clear it too.
void LogHistoryMgr::calcgpsdist()
{
    if (hasGPSdata())
    {
        DoubleHashArray sets;
        getGPSData(sets);
        for (DoubleHash* set : sets)
        {
            m_gpsDistances.push_back((*set)[DistanceName]);
            delete set;
        }
    }
    // Set without GPS data as well, so an empty list counts as worked out.
    m_gpsDistancesDone = true;
}
