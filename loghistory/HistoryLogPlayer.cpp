// Replay of the history's own packets.
#include "loghistory/HistoryLogPlayer.h"

#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogBufferSource.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogStore.h"

#include <mutex>

// Replays a history from the packet store it shares: the reader turns each request into one call
// on the buffer, and the player hands that reader to its base class as the thing to play. The
// reader shares ownership of the store but only refers to the history, which therefore has to
// outlive it. The factory wraps all this in a function that can be called with any history.
HistoryReplaySource::HistoryReplaySource(LogHistoryMgr& history)
    : m_history(history), m_store(history.getStore())
{
}

unsigned int HistoryReplaySource::getPacketCount()
{
    std::shared_lock<std::shared_mutex> lock(m_store->lock);
    return m_store->buffer.getHistoryCount(QUORLogBuffer::CLASS_ALL);
}

unsigned int HistoryReplaySource::getRecordCount()
{
    std::shared_lock<std::shared_mutex> lock(m_store->lock);
    return m_store->buffer.getHistoryCount(QUORLogBuffer::CLASS_REALTIME);
}

bool HistoryReplaySource::copyPacket(unsigned int index, VEZAPacket& out, int& delayMs)
{
    std::shared_lock<std::shared_mutex> lock(m_store->lock);
    // The copy is made while the lock is held, because copyFromBuffer takes none itself.
    return LogBufferSource::copyFromBuffer(m_store->buffer, index, out, delayMs);
}

int HistoryReplaySource::findRTidxByIdx(unsigned int index, unsigned int from)
{
    std::shared_lock<std::shared_mutex> lock(m_store->lock);
    return m_store->buffer.findRTidxByIdx(index, from);
}

int HistoryReplaySource::getIdxByRTIdx(unsigned int rtIndex)
{
    std::shared_lock<std::shared_mutex> lock(m_store->lock);
    return m_store->buffer.getIdxByDIdx(rtIndex, QUORLogBuffer::CLASS_REALTIME);
}

double HistoryReplaySource::getRecordTime(unsigned int rtIndex)
{
    std::shared_lock<std::shared_mutex> lock(m_store->lock);
    return m_store->buffer.getPacketTime(rtIndex);
}

void HistoryReplaySource::setCurrentPosition(unsigned int packetIndex)
{
    // The position belongs to the history and not to the buffer, so the store's lock is not taken
    // here.
    m_history.setCurrentPacketIdx(static_cast<int>(packetIndex));
}

HistoryLogPlayer::HistoryLogPlayer(wxEvtHandler* controller, LogHistoryMgr& history, wxEvtHandler* handler,
                                   std::shared_ptr<ReplayClock> clock)
    : ThreadLogPlayer(controller, nullptr, handler, std::move(clock)),
      m_reader(std::make_unique<HistoryReplaySource>(history))
{
    // The base is constructed before m_reader exists, so it is given null above and gets the
    // reader only here.
    setLogHistory(m_reader.get());
}

HistoryLogPlayer::~HistoryLogPlayer()
{
    // The worker reads through m_reader, which goes before the base's own stop.
    interruptClock();
    stopForDestruction();
}

std::function<LogPlayerIF*(FilePlayCommander*, LogHistoryBase*, wxEvtHandler*)>
HistoryLogPlayer::factory(std::shared_ptr<ReplayClock> clock)
{
    // The clock is captured by value, so the function keeps it alive between players.
    return
        [clock](FilePlayCommander* commander, LogHistoryBase* history, wxEvtHandler* target) -> LogPlayerIF* {
            // A null history also ends up here as null and yields no player.
            auto* mgr = dynamic_cast<LogHistoryMgr*>(history);
            if (!mgr)
                return nullptr;
            return new HistoryLogPlayer(commander, *mgr, target, clock);
        };
}
