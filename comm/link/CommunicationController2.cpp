#include "comm/link/CommunicationController2.h"

#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationControllerClient.h"
#include "common/ExpError.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/QuorException.h"
#include "config/UserLog.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <typeinfo>

wxDEFINE_EVENT(COMMUNICATION_CONTROLLER_START, wxThreadEvent);
wxDEFINE_EVENT(COMM_CTRL_EVENT_CLOSING_PORT, wxThreadEvent);
wxDEFINE_EVENT(COMM_CTRL_EVENT_PORT_CLOSED, wxThreadEvent);

namespace {

// The worker's pauses run on the link's clock, as its clients' do.
void sleepMs(unsigned ms)
{
    CommunicationClock::sleepMs(ms);
}

} // namespace

CommunicationControllerErrorHandler::CommunicationControllerErrorHandler(CommunicationController2* worker)
    : m_worker(worker), m_timer(this, TimerId)
{
    Bind(COMM_CTRL_EVENT_CLOSING_PORT, &CommunicationControllerErrorHandler::onClosingPort, this);
    Bind(COMM_CTRL_EVENT_PORT_CLOSED, &CommunicationControllerErrorHandler::onPortClosed, this);
    Bind(wxEVT_TIMER, &CommunicationControllerErrorHandler::onTimer, this, TimerId);
}

CommunicationControllerErrorHandler::~CommunicationControllerErrorHandler()
{
    m_timer.Stop();
}

void CommunicationControllerErrorHandler::postToOwner(int code)
{
    if (wxEvtHandler* owner = m_worker->getEventHandler())
    {
        auto* event = new CommunicationEvent(code);
        event->setRun(m_failedRun.load());
        owner->QueueEvent(event);
    }
}

void CommunicationControllerErrorHandler::handleError()
{
    m_portClosed = false;
    CommunicationBase* failed = nullptr;
    m_failedRun = m_worker->failedRun(&failed);
    if (m_worker->lastError() == CommunicationController2::ERROR_CANNOT_OPEN)
    {
        postToOwner(CommunicationEvent::CANNOT_OPEN_PORT);
        return;
    }
    QueueEvent(new wxThreadEvent(COMM_CTRL_EVENT_CLOSING_PORT));
    // The port the failed pass used: the owner may have put in another one for its next client meanwhile
    // (a resume), which is not this failure's to close.
    if (CommunicationBase* transport = failed ? failed : m_worker->getCommunicationBase())
    {
        // What the driver still holds of the link's last request would otherwise leave on the device's next
        // open (an adapter that stayed, a line that came back) in front of the first request of the next
        // link.
        transport->dropOutput();
        transport->close();
    }
    m_portClosed = true;
    QueueEvent(new wxThreadEvent(COMM_CTRL_EVENT_PORT_CLOSED));
}

void CommunicationControllerErrorHandler::onClosingPort(wxThreadEvent&)
{
    m_timer.StartOnce(CloseWatchdogMs);
}

void CommunicationControllerErrorHandler::onPortClosed(wxThreadEvent&)
{
    m_timer.Stop();
    postToOwner(CommunicationEvent::PORT_CLOSED);
}

void CommunicationControllerErrorHandler::onTimer(wxTimerEvent&)
{
    if (!m_portClosed)
        postToOwner(CommunicationEvent::REMOVE_USB);
}

CommunicationController2::CommunicationController2()
    : m_errorHandler(new CommunicationControllerErrorHandler(this))
{
    // A pass is a few microseconds between waits on the line: the next request leaves only when the worker
    // has seen the answer's last byte, so every wake-up that waits for a processor idles the line as long.
    setShortSteps(true);
}

CommunicationController2::CommunicationController2(wxEvtHandler* handler,
                                                   CommunicationControllerClient* client,
                                                   CommunicationBase* transport)
    : CommunicationController2()
{
    m_eventHandler = handler;
    m_client = client;
    m_transport = transport;
}

CommunicationController2::~CommunicationController2()
{
    stopForDestruction();
    delete m_errorHandler;
}

void CommunicationController2::registerClient(CommunicationControllerClient* client)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_client = client;
    ++m_registration;
}

void CommunicationController2::setCommunicationBase(CommunicationBase* transport)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_transport = transport;
}

void CommunicationController2::setEventHandler(wxEvtHandler* handler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_eventHandler = handler;
}

