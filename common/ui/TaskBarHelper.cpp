/*
 * Keeps one plug-in object in static state shared by all callers. Init and GetTaskBar try to load
 * it; SetState and SetValue just forward to an object that already exists, so calls made before
 * the load are dropped.
 */
#include "common/ui/TaskBarHelper.h"

#include <wx/app.h>
#include <wx/dynlib.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/window.h>

TaskBarBase* TaskBarHelper::m_taskBar = nullptr;
int TaskBarHelper::m_tryToLoad = 0;

bool TaskBarHelper::SystemQualifies(bool windows, int major, int minor)
{
    return windows && major > 5 && minor > 0;
}

bool TaskBarHelper::Init()
{
    return GetTaskBar() != nullptr;
}

TaskBarBase* TaskBarHelper::GetTaskBar()
{
    int major = 0, minor = 0;
    const bool windows = (wxGetOsVersion(&major, &minor) & wxOS_WINDOWS) != 0;
    if (!SystemQualifies(windows, major, minor))
        return m_taskBar;
    if (m_taskBar)
        return m_taskBar;
    // An attempt counts whether it worked or not, so after a failed load or an UnInit the answer
    // stays null.
    if (m_tryToLoad > 0)
        return nullptr;

    const wxString path = wxGetCwd() + "/" + wxDynamicLibrary::CanonicalizeName("Win7TaskBar");
    wxDynamicLibrary library(path, wxDL_NOW | wxDL_QUIET);
    if (library.IsLoaded())
    {
        using Creator = TaskBarBase* (*)();
        if (void* symbol = library.GetSymbol("CreateTaskBar"))
        {
            // The object's code lives in the library: it stays loaded for the rest of the process.
            library.Detach();
            m_taskBar = reinterpret_cast<Creator>(symbol)();
            if (m_taskBar)
                m_taskBar->Init(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        }
    }
    ++m_tryToLoad;
    return m_taskBar;
}

void TaskBarHelper::SetState(long state, wxWindow* window)
{
    if (m_taskBar)
        m_taskBar->SetState(state, window);
}

void TaskBarHelper::SetValue(long completed, long total, wxWindow* window)
{
    if (m_taskBar)
        m_taskBar->SetValue(completed, total, window);
}

bool TaskBarHelper::UnInit()
{
    // The destructor runs code of the library, which therefore has to be loaded still; a second
    // call deletes null, which does nothing.
    delete m_taskBar;
    m_taskBar = nullptr;
    return true;
}
