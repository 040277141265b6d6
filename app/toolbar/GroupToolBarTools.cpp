/*
 * Drives two toolbar buttons that act on the gauge group manager: one flips edit mode and blinks
 * while it is on, the other shows or hides a single group whose short name is painted into its
 * pictures. Init requests the manager and SendObject delivers it later, so the click handlers
 * accept a null manager. The edit tool listens to the manager's own events, while the group tool
 * gets shown and hidden notices through SendObject. A group's record can be read only once the
 * manager's store is open, so several entry points try TakeRecord, and the first that gets through
 * fills in picture, help and menu.
 */
#include "app/toolbar/GroupToolBarTools.h"

#include "app/FrameLayoutHandler.h"
#include "canvas/bcToolBar.h"
#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/QuorException.h"
#include "config/ErrorPresenter.h"
#include "drawing/DrawHelper.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/groups/GaugeGroupManager.h"

#include <wx/menu.h>
#include <wx/window.h>

wxIMPLEMENT_ABSTRACT_CLASS(TbTbEditMode, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbGaugeGroup, QuorToolBarToolBase);

// ---- edit mode ---------------------------------------------------------------------------------------

TbTbEditMode::TbTbEditMode(int winId) : QuorToolBarToolBase(winId), m_timer(this, wxWindow::NewControlId())
{
    AddIconFile(ON, "tbEditMode48-on.png");
    AddIconFile(ON_BLINK, "tbEditMode48-on-w.png");
    AddIconFile(OFF, "tbEditMode48-off.png");
    // The timer has an id of its own and the handler is bound to that id, so a tick of some other
    // timer does not make this button blink.
    Bind(wxEVT_TIMER, &TbTbEditMode::OnTimer, this, m_timer.GetId());
}

TbTbEditMode::~TbTbEditMode()
{
    m_timer.Stop();
}

void TbTbEditMode::Init()
{
    InitBmpRes();
    SetInitialBitmaps(OFF);
    AddRequest(TBN_GAUGE_GROUP_MANAGER);
    m_shortHelp = "Edit mode";
    m_longHelp = "On/Off Edit mode";
    m_saveId = wxWindow::NewControlId();
    m_saveAndViewId = wxWindow::NewControlId();
    m_popupMenu = std::make_unique<wxMenu>();
    m_popupMenu->Append(m_saveId, "Save gauges layout", "");
    m_popupMenu->Append(m_saveAndViewId, "Save gauges layout and switch to View mode", "");
    // The menu sees its commands first; the toolbar's other buttons never do.
    m_popupMenu->Bind(wxEVT_MENU, &TbTbEditMode::OnMenu, this, m_saveId);
    m_popupMenu->Bind(wxEVT_MENU, &TbTbEditMode::OnMenu, this, m_saveAndViewId);
}

bool TbTbEditMode::SendObject(int need, wxObject* object, const wxString&)
{
    if (need != TBN_GAUGE_GROUP_MANAGER)
        return true;
    auto* manager = dynamic_cast<GaugeGroupManagerIF*>(object);
    // The same manager handed over twice must not be bound twice, or one announcement would call
    // OnEditMode two times. An object of another type casts to null, which releases the old
    // manager and leaves the tool without one.
    if (manager == m_manager)
        return true;
    if (m_manager)
        m_manager->Unbind(wxEVT_QUOR_GUI_COMMAND, &TbTbEditMode::OnEditMode, this);
    // The binding goes with whichever of the two is destroyed first.
    m_manager = manager;
    if (m_manager)
        m_manager->Bind(wxEVT_QUOR_GUI_COMMAND, &TbTbEditMode::OnEditMode, this);
    return true;
}

void TbTbEditMode::SetButton(bool on)
{
    if (on)
    {
        // The first tick comes only after a full period, so ON is set at once: with 1000 ms the
        // button shows ON at 0, ON_BLINK at 1000 and ON again at 2000.
        m_timer.Start(BlinkPeriodMs, wxTIMER_CONTINUOUS);
        SetToolBmp(ON, true);
    }
    else
    {
        m_timer.Stop();
        SetToolBmp(OFF, true);
    }
}

void TbTbEditMode::OnEditMode(QuorGUICommandEvent& event)
{
    SetButton(event.GetValue("new_value", wxNullVariant).GetBool());
    // Skipped so that other handlers of the manager's announcement still get it.
    event.Skip();
}

