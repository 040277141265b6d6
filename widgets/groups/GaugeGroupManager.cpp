/*
 * Keeps the registry of open gauge groups, which maps a group name to the list of carriers showing
 * it, and acts on groups through it. The store's showGroup fills the registry and posts a show
 * event; OnShowGroup answers that event by starting a short timer, and OnTimer finally places the
 * focus. hideGroup goes the other way: it saves while the carriers still stand, takes the list out
 * of the registry and then closes the carriers. The manager also holds bare carrier pointers for
 * focus and for gauge ids, so a carrier must be dropped from these before it closes; hideGroup and
 * ForgetCarrier do that.
 */
#include "widgets/groups/GaugeGroupManager.h"

#include "comm/link/CommunicationBase.h"
#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/QuorMessage.h"
#include "config/QDPreferences.h"
#include "config/UserLog.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "widgets/GaugeType.h"
#include "widgets/GroupMember.h"

#include <wx/app.h>
#include <wx/aui/tabmdi.h>
#include <wx/menu.h>
#include <wx/settings.h>

// The abstract form of the macro registers the run-time class information without a way to create
// an object by name, as the class still has pure virtual storage operations.
wxIMPLEMENT_ABSTRACT_CLASS(GaugeGroupManager, GaugeGroupManagerIF);

const char* const GaugeGroupManager::SANITY_CHECK_WINDOW = "Config Sanity check";
const char* const GaugeGroupManager::CONFIG_UPLOAD_WINDOW = "Select config file to upload";

namespace {
// Window styles of the floating frames: captioned and resizable for editors, shaped for gauges.
const long kEditorFrameStyle = 0x20401C40;
const long kGaugeFrameStyle = 0x12;

// Separates the editors of configuration data from gauges that show a symbol. AddGaugeToGroup
// looks these types up with findUserConfigGauge, whose switch covers the same five; a type added
// here but not there would be refused as not found.
bool isConfigGaugeType(int type)
{
    return type == GaugeType::Table || type == GaugeType::Curve || type == GaugeType::Table3DHWA ||
           type == GaugeType::SuperTable || type == GaugeType::SuperTable3D;
}

// Searches by window name only. The framework's own search falls back to labels and titles, which
// would let any window that merely shows the same text take the focus.
wxWindow* findNamed(wxWindow* window, const wxString& name)
{
    // The window is tested before its children, so on one branch the outermost window with the
    // name is returned.
    if (window->GetName() == name)
        return window;
    for (wxWindow* child : window->GetChildren())
        if (wxWindow* found = findNamed(child, name))
            return found;
    return nullptr;
}

// Goes through the top-level windows in list order and stops at the first match. Visibility is not
// tested, so a hidden window with the name is found too.
wxWindow* findWindowNamed(const wxString& name)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (wxWindow* found = findNamed(top, name))
            return found;
    return nullptr;
}
} // namespace

GaugeGroupManager::GaugeGroupManager(wxWindow* parent, wxMenu* menu, MTConfigData* configData)
    : m_mtConfigData(configData), m_groupMenu(nullptr), m_parent(parent)
{
    // Menus are window-system objects: a manager made without the window system (the gauge-set reader
    // in a headless check) has none, and every use of the menu allows for that.
    if (wxTheApp && wxTheApp->IsGUI())
        m_groupMenu = new wxMenu;
    // Appending the menu below hands it to the parent menu, which then deletes it. Without a
    // parent menu it stays with the manager.
    m_ownsGroupMenu = m_groupMenu && !menu;
    // The timer gets an id of its own, so that the handler connected below answers this timer and
    // no other.
    m_focusTimer.SetOwner(this, wxNewId());
    if (menu && m_groupMenu)
        menu->AppendSubMenu(m_groupMenu, "Group", wxEmptyString);
    // From here on the parent's events pass through this manager first. The destructor must take
    // it off the chain again, or the parent would call into a deleted handler.
    if (parent)
        parent->PushEventHandler(this);
    // The show event uses a stock command type, so its id is what tells it from other events of
    // that type.
    m_showGroupEventId = wxNewId();
    Connect(m_showGroupEventId, wxEVT_COMMAND_ENTER, wxCommandEventHandler(GaugeGroupManager::OnShowGroup));
    Connect(m_focusTimer.GetId(), wxEVT_TIMER, wxTimerEventHandler(GaugeGroupManager::OnTimer));
}

