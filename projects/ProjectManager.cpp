#include "projects/ProjectManager.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"

#include <wx/filename.h>

#include <algorithm>

ProjectManager* ProjectHelper::m_projectManager = nullptr;

void ProjectHelper::Init()
{
    if (!m_projectManager)
        m_projectManager = new ProjectManager();
}

ProjectManager::ProjectManager() : ProjectManager(DirHelper::GetPath(DH_CONFIG, true) + "RecentProjects.xml")
{
}

ProjectManager::ProjectManager(const wxString& recentFile) : m_recentFile(recentFile)
{
    Logger::log(LOG_MESSAGE, "ProjectManager 10");
    LoadRecents();
    Logger::log(LOG_MESSAGE, "ProjectManager 20");
}

ProjectManager::~ProjectManager() = default;

void ProjectManager::LoadRecents()
{
    if (!wxFileName::FileExists(m_recentFile))
        return;
    wxXmlDocument doc;
    wxString why;
    if (!Project::LoadXml(m_recentFile, doc, why))
    {
        m_recentUnreadable = true;
        m_problems.Add(why);
        Logger::log(LOG_ERROR, "ProjectManager: " + why);
        return;
    }
    if (doc.GetRoot()->GetName() != "RecentProjects")
    {
        m_recentUnreadable = true;
        m_problems.Add(wxString::Format("%s:%d: the root is \"%s\", not \"RecentProjects\"", m_recentFile,
                                        doc.GetRoot()->GetLineNumber(), doc.GetRoot()->GetName()));
        Logger::log(LOG_ERROR, "ProjectManager: " + m_problems.Last());
        return;
    }
    for (wxXmlNode* node = doc.GetRoot()->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "File")
            continue;
        const wxString path = node->GetAttribute("path");
        const auto skip = [&](const wxString& why) {
            m_problems.Add(wxString::Format("%s:%d: ", m_recentFile, node->GetLineNumber()) + why);
            Logger::log(LOG_WARNING, "ProjectManager: " + m_problems.Last());
        };
        if (path.empty())
            skip("a project without \"path\" is skipped");
        else if (GetProjectByPath(path))
            skip(path + " is listed twice");
        else if (GetProjectName(path).empty())
            skip(path + " is no named project file and is skipped");
        else if (m_projects.size() < MaxProjects)
            AddProject(path);
    }
}

bool ProjectManager::SaveRecents()
{
    if (m_projects.empty())
        return false;
    if (m_recentUnreadable && wxFileName::FileExists(m_recentFile))
    {
        // The list that could not be read is kept for the user rather than lost.
        wxRenameFile(m_recentFile, m_recentFile + ".broken", true);
        m_recentUnreadable = false;
    }
    wxXmlDocument doc;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "RecentProjects");
    doc.SetRoot(root);
    wxXmlNode* last = nullptr;
    for (const auto& project : m_projects)
    {
        auto* file = new wxXmlNode(wxXML_ELEMENT_NODE, "File");
        file->AddAttribute("path", project->m_path);
        if (last)
            root->InsertChildAfter(file, last);
        else
            root->AddChild(file);
        last = file;
    }
    wxString why;
    if (!Project::SaveXml(doc, m_recentFile, 1, &why))
    {
        Logger::log(LOG_ERROR, "ProjectManager: " + m_recentFile + ": " + why);
        return false;
    }
    return true;
}

wxString ProjectManager::GetProjectName(const wxString& path)
{
    wxXmlDocument doc;
    wxString why;
    if (!Project::LoadXml(path, doc, why) || doc.GetRoot()->GetName() != "QuorDeskProjectFile")
        return wxString();
    for (wxXmlNode* settings = doc.GetRoot()->GetChildren(); settings; settings = settings->GetNext())
        if (settings->GetType() == wxXML_ELEMENT_NODE && settings->GetName() == "ProjectSettings")
        {
            for (wxXmlNode* set = settings->GetChildren(); set; set = set->GetNext())
                if (set->GetType() == wxXML_ELEMENT_NODE && set->GetName() == "set")
                    return set->GetAttribute("name");
            return wxString();
        }
    return wxString();
}

