#include "comm/device/tframe/TriggerFrameCommunicationController.h"

#include "comm/packets/PacketEvents.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "data/QuorCommand.h"

#include <wx/time.h>

#include <algorithm>

const char* const TriggerLogNoData = "TLOG_NODATA";
const char* const TriggerLogBaudrateReset = "TLOG_BRATERESET";

namespace {
bool isEepromPoll(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    return frame.getType() == TriggerFrameEx::EEPROM_CONTROL_REQUEST && body.size() >= 2 && body[0] == 3;
}

// The SRAM address an SRAM read request asks for or its answer carries (the two bytes before the type's
// byte), -1 when the frame is too short to carry one.
int sramAddress(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    const size_t n = body.size();
    return n >= 3 ? ((body[n - 3] & 0xFF) << 8) | (body[n - 2] & 0xFF) : -1;
}

// The error family: the byte directly before the type.
int errorFamily(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    return body.size() >= 2 ? body[body.size() - 2] : -1;
}

// Adds `request` to `counts` when it is a write, store or burn of the running operation; whether it was.
bool countOperationWrite(const TriggerFrameRequest& request, OperationWrites& counts)
{
    if (!request.dropOnLinkLoss || !TriggerFrameCommunicationController::isWrite(request))
        return false;
    const int type = request.frame->getType();
    if (type == TriggerFrameEx::SRAM_WRITE_REQUEST)
        ++counts.ram;
    else if (type == TriggerFrameEx::EEPROM_WRITE_REQUEST)
        ++counts.eeprom;
    else
        ++counts.stores;
    return true;
}

// The trigger logger's switch-off (the test tools' command that stops the stream).
bool isRecordingSwitchOff(const TriggerFrameExPtr& frame)
{
    if (!frame || frame->getType() != TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND)
        return false;
    const IntArray& body = frame->getData();
    return body.size() >= 3 && body[0] == 0 && body[1] == 3;
}

// `counts` less `less`, none below 0.
void takeAway(OperationWrites& counts, const OperationWrites& less)
{
    counts.ram -= std::min(counts.ram, less.ram);
    counts.eeprom -= std::min(counts.eeprom, less.eeprom);
    counts.stores -= std::min(counts.stores, less.stores);
}
} // namespace

TriggerFrameRequest SynchronousHandler::eepromPollRequest()
{
    const unsigned char poll = 3;
    return TriggerFrameRequest(
        std::make_shared<TriggerFrameEx>(TriggerFrameEx::EEPROM_CONTROL_REQUEST, &poll, 1), DefaultTimeoutMs,
        1);
}

void SynchronousHandler::add(TriggerFrameRequest request)
{
    ++request.tryCount;
    m_waiting.push_back(request);
}

bool SynchronousHandler::poll(TriggerFrameExPtr& out, long now)
{
    if (!m_pending.empty() || m_waiting.empty())
        return false;
    TriggerFrameRequest r = m_waiting.front();
    m_waiting.pop_front();
    r.timestamp = now + static_cast<long>(r.timeout == 0 ? DefaultTimeoutMs : r.timeout);
    out = r.frame;
    if (r.frame && r.frame->getType() == TriggerFrameEx::EEPROM_CONTROL_REQUEST && !isEepromPoll(*r.frame))
    {
        // Burn, load and save are not answered themselves: the EEPROM state is polled until it is ready.
        m_waiting.push_front(eepromPollRequest());
    }
    else
    {
        m_pending.push_back(r);
    }
    m_crcErrorCount = 0;
    return true;
}

