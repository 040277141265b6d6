// Configuration viewers, the manager interface and the configuration-data manager in use.
#include "data/STDataMgr.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Logger.h"
#include "common/RPNParser.h"
#include "config/ErrorPresenter.h"
#include "data/STDataIO.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include <wx/thread.h>

#include <algorithm>
#include <cmath>
#include <functional>

wxDEFINE_EVENT(wxEVT_QUOR_CONTROL, QuorControlEvent);
wxIMPLEMENT_DYNAMIC_CLASS(QuorControlEvent, wxEvent);
wxIMPLEMENT_ABSTRACT_CLASS(STDataMgrBase, wxEvtHandler);
wxIMPLEMENT_DYNAMIC_CLASS(STDataMgrFacade, STDataMgrBase);

namespace {
constexpr double WRITTEN_TOLERANCE = 0.000001;
constexpr int TIMER_PERIOD_MS = 1000;

bool isArraySymbol(const Symbol& s)
{
    return s.m_order != 0;
}

unsigned elementIndex(const Symbol& s, unsigned row, unsigned col)
{
    return isArraySymbol(s) ? col + row * static_cast<unsigned>(s.m_shape[0]) : 0;
}

/// Every element of an array in row order, element (0, 0) of a plain scalar; bit fields and computed
/// symbols have none of their own.
void forEachStoredElement(const Symbol& s, const std::function<void(unsigned, unsigned)>& visit)
{
    if (isArraySymbol(s))
    {
        for (int row = 0; row < s.m_shape[1]; ++row)
            for (int col = 0; col < s.m_shape[0]; ++col)
                visit(static_cast<unsigned>(row), static_cast<unsigned>(col));
    }
    else if (s.m_bitLo == -1 && s.m_expr.empty())
        visit(0, 0);
}

wxString elementName(const wxString& name, unsigned index)
{
    return wxString::Format("%s[%u]", name, index);
}
} // namespace

QuorControlEvent::QuorControlEvent(int id) : wxEvent(id, wxEVT_QUOR_CONTROL) {}

void STDataViewerBase::unregisterViewer()
{
    if (m_dataMgr)
        m_dataMgr->UnRegisterViewer(this);
}

STDataMgrBase::STDataMgrBase() = default;

STDataMgrBase::~STDataMgrBase() = default;

STDataMgrBase::Writer::Writer(STDataMgrBase* manager, const wxString& name) : m_manager(manager)
{
    if (m_manager && m_manager->m_writer.empty())
    {
        m_manager->m_writer = name;
        m_named = true;
    }
}

STDataMgrBase::Writer::~Writer()
{
    if (!m_named)
        return;
    m_manager->m_writer.clear();
    m_manager->m_keptByTheWriter.clear();
}

void STDataMgrBase::keptForTheWindowsBurn(std::function<void()> request)
{
    if (!m_writer.empty())
        m_keptByTheWriter.push_back(std::move(request));
}

bool STDataMgrBase::holdForTheRead(const wxString& name, std::function<void()> run)
{
    return m_writeHold.hold && writesWaitForTheRead() && m_writeHold.hold(name, std::move(run), {});
}

bool STDataMgrBase::heldForTheRead(const wxString& what, std::function<void()> request, bool keptAsEdit)
{
    if (!m_writeHold.hold || !writesWaitForTheRead())
        return false;
    const wxString name = m_writer.empty() ? what : m_writer;
    // A burn waits with the writes its window kept as edits just before: run first, they are written before
    // it burns, and none is left for the reconnection to name as not yet in the ECU.
    std::vector<std::function<void()>> requests;
    if (!keptAsEdit && name == m_writer)
        requests.swap(m_keptByTheWriter);
    requests.push_back(std::move(request));
    // One wait per window: a table's Send writes each of its cells, and each is told once, not each cell.
    if (std::shared_ptr<HeldWrites> waiting = m_heldWrites[name].lock(); waiting && !waiting->ran)
    {
        for (std::function<void()>& each : requests)
            waiting->requests.push_back(std::move(each));
        waiting->editsOnly = waiting->editsOnly && keptAsEdit;
        return true;
    }
    auto held = std::make_shared<HeldWrites>();
    held->requests = std::move(requests);
    held->editsOnly = keptAsEdit;
    std::weak_ptr<bool> alive = m_alive;
    if (!m_writeHold.hold(
            name,
            [this, alive, held] {
                if (!alive.lock() || held->ran)
                    return;
                held->ran = true;
                for (const std::function<void()>& request : held->requests)
                    request();
                updateRegisteredViewers();
            },
            [alive, held] { return alive.lock() && held->editsOnly; }))
        return false;
    for (auto entry = m_heldWrites.begin(); entry != m_heldWrites.end();)
        entry = entry->second.expired() ? m_heldWrites.erase(entry) : std::next(entry);
    m_heldWrites[name] = held;
    return true;
}

void STDataMgrBase::RegisterViewer(STDataViewerBase* viewer)
{
    if (!viewer || !m_viewers)
        return;
    m_viewers->insert(viewer);
    viewer->SetDataMgr(this);
}

void STDataMgrBase::RegisterTableViewer(STDataViewerBase* viewer)
{
    if (!viewer || !m_tableViewers)
        return;
    m_tableViewers->insert(viewer);
    viewer->SetDataMgr(this);
}

void STDataMgrBase::UnRegisterViewer(STDataViewerBase* viewer)
{
    if (m_viewers)
        m_viewers->erase(viewer);
    if (m_tableViewers)
        m_tableViewers->erase(viewer);
}

void STDataMgrBase::UnregisterAll(bool deleteViewers)
{
    if (!m_viewers)
        return;
    if (deleteViewers)
    {
        const STDataViewerBaseSet doomed = *m_viewers;
        m_viewers->clear();
        for (STDataViewerBase* viewer : doomed)
        {
            // A destroyed viewer must not stay behind as a table viewer either.
            if (m_tableViewers)
                m_tableViewers->erase(viewer);
            delete viewer;
        }
        return;
    }
    m_viewers->clear();
    if (m_tableViewers)
        m_tableViewers->clear();
}

int STDataMgrBase::getRegisteredCount() const
{
    return m_viewers ? static_cast<int>(m_viewers->size()) : 0;
}

