// Silences the window library's log for a scope, where that costs nothing that stays behind.
#pragma once

#include <wx/log.h>
#include <wx/thread.h>

#include <optional>

/// The window library's log silenced for the scope on its main thread and its own threads. On any other
/// thread (the workers of ProcessBase, whose threads the library did not make) silencing would have it keep
/// about 1.5 KB of log state for that thread until the program ends, since it frees that state only for
/// threads of its own: there the scope does nothing, and what the library does log there waits for the
/// main thread's target, the program log.
class QuietWxLog
{
public:
    QuietWxLog()
    {
        if (wxThread::IsMain() || wxThread::This())
            m_quiet.emplace();
    }
    QuietWxLog(const QuietWxLog&) = delete;
    QuietWxLog& operator=(const QuietWxLog&) = delete;

private:
    std::optional<wxLogNull> m_quiet;
};
