// The main window's menu bar: the File, Tools, Preferences, Dev and Help menus, the input-source menu,
// the recent lists, and the commands of those menus that no other area of the window carries.

#include "app/BoxAnswer.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/MainMenus.h"
#include "app/MyApp.h"
#include "app/ProjectWindows.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskInfo.h"
#include "app/ShellServices.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "config/LogDirManager.h"
#include "config/RecentQuorFiles.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FirmwareInfoDialog.h"
#include "firstwindows/GeneralConfigFrame.h"
#include "hotkeys/wxHotKeyProfileManager.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

namespace {

/// Destroys every item of the menu, separators and submenus included.
void emptyMenu(wxMenu* menu)
{
    // The list is copied because Destroy takes each item out of the menu's own list, and looping
    // over that live list would follow a node that has just been removed. The copy holds only
    // pointers, and each item is destroyed once.
    const wxMenuItemList items = menu->GetMenuItems();
    for (wxMenuItem* item : items)
        menu->Destroy(item);
}

} // namespace

// ---- building ----------------------------------------------------------------------------------

void MainFrame::createMenu()
{
    auto* bar = new wxMenuBar;
    // GenerateMenu returns at once while this pointer is null, so the menu object has to exist
    // before the call below fills it.
    m_fileMenu = new wxMenu;

    // The File menu shows the recent files, the working folder and the current ECU from these stores.
    const wxString config = DirHelper::GetPath(DH_CONFIG, true);
    // The store paths come before GenerateMenu, which reads the recent files, the recent ECUs and
    // the working folder while it builds the items.
    RecentQuorFiles::setDbDir(config);
    LogDirManager::SetDbPath(config);
    LogDirManager::SetDefaultWorkDir(LogDirManager::GetDefaultWorkDir());

    GenerateMenu(0);
    bar->Append(m_fileMenu, _("File"));
    bar->Append(new wxMenu, "&View");

    m_toolsMenu = new wxMenu;
    bar->Append(m_toolsMenu, _("&Tools"));
    // The new bar is attached to the frame only at the end, so GetMenuBar() inside this call does
    // not return it yet.
    createOrUpdateToolsMenu();

    m_inputMenu = MainMenus::BuildInput();

    // The hot-key targets' editors, after the Preferences item; the manager lives as long as the window.
    bar->Append(MainMenus::BuildPreferences(SVNHelper::IsQuorDesk_SVNVersioned(),
                                            [this](wxMenu* prefs) {
                                                m_hotKeyProfiles =
                                                    std::make_unique<wxHotKeyProfileManager>(this, prefs);
                                            }),
                _("&Preferences"));
    wxMenu* dev = MainMenus::BuildDevHead();
    bar->Append(dev, _("&Dev"));
    MainMenus::AppendDevTail(dev);
    bar->Append(MainMenus::BuildHelp(), _("&Help"));
    // From here the frame owns the bar, and the bar owns the menus appended to it. The File and
    // Tools member pointers are therefore plain references that must not be deleted separately.
    SetMenuBar(bar);
}