bool STDataMgrBase::wasDataWritten(const Symbol& symbol, unsigned row, unsigned col)
{
    if (!m_model || !m_deviceModel)
        return false;
    return std::fabs(m_model->getViewerData(symbol, row, col) -
                     m_deviceModel->getViewerData(symbol, row, col)) < WRITTEN_TOLERANCE;
}

bool STDataMgrBase::wasDataWritten(const Symbol& symbol, unsigned index)
{
    if (!m_model || !m_deviceModel)
        return false;
    return std::fabs(m_model->getViewerDataByIndex(symbol, index) -
                     m_deviceModel->getViewerDataByIndex(symbol, index)) < WRITTEN_TOLERANCE;
}

bool STDataMgrBase::wasDataWritten(const wxString& name, unsigned index)
{
    if (!m_model || !m_deviceModel)
        return false;
    return std::fabs(m_model->getViewerDataByIndex(name, index) -
                     m_deviceModel->getViewerDataByIndex(name, index)) < WRITTEN_TOLERANCE;
}

double STDataMgrBase::calculate(const wxString& formula)
{
    if (!m_formulaParser)
        m_formulaParser = std::make_unique<RPNParser>();
    if (m_formulaSource != m_model)
    {
        m_formulaParser->clearCache();
        m_formulaParser->setVariableData(m_model);
        m_formulaSource = m_model;
    }
    return m_formulaParser->calculate(formula);
}

void STDataMgrBase::clearFormulaCache()
{
    if (m_formulaParser)
        m_formulaParser->clearCache();
}

double STDataMgrBase::getDataFromViewerModel(const Symbol& symbol, unsigned row, unsigned col)
{
    return m_model ? m_model->getViewerData(symbol, row, col) : 0;
}

double STDataMgrBase::getDataFromDeviceModel(const Symbol& symbol, unsigned row, unsigned col)
{
    return m_deviceModel ? m_deviceModel->getViewerData(symbol, row, col) : 0;
}

void STDataMgrBase::setTablePosition(const wxString& table, const wxPoint& cell)
{
    m_tablePositions[table] = cell;
}

wxPoint STDataMgrBase::getTablePosition(const wxString& table) const
{
    auto it = m_tablePositions.find(table);
    return it == m_tablePositions.end() ? wxPoint(-1, -1) : it->second;
}

void STDataMgrBase::refreshViewerModel()
{
    if (m_deviceModel && m_model)
        m_deviceModel->copyTo(m_model);
    clearBurningQueue();
    clearWritingQueue();
}

void STDataViewerHash::update()
{
    if (m_dataMgr && m_hash)
        (*m_hash)[m_symbol.getName()] = m_dataMgr->getDataFromViewerModel(m_symbol, 0, 0);
}

wxString STDataViewerHash::toString()
{
    return "STDataViewerHash - symbol: " + m_symbol.getName();
}

unsigned STDataViewerHash::getBitValue(unsigned raw) const
{
    const int width = m_symbol.m_bitHi - m_symbol.m_bitLo + 1;
    if (m_symbol.m_bitLo < 0 || m_symbol.m_bitLo > 31 || width <= 0)
        return static_cast<unsigned>(m_symbol.m_bitOfs);
    const unsigned mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    return ((raw >> m_symbol.m_bitLo) & mask) + static_cast<unsigned>(m_symbol.m_bitOfs);
}

STDataMgrFacade::STDataMgrFacade() : m_timer(this)
{
    m_viewers = new STDataViewerBaseSet;
    m_tableViewers = new STDataViewerBaseSet;
    Bind(wxEVT_QUOR_CONTROL, &STDataMgrFacade::OnUpdateViewers, this);
    Bind(wxEVT_TIMER, &STDataMgrFacade::OnTimer, this);
}

STDataMgrFacade::~STDataMgrFacade()
{
    m_timer.Stop();
    delete m_viewers;
    delete m_tableViewers;
    m_viewers = nullptr;
    m_tableViewers = nullptr;
}

void STDataMgrFacade::sendEvent()
{
    QuorControlEvent event(0);
    event.SetEventObject(this);
    AddPendingEvent(event);
}

void STDataMgrFacade::OnUpdateViewers(QuorControlEvent&)
{
    m_writeRefreshPending = false;
    // A viewer may unregister itself or others while it updates.
    const STDataViewerBaseSet viewers = *m_viewers;
    for (STDataViewerBase* viewer : viewers)
        if (m_viewers->find(viewer) != m_viewers->end())
            viewer->update();
    if (m_validator && m_model)
        m_validator->validate(m_model);
}

void STDataMgrFacade::OnTimer(wxTimerEvent&)
{
    checkTimeouts(wxGetLocalTimeMillis());
}

void STDataMgrFacade::updateTimer()
{
    // A copy filtered on a worker thread reaches here too; timers belong to the GUI thread, so the
    // decision is taken there, from the state as it is then.
    if (!wxThread::IsMain())
    {
        CallAfter(&STDataMgrFacade::updateTimer);
        return;
    }
    const bool needed = !m_pendingWrites.empty() || !m_updateEnabled;
    if (needed && !m_timer.IsRunning())
        m_timer.Start(TIMER_PERIOD_MS);
    else if (!needed && m_timer.IsRunning())
        m_timer.Stop();
}

void STDataMgrFacade::resumeRefresh()
{
    m_updateEnabled = true;
    m_suspendedSince = -1;
    updateTimer();
}