void CommunicationController2::clear(unsigned readCount, unsigned sleepMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_clearingReadCount = readCount;
    m_sleepBeforeClearing = sleepMs;
}

CommunicationBase* CommunicationController2::getCommunicationBase() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_transport;
}

wxEvtHandler* CommunicationController2::getEventHandler() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_eventHandler;
}

namespace {
/// The start of the log line of a pass an exception ended: what it was doing, on which port, for which
/// client.
wxString failedStep(const char* step, const CommunicationBase& transport,
                    CommunicationControllerClient* client)
{
    wxString who = "a client";
    if (client)
    {
        int status = 0;
        char* readable = abi::__cxa_demangle(typeid(*client).name(), nullptr, nullptr, &status);
        who = status == 0 && readable ? wxString(readable) : wxString(typeid(*client).name());
        std::free(readable);
    }
    return wxString::Format("CommunicationController2: %s on port \"%s\" for %s failed: ", step,
                            transport.getPortName(), who);
}
} // namespace

bool CommunicationController2::isUsing(const CommunicationControllerClient* client) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return client && client == m_usedClient;
}

void CommunicationController2::retireTransport(CommunicationBase* transport)
{
    if (!transport)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_retiredTransports.push_back(transport);
}

void CommunicationController2::closeRetiredTransports()
{
    std::vector<CommunicationBase*> retired;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // One the owner put back in is its port again.
        const auto current = std::remove(m_retiredTransports.begin(), m_retiredTransports.end(), m_transport);
        m_retiredTransports.erase(current, m_retiredTransports.end());
        retired.swap(m_retiredTransports);
    }
    for (CommunicationBase* transport : retired)
    {
        Logger::log(LOG_MESSAGE, "CommunicationController2: the replaced port \"" + transport->getPortName() +
                                     "\" is closed");
        try
        {
            transport->close();
        }
        catch (...)
        {
            Logger::log(LOG_MESSAGE, "CommunicationController2: the replaced port's close failed: " +
                                         DescribeCurrentException());
        }
    }
}

long CommunicationController2::registration() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_registration;
}

long CommunicationController2::failedRun(CommunicationBase** transport) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (transport)
        *transport = m_failedTransport;
    return m_failedRegistration;
}