bool SynchronousHandler::onReceiveTriggerFrame(const TriggerFrameExPtr& frame)
{
    m_lastAnswered.reset();
    if (m_pending.empty() || !frame)
        return false;
    const int type = frame->getType();
    if (type != TriggerFrameEx::TRIGGERFRAME_ERROR_TYPE)
    {
        if (!m_pending.front().frame || m_pending.front().frame->getType() != type + 128)
            return false;
        if (type == TriggerFrameEx::SRAM_READ_RESPONSE &&
            sramAddress(*frame) != sramAddress(*m_pending.front().frame))
        {
            // The ECU answers what reached it in order, so an SRAM answer for another address answers a
            // request sent before the one in flight (one an ECU that stalled took late): taken as this
            // one's answer it would put another part of the memory in the asked one's place.
            Logger::logf(LOG_MESSAGE,
                         "SRAM answer for %04x while %04x is asked: an answer to an earlier "
                         "request, dropped",
                         sramAddress(*frame), sramAddress(*m_pending.front().frame));
            return false;
        }
        if (type == TriggerFrameEx::READ_ECU_DETAILS_RESPONSE &&
            errorFamily(*frame) != errorFamily(*m_pending.front().frame))
        {
            // The detail asked goes just before the type in both: an answer for another detail answers a
            // request sent before (one asked again after a late answer, which then came twice). Taken as
            // this one's answer, the answers after it would each meet the request before theirs, and the
            // last one none: the identity read would wait for good.
            Logger::logf(LOG_MESSAGE, "ECU detail %d answered while %d is asked: an earlier answer, dropped",
                         errorFamily(*frame), errorFamily(*m_pending.front().frame));
            return false;
        }
        m_lastAnswered = m_pending.front().frame;
        m_pending.pop_front();
        const IntArray& body = frame->getData();
        if (type == TriggerFrameEx::EEPROM_CONTROL_RESPONSE &&
            (body.size() < 3 || body[body.size() - 3] != 1))
            m_waiting.push_front(eepromPollRequest());
        return true;
    }
    const int family = errorFamily(*frame);
    if (family == 2)
    {
        Logger::logf(LOG_MESSAGE, "ECU reported a CRC error: %s", frame->toString());
        return onCRCError();
    }
    if (family == 3)
    {
        m_pending.pop_front();
        return true;
    }
    Logger::logf(LOG_MESSAGE, "Unhandled TF error! - %s", frame->toString());
    m_dropped.push_back(m_pending.front());
    m_pending.pop_front();
    return false;
}

bool SynchronousHandler::onCRCError()
{
    ++m_crcErrorCount;
    if (m_crcErrorCount > 2)
        return false;
    Logger::logf(LOG_MESSAGE, "CRC error %u since the last send", m_crcErrorCount);
    return true;
}

bool SynchronousHandler::isTimedout(long now)
{
    if (m_pending.empty() || now <= m_pending.front().timestamp)
        return false;
    TriggerFrameRequest& r = m_pending.front();
    Logger::logf(LOG_MESSAGE, "tfRequest.tryCount: %d, type: %s", static_cast<int>(r.tryCount),
                 r.frame ? r.frame->getInfoString() : wxString("EMPTY TRIGGERFRAME"));
    if (r.tryCount == 0)
        return true;
    TriggerFrameRequest again = r;
    m_pending.pop_front();
    --again.tryCount;
    m_resent = true;
    m_waiting.push_front(again);
    return false;
}

std::shared_ptr<TriggerFrameRequest> SynchronousHandler::getLastRequest()
{
    if (m_pending.empty())
        return nullptr;
    return std::make_shared<TriggerFrameRequest>(m_pending.front());
}

void SynchronousHandler::takeHeld(std::vector<TriggerFrameRequest>& inFlight,
                                  std::vector<TriggerFrameRequest>& waiting)
{
    inFlight.assign(m_pending.begin(), m_pending.end());
    waiting.assign(m_waiting.begin(), m_waiting.end());
    m_pending.clear();
    m_waiting.clear();
}

std::vector<TriggerFrameRequest> SynchronousHandler::cleanup()
{
    std::vector<TriggerFrameRequest> dropped(m_pending.begin(), m_pending.end());
    dropped.insert(dropped.end(), m_waiting.begin(), m_waiting.end());
    m_pending.clear();
    m_waiting.clear();
    return dropped;
}

size_t SynchronousHandler::dropOperationRequests()
{
    const auto ends = [](const TriggerFrameRequest& request) { return request.dropOnLinkLoss; };
    const size_t before = m_pending.size() + m_waiting.size();
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), ends), m_pending.end());
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(), ends), m_waiting.end());
    return before - m_pending.size() - m_waiting.size();
}

size_t SynchronousHandler::dropWindowBurns(bool burnOnLine)
{
    const auto ends = [burnOnLine](const TriggerFrameRequest& request) {
        return request.windowBurn || (burnOnLine && request.frame && isEepromPoll(*request.frame));
    };
    const size_t before = m_pending.size() + m_waiting.size();
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), ends), m_pending.end());
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(), ends), m_waiting.end());
    return before - m_pending.size() - m_waiting.size();
}

std::vector<TriggerFrameRequest> SynchronousHandler::takeDropped()
{
    std::vector<TriggerFrameRequest> dropped;
    dropped.swap(m_dropped);
    return dropped;
}

TriggerFrameCommunicationController::TriggerFrameCommunicationController(wxEvtHandler* handler)
    : m_handler(std::make_unique<SynchronousHandler>()), m_startTime(wxGetUTCTimeMillis().GetValue()),
      m_eventHandler(handler)
{
}

TriggerFrameCommunicationController::~TriggerFrameCommunicationController() = default;