void STDataMgrFacade::setLinkState(bool connected, bool online)
{
    if (m_online && !online && !m_pendingWrites.empty())
    {
        // The link went before the ECU showed whether it took these writes: they count as unwritten
        // again (the device copy goes back to what the ECU was known to hold), and their bytes join the
        // offline shield so replayed pages do not undo them. A byte whose write the ECU answered is in
        // the ECU: it stays in the device copy, and a write answered whole is no unwritten one.
        int unconfirmed = 0;
        for (const auto& entry : m_pendingWrites)
        {
            const PendingWrite& pending = entry.second;
            if (pending.isAnswered())
                continue;
            ++unconfirmed;
            if (pending.element)
                addIndex(m_writingQueue, entry.first.first, entry.first.second);
            for (size_t i = 0; i < pending.positions.size(); ++i)
            {
                if (i < pending.answered.size() && pending.answered[i])
                    continue;
                const auto& position = pending.positions[i];
                m_filter.add(position.first, position.second);
                if (m_deviceModel && i < pending.before.size())
                    m_deviceModel->setRawData(pending.before[i], position.first, position.second, ECU);
            }
        }
        if (unconfirmed > 0)
            Logger::logf(LOG_ERROR,
                         "STDataMgrFacade - link lost with %d unconfirmed writes; kept as unwritten",
                         unconfirmed);
        m_pendingWrites.clear();
        m_unconfirmedQueue.clear();
    }
    const bool lost = m_online && !online;
    const bool back = !m_online && online;
    m_connected = connected;
    m_online = online;
    // The pages read while the link came back show what the ECU holds: an element kept unwritten at the
    // loss that it holds now (a write that landed before the loss, or one sent again on the same ECU's
    // return) is written, neither drawn unsent nor asked about by the next upload.
    if (back)
        removeRefreshedFromWritingQueue();
    resumeRefresh();
    if (lost && m_viewers)
    {
        // A viewer may take another off the set while it ends its own work.
        const STDataViewerBaseSet viewers = *m_viewers;
        for (STDataViewerBase* viewer : viewers)
            if (m_viewers->find(viewer) != m_viewers->end())
                viewer->onLinkLost();
    }
}

void STDataMgrFacade::setDeviceOnly(bool deviceOnly)
{
    m_deviceOnly = deviceOnly;
    resumeRefresh();
}

void STDataMgrFacade::clear()
{
    m_owner.check("STDataMgrFacade::clear");
    clearWritingQueue();
    clearBurningQueue();
    if (m_model)
        m_model->clear();
    if (m_deviceModel)
        m_deviceModel->clear();
    m_filter.clear();
    m_pendingWrites.clear();
    m_unconfirmedQueue.clear();
    const bool knewFlash = !m_flashBytes.empty();
    m_flashBytes.clear();
    m_flashBeforeBurns.clear();
    m_userEdits.clear();
    clearFormulaCache();
    resumeRefresh();
    if (knewFlash)
        flashBytesChanged();
}

ModelFilter STDataMgrFacade::onlineShield() const
{
    // A byte the user changed and has not sent differs from the device copy; a read of the ECU's page
    // updates what the ECU holds and leaves the change, still unsent, until it is sent or dropped.
    // Written bytes wait for their confirmation the same way.
    ModelFilter shield;
    for (const auto& entry : m_pendingWrites)
        for (const auto& position : entry.second.positions)
            shield.add(static_cast<unsigned>(position.first), static_cast<unsigned>(position.second));
    if (!m_model || !m_deviceModel)
        return shield;
    for (int page = 0; page < m_model->getPageCount(); ++page)
    {
        const unsigned char* edited = m_model->getRawBuffer(page);
        const unsigned char* device = m_deviceModel->getRawBuffer(page);
        if (!edited || !device)
            continue;
        const int size = std::min(m_model->getPageSize(page), m_deviceModel->getPageSize(page));
        for (int offset = 0; offset < size; ++offset)
            if (edited[offset] != device[offset])
                shield.add(static_cast<unsigned>(page), static_cast<unsigned>(offset));
    }
    return shield;
}

void STDataMgrFacade::refreshViewerModel()
{
    STDataMgrBase::refreshViewerModel();
    m_filter.clear();
    m_userEdits.clear();
}

wxArrayString STDataMgrFacade::getUnsentSymbols() const
{
    wxArrayString names;
    for (const auto& entry : m_writingQueue)
        if (!entry.first.empty() && !entry.second.empty())
            names.Add(entry.first);
    names.Sort();
    return names;
}

void STDataMgrFacade::handOverToUpload(const std::vector<std::pair<int, int>>& written)
{
    // The upload writes past this manager: what the flash holds at its positions is what the ECU's RAM
    // holds now, unless an earlier write since the last burn already recorded the flash's byte. Page 30's
    // bytes go to the ECU's EEPROM, which keeps them: nothing of them waits for a burn.
    bool added = false;
    if (m_deviceModel)
        for (const auto& position : written)
            if (position.first != VEZADescriptor::VEZA_TABLE_CONFIG_EEPROM &&
                m_deviceModel->isPageValid(position.first) && position.second >= 0 &&
                position.second < m_deviceModel->getPageSize(position.first))
            {
                added =
                    m_flashBytes.emplace(position, m_deviceModel->getRawData(position.first, position.second))
                        .second ||
                    added;
            }
    // Left in place, an unconfirmed write would put its bytes back into the device copy when the
    // upload's read-back shows the ECU holding the file's, and the upload would verify against them.
    const auto unanswered = std::count_if(m_pendingWrites.begin(), m_pendingWrites.end(),
                                          [](const auto& entry) { return !entry.second.isAnswered(); });
    if (unanswered > 0)
        Logger::logf(LOG_MESSAGE, "STDataMgrFacade - %d unconfirmed writes superseded by an upload",
                     static_cast<int>(unanswered));
    m_pendingWrites.clear();
    m_unconfirmedQueue.clear();
    refreshViewerModel();
    // The refresh empties the burning queue; what waits for a burn is every position whose flash byte is
    // kept, the edits written before the upload as well as its own, until stores or a burn cover them.
    for (const auto& entry : m_flashBytes)
        addIndex(m_burningQueue, wxString(), static_cast<unsigned>(entry.first.first));
    updateTimer();
    sendEvent();
    if (added)
        flashBytesChanged();
}

size_t STDataMgrFacade::unburntBytesBesides(const std::set<std::pair<int, int>>& besides) const
{
    if (!m_deviceModel)
        return 0;
    size_t count = 0;
    for (const auto& entry : m_flashBytes)
        if (besides.count(entry.first) == 0 && m_deviceModel->isPageValid(entry.first.first) &&
            entry.first.second < m_deviceModel->getPageSize(entry.first.first) &&
            m_deviceModel->getRawData(entry.first.first, entry.first.second) != entry.second)
            ++count;
    return count;
}

void STDataMgrFacade::takeStoresBurnt()
{
    // A store copies the whole RAM, not only what the upload wrote: earlier unburnt writes are burnt too.
    clearBurningQueue();
    const bool knewFlash = !m_flashBytes.empty();
    m_flashBytes.clear();
    updateRegisteredViewers();
    if (knewFlash)
        flashBytesChanged();
}