GaugeGroupManager::~GaugeGroupManager()
{
    // The store's destructor has run by now; it saved and closed the open groups while its connection
    // was still there. What is left are the lists of groups it could not close.
    m_focusTimer.Stop();
    for (auto& entry : m_groupCarriers)
        delete entry.second;
    m_groupCarriers.clear();
    // RemoveEventHandler finds this handler wherever it stands in the parent's chain, so it need
    // not be the one pushed last.
    if (m_parent)
        m_parent->RemoveEventHandler(this);
    if (m_ownsGroupMenu)
        delete m_groupMenu;
}

// Compares label text without mnemonics and accelerator, because load labels the items with name,
// tab and hotkey: "Main\tCtrl + 1" is compared as "Main".
void GaugeGroupManager::CheckGroupItem(const wxString& group, bool checked)
{
    if (!m_groupMenu)
        return;
    for (wxMenuItem* item : m_groupMenu->GetMenuItems())
        if (item->IsCheckable() && item->GetItemLabelText() == group)
            item->Check(checked);
}

// The names are returned as a copy, so a caller may show or hide groups while it walks them.
wxArrayString GaugeGroupManager::OpenGroupNames() const
{
    wxArrayString names;
    // m_openGroups also remembers groups hidden for a later restoreGroups, so a name counts only
    // while it has carriers. With m_openGroups B, A, C and carriers for C, A and D the result is
    // A, C, D.
    for (const wxString& name : m_openGroups)
        if (m_groupCarriers.find(name) != m_groupCarriers.end() && names.Index(name) == wxNOT_FOUND)
            names.Add(name);
    wxArrayString others;
    // The map's own order means nothing to the user; the names it adds are sorted so that repeated
    // calls agree.
    for (const auto& entry : m_groupCarriers)
        if (names.Index(entry.first) == wxNOT_FOUND)
            others.Add(entry.first);
    others.Sort();
    for (const wxString& name : others)
        names.Add(name);
    return names;
}

GaugeCarrierBaseArray* GaugeGroupManager::GetGroupCarriers(const wxString& group)
{
    // Looked up with find, because operator[] would insert an entry and showGroup would then take
    // a closed group for an open one.
    auto found = m_groupCarriers.find(group);
    return found == m_groupCarriers.end() ? nullptr : found->second;
}

// The preference is read at each call, so a change counts from the next show. With 0, showGroup
// hides the group shown last unless it is sticked.
int GaugeGroupManager::getGaugeGroupsBehav()
{
    return QDPreferences::GetValue("/gauges/gauge_groups_behav") == "multi" ? 1 : 0;
}

long GaugeGroupManager::getGaugeGroupsFloatBehav()
{
    // Without a stored choice and without a default the group's own "floated" decides: a group stored
    // docked opens docked, not as loose windows over the menu bar.
    wxString stored = QDPreferences::GetValue("/gauges/gauge_groups_float_behav");
    // The two Trim calls strip the right and the left end, so a value of blanks counts as no
    // choice. Callers read 0 as floating and 1 as docked; 2 is neither, which leaves the decision
    // to the group's row.
    if (stored.Trim().Trim(false).empty())
        return 2;
    return QDPreferences::GetValueLong("/gauges/gauge_groups_float_behav");
}

// ---- edit mode, saving, widget commands ----------------------------------------------------------------

void GaugeGroupManager::SetEditMode(bool mode)
{
    // Setting the mode it already has must neither save the layouts again nor post another change
    // event.
    if (mode == m_editMode)
        return;
    const wxString policy = QDPreferences::GetValue("/gauges/editmode_savepolicy");
    for (const wxString& group : OpenGroupNames())
    {
        GaugeCarrierBaseArray* carriers = GetGroupCarriers(group);
        if (!carriers || carriers->IsEmpty())
            continue;
        // Saves only on leaving edit mode: "all" covers the open groups, "current" just the active
        // one, and another value saves nothing. The save comes before the carrier is switched, so
        // the layout is stored as it was edited.
        if (!mode && (policy == "all" || (policy == "current" && group == m_activeGroup)))
        {
            // A layout that could not be written would otherwise be lost without a word.
            if (!saveGroup(group))
                UserLog::uLog(UL_ERROR,
                              "The layout of the gauge group \"" + group + "\" could not be saved.");
        }
        // A docked group has its page as the first carrier, put there by showGroup. Floating
        // frames are not switched here.
        GaugeCarrierBase* first = carriers->Item(0);
        if (!first->IsFloating())
            first->SetEditMode(mode);
    }
    // The event is queued with copies of both values, so its handlers run after m_editMode has
    // changed and still learn the old mode.
    QuorGUICommandEvent changed(QuorGUICommandEvent::CMD_EDIT_MODE_CHANGED, 0);
    changed.SetValue("old_value", wxVariant(m_editMode));
    changed.SetValue("new_value", wxVariant(mode));
    wxPostEvent(this, changed);
    // Assigned after the loop: a carrier that asks IsEditMode while it is being switched still
    // gets the old mode.
    m_editMode = mode;
}