long TriggerFrameCommunicationController::getTimeStamp() const
{
    if (m_clock)
        return m_clock();
    return static_cast<long>(wxGetUTCTimeMillis().GetValue() - m_startTime);
}

void TriggerFrameCommunicationController::request(const TriggerFrameRequest& request)
{
    // What a user's command sends carries the ECU it was given for, whichever handler made the frame.
    const GivenForUnit* given = GivenForUnit::current();
    if (!given || !request.unit.empty())
    {
        m_queue.push_back(request);
        return;
    }
    TriggerFrameRequest bound = request;
    bound.unit = given->unit;
    bound.givenBy = given->givenBy;
    m_queue.push_back(bound);
}

size_t TriggerFrameCommunicationController::anotherEcu(const std::string& unit)
{
    // Known before the held writes are dropped: those given for another ECU are told as they go.
    answeringUnit(unit);
    m_dropParkedWrites = true;
    std::vector<TriggerFrameRequest> writes;
    const size_t dropped = m_queue.remove_if([&writes](const TriggerFrameRequest& request) {
        if (!isWrite(request))
            return false;
        writes.push_back(request);
        return true;
    });
    m_awaitIdentity = false;
    // A write given for another ECU than the one found is told by its command's name.
    for (const TriggerFrameRequest& write : writes)
        if (!write.unit.empty() && !unit.empty() && write.unit != unit && m_eventHandler &&
            firstRefusal(write, unit))
            m_eventHandler->AddPendingEvent(notForThisEcu(write, unit));
    return dropped;
}

bool TriggerFrameCommunicationController::firstRefusal(const TriggerFrameRequest& request,
                                                       const std::string& answers)
{
    std::lock_guard<std::mutex> guard(m_unitLock);
    if (m_answeringUnit != answers)
        return true;
    return m_refused.emplace(request.givenBy, request.unit).second;
}

GeneralEvent TriggerFrameCommunicationController::notForThisEcu(const TriggerFrameRequest& request,
                                                                const std::string& answers) const
{
    Logger::logf(LOG_ERROR, "%s not sent: it was given for the ECU %s, and %s answers",
                 request.givenBy.empty() ? "a request" : request.givenBy.c_str(), request.unit.c_str(),
                 answers.c_str());
    GeneralEvent event(0);
    event.SetString(NotForThisEcu);
    wxVariantHash values;
    values["command"] = wxString(request.givenBy);
    values["unit"] = wxString(request.unit);
    values["answers"] = wxString(answers);
    event.SetValues(values);
    return event;
}

void TriggerFrameCommunicationController::answeringUnit(const std::string& unit)
{
    if (unit.empty())
        return;
    std::vector<TriggerFrameRequest> back;
    {
        std::lock_guard<std::mutex> guard(m_unitLock);
        // An ECU found on a new line: what is refused for it is told anew.
        m_refused.clear();
        m_answeringUnit = unit;
        for (auto it = m_waitingForTheirUnit.begin(); it != m_waitingForTheirUnit.end();)
        {
            if (it->unit != unit)
            {
                ++it;
                continue;
            }
            back.push_back(*it);
            it = m_waitingForTheirUnit.erase(it);
        }
    }
    // Queued outside the lock: the queue's own lock is never taken under it.
    for (const TriggerFrameRequest& request : back)
        m_queue.push_back(request);
}

bool TriggerFrameCommunicationController::forTheAnsweringUnit(const TriggerFrameRequest& request)
{
    if (request.unit.empty())
        return true;
    const std::string answers = answeringUnit();
    if (answers.empty() || answers == request.unit)
        return true;
    if (request.waitsForItsUnit)
    {
        std::lock_guard<std::mutex> guard(m_unitLock);
        // Its ECU found since the look above would find it in no list: it goes now.
        if (m_answeringUnit == request.unit)
            return true;
        m_waitingForTheirUnit.push_back(request);
        if (m_waitingForTheirUnit.size() > WaitingKept)
            m_waitingForTheirUnit.pop_front();
        return false;
    }
    bool endTold = request.endToldAlready;
    {
        std::lock_guard<std::mutex> guard(m_unitLock);
        endTold = endTold || std::find(m_endTold.begin(), m_endTold.end(), request.frame) != m_endTold.end();
    }
    if (!endTold && firstRefusal(request, answers))
        post(notForThisEcu(request, answers));
    // Its owner ends what waits for its answer (a write counted unwritten, the card's step failed).
    postFrameEvent(EVENT_REQUEST_DROPPED, request.frame);
    return false;
}