void STDataMgrFacade::keepUploadUnsent(const std::vector<std::pair<int, int>>& positions,
                                       const std::vector<unsigned char>& bytes)
{
    if (!m_model)
        return;
    for (size_t i = 0; i < positions.size() && i < bytes.size(); ++i)
    {
        const int page = positions[i].first;
        const int offset = positions[i].second;
        if (!m_model->isPageValid(page) || offset < 0 || offset >= m_model->getPageSize(page))
            continue;
        m_model->setRawData(bytes[i], page, offset, USER);
        m_userEdits.insert(positions[i]);
        // The link is gone by now: pages the ECU sends while it comes back must not put its bytes over
        // these, or nothing would differ from it and what waits would be neither written nor asked about.
        m_filter.add(static_cast<unsigned>(page), static_cast<unsigned>(offset));
    }
    sendEvent();
}

void STDataMgrFacade::takeAnotherEcu()
{
    m_owner.check("STDataMgrFacade::takeAnotherEcu");
    refreshViewerModel();
    m_flashBeforeBurns.clear();
    if (m_flashBytes.empty())
        return;
    m_flashBytes.clear();
    flashBytesChanged();
}

void STDataMgrFacade::takeDevicePagesKeepingUserEdits()
{
    m_owner.check("STDataMgrFacade::takeDevicePagesKeepingUserEdits");
    if (!m_model || !m_deviceModel)
        return;
    std::vector<std::pair<std::pair<int, int>, unsigned char>> kept;
    for (const auto& position : m_userEdits)
        if (m_model->isPageValid(position.first) && position.second >= 0 &&
            position.second < m_model->getPageSize(position.first))
            kept.emplace_back(position, m_model->getRawData(position.first, position.second));
    m_deviceModel->copyTo(m_model);
    for (const auto& entry : kept)
        if (m_model->isPageValid(entry.first.first) &&
            entry.first.second < m_model->getPageSize(entry.first.first))
            m_model->setRawData(entry.second, entry.first.first, entry.first.second, ECU);
    // The other source's bytes shielded from replayed pages are gone with them.
    ModelFilter shield;
    for (const auto& entry : kept)
        shield.add(static_cast<unsigned>(entry.first.first), static_cast<unsigned>(entry.first.second));
    m_filter = shield;
    removeRefreshedFromWritingQueue();
}

size_t STDataMgrFacade::restoreFlashBytes(const std::map<std::pair<int, int>, unsigned char>& flash)
{
    if (!m_deviceModel)
        return 0;
    size_t taken = 0;
    for (const auto& entry : flash)
    {
        const int page = entry.first.first;
        const int offset = entry.first.second;
        if (!m_deviceModel->isPageValid(page) || offset < 0 || offset >= m_deviceModel->getPageSize(page) ||
            m_deviceModel->getRawData(page, offset) == entry.second)
            continue;
        m_flashBytes[entry.first] = entry.second;
        addIndex(m_burningQueue, wxString(), static_cast<unsigned>(page));
        ++taken;
    }
    if (taken > 0)
    {
        sendEvent();
        flashBytesChanged();
    }
    return taken;
}

size_t STDataMgrFacade::burnsNotConfirmed(size_t count)
{
    // The earliest of the lost burns knew the flash longest: its byte of a position stands.
    std::map<std::pair<int, int>, unsigned char> flash;
    const size_t lost = std::min(count, m_flashBeforeBurns.size());
    for (size_t i = m_flashBeforeBurns.size() - lost; i < m_flashBeforeBurns.size(); ++i)
        for (const auto& entry : m_flashBeforeBurns[i])
            flash.emplace(entry);
    m_flashBeforeBurns.resize(m_flashBeforeBurns.size() - lost);
    for (const auto& entry : m_flashBytes)
        flash.emplace(entry);
    const size_t unburnt = restoreFlashBytes(flash);
    updateRegisteredViewers();
    return unburnt;
}

void STDataMgrFacade::flashBytesChanged()
{
    if (m_flashBytesListener)
        m_flashBytesListener();
}

void STDataMgrFacade::process(const VEZAPacket& packet)
{
    m_owner.check("STDataMgrFacade::process");
    const bool editedFollows = m_online && !m_deviceOnly && m_model;
    // Taken before the device copy changes: afterwards an unsent byte that the ECU now holds too looks
    // sent, and one the ECU changed looks edited.
    const ModelFilter shield = editedFollows ? onlineShield() : ModelFilter();
    IntSet pages;
    if (m_deviceModel)
        m_deviceModel->process(packet, nullptr, &pages);
    if (m_deviceOnly)
    {
        sendEvent();
        return;
    }
    if (m_model)
    {
        if (m_online)
        {
            m_model->process(packet, shield.empty() ? nullptr : &shield);
            if (!pages.empty())
                confirmWrites(pages);
            removeRefreshedFromWritingQueue();
        }
        else
            m_model->process(packet, &m_filter);
    }
    if (packet.getType() == VezaTypesHelper::VEZA_LOG_MARKER && packet.size() > 0)
    {
        const unsigned char marker = packet.data()[0];
        if (marker == 2)
        {
            m_updateEnabled = false;
            m_suspendedSince = wxGetLocalTimeMillis();
            updateTimer();
            return;
        }
        if (marker == 3)
        {
            ++m_readEnds;
            resumeRefresh();
        }
    }
    if (m_updateEnabled)
        sendEvent();
}

