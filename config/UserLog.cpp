// The queue and the registered window are shared by every thread that reports; the window is called
// outside the lock so that it may log again.
#include "config/UserLog.h"

#include "common/Logger.h"
#include "common/StringHelper.h"

#include <deque>
#include <mutex>
#include <utility>

namespace userlog_detail {
struct UserLogEntry
{
    QuorMessage message;
    UserLogLineSize size;
    ShowPolicy policy;
};
} // namespace userlog_detail

using userlog_detail::UserLogEntry;

namespace {

std::mutex s_userLogLock;
UserLogSinkIF* s_userLogWindow = nullptr;
UserLogLineSize s_userLogDefSize = UL_SIZE_M;
std::deque<UserLogEntry> s_userLogQueue;
size_t s_userLogDropped = 0;

// The registered window with UL_SIZE_DEFAULT resolved, or null.
UserLogSinkIF* windowFor(UserLogLineSize& size)
{
    std::lock_guard<std::mutex> lock(s_userLogLock);
    if (size == UL_SIZE_DEFAULT)
        size = s_userLogDefSize;
    return s_userLogWindow;
}

UserLogSinkIF* window()
{
    std::lock_guard<std::mutex> lock(s_userLogLock);
    return s_userLogWindow;
}
} // namespace

struct UserLog::Scoped::Saved
{
    UserLogSinkIF* window;
    UserLogLineSize defSize;
    std::deque<UserLogEntry> queue;
};

void UserLog::Init(UserLogSinkIF* win, UserLogLineSize defaultSize)
{
    std::deque<UserLogEntry> waiting;
    {
        std::lock_guard<std::mutex> lock(s_userLogLock);
        s_userLogWindow = win;
        // A default that is itself "the default" would never resolve.
        s_userLogDefSize = defaultSize == UL_SIZE_DEFAULT ? UL_SIZE_M : defaultSize;
        if (win)
            waiting.swap(s_userLogQueue);
    }
    // The program log has them already, from the moment they were reported.
    for (const UserLogEntry& e : waiting)
        deliver(e.message, e.size, e.policy);
}

void UserLog::uLog(UserLogType type, const wxString& text, UserLogLineSize size, ShowPolicy policy)
{
    if (UserLogSinkIF* win = windowFor(size))
        win->PutLog(type, escapeHtml(text), size, policy);
}

void UserLog::vLog(const QuorMessage& message, UserLogLineSize size, ShowPolicy policy)
{
    // What the user was told stays in the program log too, where a report of a problem finds it.
    Logger::log(LOG_MESSAGE, "User log: " + message.m_name + ": " + message.m_message);
    deliver(message, size, policy);
}

void UserLog::deliver(const QuorMessage& message, UserLogLineSize size, ShowPolicy policy)
{
    UserLogSinkIF* win;
    {
        std::lock_guard<std::mutex> lock(s_userLogLock);
        win = s_userLogWindow;
        if (!win)
        {
            if (s_userLogQueue.size() >= MaxQueued)
            {
                s_userLogQueue.pop_front();
                ++s_userLogDropped;
            }
            s_userLogQueue.push_back(UserLogEntry{message, size, policy});
            return;
        }
        if (size == UL_SIZE_DEFAULT)
            size = s_userLogDefSize;
    }
    win->vLog(message, size, policy);
}

void UserLogSinkIF::vLog(const QuorMessage& message, UserLogLineSize size, ShowPolicy policy)
{
    PutLog(UserLog::typeOf(message), message.m_html, size, policy);
}

void UserLog::vLog(const wxString& name, UserLogLineSize size, ShowPolicy policy)
{
    vLog(QuorMessageHashHelper::GetQuorMsg(name, nullptr), size, policy);
}

void UserLog::rLog(const wxString& text)
{
    if (UserLogSinkIF* win = window())
        win->PutRawLog(escapeHtml(text));
}

ObserverBase* UserLog::GetObserver()
{
    UserLogSinkIF* win = window();
    return win ? win->GetObserver() : nullptr;
}

void UserLog::ClearLogWindow()
{
    if (UserLogSinkIF* win = window())
        win->ClearWin();
}

void UserLog::ClearLWPtr(UserLogSinkIF* win)
{
    std::lock_guard<std::mutex> lock(s_userLogLock);
    if (s_userLogWindow == win)
        s_userLogWindow = nullptr;
}

UserLogSinkIF* UserLog::registeredWindow()
{
    return window();
}

UserLogLineSize UserLog::defaultSize()
{
    std::lock_guard<std::mutex> lock(s_userLogLock);
    return s_userLogDefSize;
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

UserLogType UserLog::typeOf(const QuorMessage& message)
{
    switch (message.m_type)
    {
    case MSG_ERROR:
        return UL_ERROR;
    case MSG_WARNING:
        return UL_WARNING;
    default:
        return UL_INFO;
    }
}

wxString UserLog::escapeHtml(const wxString& text)
{
    // Text between the row's tags: an apostrophe escaped as for an attribute reached every sink that reads
    // the row's text as "&#39;".
    wxString out = StringHelper::HtmlTextEscaped(text);
    out.Replace("\r", "");
    out.Replace("\n", "<br>");
    return out;
}

UserLog::Scoped::Scoped(UserLogSinkIF* win, UserLogLineSize defaultSize) : m_saved(new Saved)
{
    std::lock_guard<std::mutex> lock(s_userLogLock);
    m_saved->window = s_userLogWindow;
    m_saved->defSize = s_userLogDefSize;
    m_saved->queue.swap(s_userLogQueue);
    s_userLogWindow = win;
    s_userLogDefSize = defaultSize;
}

UserLog::Scoped::~Scoped()
{
    {
        std::lock_guard<std::mutex> lock(s_userLogLock);
        s_userLogWindow = m_saved->window;
        s_userLogDefSize = m_saved->defSize;
        s_userLogQueue.swap(m_saved->queue);
    }
    delete m_saved;
}