bool GaugeGroupManager::saveAllGroup(const wxString&)
{
    // Stops at the first group that cannot be saved. Groups saved before it keep their new layout,
    // since saveGroup commits its own savepoint for each.
    FunctionMeter meter("GaugeGroupManager::save", false);
    for (const wxString& group : OpenGroupNames())
        if (!saveGroup(group))
            return false;
    return true;
}

void GaugeGroupManager::OnSave(wxCommandEvent&)
{
    saveAllGroup(wxEmptyString);
}

void GaugeGroupManager::ProcessWidgetCommand(wxVariantHash& command)
{
    // A command with "groupname" goes to that group alone, and is dropped if the group has no
    // carriers. Without the key it goes to the open groups in turn.
    auto named = command.find("groupname");
    if (named != command.end())
    {
        ProcessWidgetCommandGrp(named->second.GetString(), command);
        return;
    }
    for (const wxString& group : OpenGroupNames())
        ProcessWidgetCommandGrp(group, command);
}

// The command travels by reference from carrier to carrier, so whatever one of them writes into it
// reaches the next and the caller.
void GaugeGroupManager::ProcessWidgetCommandGrp(const wxString& group, wxVariantHash& command)
{
    if (GaugeCarrierBaseArray* carriers = GetGroupCarriers(group))
        for (GaugeCarrierBase* carrier : *carriers)
            carrier->ProcessWidgetCommand(command);
}

void GaugeGroupManager::ResetGaugesMinMax(const wxString& group)
{
    if (GaugeCarrierBaseArray* carriers = GetGroupCarriers(group))
        for (GaugeCarrierBase* carrier : *carriers)
            carrier->ResetMinMax();
}

// showGroup calls this after a show, so opening one group also restarts the minimum and maximum
// values of the groups already open.
void GaugeGroupManager::ResetAllGaugesMinMax()
{
    for (const wxString& group : OpenGroupNames())
        ResetGaugesMinMax(group);
}

// ---- opening, closing, focusing ------------------------------------------------------------------------

short GaugeGroupManager::hideGroup(const wxString& group, bool forget)
{
    // Returns 1 when the group was hidden, -1 when it was not open and -2 for an empty name.
    // showGroup relies on the 1 to recognise a request that only closes the group.
    Logger::log(LOG_MESSAGE, "GaugeGroupManager::hideGroup() - " + group);
    if (group.empty())
        return -2;
    // Must come first, while the windows can still tell their positions. For a group that is not
    // open it returns false, and the lookup below settles that case.
    saveGroup(group);
    auto found = m_groupCarriers.find(group);
    if (found == m_groupCarriers.end() || !found->second)
    {
        // An entry without a list is removed too, so that the group stops counting as open.
        if (found != m_groupCarriers.end())
            m_groupCarriers.erase(found);
        return -1;
    }
    FunctionMeter meter("GaugeGroupManager::hideGroup");
    GaugeCarrierBaseArray* carriers = found->second;
    // The entry leaves the registry before a carrier closes, so code that runs during the closing
    // already finds the group closed.
    m_groupCarriers.erase(found);
    for (GaugeCarrierBase* carrier : *carriers)
    {
        // The manager's other pointers to the carrier are dropped before CloseCarrier, after which
        // the carrier may be gone.
        if (carrier == m_focusedTableCarrier)
            m_focusedTableCarrier = nullptr;
        m_carrierGaugeIds.erase(carrier);
        carrier->unregisterViewer();
        if (carrier == m_lastCreatedCarrier)
            m_lastCreatedCarrier = nullptr;
        carrier->CloseCarrier();
    }
    carriers->Clear();
    delete carriers;
    // Counterpart of the 16 that showGroup sends when a group has been shown.
    if (m_objectSender)
        m_objectSender->SendObject(17, nullptr, group);
    CheckGroupItem(group, false);
    // Without forget the name stays in m_openGroups, which is what restoreGroups reads to bring
    // the group back.
    if (forget)
    {
        m_openGroups.Remove(group);
        Logger::log(LOG_MESSAGE, "GaugeGroupManager::hideGroup() - " + group);
    }
    return 1;
}