void STDataMgrFacade::confirmWrites(const IntSet& pages)
{
    bool changed = false;
    IntSet pagesToRead;
    for (auto it = m_pendingWrites.begin(); it != m_pendingWrites.end();)
    {
        PendingWrite& pending = it->second;
        bool answered = false;
        bool taken = true;
        for (size_t i = 0; i < pending.positions.size(); ++i)
        {
            const int page = pending.positions[i].first;
            const int offset = pending.positions[i].second;
            if (pages.find(page) == pages.end())
                continue;
            answered = true;
            if (m_deviceModel->getRawData(page, offset) != pending.bytes[i])
                taken = false;
        }
        if (!answered)
        {
            ++it;
            continue;
        }
        const wxString& name = it->first.first;
        const unsigned index = it->first.second;
        if (!taken && pending.isAnswered())
        {
            // The ECU answered the write, so this page was read before the write reached it: the device
            // copy keeps the bytes sent.
            for (size_t i = 0; i < pending.positions.size(); ++i)
                if (pages.find(pending.positions[i].first) != pages.end())
                    m_deviceModel->setRawData(pending.bytes[i], pending.positions[i].first,
                                              pending.positions[i].second, ECU);
            ++it;
            continue;
        }
        if (!taken && !pending.readBackAsked)
        {
            // The page may have been read before the write reached the ECU (a read already on the
            // line, or the pages of the connection handed on late): the device copy keeps the sent
            // bytes, and a read asked now, behind the write, tells.
            for (size_t i = 0; i < pending.positions.size(); ++i)
                if (pages.find(pending.positions[i].first) != pages.end())
                {
                    m_deviceModel->setRawData(pending.bytes[i], pending.positions[i].first,
                                              pending.positions[i].second, ECU);
                    pagesToRead.insert(pending.positions[i].first);
                }
            pending.readBackAsked = true;
            ++it;
            continue;
        }
        if (!taken)
        {
            const wxString what =
                pending.element ? elementName(name, index) : wxString::Format("the bytes of page %u", index);
            Logger::log(LOG_ERROR, "STDataMgrFacade - the ECU did not take the write of " + what +
                                       "; its value is shown again");
            // The ECU's bytes win unless the user has edited the element again since.
            for (size_t i = 0; i < pending.positions.size(); ++i)
            {
                const int page = pending.positions[i].first;
                const int offset = pending.positions[i].second;
                if (m_model->getRawData(page, offset) == pending.bytes[i])
                    m_model->setRawData(m_deviceModel->getRawData(page, offset), page, offset, ECU);
            }
            removeIndex(m_burningQueue, name, index);
        }
        removeIndex(m_unconfirmedQueue, name, index);
        it = m_pendingWrites.erase(it);
        changed = true;
    }
    if (m_input && m_online)
        for (int page : pagesToRead)
            m_input->read(page);
    if (changed)
        updateTimer();
}

bool STDataMgrFacade::PendingWrite::isAnswered() const
{
    if (answered.size() != positions.size() || positions.empty())
        return false;
    for (bool byte : answered)
        if (!byte)
            return false;
    return true;
}

void STDataMgrFacade::confirmWrite(int page, int offset, unsigned char value)
{
    m_owner.check("STDataMgrFacade::confirmWrite");
    const std::pair<int, int> position(page, offset);
    const wxLongLong now = wxGetLocalTimeMillis();
    bool matched = false;
    for (auto& entry : m_pendingWrites)
    {
        PendingWrite& pending = entry.second;
        if (pending.isAnswered())
            continue;
        pending.answered.resize(pending.positions.size(), false);
        bool touched = false;
        for (size_t i = 0; i < pending.positions.size(); ++i)
            if (!pending.answered[i] && pending.positions[i] == position && pending.bytes[i] == value)
                pending.answered[i] = touched = true;
        if (!touched)
            continue;
        matched = true;
        if (pending.isAnswered())
        {
            removeIndex(m_unconfirmedQueue, entry.first.first, entry.first.second);
            pending.deadline = now + WRITE_CONFIRM_TIMEOUT_MS;
        }
    }
    if (!matched)
        return;
    // The link sends one request at a time: a write still waiting for its answer was behind this one in
    // the queue, and its time runs from now.
    for (auto& entry : m_pendingWrites)
        if (!entry.second.isAnswered() && entry.second.deadline < now + WRITE_CONFIRM_TIMEOUT_MS)
            entry.second.deadline = now + WRITE_CONFIRM_TIMEOUT_MS;
    updateTimer();
}

void STDataMgrFacade::checkTimeouts(wxLongLong nowMs)
{
    IntSet pagesToRead;
    for (auto it = m_pendingWrites.begin(); it != m_pendingWrites.end();)
    {
        PendingWrite& pending = it->second;
        if (pending.deadline > nowMs)
        {
            ++it;
            continue;
        }
        if (pending.isAnswered())
        {
            // Confirmed by the ECU's answer; a page read before the write has had its time to come.
            it = m_pendingWrites.erase(it);
            continue;
        }
        ++it;
        for (const auto& position : pending.positions)
            pagesToRead.insert(position.first);
        pending.deadline = nowMs + WRITE_CONFIRM_TIMEOUT_MS;
        pending.readBackAsked = m_input && m_online;
    }
    if (m_input && m_online)
        for (int page : pagesToRead)
        {
            Logger::logf(LOG_WARNING, "STDataMgrFacade - write not confirmed in time; reading page %d back",
                         page);
            m_input->readBack(page);
        }
    if (!m_updateEnabled && m_suspendedSince >= 0 && nowMs - m_suspendedSince >= REFRESH_SUSPEND_TIMEOUT_MS)
    {
        Logger::log(LOG_WARNING, "STDataMgrFacade - page refresh without end marker; viewer refresh resumed");
        resumeRefresh();
        sendEvent();
    }
    updateTimer();
}

std::vector<std::pair<int, int>> STDataMgrFacade::elementPositions(const Symbol& symbol, unsigned index)
{
    std::vector<std::pair<int, int>> positions;
    if (isArraySymbol(symbol))
    {
        const int size = symbol.elementSize();
        for (int i = 0; i < size; ++i)
            positions.emplace_back(symbol.m_pageNo, symbol.m_offset + static_cast<int>(index) * size + i);
        return positions;
    }
    if (symbol.m_bitLo == -1 && !symbol.m_expr.empty())
        return positions;
    const int size = symbol.m_sizeOf < 1 ? 1 : (symbol.m_sizeOf > 4 ? 4 : symbol.m_sizeOf);
    for (int i = 0; i < size; ++i)
        positions.emplace_back(symbol.m_pageNo, symbol.m_offset + i);
    return positions;
}

void STDataMgrFacade::addIndex(StringToIntSetH& queue, const wxString& name, unsigned index)
{
    queue[name].insert(static_cast<int>(index));
}

void STDataMgrFacade::removeIndex(StringToIntSetH& queue, const wxString& name, unsigned index)
{
    auto it = queue.find(name);
    if (it == queue.end())
        return;
    it->second.erase(static_cast<int>(index));
    if (it->second.empty())
        queue.erase(it);
}

void STDataMgrFacade::addToWritingQueue(const Symbol& symbol, unsigned row, unsigned col)
{
    const unsigned index = elementIndex(symbol, row, col);
    addIndex(m_writingQueue, symbol.getName(), index);
    if (m_online)
        return;
    // Every byte of the element is shielded: a replayed page must not undo part of a wide value.
    for (const auto& position : elementPositions(symbol, index))
        m_filter.add(position.first, position.second);
}

