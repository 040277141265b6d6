// Change counts of the containers whose readers keep addresses or look-ups made in them: a reader remembers
// the count it saw and looks again when the container's count differs. Every count is new to the process,
// so a container made where a destroyed one lay never shows a count remembered from that one.
#pragma once

#include <atomic>
#include <cstdint>

/// A count no earlier call in the process gave.
inline uint64_t nextChangeCount()
{
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}
