#include "comm/packets/StoreMemory.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <system_error>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
// Regions taken when nothing was reserved: room for a few thousand frames.
constexpr size_t kRegionBytes = size_t(1) << 20;
} // namespace

size_t storememory::regionSize(size_t bytes)
{
    const size_t unit = bytes >= kHugePage ? kHugePage : static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + unit - 1) / unit * unit;
}

void* storememory::mapRegion(size_t bytes, bool pageIn)
{
    bytes = regionSize(bytes);
    void* base = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        throw std::bad_alloc();
    if (pageIn)
        storememory::pageIn(base, bytes);
    return base;
}

void storememory::pageIn(void* at, size_t bytes)
{
    if (!at || bytes == 0)
        return;
    // All the pages by one call: faulting them in one at a time while the log is read costs more than
    // reading it. Where the system refuses, pages come on first touch.
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(at) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(at) + bytes;
    ::madvise(reinterpret_cast<void*>(start), static_cast<size_t>(end - start), MADV_POPULATE_WRITE);
}

void storememory::unmapRegion(void* base, size_t bytes)
{
    if (base)
        ::munmap(base, bytes);
}

void PageInAhead::start(std::vector<std::pair<void*, size_t>> ranges)
{
    stop();
    m_stop = false;
    try
    {
        m_run = std::async(std::launch::async, [this, ranges = std::move(ranges)] {
            for (const auto& range : ranges)
            {
                if (m_stop.load(std::memory_order_relaxed))
                    return;
                storememory::pageIn(range.first, range.second);
            }
        });
    }
    catch (const std::system_error&)
    {
        // Pages come as they are first written.
    }
}

void PageInAhead::stop()
{
    if (!m_run.valid())
        return;
    m_stop = true;
    m_run.get();
}

void FrameArena::addRegion(size_t bytes, bool pageIn)
{
    bytes = storememory::regionSize(bytes);
    void* base = storememory::mapRegion(bytes, pageIn);
    m_regions.emplace_back(static_cast<unsigned char*>(base), bytes);
    m_used = 0;
}

unsigned char* FrameArena::room(size_t bytes)
{
    if (m_regions.empty() || m_regions.back().second - m_used < bytes)
        addRegion(std::max(bytes, kRegionBytes));
    return m_regions.back().first + m_used;
}

void FrameArena::reserve(size_t bytes, bool pageIn)
{
    if (!m_regions.empty() && m_regions.back().second - m_used >= bytes)
    {
        // A kept region far larger than needed would hold memory the log does not use.
        if (m_used != 0 || m_regions.back().second <= 2 * bytes + kRegionBytes)
            return;
    }
    if (!m_regions.empty() && m_used == 0)
    {
        storememory::unmapRegion(m_regions.back().first, m_regions.back().second);
        m_regions.pop_back();
    }
    addRegion(bytes, pageIn);
}

void FrameArena::recycle()
{
    if (m_regions.empty())
        return;
    size_t largest = 0;
    for (size_t i = 1; i < m_regions.size(); ++i)
        if (m_regions[i].second > m_regions[largest].second)
            largest = i;
    for (size_t i = 0; i < m_regions.size(); ++i)
        if (i != largest)
            storememory::unmapRegion(m_regions[i].first, m_regions[i].second);
    m_regions = {m_regions[largest]};
    m_used = 0;
}

void FrameArena::release()
{
    for (const auto& region : m_regions)
        storememory::unmapRegion(region.first, region.second);
    m_regions.clear();
    m_used = 0;
}

void PacketTable::addChunk()
{
    m_chunks.reserve(m_chunks.size() + 1);
    void* chunk = nullptr;
    if (!m_nextChunk.valid())
        chunk = storememory::mapRegion(kChunkBytes);
    else if (m_nextChunk.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        chunk = m_nextChunk.get();
    else
        // On a busy machine the thread paging in the next chunk may wait milliseconds for a processor, and
        // waiting for it here once per chunk cost a first open more than anything else it did. The packets
        // go into a chunk whose pages come as they are written; the other one is taken next time.
        chunk = storememory::mapRegion(kChunkBytes, false);
    m_chunks.push_back(static_cast<VEZAPacket*>(chunk));
    if (!m_pageAhead || m_nextChunk.valid())
        return;
    try
    {
        m_nextChunk = std::async(std::launch::async, [] { return storememory::mapRegion(kChunkBytes); });
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the next chunk is made when it is needed.
    }
}

void PacketTable::pageAhead(bool on)
{
    m_pageAhead = on;
    if (!on)
    {
        m_reserved.stop();
        releaseNext();
    }
}

void PacketTable::reserve(size_t packets)
{
    const size_t wanted = (packets + kMask) >> kShift;
    if (wanted <= m_chunks.size())
        return;
    m_reserved.stop();
    const size_t first = m_chunks.size();
    // One mapping for all of them (each chunk is handed back on its own all the same): a thread that maps
    // memory waits for every thread paging some in, and on a busy machine one of those may be without a
    // processor for milliseconds.
    static_assert(kHugePage % kChunkBytes == 0, "a region holds whole chunks");
    const size_t bytes = storememory::regionSize((wanted - first) * kChunkBytes);
    m_chunks.reserve(first + bytes / kChunkBytes);
    auto* const region = static_cast<unsigned char*>(storememory::mapRegion(bytes, false));
    for (size_t at = 0; at + kChunkBytes <= bytes; at += kChunkBytes)
        m_chunks.push_back(reinterpret_cast<VEZAPacket*>(region + at));
    if (!m_pageAhead)
        return;
    // The reserved chunks are filled whether they are paged in yet or not, as in addChunk().
    std::vector<std::pair<void*, size_t>> fresh;
    for (size_t i = first; i < m_chunks.size(); ++i)
        fresh.emplace_back(m_chunks[i], kChunkBytes);
    m_reserved.start(std::move(fresh));
}

void PacketTable::releaseNext()
{
    if (!m_nextChunk.valid())
        return;
    try
    {
        storememory::unmapRegion(m_nextChunk.get(), storememory::regionSize(kChunkBytes));
    }
    catch (const std::bad_alloc&)
    {
        // The chunk ahead was never made: there is nothing to hand back.
    }
}

void PacketTable::clear(bool keepChunks)
{
    for (size_t i = 0; i < m_size; ++i)
        (*this)[i].VEZAPacket::~VEZAPacket();
    m_size = 0;
    if (!keepChunks)
        trim();
}

void PacketTable::trim()
{
    m_reserved.stop();
    releaseNext();
    const size_t used = (m_size + kMask) >> kShift;
    while (m_chunks.size() > used)
    {
        storememory::unmapRegion(m_chunks.back(), storememory::regionSize(kChunkBytes));
        m_chunks.pop_back();
    }
}
