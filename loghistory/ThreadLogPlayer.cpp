// Replay of a stored drive at its recorded pace.
#include "loghistory/ThreadLogPlayer.h"

#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "loghistory/ReplaySourceIF.h"

#include <algorithm>

// Each process() step posts one packet, moves the due time forward and sleeps until then; a false
// return ends the run. Position, speed, repeat flag and source are atomics because other threads
// set them while the worker reads them. The due times belong to the worker alone, so a seek,
// resume or new run asks for a fresh schedule through m_restartSchedule. The packet count is taken
// once and kept, even across stop(), until reset() or setLogHistory() clears m_counted.
ThreadLogPlayer::ThreadLogPlayer(wxEvtHandler* controller, ReplaySourceIF* source, wxEvtHandler* handler,
                                 std::shared_ptr<ReplayClock> clock)
    : m_controller(controller), m_source(source), m_handler(handler),
      m_clock(clock ? std::move(clock) : std::make_shared<SteadyReplayClock>())
{
}

ThreadLogPlayer::~ThreadLogPlayer()
{
    // A worker asleep between two records is woken first, since its wait can last up to
    // MAX_RECORD_WAIT_MS.
    m_clock->interrupt();
    stopForDestruction();
}

double ThreadLogPlayer::waitAfter(const VEZAPacket& packet, double recordedDelayMs, int speed,
                                  int minIntervalMs)
{
    if (packet.getType() != VezaTypesHelper::VEZA_READ_SENSORS)
        return OTHER_PACKET_WAIT_MS;
    const int sub = packet.getSubType();
    const double recorded = (sub >= 1 && sub <= 3) ? recordedDelayMs : OTHER_REALTIME_WAIT_MS;
    // The speed divides before the cap applies: 12000 ms at speed 2 gives 6000 and is cut to 5000,
    // while 100 ms at speed 4 gives 25.
    const double wait = std::min(recorded / std::max(speed, 1), static_cast<double>(MAX_RECORD_WAIT_MS));
    // Applied last, so the minimum wins over the cap and also replaces a negative gap from stamps
    // that run backwards.
    return std::max(wait, static_cast<double>(minIntervalMs));
}

double ThreadLogPlayer::recordedDelay(ReplaySourceIF* source, int rtIndex, int stored)
{
    // The stored delay is whole milliseconds; at the line rate a record lasts 6.5 ms, and rounding each
    // one would put the replay several per cent off the log's time.
    if (rtIndex < 0)
        return stored;
    const double now = source->getRecordTime(static_cast<unsigned int>(rtIndex));
    const double next = source->getRecordTime(static_cast<unsigned int>(rtIndex) + 1);
    if (now < 0 || next < 0)
        return stored;
    // Stamps are in seconds: 12.0000 and 12.0065 give 6.5 ms.
    return (next - now) * 1000.0;
}

void ThreadLogPlayer::advanceSchedule(const VEZAPacket& packet, double recordedDelayMs)
{
    const double step = waitAfter(packet, recordedDelayMs, m_speed, m_minInterval);
    if (packet.getType() == VezaTypesHelper::VEZA_READ_SENSORS)
    {
        // The step is added to the old due time, not to the clock, so a late wake-up does not add
        // up: due at 1000 plus 80 is 1080 even if the clock already reads 1003.
        m_recordDueMs = m_dueMs + step;
        m_recordDueSet = true;
        m_dueMs = m_recordDueMs;
        return;
    }
    // Other packets sit between two records of the log: their waits come out of the records' time.
    const double before = m_dueMs;
    m_dueMs += step;
    // A record leaves both due times equal, say 1080; a following 5 ms packet gives 1085 and is
    // cut back to 1080, so the next one follows at once. Before the first record after a restart
    // there is no such limit and the full wait counts.
    if (m_recordDueSet)
        m_dueMs = std::min(m_dueMs, std::max(m_recordDueMs, before));
}

// A seek can come before the first step has fixed the count; the source is then asked directly,
// and no source counts as zero packets.
unsigned int ThreadLogPlayer::runCount()
{
    if (m_counted)
        return m_count;
    ReplaySourceIF* source = m_source;
    return source ? source->getPacketCount() : 0;
}

