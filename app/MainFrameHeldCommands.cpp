// The main window's commands that need the ECU: the table that binds them, the gate every one passes, and
// the hold, release and telling of those given while the link reads the ECU, which wait for that read.

#include "app/MainFrame.h"
#include "common/FileHelper.h"
#include "loghistory/FilePlayCommander.h"

#include "app/BoxAnswer.h"
#include "app/DeviceEventServices.h"
#include "app/FileCommandServices.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameFileHelpers.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskCore.h"
#include "app/QuorDeskEventDispatcher.h"
#include "app/ResourcesLogger.h"
#include "app/SampleLog.h"
#include "app/ShellServices.h"
#include "app/ToolBarTools.h"
#include "app/WindowRegistry.h"
#include "canvas/bcStateWizardDialog.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Descriptors.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/ui/ModalQueue.h"
#include "compiled/harness/IniFileTester.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceConfigHelper.h"
#include "config/ErrorPresenter.h"
#include "config/FileDrop.h"
#include "config/GuiSettings.h"
#include "config/LogDirManager.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "config/UserLog.h"
#include "controls/InfoWindow.h"
#include "data/ConfigFileSaver.h"
#include "data/QuorCommand.h"
#include "data/RTSymbolViewers.h"
#include "data/RawLogHelper.h"
#include "data/STDataIOMSQReader.h"
#include "data/STDataMgr.h"
#include "data/symbols/SymbolMgr.h"
#include "dialogs/UserDialogManager.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigHash.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "firmware/config/rules/ConfigValidatorMgr.h"
#include "firmware/ui/ConfigValidatorHelper.h"
#include "firmware/ui/FirmwareConfigUIManager.h"
#include "firmware/ui/FirmwareInfoDialog.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/FwWebToolHelper.h"
#include "firstwindows/GeneralConfigFrame.h"
#include "hotkeys/KeyBind.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/MTConfigChecker.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tools/ui/SaveLogBufferDialog.h"
#include "web/QDFilesUpdater.h"
#include "web/ui/QDFilesUpdaterWindows.h"
#include "widgets/groups/GaugeGroupManager.h"
#include "wizards/ConfigDownloadDirector.h"

#include <wx/aui/auibook.h>
#include <wx/dir.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>

using namespace MainFrameFileHelpers;

namespace {

/// Why a lock's command given before the link's loss, or while the ECU is away, never goes: as the link
/// tells one it had not sent when the line went.
const char* const LinkLostBeforeItWent = "the link to the ECU was lost before it went";

/// The forms of "A, B, C<tail>" for a status field too narrow for them all: each command it names is named
/// whole, as many as have room, then how many more ("A, B and 1 more not run", "3 commands not run"); the
/// accessibility bus and the log tab have every name.
std::vector<wxString> namingFewer(const wxString& names, const wxString& tail)
{
    std::vector<wxString> each;
    for (size_t at = 0;;)
    {
        const size_t comma = names.find(", ", at);
        each.push_back(names.substr(at, comma == wxString::npos ? wxString::npos : comma - at));
        if (comma == wxString::npos)
            break;
        at = comma + 2;
    }
    std::vector<wxString> forms;
    if (each.size() < 2)
        return forms;
    for (size_t named = each.size() - 1; named >= 1; --named)
    {
        wxString form = each[0];
        for (size_t i = 1; i < named; ++i)
            form << ", " << each[i];
        forms.push_back(form + wxString::Format(" and %zu more", each.size() - named) + tail);
    }
    forms.push_back(wxString::Format("%zu commands", each.size()) + tail);
    return forms;
}

} // namespace

void MainFrame::bindCommands(std::initializer_list<MenuCommand> commands)
{
    for (const MenuCommand& command : commands)
    {
        Bind(wxEVT_MENU, command.handler, this, command.id);
        if (command.ecu == EcuUse::Needed)
            m_commandsNeedingTheEcu.insert(command.id);
    }
}

