// Feeds arbitrary bytes to the readers of the machine's /proc files and "os-release", through a fake root:
// the input holds os-release, meminfo, cpuinfo, stat, self/stat, <pid>/statm and sys/kernel/osrelease one
// after another, each ended by a line "=====".
#include "common/Logger.h"
#include "common/SystemHelper.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>

namespace {
wxString g_root;
const char* const kFiles[] = {"etc/os-release",
                              "proc/meminfo",
                              "proc/cpuinfo",
                              "proc/stat",
                              "proc/self/stat",
                              "proc/42/statm",
                              "proc/sys/kernel/osrelease"};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_root = fuzzfiles::folder("proc");
    for (const char* sub : {"/etc", "/proc/self", "/proc/42", "/proc/sys/kernel"})
        wxFileName::Mkdir(g_root + sub, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    static wxSystemHelper::RootScope roots(g_root + "/proc", g_root + "/etc");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, std::size(kFiles));
    for (size_t i = 0; i < parts.size(); ++i)
        fuzzfiles::put(g_root + "/" + kFiles[i], parts[i]);

    Int2StringHash summary;
    wxSystemHelper::GetSystemSummary(summary);
    wxSystemHelper::GetCPUInfo();
    wxSystemHelper::GetMemoryUsage(42);
    ProcessMemoryCounters counters;
    wxSystemHelper::GetMemoryInfo(42, counters);
    uint64_t total = 0, available = 0;
    wxSystemHelper::GetPhysicalMemory(total, available);

    // Two samples a clock step apart: the share is computed from what the same files hold.
    uint64_t now = 0;
    CpuUsage usage([&now] { return now += 1000; });
    usage.GetUsage();
    const short share = usage.GetUsage();
    if (share < -1 || share > 100)
        abort();
    return 0;
}
