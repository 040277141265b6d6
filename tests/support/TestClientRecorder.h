// A minimal communication client for worker tests: it sends scripted requests, records every call the
// worker makes (in order, thread-safe) and ends after a given number of passes or received bytes.
#pragma once

#include "comm/link/CommunicationControllerClient.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class TestClientRecorder : public CommunicationControllerClient
{
public:
    /// Ends after `passes` passes (0: never on its own) or once `bytes` bytes came (0: not by bytes).
    explicit TestClientRecorder(int passes = 0, size_t bytes = 0) : m_passLimit(passes), m_byteLimit(bytes) {}

    /// Queues one request for a later write(); `length` may exceed what is given (an over-long write).
    void queueWrite(const std::vector<unsigned char>& bytes, int length = -1)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_script.push_back({bytes, length < 0 ? static_cast<int>(bytes.size()) : length});
    }

    bool startProcess() override
    {
        record("S");
        return true;
    }
    void write(unsigned char* buffer, int& length) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back("W");
        if (m_script.empty())
            return;
        const auto request = m_script.front();
        m_script.pop_front();
        std::memcpy(buffer, request.first.data(), std::min<size_t>(request.first.size(), MaxWriteLength));
        length = request.second;
    }
    void read(unsigned char* data, int length) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(length == 0 ? "R0" : "R1");
        if (length > 0)
            m_received.insert(m_received.end(), data, data + length);
        m_changed.notify_all();
    }
    bool isFinished() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back("I");
        ++m_passes;
        return (m_passLimit > 0 && m_passes >= m_passLimit) ||
               (m_byteLimit > 0 && m_received.size() >= m_byteLimit);
    }
    void finish() override { record("F"); }

    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    std::vector<unsigned char> received() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }
    size_t count(const std::string& call) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return static_cast<size_t>(std::count(m_calls.begin(), m_calls.end(), call));
    }

private:
    void record(const char* call)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(call);
        m_changed.notify_all();
    }

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::pair<std::vector<unsigned char>, int>> m_script;
    std::vector<std::string> m_calls;
    std::vector<unsigned char> m_received;
    int m_passes = 0;
    int m_passLimit;
    size_t m_byteLimit;
};