bool MainFrame::TryBefore(wxEvent& event)
{
    const int id = event.GetId();
    if (event.GetEventType() != wxEVT_MENU || id == m_releasedCommand || !m_commandsNeedingTheEcu.count(id))
        return wxAuiMDIParentFrame::TryBefore(event);
    const wxString name = commandName(id);
    if (holdWhileTheEcuIsRead(name, [this, id] {
            const int outer = m_releasedCommand;
            m_releasedCommand = id;
            wxCommandEvent command(wxEVT_MENU, id);
            command.SetEventObject(this);
            ProcessWindowEvent(command);
            m_releasedCommand = outer;
        }))
        return true;
    // It runs now, for the ECU the window shows: what it hands the link goes to that ECU only. A copy goes
    // the whole way again (this one is marked as on its way already).
    const GivenForUnit given(shownUnit(), name);
    const int outer = m_releasedCommand;
    m_releasedCommand = id;
    const std::unique_ptr<wxEvent> command(event.Clone());
    const bool handled = ProcessWindowEvent(*command);
    m_releasedCommand = outer;
    if (!handled)
        event.Skip();
    return handled;
}

wxString MainFrame::commandName(int id) const
{
    wxMenuBar* bar = GetMenuBar();
    wxMenu* menu = nullptr;
    wxMenuItem* item = bar ? bar->FindItem(id, &menu) : nullptr;
    if (!item)
        return "The command";
    wxString name = item->GetItemLabelText();
    // Up through the submenus to the menu bar's title.
    for (wxMenu* inner = menu; inner;)
    {
        wxMenu* outer = inner->GetParent();
        if (!outer)
        {
            for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                if (bar->GetMenu(i) == inner)
                    name = bar->GetMenuLabelText(i) + " > " + name;
            break;
        }
        for (wxMenuItem* entry : outer->GetMenuItems())
            if (entry->GetSubMenu() == inner)
                name = entry->GetItemLabelText() + " > " + name;
        inner = outer;
    }
    return name;
}

namespace {

/// A tool window's way to the ECU: what it sends while the link reads the ECU waits for the read under the
/// window's command's name, a lock's release apart from its lock (the latest of each is sent).
class ChannelHeldWhileTheEcuIsRead : public CommandRequestBase
{
public:
    using Device = std::function<CommandRequestBase*()>;
    /// Holds the run under the name; the flag: the command goes with the link (not a release).
    using Hold = std::function<bool(const wxString&, std::function<void()>, bool)>;
    using Unit = std::function<wxString()>;
    /// Tells a lock's command given while the ECU is away not sent (a release: while the link is
    /// stopped); false where it may go or wait. The flag: the command is a release.
    using Away = std::function<bool(const wxString&, bool)>;
    ChannelHeldWhileTheEcuIsRead(Device device, wxString name, Hold hold, Unit unit, Away away)
        : m_device(std::move(device)), m_name(std::move(name)), m_hold(std::move(hold)),
          m_unit(std::move(unit)), m_away(std::move(away))
    {
    }
    void request(std::unique_ptr<QuorCommand> command) override
    {
        if (!command)
            return;
        const bool release = command->keepAcrossReconnect;
        const wxString name = m_name + (release ? " > Close" : " > Send");
        // Given for the ECU the window shows as the button is pressed: the link sends it to that ECU only.
        if (command->unit.empty())
        {
            command->unit = m_unit();
            command->givenBy = name;
        }
        // A lock given while the ECU is away would engage, unannounced, whenever the ECU came back: only
        // its release is kept for the return, and only while the link looks for the ECU.
        if (m_away(name, release))
            return;
        auto held = std::make_shared<std::unique_ptr<QuorCommand>>(std::move(command));
        // The link's controller as it is when the command goes: a held one may outlive the one there now.
        auto send = [device = m_device, held] {
            if (CommandRequestBase* to = device(); to && *held)
                to->request(std::move(*held));
        };
        if (!m_hold(name, send, !release))
            send();
    }

private:
    Device m_device;
    wxString m_name;
    Hold m_hold;
    Unit m_unit;
    Away m_away;
};

} // namespace

