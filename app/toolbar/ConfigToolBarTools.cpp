/*
 * Turns clicks on the configuration tools into work, and the state of that work into icons. The
 * check tool collects three objects through SendObject, and a click passes them to the validator,
 * whose answer picks the icon. The Read, Write and Burn tools share one class and differ by name:
 * OnTool decides whether a press runs now or goes to the shared hold, and Run makes the requests
 * to the data manager. Their look comes back by two ways, update() for the link and the queues and
 * refresh() for the busy value that blinks Burn.
 */
#include "app/toolbar/ConfigToolBarTools.h"

#include "canvas/bcToolBar.h"
#include "common/Logger.h"
#include "data/STDataModel.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/ConfigValidatorHelper.h"
#include "firmware/ui/UserDialogBase.h"

#include <wx/window.h>

wxIMPLEMENT_ABSTRACT_CLASS(TbTbConfigValidate, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbStaticControl, QuorToolBarToolBase);

// ---- configuration check -----------------------------------------------------------------------------

TbTbConfigValidate::TbTbConfigValidate(int winId) : QuorToolBarToolBase(winId)
{
    AddIconFile(RED, "check-48-red.png");
    AddIconFile(GREY, "check-48-grey.png");
    AddIconFile(GOLD, "check-48-gold.png");
    AddIconFile(GREEN, "check-48-green.png");
    AddIconFile(BROKEN, "check-48-red-broken.png");
}

void TbTbConfigValidate::Init()
{
    InitBmpRes();
    SetInitialBitmaps(GREY, GREY);
    AddRequest({TBN_CONFIG_MODEL, TBN_FIRMWARE_INFO, TBN_USER_DIALOGS});
    m_shortHelp = "Validate Config";
    m_longHelp = "Validate Config";
}

// Stores the objects asked for in Init. An object of the wrong type is logged and replaces the
// earlier pointer with null, so OnTool then declines to run the check.
bool TbTbConfigValidate::SendObject(int need, wxObject* object, const wxString&)
{
    switch (need)
    {
    case TBN_CONFIG_MODEL:
        m_model = dynamic_cast<STDataModelBase*>(object);
        if (!m_model)
            Logger::log(LOG_MESSAGE, "TbTbConfigValidate: the cast of the object to STDataModelBase failed");
        break;
    case TBN_FIRMWARE_INFO:
        m_info = dynamic_cast<FirmwareInfo*>(object);
        if (!m_info)
            Logger::log(LOG_MESSAGE, "TbTbConfigValidate: the cast of the object to FirmwareInfo failed");
        break;
    case TBN_USER_DIALOGS:
        m_dialogs = dynamic_cast<UserDialogBase*>(object);
        if (!m_dialogs)
            Logger::log(LOG_MESSAGE, "TbTbConfigValidate: the cast of the object to UserDialogBase failed");
        break;
    default:
        break;
    }
    return false;
}

// Several answers share an icon: 2 and 3 give RED, 4 and 5 give GOLD. Any answer outside 0 to 5
// gives -1, on which ShowAnswer changes nothing.
int TbTbConfigValidate::StateOfAnswer(int answer)
{
    switch (answer)
    {
    case 0:
        return BROKEN;
    case 1:
        return GREEN;
    case 2:
    case 3:
        return RED;
    case 4:
    case 5:
        return GOLD;
    default:
        return -1;
    }
}

void TbTbConfigValidate::ShowAnswer(int answer)
{
    const int state = StateOfAnswer(answer);
    if (state >= 0)
        SetToolBmp(state, true);
}

void TbTbConfigValidate::OnTool(wxCommandEvent&)
{
    // The validator needs all three; the main window hands them over before the user can click.
    if (!m_info || !m_model || !m_dialogs)
    {
        Logger::log(LOG_MESSAGE, "TbTbConfigValidate::OnTool() the configuration is not there yet");
        return;
    }
    ShowAnswer(ConfigValidatorHelper::validate(m_info, m_model, m_dialogs, 0));
}

// ---- read, write, burn -------------------------------------------------------------------------------

namespace {
struct StaticControlLook
{
    const char* name;
    const char* stem;
    const char* help;
};
const StaticControlLook kStaticControls[] = {{"Read", "tbRead48", "Read data from ECU\nHotkey: Alt-R"},
                                             {"Write", "tbWrite48", "Write data to ECU\nHotkey: Alt-W"},
                                             {"Burn", "tbBurn48", "Burn data to ECU\nHotkey: Alt-B"}};
} // namespace