OperationLoss TriggerFrameCommunicationController::dropOperationRequests()
{
    m_dropHeldOperationRequests = true;
    OperationLoss loss;
    loss.requests = m_queue.remove_if([&loss](const TriggerFrameRequest& request) {
        if (!request.dropOnLinkLoss)
            return false;
        countOperationWrite(request, loss.unsent);
        return true;
    });
    std::lock_guard<std::mutex> guard(m_answeredLock);
    loss.unanswered = m_unanswered;
    m_unanswered = OperationWrites();
    return loss;
}

std::vector<std::string> TriggerFrameCommunicationController::dropCommandsEndingWithTheLink()
{
    m_dropHeldCommands = true;
    std::vector<std::string> names;
    m_queue.remove_if([&names](const TriggerFrameRequest& request) {
        if (!request.endsWithTheLink)
            return false;
        names.push_back(request.givenBy);
        return true;
    });
    return names;
}

BurnLoss TriggerFrameCommunicationController::dropWindowBurns()
{
    m_dropHeldWindowBurns = true;
    BurnLoss loss;
    loss.unsent = m_queue.remove_if([](const TriggerFrameRequest& request) { return request.windowBurn; });
    std::lock_guard<std::mutex> guard(m_answeredLock);
    loss.unanswered = m_burnsUnanswered;
    m_burnsUnanswered = 0;
    return loss;
}

void TriggerFrameCommunicationController::dropHeldWindowBurns()
{
    if (!m_dropHeldWindowBurns.exchange(false))
        return;
    // The one on the line was told unanswered as the link went; sent again to the ECU back (or to another
    // unit) it would burn what the user was told is not burnt.
    const bool burnOnLine = m_burnInFlight;
    m_burnInFlight = false;
    const size_t parked = m_parked.size();
    m_parked.erase(std::remove_if(m_parked.begin(), m_parked.end(),
                                  [burnOnLine](const TriggerFrameRequest& request) {
                                      return request.windowBurn ||
                                             (burnOnLine && request.frame && isEepromPoll(*request.frame));
                                  }),
                   m_parked.end());
    if (const size_t dropped = m_handler->dropWindowBurns(burnOnLine) + (parked - m_parked.size()))
        Logger::logf(LOG_MESSAGE, "%d burn frame(s) held when the link ended are not sent again",
                     static_cast<int>(dropped));
}

void TriggerFrameCommunicationController::windowBurnOnLine(const TriggerFrameRequest& request)
{
    if (!request.windowBurn)
        return;
    m_burnInFlight = true;
    std::lock_guard<std::mutex> guard(m_answeredLock);
    ++m_burnsUnanswered;
}

void TriggerFrameCommunicationController::dropHeldOperationRequests()
{
    dropHeldWindowBurns();
    if (!m_dropHeldOperationRequests.exchange(false))
        return;
    // What it held in flight was told unanswered as the link went.
    m_inFlight = OperationWrites();
    // A write of an upload the link ended, sent and not answered, would otherwise be resent on the
    // link's return before the user is asked about what the upload left unwritten.
    // Those parked for the ECU's identity at an earlier end go as well.
    const size_t parked = m_parked.size();
    m_parked.erase(std::remove_if(m_parked.begin(), m_parked.end(),
                                  [](const TriggerFrameRequest& request) { return request.dropOnLinkLoss; }),
                   m_parked.end());
    if (const size_t dropped = m_handler->dropOperationRequests() + (parked - m_parked.size()))
        Logger::logf(LOG_MESSAGE, "%d frame(s) in flight when the link ended are not sent again",
                     static_cast<int>(dropped));
}

std::vector<TriggerFrameExPtr> TriggerFrameCommunicationController::takeAnsweredWrites()
{
    std::vector<TriggerFrameExPtr> answered;
    std::lock_guard<std::mutex> guard(m_answeredLock);
    answered.swap(m_answeredWrites);
    return answered;
}

OperationWrites TriggerFrameCommunicationController::queuedOperationWrites() const
{
    OperationWrites counts;
    m_queue.count_if(
        [&counts](const TriggerFrameRequest& request) { return countOperationWrite(request, counts); });
    return counts;
}

OperationWrites TriggerFrameCommunicationController::withdrawOperationWrites()
{
    OperationWrites counts;
    m_queue.remove_if(
        [&counts](const TriggerFrameRequest& request) { return countOperationWrite(request, counts); });
    if (counts.total() > 0)
        Logger::logf(LOG_MESSAGE,
                     "%d write(s) and %d store(s) of an operation that ended are taken back unsent",
                     static_cast<int>(counts.ram + counts.eeprom), static_cast<int>(counts.stores));
    return counts;
}

