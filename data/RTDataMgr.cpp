// Realtime data manager and the VEZA packet input.
#include "data/RTDataMgr.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Logger.h"
#include "data/RT2ViewerConverter.h"
#include "data/symbols/SymbolMgr.h"

#include <cstring>

// Keeps one table of current values, has the selected input fill it and tells the viewers about
// it. Viewers register the names they need; the names are counted, and those with a count above
// zero get an entry in the table. A record first brings these entries up to date, then the input's
// dependency levels, and is then decoded into the table before viewers are refreshed. Viewers that
// declare their names are skipped while those values stay the same. The facade adds a set of
// inputs, one per type, of which at most one is current and receives the calls.
wxIMPLEMENT_ABSTRACT_CLASS(RTDataMgrBase, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(RTDataMgrFacade, RTDataMgrBase);

RTDataInputVEZA::RTDataInputVEZA(SymbolMgr* registry, DoubleHash* variables)
    : m_converter(std::make_unique<RT2ViewerConverter>(registry, variables))
{
}

// Defined where RT2ViewerConverter is complete, as its unique_ptr needs.
RTDataInputVEZA::~RTDataInputVEZA() = default;

// Must run before convert whenever the table's names may have changed. Until a value table has
// been set, this and both conversions do nothing.
void RTDataInputVEZA::refreshDependency()
{
    if (m_values)
        m_converter->refreshDependency(*m_values);
}

void RTDataInputVEZA::convert(const VEZAPacket& packet)
{
    if (m_values)
        m_converter->convert(packet, *m_values);
}

void RTDataInputVEZA::convert(unsigned char* data, int length)
{
    if (m_values)
        m_converter->convert(data, length, *m_values, -1);
}

void RTDataInputVEZA::reset()
{
    m_converter->resetHash();
}

RTDataMgrBase::RTDataMgrBase(SymbolMgrBase* symbols) : m_symbols(symbols)
{
    // The watch runs from construction, so with a minimum interval set, the first notification
    // also has to wait for it.
    m_notifyWatch.Start();
}

void RTDataMgrBase::RegisterViewer(RTDataViewerBase* viewer)
{
    std::lock_guard<std::recursive_mutex> lock(m_viewerLock);
    m_viewers.push_back(viewer);
    // m_seen runs parallel to m_viewers, index for index, and both must grow and shrink together.
    // An empty snapshot makes the viewer's first refresh certain.
    m_seen.emplace_back();
    m_requireChanged = true;
    if (viewer)
        viewer->m_registered = true;
}

// Returns the viewer's index, -1 when it is not registered and 0 for null. The index holds only
// until getRequiredSymbols removes emptied places.
int RTDataMgrBase::UnRegisterViewer(RTDataViewerBase* viewer)
{
    if (!viewer)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(m_viewerLock);
    for (size_t i = 0; i < m_viewers.size(); ++i)
    {
        if (m_viewers[i] != viewer)
            continue;
        viewer->unregisterSymbols();
        viewer->m_registered = false;
        // The place is emptied, not erased, so loops over the viewers that are under way keep
        // their indexes; getRequiredSymbols removes it later.
        m_viewers[i] = nullptr;
        m_seen[i].clear();
        m_requireChanged = true;
        return static_cast<int>(i);
    }
    return -1;
}

void RTDataMgrBase::UnregisterAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_viewerLock);
    for (size_t i = 0; i < m_viewers.size(); ++i)
        if (m_viewers[i])
            UnRegisterViewer(m_viewers[i]);
}

void RTDataMgrBase::ReleaseAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_viewerLock);
    for (RTDataViewerBase* viewer : m_viewers)
        if (viewer)
        {
            UnRegisterViewer(viewer);
            // Cleared only after unregistering, because viewers release their names through m_mgr.
            // A viewer that already belongs to another manager keeps its pointer.
            if (viewer->m_mgr == this)
                viewer->m_mgr = nullptr;
        }
}

// Counts one user of the name. If two viewers register "rpm", the count is 2 and the value stays
// until both have released it. With a symbol manager present, names it does not know are ignored.
void RTDataMgrBase::registerSymbol(const wxString& name)
{
    if (m_symbols && !m_symbols->isExistSymbol(name))
        return;
    ++m_counts[name];
}

void RTDataMgrBase::unregisterSymbol(const wxString& name)
{
    auto it = m_counts.find(name);
    if (it == m_counts.end())
        return;
    // The entry stays in m_counts at zero, so a surplus release must not take it below.
    if (it->second > 0)
        --it->second;
    if (it->second == 0)
        m_values.erase(name);
}

void RTDataMgrBase::setRequestedSymbols()
{
    for (const auto& entry : m_counts)
    {
        if (entry.second != 0)
        {
            // Only missing names start at 0; a value already there is kept, so a newly registered
            // viewer does not blank what others show.
            if (m_values.find(entry.first) == m_values.end())
                m_values[entry.first] = 0.0;
        }
        else
            m_values.erase(entry.first);
    }
}

