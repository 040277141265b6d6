// Probes of the machine the program runs on: the system summary of error reports, process memory,
// and the processor share of the own process (CpuUsage), read from /proc and /etc/os-release.
#pragma once

#include "common/Containers.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>

/// Memory counters of one process, in bytes.
struct ProcessMemoryCounters
{
    uint64_t workingSetSize = 0;
    uint64_t virtualSize = 0;
};

class wxSystemHelper
{
public:
    /// The name of a system property id ("OsName", "CPUInfo", ...); "Unkown system property" otherwise.
    static wxString GetSysPropString(int id);
    /// Fills the ids 2, 3, 4, 8, 10 and 11 of `summary`, replacing what they held; `raw` is not used.
    static void GetSystemSummary(Int2StringHash& summary, wxString* raw = nullptr);
    /// "(<processor count>) " followed by the processor's description, from the optional "SystemInfo"
    /// plug-in when one is installed, else from cpuinfo.
    static wxString GetCPUInfo();
    /// Resident memory of the process in bytes (0 or less: the own process); 0 when it cannot be read.
    /// Saturates at INT_MAX.
    static int GetMemoryUsage(long processId);
    /// Reads the counters of a process; false when it does not exist or cannot be read.
    static bool GetMemoryInfo(unsigned long processId, ProcessMemoryCounters& counters);
    /// The device manager has no counterpart here: the request is logged and nothing else happens.
    static void LaunchDeviceManager();

    /// "Microsoft Windows " and the edition that a Windows version record names; reports sent from
    /// older installations still carry it.
    static wxString WindowsEditionName(int major, int minor, unsigned int suiteMask);
    /// Total and available physical memory in bytes; false (and both 0) when they cannot be read.
    static bool GetPhysicalMemory(uint64_t& total, uint64_t& available);

    /// Where the probes find the kernel's process tree and the system's configuration files; tests
    /// point them at a fake tree. Restores the previous roots when it ends.
    class RootScope
    {
    public:
        RootScope(const wxString& procRoot, const wxString& etcRoot);
        ~RootScope();
        RootScope(const RootScope&) = delete;
        RootScope& operator=(const RootScope&) = delete;

    private:
        wxString m_procRoot;
        wxString m_etcRoot;
    };
    static wxString ProcRoot();
    static wxString EtcRoot();
};

/// The share of processor time used by the own process.
class CpuUsageBase
{
public:
    virtual ~CpuUsageBase() = default;
    virtual short GetUsage() = 0;
};

class CpuUsage : public CpuUsageBase
{
public:
    /// Milliseconds of a monotonic clock.
    using TickSource = std::function<uint64_t()>;

    CpuUsage();
    /// A sampler on another clock (tests).
    explicit CpuUsage(TickSource ticks);

    /// Percent of all processor time that the own process used between the last two samples; -1 until
    /// two samples exist. Samples at most every 80 ms; concurrent callers get the stored value.
    short GetUsage() override;

private:
    bool ReadTimes(uint64_t& systemKernel, uint64_t& systemUser, uint64_t& processKernel,
                   uint64_t& processUser);

    uint64_t m_prevSystemKernel = 0;
    uint64_t m_prevSystemUser = 0;
    uint64_t m_prevProcessKernel = 0;
    uint64_t m_prevProcessUser = 0;
    std::atomic<short> m_usage{-1};
    uint64_t m_lastTick = 0;
    bool m_sampled = false;
    std::atomic<int> m_runCount{0};
    TickSource m_ticks;
};
