// The main window's run counters: start time, received realtime packets, CRC errors and time-outs, and
// their summary for the information box.
#pragma once
#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>

class QuorDeskInfo
{
public:
    QuorDeskInfo();
    virtual ~QuorDeskInfo() = default;

    void receiveRtPacket() { ++m_rtPackets; }
    void receiveRtCRCError() { ++m_rtCRCErrors; }
    void receiveRtTimeout() { ++m_rtTimeouts; }

    wxTimeSpan getElapsedTime() const;
    /// Elapsed time, packets, their average per whole second (0 within the first second), CRC errors
    /// and time-outs, one per line.
    wxString toString() const;
    /// The same for a given elapsed time.
    wxString toString(const wxTimeSpan& elapsed) const;

    uint32_t getRtPackets() const { return m_rtPackets; }
    uint32_t getRtCRCErrors() const { return m_rtCRCErrors; }
    uint32_t getRtTimeouts() const { return m_rtTimeouts; }

private:
    wxDateTime m_startTime;
    uint32_t m_rtPackets = 0;
    uint32_t m_rtCRCErrors = 0;
    uint32_t m_rtTimeouts = 0;
};
