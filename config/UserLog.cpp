// The message queue is shared by every thread that reports; the sink is called outside the lock so that
// a sink may log again.
#include "config/UserLog.h"

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace userlog_detail {
struct UserLogEntry
{
    QuorMessage message;
    UserLogLineSize lineSize;
    ShowPolicy policy;
};
} // namespace userlog_detail

using userlog_detail::UserLogEntry;

namespace {

std::mutex s_userLogLock;
UserLogSinkIF* s_userLogSink = nullptr;
std::deque<UserLogEntry> s_userLogQueue;
size_t s_userLogDropped = 0;
} // namespace

struct UserLog::Scoped::Saved
{
    UserLogSinkIF* sink;
    std::deque<UserLogEntry> queue;
};

void UserLog::vLog(const QuorMessage& message, UserLogLineSize lineSize, ShowPolicy policy)
{
    UserLogSinkIF* sink;
    {
        std::lock_guard<std::mutex> lock(s_userLogLock);
        sink = s_userLogSink;
        if (!sink)
        {
            if (s_userLogQueue.size() >= MaxQueued)
            {
                s_userLogQueue.pop_front();
                ++s_userLogDropped;
            }
            s_userLogQueue.push_back(UserLogEntry{message, lineSize, policy});
            return;
        }
    }
    sink->vLog(message, lineSize, policy);
}

void UserLog::install(UserLogSinkIF* sink)
{
    std::deque<UserLogEntry> waiting;
    {
        std::lock_guard<std::mutex> lock(s_userLogLock);
        s_userLogSink = sink;
        if (sink)
            waiting.swap(s_userLogQueue);
    }
    for (const UserLogEntry& e : waiting)
        sink->vLog(e.message, e.lineSize, e.policy);
}

size_t UserLog::queuedCount()
{
    std::lock_guard<std::mutex> lock(s_userLogLock);
    return s_userLogQueue.size();
}

size_t UserLog::droppedCount()
{
    std::lock_guard<std::mutex> lock(s_userLogLock);
    return s_userLogDropped;
}

UserLog::Scoped::Scoped(UserLogSinkIF* sink) : m_saved(new Saved)
{
    std::lock_guard<std::mutex> lock(s_userLogLock);
    m_saved->sink = s_userLogSink;
    m_saved->queue.swap(s_userLogQueue);
    s_userLogSink = sink;
}

UserLog::Scoped::~Scoped()
{
    {
        std::lock_guard<std::mutex> lock(s_userLogLock);
        s_userLogSink = m_saved->sink;
        s_userLogQueue.swap(m_saved->queue);
    }
    delete m_saved;
}
