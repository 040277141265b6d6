// Routing of files dropped on the main window to registered targets, in registration order, and the
// folder loader that collects a folder's files newest first. The toolkit drop target that feeds
// `onDropFiles` is installed by the window layer.
#pragma once
#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <vector>

class FileDropTargetBase
{
public:
    virtual ~FileDropTargetBase() = default;
    /// Whether the target takes drops at the moment.
    virtual bool AcceptDrop() = 0;
    /// True when the target handled the dropped full paths.
    virtual bool DropFiles(const wxArrayString& files) = 0;
};

class FileDropRegistrator
{
public:
    virtual ~FileDropRegistrator() = default;
    void RegisterTarget(FileDropTargetBase* target);
    /// Removes the first occurrence; an unknown target is ignored.
    void UnRegisterTarget(FileDropTargetBase* target);
    const std::vector<FileDropTargetBase*>& targets() const { return m_targets; }

private:
    std::vector<FileDropTargetBase*> m_targets;
};

class FileDropManagerBase
{
public:
    explicit FileDropManagerBase(FileDropRegistrator* registrator) : m_registrator(registrator) {}
    virtual ~FileDropManagerBase() = default;

    void RegisterTarget(FileDropTargetBase* target);
    void UnRegisterTarget(FileDropTargetBase* target);
    /// Offers the files to each accepting target until one handles them; always true.
    virtual bool onDropFiles(const wxArrayString& files);

private:
    FileDropRegistrator* m_registrator;
};

/// Collects one file-name object per file met into the caller's array (the caller owns them).
class DirLoader : public wxDirTraverser
{
public:
    explicit DirLoader(std::vector<wxFileName*>& files) : m_files(files) {}
    wxDirTraverseResult OnFile(const wxString& path) override;
    wxDirTraverseResult OnDir(const wxString& path) override;
    /// 1 when a was modified earlier than b, -1 when later, 0 when equal: sorts newest first.
    static int sortByModifycationTime(wxFileName** a, wxFileName** b);
    /// The newest file matching `pattern` directly in `folder`; empty when there is none.
    static wxString NewestFile(const wxString& folder, const wxString& pattern);

private:
    std::vector<wxFileName*>& m_files;
};