CommandRequestBase* MainFrame::toolWindowChannel(const wxString& name)
{
    if (!m_controllerReady || !m_controller->getDeviceController())
        return nullptr;
    std::unique_ptr<CommandRequestBase>& channel = m_toolWindowChannels[name];
    if (!channel)
        channel = std::make_unique<ChannelHeldWhileTheEcuIsRead>(
            [this]() -> CommandRequestBase* {
                return m_controllerReady ? m_controller->getDeviceController() : nullptr;
            },
            name,
            [this](const wxString& what, std::function<void()> run, bool withTheLink) {
                HeldEnd end;
                end.withTheLink = withTheLink;
                return holdForTheEcu(what, std::move(run), true, end);
            },
            [this] { return shownUnit(); },
            [this](const wxString& what, bool release) {
                if (release)
                {
                    // A stopped link carries nothing, and the ECU holds its lock with no PC on the line: the
                    // user must hear that it is still locked. (The program closing stops the link itself.)
                    QuorDeviceController* device =
                        m_controllerReady ? m_controller->getDeviceController() : nullptr;
                    if (!device || device->isWorking() || device->getFSM()->isLent() || m_closing)
                        return false;
                    tellNotSent(what, wxString(QuorDeviceController::LinkStopped) +
                                          "; the ECU keeps its lock until a release reaches it");
                    return true;
                }
                if (!looksForTheShownEcuReadingNone())
                    return false;
                tellNotSent(what, LinkLostBeforeItWent);
                return true;
            });
    return channel.get();
}

bool MainFrame::commandsWaitForTheRead() const
{
    QuorDeviceController* device = m_controllerReady ? m_controller->getDeviceController() : nullptr;
    const bool reading = device && device->isReadingTheEcu();
    // A window that goes with the program sends its release as it goes: nothing would run it later.
    return (reading || !m_heldCommands.empty()) && !m_closing;
}

wxString MainFrame::shownUnit() const
{
    if (!m_connectedSerial.empty())
        return m_connectedSerial;
    QuorDeviceController* device = m_controllerReady ? m_controller->getDeviceController() : nullptr;
    return device ? device->unitOnTheLine() : wxString();
}

bool MainFrame::holdWhileTheEcuIsRead(const wxString& name, std::function<void()> run)
{
    return holdForTheEcu(name, std::move(run), false);
}

bool MainFrame::looksForTheShownEcu() const
{
    QuorDeviceController* device = m_controllerReady ? m_controller->getDeviceController() : nullptr;
    return device && device->isWorking() && !device->isConnected() && !device->getFSM()->isLent() &&
           !m_connectedSerial.empty() && !m_closing;
}

bool MainFrame::looksForTheShownEcuReadingNone() const
{
    QuorDeviceController* device = m_controllerReady ? m_controller->getDeviceController() : nullptr;
    return looksForTheShownEcu() && device && !device->isReadingTheEcu();
}

wxString MainFrame::namedByItsMenu(const wxString& name) const
{
    // The description's windows give their writes under the window's name in the description, which the
    // user never sees: the menu entry that opens it is what they know it by.
    const size_t cut = name.find(" > ");
    wxMenuBar* bar = GetMenuBar();
    if (cut == wxString::npos || !m_userDialogManager || !bar)
        return name;
    const int menuId = m_userDialogManager->menuIdOf(name.substr(0, cut));
    if (!menuId || !bar->FindItem(menuId))
        return name;
    return commandName(menuId) + name.substr(cut);
}

bool MainFrame::windowWritesWaitForTheEcu() const
{
    return commandsWaitForTheRead() || looksForTheShownEcu();
}

bool MainFrame::holdForTheEcu(const wxString& name, std::function<void()> run, bool whileLooking)
{
    return holdForTheEcu(name, std::move(run), whileLooking, HeldEnd());
}

