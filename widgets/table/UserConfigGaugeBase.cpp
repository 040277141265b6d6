/*
 * Builds the frame around a configuration editor and turns mouse and key input into layout changes
 * while the gauge group is in edit mode. A press records where the widget was grabbed and settles
 * the selection, dragging moves the widget and sends the step to its group, and the release ends
 * the grab. Commands from the group arrive in ProcessWidgetCommand, where selected members repeat
 * a move or resize made by another member. SetGauge relies on the sizer that CreateWidget
 * installs.
 */
#include "widgets/table/UserConfigGaugeBase.h"

#include "common/Geometry.h"
#include "common/ui/HelpUtil.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/TitleBarControl.h"
#include "widgets/WidgetCommandKeys.h"
#include "widgets/WindowHelper.h"

#include <wx/settings.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(UserConfigGaugeBase, wxPanel);

wxBEGIN_EVENT_TABLE(UserConfigGaugeBase, wxPanel)
    EVT_KEY_DOWN(UserConfigGaugeBase::OnKeyDown)
    EVT_LEFT_DOWN(UserConfigGaugeBase::OnMouseLeftClick)
    EVT_LEFT_UP(UserConfigGaugeBase::OnMouseLeftUp)
    EVT_MOTION(UserConfigGaugeBase::OnMouseMove)
wxEND_EVENT_TABLE()

namespace {
// True just for a property that is present, not null and of variant type "bool"; a text or a
// number counts as false.
bool flag(const wxVariantHash& properties, const char* key)
{
    const auto it = properties.find(key);
    return it != properties.end() && !it->second.IsNull() && it->second.GetType() == "bool" &&
           it->second.GetBool();
}
} // namespace

UserConfigGaugeBase::UserConfigGaugeBase() : StaticViewersController(nullptr, wxString()) {}

UserConfigGaugeBase::UserConfigGaugeBase(wxWindow* parent, int id, GaugeGroupManagerIF* groups,
                                         GaugeDescManager*, GaugeProperties& record)
    : StaticViewersController(parent, wxString())
{
    // CreateWidget comes first: there is no native window until its Create call, and m_titleBar,
    // tested below, is set there.
    CreateWidget(parent, id, record);
    initGroupMember(parent, record, groups, id);
    if (m_titleBar)
        m_titleBar->m_groupManager = groups;
    m_gauge = nullptr;
    m_selectRenderer = std::make_unique<SelectableWidgetRendererAgg>();
    SetRenderer(m_selectRenderer.get());
    m_grabOffset = wxDefaultPosition;
}

UserConfigGaugeBase::~UserConfigGaugeBase()
{
    // Members are destroyed after this body but before the base classes, so the base is parted
    // from the renderer while m_selectRenderer still holds it.
    SetRenderer(nullptr);
}

void UserConfigGaugeBase::CreateWidget(wxWindow* parent, int id, GaugeProperties& record)
{
    const bool titleBar = flag(record.m_properties, "hasTitleBar");
    Create(parent, id, wxPoint(record.m_x, record.m_y), wxSize(record.m_width, record.m_height),
           titleBar ? wxRAISED_BORDER : wxNO_BORDER);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // Without a title bar the focus handlers are not bound, since all they do is switch the bar's
    // active state.
    if (!titleBar)
        return;
    m_titleBar = new TitleBarControl(this, wxID_ANY, "Test");
    sizer->Add(m_titleBar, 0, wxEXPAND | wxALL, 0);
    sizer->SetSizeHints(this);
    Bind(wxEVT_SET_FOCUS, &UserConfigGaugeBase::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &UserConfigGaugeBase::OutFocus, this);
}