void RTDataMgrBase::getRequiredSymbols()
{
    std::lock_guard<std::recursive_mutex> lock(m_viewerLock);
    if (!m_requireChanged || m_viewers.empty())
        return;
    // Runs from the end so that erasing an emptied place does not shift the entries still to be
    // visited.
    for (size_t i = m_viewers.size(); i-- > 0;)
    {
        if (!m_viewers[i])
        {
            m_viewers.erase(m_viewers.begin() + static_cast<long>(i));
            m_seen.erase(m_seen.begin() + static_cast<long>(i));
        }
        else
            m_viewers[i]->require();
    }
    // Runs after the viewers' require calls, when the counts are complete.
    setRequestedSymbols();
    m_requireChanged = false;
}

namespace {
/// Whether each name is in the table, and its value's bits.
void snapshot(const DoubleHash& values, const std::vector<wxString>& names,
              std::vector<std::pair<bool, uint64_t>>& into)
{
    into.resize(names.size());
    for (size_t k = 0; k < names.size(); ++k)
    {
        const DoubleHash::const_iterator it = values.find(names[k]);
        // A missing name gets zero bits, so two snapshots without it compare equal, while one
        // where it exists with value 0 differs by the flag.
        into[k] = {it != values.end(), 0};
        if (into[k].first)
            std::memcpy(&into[k].second, &it->second, sizeof into[k].second);
    }
}
} // namespace

// The viewer at index must not be null. Values are compared as bits: an unchanged NaN counts as
// unchanged, which a comparison of doubles would never report. A viewer without declared names, or
// with no matching snapshot, is always due for a refresh.
bool RTDataMgrBase::unchangedFor(size_t index)
{
    const std::vector<wxString>* names = m_viewers[index]->refreshNames();
    if (!names || names->empty() || m_seen[index].size() != names->size())
        return false;
    snapshot(m_values, *names, m_now);
    return m_now == m_seen[index];
}

void RTDataMgrBase::notifyViewers()
{
    // A viewer may unregister itself while refreshing; its entry is then only emptied.
    std::lock_guard<std::recursive_mutex> lock(m_viewerLock);
    // The size is read anew each turn, so a viewer registered during a refresh is served in the
    // same pass.
    for (size_t i = 0; i < m_viewers.size(); ++i)
    {
        RTDataViewerBase* viewer = m_viewers[i];
        if (!viewer || unchangedFor(i))
            continue;
        viewer->refresh(&m_values);
        // The viewer may have unregistered and even been destroyed during its refresh, so its
        // pointer is not used again unless it still holds this place.
        if (m_viewers[i] != viewer)
            continue;
        // The names are asked again: a refresh may make a viewer one whose refreshes can be skipped.
        const std::vector<wxString>* names = viewer->refreshNames();
        if (names && !names->empty())
            snapshot(m_values, *names, m_seen[i]);
        else
            m_seen[i].clear();
    }
}

void RTDataMgrBase::notifyStopped()
{
    std::lock_guard<std::recursive_mutex> lock(m_viewerLock);
    for (size_t i = 0; i < m_viewers.size(); ++i)
        if (m_viewers[i])
        {
            // It shows that it is no longer live until its next refresh, which must then come.
            m_seen[i].clear();
            m_viewers[i]->dataStopped();
        }
}

// A true answer restarts the watch when an interval is set, so one call uses up the interval for
// later callers. With an interval of 100 ms, a call at 99 ms gets false and one at 100 ms gets
// true. Zero or less means no limit.
bool RTDataMgrBase::intervalPassed()
{
    if (m_minNotifyInterval <= 0)
        return true;
    if (m_notifyWatch.Time() < m_minNotifyInterval)
        return false;
    m_notifyWatch.Start();
    return true;
}

void RTDataMgrBase::filteredNotifyViewers()
{
    if (intervalPassed())
        notifyViewers();
}

int RTDataMgrBase::updateViewers()
{
    // The table must hold the requested names before the input fills it.
    getRequiredSymbols();
    const int result = updateViewerModel();
    if (result < 0)
    {
        Logger::log(LOG_MESSAGE, "RTDataMgrBase::updateViewers() refresh failed");
        return result;
    }
    notifyViewers();
    return 0;
}

RTDataMgrFacade::RTDataMgrFacade(SymbolMgrBase* symbols) : RTDataMgrBase(symbols) {}

double RTDataMgrFacade::getValue(const wxString& name)
{
    return m_currInput ? m_currInput->getValue(name) : 0.0;
}

int RTDataMgrFacade::updateInputModel()
{
    return m_currInput ? m_currInput->updateInputModel() : 0;
}

