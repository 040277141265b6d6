// The items whose formulas keep state from record to record (running sums, GPS distance and course): each
// record gets what one pass over the log from its first record gives, whatever order records are asked in.
#include "loghistory/LogHistoryMgr.h"

#include "common/RPNParser.h"
#include "common/VariableData.h"
#include "data/RT2ViewerConverter.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"

#include <wx/regex.h>

#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>

namespace {
constexpr int GpsSource = 32;
} // namespace

struct LogHistoryMgr::RunningPass
{
    unsigned generation = 0;
    /// The items with state and those that read them, each after the items it reads.
    std::vector<wxString> names;
    std::map<wxString, wxString> formulas;
    /// Whether the item reads (through other formulas) a value of the GPS packet.
    std::map<wxString, bool> readsGps;
    /// What the items read that the records give.
    DoubleHash inputs;
    DoubleHash variables;
    // The pass's own evaluator: its functions start with no state and see each record once.
    RPNParser parser;
    DoubleHash data;
    VariableDataDH source{&data};
    std::map<wxString, std::vector<double>> results;
    std::map<wxString, std::vector<char>> computed;
    unsigned fed = 0;
};

void LogHistoryMgr::RunningPassDeleter::operator()(RunningPass* pass) const
{
    delete pass;
}

void LogHistoryMgr::forgetRunningItems()
{
    m_running.reset();
}

bool LogHistoryMgr::planRunningItems()
{
    if (m_running && m_running->generation == m_store->generation.load())
        return !m_running->names.empty();
    m_running.reset(new RunningPass);
    RunningPass& pass = *m_running;
    pass.generation = m_store->generation.load();
    if (!m_symbolMgr)
        return false;
    static const wxRegEx stateful("(^|[^A-Za-z0-9_])(sum|getGpsDistance|getGpsCourse)[ \t]*\\(",
                                  wxRE_ADVANCED);
    RPNParser names;
    std::map<wxString, StringHashSet> reads;
    std::set<wxString> chosen;
    for (const auto& entry : m_symbolMgr->getExpTable())
    {
        const Symbol* symbol = entry.second;
        if (!symbol || symbol->m_expr.empty())
            continue;
        reads[entry.first] = names.getVariables(symbol->m_expr);
        if (stateful.Matches(symbol->m_expr))
            chosen.insert(entry.first);
    }
    if (chosen.empty())
        return false;
    // Items that read an item with state carry its state too.
    for (bool grew = true; grew;)
    {
        grew = false;
        for (const auto& entry : reads)
            if (!chosen.count(entry.first))
                for (const wxString& v : entry.second)
                    if (chosen.count(v))
                    {
                        chosen.insert(entry.first);
                        grew = true;
                        break;
                    }
    }
    const SymbolTable* gps = m_symbolMgr->getScalarTable(GpsSource);
    std::map<wxString, bool> gpsMemo;
    std::function<bool(const wxString&, int)> onGps = [&](const wxString& name, int depth) -> bool {
        if (gps && gps->find(name) != gps->end())
            return true;
        const auto known = gpsMemo.find(name);
        if (known != gpsMemo.end())
            return known->second;
        gpsMemo[name] = false;
        const auto r = reads.find(name);
        bool found = false;
        if (r != reads.end() && depth < 64)
            for (const wxString& v : r->second)
                found = found || onGps(v, depth + 1);
        gpsMemo[name] = found;
        return found;
    };
    // Each item after the items with state it reads; a cycle among them is left out.
    std::set<wxString> placed;
    for (bool grew = true; grew;)
    {
        grew = false;
        for (const wxString& name : chosen)
        {
            if (placed.count(name))
                continue;
            bool ready = true;
            for (const wxString& v : reads[name])
                ready = ready && (!chosen.count(v) || placed.count(v) || v == name);
            if (!ready)
                continue;
            placed.insert(name);
            pass.names.push_back(name);
            pass.formulas[name] = m_symbolMgr->getSymbol(name)->m_expr;
            pass.readsGps[name] = onGps(name, 0);
            for (const wxString& v : reads[name])
                if (!chosen.count(v))
                    pass.inputs[v] = 0.0;
            grew = true;
        }
    }
    pass.variables = m_values;
    pass.parser.setVariableData(&pass.source);
    pass.parser.setShowExceptions(false);
    return !pass.names.empty();
}

void LogHistoryMgr::feedRunningItems(unsigned upTo)
{
    RunningPass& pass = *m_running;
    if (pass.fed > upTo)
        return;
    // A converter of its own for the inputs, made afresh: the description's symbols may have been read
    // again since the last records were fed.
    std::unique_ptr<RT2ViewerConverter> converter = makeConverter(m_symbolMgr, &pass.variables);
    converter->refreshDependency(pass.inputs);
    while (pass.fed <= upTo)
    {
        const unsigned record = pass.fed++;
        VEZAPacket packet;
        VEZAPacket fix;
        bool hasPacket = false;
        bool hasFix = false;
        {
            std::shared_lock<std::shared_mutex> lock(m_store->lock);
            QUORLogBuffer& buffer = m_store->buffer;
            if (VEZAPacket* p = buffer.getPacketByType(record, LOG_CLASS_REALTIME))
            {
                packet = *p;
                hasPacket = true;
            }
            int fixIdx = -1;
            if (VEZAPacket* g = buffer.getGPSData(record, &fixIdx))
            {
                fix = *g;
                hasFix = true;
            }
        }
        if (hasPacket)
        {
            if (hasFix)
                converter->convert(fix, pass.inputs);
            converter->convert(packet, pass.inputs);
        }
        pass.data = pass.inputs;
        for (const wxString& name : pass.names)
        {
            double value = 0;
            bool ok = hasPacket && (hasFix || !pass.readsGps[name]);
            if (ok)
            {
                wxString formula = pass.formulas[name];
                ok = pass.parser.calculate(formula, value);
            }
            if (ok)
                pass.data[name] = value;
            else
                pass.data.erase(name);
            pass.results[name].push_back(value);
            pass.computed[name].push_back(ok ? 1 : 0);
        }
    }
}

void LogHistoryMgr::applyRunningItems(unsigned record, DoubleHash& values, const DoubleHash& before)
{
    if (!planRunningItems())
        return;
    bool asked = false;
    for (const wxString& name : m_running->names)
        asked = asked || values.find(name) != values.end();
    if (!asked)
        return;
    feedRunningItems(record);
    for (const wxString& name : m_running->names)
    {
        const auto entry = values.find(name);
        if (entry == values.end())
            continue;
        if (m_running->computed[name][record])
            entry->second = m_running->results[name][record];
        else
        {
            // Not computable at this record: the value stays what it was, as for any failing formula.
            const auto old = before.find(name);
            entry->second = old != before.end() ? old->second : 0.0;
        }
    }
}

DoubleHash LogHistoryMgr::runningItemsOf(const DoubleHash& values)
{
    DoubleHash found;
    if (planRunningItems())
        for (const wxString& name : m_running->names)
            if (const auto entry = values.find(name); entry != values.end())
                found[name] = entry->second;
    return found;
}
