#include "dialogs/UserDialogManager.h"

#include "common/Logger.h"
#include "controls/InfoWindow.h"
#include "data/STDataMgr.h"
#include "dialogs/UserDialogFrame.h"
#include "firmware/ui/ConfigValidator.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "parsers/UserDialogs.h"

#include <wx/menu.h>
#include <wx/window.h>

namespace {

const int StepDelayMs = 200;

/// The special dialogs the program builds itself, by the name their menu entries use.
bool isSpecialDialog(const wxString& name)
{
    for (const char* special : {"injOutVisual", "outputChannels", "ignitionOutputsVisual", "zeltaMainDisplay",
                                "ledDisplayDemo", "triggerSettingsVisual"})
        if (name == special)
            return true;
    return false;
}

} // namespace

UserDialogManager::UserDialogManager(wxWindow* parent, MTConfigData* description, STDataMgrBase* stData,
                                     RTDataMgrBase* rtData, wxMenuBar* menuBar, GaugeDescManager* gauges,
                                     DialogsLayoutManager* layouts, ConfigValidatorBase* validator,
                                     int menuPos)
    : UserDialogBase(parent), m_configData(description), m_stDataMgr(stData), m_rtDataMgr(rtData),
      m_gaugeDescMgr(gauges), m_layoutManager(layouts), m_validator(validator), m_parent(parent),
      m_timer(this)
{
    UserDialogFrame::registerStandardCreators();
    // The rules run after every refresh of the configuration's viewers, so the dialogs' marks follow a
    // read from the ECU as they follow an edit.
    if (m_stDataMgr && m_validator)
        m_stDataMgr->m_validator = m_validator;
    if (m_parent)
        m_parent->PushEventHandler(this);
    if (menuBar)
        createMenu(menuBar, menuPos);
    Bind(wxEVT_TIMER, &UserDialogManager::OnTimer, this, m_timer.GetId());
}

UserDialogManager::~UserDialogManager()
{
    m_timer.Stop();
    if (m_stDataMgr && m_validator && m_stDataMgr->m_validator == m_validator)
        m_stDataMgr->m_validator = nullptr;
    // Removed by name: another handler may have been pushed on the chain after this one.
    if (m_parent)
        m_parent->RemoveEventHandler(this);
}

void UserDialogManager::setCommandLink(CommandRequestBase* request, std::function<bool()> connected,
                                       std::function<double()> rpm)
{
    m_request = request;
    m_connected = std::move(connected);
    m_rpm = std::move(rpm);
}

void UserDialogManager::createMenu(wxMenuBar* menuBar, int pos)
{
    m_menuIdToDialogName.clear();
    m_dialogNameToMenuId.clear();
    m_menuIds.clear();
    m_conditionalEntries.clear();
    // Stepping between dialogs reads the entries' states on the bar the menus were last built on.
    m_menuBar = menuBar;
    if (!menuBar || !m_configData || !m_configData->m_userMenus)
        return;
    if (pos == -1)
        pos = 2;
    const UserMenuList& menus = *m_configData->m_userMenus;
    for (size_t i = 0; i < menus.GetCount(); ++i)
    {
        const UserMenu& menu = menus[i];
        if (menuBar->FindMenu(menu.m_title) != wxNOT_FOUND)
            continue;
        auto* built = new wxMenu;
        for (const UserMenuItem& item : menu.m_items)
        {
            if (item.m_dialog == "std_separator")
            {
                built->AppendSeparator();
                continue;
            }
            // Released by removeMenu, so rebuilding the menus for every new description uses no ids up.
            const int id = wxWindow::NewControlId();
            built->Append(id, item.m_label, item.m_label);
            Bind(wxEVT_MENU, &UserDialogManager::OnMenu, this, id);
            m_dialogNameToMenuId[item.m_dialog] = id;
            m_menuIdToDialogName[id] = item.m_dialog;
            m_menuIds.push_back(id);
            if (!item.m_condition.empty())
                m_conditionalEntries.push_back({id, item.m_condition, menu.m_title, item.m_label});
            if (m_configData->m_userConfigGaugeDescs.count(item.m_dialog) == 0)
                built->Enable(id, false);
        }
        const size_t at = std::min<size_t>(size_t(std::max(pos, 0)) + i, menuBar->GetMenuCount());
        menuBar->Insert(at, built, menu.m_title);
        m_menuTitles.Add(menu.m_title);
    }
}

void UserDialogManager::removeMenu(wxMenuBar* menuBar)
{
    if (menuBar)
        for (const wxString& title : m_menuTitles)
        {
            const int index = menuBar->FindMenu(title);
            if (index != wxNOT_FOUND)
                delete menuBar->Remove(size_t(index));
        }
    m_menuTitles.clear();
    for (int id : m_menuIds)
    {
        Unbind(wxEVT_MENU, &UserDialogManager::OnMenu, this, id);
        // A frame still open keeps its id until it closes.
        if (m_openFrames.count(id) == 0)
            wxWindow::UnreserveControlId(id);
    }
    m_menuIds.clear();
    m_conditionalEntries.clear();
    m_menuIdToDialogName.clear();
    m_dialogNameToMenuId.clear();
}

