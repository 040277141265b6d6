#include "dialogs/core/UserDialogFrameBase.h"

#include "common/Logger.h"
#include "common/ui/HelpUtil.h"
#include "common/ui/ProgramIcon.h"
#include "dialogs/core/DialogsLayoutManager.h"
#include "dialogs/core/FileDropTarget.h"
#include "firmware/ui/UserDialogBase.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/gbsizer.h>
#include <wx/sizer.h>

#include <algorithm>

const int UserDialogFrameBase::ID_STATIC_CONTROL_PANEL2 = wxNewId();

namespace {
/// The rows the grid's items occupy, whether or not it was laid out yet.
int gridRows(const wxGridBagSizer& grid)
{
    int rows = 0;
    for (wxSizerItem* item : grid.GetChildren())
        if (auto* placed = dynamic_cast<wxGBSizerItem*>(item))
            rows = std::max(rows, placed->GetPos().GetRow() + placed->GetSpan().GetRowspan());
    return rows;
}
} // namespace

UserDialogFrameBase::UserDialogFrameBase(wxWindow* parent, ConfigValidatorBase* validator,
                                         DialogsLayoutManager* layouts)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN | wxFRAME_FLOAT_ON_PARENT),
      m_validator(validator), m_layouts(layouts)
{
    SetSizer(new wxBoxSizer(wxVERTICAL));
    SetDropTarget(new FileDropTarget<UserDialogFrameBase>(this));
    Bind(wxEVT_CLOSE_WINDOW, &UserDialogFrameBase::OnClose, this);
    Bind(wxEVT_ACTIVATE, &UserDialogFrameBase::OnActivate, this);
}

UserDialogFrameBase::~UserDialogFrameBase()
{
    saveLayout();
}

void UserDialogFrameBase::saveLayout()
{
    if (!m_layouts || m_layoutSaved)
        return;
    m_layoutSaved = true;
    const wxPoint position = GetPosition();
    const wxSize size = GetSize();
    // The store logs its own errors; nothing may escape, as this also runs in the destructor.
    try
    {
        m_layouts->SaveLayout(GetTitle(), position.x, position.y, size.x, size.y, IsMaximized());
    }
    catch (...)
    {
        Logger::log(LOG_ERROR, "The layout of \"" + GetTitle() + "\" could not be saved.");
    }
}

