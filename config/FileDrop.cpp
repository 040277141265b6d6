// Drop routing and the folder loader.
#include "config/FileDrop.h"
#include "common/FileHelper.h"
#include "common/Logger.h"

#include <algorithm>
#include <memory>

// Offers dropped files to the registered targets in turn and, separately, finds the newest file of
// a folder. The manager keeps no list of its own but forwards to the registrator, which holds
// plain pointers, so a target must unregister before it is destroyed.
void FileDropRegistrator::RegisterTarget(FileDropTargetBase* target)
{
    m_targets.push_back(target);
}

void FileDropRegistrator::UnRegisterTarget(FileDropTargetBase* target)
{
    auto found = std::find(m_targets.begin(), m_targets.end(), target);
    // Erasing end() would be undefined, hence the test. A target registered twice needs two calls
    // to go.
    if (found != m_targets.end())
        m_targets.erase(found);
}

void FileDropManagerBase::RegisterTarget(FileDropTargetBase* target)
{
    LOG_HERE(wxString::Format("target=%p", static_cast<void*>(target)));
    m_registrator->RegisterTarget(target);
}

void FileDropManagerBase::UnRegisterTarget(FileDropTargetBase* target)
{
    m_registrator->UnRegisterTarget(target);
}

bool FileDropManagerBase::onDropFiles(const wxArrayString& files)
{
    // A target may unregister itself while handling the drop; walk a copy.
    const std::vector<FileDropTargetBase*> targets = m_registrator->targets();
    for (FileDropTargetBase* target : targets)
    {
        Logger::log(
            0, wxString::Format("FileDropManagerBase::onDropFiles target=%p", static_cast<void*>(target)));
        // DropFiles runs only on a target that accepts, and the first true ends the walk.
        if (target->AcceptDrop() && target->DropFiles(files))
            break;
    }
    return true;
}

wxDirTraverseResult DirLoader::OnFile(const wxString& path)
{
    m_files.push_back(new wxFileName(path));
    return wxDIR_CONTINUE;
}

wxDirTraverseResult DirLoader::OnDir(const wxString&)
{
    return wxDIR_CONTINUE;
}

// Times that cannot be read compare as 0. For a at 10:00 and b at 12:00 the result is 1, which
// puts b first.
int DirLoader::sortByModifycationTime(wxFileName** a, wxFileName** b)
{
    const wxDateTime ta = (*a)->GetModificationTime();
    const wxDateTime tb = (*b)->GetModificationTime();
    if (!ta.IsValid() || !tb.IsValid() || ta == tb)
        return 0;
    return ta < tb ? 1 : -1;
}

wxString DirLoader::NewestFile(const wxString& folder, const wxString& pattern)
{
    std::vector<wxFileName*> files;
    if (wxDir::Exists(folder))
    {
        DirLoader loader(files);
        FileHelper::Traverse(folder, loader, pattern, wxDIR_FILES);
    }
    // Takes over the objects DirLoader allocated. The sort reorders only the raw pointers, and the
    // path is copied out before these owners delete the files' objects.
    std::vector<std::unique_ptr<wxFileName>> owned(files.begin(), files.end());
    std::stable_sort(files.begin(), files.end(),
                     [](wxFileName* a, wxFileName* b) { return sortByModifycationTime(&a, &b) < 0; });
    return files.empty() ? wxString() : files.front()->GetFullPath();
}
