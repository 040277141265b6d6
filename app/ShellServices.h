// Small services of the shell: the system information of error reports, task-bar progress through an
// optional plug-in library, and whether the program folder is a Subversion working copy.
#pragma once
#include <wx/string.h>

#include <functional>

class wxConfigBase;
class wxWindow;

class SystemInfoPacker
{
public:
    SystemInfoPacker() = delete;

    /// Creation time, program version, memory, running time, system summary and display size.
    static void GetPack(wxConfigBase& config);
    /// Where the running time comes from (the application object); by default the time since this
    /// module was loaded.
    static void SetRunningTimeSource(std::function<long long()> source);
    static long long GetRunningTimeMs();
};

/// What the task-bar plug-in implements.
class TaskBarBase
{
public:
    virtual ~TaskBarBase() = default;
    virtual void SetState(long state, wxWindow* window) = 0;
    virtual void SetValue(long completed, long total, wxWindow* window) = 0;
    virtual void DoInit(wxWindow* window) = 0;

    void Init(wxWindow* window)
    {
        m_window = window;
        DoInit(window);
    }

protected:
    wxWindow* m_window = nullptr;
};

class TaskBarHelper
{
public:
    TaskBarHelper() = delete;

    /// True when a plug-in object exists.
    static bool Init();
    /// The plug-in, loaded at most once and only on a system that has the task-bar progress.
    static TaskBarBase* GetTaskBar();
    static void SetState(long state, wxWindow* window);
    static void SetValue(long completed, long total, wxWindow* window);
    /// Deletes the plug-in object; it is not loaded again. Always true.
    static bool UnInit();

    /// Whether a system of this kind and version shows task-bar progress.
    static bool SystemQualifies(bool windows, int major, int minor);
    static int GetLoadAttempts() { return m_tryToLoad; }

private:
    static TaskBarBase* m_taskBar;
    static int m_tryToLoad;
};

class SVNHelper
{
public:
    SVNHelper() = delete;

    static bool HasSVNSubDir(const wxString& folder);
    static bool IsQuorDesk_SVNVersioned();
    /// Whether the file has a pristine copy in its folder's ".svn" folder.
    static bool IsFileVersioned(const wxString& file);

private:
    static const wxUniChar m_separ;
};
