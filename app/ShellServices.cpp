#include "app/ShellServices.h"

#include "common/DirHelper.h"
#include "common/SystemHelper.h"
#include "common/Version.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/app.h>
#include <wx/confbase.h>
#include <wx/datetime.h>
#include <wx/display.h>
#include <wx/dynlib.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/longlong.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {
wxStopWatch& loadClock()
{
    static wxStopWatch clock;
    return clock;
}
// Starts the clock when the module loads.
const bool clockStarted = (loadClock(), true);

std::function<long long()>& runningTimeSource()
{
    static std::function<long long()> source;
    return source;
}

wxString buildDate()
{
    const wxString text = __DATE__; // "Mmm dd yyyy"
    wxDateTime date;
    wxString::const_iterator end;
    if (!date.ParseFormat(text, "%b %d %Y", &end))
        return text;
    return date.Format("%Y-%m-%d");
}
} // namespace

void SystemInfoPacker::SetRunningTimeSource(std::function<long long()> source)
{
    runningTimeSource() = std::move(source);
}

long long SystemInfoPacker::GetRunningTimeMs()
{
    return runningTimeSource() ? runningTimeSource()() : loadClock().TimeInMicro().GetValue() / 1000;
}

void SystemInfoPacker::GetPack(wxConfigBase& config)
{
    (void)clockStarted;
    const wxDateTime now = wxDateTime::Now();
    const long long ticks = now.GetTicks();
    config.SetPath("/");
    config.Write("Created", now.Format("%Y-%m-%d %H:%M:%S"));
    config.Write("CreatedRaw",
                 ticks < std::numeric_limits<int32_t>::min() || ticks > std::numeric_limits<int32_t>::max()
                     ? -1L
                     : static_cast<long>(ticks));

    config.SetPath("/QuorDesk");
    const FirmwareVersion version(QuorVersion::Text);
    config.Write("Version",
                 wxString::Format("%u.%u.%u", version.getMajor(), version.getMinor(), version.getPatch()));
    config.Write("Date", buildDate());
    const int memory = wxSystemHelper::GetMemoryUsage(0);
    config.Write("CurrentMemoryUsage", memory > 0
                                           ? wxFileName::GetHumanReadableSize(wxULongLong(memory), "", 1)
                                           : _("Not available"));
    config.Write("CurrentMemoryUsageRaw", static_cast<long>(memory));
    const long long running = GetRunningTimeMs();
    config.Write("RunningTime", wxTimeSpan::Milliseconds(running).Format());
    config.Write("RunningTimeRawMs", static_cast<long>(running));

    config.SetPath("/System");
    Int2StringHash summary;
    wxSystemHelper::GetSystemSummary(summary);
    std::vector<int> ids;
    for (const auto& item : summary)
        ids.push_back(item.first);
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
        config.Write(wxSystemHelper::GetSysPropString(id), summary[id]);
    const wxRect screen = wxDisplay(0u).GetGeometry();
    config.Write("ScreenResolutionWidth", screen.GetWidth());
    config.Write("ScreenResolutionHeight", screen.GetHeight());
    config.SetPath("/");
}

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
    delete m_taskBar;
    m_taskBar = nullptr;
    return true;
}

const wxUniChar SVNHelper::m_separ = wxFileName::GetPathSeparators()[0];

bool SVNHelper::HasSVNSubDir(const wxString& folder)
{
    return wxDirExists(folder + m_separ + ".svn");
}

bool SVNHelper::IsQuorDesk_SVNVersioned()
{
    return HasSVNSubDir(DirHelper::GetPath(DH_PROGRAM, true));
}

bool SVNHelper::IsFileVersioned(const wxString& file)
{
    const wxFileName name(file);
    const wxString folder = name.GetPath();
    if (!HasSVNSubDir(folder))
        return false;
    return wxFileExists(folder + m_separ + ".svn" + m_separ + "text-base" + m_separ + name.GetFullName() +
                        ".svn-base");
}
