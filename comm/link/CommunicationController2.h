// The worker thread of one device link: it runs one communication client over one transport, pass by
// pass, and its error handler turns a failed pass into CommunicationEvents for the owner.
#pragma once

#include "common/ProcessBase.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

class CommunicationBase;
class CommunicationControllerClient;
class CommunicationController2;
class wxString;

/// Posted by a worker's owner to itself after registering a client; its handler calls start(50).
/// Thread events, as the headless core has no command events (they belong to the window library).
wxDECLARE_EVENT(COMMUNICATION_CONTROLLER_START, wxThreadEvent);
wxDECLARE_EVENT(COMM_CTRL_EVENT_CLOSING_PORT, wxThreadEvent);
wxDECLARE_EVENT(COMM_CTRL_EVENT_PORT_CLOSED, wxThreadEvent);

/// Drops the port's unsent output and closes it after a failed pass, then tells the owner "PORT_CLOSED", or
/// "REMOVE_USB" when the close has not come back within a second (typically a pulled USB adapter).
class CommunicationControllerErrorHandler : public wxEvtHandler
{
public:
    static constexpr int TimerId = 5104;
    static constexpr int CloseWatchdogMs = 1000;

    explicit CommunicationControllerErrorHandler(CommunicationController2* worker);
    ~CommunicationControllerErrorHandler() override;

    /// Runs on the worker thread as the thread ends with an error: the port closed is the one the failed pass
    /// used (a resume may have put another in since), and what the owner is told names that pass's run.
    void handleError();

private:
    void onClosingPort(wxThreadEvent&);
    void onPortClosed(wxThreadEvent&);
    void onTimer(wxTimerEvent&);
    void postToOwner(int code);

    CommunicationController2* m_worker;
    wxTimer m_timer;
    std::atomic<bool> m_portClosed{false};
    /// The registration of the run whose failure is being told.
    std::atomic<long> m_failedRun{-1};
};

class CommunicationController2 : public ProcessBase
{
public:
    /// Last error codes.
    enum Error
    {
        ERROR_NONE = 0,
        ERROR_READ = 1,
        ERROR_CANNOT_OPEN = 3,
        ERROR_EXCEPTION = 4
    };

    /// What the worker is in now, for the words of an end that did not wait for it.
    enum Activity
    {
        ACTIVITY_NONE = 0, ///< between passes, or no thread
        ACTIVITY_CLIENT,   ///< a client's own code
        ACTIVITY_PORT,     ///< a call into the port, its own or a client's
        ACTIVITY_PAUSE     ///< a client's own pause
    };
    struct Hold
    {
        Activity activity = ACTIVITY_NONE;
        /// How long it has been in it.
        int forMs = 0;
    };

    static constexpr unsigned ReadChunk = 16;
    /// The longest sleep for the rest of an answer, so that a stop is seen in time at any line rate.
    static constexpr unsigned MaxAnswerWaitMs = 20;
    /// The bytes at an answer's end that the worker waits for on the line instead of sleeping.
    static constexpr int LastBytesAwaitedOnTheLine = 1;

    CommunicationController2();
    CommunicationController2(wxEvtHandler* handler, CommunicationControllerClient* client,
                             CommunicationBase* transport);
    ~CommunicationController2() override;

    /// The client of the next pass; the previous one must live until the pass that may use it ended. A
    /// client registered while its predecessor's last pass runs is run on by the same thread; a client that
    /// has ended its run runs again only when it is registered again.
    void registerClient(CommunicationControllerClient* client);
    void setCommunicationBase(CommunicationBase* transport);
    void setEventHandler(wxEvtHandler* handler);
    /// Arms a drain: one pause of `sleepMs`, then `readCount` passes that read and drop up to 16 bytes.
    void clear(unsigned readCount, unsigned sleepMs);

    bool process() override;
    /// Clears the stopped flag and the last error and starts the thread at priority 50.
    void start(int priority) override;
    void stop() override;
    /// Reports the end of the client whose own end ended the run, once, if it is still the registered one:
    /// a client registered since has not run, and the start that follows its registration runs it.
    void finished() override;

