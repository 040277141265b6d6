/*
 * Counts are turned into text on demand: the elapsed time comes from the clock, and toString
 * divides the packet count by it.
 */
#include "app/QuorDeskInfo.h"

QuorDeskInfo::QuorDeskInfo() : m_startTime(wxDateTime::UNow()) {}

wxTimeSpan QuorDeskInfo::getElapsedTime() const
{
    return wxDateTime::UNow() - m_startTime;
}

wxString QuorDeskInfo::toString() const
{
    return toString(getElapsedTime());
}

wxString QuorDeskInfo::toString(const wxTimeSpan& elapsed) const
{
    // Whole seconds only: 2500 ms counts as 2, so 101 packets give an average of 50. The division
    // also drops its remainder.
    const long long seconds = elapsed.GetMilliseconds().GetValue() / 1000;
    // Within the first whole second there is no average yet.
    const long long average = seconds > 0 ? m_rtPackets / seconds : 0;
    wxString text = "Elapsed time: " + elapsed.Format("%H:%M:%S") + "\n";
    text += wxString::Format("Received RT packets: %d \n", static_cast<int>(m_rtPackets));
    text += wxString::Format("Average update frequency: %d\n", static_cast<int>(average));
    text += wxString::Format("RT CRC errors: %d\n", static_cast<int>(m_rtCRCErrors));
    text += wxString::Format("RT timedout packets: %d\n", static_cast<int>(m_rtTimeouts));
    return text;
}