bool MainFrame::holdForTheEcu(const wxString& name, std::function<void()> run, bool whileLooking, HeldEnd end)
{
    // The link reads the ECU before it is told connected: the command would find no ECU connected (or meet
    // the window while it rebuilds itself for the ECU) while the ECU answers, and what it sends would go
    // in the middle of the read. A command given while others wait goes after them.
    // After a pull the link looks for the ECU again: a window's button pressed meanwhile waits for the ECU
    // the window showed, as it would have during the read that follows.
    const bool looking = whileLooking && looksForTheShownEcu();
    if (!commandsWaitForTheRead() && !looking)
        return false;
    const auto same = std::find_if(m_heldCommands.begin(), m_heldCommands.end(),
                                   [&name](const HeldCommand& held) { return held.name == name; });
    if (same != m_heldCommands.end())
    {
        same->run = std::move(run);
        same->end = std::move(end);
    }
    else
        m_heldCommands.push_back(HeldCommand{name, std::move(run), shownUnit(), std::move(end)});
    if (!m_heldCommandsBound->IsRunning())
        m_heldCommandsBound->StartOnce(HeldCommandsBoundS * 1000);
    userLog(UL_INFO,
            wxString::Format("%s waits for the ECU's pages (the link reads the ECU before it is told "
                             "connected); it runs once the link is connected to the same ECU, "
                             "within %d s.",
                             name, HeldCommandsBoundS));
    // The command is named whole; where the field is narrow the rest of the words is shortened (the
    // accessibility bus and the log tab have them all).
    tellInStatusBar(std::vector<wxString>{
        wxString::Format("%s waits for the ECU's pages, up to %d s", name, HeldCommandsBoundS),
        name + " waits for the ECU's pages", name + " waits for the ECU", name + " waits"});
    return true;
}

void MainFrame::tellHeldCommandsLost(const wxString& why)
{
    m_heldCommandsBound->Stop();
    if (m_heldCommands.empty())
        return;
    std::vector<HeldCommand> held = std::move(m_heldCommands);
    m_heldCommands.clear();
    wxString names;
    for (const HeldCommand& command : held)
    {
        // An edit the configuration keeps unwritten is not lost: it stays shown unwritten, and the ECU's
        // return asks about it.
        if (command.end.keptAsEdits && command.end.keptAsEdits())
            userLog(UL_INFO, command.name + " waits no more for the ECU (" + why +
                                 "): the edit stays unwritten, and is offered when the ECU is back.");
        // A lock's Send is told as the link tells one it had not sent when the line went.
        else if (command.end.withTheLink)
            tellNotSent(command.name, LinkLostBeforeItWent);
        else
            names << (names.empty() ? "" : ", ") << command.name;
    }
    if (names.empty())
        return;
    const wxString text = "The link to the ECU was lost while it was read (" + why + "): " + names +
                          (names.Contains(", ") ? " were" : " was") + " not run.";
    userLog(UL_ERROR, text);
    std::vector<wxString> forms{text, "The link to the ECU was lost: " + names + " not run",
                                names + " not run"};
    for (const wxString& fewer : namingFewer(names, " not run"))
        forms.push_back(fewer);
    tellInStatusBar(forms);
    ModalQueue::Later(this, [text] { box(text, "Error", wxOK | wxICON_ERROR); });
}