void UserDialogManager::refreshMenu(wxMenuBar* menuBar)
{
    if (!menuBar || !m_configData || !m_configData->m_userMenus)
        return;
    m_rpnParser.setVariableData(m_stDataMgr ? m_stDataMgr->m_model : nullptr);
    // Only the entries this manager put on the bar, looked up by id: a menu of the same title that was
    // already there is not ours to enable or disable.
    for (const ConditionalEntry& entry : m_conditionalEntries)
    {
        wxMenuItem* item = menuBar->FindItem(entry.id);
        if (!item)
            continue;
        double value = 0;
        if (!m_stDataMgr || !m_stDataMgr->m_model || !m_rpnParser.calculate(entry.condition, value))
        {
            value = 0;
            if (m_loggedConditions.insert({entry.title, entry.label}).second)
                Logger::log(LOG_ERROR, "The condition {" + entry.condition + "} of the menu entry \"" +
                                           entry.title + " / " + entry.label +
                                           "\" cannot be evaluated; the entry is disabled.");
        }
        const bool enable = value != 0;
        if (item->IsEnabled() != enable)
            item->Enable(enable);
    }
}

void UserDialogManager::OnMenu(wxCommandEvent& event)
{
    showDialog(event.GetId());
}

void UserDialogManager::OnTimer(wxTimerEvent&)
{
    openPending();
}

void UserDialogManager::openPending()
{
    m_timer.Stop();
    showDialog(m_pendingMenuId);
}

bool UserDialogManager::showActiveFrame(int menuId)
{
    UserDialogFrame* frame = getOpenFrame(menuId);
    if (!frame)
        return false;
    frame->Maximize(false);
    frame->Raise();
    frame->SetFocus();
    return true;
}

UserDialogFrame* UserDialogManager::getOpenFrame(int menuId) const
{
    auto it = m_openFrames.find(menuId);
    return it == m_openFrames.end() ? nullptr : it->second;
}

int UserDialogManager::menuIdOf(const wxString& dialogName) const
{
    auto it = m_dialogNameToMenuId.find(dialogName);
    return it == m_dialogNameToMenuId.end() ? 0 : it->second;
}

void UserDialogManager::showDialog(int menuId)
{
    if (showActiveFrame(menuId))
        return;
    auto name = m_menuIdToDialogName.find(menuId);
    if (name == m_menuIdToDialogName.end() || !m_configData)
        return;
    auto definition = m_configData->m_userConfigGaugeDescs.find(name->second);
    if (definition == m_configData->m_userConfigGaugeDescs.end() || !definition->second.m_object)
        return;
    UserDialogFrame* frame = createFrame(definition->second.m_kind, definition->second.m_object);
    if (!frame)
        return;
    frame->setMenuId(menuId);
    m_openFrames[menuId] = frame;
    m_openDialogNames.insert(name->second);
    frame->showHelp();
    Logger::logf(LOG_MESSAGE, "UserDialogManager::showDialog() - menuId: %d, dialogId: %s", menuId,
                 static_cast<const char*>(name->second.utf8_str()));
}

UserDialogFrame* UserDialogManager::createFrame(const wxString& kind, wxObject* definition)
{
    auto* frame = new UserDialogFrame(m_parent, m_validator, this, m_layoutManager);
    m_lastFrame = frame;
    frame->setMarkedSymbols(m_markedSymbols);
    if (m_hold)
        // The frame's controllers are its children: the frame outlives every call of their hold.
        frame->setHold([hold = m_hold, frame](const wxString& button, std::function<void()> run) {
            return hold(frame->getMenuId(), frame->GetTitle(), button, std::move(run));
        });
    UserDialogFrame::Sources sources;
    sources.stData = m_stDataMgr;
    sources.rtData = m_rtDataMgr;
    sources.description = m_configData;
    sources.gauges = m_gaugeDescMgr;
    sources.request = m_request;
    sources.connected = m_connected;
    sources.rpm = m_rpm;
    sources.firmwareVersion = m_firmwareVersion;
    bool shown = true;
    if (auto* dialog = dynamic_cast<UserDialog*>(definition))
    {
        frame->createDialog(*dialog, &m_configData->m_symbolMgr, m_stDataMgr);
        m_markedSymbols.clear();
    }
    else if (auto* table = dynamic_cast<QuorTableDesc*>(definition))
        frame->createTable(*table, m_stDataMgr, m_rtDataMgr, m_configData, m_gaugeDescMgr);
    else if (auto* superTable = dynamic_cast<SuperTableDescriptor*>(definition))
    {
        // A super table without a current table destroys its own frame.
        if (!frame->createSuperTable(superTable, m_stDataMgr, m_rtDataMgr, m_configData, m_gaugeDescMgr))
        {
            m_lastFrame = nullptr;
            return nullptr;
        }
    }
    else if (auto* mapper = dynamic_cast<TblMapDesc*>(definition))
        frame->createMapper(*mapper, m_stDataMgr, &m_configData->getSymbolTable());
    else
    {
        auto* special = dynamic_cast<StringObject*>(definition);
        const wxString key = special ? special->m_text : kind;
        const UserDialogFrame::Creator* creator = UserDialogFrame::findCreator(key);
        if (creator)
            shown = (*creator)(*frame, definition, sources);
        else
        {
            shown = false;
            if (special && isSpecialDialog(key))
                Logger::log(LOG_MESSAGE,
                            "The window \"" + key + "\" has no creator installed in this program.");
            else
                Logger::log(LOG_MESSAGE, "No window opens definitions of the kind \"" + key + "\".");
        }
    }
    if (!shown)
    {
        frame->Destroy();
        m_lastFrame = nullptr;
        return nullptr;
    }
    return frame;
}

