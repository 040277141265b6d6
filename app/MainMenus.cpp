/*
 * Builds wxMenu trees largely from small tables of rows, and later switches their commands on and
 * off by id. Submenus are hung onto a parent menu, which then owns them, so a pointer handed back
 * to the caller is only borrowed. ApplyToolsState works on the finished menus: it finds its items
 * by command id, apart from one submenu found by its label, so those ids and that label tie it to
 * the builders. The recent-list helpers belong together too: two write a numbered label and the
 * third cuts the path out of it again. Nothing is remembered here between calls.
 */
#include "app/MainMenus.h"

#include "app/MainFrameIds.h"

#include <wx/intl.h>
#include <wx/menu.h>

namespace {

// One plain menu command, or a separator when the id is wxID_SEPARATOR. There is no field for the
// item's kind, so check and radio items are appended by direct calls instead. The texts are
// pointers to string literals and are not copied.
struct Row
{
    int id;
    const char* label;
    const char* help;
};

// Appends the rows in order behind whatever the menu already holds, so a menu can be built by
// several calls with other items in between. The texts are looked up for translation here, at the
// call, so a menu has the language that was active when it was built. A separator row's texts are
// not read.
void appendRows(wxMenu* menu, std::initializer_list<Row> rows)
{
    for (const Row& row : rows)
        if (row.id == wxID_SEPARATOR)
            menu->AppendSeparator();
        else
            menu->Append(row.id, wxGetTranslation(row.label), wxGetTranslation(row.help));
}

// Enables or greys an item if the menu has it. wxMenu searches submenus as well, so callers pass
// the top menu for a command that sits deeper. The test comes first because wxMenu::Enable treats
// an unknown id as a programming error and asserts in debug builds.
void enable(wxMenu* menu, int id, bool on)
{
    if (menu->FindItem(id))
        menu->Enable(id, on);
}

const Row kSeparator{wxID_SEPARATOR, "", ""};

} // namespace

