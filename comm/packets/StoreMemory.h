// Memory of the packet store: the bytes of a loaded log's frames and the packets over them, each in a
// few large regions taken from the system already paged in, handed back whole when the log goes.
#pragma once
#include <atomic>
#include <cstddef>
#include <future>
#include <utility>
#include <vector>

#include "comm/packets/VEZAPacket.h"

namespace storememory {
/// What a region asked for `bytes` holds: whole pages (large ones for large regions).
size_t regionSize(size_t bytes);
/// A region of regionSize(`bytes`) zeroed bytes, paged in where the system can unless `pageIn` is false;
/// throws std::bad_alloc when there is no memory.
void* mapRegion(size_t bytes, bool pageIn = true);
/// Pages in the private memory of `bytes` at `at` (the pages it touches) in one call, where the system
/// can: cheaper than a fault per page as the bytes are first written.
void pageIn(void* at, size_t bytes);
/// Hands back `bytes` mapped at `base` (regionSize(n) for a region mapRegion(n) gave).
void unmapRegion(void* base, size_t bytes);
} // namespace storememory

/// Pages in ranges of memory on a thread of its own, in the order given, while their owner writes them:
/// the owner never waits for it (a page it reaches first is faulted in as it is written, and the thread
/// then finds it there).
class PageInAhead
{
public:
    PageInAhead() = default;
    ~PageInAhead() { stop(); }
    PageInAhead(const PageInAhead&) = delete;
    PageInAhead& operator=(const PageInAhead&) = delete;

    /// Starts on `ranges` (a run still going is stopped first); without a thread to spare, nothing is
    /// paged in ahead.
    void start(std::vector<std::pair<void*, size_t>> ranges);
    /// Stops at the next range and waits for the thread: before any of the memory is handed back.
    void stop();

private:
    std::future<void> m_run;
    std::atomic<bool> m_stop{false};
};

/// Bytes in a row taken from large regions; what was taken stays put until the arena is emptied.
class FrameArena
{
public:
    FrameArena() = default;
    ~FrameArena() { release(); }
    FrameArena(const FrameArena&) = delete;
    FrameArena& operator=(const FrameArena&) = delete;

    /// At least `bytes` free bytes in a row (a new region when the current one has not that many left).
    unsigned char* room(size_t bytes);
    /// The first `bytes` of the last room are taken.
    void use(size_t bytes) { m_used += bytes; }
    unsigned char* take(size_t bytes)
    {
        unsigned char* at = room(bytes);
        use(bytes);
        return at;
    }
    /// Makes the next `bytes` come from one region: the one recycle() kept when it fits. A new region is
    /// paged in unless `pageIn` is false (its user pages in the parts it writes, see storememory::pageIn).
    void reserve(size_t bytes, bool pageIn = true);
    /// Forgets what was taken, keeping the largest region (paged in already) for the next log.
    void recycle();
    /// Hands every region back to the system.
    void release();
    size_t regionCount() const { return m_regions.size(); }

private:
    void addRegion(size_t bytes, bool pageIn = true);

    std::vector<std::pair<unsigned char*, size_t>> m_regions;
    size_t m_used = 0; // bytes taken of the last region
};

/// Packets at stable addresses, in chunks of many: adding one moves none and allocates only when a
/// chunk is full.
class PacketTable
{
public:
    PacketTable() = default;
    ~PacketTable() { clear(false); }
    PacketTable(const PacketTable&) = delete;
    PacketTable& operator=(const PacketTable&) = delete;

    size_t size() const { return m_size; }
    VEZAPacket& operator[](size_t i) { return m_chunks[i >> kShift][i & kMask]; }
    template <class... Args> void emplace_back(Args&&... args)
    {
        if ((m_size >> kShift) == m_chunks.size())
            addChunk();
        new (&m_chunks[m_size >> kShift][m_size & kMask]) VEZAPacket(std::forward<Args>(args)...);
        ++m_size;
    }
    VEZAPacket& back() { return (*this)[m_size - 1]; }
    /// Ends the last packet.
    void pop_back() { (*this)[--m_size].VEZAPacket::~VEZAPacket(); }
    /// Ends every packet; `keepChunks` keeps their memory for the next ones.
    void clear(bool keepChunks);
    /// Hands back the chunks no packet uses (the one paged in ahead too).
    void trim();
    /// While on (packets added in a run, a log loaded), the chunk after the newest one is mapped and
    /// paged in on another thread meanwhile (taken once it is ready, a chunk paged in as it fills till
    /// then); off hands it back.
    void pageAhead(bool on);
    /// Maps the chunks for `packets` in all at once. While pageAhead is on, another thread pages them in
    /// in the order they fill; a packet added meanwhile never waits for it.
    void reserve(size_t packets);

private:
    static constexpr size_t kShift = 15;
    static constexpr size_t kMask = (size_t(1) << kShift) - 1;
    static constexpr size_t kChunkBytes = sizeof(VEZAPacket) << kShift;
    void addChunk();
    void releaseNext();

    std::vector<VEZAPacket*> m_chunks;
    size_t m_size = 0;
    bool m_pageAhead = false;
    std::future<void*> m_nextChunk;
    // Pages in the chunks reserve() mapped.
    PageInAhead m_reserved;
};