void GaugeGroupManager::hideAndSaveGroups()
{
    // The loop walks a copy, so it does not depend on what happens to m_openGroups meanwhile.
    // Passing false to hideGroup keeps the names for restoreGroups.
    const wxArrayString names = m_openGroups;
    for (const wxString& name : names)
        hideGroup(name, false);
}

void GaugeGroupManager::hideAllGroup()
{
    // Hiding comes before clearing, because hideAndSaveGroups takes its list of groups from
    // m_openGroups.
    hideAndSaveGroups();
    m_openGroups.Clear();
}

void GaugeGroupManager::restoreGroups()
{
    // A copy is needed here: showGroup adds names to m_openGroups and, at the limit of open
    // groups, removes the earliest one.
    const wxArrayString names = m_openGroups;
    for (const wxString& name : names)
    {
        Logger::log(LOG_MESSAGE, "GaugeGroupManager::restoreGroups() - " + name);
        // Passed as no user request, since the guard of 500 ms in showGroup would refuse groups
        // that follow one another this quickly.
        showGroup(name, false);
    }
}

void GaugeGroupManager::OnGroup(wxCommandEvent& event)
{
    wxMenuItem* item = m_groupMenu ? m_groupMenu->FindItem(event.GetId()) : nullptr;
    if (!item)
        return;
    // The label still carries the hotkey after a tab, so "Main\tCtrl + 1" is cut to "Main".
    const wxString name = item->GetItemLabel().BeforeFirst('\t');
    // A check item has already changed its state when its event arrives, so a tick now means that
    // the user wants the group shown.
    if (item->IsChecked())
        showGroup(name, true);
    else
        hideGroup(name, true);
}

bool GaugeGroupManager::showGroupByHotkey(const wxString& hotkey)
{
    // The text must match the stored form, "Ctrl+1", not the spaced form that load puts into the
    // menu. True means that a group has the hotkey, whatever showGroup then returns.
    auto found = m_hotkeyGroups.find(hotkey);
    if (found == m_hotkeyGroups.end())
        return false;
    showGroup(found->second, true);
    return true;
}

void GaugeGroupManager::OnShowGroup(wxCommandEvent& event)
{
    if (event.GetId() != m_showGroupEventId)
        return;
    Logger::log(LOG_MESSAGE, "GaugeGroupManager::OnShowGroup");
    // Starting a running timer restarts it, so several groups shown in quick succession lead to
    // one focus change, 300 ms after the last.
    m_focusTimer.StartOnce(300);
    if (m_parent)
    {
        QuorGUICommandEvent shown(QuorGUICommandEvent::CMD_GAUGE_GROUP_SHOWN, 0);
        wxPostEvent(m_parent, shown);
    }
}

void GaugeGroupManager::OnTimer(wxTimerEvent&)
{
    // Cleared before the focus is placed, as the wait also ends when one of the named windows
    // below keeps the focus.
    m_firstFocusPending = false;
    Logger::log(LOG_MESSAGE,
                wxString::Format("GaugeGroupManager::OnTimer m_firstItemFocus=%i, m_lastCreatedCarrier=%p",
                                 m_firstItemFocus, static_cast<void*>(m_lastCreatedCarrier)));
    for (const char* name : {SANITY_CHECK_WINDOW, CONFIG_UPLOAD_WINDOW})
        if (wxWindow* keeper = findWindowNamed(name))
        {
            keeper->SetFocus();
            return;
        }
    // The carrier may have closed during the 300 ms; hideGroup and ForgetCarrier then set this
    // pointer to null.
    if (m_lastCreatedCarrier)
        m_lastCreatedCarrier->SetFocusToItem(m_firstItemFocus);
}

