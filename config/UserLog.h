// The user-visible message log as a static sink: any code hands it messages without holding a window;
// the window that shows them registers itself, and catalogue messages that arrive before it wait in a
// queue.
#pragma once

#include "common/QuorMessage.h"

#include <cstddef>
#include <wx/string.h>

class ObserverBase;

/// The kind of a message: its colour and icon. The values are passed by every caller.
enum UserLogType
{
    UL_INFO = 0,
    UL_WARNING = 1,
    UL_ERROR = 2,
    UL_STOP = 3,
    UL_OK = 4,
    UL_UP = 5,
    UL_DOWN = 6
};

/// The size of a message line: its font and icon size.
enum UserLogLineSize
{
    UL_SIZE_S = 0,
    UL_SIZE_M = 1,
    UL_SIZE_L = 2,
    UL_SIZE_XL = 3,
    UL_SIZE_XXL = 4,
    /// Replaced by the size the window registered with.
    UL_SIZE_DEFAULT = 5
};

enum ShowPolicy
{
    UL_SHOW_ALWAYS = 0,
    /// Not added when the row equals the last row added (the time aside).
    UL_SHOW_IF_CHANGED = 1
};

/// What the log window does for the sink. `html` is markup: plain texts reach it escaped.
class UserLogSinkIF
{
public:
    virtual ~UserLogSinkIF() = default;
    virtual void PutLog(UserLogType type, const wxString& html, UserLogLineSize size, ShowPolicy policy) {}
    /// A catalogue message, size resolved: by default its html text as a row of the mapped type.
    virtual void vLog(const QuorMessage& message, UserLogLineSize size, ShowPolicy policy);
    virtual void PutRawLog(const wxString& text) {}
    virtual void ClearWin() {}
    virtual ObserverBase* GetObserver() { return nullptr; }
};

class UserLog
{
public:
    UserLog() = delete;
    virtual ~UserLog() = default;

    /// Most catalogue messages kept while no window is registered; beyond it the oldest are dropped.
    static constexpr size_t MaxQueued = 1000;

    /// Registers the window (not owned; replaces the previous one) and the size that replaces
    /// UL_SIZE_DEFAULT, then shows the queued messages in arrival order. Null unregisters.
    static void Init(UserLogSinkIF* window, UserLogLineSize defaultSize);

    /// A plain text: shown escaped, so file names and the like cannot bring markup or links in. Lost
    /// while no window is registered.
    static void uLog(UserLogType type, const wxString& text, UserLogLineSize size = UL_SIZE_DEFAULT,
                     ShowPolicy policy = UL_SHOW_ALWAYS);
    /// A catalogue message (its html text is markup); queued while no window is registered.
    static void vLog(const QuorMessage& message, UserLogLineSize size = UL_SIZE_DEFAULT,
                     ShowPolicy policy = UL_SHOW_ALWAYS);
    /// For callers that pass the numbers: 1, 1 is UL_SIZE_M, UL_SHOW_IF_CHANGED.
    static void vLog(const QuorMessage& message, int size, int policy)
    {
        vLog(message, static_cast<UserLogLineSize>(size), static_cast<ShowPolicy>(policy));
    }
    /// The catalogue message of that name, placeholders unfilled.
    static void vLog(const wxString& name, UserLogLineSize size = UL_SIZE_DEFAULT,
                     ShowPolicy policy = UL_SHOW_ALWAYS);
    /// Shows the window's text followed by `text` (escaped); nothing without a window.
    static void rLog(const wxString& text);
    /// The registered window's observer, or null.
    static ObserverBase* GetObserver();
    static void ClearLogWindow();
    /// Forgets `window` if it is the registered one: a window that ends after its successor
    /// registered leaves the successor in place.
    static void ClearLWPtr(UserLogSinkIF* window);

    static UserLogSinkIF* registeredWindow();
    static UserLogLineSize defaultSize();
    static size_t queuedCount();
    /// Messages dropped from a full queue since the start.
    static size_t droppedCount();

    /// The log type a catalogue message is shown as.
    static UserLogType typeOf(const QuorMessage& message);
    /// `text` as the text of a row: &, < and > written as entities, line breaks as <br>.
    static wxString escapeHtml(const wxString& text);

    /// Registers a window for the life of this object, with an empty queue, and restores both
    /// afterwards.
    class Scoped
    {
    public:
        explicit Scoped(UserLogSinkIF* window, UserLogLineSize defaultSize = UL_SIZE_M);
        ~Scoped();
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        struct Saved;
        Saved* m_saved;
    };

private:
    /// Shows the message in the registered window, or queues it while there is none.
    static void deliver(const QuorMessage& message, UserLogLineSize size, ShowPolicy policy);
};