void STDataMgrFacade::removeFromWritingQueue(const Symbol& symbol, unsigned row, unsigned col)
{
    removeIndex(m_writingQueue, symbol.getName(), elementIndex(symbol, row, col));
}

void STDataMgrFacade::addToBurningQueue(const Symbol& symbol, unsigned row, unsigned col)
{
    addIndex(m_burningQueue, symbol.getName(), elementIndex(symbol, row, col));
}

void STDataMgrFacade::removeFromBurningQueue(const Symbol& symbol, unsigned row, unsigned col)
{
    removeIndex(m_burningQueue, symbol.getName(), elementIndex(symbol, row, col));
}

void STDataMgrFacade::removeRefreshedIndiciesFromWritingQueue(const wxString& name, IntSet& indices)
{
    for (auto it = indices.begin(); it != indices.end();)
    {
        const int index = *it;
        ++it;
        if (wasDataWritten(name, static_cast<unsigned>(index)))
            indices.erase(index);
    }
}

void STDataMgrFacade::removeRefreshedFromWritingQueue()
{
    for (auto it = m_writingQueue.begin(); it != m_writingQueue.end();)
    {
        removeRefreshedIndiciesFromWritingQueue(it->first, it->second);
        if (it->second.empty())
        {
            const wxString name = it->first;
            ++it;
            m_writingQueue.erase(name);
        }
        else
            ++it;
    }
}

void STDataMgrFacade::setModelData(const Symbol& symbol, unsigned row, unsigned col, double value)
{
    m_owner.check("STDataMgrFacade::setModelData");
    if (!m_model)
        return;
    m_model->setModelData(symbol, row, col, value);
    for (const auto& position : elementPositions(symbol, elementIndex(symbol, row, col)))
        m_userEdits.insert(position);
    if (wasDataWritten(symbol, row, col))
        removeFromWritingQueue(symbol, row, col);
    else
        addToWritingQueue(symbol, row, col);
}

bool STDataMgrFacade::setRawModelData(const Symbol& symbol, unsigned row, unsigned col, int64_t value)
{
    m_owner.check("STDataMgrFacade::setRawModelData");
    if (!m_model || !m_model->setRawModelData(symbol, row, col, value))
        return false;
    for (const auto& position : elementPositions(symbol, elementIndex(symbol, row, col)))
        m_userEdits.insert(position);
    if (!wasDataWritten(symbol, row, col))
        addToWritingQueue(symbol, row, col);
    return true;
}

int64_t STDataMgrFacade::getRawModelData(const Symbol& symbol, unsigned row, unsigned col)
{
    return m_model ? m_model->getRawModelData(symbol, row, col) : 0;
}

void STDataMgrFacade::updateFromDeviceModel(const Symbol& symbol, unsigned row, unsigned col)
{
    if (!m_model || !m_deviceModel)
        return;
    m_model->setModelData(symbol, row, col, m_deviceModel->getViewerData(symbol, row, col));
    removeFromWritingQueue(symbol, row, col);
}

void STDataMgrFacade::updateRawFromDeviceModel(const Symbol& symbol, unsigned row, unsigned col)
{
    if (!m_model || !m_deviceModel)
        return;
    m_model->setRawModelData(symbol, row, col, m_deviceModel->getRawModelData(symbol, row, col));
    removeFromWritingQueue(symbol, row, col);
}

void STDataMgrFacade::updateFromDeviceModel(const Symbol& symbol)
{
    forEachStoredElement(symbol,
                         [&](unsigned row, unsigned col) { updateFromDeviceModel(symbol, row, col); });
}

void STDataMgrFacade::requestWrite(const Symbol& symbol, unsigned row, unsigned col)
{
    if (!m_model || !m_deviceModel)
        return;
    // The device copy takes every value as it is sent, so an element equal to it is on the ECU already
    // (or on its way there) and is never sent a second time.
    if (wasDataWritten(symbol, row, col))
    {
        removeFromWritingQueue(symbol, row, col);
        return;
    }
    // Given while the link reads the ECU it would go in the middle of the read: it waits for the read, and
    // goes only to the same ECU. Given while the link only looks for the ECU it is kept unsent below, as
    // off line: the reconnection compares it with what the ECU holds and asks before it is written, unless
    // a burn its window gives with it waits for the ECU and takes it along.
    const auto queued = m_writingQueue.find(symbol.getName());
    const bool kept = queued != m_writingQueue.end() &&
                      queued->second.find(int(elementIndex(symbol, row, col))) != queued->second.end();
    if (editsWaitForTheQuestion())
        keptForTheWindowsBurn([this, symbol, row, col] { requestWrite(symbol, row, col); });
    else if (heldForTheRead(
                 wxString::Format("The change of %s[%u, %u]", symbol.getName(), row, col),
                 [this, symbol, row, col] { requestWrite(symbol, row, col); }, kept))
        return;
    if (!m_online || !m_input)
        return;
    // Until the ECU's page shows the bytes the write is unconfirmed: its bytes are shielded in the edited
    // copy, its page is read back after a time-out, and a page without them takes the device copy back.
    const unsigned index = elementIndex(symbol, row, col);
    PendingWrite pending;
    pending.positions = elementPositions(symbol, index);
    if (!insideEcuPages(pending.positions))
    {
        const wxString text = wxString::Format(
            "%s[%u, %u] was not written: page %d, byte %d is not in the ECU's description (the table is "
            "of another description)",
            symbol.getName(), row, col,
            pending.positions.empty() ? symbol.m_pageNo : pending.positions[0].first,
            pending.positions.empty() ? -1 : pending.positions[0].second);
        Logger::log(LOG_ERROR, "STDataMgrFacade::requestWrite() refused: " + text);
        ErrorPresenter::get().userLog(2, text);
        return;
    }
    if (const wxString why = whyNotWritten(pending.positions); !why.empty())
    {
        // The element stays as typed and unsent: nothing waits for the ECU, and a page read the program makes
        // for other writes does not put the ECU's value over it.
        Logger::log(LOG_ERROR, wxString::Format("STDataMgrFacade::requestWrite() refused: %s[%u, %u]: ",
                                                symbol.getName(), row, col) +
                                   why);
        for (const auto& position : pending.positions)
            m_filter.add(position.first, position.second);
        if (m_notCarried.empty())
            CallAfter(&STDataMgrFacade::tellNotCarried);
        m_notCarried.emplace(symbol.getName(), why);
        return;
    }
    for (const auto& position : pending.positions)
    {
        pending.bytes.push_back(m_model->getRawData(position.first, position.second));
        pending.before.push_back(m_deviceModel->getRawData(position.first, position.second));
    }
    pending.answered.assign(pending.positions.size(), false);
    // Registered before it is sent, so that whatever the ECU answers finds it.
    const auto key = std::make_pair(symbol.getName(), index);
    // A write over an unconfirmed one goes back, on link loss, to what the ECU held before both.
    auto earlier = m_pendingWrites.find(key);
    if (earlier != m_pendingWrites.end() && earlier->second.positions == pending.positions &&
        !earlier->second.isAnswered())
        pending.before = earlier->second.before;
    updateSharedBytes(pending);
    pending.deadline = wxGetLocalTimeMillis() + WRITE_CONFIRM_TIMEOUT_MS;
    m_pendingWrites[key] = pending;
    addIndex(m_unconfirmedQueue, symbol.getName(), index);
    storeSent(pending.positions, pending.bytes);
    m_model->writeViewerData(symbol, m_input, row, col);
    updateTimer();
    removeFromWritingQueue(symbol, row, col);
    addToBurningQueue(symbol, row, col);
    // The viewers show at once that the value is no longer unsent; a Send of a whole table asks once.
    if (!m_writeRefreshPending)
    {
        m_writeRefreshPending = true;
        sendEvent();
    }
}

