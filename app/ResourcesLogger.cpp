/*
 * Gathers processor and memory samples and appends them to a text file in batches. Tick takes one
 * sample and passes it through the static helper to the single logger, which stamps it, keeps a
 * copy and writes once the threshold is reached. Before ResourcesLoggerHelper::Init a sample is
 * dropped, though Tick still returns true. No destructor writes, so samples still kept at the end
 * are lost unless WriteLog is called.
 */
#include "app/ResourcesLogger.h"

#include "common/SystemHelper.h"

#include <wx/arrimpl.cpp>
#include <wx/datetime.h>
#include <wx/filename.h>

#include <cstdio>
#include <limits>

// Needs the complete ResourceUsage class and wx/arrimpl.cpp before it, as it generates the code
// that copies and deletes the elements.
WX_DEFINE_OBJARRAY(ResourceUsageObjArray);

std::unique_ptr<ResourcesLogger> ResourcesLoggerHelper::m_logger;

ResourcesLogger::ResourcesLogger(const wxString& path, unsigned threshold)
    : m_path(path), m_threshold(threshold)
{
}

void ResourcesLogger::AddEntry(ResourceUsage& sample)
{
    if (sample.m_timeStamp == 0)
    {
        // A time outside int32_t, reached in January 2038, is stored as -1 instead of wrapping
        // round; 0 would read as not yet stamped.
        const long long now = wxDateTime::Now().GetTicks();
        sample.m_timeStamp =
            now < std::numeric_limits<int32_t>::min() || now > std::numeric_limits<int32_t>::max()
                ? -1
                : static_cast<int32_t>(now);
    }
    m_entries.Add(sample);
    if (m_entries.GetCount() >= m_threshold)
        WriteLog();
}

void ResourcesLogger::WriteLog()
{
    // Has to be found out before fopen, because mode "a+" creates a missing file.
    const bool fresh = !wxFileName::FileExists(m_path) || wxFileName::GetSize(m_path) == 0;
    if (FILE* file = std::fopen(m_path.fn_str(), "a+"))
    {
        if (fresh)
            std::fputs(HEADER, file);
        for (size_t i = 0; i < m_entries.GetCount(); ++i)
        {
            const ResourceUsage& s = m_entries[i];
            std::fprintf(file, "%i\t%i\t%i\n", static_cast<int>(s.m_timeStamp), static_cast<int>(s.m_cpu),
                         static_cast<int>(s.m_memory));
        }
        std::fclose(file);
    }
    m_entries.Clear();
}

void ResourcesLoggerHelper::Init(const wxString& path)
{
    if (m_logger)
        m_logger->WriteLog();
    m_logger = std::make_unique<ResourcesLogger>(path, BATCH);
}

void ResourcesLoggerHelper::AddEntry(ResourceUsage& sample)
{
    if (m_logger)
        m_logger->AddEntry(sample);
}

void ResourcesLoggerHelper::WriteLog()
{
    if (m_logger)
        m_logger->WriteLog();
}

void ResourcesLoggerHelper::Reset()
{
    m_logger.reset();
}

ResourcesSampler::ResourcesSampler() = default;

ResourcesSampler::ResourcesSampler(std::unique_ptr<CpuUsageBase> cpu) : m_cpu(std::move(cpu)) {}

ResourcesSampler::~ResourcesSampler() = default;

bool ResourcesSampler::Tick()
{
    if (!m_cpu)
        m_cpu = std::make_unique<CpuUsage>();
    const short usage = m_cpu->GetUsage();
    // A negative share means there is no measurement to log in this tick.
    if (usage < 0)
        return false;
    // The time stamp 0 leaves the stamping to AddEntry.
    ResourceUsage sample(usage, static_cast<uint32_t>(wxSystemHelper::GetMemoryUsage(0)), 0);
    ResourcesLoggerHelper::AddEntry(sample);
    return true;
}
