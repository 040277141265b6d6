// The fixed parts of the main window's menu bar: the Tools, Preferences, Dev, Help, input-source and
// View menus, the File menu's rows, the labels of the recent lists, and the rule that enables the tool
// commands from the state of the device link. Kept apart from the window so the rules can be checked on
// plain menus.
#pragma once

#include <wx/string.h>

#include <functional>

class wxMenu;
class wxMenuBar;

/// What the Tools menu's enabled states follow.
struct ToolsMenuState
{
    bool online = false;      ///< the device link is connected to any device
    bool k7Online = false;    ///< connected, and the device is the k7 ECU
    bool boot = false;        ///< the ECU is in boot-loader mode
    bool zelta = false;       ///< the device kind is the Zelta display
    bool variant3 = false;    ///< the firmware information's hardware variant is 3
    bool logInput = false;    ///< a recorded log file is the selected input
    bool newFirmware = false; ///< the firmware version is 1.2.15 or later
};

namespace MainMenus {

/// Appends the Tools rows with their submenus; the "SD Card log" and "Recent projects" submenus are
/// returned through the pointers.
void BuildTools(wxMenu* tools, wxMenu** sdCard, wxMenu** recentProjects);
/// Sets the enabled states of the tool commands (and of the Dev menu's "Knock Tune" on the bar, when
/// there is a bar).
void ApplyToolsState(wxMenu* tools, wxMenuBar* bar, const ToolsMenuState& state);

/// The three radio items of the input source.
wxMenu* BuildInput();
/// The Preferences menu; in a version-control working copy the data-file update is greyed.
/// The Preferences menu; `extend` adds its items after the Preferences item and its separator.
wxMenu* BuildPreferences(bool versioned, const std::function<void(wxMenu*)>& extend = {});
/// The Dev menu up to the separator after "IAC Control"; the tail goes on once it is on the bar.
wxMenu* BuildDevHead();
void AppendDevTail(wxMenu* dev);
wxMenu* BuildHelp();
/// The View rows that come before the group entries.
void AppendViewHead(wxMenu* view, wxMenu* toolBars, wxMenu* fixedTabs, const wxString& fullScreenKey);
/// The View rows that come after the group entries.
void AppendViewTail(wxMenu* view);

/// "&<index>  <path>": recent files count from 0, recent ECUs from 1.
wxString RecentFileLabel(int index, const wxString& path);
wxString RecentECULabel(int index, const wxString& entry);
/// The path of a recent entry: the label after its first space, leading blanks removed.
wxString RecentLabelPath(const wxString& label);

} // namespace MainMenus
