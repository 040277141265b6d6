// Showing a record and recomputing any record: configuration in force, decoding, references to other
// records and the derived rates; the whole-log pass.
#include "loghistory/LogHistoryMgr.h"

#include "common/Logger.h"
#include "common/RPNHelper.h"
#include "common/RPNParser.h"
#include "compiled/IniFileBase.h"
#include "data/RT2ViewerConverter.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"

#include <cmath>
#include <mutex>
#include <shared_mutex>

namespace {
using ReadLock = std::shared_lock<std::shared_mutex>;
// Smallest time distance, in the unit recordTime gives, at which an earlier record is used for a
// rate. It also stands as dt when no earlier record is looked at.
constexpr double kDiffThreshold = 0.2;

VEZAPacket markerPacket(unsigned char payload)
{
    return VEZAPacket(0, VezaTypesHelper::VEZA_LOG_MARKER, 1, &payload, 0);
}
} // namespace

// Pushes the record through the attached managers, then puts derived and running values over the
// result in the value table. A record without a realtime packet ends the call early: its
// configuration has been sent by then, but no one is notified and m_lastPosition stays.
void LogHistoryMgr::refresh(unsigned record, bool notifyObs)
{
    if (!m_gpsDistancesDone)
        calcgpsdist();
    const int c = configPosition(record);
    if (c != m_lastSTIdx)
    {
        std::vector<VEZAPacket> pages;
        {
            // The buffer hands out pointers to its own packets, so they are copied under the read
            // lock and processed after its release.
            std::vector<VEZAPacket*> found;
            ReadLock lock(m_store->lock);
            m_store->buffer.getSTData(record, found);
            for (VEZAPacket* p : found)
                pages.push_back(*p);
        }
        STDataMgrFacade* st = dynamic_cast<STDataMgrFacade*>(m_stDataMgr);
        if (!pages.empty() && st)
        {
            // The manager holds its viewers back between the two markers.
            st->process(markerPacket(2));
            for (const VEZAPacket& p : pages)
                st->process(p);
            st->process(markerPacket(3));
        }
        // Remembered even when no pages were found, so further records of the same configuration
        // don't search again.
        m_lastSTIdx = c;
    }
    VEZAPacket packet;
    VEZAPacket fix;
    int fixIdx = -1;
    bool hasFix = false;
    {
        ReadLock lock(m_store->lock);
        QUORLogBuffer& buffer = m_store->buffer;
        m_currentPacketIdx = buffer.getIdxByDIdx(record, LOG_CLASS_REALTIME);
        VEZAPacket* p = buffer.getPacketByType(record, LOG_CLASS_REALTIME);
        if (!p)
            return;
        packet = *p;
        if (VEZAPacket* g = buffer.getGPSData(record, &fixIdx))
        {
            fix = *g;
            hasFix = true;
        }
    }
    RTDataMgrFacade* rt = dynamic_cast<RTDataMgrFacade*>(m_rtDataMgr);
    if (!rt)
        return;
    DoubleHash& table = rt->getValueTable();
    // Called after process, so that the distance worked out beforehand is what stays in the table.
    // Without a fix the index remains -1 and the old distance is kept.
    auto setDistance = [&] {
        if (fixIdx >= 0 && static_cast<size_t>(fixIdx) < m_gpsDistances.size())
            table[DistanceName] = m_gpsDistances[fixIdx];
    };
    const int type = packet.getType();
    const int sub = packet.getSubType();
    if (type == VezaTypesHelper::VEZA_READ_MEMORY)
    {
        rt->process(packet);
    }
    else if (type == VezaTypesHelper::VEZA_READ_MEMORY_32 ||
             (type == VezaTypesHelper::VEZA_READ_SENSORS && ((sub >= 1 && sub <= 3) || sub == 65)))
    {
        rt->process(packet);
        setDistance();
        // Needs the packet processed first: the rates are taken from the rpm, throttle and map now
        // in the table.
        addDiffValues(static_cast<int>(record), table);
    }
    // Several records can share one fix. If records 10 to 12 all have fix 3, stepping through them
    // processes it once, at record 10.
    if (hasFix && fixIdx != m_lastGPSPacket)
    {
        rt->process(fix);
        setDistance();
        m_lastGPSPacket = fixIdx;
    }
    if (planRunningItems())
    {
        // The state after processing is the fallback: a running item that can't be computed at
        // this record keeps the value it has here.
        const DoubleHash before = table;
        applyRunningItems(record, table, before);
    }
    // Viewers are told only after the running items are in place, so they don't draw the values
    // these replace.
    rt->notifyViewers();
    if (notifyObs)
    {
        notifyObservers(static_cast<int>(record), static_cast<int>(getHistoryCount(LOG_CLASS_REALTIME)));
        notifyObservers(static_cast<int>(recordTime(record)), this);
    }
    m_lastPosition = static_cast<int>(record);
}