void MainFrame::OnLinkSettledForHeldCommands(QuorDeviceControllerEvent& event)
{
    event.Skip();
    QuorDeviceController* device = m_controllerReady ? m_controller->getDeviceController() : nullptr;
    // A command given in the first read before the ECU told who it is was given for the ECU being read.
    if (device && !device->unitOnTheLine().empty())
        for (HeldCommand& held : m_heldCommands)
            if (held.serial.empty())
                held.serial = device->unitOnTheLine();
    switch (event.GetId())
    {
    case QDC_EVENT_RESUMED:
    case QDC_EVENT_DEVICE_CONNECTED:
    case QDC_EVENT_DEVICE_RECONNECTED:
        break;
    case QDC_EVENT_DEVICE_DISCONNECTED: {
        // The line went before the ECU it was given during told who it is: which ECU it was for is not
        // known, and the next one found may be another.
        wxString unknown;
        for (auto held = m_heldCommands.begin(); held != m_heldCommands.end();)
        {
            if (!held->serial.empty())
            {
                ++held;
                continue;
            }
            unknown << (unknown.empty() ? "" : ", ") << held->name;
            held = m_heldCommands.erase(held);
        }
        if (!unknown.empty())
        {
            const wxString text =
                "The link to the ECU was lost before the ECU told its serial number: " + unknown +
                (unknown.Contains(", ") ? " were" : " was") +
                " not run, as the ECU that answers next may be another.";
            userLog(UL_ERROR, text);
            ModalQueue::Later(this, [text] { box(text, "Error", wxOK | wxICON_ERROR); });
        }
        dropHeldThatGoWithTheLink();
        // The link looks for the ECU again: what waits goes on waiting for it, within its bound.
        if (!m_heldCommands.empty())
        {
            userLog(UL_WARNING, wxString::Format("The link to the ECU was lost while it was read; the ECU is "
                                                 "looked for again, and the waiting commands run if it is "
                                                 "connected within %d s.",
                                                 HeldCommandsBoundS));
            tellInStatusBar("Link lost: the waiting commands wait for the ECU");
        }
        return;
    }
    case QDC_EVENT_STOPPED:
        tellHeldCommandsLost("the link was stopped");
        return;
    case QDC_EVENT_DEVICE_NOT_FOUND:
        tellHeldCommandsLost("no ECU was found");
        return;
    case QDC_EVENT_CANNOT_OPEN_PORT:
        tellHeldCommandsLost("the port cannot be opened");
        return;
    case QDC_EVENT_DEVICE_CANNOT_CONNECT:
        tellHeldCommandsLost("the ECU could not be connected");
        return;
    default:
        return;
    }
    const wxString serial = device ? device->getFirmwareInfo().getSerialNumber() : wxString();
    m_connectedSerial = serial;
    m_heldCommandsBound->Stop();
    if (m_heldCommands.empty())
        return;
    // A command runs only on the ECU it was given for: another ECU on the line (a replug that brought
    // another unit) hears none of what waited for the one before.
    std::vector<HeldCommand> commands = std::move(m_heldCommands);
    m_heldCommands.clear();
    std::map<wxString, wxString> others;
    // The toolbar's presses, and a window's write or burn of the values it put into the pages (the TPS
    // wizard's), wait for the connection's handling, which tells the edits it drops: the values and the
    // command that would have written or burnt them are one end, told in one box.
    std::map<wxString, wxString> withTheEdits;
    const bool connected = event.GetId() == QDC_EVENT_DEVICE_CONNECTED;
    for (auto held = commands.begin(); held != commands.end();)
    {
        if (held->serial.empty())
            held->serial = serial;
        if (held->serial == serial)
        {
            ++held;
            continue;
        }
        const bool onTheEdits = held->end.withTheEdits || held->end.keptAsEdits;
        wxString& names = (connected && onTheEdits ? withTheEdits : others)[held->serial];
        names << (names.empty() ? "" : ", ") << held->name;
        held = commands.erase(held);
    }
    const wxString answers = serial.empty() ? wxString("unknown") : serial;
    for (const auto& [givenFor, names] : others)
        tellNotRunOnThisEcu(names, givenFor, answers);
    for (const auto& [givenFor, names] : withTheEdits)
        m_notRunWithTheEdits.push_back({names, givenFor, answers});
    if (commands.empty())
        return;
    // After the window's own handlers of this event (its rebuild for the ECU), as a user's next click.
    CallAfter([this, commands = std::move(commands)]() mutable { runReleasedCommands(std::move(commands)); });
}

void MainFrame::dropHeldThatGoWithTheLink()
{
    for (auto held = m_heldCommands.begin(); held != m_heldCommands.end();)
    {
        if (!held->end.withTheLink)
        {
            ++held;
            continue;
        }
        tellNotSent(held->name, LinkLostBeforeItWent);
        held = m_heldCommands.erase(held);
    }
}

