// The replay of the log history itself: a store reader over the history's shared packets and the player
// the replay controller makes over it.
#pragma once

#include "loghistory/LogPlayerIF.h"
#include "loghistory/ReplaySourceIF.h"
#include "loghistory/ThreadLogPlayer.h"

#include <memory>

class FilePlayCommander;
class LogHistoryBase;
class LogHistoryMgr;
struct LogStore;

/// Reads a history's packets under its store's lock, each call for itself alone, so that live appends go
/// on between two packets of a replay. Seeks move the history's own reading position.
class HistoryReplaySource : public ReplaySourceIF
{
public:
    explicit HistoryReplaySource(LogHistoryMgr& history);

    unsigned int getPacketCount() override;
    unsigned int getRecordCount() override;
    bool copyPacket(unsigned int index, VEZAPacket& out, int& delayMs) override;
    int findRTidxByIdx(unsigned int index, unsigned int from) override;
    int getIdxByRTIdx(unsigned int rtIndex) override;
    double getRecordTime(unsigned int rtIndex) override;
    void setCurrentPosition(unsigned int packetIndex) override;

private:
    LogHistoryMgr& m_history;
    std::shared_ptr<LogStore> m_store;
};

/// The player of a history's packets, owning its store reader.
class HistoryLogPlayer : public ThreadLogPlayer
{
public:
    HistoryLogPlayer(wxEvtHandler* controller, LogHistoryMgr& history, wxEvtHandler* handler,
                     std::shared_ptr<ReplayClock> clock = nullptr);
    ~HistoryLogPlayer() override;

    /// What `FilePlayCommander` takes to make its players: null for a history that is not a
    /// `LogHistoryMgr`. A non-null clock is shared by every player it makes.
    static std::function<LogPlayerIF*(FilePlayCommander*, LogHistoryBase*, wxEvtHandler*)>
    factory(std::shared_ptr<ReplayClock> clock = nullptr);

private:
    std::unique_ptr<HistoryReplaySource> m_reader;
};
