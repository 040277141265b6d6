// The main window's firmware projects: "Open..." of the "Audi config upload" submenu (the window
// "ProjectConfigUpload") and its "Recent projects" submenu, both making a project current and starting the
// configuration upload from its files; and the Tools > Projects submenu that makes, chooses and shows them.
#pragma once

#include <wx/string.h>

class MainFrame;
class Project;

/// Registers "ProjectConfigUpload" (its "file" argument skips the file dialog) and the windows of Tools >
/// Projects: "ProjectWizard", "ProjectChooserFrame" and "ProjectSettingsFrame".
void RegisterProjectWindows();
/// Makes `project` current when given, then lists every loaded project in the recent submenu, the
/// current one first.
void SortRecentProjects(MainFrame* frame, Project* project);
/// The label of the recent-projects item at `index`.
wxString RecentProjectLabel(int index, const wxString& path);