// Works on the registered input of that type, whether or not it is the current one.
int RTDataMgrFacade::updateInputModel(RTDataInputType type)
{
    auto it = m_inputs.find(type);
    return it != m_inputs.end() && it->second ? it->second->updateInputModel() : 0;
}

bool RTDataMgrFacade::isExist(const wxString& name)
{
    return m_currInput ? m_currInput->isExist(name) : false;
}

bool RTDataMgrFacade::isValid()
{
    return m_currInput ? m_currInput->isValid() : false;
}

RTDataInputType RTDataMgrFacade::getInputType()
{
    return m_currInput ? m_currInput->getType() : 0;
}

void RTDataMgrFacade::reset()
{
    m_owner.check("RTDataMgrFacade::reset");
    if (m_currInput)
        m_currInput->reset();
}

int RTDataMgrFacade::updateViewerModel()
{
    if (!m_currInput)
    {
        Logger::log(LOG_ERROR, "RTDataMgrFacade::updateViewerModel() ERROR: m_currInput == NULL");
        // Returns 0, not a negative value, so updateViewers goes on to refresh the viewers from
        // the table as it stands.
        return 0;
    }
    return m_currInput->updateViewerModel();
}

void RTDataMgrFacade::registerInput(RTDataInputBase* input)
{
    m_owner.check("RTDataMgrFacade::registerInput");
    if (!input)
    {
        // Only the current choice is dropped; registered inputs stay in m_inputs and can be
        // selected again.
        m_currInput = nullptr;
        m_values.clear();
        m_requireChanged = true;
        return;
    }
    const RTDataInputType type = input->getType();
    auto it = m_inputs.find(type);
    // The facade owns its inputs: another one of the same type is deleted when replaced, while
    // registering the same object again leaves it alive. The current pointer is dropped first so
    // it never refers to a deleted input.
    if (it != m_inputs.end() && it->second && it->second != input)
    {
        if (m_currInput == it->second)
            m_currInput = nullptr;
        delete it->second;
    }
    m_inputs[type] = input;
    input->setMgr(this);
    m_currInput = input;
    // Values of the previous input must not pass for the new one's. The flag set below makes the
    // next getRequiredSymbols create the requested names again, starting at 0.
    m_values.clear();
    input->setValueTable(&m_values);
    m_requireChanged = true;
}

// Type 0 or an unregistered type leaves no input current. The old input is deselected first, which
// also wakes a ring-buffer consumer waiting on it.
void RTDataMgrFacade::selectInput(RTDataInputType type)
{
    m_owner.check("RTDataMgrFacade::selectInput");
    if (m_currInput)
        m_currInput->setSelected(false);
    m_currInput = nullptr;
    if (type == 0)
        return;
    auto it = m_inputs.find(type);
    if (it == m_inputs.end() || !it->second)
        return;
    m_currInput = it->second;
    m_currInput->setSelected(true);
}

void RTDataMgrFacade::SetInput(RTDataInputBase* input)
{
    m_owner.check("RTDataMgrFacade::SetInput");
    // Registering makes the input current but does not mark it selected; selectInput does that,
    // after deselecting it once since it is current already.
    registerInput(input);
    selectInput(input ? input->getType() : 0);
}

bool RTDataMgrFacade::process(const VEZAPacket& packet)
{
    switch (packet.getType())
    {
    case VezaTypesHelper::VEZA_READ_SENSORS:
    case VezaTypesHelper::VEZA_READ_MEMORY:
    case VezaTypesHelper::VEZA_READ_MEMORY_32:
    case VezaTypesHelper::VEZA_AIM:
    case VezaTypesHelper::VEZA_MODBUS_READ:
        break;
    default:
        return false;
    }
    getRequiredSymbols();
    // Only a packet input can decode this; with none current, or one of another kind, the cast
    // gives null and the packet is refused.
    auto* input = dynamic_cast<RTDataInputVEZA*>(m_currInput);
    if (!input)
        return false;
    // getRequiredSymbols may just have added or removed names, so the levels are checked before
    // the decoding that relies on them.
    input->refreshDependency();
    input->convert(packet);
    return true;
}

// Decodes each accepted record and limits only the refreshes. The hooks see the table as the
// previous record left it and again once decoded, before viewers read it; for a refused packet
// only the first one runs.
bool RTDataMgrFacade::takeRecord(const VEZAPacket& packet, RTRecordValuesIF* values)
{
    if (values)
        values->beforeDecode(m_values);
    if (!process(packet))
        return false;
    if (values)
        values->afterDecode(m_values);
    filteredNotifyViewers();
    return true;
}

// Unlike takeRecord, this skips the decoding itself when the interval has not passed, so the table
// misses that packet.
bool RTDataMgrFacade::filteredProcess(const VEZAPacket& packet)
{
    if (!intervalPassed())
        return false;
    return process(packet);
}
