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
    config.Write("Date", QuorVersion::BuildDate);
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
