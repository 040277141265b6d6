// Loads the machine as a tuner's laptop is loaded (a browser, a video call, a second tool): busy threads,
// twice as many as the machine has processors by default, spinning over a little memory until the
// object goes. For tests and benchmarks whose claim is that a loaded host changes nothing.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class BusyMachine
{
public:
    /// `threads` 0: twice the processors.
    explicit BusyMachine(unsigned threads = 0)
    {
        if (threads == 0)
            threads = 2 * std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this, i] { spin(i); });
    }
    ~BusyMachine()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

    unsigned threads() const { return static_cast<unsigned>(m_threads.size()); }

private:
    void spin(unsigned seed)
    {
        // A few kilobytes each, walked over and over: work for the processor and its caches.
        std::vector<uint32_t> work(4096, seed);
        uint32_t x = seed * 2654435761u + 1;
        while (!m_stop.load(std::memory_order_relaxed))
            for (size_t i = 0; i < work.size(); ++i)
            {
                x = x * 1664525u + 1013904223u;
                work[i] += x;
            }
        m_sink += work[x % work.size()];
    }

    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_sink{0};
    std::vector<std::thread> m_threads;
};