void UserDialogFrameBase::addControlPanel(StaticViewersController* controller, int buttons)
{
    LOG_HERE(wxString::Format("buttons: %d", buttons));
    m_stViewersCtrl = controller;
    // Each controller the frame shows (a super curve's next curve too) waits for the link's read alike.
    if (controller && m_hold)
        controller->setHold(m_hold);
    m_controlPanel =
        new StaticControlPanel(this, controller, controller ? controller->getController() : nullptr, buttons,
                               ID_STATIC_CONTROL_PANEL2, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_controlPanel->update();
    GetSizer()->Add(m_controlPanel, 0, wxEXPAND, 0);
}

void UserDialogFrameBase::setLayout(const wxString& name)
{
    if (!loadLayout(name))
    {
        SetInitialSize(GetBestSize());
        Centre(wxBOTH);
    }
    prepareAndShow(name);
}

bool UserDialogFrameBase::loadLayout(const wxString& name)
{
    if (!m_layouts)
        return false;
    wxPoint position = wxDefaultPosition;
    wxSize size = wxDefaultSize;
    bool maximized = false;
    if (!m_layouts->LoadLayout(name, position, size, maximized))
        return false;
    // A dialog that grew since its size was stored would be cut: its grid's rows decide.
    bool dropSize = false;
    if (GetSizer() && !GetSizer()->GetChildren().empty())
    {
        wxWindow* first = GetSizer()->GetItem(size_t(0))->GetWindow();
        if (first)
            if (auto* grid = dynamic_cast<wxGridBagSizer*>(first->GetSizer()))
                dropSize = gridRows(*grid) * 25.39 * 0.7 > size.y;
    }
    Move(position);
    if (dropSize)
        SetInitialSize(wxDefaultSize);
    else
        SetSize(size);
    Maximize(maximized);
    return true;
}

void UserDialogFrameBase::prepareAndShow(const wxString& title)
{
    setProgramIcon(this);
    SetTitle(title);
    connectKeyDownEvent(this);
    connectKeyUpEvent(this);
    Show();
}

void UserDialogFrameBase::connectKeyDownEvent(wxWindow* window)
{
    if (!window)
        return;
    window->Bind(wxEVT_KEY_DOWN, &UserDialogFrameBase::OnKeyDown, this);
    for (wxWindow* child : window->GetChildren())
        connectKeyDownEvent(child);
}

void UserDialogFrameBase::connectKeyUpEvent(wxWindow* window)
{
    if (!window)
        return;
    window->Bind(wxEVT_KEY_UP, &UserDialogFrameBase::OnKeyUp, this);
    for (wxWindow* child : window->GetChildren())
        connectKeyUpEvent(child);
}

bool UserDialogFrameBase::onDropFiles(const wxArrayString& files)
{
    if (!m_stViewersCtrl)
    {
        Logger::log(LOG_MESSAGE, "UserDialogFrameBase::OnDropFiles() - m_stViewersCtrl is NULL");
        return false;
    }
    m_stViewersCtrl->onDropFiles(files);
    return true;
}

bool UserDialogFrameBase::Destroy()
{
    // Stored now, not when the frame is deleted at the next idle time: a rebuild closes and reopens
    // its dialogs in one go, and the reopened frame must find the layout this one leaves.
    saveLayout();
    if (m_stViewersCtrl)
        m_stViewersCtrl->unregisterViewers();
    return wxFrame::Destroy();
}

UserDialogFrameBase::HotKey UserDialogFrameBase::hotKeyFor(bool down, int keyCode, bool alt)
{
    if (!down)
    {
        if (keyCode == WXK_PAGEUP)
            return PREVIOUS;
        if (keyCode == WXK_PAGEDOWN)
            return NEXT;
        return NONE;
    }
    switch (keyCode)
    {
    case 'R':
        return alt ? READ : NONE;
    case 'W':
        return alt ? SEND : NONE;
    case 'B':
        return alt ? BURN : NONE;
    case 'C':
        return alt ? CLOSE : NONE;
    case 'G':
        return VIEW_3D;
    case WXK_ESCAPE:
        return FOCUS_PARENT;
    case WXK_F1:
        return HELP;
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
        return SWALLOW;
    default:
        return NONE;
    }
}

bool UserDialogFrameBase::runHotKey(HotKey action)
{
    StaticViewersController* c = m_stViewersCtrl;
    switch (action)
    {
    case NONE:
        return false;
    case HELP:
        if (c)
            c->showHelp();
        return false;
    case READ:
        if (c)
            c->readData();
        return true;
    case SEND:
        if (c)
            c->writeData();
        return true;
    case BURN:
        if (c)
            c->burnData();
        return true;
    case CLOSE:
        Close(false);
        return true;
    case VIEW_3D:
        if (c)
            c->showTable3D();
        return true;
    case FOCUS_PARENT:
        if (GetParent())
            GetParent()->SetFocus();
        return true;
    case SWALLOW:
        return true;
    case PREVIOUS:
        if (c)
            c->changeToPreviousDialog();
        return true;
    case NEXT:
        if (c)
            c->changeToNextDialog();
        return true;
    }
    return false;
}

void UserDialogFrameBase::showHelp()
{
    if (HelpUtil::isHelpShown() && m_stViewersCtrl)
        m_stViewersCtrl->showHelp();
}

void UserDialogFrameBase::leaveFieldFor(HotKey action, wxKeyEvent& event)
{
    if (action != SEND && action != BURN && action != PREVIOUS && action != NEXT)
        return;
    // Text typed into the field and not yet accepted would be lost (a step closes the frame) or left
    // out (Send, Burn): the field is left first, as the user would leave it, with its own checks.
    auto* field = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!field || field == this || wxGetTopLevelParent(field) != this)
        return;
    wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
    leave.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(leave);
}

void UserDialogFrameBase::OnKeyDown(wxKeyEvent& event)
{
    const HotKey action = hotKeyFor(true, event.GetKeyCode(), event.AltDown());
    leaveFieldFor(action, event);
    if (!runHotKey(action))
        event.Skip();
}

void UserDialogFrameBase::OnKeyUp(wxKeyEvent& event)
{
    const HotKey action = hotKeyFor(false, event.GetKeyCode(), event.AltDown());
    leaveFieldFor(action, event);
    if (!runHotKey(action))
        event.Skip();
}

void UserDialogFrameBase::OnClose(wxCloseEvent& event)
{
    Logger::logf(LOG_MESSAGE, "m_stViewersCtrl: %p", static_cast<void*>(m_stViewersCtrl));
    if (m_stViewersCtrl)
    {
        DialogStepperIF* manager = m_stViewersCtrl->getUserDialogManager();
        Logger::logf(LOG_MESSAGE, "udMgr: %p", static_cast<void*>(manager));
        if (auto* udMgr = dynamic_cast<UserDialogBase*>(manager))
            udMgr->unActivate(m_menuId);
    }
    event.Skip();
}

void UserDialogFrameBase::OnActivate(wxActivateEvent& event)
{
    FunctionMeter meter("OnActivate");
    Logger::log(LOG_MESSAGE, "UserDialogFrameBase::OnActivate()");
    event.Skip();
}