namespace {

// The one hold shared by the three tools. It is empty until SetHold is called, and an empty hold
// lets every press run at once.
TbTbStaticControl::Hold& TheHold()
{
    static TbTbStaticControl::Hold hold;
    return hold;
}

} // namespace

// The name picks the icons and help texts and is compared exactly. The timer gets an id of its
// own, and binding to that id keeps the ticks of other timers out of OnTimer.
TbTbStaticControl::TbTbStaticControl(int winId, const wxString& name)
    : QuorToolBarToolBase(winId), m_name(name), m_timer(this, wxWindow::NewControlId())
{
    for (const StaticControlLook& look : kStaticControls)
        if (m_name == look.name)
        {
            const wxString stem = look.stem;
            AddIconFile(ACTIVE, stem + "-active.png");
            AddIconFile(INACTIVE, stem + "-inactive.png");
            AddIconFile(WARNING, stem + "-warning.png");
            m_shortHelp = look.help;
            m_longHelp = look.help;
        }
    Bind(wxEVT_TIMER, &TbTbStaticControl::OnTimer, this, m_timer.GetId());
}

// Stops the blinking first, then leaves both managers, so that neither calls a viewer that is
// gone.
TbTbStaticControl::~TbTbStaticControl()
{
    m_timer.Stop();
    unregisterViewer();
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
    onUnRegisterviewer();
}

void TbTbStaticControl::Init()
{
    InitBmpRes();
    SetInitialBitmaps(ACTIVE, INACTIVE);
    AddRequest(TBN_CONFIG_DATA_MGR);
}

bool TbTbStaticControl::SendObject(int need, wxObject* object, const wxString&)
{
    if (need != TBN_CONFIG_DATA_MGR)
        return true;
    auto* manager = dynamic_cast<STDataMgrBase*>(object);
    // Being handed the same manager again must not register the tool twice. A failed cast while
    // there is no manager also ends here, without a log line.
    if (manager == m_dataMgr)
        return true;
    // Leave the old manager first: it must never keep calling a viewer it was not told about.
    unregisterViewer();
    // Cleared before the check below, so after a failed cast OnTool, Run and update do nothing.
    m_dataMgr = nullptr;
    if (!manager)
    {
        Logger::log(LOG_MESSAGE, "TbTbStaticControl::SendObject() dynamic_cast to STDataMgrBase failed");
        return true;
    }
    manager->RegisterViewer(this);
    m_dataMgr = manager;
    return true;
}

bool TbTbStaticControl::IsLinkOnline() const
{
    return m_dataMgr && m_dataMgr->m_connected && m_dataMgr->m_online;
}

void TbTbStaticControl::Enable(bool enable)
{
    if (m_toolBar)
        m_toolBar->EnableTool(m_winId, enable);
}

bool TbTbStaticControl::IsEnabled() const
{
    return m_toolBar && m_toolBar->GetToolEnabled(m_winId);
}

void TbTbStaticControl::OnTool(wxCommandEvent&)
{
    if (!m_dataMgr)
        return;
    // A held run may start after the tool has been deleted. It captures this weak pointer and
    // touches the tool only if the pointer can still be locked.
    std::weak_ptr<bool> alive = m_alive;
    const wxString name = m_name;
    // Offers the press to the hold. True means it was taken over or refused, so the caller must
    // not run it as well; without a hold the answer is false.
    const auto held = [&] {
        return TheHold() && TheHold()("Toolbar > " + name, [this, alive, name] {
                   if (alive.lock())
                       Run(name);
               });
    };
    if (m_name == "Read")
    {
        // Off line a Read would only put back the pages last read over what the user typed since: while
        // the link reads the ECU or looks for it again it waits for the ECU as Write and Burn do, and with
        // nothing to wait for (the link switched off or stopped) it is told not run, the edits kept.
        if (!IsLinkOnline() &&
            ((m_dataMgr->writesWaitForTheRead() && held()) || m_dataMgr->tellNotRun("Toolbar > " + name)))
            return;
        // Reached on line, or off line when the hold did not take the press and tellNotRun
        // returned false.
        Run(m_name);
    }
    else if (m_name == "Write" || m_name == "Burn")
    {
        if (!held())
            Run(m_name);
    }
}

