// ProjectManager: the projects loaded from the recent list ("RecentProjects.xml" in the configuration
// folder, most recent first) and the current one; ProjectHelper holds the program's one manager.
#pragma once

#include "projects/Project.h"

#include <wx/string.h>

#include <memory>
#include <vector>

#include <functional>

class ProjectManager
{
public:
    /// The list keeps at most this many projects; the least recent goes first.
    static constexpr size_t MaxProjects = 255;

    /// Reads the recent list of the configuration folder.
    ProjectManager();
    /// Reads the recent list of `recentFile`.
    explicit ProjectManager(const wxString& recentFile);
    virtual ~ProjectManager();

    void LoadRecents();
    /// Writes the recent list; a list that could not be read when loaded is kept beside as ".broken".
    bool SaveRecents();
    /// The name in "ProjectSettings"/"set" of a project file, empty when it has none or does not load.
    static wxString GetProjectName(const wxString& path);
    /// Loads a project; null (the reason in the program log) when the file is no project.
    static std::unique_ptr<Project> getProject(const wxString& path);
    Project* AddProject(const wxString& path);
    bool InsertProject(std::unique_ptr<Project> project, int pos);
    bool InsertProject(const wxString& path, int pos);
    bool MoveProject(Project* project, int pos);
    /// Makes the project current (null: none), moves it to the front and saves the recent list.
    void SetCurrPrj(Project* project);
    Project* GetCurrPrj() const { return m_current; }

    Project* GetProjectByPath(const wxString& path) const;
    Project* GetProjectByName(const wxString& name) const;
    Project* GetProjectByMenuID(int id) const;
    /// The projects, most recent first.
    std::vector<Project*> projects() const;

    /// Menu items enabled only while a project is current: the window side enables or disables them.
    void RegisterMenuItems(std::function<void(bool enable)> enabler);
    void RefreshMenus();
    /// The window side shows the text ("Project: " and the current project's name, or "none") in its
    /// status bar.
    void SetStatusBar(std::function<void(const wxString&)> show) { m_statusBar = std::move(show); }
    void UpdateStatusBar();
    static wxString StatusText(const Project* current);

    const wxString& recentFile() const { return m_recentFile; }
    /// What was skipped while the recent list loaded, with file and line.
    const wxArrayString& problems() const { return m_problems; }

private:
    wxString m_recentFile;
    std::vector<std::unique_ptr<Project>> m_projects;
    Project* m_current = nullptr;
    std::vector<std::function<void(bool)>> m_menus;
    std::function<void(const wxString&)> m_statusBar;
    bool m_recentUnreadable = false;
    wxArrayString m_problems;
};

class ProjectHelper
{
public:
    ProjectHelper() = delete;

    /// Creates the project manager, which loads the recent projects. Safe to call more than once.
    static void Init();
    static bool IsInitialized() { return m_projectManager != nullptr; }

    /// The program's manager; null until Init.
    static ProjectManager* m_projectManager;
};
