// A packet store of its own behind one reader-writer lock: what a job that loads a log for itself (the
// converter, the GPS export) reads, and the store that tests replay. Loading, appending and emptying
// take the lock exclusively; every read takes it shared for that read alone.
#pragma once

#include "comm/packets/QUORLogBuffer.h"
#include "common/Containers.h"
#include "loghistory/ReplaySourceIF.h"

#include <atomic>
#include <shared_mutex>

class LogBufferSource : public ReplaySourceIF
{
public:
    LogBufferSource() = default;
    LogBufferSource(const LogBufferSource&) = delete;
    LogBufferSource& operator=(const LogBufferSource&) = delete;

    /// Replaces the contents with the block log at `path`; false for a missing file or a rejected header.
    bool loadFromFile(const wxString& path);
    void addPacket(const VEZAPacket& packet);
    void clear();
    StringHash getHeader();
    wxString getFileName();
    unsigned int getHistoryCount(unsigned int mask);
    unsigned int getCurrentPosition() const { return m_position.load(); }

    unsigned int getPacketCount() override;
    unsigned int getRecordCount() override;
    bool copyPacket(unsigned int index, VEZAPacket& out, int& delayMs) override;
    int findRTidxByIdx(unsigned int index, unsigned int from) override;
    int getIdxByRTIdx(unsigned int rtIndex) override;
    double getRecordTime(unsigned int rtIndex) override;
    void setCurrentPosition(unsigned int packetIndex) override { m_position.store(packetIndex); }

    /// `copyPacket` over a buffer whose lock the caller holds (shared at least).
    static bool copyFromBuffer(QUORLogBuffer& buffer, unsigned int index, VEZAPacket& out, int& delayMs);

private:
    std::shared_mutex m_lock;
    QUORLogBuffer m_buffer;
    StringHash m_header;
    wxString m_fileName;
    std::atomic<unsigned int> m_position{0};
};
