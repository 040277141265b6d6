/*
 * Turns kernel and system text files into memory figures, a summary of the machine and a processor
 * share. The probes copy a root folder under a lock, read a whole file into a string and pick
 * fields out of it; a file that cannot be opened reads as empty text, which they take as a missing
 * value. The roots are shared by the whole process, so a RootScope changes them for all threads.
 * CpuUsage keeps the counters of its previous sample and works on the differences, so its first
 * sample only sets a baseline.
 */
#include "common/SystemHelper.h"

#include "common/Logger.h"
#include "common/QuietWxLog.h"

#include <wx/dynlib.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <mutex>

namespace {
// Guards both roots below. ProcRoot and EtcRoot return copies, so the lock is not held while files
// are read.
std::mutex s_rootLock;
wxString s_procRoot = "/proc";
wxString s_etcRoot = "/etc";

// Kernel files are small and their size reads as 0, so they are read to their end in pieces.
// Their text is ASCII except for names, which are taken as ISO-8859-1 so no byte is lost.
wxString readSmallFile(const wxString& path)
{
    wxFFile file;
    {
        QuietWxLog quiet;
        if (!file.Open(path, "rb"))
            return wxString();
    }
    std::string bytes;
    char buffer[4096];
    for (;;)
    {
        size_t n = file.Read(buffer, sizeof buffer);
        bytes.append(buffer, n);
        // A short read marks the end. The cap is tested after the append, so a larger file is cut
        // after 257 pieces of 4096 bytes, 1052672 in all.
        if (n < sizeof buffer || bytes.size() > (1u << 20))
            break;
    }
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

// The value of "key: value" or "KEY=value" lines.
wxString fieldOf(const wxString& text, const wxString& key, wxUniChar separator)
{
    wxStringTokenizer lines(text, "\n");
    while (lines.HasMoreTokens())
    {
        wxString line = lines.GetNextToken();
        wxString name = line.BeforeFirst(separator);
        name.Trim();
        // BeforeFirst gives the whole line when the separator is absent, so the Find test keeps a
        // line holding just the key from matching. The first match wins: in cpuinfo, with its
        // block per processor, that is the first processor's.
        if (name == key && line.Find(separator) != wxNOT_FOUND)
            return line.AfterFirst(separator).Trim(false).Trim();
    }
    return wxString();
}

// Text that is not wholly a number, an empty one included, counts as 0.
uint64_t toU64(const wxString& text)
{
    unsigned long long v = 0;
    return text.ToULongLong(&v) ? v : 0;
}

uint64_t steadyMillis()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

wxString osReleaseValue(const wxString& key)
{
    wxString value = fieldOf(readSmallFile(wxSystemHelper::EtcRoot() + "/os-release"), key, '=');
    // Values may stand in matching quotes. The length test keeps a lone quote character, which is
    // both first and last, from passing as a pair.
    if (value.length() >= 2 && (value[0] == '"' || value[0] == '\'') && value.Last() == value[0])
        value = value.Mid(1, value.length() - 2);
    return value;
}
} // namespace

// Each scope puts back the roots it found, so nested scopes must end in the reverse order of their
// start.
wxSystemHelper::RootScope::RootScope(const wxString& procRoot, const wxString& etcRoot)
{
    std::lock_guard<std::mutex> lock(s_rootLock);
    m_procRoot = s_procRoot;
    m_etcRoot = s_etcRoot;
    s_procRoot = procRoot;
    s_etcRoot = etcRoot;
}

wxSystemHelper::RootScope::~RootScope()
{
    std::lock_guard<std::mutex> lock(s_rootLock);
    s_procRoot = m_procRoot;
    s_etcRoot = m_etcRoot;
}

wxString wxSystemHelper::ProcRoot()
{
    std::lock_guard<std::mutex> lock(s_rootLock);
    return s_procRoot;
}

wxString wxSystemHelper::EtcRoot()
{
    std::lock_guard<std::mutex> lock(s_rootLock);
    return s_etcRoot;
}

// The ids are also the keys that GetSystemSummary fills; 5, 6, 7 and 9 have a name here but get no
// value there.
wxString wxSystemHelper::GetSysPropString(int id)
{
    switch (id)
    {
    case 2:
        return "OsName";
    case 3:
        return "OsVer";
    case 4:
        return "OsManufacturer";
    case 5:
        return "Istalled";
    case 6:
        return "Uptime";
    case 7:
        return "SystemType";
    case 8:
        return "CPUInfo";
    case 9:
        return "Bios";
    case 10:
        return "TotalPhysicalMemory";
    case 11:
        return "AvailablePhysicalMemory";
    default:
        return "Unkown system property";
    }
}

wxString wxSystemHelper::WindowsEditionName(int major, int minor, unsigned int suiteMask)
{
    const wxString nbsp(wxUniChar(0x00A0));
    wxString edition = "unknown";
    if (major == 6)
    {
        if (minor == 1)
            edition = "7";
        else if (minor == 0)
            edition = "Server" + nbsp + "2008";
    }
    else if (major == 5)
    {
        if (minor == 2)
            edition = "Server" + nbsp + "2003 R2";
        else if (minor == 1)
            edition = wxString("XP ") + ((suiteMask & 0x0200) ? "Home Edition" : "Professional");
        else if (minor == 0)
            edition = "2000";
    }
    // A version not matched above keeps "unknown": 6.2 gives "Microsoft Windows unknown". The
    // suite mask matters for 5.1 alone.
    return "Microsoft Windows " + edition;
}

bool wxSystemHelper::GetPhysicalMemory(uint64_t& total, uint64_t& available)
{
    total = 0;
    available = 0;
    const wxString meminfo = readSmallFile(ProcRoot() + "/meminfo");
    // Values are in kB; MemAvailable counts reclaimable cache, which is what "available" means.
    const wxString totalText = fieldOf(meminfo, "MemTotal", ':').BeforeFirst(' ');
    const wxString availText = fieldOf(meminfo, "MemAvailable", ':').BeforeFirst(' ');
    // Checked before the conversion, since toU64 would turn a missing line into 0. "MemTotal:
    // 16384 kB" leaves "16384" here, which becomes 16777216 bytes.
    if (totalText.empty() || availText.empty())
        return false;
    total = toU64(totalText) * 1024;
    available = toU64(availText) * 1024;
    return total > 0;
}

void wxSystemHelper::GetSystemSummary(Int2StringHash& summary, wxString*)
{
    wxString name = osReleaseValue("PRETTY_NAME");
    if (name.empty())
        name = osReleaseValue("NAME");
    if (name.empty())
        name = "Linux";
    summary[2] = name;

    int major = 0, minor = 0, patch = 0;
    struct utsname uts;
    wxString release = readSmallFile(ProcRoot() + "/sys/kernel/osrelease").Trim();
    if (release.empty() && uname(&uts) == 0)
        release = wxString(uts.release, wxConvISO8859_1);
    // Stops at the first mismatch and leaves the remaining parts 0: "6.1.0-13-amd64" gives 6.1.0,
    // and "6.1-rc2" gives 6.1.0 as well.
    sscanf(release.ToAscii().data(), "%d.%d.%d", &major, &minor, &patch);
    summary[3] = wxString::Format("%i.%i.%i", major, minor, patch);

    wxString vendor = osReleaseValue("NAME");
    summary[4] = vendor.empty() ? wxString("Linux") : vendor;
    summary[8] = GetCPUInfo();

    uint64_t total = 0, available = 0;
    // The result can be ignored: when the figures cannot be read both stay 0 and the summary says
    // "0 MB". The shifts by 20 turn bytes into units of 1048576 bytes.
    GetPhysicalMemory(total, available);
    summary[10] = wxString::Format("%i MB", static_cast<int>(total >> 20));
    summary[11] = wxString::Format("%i MB", static_cast<int>(available >> 20));
}

wxString wxSystemHelper::GetCPUInfo()
{
    wxString text = wxString::Format("(%i) ", wxThread::GetCPUCount());

    typedef wxString (*GetCPUInfoFunction)();
    {
        QuietWxLog quiet;
        wxDynamicLibrary plugin;
        if (plugin.Load(wxDynamicLibrary::CanonicalizeName(wxGetTranslation("SystemInfo"))) &&
            plugin.HasSymbol("GetCPUInfo"))
        {
            // The cast is unchecked, so a plug-in must export GetCPUInfo with exactly the
            // signature of the typedef. `plugin` unloads the library at the end of this block,
            // after the returned string has been built.
            auto function = reinterpret_cast<GetCPUInfoFunction>(plugin.GetSymbol("GetCPUInfo"));
            if (function)
                return function();
        }
    }
    const wxString model = fieldOf(readSmallFile(ProcRoot() + "/cpuinfo"), "model name", ':');
    return text + model;
}

bool wxSystemHelper::GetMemoryInfo(unsigned long processId, ProcessMemoryCounters& counters)
{
    const wxString statm = readSmallFile(wxString::Format("%s/%lu/statm", ProcRoot(), processId));
    wxStringTokenizer fields(statm, " \n");
    if (!fields.HasMoreTokens())
        return false;
    const wxString size = fields.GetNextToken();
    if (!fields.HasMoreTokens())
        return false;
    const wxString resident = fields.GetNextToken();
    unsigned long long pages = 0, residentPages = 0;
    // Both numbers are parsed before `counters` is touched, so a failure leaves the caller's
    // values as they were.
    if (!size.ToULongLong(&pages) || !resident.ToULongLong(&residentPages))
        return false;
    const long pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t bytesPerPage = pageSize > 0 ? static_cast<uint64_t>(pageSize) : 4096;
    // statm counts in pages: with 4096-byte pages, "2500 600 ..." gives 10240000 bytes of virtual
    // size and 2457600 resident.
    counters.workingSetSize = residentPages * bytesPerPage;
    counters.virtualSize = pages * bytesPerPage;
    return true;
}

int wxSystemHelper::GetMemoryUsage(long processId)
{
    ProcessMemoryCounters counters;
    const unsigned long pid = processId > 0 ? static_cast<unsigned long>(processId) : wxGetProcessId();
    if (!GetMemoryInfo(pid, counters))
        return 0;
    return counters.workingSetSize > static_cast<uint64_t>(INT_MAX)
               ? INT_MAX
               : static_cast<int>(counters.workingSetSize);
}

void wxSystemHelper::LaunchDeviceManager()
{
    Logger::log(LOG_MESSAGE,
                "No device manager to open on this system; list serial ports under /dev instead");
}

CpuUsage::CpuUsage() : m_ticks(steadyMillis) {}

CpuUsage::CpuUsage(TickSource ticks) : m_ticks(std::move(ticks)) {}

// Both files count in clock ticks, so the ratio needs no conversion. The system values are set
// before the process line is checked; on false the caller must ignore all four.
bool CpuUsage::ReadTimes(uint64_t& systemKernel, uint64_t& systemUser, uint64_t& processKernel,
                         uint64_t& processUser)
{
    const wxString root = wxSystemHelper::ProcRoot();
    // First line of stat: "cpu  user nice system idle iowait irq softirq steal ..." in clock ticks.
    // As with the kernel time of other systems, idle counts as kernel time so that the sum is all
    // processor time that passed.
    const wxString cpuLine = readSmallFile(root + "/stat").BeforeFirst('\n');
    // With only blanks as delimiters the tokenizer skips empty tokens, so the two blanks after
    // "cpu" do no harm. That line sums all processors, unlike "cpu0" and the following ones.
    wxStringTokenizer cpu(cpuLine, " ");
    if (!cpu.HasMoreTokens() || cpu.GetNextToken() != "cpu")
        return false;
    // Columns that a kernel does not report stay 0. Reading stops after the eighth because the
    // guest times that follow are already contained in user and nice.
    uint64_t v[8] = {0};
    for (int i = 0; i < 8 && cpu.HasMoreTokens(); ++i)
        v[i] = toU64(cpu.GetNextToken());
    systemUser = v[0] + v[1];
    systemKernel = v[2] + v[3] + v[4] + v[5] + v[6] + v[7];

    // Own process: the command name in parentheses may hold blanks, so fields count from the last ")".
    const wxString self = readSmallFile(root + "/self/stat");
    const int close = self.Find(')', true);
    if (close == wxNOT_FOUND)
        return false;
    wxStringTokenizer fields(self.Mid(close + 1), " ");
    wxArrayString f;
    // The first token after ")" is field 3, so token i is field i + 3: fields 14 and 15 are f[11]
    // and f[12], and 13 tokens are enough.
    while (fields.HasMoreTokens() && f.GetCount() < 13)
        f.Add(fields.GetNextToken());
    if (f.GetCount() < 13)
        return false;
    // After ")": state(3) ... utime is field 14 and stime field 15 of the whole line.
    processUser = toU64(f[11]);
    processKernel = toU64(f[12]);
    return systemUser + systemKernel > 0;
}

// The share is of all processors together: one thread that keeps one of four processors busy reads
// as about 25.
short CpuUsage::GetUsage()
{
    short result = m_usage;
    // The counter works as a lock that nobody waits for: only the caller that raises it from 0 to
    // 1 may touch the plain m_prev fields, m_lastTick and m_sampled. Others return the atomic
    // m_usage.
    if (++m_runCount == 1)
    {
        const uint64_t now = m_ticks();
        // m_sampled lets the first sample through even when the clock starts near 0, where the
        // distance to m_lastTick would be too short.
        if (!m_sampled || now - m_lastTick > 80)
        {
            uint64_t sk = 0, su = 0, pk = 0, pu = 0;
            // A failed read changes nothing, not even m_lastTick, so the next call tries again at
            // once.
            if (ReadTimes(sk, su, pk, pu))
            {
                // Counters that went backwards (a restarted namespace, a rewritten fake) give no sample.
                const bool forward = sk >= m_prevSystemKernel && su >= m_prevSystemUser &&
                                     pk >= m_prevProcessKernel && pu >= m_prevProcessUser;
                if (m_sampled && forward)
                {
                    const uint64_t system = (sk - m_prevSystemKernel) + (su - m_prevSystemUser);
                    const uint64_t process = (pk - m_prevProcessKernel) + (pu - m_prevProcessUser);
                    // Without elapsed ticks there is nothing to divide by, and the previous
                    // percentage stays.
                    if (system != 0)
                    {
                        double share = 100.0 * static_cast<double>(process) / static_cast<double>(system);
                        // The fraction is dropped: 40 process ticks in 300 system ticks give 13.
                        // The two files are read one after the other, so the process can appear to
                        // have used more than passed; hence the limit.
                        m_usage = static_cast<short>(share > 100.0 ? 100.0 : share);
                    }
                }
                // The baseline moves on even when the counters went backwards, so the next sample
                // is measured from the new values.
                m_prevSystemKernel = sk;
                m_prevSystemUser = su;
                m_prevProcessKernel = pk;
                m_prevProcessUser = pu;
                m_lastTick = now;
                m_sampled = true;
                result = m_usage;
            }
        }
    }
    // Must be reached on every path: a count left above 0 would end sampling for good.
    --m_runCount;
    return result;
}