void TbTbEditMode::OnTimer(wxTimerEvent&)
{
    // Any picture other than ON turns into ON, OFF included, so the timer has to be stopped
    // whenever OFF is to stay.
    SetToolBmp(GetCurrentIcon() == ON ? ON_BLINK : ON, true);
}

void TbTbEditMode::OnTool(wxCommandEvent&)
{
    if (!m_manager)
        return;
    // The new state is worked out before the manager changes. When the manager then announces it,
    // OnEditMode calls SetButton with the same value, which merely restarts the blinking from ON.
    const bool on = !m_manager->IsEditMode();
    SetButton(on);
    m_manager->SetEditMode(on);
}

void TbTbEditMode::OnToolR(wxCommandEvent&)
{
    if (m_manager && m_popupMenu && m_toolBar && m_manager->IsEditMode())
        m_toolBar->PopupMenu(m_popupMenu.get());
}

void TbTbEditMode::SaveLayout()
{
    if (m_manager && !m_manager->saveAllGroup(wxString()))
        ErrorPresenter::get().showError("Edit mode", "The gauges layout could not be saved.");
}

void TbTbEditMode::OnMenu(wxCommandEvent& event)
{
    if (event.GetId() == m_saveId)
        SaveLayout();
    else if (event.GetId() == m_saveAndViewId)
    {
        // This path sets OFF directly instead of going through SetButton, so it has to stop the
        // timer itself.
        m_timer.Stop();
        if (!m_manager)
            return;
        // The layout is saved while edit mode is still on. The switch to view mode follows even
        // when saving fails and the user has been told.
        SaveLayout();
        SetToolBmp(OFF, true);
        m_manager->SetEditMode(false);
    }
}

// ---- gauge group -------------------------------------------------------------------------------------

TbTbGaugeGroup::TbTbGaugeGroup(int winId, FrameLayoutHandler* handler)
    : QuorToolBarToolBase(winId), m_popupMenu(std::make_unique<wxMenu>()), m_handler(handler)
{
    AddIconFile(SHOWN, "tbGaugeGroup48-on.png");
    AddIconFile(HIDDEN, "tbGaugeGroup48-off.png");
}

// The group submenu belongs to the popup menu once appended.
TbTbGaugeGroup::~TbTbGaugeGroup() = default;

void TbTbGaugeGroup::Init()
{
    InitBmpRes();
    SetInitialBitmaps(HIDDEN, HIDDEN);
    AddRequest({TBN_GAUGE_GROUP_MANAGER, TBN_GROUP_HIDDEN, TBN_GROUP_SHOWN});
}

bool TbTbGaugeGroup::SendObject(int need, wxObject* object, const wxString& text)
{
    // The record has to be there before the names are compared: until it is taken, m_record is
    // empty and the first notice about this group would not match it.
    if (need == TBN_GROUP_SHOWN || need == TBN_GROUP_HIDDEN)
        TakeRecord();
    switch (need)
    {
    case TBN_GROUP_SHOWN:
        if (text == m_record.GetName())
            SetToolBmp(SHOWN, true);
        break;
    case TBN_GROUP_HIDDEN:
        if (text == m_record.GetName())
            SetToolBmp(HIDDEN, true);
        break;
    case TBN_GAUGE_GROUP_MANAGER:
        InitGaugeGroupMgr(dynamic_cast<GaugeGroupManager*>(object));
        break;
    default:
        break;
    }
    return true;
}

// Reads one record by a column and its value, for example "id" with a number or "name" with a
// label. A missing manager, a closed store and a store exception all end in an empty record, so
// callers need no error handling of their own.
GaugeGroupDesc TbTbGaugeGroup::Lookup(const wxString& column, const wxVariant& value)
{
    if (!m_manager || !m_manager->IsOk())
        return GaugeGroupDesc();
    try
    {
        return m_manager->GetGroupInfo(column, value);
    }
    catch (const GroupManagerException& error)
    {
        Logger::logf(LOG_MESSAGE, "TbTbGaugeGroup: the group store could not answer: %s", error.toString());
        return GaugeGroupDesc();
    }
}

void TbTbGaugeGroup::InitGaugeGroupMgr(GaugeGroupManager* manager)
{
    m_manager = manager;
    if (m_manager)
        TakeRecord();
}

