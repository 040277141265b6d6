// TaskBarHelper: progress shown on the task bar through an optional plug-in library, loaded at most once and
// only on a system whose task bar shows progress; without the plug-in every call does nothing.
#pragma once

class wxWindow;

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
