// Feeds arbitrary bytes as a ".quorprj" project file: loading, the items of every type, the active
// configuration files, and a save of edits (one added after a built-in item, one changed, one deleted). A
// save of what was read writes the file back byte for byte, or keeps the file aside as it was first.
#include "fuzz/FuzzFiles.h"
#include "projects/Project.h"
#include "projects/ProjectManager.h"

#include <wx/dir.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString folder = fuzzfiles::folder("project_file");
    static const wxString path = folder + "/p.quorprj";
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzzfiles::put(path, input);
    std::unique_ptr<Project> project = Project::Load(path);
    // The project list's own reader of the file agrees.
    if (!ProjectManager::getProject(path) != !project)
        abort();
    if (!project)
        return 0;
    if (!project->SaveSettings())
        abort();
    wxArrayString copies;
    wxDir::GetAllFiles(folder, &copies, "p.quorprj.unreadable-*", wxDIR_FILES);
    if (copies.size() > 1 || (copies.empty() ? fuzzfiles::get(path) : fuzzfiles::get(copies[0])) != input)
    {
        fprintf(stderr,
                "project_file: a save of what was read is neither the file nor kept aside as it was\n");
        abort();
    }
    for (const wxString& copy : copies)
        wxRemoveFile(copy);
    wxArrayString types;
    for (const char* type : {"base", "header", "firmware", "config", "config_download", "firmware_patch", ""})
        types.Add(type);
    FirmwareConfigItemArray items = project->CreateFirmwareConfigItems(types);
    project->GetConfigFiles();
    for (FirmwareConfigItem* item : items)
    {
        item->getPath();
        item->getAbsolutePath();
        item->getListDir();
    }
    FirmwareConfigItem added;
    added.m_name = "fuzz added";
    added.m_type = "config";
    added.m_editState = FirmwareConfigItem::EDIT_ADDED;
    FirmwareConfigItemArray edited(items);
    edited.Insert(&added, 1);
    if (edited.size() > 2)
        edited[2]->m_editState = FirmwareConfigItem::EDIT_CHANGED;
    if (edited.size() > 3)
        edited[3]->m_editState = FirmwareConfigItem::EDIT_DELETED;
    project->SaveConfig(edited);
    Project::Load(path);
    return 0;
}