bool TriggerFrameCommunicationController::isWrite(const TriggerFrameRequest& request)
{
    if (!request.frame)
        return false;
    const int type = request.frame->getType();
    return type == TriggerFrameEx::SRAM_WRITE_REQUEST || type == TriggerFrameEx::EEPROM_WRITE_REQUEST ||
           (type == TriggerFrameEx::EEPROM_CONTROL_REQUEST && !isEepromPoll(*request.frame));
}

void TriggerFrameCommunicationController::parkHeldRequests()
{
    if (m_parkHeldRequests.exchange(false))
    {
        // What it held waits unanswered (or is dropped with its operation) and is no more in flight.
        m_inFlight = OperationWrites();
        // The one in flight first, then those waiting to be resent: the order they were asked in. Each goes
        // back with the sends it had left, so that holding it for the identity again and again never gives
        // it more: the one in flight, whose answer the new line cannot bring, is sent at least once more.
        std::vector<TriggerFrameRequest> inFlight;
        std::vector<TriggerFrameRequest> waiting;
        m_handler->takeHeld(inFlight, waiting);
        for (TriggerFrameRequest& held : inFlight)
        {
            held.tryCount = std::max(held.tryCount, 1u);
            m_parked.push_back(held);
        }
        m_parked.insert(m_parked.end(), waiting.begin(), waiting.end());
        if (!m_parked.empty())
            Logger::logf(LOG_MESSAGE, "%d frame(s) in flight when the link went wait for the ECU's identity",
                         static_cast<int>(m_parked.size()));
    }
    if (m_dropHeldCommands.exchange(false))
    {
        // Sent and not answered: the ECU may have taken it or not; it is not sent again either way.
        for (const TriggerFrameRequest& held : m_parked)
            if (held.endsWithTheLink)
            {
                Logger::logf(LOG_ERROR, "%s on the line when the link went is not sent again",
                             held.givenBy.empty() ? "a command" : held.givenBy.c_str());
                GeneralEvent event(0);
                event.SetString(NotSentLinkLost);
                wxVariantHash values;
                values["command"] = wxString(held.givenBy);
                event.SetValues(values);
                post(event);
            }
        m_parked.erase(std::remove_if(m_parked.begin(), m_parked.end(),
                                      [](const TriggerFrameRequest& held) { return held.endsWithTheLink; }),
                       m_parked.end());
    }
    if (m_dropParkedWrites.exchange(false))
    {
        const size_t before = m_parked.size();
        const std::string answers = answeringUnit();
        for (const TriggerFrameRequest& held : m_parked)
            if (isWrite(held) && !held.unit.empty() && !answers.empty() && held.unit != answers &&
                firstRefusal(held, answers))
                post(notForThisEcu(held, answers));
        m_parked.erase(std::remove_if(m_parked.begin(), m_parked.end(), isWrite), m_parked.end());
        if (m_parked.size() != before)
            Logger::logf(LOG_MESSAGE, "%d write(s) in flight when the link went not sent: another ECU came",
                         static_cast<int>(before - m_parked.size()));
    }
}

bool TriggerFrameCommunicationController::poll(TriggerFrameExPtr& out)
{
    dropHeldOperationRequests();
    parkHeldRequests();
    if (m_triggerLogMode)
    {
        if (m_restartHeld && !m_awaitIdentity)
        {
            m_restartHeld = false;
            queueLoggerRestart();
        }
        TriggerFrameRequest front;
        if (!m_queue.empty() && isTLogRequest(front = m_queue.front()))
        {
            m_queue.pop_front();
            if (forTheAnsweringUnit(front))
            {
                Logger::logf(LOG_MESSAGE, "Trigger-log request sent: %s", front.frame->toString());
                out = front.frame;
                return true;
            }
        }
    }
    dispatchNextRequest();
    return m_handler->poll(out, getTimeStamp());
}

void TriggerFrameCommunicationController::dispatchNextRequest()
{
    // In trigger-log mode requests keep moving one per poll, so that a trigger-log switch queued behind
    // an unanswered request still reaches the front; a time-out there drops nothing.
    if (!m_triggerLogMode && !m_handler->isIdle())
        return;
    TriggerFrameRequest next;
    if (m_awaitIdentity)
    {
        // A new connection: the ECU there tells who it is before anything else reaches it.
        // A rate change carries nothing for an ECU: the link's own way to the line the identity is read on.
        const auto details = [](const TriggerFrameRequest& request) {
            return request.frame && (request.frame->getType() == TriggerFrameEx::READ_ECU_DETAILS_REQUEST ||
                                     request.frame->getType() == TriggerFrameEx::CHANGE_BAUDRATE_REQUEST);
        };
        if (m_queue.try_take_first(details, next))
            m_handler->add(next);
        return;
    }
    // Another ECU may have been told just now: its drop is asked before the gate opens, so it is seen here.
    parkHeldRequests();
    // Whatever waited, in flight when the line went or queued, reaches only the ECU it was given for: the
    // line may have gone to another unit since.
    while (!m_parked.empty())
    {
        next = m_parked.front();
        m_parked.pop_front();
        if (forTheAnsweringUnit(next))
        {
            m_inFlight = OperationWrites();
            windowBurnOnLine(next);
            m_handler->putBack(next);
            return;
        }
    }
    while (m_queue.try_pop_front(next))
        if (forTheAnsweringUnit(next))
        {
            // A write, store or burn of an operation is unanswered from here until the ECU answers it.
            m_inFlight = OperationWrites();
            if (countOperationWrite(next, m_inFlight))
            {
                std::lock_guard<std::mutex> guard(m_answeredLock);
                m_unanswered += m_inFlight;
            }
            windowBurnOnLine(next);
            m_handler->add(next);
            return;
        }
}