// Rebuilds the File menu in place: the wxMenu object stays the same, so its position in the bar is
// kept while the items are replaced. Only 0 triggers the rebuild; another value does nothing.
void MainFrame::GenerateMenu(int what)
{
    Logger::log(LOG_MESSAGE, wxString::Format("MainFrame::GenerateMenu() - line:%d", __LINE__));
    if (what != 0 || !m_fileMenu)
        return;
    // This also destroys the old submenus, so the member pointers to them dangle until each is
    // assigned a new wxMenu below. Nothing may use them in between.
    emptyMenu(m_fileMenu);
    // Without a controller this is false and the device-specific items are left out. The device is
    // read once per build, so a change of device shows in this menu only after another rebuild.
    const bool k7 = m_controller && m_controller->getDevice() == 1;

    m_fileMenu->Append(MENU_ID_OPEN_QUORLOG, "Open Log file", "Open Log file");
    m_fileMenu->Append(MENU_ID_OPEN_QUORLOG_SEPARATED, "Open Log file to separated frame",
                       "Open Log to separated frame");
    m_recentLogsMenu = new wxMenu;
    m_fileMenu->AppendSubMenu(m_recentLogsMenu, "Recent Log files", "Recent Log files");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(MENU_ID_OPEN_QUORCFG, "&Open Config file", "Open Config file");
    m_recentConfigsMenu = new wxMenu;
    m_fileMenu->AppendSubMenu(m_recentConfigsMenu, "Recent Config files", "Recent Config files");
    // 3 is 1 | 2, so both lists are filled. Both submenus must already have been created, because
    // a null one is skipped.
    CreateRecentFilesMenu(3);
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(MENU_ID_FILEOPEN2, "Open Quor files advanced", "Open Quor files advanced");
    if (k7)
        m_fileMenu->Append(MENU_ID_CONFIGSWITCH_UPLOAD, "&Upload Advanced (to table A and B)",
                           "Upload config to Table A and B");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(MENU_ID_SAVE_QUORCFG, "&Save Config file", "Save Config file");
    m_fileMenu->Append(MENU_ID_SAVE_LOG_BUFFER, "&Save Log Buffer", "Save Log Buffer");
    m_fileMenu->AppendSeparator();

    const wxString workDir = LogDirManager::GetDefaultWorkDir();
    m_workingDirMenu = new wxMenu;
    const wxString workText = "Current working directory:" + workDir;
    m_workingDirMenu->Append(MENU_ID_DEFWORKINGDIR, workText, workText);
    // The entry only displays the folder, so it is greyed; the command that changes it is the next
    // one.
    m_workingDirMenu->Enable(MENU_ID_DEFWORKINGDIR, false);
    m_workingDirMenu->Append(MENU_ID_SETDEFWORKINGDIR, "Set &default working directory...",
                             "Set default working directory");
    m_fileMenu->AppendSubMenu(m_workingDirMenu, "Default working directory settings",
                              "Default working directory settings");

    const wxString ecu = namedEcu();
    // Building the menu has a side effect: the working path is pointed at the ECU's own folder.
    // With a folder D:\work and an ECU named E1, it becomes D:\work\E1; with no ECU name it ends
    // in the separator.
    DirHelper::SetPath(DH_WORKDIR, workDir + DirHelper::Separ() + ecu);
    const wxString ecuText = "Current ECU: " + (ecu.empty() ? wxString("None selected") : ecu);
    m_fileMenu->Append(MENU_ID_CURRENT_ECU, ecuText, ecuText);
    m_fileMenu->Enable(MENU_ID_CURRENT_ECU, false);
    m_fileMenu->Append(idMenuAddECUDir, "Add ECUs from directories to database...",
                       "Add ECUs from directories to database");
    m_fileMenu->Append(idMenuSelectECUFromDb, "Select ECU from database...", "Select ECU from database...");
    m_recentECUsMenu = new wxMenu;
    wxMenuItem* recentEcus = m_fileMenu->AppendSubMenu(m_recentECUsMenu, "&Recent ECUs", "Recent ECUs");
    // The entries need the submenu assigned just above. The filling routine also greys each one by
    // the same m_connectedEcu test that is used for the parent item below.
    CreateRecentECUsMenu();
    // A rebuild while an ECU is connected (a replug, a reconnection, a resume) keeps its choices off.
    const bool choosable = m_connectedEcu.empty();
    recentEcus->Enable(choosable);
    m_fileMenu->Enable(idMenuAddECUDir, choosable);
    m_fileMenu->Enable(idMenuSelectECUFromDb, choosable);
    m_fileMenu->AppendSeparator();

    m_fileMenu->Append(idMenuFirmwareInfo, _("&Firmware Info\t"), _("Firmware Info"));
    m_fileMenu->Append(idMenuEditConfig, _("&Firmware Parameters\t"), _("Firmware Parameters"));
    if (k7)
    {
        m_fileMenu->AppendSeparator();
        m_fileMenu->Append(idMenuPasswordProtection, _("&Password Protection\t"), _("Password Protection"));
    }
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(idMenuQuorDeskInfo, "QuorDeskInfo", "QuorDeskInfo");
    m_fileMenu->AppendSeparator();
    m_fileMenu->Append(idMenuExit, "Exit", "Exit");
}