wxString STDataMgrFacade::whyNotWritten(const std::vector<std::pair<int, int>>& positions) const
{
    for (const auto& position : positions)
    {
        const WritePageCommand write(static_cast<unsigned>(position.first),
                                     static_cast<unsigned>(position.second), 0);
        if (wxString why = m_input->whyNotCarried(write); !why.empty())
            return why;
    }
    return wxString();
}

void STDataMgrFacade::tellNotCarried()
{
    std::map<wxString, wxString> told;
    told.swap(m_notCarried);
    wxString text;
    for (const auto& [name, why] : told)
        text << (text.empty() ? "" : "\n") << name << " was not written: " << why << ".";
    if (!text.empty())
        ErrorPresenter::get().showError("Not written", text);
}

bool STDataMgrFacade::insideEcuPages(const std::vector<std::pair<int, int>>& positions)
{
    if (positions.empty())
        return false;
    // Without a description, or one without a page layout (a bench description of constants alone), there
    // are no addresses to hold the write to.
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    if (!description || description->getVEZADescriptor().getPageCount(2) == 0)
        return true;
    const VEZADescriptor& pages = description->getVEZADescriptor();
    for (const auto& position : positions)
        if (!pages.isPageExist(position.first) || position.second < 0 ||
            position.second >= pages.getPageSize(position.first))
            return false;
    return true;
}

void STDataMgrFacade::storeSent(const std::vector<std::pair<int, int>>& positions,
                                const std::vector<unsigned char>& bytes)
{
    bool added = false;
    for (size_t i = 0; i < positions.size() && i < bytes.size(); ++i)
    {
        const int page = positions[i].first;
        const int offset = positions[i].second;
        if (!m_deviceModel->isPageValid(page) || offset < 0 || offset >= m_deviceModel->getPageSize(page))
            continue;
        added = m_flashBytes.emplace(positions[i], m_deviceModel->getRawData(page, offset)).second || added;
        m_deviceModel->setRawData(bytes[i], page, offset, ECU);
    }
    if (added)
        flashBytesChanged();
}

double STDataMgrFacade::getDataFromBurntModel(const Symbol& symbol, unsigned row, unsigned col)
{
    if (!m_deviceModel)
        return 0;
    // The flash bytes are put in place for the reading only: the device copy stays what the RAM holds.
    std::vector<std::pair<unsigned char*, unsigned char>> swapped;
    for (const auto& position : elementPositions(symbol, elementIndex(symbol, row, col)))
    {
        auto flash = m_flashBytes.find(position);
        unsigned char* buffer = m_deviceModel->getRawBuffer(position.first);
        if (flash == m_flashBytes.end() || !buffer)
            continue;
        unsigned char& byte = buffer[position.second];
        swapped.emplace_back(&byte, byte);
        byte = flash->second;
    }
    const double value = m_deviceModel->getViewerData(symbol, row, col);
    for (const auto& entry : swapped)
        *entry.first = entry.second;
    return value;
}

void STDataMgrFacade::updateFromBurntModel(const Symbol& symbol, unsigned row, unsigned col)
{
    if (!m_model || !m_deviceModel)
        return;
    // An edit like any other: unsent while the ECU's RAM holds something else.
    setModelData(symbol, row, col, getDataFromBurntModel(symbol, row, col));
}

void STDataMgrFacade::updateFromBurntModel(const Symbol& symbol)
{
    forEachStoredElement(symbol, [&](unsigned row, unsigned col) { updateFromBurntModel(symbol, row, col); });
}

void STDataMgrFacade::requestWriteAll()
{
    if (const MTConfigData* description = MTConfigHelper::getMTConfigData();
        description && description->m_failed)
    {
        Logger::log(LOG_ERROR,
                    "STDataMgrFacade::requestWriteAll() refused: the ECU description could not be read");
        return;
    }
    const STDataViewerBaseSet viewers = *m_viewers;
    for (STDataViewerBase* viewer : viewers)
    {
        viewer->updateModel();
        viewer->requestWrite();
    }
}

void STDataMgrFacade::requestWriteCamshaftLocker()
{
    const STDataViewerBaseSet viewers = *m_viewers;
    for (STDataViewerBase* viewer : viewers)
        if (viewer->isCamshaftLockViewer())
        {
            viewer->updateModel();
            viewer->requestWrite();
        }
}

void STDataMgrFacade::requestWriteAllDirty()
{
    if (heldForTheRead("The write of the changed pages", [this] { requestWriteAllDirty(); }))
        return;
    if (m_model && m_input)
        m_model->writeAllDirty(m_input);
}

void STDataMgrFacade::requestReadAllDirty()
{
    if (m_model && m_input)
        m_model->readAllDirty(m_input);
}