void UserConfigGaugeBase::SetGauge(wxWindow* gauge)
{
    wxSizer* sizer = GetSizer();
    // Detach takes the editor out of the layout without destroying it. The button bar below is
    // this widget's own and is destroyed as well.
    if (m_gauge && m_gauge != gauge && sizer)
        sizer->Detach(m_gauge);
    if (m_controlPanel)
    {
        if (sizer)
            sizer->Detach(m_controlPanel);
        m_controlPanel->Destroy();
        m_controlPanel = nullptr;
    }
    m_gauge = gauge;
    if (!gauge || !sizer)
        return;
    // Setting the same editor again finds its sizer item and adds no second one. Proportion 1
    // gives the editor the height left over by the title bar and the button bar, which both have
    // 0.
    if (!sizer->GetItem(gauge))
        sizer->Add(gauge, 1, wxEXPAND);
    if (!flag(m_gaugeProperties.m_properties, "hasControlPanel"))
        return;
    m_controlPanel = new StaticControlPanel(this, this, m_dataMgr, 0xC37, wxID_ANY);
    m_controlPanel->update();
    sizer->Add(m_controlPanel, 0, 0);
}

void UserConfigGaugeBase::SetTitle(const wxString& title)
{
    if (m_titleBar)
        m_titleBar->SetText(title);
}

wxString UserConfigGaugeBase::GetTitle() const
{
    return m_titleBar ? m_titleBar->GetText() : wxString();
}

bool UserConfigGaugeBase::GroupEditMode() const
{
    return m_groupManager && m_groupManager->IsEditMode();
}

bool UserConfigGaugeBase::IsEditMode()
{
    // A record id of -1 keeps the editor out of edit mode, while GroupEditMode still lets the
    // widget be selected and moved.
    return m_gaugeProperties.m_id != -1 && GroupEditMode();
}

void UserConfigGaugeBase::OnFocusMsg(int message)
{
    // Message 0 marks the bar active, any other value inactive.
    if (m_titleBar)
        m_titleBar->SetActive(message == 0);
}

wxRegion UserConfigGaugeBase::GetShape()
{
    const wxSize size = GetSize();
    return wxRegion(0, 0, size.GetWidth(), size.GetHeight());
}

wxRegion UserConfigGaugeBase::GetBorderRegion()
{
    return GetShape();
}

// Without a group manager the command is dropped. The window id goes along so that a receiver can
// tell its own commands from those of others; an empty key sends no value.
void UserConfigGaugeBase::SendGroupCommand(const wxString& cmd, const wxString& key, const wxVariant& value)
{
    if (!m_groupManager)
        return;
    wxVariantHash command =
        WidgetCommandKeys::groupCommand(m_gaugeProperties.m_groupName, cmd, static_cast<long>(GetId()));
    if (!key.empty())
        command[key] = value;
    m_groupManager->ProcessWidgetCommand(command);
}

// In edit mode a plain press on an unselected widget replaces the selection and Shift adds to it.
// A press on a selected widget keeps the selection, so several can be dragged together; with Shift
// it drops this one.
void UserConfigGaugeBase::OnMouseLeftClick(wxMouseEvent& event)
{
    SetFocus();
    if (!GroupEditMode())
    {
        event.Skip();
        return;
    }
    // Pointer on the screen minus position in the parent; OnMouseMove subtracts it again. With the
    // widget at (100, 50) and the pointer at (430, 270) it is (330, 220), so a pointer at (440,
    // 275) moves the widget to (110, 55).
    m_grabOffset = ClientToScreen(event.GetPosition()) - GetPosition();
    Refresh(false);
    if (IsSelected())
    {
        if (event.ShiftDown())
        {
            SetSelected(false);
            Refresh(false);
        }
    }
    else
    {
        if (!event.ShiftDown())
            SendGroupCommand("gauge_click");
        SetSelected(true);
        if (m_gauge)
        {
            DrawSelectionBitmap(m_gauge);
            m_gauge->Refresh(false);
        }
    }
    event.Skip();
}

void UserConfigGaugeBase::OnMouseMove(wxMouseEvent& event)
{
    if (!GroupEditMode())
    {
        event.Skip();
        return;
    }
    // wxDefaultPosition means that nothing is grabbed; the movement is then queued for the parent.
    if (m_grabOffset == wxDefaultPosition)
    {
        if (GetParent())
            GetParent()->GetEventHandler()->AddPendingEvent(event);
        event.Skip();
        return;
    }
    if (!event.Dragging())
        return;
    const wxPoint old = GetPosition();
    const wxPoint now = ClientToScreen(event.GetPosition()) - m_grabOffset;
    Move(now);
    wxVariant delta;
    delta << wxPointEx(now - old);
    // The group gets the step, not the new position, so the selected widgets keep their distances
    // from each other.
    SendGroupCommand("gauge_move", "deltapos", delta);
}