// Takes a snapshot of the controller for the Tools menu. With no controller the
// default-constructed state is returned unchanged.
ToolsMenuState MainFrame::CurrentToolsState()
{
    ToolsMenuState state;
    if (!m_controller)
        return state;
    state.online = m_controller->isECUOnline();
    state.k7Online = m_controller->isK7Online();
    state.boot = m_controller->isBootMode();
    state.zelta = m_controller->getDevice() == 2;
    const FirmwareInfo* info = m_controller->getFirmwareInfo();
    state.variant3 = info->getBootType() == 3;
    state.logInput = m_controller->getSelectedInput() == QuorDeskController::INPUT_LOG;
    // The comparison is inclusive, so 1.2.15 itself already counts as new.
    state.newFirmware = info->getFirmwareVersion() >= FirmwareVersion(1, 2, 15);
    return state;
}

// The first call builds the items and later calls only refresh their state, so it can be repeated
// whenever the connection changes without duplicating entries.
void MainFrame::createOrUpdateToolsMenu()
{
    if (!m_toolsMenu)
        return;
    // An item count of zero serves as the "not built yet" mark, which is why no separate flag is
    // kept.
    if (m_toolsMenu->GetMenuItemCount() == 0)
    {
        // The two submenu pointers are passed by address so that the builder can set them; the
        // recent projects are therefore sorted only after it returns.
        MainMenus::BuildTools(m_toolsMenu, &m_sdCardMenu, &m_recentProjectsMenu);
        SortRecentProjects(this, nullptr);
    }
    // This runs after a fresh build too, so new items get the current state straight away.
    MainMenus::ApplyToolsState(m_toolsMenu, GetMenuBar(), CurrentToolsState());
}

// The argument is a bit mask: 1 refills the logs, 2 the configs, 3 both. A list whose bit is not
// set keeps its present entries.
void MainFrame::CreateRecentFilesMenu(unsigned char which)
{
    const struct
    {
        unsigned char bit;
        wxMenu* menu;
        bool log;
    } kinds[] = {{1, m_recentLogsMenu, true}, {2, m_recentConfigsMenu, false}};
    for (const auto& kind : kinds)
    {
        if (!(which & kind.bit) || !kind.menu)
            continue;
        // At most ten paths are requested for each kind; the log flag picks the list here and the
        // handler below.
        const wxArrayString files = RecentQuorFiles::getRecentFiles(kind.log, 10);
        emptyMenu(kind.menu);
        for (size_t i = 0; i < files.size(); ++i)
        {
            // The id carries no path. The handler receives it, finds the item again and reads the
            // path back from the label, so the label must stay in the form that RecentLabelPath
            // can undo.
            const int id = wxNewId();
            kind.menu->Append(id, MainMenus::RecentFileLabel(static_cast<int>(i), files[i]), wxEmptyString);
            if (kind.log)
                Bind(wxEVT_MENU, &MainFrame::OnSelectRecentLog, this, id);
            else
                Bind(wxEVT_MENU, &MainFrame::OnSelectRecentConfig, this, id);
        }
        // An empty submenu pops up as a blank strip: the greyed line says there is nothing yet.
        if (files.empty())
            kind.menu->Append(wxID_ANY, "(empty)")->Enable(false);
    }
}

