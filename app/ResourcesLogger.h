// The resource usage log: once a second the main window samples the program's processor share and
// memory, and the samples reach a tab-separated text file of the logs folder in batches.
#pragma once
#include <wx/dynarray.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

class CpuUsageBase;

class ResourceUsage
{
public:
    ResourceUsage() = default;
    ResourceUsage(short cpu, uint32_t memory, int32_t timeStamp = 0)
        : m_cpu(cpu), m_memory(memory), m_timeStamp(timeStamp)
    {
    }
    virtual ~ResourceUsage() = default;

    /// Percent of the processor time since the previous sample.
    short m_cpu = 0;
    /// Working-set bytes.
    uint32_t m_memory = 0;
    /// Seconds since 1970 UTC; 0 until the logger stamps it.
    int32_t m_timeStamp = 0;
};

WX_DECLARE_OBJARRAY(ResourceUsage, ResourceUsageObjArray);

class ResourcesLogger
{
public:
    static constexpr const char* HEADER = "#TimeStamp\tCPU\tMemory\n";

    ResourcesLogger(const wxString& path, unsigned threshold);
    virtual ~ResourcesLogger() = default;

    /// Stamps an unstamped sample with the current time, keeps a copy and writes the batch once full.
    void AddEntry(ResourceUsage& sample);
    /// Appends the kept samples to the file (a new or empty file first gets the header) and forgets them,
    /// also when the file could not be opened.
    void WriteLog();

    size_t GetCount() const { return m_entries.GetCount(); }
    const wxString& GetPath() const { return m_path; }

private:
    ResourceUsageObjArray m_entries;
    wxString m_path;
    unsigned m_threshold;
};

class ResourcesLoggerHelper
{
public:
    ResourcesLoggerHelper() = delete;

    static constexpr unsigned BATCH = 10;

    /// Creates the one logger for `path`; a second call replaces it after writing what it kept.
    static void Init(const wxString& path);
    /// Does nothing before Init.
    static void AddEntry(ResourceUsage& sample);
    /// Writes what is kept (at the main window's close); does nothing before Init.
    static void WriteLog();
    static ResourcesLogger* GetLogger() { return m_logger.get(); }
    /// Forgets the logger without writing (tests).
    static void Reset();

private:
    static std::unique_ptr<ResourcesLogger> m_logger;
};

/// The main window's once-a-second tick: the first tick makes the processor sampler; a tick without a
/// previous measurement is skipped, every other one logs the share and the own working set.
class ResourcesSampler
{
public:
    ResourcesSampler();
    /// A sampler over another processor probe (tests); it is owned.
    explicit ResourcesSampler(std::unique_ptr<CpuUsageBase> cpu);
    virtual ~ResourcesSampler();

    /// True when a sample was logged.
    bool Tick();

private:
    std::unique_ptr<CpuUsageBase> m_cpu;
};