bool TriggerFrameCommunicationController::isTLogRequest(const TriggerFrameRequest& request)
{
    if (!request.frame)
        return false;
    const int type = request.frame->getType();
    if (type == TriggerFrameEx::CHANGE_BAUDRATE_REQUEST)
        return true;
    const IntArray& body = request.frame->getData();
    return type == TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND && body.size() >= 3 &&
           (body[0] == 0 || body[0] == 64) && body[1] == 3;
}

void TriggerFrameCommunicationController::onReceiveTriggerFrame(const TriggerFrameExPtr& frame)
{
    dropHeldOperationRequests();
    parkHeldRequests();
    if (!frame)
        return;
    const int type = frame->getType();
    // The line went silent within this answer: the ECU behind the port may be another one now (a cable moved
    // to another car). The time a long request or answer takes on the wire at a slow rate is no silence.
    const long silence = longestSilence();
    m_silence = 0;
    if (m_triggerLogMode)
    {
        if ((type <= 97 && type != TriggerFrameEx::READ_REALTIME_RESPONSE) ||
            type == TriggerFrameEx::CHANGE_BAUDRATE_RESPONSE)
        {
            postFrameEvent(TriggerFrameEvent::FRAME_RECEIVED, frame);
            m_noDataCount = 0;
            m_awaitingTriggerLogData = false;
            return;
        }
        if (type == 119)
        {
            if (m_awaitingTriggerLogData)
            {
                m_awaitingTriggerLogData = false;
                postGeneral(TriggerLogNoData, 0);
                m_noDataCount = 0;
            }
            return;
        }
    }
    if (m_handler->onReceiveTriggerFrame(frame))
    {
        // The handler is idle once the operation's request is answered (a burn's or a store's once the
        // EEPROM polls that follow it tell it ready): counted before anything is posted, as the answered
        // writes are.
        if (m_inFlight.total() > 0 && m_handler->isIdle())
        {
            std::lock_guard<std::mutex> guard(m_answeredLock);
            takeAway(m_unanswered, m_inFlight);
            m_inFlight = OperationWrites();
        }
        if (m_burnInFlight && m_handler->isIdle())
        {
            // The EEPROM polls after a window's burn tell it done: the ECU burnt it.
            m_burnInFlight = false;
            std::lock_guard<std::mutex> guard(m_answeredLock);
            if (m_burnsUnanswered > 0)
                --m_burnsUnanswered;
        }
        const TriggerFrameExPtr& answered = m_handler->lastAnswered();
        if (silence >= IdentityGapMs && !m_triggerLogMode && m_awaitIdentity)
            m_identityReadBroken = true;
        else if (silence >= IdentityGapMs && !m_triggerLogMode && !answeringUnit().empty())
            doubtIdentity(wxString::Format("an answer after %ld ms of silence on the line", silence));
        // The ECU's logger stopped: the recording heeded no gap, so the ECU may be another one since it
        // began.
        if (answered && isRecordingSwitchOff(answered) && m_recordingEnded.exchange(false) &&
            !answeringUnit().empty())
            doubtIdentity("the recording ended");
        if (answered && answered->getType() == TriggerFrameEx::SRAM_WRITE_REQUEST)
        {
            // Kept before anything is posted: a link that ends now is reported behind this answer, and
            // its owner takes the answered writes from here before it tells anyone the link went.
            {
                std::lock_guard<std::mutex> guard(m_answeredLock);
                m_answeredWrites.push_back(answered);
            }
            postFrameEvent(EVENT_WRITES_ANSWERED, nullptr);
        }
        postFrameEvent(TriggerFrameEvent::FRAME_RECEIVED, frame, answered);
    }
    postDropped(type == TriggerFrameEx::TRIGGERFRAME_ERROR_TYPE ? frame : nullptr);
}