void LogHistoryMgr::calculateModelAtIdx(unsigned record, DoubleHash& values)
{
    calculateModel(record, values, false);
}

void LogHistoryMgr::addIndexedReferences(unsigned record, DoubleHash& values, bool bulk)
{
    if (!m_symbolMgr)
        return;
    // Names are collected before any reference is resolved, because resolving adds entries to the
    // very table this loop walks.
    const auto makePlan = [this, &values](std::vector<std::pair<wxString, Int2ArrayStringHash>>& out) {
        out.clear();
        for (const auto& entry : values)
        {
            Symbol* symbol = m_symbolMgr->getSymbol(entry.first);
            if (!symbol || !symbol->m_expr.Contains("["))
                continue;
            RPNParser parser;
            out.emplace_back(entry.first, parser.getPVariables(symbol->m_expr));
        }
    };
    std::vector<std::pair<wxString, Int2ArrayStringHash>> local;
    const std::vector<std::pair<wxString, Int2ArrayStringHash>>* planned = &local;
    if (bulk)
    {
        // The kept plan is reused while the same table comes back with the same number of entries.
        // Nested calls pass bulk as false and build a local plan, so they can't replace the list
        // being walked below.
        if (m_indexedPlan.values != &values || m_indexedPlan.size != values.size())
        {
            makePlan(m_indexedPlan.names);
            m_indexedPlan.values = &values;
        }
        planned = &m_indexedPlan.names;
    }
    else
        makePlan(local);
    const auto& plan = *planned;
    const int count = static_cast<int>(getHistoryCount(LOG_CLASS_REALTIME));
    for (const auto& named : plan)
    {
        const wxString& name = named.first;
        // A reference chain that comes back to a name being resolved would never end: that name is
        // then computed without its references to other records.
        if (m_resolving.count({0, name}))
        {
            Logger::logf(LOG_WARNING, "LogHistoryMgr: cyclic record reference through \"%s\"", name);
            continue;
        }
        // The set holds the path being resolved, not all names seen. If an item a reads a[-1],
        // record 10 asks record 9 for a; the nested call finds a in the set and computes it
        // without going on to record 8.
        m_resolving.insert({0, name});
        for (const auto& group : named.second)
        {
            const int k = group.first;
            // Offset 0 is the record itself, whose values come from its own conversion.
            if (k == 0)
                continue;
            const wxString suffix = wxString::Format("[%d]", k);
            const long target = static_cast<long>(record) + k;
            DoubleHash temp;
            // The nested call looks up references and running items only for names present in the
            // table, so the wanted names must be entered first. For rpm[-1] at record 10, temp
            // asks record 9 for rpm, and the result is stored under "rpm[-1]".
            for (const wxString& n : group.second)
                temp[n] = 0.0;
            temp[TimeName] = 0.0;
            // A record outside the log has no values: 0, as a record without a packet gives.
            if (target >= 0 && target < count)
                calculateModel(static_cast<unsigned>(target), temp, false);
            for (const wxString& n : group.second)
                values[n + suffix] = temp[n];
            values[TimeName + suffix] = temp[TimeName];
        }
        m_resolving.erase({0, name});
    }
    // The references just added grow the set; the plan holds for it as it now is.
    if (bulk)
        m_indexedPlan.size = values.size();
}