namespace {
/// Takes `calling`'s lock within `boundMs`. Tried every millisecond rather than through a timed mutex,
/// whose waits the thread checkers of the test builds do not all see.
bool lockClientCall(std::unique_lock<std::mutex>& calling, int boundMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!calling.try_lock())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace

std::atomic<int> CommunicationController2::s_ownerEndBoundMs{CommunicationController2::OwnerEndBoundMs};

void CommunicationController2::setOwnerEndBound(int ms)
{
    s_ownerEndBoundMs = ms > 0 ? ms : OwnerEndBoundMs;
}

namespace {
int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

wxString seconds(int ms)
{
    return wxString::Format("%.1f s", std::max(0, ms) / 1000.0);
}
} // namespace

void CommunicationController2::setActivity(Activity activity)
{
    m_activitySinceMs = steadyMs();
    m_activity = activity;
}

CommunicationController2::Hold CommunicationController2::hold() const
{
    Hold hold;
    hold.activity = static_cast<Activity>(m_activity.load());
    hold.forMs = static_cast<int>(steadyMs() - m_activitySinceMs.load());
    return hold;
}

wxString CommunicationController2::describeHold(const wxString& whosePort, const Hold& hold, int waitedMs)
{
    const wxString waited = "; its end waited " + seconds(waitedMs) + " for it";
    switch (hold.activity)
    {
    case ACTIVITY_PORT:
        return "The " + whosePort + " port has not answered for " + seconds(hold.forMs) + waited;
    case ACTIVITY_PAUSE:
        return "The link's worker was in a client's own pause for " + seconds(hold.forMs) + ", not in the " +
               whosePort + " port" + waited;
    case ACTIVITY_CLIENT:
        return "The link's worker was in a client's own code for " + seconds(hold.forMs) + ", not in the " +
               whosePort + " port" + waited;
    case ACTIVITY_NONE:
        break;
    }
    return "The link's worker did not end between its passes" + waited;
}

void CommunicationController2::tellLeftBehind(const wxString& whosePort, const Hold& hold, int waitedMs,
                                              bool clean, const char* who, const wxString& after)
{
    wxString told = describeHold(whosePort, hold, waitedMs) + ": " + after;
    if (hold.activity == ACTIVITY_PORT)
        told += " If it stays silent, unplug the adapter.";
    Logger::log(LOG_ERROR, wxString(who) + ": " + told);
    if (!clean)
        Logger::log(LOG_ERROR, wxString(who) +
                                   ": the link's worker is still inside a client's own code; it "
                                   "stops at that client's next call into the port or its return");
    UserLog::uLog(UL_ERROR, told);
}

bool CommunicationController2::stopAndAwaitEndOrPause(int boundMs, int& waitedMs)
{
    const auto started = std::chrono::steady_clock::now();
    const auto waited = [&] {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                .count());
    };
    // The first slice stops the worker; a pass that ends within it (as nearly every one does) needs no more.
    constexpr int FirstSliceMs = 50;
    bool ended = stopAndAwaitEnd(std::min(boundMs, FirstSliceMs));
    bool pauseCut = false;
    while (!ended && waited() < boundMs && !isCalledFromWorker())
    {
        // A client's own pause holds nothing of the port: the cut-off ends it at once, and the pass with it,
        // instead of the owner waiting for it (its clients are not to be called again anyway).
        if (!pauseCut && hold().activity == ACTIVITY_PAUSE)
        {
            pauseCut = true;
            const Hold held = hold();
            cutOffClients(CutOffBoundMs);
            Logger::log(LOG_MESSAGE, "CommunicationController2: " + describeHold("link's", held, waited()) +
                                         ": the pause is cut short and its step goes no further");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended = hasEnded();
    }
    waitedMs = waited();
    return ended;
}

bool CommunicationController2::endForOwner(const wxString& whosePort, const char* who)
{
    int waitedMs = 0;
    if (isCalledFromWorker() || stopAndAwaitEndOrPause(s_ownerEndBoundMs, waitedMs))
        return true;
    setEventHandler(nullptr);
    const Hold held = hold();
    const bool clean = cutOffClients(CutOffBoundMs);
    tellLeftBehind(whosePort, held, waitedMs, clean, who, "its link is closed without waiting for it.");
    return false;
}

bool CommunicationController2::cutOffClients(int boundMs)
{
    if (isCalledFromWorker())
        return false;
    const bool running = isRunning();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_cutOffUpTo = m_registration;
        m_cutOffThreadRuns = running;
    }
    m_cutOffMade.notify_all();
    // The worker sees the cut-off before its next call into a client, and on its way back from the port; a
    // call into a client under way (its own code) ends within the bound unless something other than the
    // port holds it.
    std::unique_lock<std::mutex> calling(m_clientCall, std::defer_lock);
    return lockClientCall(calling, boundMs);
}

bool CommunicationController2::awaitReplacedPass(int boundMs, int cutOffBoundMs, bool& cutOff, bool& clean,
                                                 Hold& held, int& waitedMs)
{
    cutOff = false;
    clean = false;
    const auto started = std::chrono::steady_clock::now();
    const auto inReplacedPass = [this] {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_usedClient && m_usedRegistration < m_registration && m_usedRegistration > m_cutOffUpTo;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (inReplacedPass())
    {
        // A client's own pause needs no wait: the cut-off ends it at once.
        if (std::chrono::steady_clock::now() < until && hold().activity != ACTIVITY_PAUSE)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (isCalledFromWorker())
            return false;
        held = hold();
        waitedMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                .count());
        const bool running = isRunning();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_cutOffUpTo = std::max(m_cutOffUpTo, m_registration - 1);
            m_cutOffThreadRuns = running;
            // The current client's start found the blocked thread there and did nothing.
            m_startAfterCutOff = running && !m_stoppedFlag;
        }
        m_cutOffMade.notify_all();
        cutOff = true;
        std::unique_lock<std::mutex> calling(m_clientCall, std::defer_lock);
        clean = lockClientCall(calling, cutOffBoundMs);
        return false;
    }
    return true;
}