    /// Cuts the worker off from every client registered so far: it calls none of them again. The cut-off is
    /// made at once, whatever the worker is in: a pass blocked in the port (its own call or a client's, see
    /// callPort) returns without going back into its client, and the end of that run reports nothing of
    /// them; a start asked for a client registered afterwards while that pass still blocks is carried out
    /// when it has ended. Then waits up to `boundMs` for a call into a client under way (its own code, never
    /// the port) to return: false when it did not (that client's code runs on until its next call into the
    /// port or its return, and nothing of it is called after), or when asked from the worker itself, which
    /// cuts nothing off.
    bool cutOffClients(int boundMs);
    /// Waits up to `boundMs` until the worker no longer runs a pass of a client that was replaced since; a
    /// pass that still runs then is cut off like cutOffClients, from every client registered before the
    /// current one (which starts once that pass has ended). False when the cut-off was needed: `cutOff`
    /// tells whether it was made (not from the worker itself); `clean` whether no call into a client was
    /// still under way `cutOffBoundMs` after it.
    /// `held` says what the pass was in at the cut-off, `waitedMs` how long it was waited for. A pass in its
    /// client's own pause is cut off at once.
    bool awaitReplacedPass(int boundMs, int cutOffBoundMs, bool& cutOff, bool& clean, Hold& held,
                           int& waitedMs);

    /// How long an owner's end (a scan, a GPS, Modbus or AIM link closed) waits for the worker's pass unless
    /// set otherwise: a pass is bounded by its port's time-out, far shorter.
    static constexpr int OwnerEndBoundMs = 10000;
    /// How long a cut-off waits for a call into a client under way (its own code, never the port).
    static constexpr int CutOffBoundMs = 1000;
    /// Sets that wait for the whole process (tests shorten it); 0 or less restores OwnerEndBoundMs.
    static void setOwnerEndBound(int ms);
    /// Ends the worker for its owner, which is about to let go of it, its port and its clients: true when
    /// the worker has ended within the owner's bound (or this is the worker itself), and all of it may go.
    /// False when a pass still blocks in the port: the worker is then cut off from its clients and its owner
    /// (it calls and posts nothing more), the user is told that `whosePort` port has not answered, and the
    /// owner leaves the worker, the port and the clients to that pass (they are not freed under it).
    bool endForOwner(const wxString& whosePort, const char* who);
    /// Tells the log and the user that `whosePort` port did not answer for `waitedMs` and what was on it is
    /// left behind; `after` says what becomes of the link, `clean` whether the cut-off found no call into a
    /// client under way.
    static void tellLeftBehind(const wxString& whosePort, const Hold& hold, int waitedMs, bool clean,
                               const char* who, const wxString& after);
    /// Stops the worker and waits up to `boundMs` for its end. A worker found in a client's own pause
    /// meanwhile is cut off from its clients at once (cutOffClients), which ends the pause and the pass: the
    /// end needs no wait for it. True when it ended; `waitedMs` how long the wait took.
    bool stopAndAwaitEndOrPause(int boundMs, int& waitedMs);

    /// What unwinds a client's step whose pass was cut off while the step was in the port: the worker
    /// catches it, and nothing more of that client (nor of what it reports to) is called.
    struct PassCutOff
    {
        /// Cut off in the client's own pause rather than in the port: the end that cut it off has said so.
        bool inPause = false;
    };
    /// The way a client's step calls its port, which may block for good: on the link's worker the call is
    /// made with the client lock let go, so that a cut-off never waits for the port, and a step whose pass
    /// was cut off meanwhile does not go on (PassCutOff unwinds it). Anywhere else (a client driven by hand,
    /// the window thread) it is the plain call.
    template <class Call> static auto callPort(Call&& call) -> decltype(call());
    /// Whether the pass running on this thread has been cut off (false off the link's worker). What a
    /// client's step lets go of on its way out (held reports) is dropped then instead of sent on.
    static bool isPassCutOff();
    /// A client's own pause, `ms` on the link's clock. On the link's worker it is a cut-off point like a call
    /// into the port: it holds up no cut-off, a cut-off ends it at once, and a step whose pass was cut off
    /// meanwhile does not go on (PassCutOff unwinds it). Anywhere else it is the plain sleep.
    static void pause(unsigned ms);

    Hold hold() const;
    /// How an end that cut the worker off tells it: what the worker was in and for how long (`hold`), how
    /// long the end waited for it (`waitedMs`), in the user's words; `whosePort` as "ECU's".
    static wxString describeHold(const wxString& whosePort, const Hold& hold, int waitedMs);