void MainFrame::runReleasedCommands(std::vector<HeldCommand> commands)
{
    // The line may have gone since the link settled (a cable pulled as it was told connected): the link
    // and the ECU on it are looked at again.
    QuorDeviceController* device = m_controllerReady ? m_controller->getDeviceController() : nullptr;
    const bool connected = device && device->isConnected();
    const wxString answers = connected ? device->unitOnTheLine() : wxString();
    wxString started;
    std::map<wxString, wxString> others;
    for (HeldCommand& held : commands)
    {
        if (connected && answers == held.serial)
        {
            // What it hands the link carries the ECU it was given for, should the line go on the way.
            const GivenForUnit given(held.serial, held.name);
            const size_t toldBefore = m_toldNotSent;
            held.run();
            // One the link told not sent (it has no form for it) went nowhere: it is not said started.
            if (m_toldNotSent == toldBefore)
                started << (started.empty() ? "" : ", ") << held.name;
            continue;
        }
        if (!connected && held.end.withTheLink)
        {
            tellNotSent(held.name, LinkLostBeforeItWent);
            continue;
        }
        if (!connected && device && device->isWorking() && !m_closing)
        {
            // The link looks for the ECU again: the command waits for it once more, within its bound.
            const auto same =
                std::find_if(m_heldCommands.begin(), m_heldCommands.end(),
                             [&held](const HeldCommand& waiting) { return waiting.name == held.name; });
            if (same == m_heldCommands.end())
                m_heldCommands.push_back(std::move(held));
            if (!m_heldCommandsBound->IsRunning())
                m_heldCommandsBound->StartOnce(HeldCommandsBoundS * 1000);
            continue;
        }
        wxString& names = others[held.serial];
        names << (names.empty() ? "" : ", ") << held.name;
    }
    // Said only as started: how each ends (a save the ECU leaves unanswered, a write it does not take) is
    // known only to the command, which tells it as it ends. Said once they were given, so that one the link
    // refused is not named.
    if (!started.empty())
    {
        userLog(UL_INFO, started + " started once the ECU's pages were read.");
        std::vector<wxString> forms{started + " started once the ECU's pages were read",
                                    started + " started"};
        for (const wxString& fewer : namingFewer(started, " started"))
            forms.push_back(fewer);
        tellInStatusBar(forms);
    }
    if (!m_heldCommands.empty())
        tellInStatusBar("Link lost: the waiting commands wait for the ECU");
    for (const auto& [givenFor, names] : others)
    {
        if (connected)
            tellNotRunOnThisEcu(names, givenFor, answers.empty() ? wxString("unknown") : answers);
        else
            tellNotRunOnThisEcu(names, givenFor, wxString());
    }
}

void MainFrame::tellBurnsNotConfirmed(long unsent, long unanswered)
{
    const long burns = unsent + unanswered;
    if (burns <= 0)
        return;
    wxString text;
    if (burns == 1 && unanswered == 1)
        text = "The link to the ECU was lost before the ECU confirmed the burn: what was written is in the "
               "ECU's RAM and may not be burnt into its flash.";
    else if (burns == 1)
        text = "The link to the ECU was lost before the burn was sent: the ECU did not burn, and what was "
               "written is in its RAM, not burnt into its flash.";
    else if (unanswered == 0)
        text = wxString::Format("The link to the ECU was lost before %ld burns were sent: the ECU did not "
                                "burn, and what was written is in its RAM, not burnt into its flash.",
                                burns);
    else
        text = wxString::Format("The link to the ECU was lost before the ECU confirmed %ld burns: %ld went "
                                "out and were not confirmed, %ld were not sent. What was written is in the "
                                "ECU's RAM and may not be burnt into its flash.",
                                burns, unanswered, unsent);
    text += burns == 1 ? " The burn is not sent again: burn once the ECU is back."
                       : " The burns are not sent again: burn once the ECU is back.";
    userLog(UL_ERROR, text);
    // The shorter forms, where the field is narrow, stay as true as the whole text.
    tellInStatusBar(std::vector<wxString>{
        text,
        unanswered > 0 ? "Link lost: the burn was not confirmed; the ECU's RAM may not be burnt"
                       : "Link lost: the burn was not sent; the ECU's RAM is not burnt",
        unanswered > 0 ? "Burn not confirmed" : "Burn not sent"});
    ModalQueue::Later(this, [text] { box(text, "Error", wxOK | wxICON_ERROR); });
}

