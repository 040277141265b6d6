// LogStore: the packets one history and all its copies share, with the one lock that orders writers
// (append, load, empty) against readers (the replay, jobs, queries).
#pragma once
#include "comm/packets/QUORLogBuffer.h"
#include "loghistory/SessionArchive.h"

#include <atomic>
#include <shared_mutex>

struct LogStore
{
    QUORLogBuffer buffer;
    /// Exclusive for append, load and empty; shared for every read, per record or small batch, and never
    /// held across a sleep, a post or an observer call.
    mutable std::shared_mutex lock;
    /// Bumped by load and empty: a reader that sees it change stops, its positions mean nothing now.
    std::atomic<unsigned> generation{0};
    /// Online: the records of the session that memory no longer holds and the log files that have them;
    /// under the lock as the packets are.
    SessionArchive archive;
};