namespace MainMenus {

// Fills the caller's menu from top to bottom; the order of the calls is the order on the screen.
// Each output pointer may be null, and then the submenu is still built and attached. The returned
// submenus belong to the tools menu and are valid only as long as it lives.
void BuildTools(wxMenu* tools, wxMenu** sdCard, wxMenu** recentProjects)
{
    appendRows(
        tools,
        {
            {MENU_ID_QUORLOG_START_NEW, "&Start new quorlog\tAlt+L", "Start new quorlog"},
            {MENU_ID_QUORLOG_ADD_MARKER, "&Add marker to quorlog\tAlt+K",
             "Add a marker to the log being written"},
            kSeparator,
            {idRawLogConvertToHigh, "&QuorLog to csv Converter\t", "You can convert quorlog to csv format"},
            {idMenuConvertLastLog, "&Convert last quorlog to csv\t", "Convert last quorlog"},
            {idMenuConvertAllLog, "&Convert all quorlog to csv\t", "Convert all quorlog"},
            {idMenuOpenLastLog, "&View last log with Ext. Viewer\t", "View last log with Ext. Viewer"},
            {idMenuExportMSQ, "MSQ export", "MSQ export"},
            kSeparator,
            {idMenuConvertTriggerFrameToVezaLog, "Convert QuorDisplay(Android) log\t",
             "Convert QuorDisplay(Android) log to QuorDesk log"},
            kSeparator,
            {idMenuToolsVETune, "VE Tune by statistics", "VE Tune by statistics"},
            {idToolsLiveAnalyze, "Live VE analyzer", "Live VE Analyzer"},
            kSeparator,
            {idMenuWBO2CalibrationNew, "WBO2 Calibration", "WBO2 Calibration"},
            {idMenuTPSCalibration, "TPS Calibration", "TPS Calibration"},
            {idMenuTPSCalibrationWizard, "TPS Calibration Wizard", "TPS Calibration Wizard"},
            {idIgnitionLock, "Ignition Lock", "Ignition Lock"},
            {idIACLock, "IAC Lock", "IAC Lock"},
            {idTachoLock, "Tachometer Lock", "Techometer Lock"},
            {idAnalogInputCalibrationWizard, "AnalogInputCalibrationWizard", "AnalogInputCalibrationWizard"},
            {idMenuECUSetupWizard, "ECU Setup Wizard",
             "Required fuel, cylinder order and trigger settings, written and burnt step by step"},
            kSeparator,
        });

    // The table above ends with a separator and the one after this submenu begins with one, which
    // sets the submenu apart on both sides.
    auto* sd = new wxMenu;
    if (sdCard)
        *sdCard = sd;
    appendRows(sd, {
                       {idMenuSDCardK7, "Search SD files", "Search SD files"},
                       {idMenuSDCardOpenImage, "Open image file", "Open image file"},
                       {idMenuSDCardReader, "SD Card Reader", "SD Card Reader"},
                       kSeparator,
                       {idMenuMMCLogStart, "Start", "Start"},
                       {idMenuMMCLogStop, "Stop", "Stop"},
                       {idMenuMMCLogErase, "Erase", "Erase"},
                   });
    tools->AppendSubMenu(sd, _("SD Card log"), _("SD Card log"));

    appendRows(tools, {
                          kSeparator,
                          {idMenuSoundConfig, "&Play Trigger\t", "Play Trigger"},
                          {idMenuSparkTester, "Spark Tester", "Spark Tester"},
                          {idMenuGenTrigger, "Generate Trigger WAV\t", "Generate Trigger WAV"},
                          {idMenuGenTriggerWavDialog, "&Generate trigger WAV dialog",
                           "Show a dialog to create trigger wav"},
                          {idToolsTriggerLogK7, "Record triggerlog", "Record triggerlog from K7"},
                          {idToolsTriggerLogFile, "Analyze triggerlog file", "Analyze triggerlog file"},
                          {idMenuTriggerValidation, "Validate trigger settings",
                           "Check the trigger settings against the rules of TriggerSettingsValidation.xml"},
                          {idMenuSignalPlay, "Play signal", "Play a sine signal on the sound card"},
                          kSeparator,
                      });

    auto* projects = new wxMenu;
    appendRows(
        projects,
        {
            {idMenuProjectNew, "New project...", "Create a firmware project file"},
            {idMenuProjectChooser, "Choose project...", "Pick one of the loaded projects as the current one"},
            {idMenuProjectSettings, "Project settings...", "Show and edit the loaded project files"},
        });
    tools->AppendSubMenu(projects, _("Projects"), _("Firmware projects"));
    tools->AppendSeparator();

    auto* firmware = new wxMenu;
    appendRows(firmware, {
                             {idMenuFirmwareUploadWizard, "Firmware update wizard", "Firmware update wizard"},
                             {idMenuFirmwareUpload, "Firmware upload", "Firmware upload"},
                             {idMenuFirmwareVerify, "Firmware verify", "Firmware verify"},
                             {idMenuFirmwarePatchUpload, "Firmware Patch upload", "Firmware Patch upload"},
                             kSeparator,
                             {idMenuConfigUpload, "Config upload", "Config upload"},
                             {idMenuFilteredConfigUpload, "Filtered config upload", "Filtered config upload"},
                         });
    auto* audi = new wxMenu;
    audi->Append(idMenuAudiConfigUpload, "Open...", "Open...");
    // Filled with the loaded projects by the main window (SortRecentProjects).
    auto* recent = new wxMenu;
    // The submenu is handed out empty, and attached just below, so the caller can fill it at any
    // later time without touching the menus above it.
    if (recentProjects)
        *recentProjects = recent;
    audi->AppendSubMenu(recent, "&Recent projects\t", "Recent projects");
    // ApplyToolsState looks this submenu up by exactly this label, which is not translated.
    // Changing the text here alone would leave the submenu's enabled state unset there.
    firmware->AppendSubMenu(audi, "Audi config upload", "Audi config upload");
    appendRows(firmware,
               {
                   {idMenuConfigVerify, "Config verify", "Config verify"},
                   kSeparator,
                   {idMenuConfigDownload, "Config Download", "Config Download"},
                   {idMenuConfigDownloadTo, "Config Download To", "Config Download To"},
                   kSeparator,
                   {idMenuBootLoaderUpgradeWizard, "BootLoader Upgrade Wizard", "BootLoader Upgrade Wizard"},
                   {idMenuFirmwareWeb, "Firmware &web tool\t", "Firmware web tool"},
                   kSeparator,
                   {idMenuSFloodDlg, "Zelta emergency revival", "Zelta emergency revival"},
                   {idMenuK7Reboot, "K7 reboot", "K7 reboot"},
               });
    tools->AppendSubMenu(firmware, _("Firmware"), _("Firmware"));
}

// Recomputes each state from the given values alone, so it can be called again after every change
// and in any order. Commands not named here, such as the firmware web tool, are left as they are.
// Without a tools menu it returns at once, and the bar's Knock Tune item is not touched either.
void ApplyToolsState(wxMenu* tools, wxMenuBar* bar, const ToolsMenuState& s)
{
    if (!tools)
        return;
    // AppendSubMenu gives the entry an id of the library's choosing, so there is no constant to
    // search for and the label has to serve. Greying the entry closes the whole submenu, including
    // the recent projects in it.
    const int audi = tools->FindItem("Audi config upload");
    if (audi != wxNOT_FOUND)
        tools->Enable(audi, s.online);
    // Firmware can be written and checked over a normal link or in boot-loader mode, while the
    // config commands below need the normal link. With online false and boot true, "Firmware
    // upload" is enabled and "Config upload" is grey.
    const bool firmwareReachable = s.online || s.boot;
    for (int id : {idMenuFirmwareUploadWizard, idMenuFirmwareUpload, idMenuFirmwareVerify})
        enable(tools, id, firmwareReachable);
    // Needs both conditions: hardware variant 3 without a reachable device leaves it grey.
    enable(tools, idMenuFirmwarePatchUpload, firmwareReachable && s.variant3);
    for (int id : {idMenuConfigUpload, idMenuFilteredConfigUpload, idMenuConfigVerify})
        enable(tools, id, s.online);
    // The download reads the k7's own dump of its configuration.
    for (int id : {idMenuConfigDownload, idMenuConfigDownloadTo})
        enable(tools, id, s.k7Online);
    // Boot-loader mode is enough here whatever the device kind, unlike the reboot command below.
    enable(tools, idMenuBootLoaderUpgradeWizard, s.k7Online || s.boot);
    // These commands need the k7 itself, so a link to another device (online true, k7Online false)
    // leaves them grey. The SD card rows are among them and are reached through the tools menu,
    // although they sit in its submenu.
    for (int id : {idToolsLiveAnalyze, idMenuWBO2CalibrationNew, idMenuTPSCalibration,
                   idMenuTPSCalibrationWizard, idIgnitionLock, idIACLock, idTachoLock, idToolsTriggerLogK7,
                   idMenuSDCardK7, idMenuMMCLogStart, idMenuMMCLogStop, idMenuMMCLogErase})
        enable(tools, id, s.k7Online);
    // In boot-loader mode the Zelta display is excluded: boot and zelta both true give grey unless
    // k7Online is true as well, and boot alone gives enabled.
    enable(tools, idMenuK7Reboot, s.k7Online || (s.boot && !s.zelta));
    // This item is in the Dev menu, so it is searched from the bar, and it is skipped while that
    // menu is not attached. It is the one command here that a connected k7 switches off: it works
    // from a selected log and needs new enough firmware.
    if (bar && bar->FindItem(idMenuToolsKnockTune))
        bar->Enable(idMenuToolsKnockTune, !s.k7Online && s.logInput && s.newFirmware);
}

// Adjacent radio items form one group in wxWidgets, in which checking one clears the others. A
// separator or plain item put between these rows would split the group. The caller owns the
// returned menu until it attaches it.
wxMenu* BuildInput()
{
    auto* input = new wxMenu;
    input->AppendRadioItem(idSelectInputECUFast, _("&ECU"), _("ECU"));
    input->AppendRadioItem(MENU_ID_OPEN_QUORLOG, _("&QuorLog"), _("QuorLog"));
    input->AppendRadioItem(MENU_ID_OPEN_QUORCFG, "&QuorCfg", "QuorCfg");
    return input;
}

// The rows go in two parts so that the items added by the callback stand between them, with a
// separator on each side.
wxMenu* BuildPreferences(bool versioned, const std::function<void(wxMenu*)>& extend)
{
    auto* prefs = new wxMenu;
    appendRows(prefs, {
                          {idMenuPreferencesImportUpdate, "Import configuration...",
                           "Import files from previous QuorDesk installation"},
                          {idMenuPreferencesRestoreBackup, "Restore backup", "Restore backup files"},
                          kSeparator,
                          {idMenuPreferencesDlg, "&Preferences\tCtrl+P", "Preferences"},
                          {idMenuECUCommunication, "ECU &Communication...",
                           "Serial port, baud rates and TCP of the ECU link; detect the ECU"},
                          kSeparator,
                      });
    // The callback is optional, and calling an empty std::function would throw.
    if (extend)
        extend(prefs);
    appendRows(prefs, {
                          kSeparator,
                          {idQDFilesUpdateManually, "Update ini files from web", "Update ini files from web"},
                          {idQDFilesUpdatePolicy, "Automatic updates...",
                           "When the data files are updated from the web"},
                          {idMenuReleaseCheck, "&Check new QuorDesk releases", "Check new QuorDesk releases"},
                      });
    // Done after the rows are in, since both calls find the item by its id. The row stays visible
    // and its new label tells why it is grey; the automatic-updates row remains enabled.
    if (versioned)
    {
        prefs->Enable(idQDFilesUpdateManually, false);
        prefs->SetLabel(idQDFilesUpdateManually, "Update ini files from web (Disabled because of SVN)");
    }
    return prefs;
}

// Builds the first part of the menu and ends it with a separator, so that the rows of
// AppendDevTail follow directly. The Knock Tune row made here is the one ApplyToolsState later
// looks for through the bar.
wxMenu* BuildDevHead()
{
    auto* dev = new wxMenu;
    appendRows(dev, {
                        {idGenerateQuorLog, "Generate QuorLog", "Generate QuorLog"},
                        {idQuorLogViewer, "QuorLogViewer", "QuorLogViewer"},
                        {idMenuToolsBoostRefDCTune, "Boost refDC Tune by statistics",
                         "Boost refDC Tune by statistics"},
                        kSeparator,
                        {idMenuToolsKnockTune, "Knock Tune", "Knock Tune"},
                        kSeparator,
                        {idMenuQuorCommTerminal, "Show Terminal", ""},
                        kSeparator,
                        {idMenuDevSRAMDlg, "Read data from SRAM", ""},
                    });
    // A check item cannot be written as a Row, so the table is split around it.
    dev->AppendCheckItem(idMenuDevEnableLog, "Switch comm.logging", "Switch comm.logging");
    appendRows(dev, {
                        kSeparator,
                        {idMenuDevModbusDlg, "ModbusDialog", ""},
                        {idMenuDevModbusPlcDlg, "ModbusPlcDialog", ""},
                        {idMenuDevSequencerDlg, "SequencerDialog", ""},
                        {idMenuDevVirtualDevicesDlg, "VirtualDevicesDialog", ""},
                        kSeparator,
                        {idMenuSaveEEpromCfg, "Save EEPROM cfg", "Save EEPROM cfg"},
                        {idMenuUploadEEpromCfg, "Upload QuorCfg2", "Upload QuorCfg2 type config to the ECU"},
                        kSeparator,
                        {idTriggerFrameCreator, "Triggerframe creator", "Triggerframe creator"},
                        {idMenuTriggerConfig, "&Triggercalc Test\t", "Triggercalc Test"},
                        {idMixtureTableView, "&Mixture Table Test\t", "Mixture Table Test"},
                        {idMenuSparkStat, "Spark statistics", "Spark statistics"},
                        {idMenuAIMTest, "AIM test", "AIM test"},
                        kSeparator,
                        {idMenuTorqueConfig, "&Torque config\t", "Torque config"},
                        {idMenuRaceAnalizer, "&Race Analyzer\t", "Race Analyzer"},
                        kSeparator,
                        {idIACControl, "IAC Control", "IAC Control"},
                        kSeparator,
                    });
    return dev;
}

// Expects the menu from BuildDevHead, whose last item is already a separator. Call it once per
// menu: a second call would append the same rows again.
void AppendDevTail(wxMenu* dev)
{
    appendRows(dev, {
                        {idConfigCheckerTest, "ConfigChecker test", "ConfigChecker test"},
                        {idMenuDevToolBarLayout, "Print &Toolbar Layout", "Print Toolbar Layout"},
                        kSeparator,
                        {idCompareFirmwareConfigs, "Compare Firmware Configs", "Compare Firmware Configs"},
                        {idTestingIniFiles, "Testing IniFiles",
                         "Compare the compiled firmware description with the ini file over a log"},
                    });
}

wxMenu* BuildHelp()
{
    auto* help = new wxMenu;
    help->Append(idMenuHelpTopics, "&Help Topics\tF1", "Show help");
    appendRows(help,
               {
                   {idMenuErrorReport, "&Error reporting", "Send a bugreport to QUOR"},
                   {idMenuSharingCenter, "Quor &Sharing Center", "Send files or anything to anyone"},
                   {idMenuErrorReportListDlg, "&Previously sent reports", "Show previously sent reports"},
                   kSeparator,
                   {idMenuAbout, "&About", "Show info about this application"},
               });
    return help;
}

// The view menu takes over both passed submenus, so the caller must not delete them or attach them
// elsewhere.
void AppendViewHead(wxMenu* view, wxMenu* toolBars, wxMenu* fixedTabs, const wxString& fullScreenKey)
{
    view->AppendSubMenu(toolBars, "ToolBars", wxEmptyString);
    view->Append(idMenuResetToolBarLayout, "Reset &Toolbar Layout", "Reset Toolbar Layout");
    view->AppendSubMenu(fixedTabs, "Fixed tabs", wxEmptyString);
    view->AppendSeparator();
    // Text after the tab is read as the accelerator: a key of "F11" gives "Full screen\tF11". The
    // key is taken once, here, so a later change does not reach this label by itself.
    view->Append(idMenuFullScreen, "Full screen\t" + fullScreenKey, "Full screen");
    auto* editors = new wxMenu;
    appendRows(editors, {
                            {idMenuGaugeGroupEditor, "&Gauge Groups Editor", "Gauge Groups Editor"},
                            {idMenuAddSymbol, "&Add new symbol descriptor", "Add new symbol descriptor"},
                            kSeparator,
                            {idMenuMultiGraphProfiles, "&Multi Graph profiles", "Multi Graph profiles"},
                            {idMenuQuorFlagDescEditor, "&Quor Flags descriptor editor",
                             "Quor Flags descriptor editor"},
                            kSeparator,
                            {idMenuGlobalGroupBGImageEditor, "&Set global group background image",
                             "Set global group background image"},
                        });
    view->AppendSubMenu(editors, "Editors", wxEmptyString);
    view->AppendSeparator();
}

// Begins with a separator to close off the entries added since AppendViewHead, which ended with
// one of its own.
void AppendViewTail(wxMenu* view)
{
    view->AppendSeparator();
    view->Append(idMenuResetGuiLayout, _("&Reset Layout"), _("Reset Layout"));
    view->Append(idMenuClearDebug, _("&Clear log window\t"), _("Clear log window"));
}

// Index 0 with "/logs/a.log" gives "&0  /logs/a.log". The path is joined on after formatting, so a
// percent sign in it stays plain text. RecentLabelPath relies on there being no space before the
// number's end.
wxString RecentFileLabel(int index, const wxString& path)
{
    return "&" + wxString::Format("%d  ", index) + path;
}

// Takes an index from 0 but shows it from 1, so index 0 gives "&1  " and then the entry.
wxString RecentECULabel(int index, const wxString& entry)
{
    return wxString::Format("&%d  ", index + 1) + entry;
}

// Undoes the two label functions above. For "&12  /my logs/a.log" the first space is at 3, the
// rest is " /my logs/a.log", and trimming the left side leaves "/my logs/a.log". Later spaces
// belong to the path and survive. A label without a space gives an empty string.
wxString RecentLabelPath(const wxString& label)
{
    const int space = label.Find(' ');
    if (space == wxNOT_FOUND)
        return wxString();
    wxString path = label.Mid(space + 1);
    path.Trim(false);
    return path;
}

} // namespace MainMenus