// Moves the focus through the carriers that have a last item, in the order of OpenGroupNames. With
// carriers A, B and C, successive calls give A, B, C, then the fallback, then A again. Without a
// fallback the call after C returns false.
bool GaugeGroupManager::SlideFocusToNextTable(wxWindow* fallback)
{
    GaugeCarrierBase* target = nullptr;
    bool takeNext = m_focusedTableCarrier == nullptr;
    for (const wxString& group : OpenGroupNames())
    {
        for (GaugeCarrierBase* carrier : *GetGroupCarriers(group))
        {
            if (!carrier->m_lastItem)
                continue;
            if (takeNext)
            {
                target = carrier;
                break;
            }
            // Tested after the choice above, so the carrier that has the focus now is passed over
            // and the one behind it is taken.
            if (carrier == m_focusedTableCarrier)
                takeNext = true;
        }
        if (target)
            break;
    }
    if (target)
    {
        target->SetFocusToItem(-1);
        m_focusedTableCarrier = target;
        return true;
    }
    if (m_focusedTableCarrier && fallback)
    {
        fallback->SetFocus();
        m_focusedTableCarrier = nullptr;
        return true;
    }
    return false;
}

bool GaugeGroupManager::SetActiveGroup(const wxString& group)
{
    // Case counts in the comparison. showGroup adds the name to m_openGroups before it calls this,
    // so a group just shown is accepted.
    if (m_openGroups.Index(group, true) == wxNOT_FOUND)
        return false;
    m_activeGroup = group;
    return true;
}

// Finds the carrier that can hold several gauges, in practice the page of a docked group. A group
// made up of one-gauge frames gives null, and callers must expect that.
GaugeCarrierBase* GaugeGroupManager::GetGroupCarrier(const wxString& group)
{
    if (GaugeCarrierBaseArray* carriers = GetGroupCarriers(group))
        for (GaugeCarrierBase* carrier : *carriers)
            if (!carrier->IsOnlyOneGauge())
                return carrier;
    return nullptr;
}

wxWindow* GaugeGroupManager::getCarrierWindow(const wxString& group)
{
    GaugeCarrierBase* carrier = GetGroupCarrier(group);
    return carrier ? carrier->GetCarrierWindow() : nullptr;
}

// Searches the lists of the open groups for the carrier and gives an empty name when none holds
// it.
wxString GaugeGroupManager::GetGroupName(GaugeCarrierBase* carrier)
{
    for (const auto& entry : m_groupCarriers)
        if (entry.second && entry.second->Index(carrier) != wxNOT_FOUND)
            return entry.first;
    return wxString();
}

// Drops the manager's pointers to the carrier but neither closes nor deletes it, which is left to
// the caller. The group stays registered even when its list becomes empty.
void GaugeGroupManager::ForgetCarrier(GaugeCarrierBase* carrier)
{
    for (auto& entry : m_groupCarriers)
        if (entry.second)
            entry.second->Remove(carrier);
    m_carrierGaugeIds.erase(carrier);
    if (carrier == m_lastCreatedCarrier)
        m_lastCreatedCarrier = nullptr;
    if (carrier == m_focusedTableCarrier)
        m_focusedTableCarrier = nullptr;
}

void GaugeGroupManager::OnFrameClose(wxCloseEvent& event)
{
    Logger::log(LOG_MESSAGE, "GaugeGroupManager::OnFrameClose()");
    auto* member = dynamic_cast<GroupMemberObject*>(event.GetEventUserData());
    GaugeCarrierBase* carrier = member ? dynamic_cast<GaugeCarrierBase*>(member->m_window) : nullptr;
    // A carrier that is not its window itself is found by its window among the open groups' carriers.
    if (!carrier && member && member->m_window)
        for (auto& entry : m_groupCarriers)
            if (entry.second)
                for (GaugeCarrierBase* candidate : *entry.second)
                    if (candidate && candidate->GetCarrierWindow() == member->m_window)
                        carrier = candidate;
    if (!carrier)
    {
        Logger::log(LOG_MESSAGE, "GaugeGroupManager::OnFrameClose GaugeCarrierBase dynamic_cast failed");
        return;
    }
    // A floating frame closes alone and its group stays open. It is forgotten before CloseCarrier,
    // so that no pointer to it outlives it.
    if (carrier->IsFloating() || !m_objectSender)
    {
        ForgetCarrier(carrier);
        carrier->unregisterViewer();
        carrier->CloseCarrier();
        return;
    }
    hideGroup(member->m_groupName, true);
}

// ---- adding gauges -------------------------------------------------------------------------------------