void UserConfigGaugeBase::OnMouseLeftUp(wxMouseEvent& event)
{
    // Cleared before the mode test, so that leaving edit mode during a drag keeps no old grab.
    m_grabOffset = wxDefaultPosition;
    if (!GroupEditMode())
    {
        event.Skip();
        return;
    }
    if (GetParent())
        GetParent()->GetEventHandler()->AddPendingEvent(event);
    if (HasCapture())
        ReleaseMouse();
}

void UserConfigGaugeBase::OnKeyDown(wxKeyEvent& event)
{
    // Edit mode consumes the key: without Skip, neither F12 nor F1 below is reached.
    if (GroupEditMode())
    {
        WindowHelper helper(this, nullptr);
        const int action = helper.Action(event);
        helper.GroupAction(m_groupManager, action, m_gaugeProperties.m_groupName, true);
        return;
    }
    if (event.GetKeyCode() == WXK_F12 && m_groupManager)
        m_groupManager->ResetGaugesMinMax(m_gaugeProperties.m_groupName);
    // On the dashboard F1 opens (or closes) the editor's own page beside it: passed on, it would reach
    // the main window's Help Topics. An editor in a window of its own gets F1 from that window's keys.
    if (event.GetKeyCode() == WXK_F1 && event.GetModifiers() == wxMOD_NONE && !m_helpTopic.empty() &&
        m_ownerWindow && !m_ownerWindow->IsTopLevel())
    {
        HelpUtil::showDialogHelp(this, m_helpTopic);
        return;
    }
    event.Skip();
}

void UserConfigGaugeBase::OnFocus(wxFocusEvent& event)
{
    if (m_titleBar)
        m_titleBar->SetActive(true);
    // wxWidgets needs focus events passed on for its own focus handling.
    event.Skip();
}

void UserConfigGaugeBase::OutFocus(wxFocusEvent& event)
{
    if (m_titleBar)
        m_titleBar->SetActive(false);
    event.Skip();
}

void UserConfigGaugeBase::ProcessWidgetCommand(wxVariantHash& command)
{
    wxString group, cmd;
    if (!WidgetCommandKeys::readText(command, "groupname", group) || group != m_gaugeProperties.m_groupName)
        return;
    WidgetCommandKeys::readText(command, "cmd", cmd);
    long sender = 0, target = 0;
    // Without a readable sender_id this is false, and a move, resize or click has no effect here.
    const bool fromOther = WidgetCommandKeys::readLong(command, "sender_id", sender) && sender != GetId();
    if (WidgetCommandKeys::readLong(command, "target_id", target) && target == GetId() &&
        cmd == "gauge_select")
    {
        SetSelected(true);
        if (m_gauge)
            DrawSelectionBitmap(m_gauge);
        return;
    }
    // The sender has already moved itself in OnMouseMove; taking its own step again would double
    // it.
    if (fromOther && cmd == "gauge_move" && IsSelected())
    {
        wxPointEx delta;
        if (WidgetCommandKeys::readValue(command, "deltapos", delta))
            Move(GetPosition() + delta);
        return;
    }
    if (fromOther && cmd == "gauge_size" && IsSelected())
    {
        wxSizeEx delta;
        if (WidgetCommandKeys::readValue(command, "deltasize", delta))
            SetSize(GetSize() + delta);
        return;
    }
    // gauge_deselect also acts on its sender; gauge_click must not, as the clicked widget is the
    // one to stay selected.
    if ((cmd == "gauge_deselect" && IsSelected()) || (fromOther && cmd == "gauge_click"))
    {
        SetSelected(false);
        if (m_gauge)
            m_gauge->Refresh(false);
    }
}