    /// Whether the worker's pass or end uses `client` now: a replaced client is deleted only once it is not
    /// (after its replacement the worker never takes it up again).
    bool isUsing(const CommunicationControllerClient* client) const;
    /// A transport the owner replaced while a pass may still use it: the worker closes it before its next
    /// pass or its end, once no pass uses it, so that the device it holds (a serial port it locks for
    /// itself) opens again for the transport after it. The owner keeps it, and deletes it once the worker has
    /// ended.
    void retireTransport(CommunicationBase* transport);
    /// The number of the last client registration (each registerClient counts one).
    long registration() const;
    /// The registration of the pass that ended the last run with an error, and the port it used (-1 and
    /// null before any).
    long failedRun(CommunicationBase** transport) const;

    bool error() const { return m_lastError != ERROR_NONE; }
    int lastError() const { return m_lastError; }

    CommunicationBase* getCommunicationBase() const;
    wxEvtHandler* getEventHandler() const;

private:
    struct PassScope;
    /// Lets go of the client lock for a client's call into the port: false when this thread runs no pass
    /// holding it (nothing to let go of).
    static bool enterPortCall();
    /// Takes the lock back after such a call (or a client's own pause: `fromPause`); throws PassCutOff when
    /// the pass was cut off meanwhile.
    static void leavePortCall(bool entered, bool fromPause = false);
    bool isCutOff(long registration) const;
    /// Notes what the worker is in from now on.
    void setActivity(Activity activity);
    /// The pause itself: on the link's clock, or until a cut-off of `registration` (m_lock not held).
    void pauseUnlessCutOff(long registration, unsigned ms);

    unsigned char m_receiveBuffer[32] = {};
    unsigned char m_sendBuffer[256] = {};

    CommunicationControllerErrorHandler* m_errorHandler;
    // Held by the worker across each of its calls into a client, let go for each call into the port (which
    // may block), its own and its clients' (callPort): a cut-off is seen on the way back from the port and
    // between two calls into a client, and a call under way is waited for a bounded time. Taken before
    // m_lock.
    std::mutex m_clientCall;
    // Guards the fields below: the GUI thread sets them while the worker reads them.
    mutable std::mutex m_lock;
    CommunicationControllerClient* m_client = nullptr;
    CommunicationBase* m_transport = nullptr;
    wxEvtHandler* m_eventHandler = nullptr;
    unsigned m_sleepBeforeClearing = 0;
    unsigned m_clearingReadCount = 0;
    // Registrations counted, so that a client put in again (even the same one) is told from one that ran:
    // the registration the registered client came with, the one whose client ended its run by its own
    // end, and the one whose end was reported (-1: none).
    long m_registration = 0;
    long m_endedRegistration = -1;
    long m_reportedRegistration = -1;
    // The client the worker's pass or end uses now (null between them); the last registration cut off
    // (-1: none); whether the thread cut off still ran then, and whether a start came while it did.
    CommunicationControllerClient* m_usedClient = nullptr;
    long m_usedRegistration = -1;
    long m_cutOffUpTo = -1;
    bool m_cutOffThreadRuns = false;
    bool m_startAfterCutOff = false;
    // Replaced transports to be closed between passes (retireTransport).
    std::vector<CommunicationBase*> m_retiredTransports;
    /// Closes the retired transports (worker thread, between passes, outside the client lock).
    void closeRetiredTransports();
    // The pass that set the last error: its registration and its port.
    long m_failedRegistration = -1;
    CommunicationBase* m_failedTransport = nullptr;

    static std::atomic<int> s_ownerEndBoundMs;

    // Woken by a cut-off, for a client's pause under way (with m_lock).
    std::condition_variable m_cutOffMade;
    std::atomic<int> m_activity{ACTIVITY_NONE};
    std::atomic<int64_t> m_activitySinceMs{0};

    std::atomic<int> m_lastError{ERROR_NONE};
    /// The last failure to open the port that was logged; only the worker's passes touch it, one at a time.
    wxString m_openFailureTold;
    std::atomic<bool> m_stoppedFlag{false};
};

template <class Call> auto CommunicationController2::callPort(Call&& call) -> decltype(call())
{
    const bool entered = enterPortCall();
    try
    {
        if constexpr (std::is_void_v<decltype(call())>)
        {
            call();
            leavePortCall(entered);
        }
        else
        {
            auto result = call();
            leavePortCall(entered);
            return result;
        }
    }
    catch (const PassCutOff&)
    {
        throw;
    }
    catch (...)
    {
        // A port that failed: its failure reaches the step only if the pass was not cut off meanwhile.
        leavePortCall(entered);
        throw;
    }
}