void TbTbGaugeGroup::TakeRecord()
{
    // The main window hands the manager over before its store is loaded; the record is read once the
    // store is open (at the first notice, click or menu of the tool).
    if (!m_manager || m_groupId < 0 || !m_manager->IsOk())
        return;
    // DrawIconText, ApplyLabel and InitGGMenu all read m_record, so the lookup comes first.
    m_record = Lookup("id", wxVariant(m_groupId));
    InitBmpRes();
    DrawIconText();
    SetToolBmp(HIDDEN, true);
    ApplyLabel();
    InitHelpStrings();
    // Marks the record as taken. Later calls return at the m_groupId test, so a group chosen from
    // the menu is not replaced by the one the icon started with.
    m_groupId = -1;
    InitGGMenu();
}

void TbTbGaugeGroup::InitGGMenu()
{
    // The submenu pointer doubles as the sign that the menu is built; a second run would append
    // every item again.
    if (!m_manager || m_groupMenu)
        return;
    m_groupMenu = new wxMenu;
    if (wxMenu* groups = m_manager->GetGroupMenu())
        for (wxMenuItem* item : groups->GetMenuItems())
        {
            if (item->GetSubMenu() || item->IsSeparator())
                continue;
            // Each copied entry gets a new id, by which OnMenu later finds the entry in
            // m_groupMenu and reads its label.
            const int id = wxWindow::NewControlId();
            wxMenuItem* radio = m_groupMenu->AppendRadioItem(id, item->GetItemLabel(), "");
            m_groupMenu->Bind(wxEVT_MENU, &TbTbGaugeGroup::OnMenu, this, id);
            // GetLabelText strips the mnemonic and the accelerator, so "&Fuel\tCtrl+1" compares as
            // "Fuel" with the plain name in the record.
            if (wxMenuItem::GetLabelText(item->GetItemLabel()) == m_record.GetName())
                radio->Check(true);
        }
    m_addId = wxWindow::NewControlId();
    m_removeId = wxWindow::NewControlId();
    m_stickId = wxWindow::NewControlId();
    m_popupMenu->AppendSubMenu(m_groupMenu, "Select a group", "");
    m_popupMenu->AppendSeparator();
    // The empty-name test comes first, so the manager is not asked about a group without a name
    // and the item starts unchecked.
    m_popupMenu->AppendCheckItem(m_stickId, "Stick the group", "")
        ->Check(!m_record.GetName().empty() && m_manager->isStickedGroup(m_record.GetName()));
    m_popupMenu->AppendSeparator();
    m_popupMenu->Append(m_addId, "Add new icon", "");
    m_popupMenu->Append(m_removeId, "Remove icon", "");
    for (int id : {m_stickId, m_removeId, m_addId})
        m_popupMenu->Bind(wxEVT_MENU, &TbTbGaugeGroup::OnMenu, this, id);
}

// Centres the text, but starts a text wider than the picture at x = 1 so that its beginning stays
// visible. In a 48 x 48 picture a 30 x 12 text starts at (24 - 15, 24 - 6) = (9, 18), and a 60 x
// 12 text at (1, 18).
wxPoint TbTbGaugeGroup::TextOrigin(const wxSize& text, const wxSize& bitmap)
{
    const int y = bitmap.y / 2 - text.y / 2;
    const int x = text.x > bitmap.x ? 1 : bitmap.x / 2 - text.x / 2;
    return wxPoint(x, y);
}

void TbTbGaugeGroup::DrawIconText()
{
    if (!m_toolBar)
        return;
    wxString text = m_record.GetShortName();
    // Each space starts a new line, so a two-word name is drawn on two lines. This comes before
    // the extent is measured, because the centring needs the size of the broken text.
    text.Replace(" ", "\n");
    const wxPoint at = TextOrigin(DrawHelper::GetTinyTextExtent(text), m_toolBar->GetToolBitmapSize());
    const wxColour black(0, 0, 0, 255);
    const wxColour white(255, 255, 255, 255);
    auto draw = [&](int key, const wxPoint& pos, const wxColour& colour) {
        const auto found = m_icons.find(key);
        if (found != m_icons.end() && found->second)
            DrawHelper::DrawTinyText(found->second.get(), text, pos, colour, true);
    };
    // The shadow, one pixel right and down, is drawn before the text so that the letters lie on
    // top of it. The two pictures use opposite colours.
    draw(HIDDEN, at + wxPoint(1, 1), black);
    draw(HIDDEN, at, white);
    draw(SHOWN, at + wxPoint(1, 1), white);
    draw(SHOWN, at, black);
}

wxString TbTbGaugeGroup::ShortHelpOf(const GaugeGroupDesc& record)
{
    const wxString hotKey = record.GetHotKey();
    return record.GetName() + "\nHotkey: " + (hotKey.empty() ? wxString("None") : hotKey);
}