bool TriggerFrameCommunicationController::onCRCError()
{
    if (m_triggerLogMode)
        return true;
    postFrameEvent(TriggerFrameEvent::FRAME_CRC_ERROR, nullptr);
    Logger::logf(LOG_MESSAGE, "CRC error on the trigger-frame link");
    return m_handler->onCRCError();
}

bool TriggerFrameCommunicationController::onIdle()
{
    dropHeldOperationRequests();
    // A request sent on the link that went is no time-out of the new one.
    parkHeldRequests();
    const bool timedOut = m_handler->isTimedout(getTimeStamp());
    // Unanswered past its time: another ECU may answer behind the port by now. The request is not sent again
    // before the ECU has told who it is (held with the rest, it goes to the same ECU only). Only where an
    // ECU is known: a link that has read none has no identity to doubt, and a read of it under way is sent
    // again as any request.
    if (m_handler->takeResent() && !m_triggerLogMode)
    {
        if (m_awaitIdentity)
            m_identityReadBroken = true;
        else if (!answeringUnit().empty())
            doubtIdentity("a request went unanswered past its time");
    }
    return !timedOut;
}

bool TriggerFrameCommunicationController::onTriggerLogIdle()
{
    // Only the link's read of who answers waits for its answer in trigger-log mode: its time-outs run here,
    // as onIdle runs them outside it, so that an unanswered read is asked again and ends with the link when
    // its tries run out, instead of holding the logger's restart for good.
    if (!m_awaitIdentity)
        return true;
    const bool timedOut = m_handler->isTimedout(getTimeStamp());
    if (m_handler->takeResent())
        m_identityReadBroken = true;
    return !timedOut;
}

void TriggerFrameCommunicationController::doubtIdentity(const wxString& why)
{
    if (m_awaitIdentity)
        return;
    Logger::logf(LOG_MESSAGE, "trigger-frame link: %s: the ECU's identity is read before anything else goes",
                 why);
    awaitIdentity();
    postGeneral(IdentityInDoubt, 0);
}

void TriggerFrameCommunicationController::setLine(int baud, int bitsPerByte)
{
    m_lineRate = baud > 0 ? baud : 0;
    m_bitsPerByte = bitsPerByte > 0 ? bitsPerByte : 10;
}

void TriggerFrameCommunicationController::requestOnTheLine(size_t bytes)
{
    const long now = getTimeStamp();
    const long wire = m_lineRate > 0 ? static_cast<long>(bytes * static_cast<size_t>(m_bitsPerByte) * 1000 /
                                                         static_cast<size_t>(m_lineRate))
                                     : 0;
    m_busyUntil = std::max(now, m_busyUntil) + wire;
    m_runBytes = 0;
    m_silence = 0;
}

void TriggerFrameCommunicationController::byteHeard()
{
    const long now = getTimeStamp();
    // The worker hands on what one read took off the line byte by byte, in a moment: those bytes crossed the
    // line one after the other before it, however long they took.
    if (m_runBytes > 0 && now - m_runEnd > 1)
        closeHeardRun();
    ++m_runBytes;
    m_runEnd = now;
}

void TriggerFrameCommunicationController::closeHeardRun()
{
    if (m_runBytes == 0)
        return;
    const long wire = m_lineRate > 0 ? static_cast<long>(m_runBytes * static_cast<size_t>(m_bitsPerByte) *
                                                         1000 / static_cast<size_t>(m_lineRate))
                                     : 0;
    m_silence = std::max(m_silence, m_runEnd - m_busyUntil - wire);
    m_busyUntil = std::max(m_busyUntil, m_runEnd);
    m_runBytes = 0;
}

long TriggerFrameCommunicationController::longestSilence()
{
    closeHeardRun();
    return m_silence;
}

void TriggerFrameCommunicationController::timeout()
{
    if (m_triggerLogMode && !m_awaitIdentity)
        return;
    std::shared_ptr<TriggerFrameRequest> last = m_handler->getLastRequest();
    if (!last)
        return;
    postFrameEvent(TriggerFrameEvent::FRAME_TIMEOUT, last->frame);
    // Given up unanswered: it stays counted so until the link's end takes the count.
    m_inFlight = OperationWrites();
    m_burnInFlight = false;
    std::vector<TriggerFrameRequest> dropped = m_handler->cleanup();
    // The first is the timed-out request itself, reported above; anything else the handler still held
    // (an EEPROM poll after a burn) is reported so that no write or burn vanishes unseen.
    for (size_t i = 1; i < dropped.size(); ++i)
        postFrameEvent(EVENT_REQUEST_DROPPED, dropped[i].frame);
}