std::unique_ptr<Project> ProjectManager::getProject(const wxString& path)
{
    wxString why;
    std::unique_ptr<Project> project = Project::Load(path, &why);
    if (!project)
        Logger::log(LOG_ERROR, "ProjectManager: " + why);
    return project;
}

Project* ProjectManager::AddProject(const wxString& path)
{
    Logger::log(LOG_MESSAGE, "filename=" + path);
    std::unique_ptr<Project> project = getProject(path);
    if (!project)
        return nullptr;
    Project* added = project.get();
    InsertProject(std::move(project), int(m_projects.size()));
    return added;
}

bool ProjectManager::InsertProject(std::unique_ptr<Project> project, int pos)
{
    if (!project)
        return false;
    pos = std::clamp(pos, 0, int(m_projects.size()));
    m_projects.insert(m_projects.begin() + pos, std::move(project));
    // The least recent project leaves a full list (never the current one).
    while (m_projects.size() > MaxProjects)
    {
        auto last = m_projects.end() - 1;
        if (last->get() == m_current)
            --last;
        m_projects.erase(last);
    }
    return true;
}

bool ProjectManager::InsertProject(const wxString& path, int pos)
{
    return InsertProject(getProject(path), pos);
}

bool ProjectManager::MoveProject(Project* project, int pos)
{
    auto found = std::find_if(m_projects.begin(), m_projects.end(),
                              [project](const std::unique_ptr<Project>& p) { return p.get() == project; });
    if (found == m_projects.end())
        return false;
    std::unique_ptr<Project> moved = std::move(*found);
    m_projects.erase(found);
    pos = std::clamp(pos, 0, int(m_projects.size()));
    m_projects.insert(m_projects.begin() + pos, std::move(moved));
    return true;
}

void ProjectManager::SetCurrPrj(Project* project)
{
    Logger::logf(LOG_MESSAGE, "ProjectManager::SetCurrPrj p= %p", static_cast<void*>(project));
    m_current = project;
    Logger::log(LOG_MESSAGE, "ProjectManager::SetCurrPrj 2");
    MoveProject(project, 0);
    Logger::log(LOG_MESSAGE, "ProjectManager::SetCurrPrj 3");
    if (project)
    {
        SaveRecents();
        Logger::log(LOG_MESSAGE, "ProjectManager::SetCurrPrj 4");
    }
}

Project* ProjectManager::GetProjectByPath(const wxString& path) const
{
    for (const auto& project : m_projects)
        if (project->m_path == path)
            return project.get();
    return nullptr;
}

Project* ProjectManager::GetProjectByName(const wxString& name) const
{
    for (const auto& project : m_projects)
        if (project->m_name == name)
            return project.get();
    return nullptr;
}

Project* ProjectManager::GetProjectByMenuID(int id) const
{
    for (const auto& project : m_projects)
        if (project->m_menuId == id)
            return project.get();
    return nullptr;
}

std::vector<Project*> ProjectManager::projects() const
{
    std::vector<Project*> out;
    for (const auto& project : m_projects)
        out.push_back(project.get());
    return out;
}

void ProjectManager::RegisterMenuItems(std::function<void(bool enable)> enabler)
{
    if (enabler)
        m_menus.push_back(std::move(enabler));
}

void ProjectManager::RefreshMenus()
{
    for (const auto& enable : m_menus)
        enable(m_current != nullptr);
}

wxString ProjectManager::StatusText(const Project* current)
{
    return "Project: " + (current ? current->m_name : wxString("none"));
}

void ProjectManager::UpdateStatusBar()
{
    if (m_statusBar)
        m_statusBar(StatusText(m_current));
}