void TbTbGaugeGroup::ApplyLabel()
{
    m_longHelp = "Show/hide " + m_record.GetName();
    m_shortHelp = ShortHelpOf(m_record);
}

void TbTbGaugeGroup::OnTool(wxCommandEvent&)
{
    Logger::log(LOG_MESSAGE, "TbTbGaugeGroup::OnTool");
    if (!m_manager)
        return;
    TakeRecord();
    wxMenu* groups = m_manager->GetGroupMenu();
    const int itemId = groups ? groups->FindItem(m_record.GetName()) : wxNOT_FOUND;
    wxMenuItem* item = itemId == wxNOT_FOUND ? nullptr : groups->FindItem(itemId);
    // The same call shows or hides the group, and its result tells which: -1 sets the hidden
    // picture and unchecks the group's menu item, 1 sets the shown picture and checks it. Any
    // other result leaves both as they were.
    const short result = m_manager->showGroup(m_record.GetName(), true);
    if (result == -1)
    {
        SetToolBmp(HIDDEN, true);
        if (item && item->IsCheckable())
            item->Check(false);
    }
    else if (result == 1)
    {
        SetToolBmp(SHOWN, true);
        if (item && item->IsCheckable())
            item->Check(true);
    }
    Logger::logf(LOG_MESSAGE, "res = %i", static_cast<int>(result));
}

void TbTbGaugeGroup::OnToolR(wxCommandEvent&)
{
    TakeRecord();
    if (m_toolBar)
        m_toolBar->PopupMenu(m_popupMenu.get());
}

void TbTbGaugeGroup::StickGroup()
{
    wxMenuItem* item = m_popupMenu->FindItem(m_stickId);
    // wxWidgets toggles a check item before it sends the command, so IsChecked is already the
    // state the user wants.
    if (m_manager && item)
        m_manager->setStickGroup(m_record.GetName(), item->IsChecked());
}

void TbTbGaugeGroup::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == m_addId)
    {
        if (!m_handler || !m_toolBar)
            return;
        QuorToolBarToolBase* made = m_handler->AddNewToolBarTool(m_toolBar, "Gauge Groups", "GaugeGroup", -1,
                                                                 wxString::Format("%ld", m_record.GetId()));
        if (!made)
        {
            ErrorPresenter::get().showError("Add new icon",
                                            "There is no \"Gauge Groups\" toolbar to add the icon to.");
            return;
        }
        if (auto* tool = wxDynamicCast(made, TbTbGaugeGroup))
        {
            // InitGaugeGroupMgr may read a record into the new tool by itself, so SetGroupInfo
            // comes last and this tool's record is the one that stays.
            tool->InitGaugeGroupMgr(m_manager);
            tool->SetGroupInfo(m_record);
        }
    }
    else if (id == m_removeId)
    {
        if (m_handler && m_toolBar)
            m_handler->RemoveToolBarTool(m_toolBar, "Gauge Groups", m_winId, m_itemId);
    }
    else if (id == m_stickId)
        StickGroup();
    else if (m_groupMenu)
    {
        // Any id that is not one of the three commands is looked up among the group entries, and
        // the entry's plain label is the key for the record.
        wxMenuItem* item = m_groupMenu->FindItem(id);
        if (!item)
            return;
        ChangeGroup(Lookup("name", wxVariant(wxMenuItem::GetLabelText(item->GetItemLabel()))));
    }
}

void TbTbGaugeGroup::ChangeGroup(const GaugeGroupDesc& record)
{
    SetGroup(record);
    if (record.GetId() > 0 && m_handler)
        m_handler->SetToolBarIconParam(wxString::Format("%ld", record.GetId()), m_itemId);
}

void TbTbGaugeGroup::SetGroup(const GaugeGroupDesc& record)
{
    if (!m_manager)
        return;
    // The state is read and the old group hidden while m_record still holds the old name; after
    // the assignment that name is gone.
    const bool showNew = GetCurrentIcon() == SHOWN;
    if (showNew)
        m_manager->hideGroup(m_record.GetName(), true);
    m_record = record;
    InitBmpRes();
    DrawIconText();
    // m_record already names the new group here, so a shown notice for it matches in SendObject
    // and sets the picture.
    if (showNew)
        m_manager->showGroup(m_record.GetName(), true);
    else
        SetToolBmp(HIDDEN, true);
    ApplyLabel();
    InitHelpStrings();
}