void TbTbStaticControl::Run(const wxString& name)
{
    // Checked again because a held run can come long after OnTool, when SendObject may have
    // dropped the manager.
    if (!m_dataMgr)
        return;
    if (name == "Read")
    {
        // Blocks a second press while the pages are being read; a later update() enables the
        // button again.
        Enable(false);
        if (IsLinkOnline())
            SetToolBmp(INACTIVE, true);
        m_dataMgr->requestReadAllPage();
        return;
    }
    // Burn requests the write first, so that the pending edits go out ahead of the burn.
    m_dataMgr->requestWriteAll();
    if (name == "Burn")
        m_dataMgr->requestBurn();
    m_dataMgr->updateRegisteredViewers();
}

void TbTbStaticControl::SetHold(Hold hold)
{
    TheHold() = std::move(hold);
}

void TbTbStaticControl::highlight(bool on)
{
    // Sets the picture only when it differs, since update() may ask for the same state many times.
    const int key = on ? WARNING : ACTIVE;
    if (GetCurrentIcon() != key)
        SetToolBmp(key, true);
}

// Derives the button's state afresh from the link and the queues. With one page waiting in the
// writing queue and an empty burning queue, both Write and Burn show WARNING on line, because an
// edit not yet written is not burned either.
void TbTbStaticControl::update()
{
    if (!m_dataMgr)
        return;
    if (IsLinkOnline())
    {
        if (!IsEnabled())
            Enable(true);
        if (m_name == "Read")
            highlight(false);
        else if (m_name == "Write")
            highlight(!m_dataMgr->m_writingQueue.empty());
        else if (m_name == "Burn")
            highlight(!m_dataMgr->m_burningQueue.empty() || !m_dataMgr->m_writingQueue.empty());
        return;
    }
    if (m_name == "Read")
    {
        // Off line Read stays pressable. Its icon is reset only when Run had disabled the button.
        if (!IsEnabled())
        {
            Enable(true);
            highlight(false);
        }
    }
    else if (m_dataMgr->writesWaitForTheRead())
    {
        // While the link reads the ECU, or looks for it again after a pull, a press waits for the ECU as
        // a window's Write or Burn does: it stays pressable.
        if (!IsEnabled())
            Enable(true);
        highlight(m_name == "Write"
                      ? !m_dataMgr->m_writingQueue.empty()
                      : !m_dataMgr->m_burningQueue.empty() || !m_dataMgr->m_writingQueue.empty());
    }
    else if (IsEnabled())
    {
        // Runs only on the change from enabled to disabled, so repeated updates off line do not
        // set the icon again.
        Enable(false);
        SetToolBmp(INACTIVE, true);
    }
}

wxString TbTbStaticControl::toString()
{
    return "TbTbStaticControl - " + m_name;
}

// The flag pairs this with unregisterSymbols(): repeated calls register the symbol once, and only
// a registered symbol is taken back.
void TbTbStaticControl::require()
{
    if (m_symbolRegistered || !m_mgr)
        return;
    m_mgr->registerSymbol(m_symbol);
    m_symbolRegistered = true;
}

void TbTbStaticControl::unregisterSymbols()
{
    if (!m_symbolRegistered || !m_mgr)
        return;
    m_mgr->unregisterSymbol(m_symbol);
    m_symbolRegistered = false;
}

void TbTbStaticControl::refresh(DoubleHash* values)
{
    if (!values)
        return;
    const auto found = values->find(m_symbol);
    if (found == values->end())
        return;
    // Values of -1e6 and below count as invalid: 0 or 1 passes, -1e6 does not. SetValue then
    // ignores the value and a running blink goes on. If the symbol is absent from the hash, the
    // validity stays as it was.
    m_valueValid = found->second > -1e6;
    SetValue(found->second);
}

// Acts on changes between zero and non-zero, not on every value. Going from 0 to 1 starts the
// blink, a further 1 leaves the timer undisturbed, and going back to 0 stops it.
void TbTbStaticControl::SetValue(double value)
{
    if (m_name != "Burn" || !m_valueValid)
        return;
    if (value == 0 && m_value != 0)
    {
        m_value = value;
        m_timer.Stop();
        // The blink may have stopped on WARNING, so the normal icon is put back.
        SetToolBmp(ACTIVE, true);
    }
    else if (value != 0 && m_value == 0)
    {
        m_value = value;
        m_timer.Start(BlinkPeriodMs, wxTIMER_CONTINUOUS);
    }
}

void TbTbStaticControl::OnTimer(wxTimerEvent&)
{
    // Swaps the icon at each tick, so a full blink takes two periods, one second.
    SetToolBmp(GetCurrentIcon() == ACTIVE ? WARNING : ACTIVE, true);
}