void TriggerFrameCommunicationController::setTriggerLogMode(bool on)
{
    const bool was = m_triggerLogMode.exchange(on);
    // Told by the worker, which alone posts through the held events, once the switch-off is answered. The
    // recording's end is switched off more than once (the window's stop, then the link's own resume): a later
    // switch-off with the logger already off keeps the end untold, rather than forgetting it.
    // A restart held for the ECU's identity belongs to the recording that is switched now.
    m_restartHeld = false;
    if (on)
        m_recordingEnded = false;
    else if (was)
        m_recordingEnded = true;
}

void TriggerFrameCommunicationController::queueLoggerRestart()
{
    const unsigned char payload[2] = {64, 3};
    m_queue.push_back(TriggerFrameRequest(
        std::make_shared<TriggerFrameEx>(TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND, payload, 2)));
    m_awaitingTriggerLogData = true;
}

void TriggerFrameCommunicationController::onTriggerLogNoData()
{
    ++m_noDataCount;
    // A silent logger may be a cable moved to another car's ECU, which the recording heeds nowhere else: its
    // restart waits until the ECU there has told its serial number, and goes to the same ECU only.
    if (m_triggerLogMode && (m_awaitIdentity || !answeringUnit().empty()))
    {
        m_restartHeld = true;
        doubtIdentity("the trigger logger fell silent");
    }
    else
        queueLoggerRestart();
    if (m_noDataCount > 2)
    {
        postGeneral(TriggerLogNoData, 1);
        m_noDataCount = 0;
    }
}

void TriggerFrameCommunicationController::onBaudRateReset()
{
    if (m_triggerLogMode)
        postGeneral(TriggerLogBaudrateReset, 0);
}

void TriggerFrameCommunicationController::registerForRawInput(RawInputListener* listener)
{
    std::lock_guard<std::mutex> guard(m_listenerLock);
    if (std::find(m_rawInputListeners.begin(), m_rawInputListeners.end(), listener) ==
        m_rawInputListeners.end())
        m_rawInputListeners.push_back(listener);
}

void TriggerFrameCommunicationController::unregisterForRawInput(RawInputListener* listener)
{
    std::lock_guard<std::mutex> guard(m_listenerLock);
    m_rawInputListeners.erase(std::remove(m_rawInputListeners.begin(), m_rawInputListeners.end(), listener),
                              m_rawInputListeners.end());
}

bool TriggerFrameCommunicationController::hasRawInputListener() const
{
    std::lock_guard<std::mutex> guard(m_listenerLock);
    return !m_rawInputListeners.empty();
}

void TriggerFrameCommunicationController::onRawInput(const wxMemoryBuffer& bytes)
{
    // Listeners unregister on the GUI thread; holding the lock while calling them keeps one alive
    // for the whole call.
    std::lock_guard<std::mutex> guard(m_listenerLock);
    for (RawInputListener* listener : m_rawInputListeners)
        listener->OnRawInput(bytes);
}

void TriggerFrameCommunicationController::reportProblem(const wxString& name, const wxString& detail)
{
    Logger::log(LOG_ERROR, name + ": " + detail);
    if (!m_eventHandler)
        return;
    GeneralEvent event(0);
    event.SetString(name);
    wxVariantHash values;
    values["detail"] = detail;
    event.SetValues(values);
    post(event);
}

void TriggerFrameCommunicationController::post(const wxEvent& event)
{
    if (!m_eventHandler)
        return;
    if (m_holding)
        m_held.emplace_back(event.Clone());
    else
        m_eventHandler->AddPendingEvent(event);
}

void TriggerFrameCommunicationController::releaseEvents()
{
    m_holding = false;
    std::vector<std::unique_ptr<wxEvent>> held;
    held.swap(m_held);
    for (std::unique_ptr<wxEvent>& event : held)
        if (m_eventHandler)
            m_eventHandler->QueueEvent(event.release());
}

void TriggerFrameCommunicationController::postFrameEvent(int id, const TriggerFrameExPtr& frame,
                                                         const TriggerFrameExPtr& request)
{
    TriggerFrameEvent event(id);
    event.SetFrame(frame);
    event.SetRequest(request);
    post(event);
}

void TriggerFrameCommunicationController::postGeneral(const wxString& text, int value)
{
    GeneralEvent event(0);
    event.SetString(text);
    event.SetInt(value);
    post(event);
}

void TriggerFrameCommunicationController::postDropped(const TriggerFrameExPtr& answer)
{
    for (const TriggerFrameRequest& r : m_handler->takeDropped())
    {
        if (answer)
            postFrameEvent(EVENT_REQUEST_REFUSED, answer);
        postFrameEvent(EVENT_REQUEST_DROPPED, r.frame);
    }
}