// The pass or end the worker runs on this thread now, for its clients' calls into the port.
struct CommunicationController2::PassScope
{
    PassScope(CommunicationController2& worker, std::unique_lock<std::mutex>& calling, long registration)
        : worker(worker), calling(calling), registration(registration), outer(s_current)
    {
        s_current = this;
        worker.setActivity(ACTIVITY_CLIENT);
    }
    ~PassScope()
    {
        s_current = outer;
        worker.setActivity(outer ? ACTIVITY_CLIENT : ACTIVITY_NONE);
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

    CommunicationController2& worker;
    std::unique_lock<std::mutex>& calling;
    long registration;
    PassScope* outer;
    static thread_local PassScope* s_current;
};

thread_local CommunicationController2::PassScope* CommunicationController2::PassScope::s_current = nullptr;

bool CommunicationController2::isCutOff(long registration) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return registration <= m_cutOffUpTo;
}

bool CommunicationController2::enterPortCall()
{
    PassScope* pass = PassScope::s_current;
    if (!pass || !pass->calling.owns_lock())
        return false;
    pass->calling.unlock();
    pass->worker.setActivity(ACTIVITY_PORT);
    return true;
}

void CommunicationController2::leavePortCall(bool entered, bool fromPause)
{
    if (!entered)
        return;
    PassScope* pass = PassScope::s_current;
    pass->calling.lock();
    pass->worker.setActivity(ACTIVITY_CLIENT);
    if (pass->worker.isCutOff(pass->registration))
        throw PassCutOff{fromPause};
}

void CommunicationController2::pauseUnlessCutOff(long registration, unsigned ms)
{
    if (CommunicationClock::hasOwnSleep())
    {
        // A test's clock: its sleep is the pause (it may only advance the clock).
        CommunicationClock::sleepMs(ms);
        return;
    }
    std::unique_lock<std::mutex> guard(m_lock);
    m_cutOffMade.wait_for(guard, std::chrono::milliseconds(ms), [&] { return registration <= m_cutOffUpTo; });
}

void CommunicationController2::pause(unsigned ms)
{
    PassScope* pass = PassScope::s_current;
    if (!pass || !pass->calling.owns_lock())
    {
        CommunicationClock::sleepMs(ms);
        return;
    }
    if (ms == 0)
        return;
    CommunicationController2& worker = pass->worker;
    const long registration = pass->registration;
    const bool entered = enterPortCall();
    worker.setActivity(ACTIVITY_PAUSE);
    worker.pauseUnlessCutOff(registration, ms);
    leavePortCall(entered, true);
}

bool CommunicationController2::isPassCutOff()
{
    const PassScope* pass = PassScope::s_current;
    return pass && pass->worker.isCutOff(pass->registration);
}

namespace {
/// Clears the worker's client in use when its pass or end returns.
struct ClientInUse
{
    ClientInUse(std::mutex& lock, CommunicationControllerClient*& used) : lock(lock), used(used) {}
    ~ClientInUse()
    {
        std::lock_guard<std::mutex> guard(lock);
        used = nullptr;
    }
    std::mutex& lock;
    CommunicationControllerClient*& used;
};
} // namespace