// Fills the table for one record without touching the shown position. References are resolved
// first, since formulas read them as plain entries during conversion.
void LogHistoryMgr::calculateModel(unsigned record, DoubleHash& values, bool bulk)
{
    if (!m_gpsDistancesDone)
        calcgpsdist();
    // Taken before anything is converted, so a running item that can't be computed goes back to
    // the value the caller passed in.
    const DoubleHash before = runningItemsOf(values);
    addIndexedReferences(record, values, bulk);
    // Must follow the references: resolving them can load another record's configuration into the
    // model and change m_lastModelSTIdx.
    const int c = configPosition(record);
    if (c != m_lastModelSTIdx)
    {
        updateConfigModel(record);
        updateViewerModelWithConfig();
        m_lastModelSTIdx = c;
    }
    VEZAPacket packet;
    VEZAPacket fix;
    bool hasPacket = false;
    bool hasFix = false;
    int fixIdx = -1;
    std::vector<VEZAPacket> reads;
    {
        ReadLock lock(m_store->lock);
        QUORLogBuffer& buffer = m_store->buffer;
        if (VEZAPacket* p = buffer.getPacketByType(record, LOG_CLASS_REALTIME))
        {
            packet = *p;
            hasPacket = true;
        }
        if (VEZAPacket* g = buffer.getGPSData(record, &fixIdx))
        {
            fix = *g;
            hasFix = true;
        }
        for (VEZAPacket* r : buffer.getSRAMReadPackets(static_cast<int>(record)))
            reads.push_back(*r);
    }
    // A record before the log's first fix has no GPS data: what is computed from it keeps its value, as
    // the compiled description keeps it, instead of a position or a height made from zeros.
    struct GpsFixOfRecord
    {
        RT2ViewerConverter& converter;
        // Restores the flag on each way out, including the early return for a missing packet. A
        // nested call restores it too, which is why this record's flag is set only after its
        // references are done.
        ~GpsFixOfRecord() { converter.setGpsFix(true); }
    } fixOfRecord{*m_converter};
    m_converter->setGpsFix(hasFix);
    for (const VEZAPacket& r : reads)
        m_converter->convert(r, values);
    // Configuration and memory reads have been applied by now, but time, log index and rates are
    // left as the caller had them.
    if (!hasPacket)
    {
        Logger::log(LOG_MESSAGE, "Packet NULL!");
        return;
    }
    values[TimeName] = recordTime(record);
    values[strLogIdxPos] = record;
    if (hasFix)
        m_converter->convert(fix, values);
    if (bulk)
    {
        m_converter->convertInBulkOperation(packet, values);
        addDiffValuesInBulkOperation(static_cast<int>(record), values);
    }
    else
    {
        m_converter->convert(packet, values);
        addDiffValues(static_cast<int>(record), values);
    }
    if (fixIdx > 0 && static_cast<size_t>(fixIdx) < m_gpsDistances.size())
        values[DistanceName] = m_gpsDistances[fixIdx];
    // An empty set means the table asks for no running item, so the pass over the log need not be
    // fed.
    if (!before.empty())
        applyRunningItems(record, values, before);
}

// Feeds the model used for recomputing, with its own remembered index, apart from the manager that
// refresh feeds.
void LogHistoryMgr::updateConfigModel(unsigned record)
{
    if (!m_configModel)
        return;
    std::vector<VEZAPacket> pages;
    {
        std::vector<VEZAPacket*> found;
        ReadLock lock(m_store->lock);
        m_store->buffer.getSTData(record, found);
        for (VEZAPacket* p : found)
            pages.push_back(*p);
    }
    for (const VEZAPacket& p : pages)
        m_configModel->process(p, nullptr);
}

// Copies the configuration values in use into m_values, from which planRunningItems also takes its
// variables.
void LogHistoryMgr::updateViewerModelWithConfig()
{
    if (!m_symbolMgr || !m_configModel)
        return;
    for (const auto& entry : m_symbolMgr->getUsedStaticAndBit())
        if (entry.second)
            m_values[entry.first] = m_configModel->getViewerData(*entry.second, 0, 0);
}

void LogHistoryMgr::initST()
{
    // Updates only write names in use, so names no longer used would linger without this.
    m_values.clear();
    if (m_symbolMgr)
        RPNHelper::setUsedStatic(*m_symbolMgr);
}