void MainFrame::CreateRecentECUsMenu()
{
    if (!m_recentECUsMenu)
        return;
    // Removing position 0 moves the rest up, so the loop ends when the menu is empty.
    while (m_recentECUsMenu->GetMenuItemCount() > 0)
        m_recentECUsMenu->Destroy(m_recentECUsMenu->FindItemByPosition(0));
    const wxArrayString ecus = LogDirManager::GetRecentECUs(LogDirManager::RECENT_ECU_COUNT);
    // Both limits apply: a short list ends the loop early, and a longer one is cut at
    // RECENT_ECU_COUNT.
    for (size_t i = 0; i < ecus.size() && i < size_t(LogDirManager::RECENT_ECU_COUNT); ++i)
    {
        // A slot keeps its id from fill to fill, and the id is bound once: a choice runs its handler once.
        RecentECUs slot = LogDirManager::GetRecentECU(static_cast<int>(i));
        // Zero or a negative number means that the slot has no id yet.
        if (slot.menuId <= 0)
            slot.menuId = wxNewId();
        // insert reports true only for an id not seen before. If slot 0 gets id 5001 on the first
        // fill, it is bound then; on the next fill 5001 is already in the set and Bind is skipped.
        if (m_recentEcuIds.insert(slot.menuId).second)
            Bind(wxEVT_MENU, &MainFrame::OnRecentECU, this, slot.menuId);
        slot.ecu = ecus[i];
        // The slot is written back with its id and its new name, so the stored record at index i
        // matches the menu line added next.
        LogDirManager::SetRecentECU(static_cast<int>(i), slot);
        m_recentECUsMenu->Append(slot.menuId, MainMenus::RecentECULabel(static_cast<int>(i), ecus[i]),
                                 ecus[i]);
        // Each entry too: the list may be filled again under a submenu item someone else turned on.
        m_recentECUsMenu->Enable(slot.menuId, m_connectedEcu.empty());
    }
    if (m_recentECUsMenu->GetMenuItemCount() == 0)
        m_recentECUsMenu->Append(wxID_ANY, "(empty)")->Enable(false);
}

// ---- the event map of these menus ---------------------------------------------------------------

void MainFrame::BindMenuCommands() {}

// ---- recent lists -------------------------------------------------------------------------------

bool MainFrame::RecentEntryExists(wxMenu* menu, int id, bool log, wxString& path)
{
    // The given submenu is searched first, then the whole menu bar. An id found in neither gives
    // false, and path is left untouched.
    wxMenuItem* item = menu ? menu->FindItem(id) : nullptr;
    if (!item && GetMenuBar())
        item = GetMenuBar()->FindItem(id);
    if (!item)
        return false;
    // The path is copied out before anything else, since the refill further down destroys the item
    // it came from.
    path = MainMenus::RecentLabelPath(item->GetItemLabel());
    if (wxFileName::FileExists(path))
        return true;
    // A file that is gone for now (a removed stick, an unmounted share) leaves the list only when the
    // user says so.
    const wxString text = wxString(log ? "The selected log file does not exist any more"
                                       : "The selected config file does not exist any more") +
                          ":\n" + path + "\n\nRemove it from the list?";
    if (isYesAnswer(
            MyApp::ShowMessageBox(text, "Error", wxYES_NO | wxICON_ERROR, MsgDlgExtraButtonsObjArray())))
    {
        RecentQuorFiles::deleteFile(path, log);
        // Only the list that lost an entry is rebuilt: 1 for logs, 2 for configs. The item pointer
        // is invalid after this.
        CreateRecentFilesMenu(log ? 1 : 2);
    }
    // A missing file gives false whether or not it was removed from the list, so the caller stops
    // without trying to open it.
    return false;
}

// The path is filled in by the check and is valid only when that returns true; the user has
// already been asked about a missing file by then.
void MainFrame::OnSelectRecentLog(wxCommandEvent& event)
{
    wxString path;
    if (!RecentEntryExists(m_recentLogsMenu, event.GetId(), true, path))
        return;
    Logger::log(LOG_MESSAGE, "MainFrame::OnSelectRecentLog() - load:" + path);
    OnOpenQuorLog(path);
}

void MainFrame::OnSelectRecentConfig(wxCommandEvent& event)
{
    wxString path;
    // The false flag selects the config wording, the config store and the config refill in the
    // shared check.
    if (!RecentEntryExists(m_recentConfigsMenu, event.GetId(), false, path))
        return;
    Logger::log(LOG_MESSAGE, "MainFrame::OnSelectRecentConfig() - load:" + path);
    OnOpenQuorCfg(path);
}

// ---- commands -----------------------------------------------------------------------------------