int GaugeGroupManager::AddGaugeToGroup(GaugeProperties& record, GaugeCarrierBase* carrier, bool floating,
                                       GaugeCarrierBase** newGaugeFrame, GaugeCarrierBase** newTableFrame)
{
    // An editor without a definition is refused with -1, while a gauge with an unknown symbol is
    // reported and still made. Floating items get a frame of their own that joins the group's
    // list; docked ones go on the carrier passed in. The returned id is the one the record holds
    // after AddGauge.
    const int frameId = wxNewId();
    GaugeCarrierBaseArray* groupCarriers = GetGroupCarriers(record.m_groupName);
    if (isConfigGaugeType(record.m_type))
    {
        if (!findUserConfigGauge(record.m_symbolName, record.m_type))
        {
            UserLog::uLog(UL_WARNING, "UserConfigGauge has not been found: " + record.m_symbolName);
            return -1;
        }
        if (floating)
        {
            GaugeCarrierBase* frame =
                m_carrierMaker ? m_carrierMaker->NewFrame(m_parent, frameId, record.m_symbolName, m_context,
                                                          wxPoint(record.m_x, record.m_y), wxDefaultSize,
                                                          kEditorFrameStyle)
                               : nullptr;
            if (!frame)
                return -1;
            // Reported before the gauge is added, so showGroup learns of the frame even if
            // AddGauge makes no item.
            if (newTableFrame)
                *newTableFrame = frame;
            frame->OnlyOneGauge(true);
            if (wxWindow* window = frame->GetCarrierWindow())
            {
                window->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
                // The editor's Close button and the title bar's close box close its window: the group
                // forgets it (its row stays for the next show).
                window->Connect(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(GaugeGroupManager::OnFrameClose),
                                new GroupMemberObject(window, record.m_groupName, record.m_symbolName,
                                                      record.m_id, frameId, nullptr),
                                this);
            }
            frame->SetQuorContext(m_context);
            // The frame already stands at the stored position; -1 for both is the toolkit's
            // default position for the item inside it.
            record.m_x = -1;
            record.m_y = -1;
            record.m_properties["hasControlPanel"] = wxVariant(true);
            record.m_properties["hasTitleBar"] = wxVariant(false);
            QuorControlBase* item = frame->AddGauge(record);
            // saveGroup and DoRemoveGauge find the row of a one-gauge frame through this entry.
            m_carrierGaugeIds[frame] = record.m_id;
            if (groupCarriers)
                groupCarriers->Add(frame);
            return item ? record.m_winId : -1;
        }
        record.m_properties["hasControlPanel"] = wxVariant(false);
        record.m_properties["hasTitleBar"] = wxVariant(true);
        QuorControlBase* item = carrier ? carrier->AddGauge(record) : nullptr;
        return item ? record.m_winId : -1;
    }

    // Without a description nothing can be checked, so the gauge passes as known. Expression grids
    // are looked up among the grid descriptors, other types among the symbols.
    const bool known =
        !m_mtConfigData || (record.m_type == GaugeType::ExpressionGrid
                                ? m_mtConfigData->getExpressionGridDescriptor(record.m_symbolName) != nullptr
                                : m_mtConfigData->getSymbol(record.m_symbolName) != nullptr);
    if (!known)
    {
        StringHash values;
        values["symbol"] = record.m_symbolName;
        UserLog::vLog(QuorMessageHashHelper::GetQuorMsg("symbol_not_found_1", &values), UL_SIZE_DEFAULT,
                      UL_SHOW_ALWAYS);
    }
    record.m_properties["showBorder"] = wxVariant(false);
    QuorControlBase* item = nullptr;
    if (floating)
    {
        GaugeCarrierBase* frame =
            m_carrierMaker
                ? m_carrierMaker->NewFrame(m_parent, frameId, GaugeType::toString(record.m_type), m_context,
                                           wxPoint(record.m_x, record.m_y),
                                           wxSize(record.m_width, record.m_height), kGaugeFrameStyle)
                : nullptr;
        if (!frame)
            return -1;
        if (newGaugeFrame)
            *newGaugeFrame = frame;
        frame->OnlyOneGauge(true);
        frame->SetQuorContext(m_context);
        record.m_x = 0;
        record.m_y = 0;
        m_carrierGaugeIds[frame] = record.m_id;
        if (groupCarriers)
            groupCarriers->Add(frame);
        item = frame->AddGauge(record);
    }
    else if (carrier)
        item = carrier->AddGauge(record);
    return item ? record.m_winId : -1;
}