bool CommunicationController2::process()
{
    // No pass runs now: the ports replaced during the one before are let go of.
    closeRetiredTransports();
    // One client and one transport for the whole pass, whatever the GUI thread registers meanwhile.
    CommunicationControllerClient* client;
    CommunicationBase* transport;
    long registration;
    std::unique_lock<std::mutex> calling(m_clientCall);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        client = m_client;
        transport = m_transport;
        registration = m_registration;
        // A start that came for a client the thread before already ran to its end (it was registered during
        // its predecessor's last pass and taken over there): nothing is left to run, nor to report.
        if (client && registration == m_endedRegistration)
            return false;
        if (client && registration <= m_cutOffUpTo)
            return false;
        m_usedClient = client;
        m_usedRegistration = registration;
    }
    ClientInUse inUse(m_lock, m_usedClient);
    PassScope pass(*this, calling, registration);
    // A pass that fails names itself and its port for the report of the failure.
    struct FailureNote
    {
        ~FailureNote()
        {
            if (worker.m_lastError == ERROR_NONE)
                return;
            std::lock_guard<std::mutex> guard(worker.m_lock);
            worker.m_failedRegistration = registration;
            worker.m_failedTransport = transport;
        }
        CommunicationController2& worker;
        long registration;
        CommunicationBase* transport;
    } failureNote{*this, registration, transport};
    // Around each call into the port, which may block: false when the client was cut off meanwhile, and the
    // pass then ends without calling it again.
    const auto intoPort = [&] {
        calling.unlock();
        setActivity(ACTIVITY_PORT);
    };
    const auto backFromPort = [&] {
        calling.lock();
        setActivity(ACTIVITY_CLIENT);
        return !isCutOff(registration);
    };
    // Between two calls into the client: a cut-off made while one ran (in its own code) is seen here.
    const auto cutOffMeanwhile = [&] { return isCutOff(registration); };
    if (!client || !transport)
    {
        Logger::log(LOG_MESSAGE,
                    "CommunicationController2::process() started without a client or a transport");
        return false;
    }
    // What the pass was doing, for the log line of an exception that ends it.
    const char* step = "starting the client's pass";
    try
    {
        int length = 0;
        client->startProcess();
        if (cutOffMeanwhile())
            return false;
        step = "opening the port";
        if (!transport->IsOpen())
        {
            intoPort();
            transport->open();
            m_openFailureTold.clear();
            if (!backFromPort())
                return false;
        }

        bool clearing = false;
        unsigned pause = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_clearingReadCount != 0)
            {
                clearing = true;
                pause = m_sleepBeforeClearing;
                if (pause != 0)
                    Logger::logf(LOG_MESSAGE, "m_clearingReadCount: %d, m_sleepBeforeClearing: %d",
                                 m_clearingReadCount, m_sleepBeforeClearing);
                m_sleepBeforeClearing = 0;
                --m_clearingReadCount;
            }
        }
        if (clearing)
        {
            intoPort();
            if (pause != 0)
                sleepMs(pause);
            step = "clearing the line";
            transport->Read(m_receiveBuffer, ReadChunk);
            return true;
        }

        // The client times its answers against the line as it is now (a rate change takes effect here).
        step = "asking the client for its request";
        client->setLine(transport->getBaudRate(), transport->bitsPerByte());
        client->write(m_sendBuffer, length);
        if (cutOffMeanwhile())
            return false;
        if (length > CommunicationControllerClient::MaxWriteLength || length < 0)
        {
            // The request did not fit; sending part of it would put a broken command on the wire.
            Logger::log(LOG_ERROR, wxString::Format("CommunicationController2: the client wrote %d bytes, "
                                                    "more than the %d the send buffer holds",
                                                    length, CommunicationControllerClient::MaxWriteLength));
            m_lastError = ERROR_EXCEPTION;
            return false;
        }
        if (length > 0)
        {
            step = "sending the request";
            const int delay = client->getInterWriteDelay();
            intoPort();
            transport->SendString(m_sendBuffer, static_cast<unsigned>(length));
            if (delay > 0)
                sleepMs(static_cast<unsigned>(delay));
            if (!backFromPort())
                return false;
        }

        m_receiveBuffer[0] = 0;
        step = "reading the answer";
        intoPort();
        const int count = transport->Read(m_receiveBuffer, ReadChunk);
        const bool stillItsClient = backFromPort();
        if (count < 0)
        {
            // The port failed: told to the owner at the end of the run, to the client only if not cut off.
            m_lastError = ERROR_READ;
            return false;
        }
        if (!stillItsClient)
            return false;
        step = "handing the answer to the client";
        if (count == 0)
            client->read(m_receiveBuffer, 0);
        for (int i = 0; i < count; ++i)
        {
            if (cutOffMeanwhile())
                return false;
            client->read(m_receiveBuffer + i, 1);
        }
        if (cutOffMeanwhile())
            return false;
        if (client->isFinished())
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The owner put in the next client while this one's last pass ran (typically on a result this
            // client posted from inside the pass): the next pass runs it. Ending here instead would tell the
            // newcomer that it ended before it ran, and a start of the owner's that found this thread still
            // there would be lost.
            if (m_registration != registration && m_client)
                return true;
            m_endedRegistration = registration;
            return false;
        }
        // The rest of an answer whose length the client knows crosses the line while the worker sleeps:
        // a few wake-ups a frame instead of one a byte. Its last byte is waited for as before, on the line
        // itself, so that the next request leaves the moment it is in rather than when a timer fires. Only
        // a pass that received something sleeps here, so a silent line still reaches the client's own wait
        // and time-outs.
        const int due = count > 0 ? client->bytesDue() - LastBytesAwaitedOnTheLine : 0;
        if (due > 0)
        {
            step = "waiting for the rest of the answer";
            intoPort();
            transport->awaitBytes(static_cast<unsigned>(due), MaxAnswerWaitMs);
        }
        return true;
    }
    catch (const PassCutOff& cut)
    {
        // A pause cut short is told by the end that cut it off, with the time it was in it.
        if (!cut.inPause)
            Logger::log(LOG_MESSAGE, failedStep(step, *transport, client) +
                                         "cut off while the client was in the port; it is not called again");
        return false;
    }
    catch (const SerialException& e)
    {
        const wxString told =
            failedStep(step, *transport, client) + "the port failed (" + e.getErrorCodeAsString() + ")";
        // The owner tries a port that cannot be opened again and again (about once a second while an
        // adapter is unplugged): the same failure is logged once, until the port opens.
        if (e.getCode() != SP_CANNOT_OPEN || told != m_openFailureTold)
            Logger::log(LOG_MESSAGE, told);
        if (e.getCode() == SP_CANNOT_OPEN)
            m_openFailureTold = told;
        m_lastError = e.getCode() == SP_CANNOT_OPEN ? ERROR_CANNOT_OPEN : ERROR_EXCEPTION;
    }
    catch (const ExpError::VariableException&)
    {
        Logger::log(LOG_MESSAGE, failedStep(step, *transport, client) +
                                     "the client computed with a variable it could not evaluate");
        m_lastError = ERROR_EXCEPTION;
    }
    catch (...)
    {
        Logger::log(LOG_MESSAGE, failedStep(step, *transport, client) + DescribeCurrentException());
        m_lastError = ERROR_EXCEPTION;
    }
    return false;
}