bool ThreadLogPlayer::process()
{
    ReplaySourceIF* source = m_source;
    if (!m_counted)
    {
        m_counted = true;
        m_sentThisPass = false;
        if (source)
            source->setCurrentPosition(m_position);
        m_count = source ? source->getPacketCount() : 0;
        m_restartSchedule = true;
    }
    if (m_position < m_count && source)
    {
        // The position moves on before the copy, so an unreadable packet is skipped by the next
        // step. Nothing writes it after the wait below, so a seek made during that wait is kept.
        const unsigned int index = m_position++;
        VEZAPacket packet;
        int delay = 0;
        if (!source->copyPacket(index, packet, delay))
        {
            Logger::log(LOG_MESSAGE, "ThreadLogPlayer::process() - packet is NULL");
            return true;
        }
        const int rtIndex = source->findRTidxByIdx(index, 0);
        const double now = m_clock->nowMs();
        // The exchange reads and clears the flag at once, so a request arriving later still counts
        // for the next packet. With a due time of 1000, a clock at 1400 keeps the schedule and
        // catches up, while 1501 starts again from 1501.
        if (m_restartSchedule.exchange(false) || now - m_dueMs > CATCH_UP_LIMIT_MS)
        {
            m_dueMs = now;
            m_recordDueSet = false;
        }
        sendEvent(packet, rtIndex);
        m_sentThisPass = true;
        advanceSchedule(packet, recordedDelay(source, rtIndex, delay));
        // An interrupted wait means a stop: the run ends here rather than sending one more packet.
        return m_clock->waitUntil(m_dueMs);
    }
    if (m_repeat)
    {
        m_position = 0;
        // A pass that sent nothing would start the next one at once, over and over.
        const bool idle = !m_sentThisPass;
        m_sentThisPass = false;
        return idle ? m_clock->wait(OTHER_PACKET_WAIT_MS) : true;
    }
    // The event is queued, not handled here, because this runs on the worker thread.
    if (m_controller)
    {
        GeneralEvent event(0);
        event.SetString("SET_STOPPED");
        m_controller->AddPendingEvent(event);
    }
    return false;
}

void ThreadLogPlayer::sendEvent(const VEZAPacket& packet, int index)
{
    if (!m_handler)
        return;
    InputEvent event(0);
    event.SetPacket(packet);
    event.SetLogIndex(index);
    m_handler->AddPendingEvent(event);
}

void ThreadLogPlayer::start(int priority)
{
    // An interrupt left from an earlier stop must be gone before the worker runs, or its first
    // wait could end the run.
    m_clock->clearInterrupt();
    ProcessBase::start(priority);
}

void ThreadLogPlayer::stop()
{
    if (isRunning())
    {
        m_clock->interrupt();
        ProcessBase::stop();
    }
    // The rewind happens even when nothing was running; unlike reset(), the repeat flag and the
    // packet count stay.
    m_position = 0;
}

void ThreadLogPlayer::reset()
{
    m_position = 0;
    m_repeat = false;
    m_counted = false;
}

void ThreadLogPlayer::finished()
{
    Logger::log(LOG_MESSAGE, "finished");
}

void ThreadLogPlayer::setPosition(unsigned int rtIndex)
{
    ReplaySourceIF* source = m_source;
    const int index = source ? source->getIdxByRTIdx(rtIndex) : -1;
    if (index < 0)
        m_position = 0;
    else if (static_cast<unsigned int>(index) < runCount())
        m_position = static_cast<unsigned int>(index);
    // The old due time belongs to the place before the seek.
    m_restartSchedule = true;
}

void ThreadLogPlayer::setSpeed(unsigned char speed)
{
    m_speed = (speed == 1 || speed == 2 || speed == 4) ? speed : 1;
}

void ThreadLogPlayer::setLogHistory(ReplaySourceIF* source)
{
    m_source = source;
    m_position = 0;
    m_counted = false;
}