wxString MainFrame::tellNotRunWithTheEdits(const wxString& dropped)
{
    std::vector<NotRunWithTheEdits> pressed;
    pressed.swap(m_notRunWithTheEdits);
    wxString text = dropped;
    for (const NotRunWithTheEdits& command : pressed)
    {
        if (dropped.empty())
        {
            tellNotRunOnThisEcu(command.names, command.givenFor, command.answers);
            continue;
        }
        const bool several = command.names.Contains(", ");
        text += "\n" + command.names + (several ? " were" : " was") + " not run, as " +
                (several ? "they were" : "it was") + " given for the ECU before.";
        tellInStatusBar(std::vector<wxString>{"Another ECU answers: " + command.names + " not run",
                                              command.names + " not run"});
    }
    return text;
}

void MainFrame::tellNotRunOnThisEcu(const wxString& names, const wxString& givenFor, const wxString& answers)
{
    const bool several = names.Contains(", ");
    const wxString text =
        answers.empty()
            ? wxString::Format("The link to the ECU (serial number %s) ended before it answered again: %s %s "
                               "not run.",
                               givenFor, names, several ? "were" : "was")
            : wxString::Format(
                  "Another ECU answers now (serial number %s, where %s was): %s %s not run, as %s "
                  "given for the ECU before.",
                  answers, givenFor, names, several ? "were" : "was", several ? "they were" : "it was");
    userLog(UL_ERROR, text);
    std::vector<wxString> forms{text,
                                answers.empty() ? "The link to the ECU ended: " + names + " not run"
                                                : "Another ECU answers: " + names + " not run",
                                names + " not run"};
    for (const wxString& fewer : namingFewer(names, " not run"))
        forms.push_back(fewer);
    tellInStatusBar(forms);
    ModalQueue::Later(this, [text] { box(text, "Error", wxOK | wxICON_ERROR); });
}

void MainFrame::tellNotRunAsAnswered(const wxString& name)
{
    // Counted as one told not sent: a held command that ends here is not said started.
    ++m_toldNotSent;
    const wxString text = name + " was not run: its question was answered No.";
    userLog(UL_INFO, text);
    tellInStatusBar(std::vector<wxString>{text, name + " not run"});
}

bool MainFrame::tellNotRunOffLine(const wxString& name)
{
    // The program closing reads nothing more of the user's: its own steps use the link directly.
    if (m_closing)
        return false;
    QuorDeviceController* device = m_controllerReady ? m_controller->getDeviceController() : nullptr;
    const wxString command = namedByItsMenu(name);
    const wxString why = !device || !device->isWorking() ? wxString(QuorDeviceController::LinkStopped)
                                                         : wxString("no ECU is connected");
    wxString text = command + " was not run: " + why + ".";
    // A read off line would only put the pages last read over what was typed since, a write would reach no
    // ECU: what differs stays, still unwritten, for the question of the next connection.
    const ConfigChanges kept = keptEdits();
    wxString tables;
    for (const wxArrayString* owner : {&kept.userTables, &kept.otherTables})
        for (const wxString& table : *owner)
            tables << (tables.empty() ? "" : ", ") << table;
    if (!tables.empty())
        text += " The changes of " + tables +
                " stay unwritten; the next connection to the ECU asks whether to write them.";
    userLog(UL_WARNING, text);
    tellInStatusBar(std::vector<wxString>{text, command + " was not run: " + why, command + " not run"});
    ModalQueue::Later(this, [text] { box(text, "Not run", wxOK | wxICON_WARNING); });
    return true;
}

void MainFrame::tellNotSent(const wxString& name, const wxString& why, bool now, bool unanswered)
{
    ++m_toldNotSent;
    const wxString command = name.empty() ? wxString("A command") : name;
    const wxString text = command + (unanswered ? " was not confirmed: " : " was not sent: ") + why + ".";
    userLog(UL_ERROR, text);
    tellInStatusBar(std::vector<wxString>{text,
                                          command + (unanswered ? " was not confirmed" : " was not sent"),
                                          command + (unanswered ? " not confirmed" : " not sent")});
    if (now)
        box(text, "Not sent", wxOK | wxICON_WARNING);
    else
        ModalQueue::Later(this, [text] { box(text, "Not sent", wxOK | wxICON_WARNING); });
}