void CommunicationController2::start(int)
{
    {
        // A thread whose clients were cut off may still block in the port, and the start below would then do
        // nothing: that thread's end starts the worker anew.
        std::lock_guard<std::mutex> guard(m_lock);
        m_startAfterCutOff = m_cutOffThreadRuns;
    }
    m_stoppedFlag = false;
    m_lastError = ERROR_NONE;
    ProcessBase::start(50);
}

void CommunicationController2::stop()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_startAfterCutOff = false;
    }
    m_stoppedFlag = true;
    ProcessBase::stop();
}

void CommunicationController2::finished()
{
    closeRetiredTransports();
    CommunicationControllerClient* client;
    CommunicationBase* transport;
    bool ownEnd;
    bool startAgain = false;
    long registration;
    std::unique_lock<std::mutex> calling(m_clientCall);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        client = m_client;
        transport = m_transport;
        registration = m_registration;
        // Once: a start that raced the end of the run ends at once and comes here too.
        ownEnd = m_registration == m_endedRegistration && m_reportedRegistration != m_registration;
        if (ownEnd && m_lastError == ERROR_NONE && !m_stoppedFlag)
            m_reportedRegistration = m_registration;
        if (m_registration <= m_cutOffUpTo)
            client = nullptr;
        if (m_cutOffThreadRuns)
        {
            startAgain = m_startAfterCutOff && client && !m_stoppedFlag && m_lastError == ERROR_NONE;
            m_cutOffThreadRuns = false;
            m_startAfterCutOff = false;
        }
    }
    if (startAgain)
    {
        // The start asked while the cut-off pass blocked in the port, for the client registered since.
        Logger::log(LOG_MESSAGE,
                    "CommunicationController2: the port let go of the pass whose clients were cut "
                    "off; the client registered since starts now");
        calling.unlock();
        start(50);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_usedClient = client;
        m_usedRegistration = registration;
    }
    ClientInUse inUse(m_lock, m_usedClient);
    PassScope pass(*this, calling, registration);
    try
    {
        if (m_lastError != ERROR_NONE)
        {
            if (client)
                client->linkFailed();
            // No client is called after: the port's drop and close (which a pulled adapter may hold) are
            // made outside the client lock, as a cut-off does not wait for them.
            calling.unlock();
            setActivity(ACTIVITY_PORT);
            m_errorHandler->handleError();
            return;
        }
        if (m_stoppedFlag || !ownEnd)
            return;
        if (client && transport)
        {
            // The last pass has written all this worker writes for the link, and the port is kept for the
            // next detection: what a device that stopped reading left in the driver goes no further.
            if (client->endsLink() && transport->IsOpen())
                callPort([transport] { transport->dropOutput(); });
            client->finish();
        }
    }
    catch (const PassCutOff& cut)
    {
        if (!cut.inPause)
            Logger::log(LOG_MESSAGE, "CommunicationController2: the client's end was cut off while it was in "
                                     "the port; it is not called again");
    }
}