void STDataMgrFacade::requestBurn()
{
    // A description that could not be read gives no tune: the ECU's flash is not touched for it.
    if (const MTConfigData* description = MTConfigHelper::getMTConfigData();
        description && description->m_failed)
    {
        Logger::log(LOG_ERROR,
                    "STDataMgrFacade::requestBurn() refused: the ECU description could not be read");
        updateRegisteredViewers();
        return;
    }
    if (heldForTheRead("The burn", [this] { requestBurn(); }))
        return;
    if (m_online && m_input)
    {
        if (const wxString why = m_input->whyNotCarried(BurnCommand()); !why.empty())
        {
            // What was written stays unburnt, and is burnt by a later burn that goes.
            Logger::log(LOG_ERROR, "STDataMgrFacade::requestBurn() refused: " + why);
            ErrorPresenter::get().showError("Not burnt", "The burn was not sent: " + why + ".");
            updateRegisteredViewers();
            return;
        }
        m_input->burnData();
        clearBurningQueue();
        // Until the ECU confirms the burn, the link may yet tell it lost (burnsNotConfirmed).
        m_flashBeforeBurns.push_back(m_flashBytes);
        if (m_flashBeforeBurns.size() > FlashBeforeBurnsKept)
            m_flashBeforeBurns.erase(m_flashBeforeBurns.begin());
        const bool knewFlash = !m_flashBytes.empty();
        m_flashBytes.clear();
        if (knewFlash)
            flashBytesChanged();
        if (m_burnListener)
            m_burnListener->onBurn();
    }
    updateRegisteredViewers();
}

void STDataMgrFacade::updateSharedBytes(const PendingWrite& latest)
{
    // A later write of a shared byte (two bit fields of one byte) is what the ECU should hold now.
    for (auto& entry : m_pendingWrites)
        for (size_t i = 0; i < entry.second.positions.size(); ++i)
            for (size_t j = 0; j < latest.positions.size(); ++j)
                if (entry.second.positions[i] == latest.positions[j])
                {
                    entry.second.bytes[i] = latest.bytes[j];
                    // Sent again: only the answer to this send tells the ECU holds it.
                    if (i < entry.second.answered.size())
                        entry.second.answered[i] = false;
                }
}

void STDataMgrFacade::requestWriteDifferences(const IntToIntSetHash& list)
{
    if (heldForTheRead("The write of the changed values", [this, list] { requestWriteDifferences(list); }))
        return;
    // Write means write: the bytes reach the ECU's RAM and wait, unburnt, for the user's burn like any
    // other write, so the burning queue keeps what it held and gains them.
    clearWritingQueue();
    if (!m_model || !m_deviceModel)
        return;
    if (!m_input)
    {
        // No ECU is behind this manager: the edited values are the device copy at once.
        m_model->copyTo(m_deviceModel);
        return;
    }
    // Bytes the link cannot write stay edited and unsent, shielded from the pages read: they still differ
    // from the ECU's, and the next connection asks about them again.
    IntToIntSetHash carried;
    for (const auto& entry : list)
        for (int offset : entry.second)
        {
            const wxString why = m_online ? whyNotWritten({{entry.first, offset}}) : wxString();
            if (why.empty())
            {
                carried[entry.first].insert(offset);
                continue;
            }
            Logger::log(
                LOG_ERROR,
                wxString::Format("STDataMgrFacade::requestWriteDifferences() refused page %d, byte %d: ",
                                 entry.first, offset) +
                    why);
            m_filter.add(entry.first, offset);
            if (m_notCarried.empty())
                CallAfter(&STDataMgrFacade::tellNotCarried);
            m_notCarried.emplace("A changed value", why);
        }
    // Online the device copy takes the edited bytes as they are sent; until the ECU's page shows them
    // they are unconfirmed and shielded like element writes, and read back after a time-out.
    // The writes are registered first and sent after, so that whatever the ECU answers finds them.
    const wxLongLong deadline = wxGetLocalTimeMillis() + WRITE_CONFIRM_TIMEOUT_MS;
    for (const auto& entry : carried)
    {
        PendingWrite written;
        written.element = false;
        written.deadline = deadline;
        for (int offset : entry.second)
        {
            written.positions.emplace_back(entry.first, offset);
            written.bytes.push_back(m_model->getRawData(entry.first, offset));
            written.before.push_back(m_deviceModel->getRawData(entry.first, offset));
        }
        if (written.positions.empty())
            continue;
        if (!m_online)
        {
            // Nobody can confirm them now; replayed pages must not undo them before the next comparison.
            for (const auto& position : written.positions)
                m_filter.add(position.first, position.second);
            continue;
        }
        storeSent(written.positions, written.bytes);
        updateSharedBytes(written);
        addIndex(m_burningQueue, wxString(), static_cast<unsigned>(entry.first));
        PendingWrite& pending =
            m_pendingWrites[std::make_pair(wxString(), static_cast<unsigned>(entry.first))];
        pending.element = false;
        pending.deadline = deadline;
        for (size_t j = 0; j < written.positions.size(); ++j)
        {
            bool known = false;
            for (size_t i = 0; i < pending.positions.size() && !known; ++i)
                known = pending.positions[i] == written.positions[j];
            if (!known)
            {
                pending.positions.push_back(written.positions[j]);
                pending.bytes.push_back(written.bytes[j]);
                pending.before.push_back(written.before[j]);
            }
        }
        pending.answered.resize(pending.positions.size(), false);
    }
    m_model->writeDifferences(m_input, carried);
    updateTimer();
}

void STDataMgrFacade::requestReadPage()
{
    m_pagesToRead.clear();
    const STDataViewerBaseSet viewers = *m_viewers;
    for (STDataViewerBase* viewer : viewers)
        viewer->requestRead();
    if (m_online)
    {
        if (m_input)
            for (int page : m_pagesToRead)
                m_input->read(page);
        return;
    }
    for (int page : m_pagesToRead)
    {
        Logger::log(LOG_MESSAGE, "STDataMgrFacade::requestReadPage()");
        if (m_deviceModel && m_model)
            m_deviceModel->copyPageTo(static_cast<unsigned>(page), m_model);
        m_filter.clearPage(static_cast<unsigned>(page));
    }
    sendEvent();
}

void STDataMgrFacade::requestReadAllPage()
{
    if (m_online)
    {
        if (m_input)
            m_input->readAllData();
        return;
    }
    if (m_deviceModel && m_model)
        m_deviceModel->copyTo(m_model);
    sendEvent();
}