GaugeCarrierBase* GaugeGroupManager::addGauge(int windowId, const wxString& group, const wxString& typeName,
                                              const wxString& name, const wxPoint& position,
                                              const wxSize& size, const wxString& theme,
                                              const wxString& descriptor, int gaugeId, QuorControlBase** item)
{
    // Cleared at the start, so the early return below leaves the caller a null item. A carrier may
    // also come back with a null item, when the frame was made but its gauge was not.
    if (item)
        *item = nullptr;
    const long style = (typeName == "table" || typeName == "table3d") ? kEditorFrameStyle : kGaugeFrameStyle;
    GaugeProperties record;
    GaugeCarrierBase* carrier = nullptr;
    if (IsGroupFloating(group))
    {
        carrier = m_carrierMaker ? m_carrierMaker->NewFrame(m_parent, windowId, typeName, m_context, position,
                                                            size, style)
                                 : nullptr;
        if (carrier)
        {
            carrier->SetQuorContext(m_context);
            if (wxWindow* window = carrier->GetCarrierWindow())
                window->SetName(name);
            carrier->OnlyOneGauge(true);
            if (GaugeCarrierBaseArray* carriers = GetGroupCarriers(group))
                carriers->Add(carrier);
        }
        // In a frame of its own the gauge sits at the corner, as the frame took the position. On a
        // page the position belongs to the gauge.
        record.m_x = 0;
        record.m_y = 0;
        record.m_properties["showBorder"] = wxVariant(true);
        record.m_properties["hasTitleBar"] = wxVariant(false);
    }
    else
    {
        // Null when the group is closed or has no carrier for several gauges; nothing is made
        // then.
        carrier = GetGroupCarrier(group);
        record.m_x = position.x;
        record.m_y = position.y;
        record.m_properties["showBorder"] = wxVariant(false);
        record.m_properties["hasTitleBar"] = wxVariant(true);
    }
    if (!carrier)
        return nullptr;
    record.m_type = GaugeType::getType(typeName);
    record.m_symbolName = name;
    record.m_width = size.GetWidth();
    record.m_height = size.GetHeight();
    record.m_themeName = theme;
    record.m_descName = descriptor;
    record.m_id = gaugeId;
    record.m_groupName = group;
    record.m_properties["hasControlPanel"] = wxVariant(carrier->IsFloating());
    record.m_properties["useDefaultSymbol"] = wxVariant(true);
    QuorControlBase* made = carrier->AddGauge(record);
    if (item)
        *item = made;
    Logger::log(LOG_MESSAGE, "GaugeGroupManager::addGauge");
    return carrier;
}

bool GaugeGroupManager::findUserConfigGauge(const wxString& name, int type)
{
    if (!m_mtConfigData)
        return false;
    // count tests for the name without inserting it, as operator[] would. Both table types share
    // one map, and so do both super table types.
    switch (type)
    {
    case GaugeType::Table:
    case GaugeType::Table3DHWA:
        return m_mtConfigData->m_tableEditors.count(name) != 0;
    case GaugeType::Curve:
        return m_mtConfigData->m_curveEditors.count(name) != 0;
    case GaugeType::SuperTable:
    case GaugeType::SuperTable3D:
        return m_mtConfigData->m_superTables.count(name) != 0;
    default:
        return false;
    }
}

void GaugeGroupManager::OnAddGauge(wxCommandEvent& event)
{
    auto* member = dynamic_cast<GroupMemberObject*>(event.GetEventUserData());
    if (!member)
        return;
    // The member's name is passed as the type name. Without a position the gauge is asked for at
    // (0, 0), and on a page DoAddGauge moves it to a free place from there.
    DoAddGauge(member->m_groupName, member->m_name, member->m_position ? *member->m_position : wxPoint(0, 0));
}

void GaugeGroupManager::OnRemoveGauge(wxCommandEvent& event)
{
    if (auto* member = dynamic_cast<GroupMemberObject*>(event.GetEventUserData()))
        DoRemoveGauge(member);
}

void GaugeGroupManager::OnSetItemFocusId(wxCommandEvent& event)
{
    // The gauge id goes into the group's row for later shows, the window id serves as the focus
    // target of the present one.
    if (auto* member = dynamic_cast<GroupMemberObject*>(event.GetEventUserData()))
        SetGroupFirstFocusedItem(member->m_groupName, member->m_gaugeId, member->m_windowId);
}