void LogHistoryMgr::addDiffValuesInBulkOperation(int record, DoubleHash& values)
{
    // With no derived symbol in use, the search back through the log is saved for each record.
    if (m_usedVirtualSymbols.IsEmpty())
        return;
    fillDiffValues(record, values);
}

void LogHistoryMgr::addDiffValues(int record, DoubleHash& values)
{
    fillDiffValues(record, values);
}

// Compares the record with the nearest earlier one at least the threshold away. With rpm 3000 at
// time 10.0, a record at 9.9 is too close; one at 9.7 with rpm 2700 gives dt 0.3, drpm 300 and
// calc_drpmdt 1000.
void LogHistoryMgr::fillDiffValues(int record, DoubleHash& values)
{
    if (m_logMode && record < 0)
    {
        // Here the time already in the table is used; only the other branch writes time and index.
        record = findRTidxByIdx(static_cast<unsigned>(m_currentPacketIdx.load()), 0);
    }
    else
    {
        values[strLogIdxPos] = record;
        values[TimeName] = recordTime(record);
    }
    const wxArrayString& names = derivedNames();
    // Relies on the first derived name being the time distance; all others become 0.
    auto zeroRest = [&](double dt) {
        values[names[0]] = dt;
        for (size_t i = 1; i < names.size(); ++i)
            values[names[i]] = 0.0;
    };
    if (record < 0)
    {
        zeroRest(kDiffThreshold);
        return;
    }
    const double now = values[TimeName];
    double threshold = kDiffThreshold;
    // A record without a time has no rate; looking back would walk the whole history for every record.
    if (now < 0)
    {
        zeroRest(threshold);
        return;
    }
    double distance = 0.0;
    VEZAPacket compare;
    bool found = false;
    // The look back is bounded, so a long stretch of equal times can't turn into a walk over the
    // whole log.
    for (int k = record; k >= 0 && k > record - inifiles::IniFileBase::PREVIOUS_SEARCH_RECORDS && !found; --k)
    {
        const double d = std::fabs(recordTime(k) - now);
        if (d < threshold)
            continue;
        if (recordPacketCopy(k, compare))
        {
            found = true;
            distance = d;
        }
        else
        {
            // A record far enough away but without a packet raises the bar to its own distance. If
            // the one at 0.3 has none, the next must be at least 0.3 away, and dt is 0.3 if
            // nothing is found.
            threshold = d;
        }
    }
    if (!found)
    {
        zeroRest(threshold);
        return;
    }
    DoubleHash before;
    before["throttle"] = 0.0;
    before["map"] = 0.0;
    before["rpm"] = 0.0;
    m_converter->convert(compare, before);
    if (distance <= 0)
    {
        zeroRest(distance);
        return;
    }
    const double drpm = values["rpm"] - before["rpm"];
    const double dtps = values["throttle"] - before["throttle"];
    const double dmap = values["map"] - before["map"];
    values["dt"] = distance;
    values["drpm"] = drpm;
    values["dtps"] = dtps;
    values["dmap"] = dmap;
    values["calc_drpmdt"] = drpm / distance;
    values["calc_dtpsdt"] = dtps / distance;
    values["calc_dmapdt"] = dmap / distance;
}

void LogHistoryMgr::analyzeHistory()
{
    m_logMode = true;
    int last = -1;
    const unsigned count = getHistoryCount(LOG_CLASS_REALTIME);
    // A changed generation means the log is no longer the one counted here, so the pass stops
    // instead of using old indexes.
    const unsigned generation = m_store->generation.load();
    for (unsigned i = 0; i < count; ++i)
    {
        if (m_store->generation.load() != generation)
            break;
        const int c = configPosition(i);
        // Starting from -1, the first configuration at index 0 or above is loaded, and after that
        // only later ones.
        if (c > last)
        {
            updateConfigModel(i);
            updateViewerModelWithConfig();
            last = c;
        }
        VEZAPacket packet;
        if (!recordPacketCopy(static_cast<int>(i), packet))
            continue;
        // Index and time are set before process and the observers run, so both work with this
        // record's position in place.
        m_analyzeRTIdx = static_cast<int>(i);
        m_analyzeTime = recordTime(i);
        process(packet, -1);
        notifyObservers(static_cast<int>(i), this);
    }
}
