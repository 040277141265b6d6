// The user-visible message log as a static sink: headless code hands catalogue messages to it, the
// window that shows them is installed at start-up, and what arrives before that window waits in a queue.
#pragma once

#include "common/QuorMessage.h"

#include <cstddef>

/// How much room one line takes in the log window (1 = one line).
using UserLogLineSize = int;
/// Whether the log window comes to the front for the line (1 = yes).
using ShowPolicy = int;

class UserLogSinkIF
{
public:
    virtual ~UserLogSinkIF() = default;
    virtual void vLog(const QuorMessage& message, UserLogLineSize lineSize, ShowPolicy policy) = 0;
};

class UserLog
{
public:
    UserLog() = delete;

    /// Most messages kept while no window is installed; beyond it the oldest are dropped (and counted).
    static constexpr size_t MaxQueued = 1000;

    /// Shows the message in the installed window, or queues it until one is installed.
    static void vLog(const QuorMessage& message, UserLogLineSize lineSize, ShowPolicy policy);

    /// Installs the window's sink (not owned; null uninstalls) and hands it the queued messages in order.
    static void install(UserLogSinkIF* sink);
    static size_t queuedCount();
    /// Messages dropped from a full queue since the start.
    static size_t droppedCount();

    /// Installs a sink for the life of this object, with an empty queue, and restores both afterwards.
    class Scoped
    {
    public:
        explicit Scoped(UserLogSinkIF* sink);
        ~Scoped();
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        struct Saved;
        Saved* m_saved;
    };
};