bool UserDialogManager::openDialog(const wxString& name)
{
    const int id = menuIdOf(name);
    if (id == 0)
        return false;
    showDialog(id);
    return getOpenFrame(id) != nullptr;
}

void UserDialogManager::closeDialog(int menuId, bool needRestore)
{
    auto it = m_openFrames.find(menuId);
    if (it == m_openFrames.end())
        return;
    UserDialogFrame* frame = it->second;
    m_openFrames.erase(it);
    if (!needRestore)
    {
        auto name = m_menuIdToDialogName.find(menuId);
        if (name != m_menuIdToDialogName.end())
            m_openDialogNames.erase(name->second);
    }
    frame->Destroy();
    // An id whose menu was removed while its frame was open is released now.
    if (std::find(m_menuIds.begin(), m_menuIds.end(), menuId) == m_menuIds.end())
        wxWindow::UnreserveControlId(menuId);
}

void UserDialogManager::closeAllDialog()
{
    std::vector<int> open;
    for (const auto& entry : m_openFrames)
        open.push_back(entry.first);
    for (int id : open)
        closeDialog(id, true);
}

void UserDialogManager::restoreDialogs()
{
    const std::set<wxString> names = m_openDialogNames;
    m_openDialogNames.clear();
    for (const wxString& name : names)
    {
        const int id = menuIdOf(name);
        if (id == 0)
        {
            Logger::log(LOG_MESSAGE,
                        "The dialog \"" + name + "\" is not in the new description; not reopened.");
            continue;
        }
        showDialog(id);
    }
}

void UserDialogManager::unActivate(int menuId)
{
    auto it = m_openFrames.find(menuId);
    if (it == m_openFrames.end())
        return;
    m_openFrames.erase(it);
    auto name = m_menuIdToDialogName.find(menuId);
    if (name != m_menuIdToDialogName.end())
        m_openDialogNames.erase(name->second);
    if (std::find(m_menuIds.begin(), m_menuIds.end(), menuId) == m_menuIds.end())
        wxWindow::UnreserveControlId(menuId);
}

bool UserDialogManager::hasNextDialog(const wxString& name)
{
    const int id = menuIdOf(name);
    auto it = std::find(m_menuIds.begin(), m_menuIds.end(), id);
    return id != 0 && it != m_menuIds.end() && it + 1 != m_menuIds.end();
}

bool UserDialogManager::hasPrevDialog(const wxString& name)
{
    const int id = menuIdOf(name);
    auto it = std::find(m_menuIds.begin(), m_menuIds.end(), id);
    return id != 0 && it != m_menuIds.end() && it != m_menuIds.begin();
}

void UserDialogManager::changeToNextDialog(const wxString& name)
{
    step(name, 1);
}

void UserDialogManager::changeToPreviousDialog(const wxString& name)
{
    step(name, -1);
}

void UserDialogManager::step(const wxString& name, int direction)
{
    const int id = menuIdOf(name);
    auto it = std::find(m_menuIds.begin(), m_menuIds.end(), id);
    if (id == 0 || it == m_menuIds.end())
    {
        Logger::log(LOG_MESSAGE, "The dialog \"" + name + "\" has no menu entry to step from.");
        return;
    }
    const wxMenuBar* bar = m_menuBar;
    for (long at = long(it - m_menuIds.begin()) + direction; at >= 0 && at < long(m_menuIds.size());
         at += direction)
    {
        const int next = m_menuIds[size_t(at)];
        const wxMenuItem* entry = bar ? bar->FindItem(next) : nullptr;
        if (!entry || !entry->IsEnabled())
            continue;
        const wxString& nextName = m_menuIdToDialogName[next];
        if (m_configData && m_configData->m_userConfigGaugeDescs.count(nextName))
        {
            closeDialog(id, false);
            m_pendingMenuId = next;
            m_timer.StartOnce(StepDelayMs);
            return;
        }
        Logger::log(LOG_MESSAGE, "Could not find the dialog \"" + nextName + "\" " +
                                     (direction > 0 ? "after" : "before") + " the \"" + name + "\" dialog.");
        InfoWindow::Display(nullptr, "Warning",
                            direction > 0 ? "Could not find dialog after the " + name + " dialog"
                                          : "Could not find dialog before\nthe " + name + " dialog",
                            0x43, 3500, 1);
    }
}
