// A bench sender for an AIM dash logger without an ECU: one slider per dash channel, and while sending
// is on every channel's value goes out on a serial port as a dash record, all channels once every
// 200 ms, in ascending channel order, 10 ms apart.
//
// Everything runs on the GUI thread; the records of one cycle are spread over a chain of short timers,
// so the window never sleeps between them.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class AIMParser;
class CommunicationBase;
class SerialConfig;
class wxTextCtrl;

class AIMTestFrame : public wxFrame
{
public:
    /// One dash channel of the window: its code (also its slider's id), its label and slider range.
    struct Channel
    {
        int channel;
        const char* label;
        int minimum;
        int maximum;
        /// Temperatures: tenths of a degree plus 1000; the gear: one above the slider.
        enum Rule
        {
            RAW,
            TEMPERATURE,
            GEAR
        } rule;
    };
    static const std::vector<Channel>& Channels();
    /// The value sent for a slider position of the channel; 0 for a channel not in the table.
    static int ValueFor(int channel, int position);
    /// The baud rate of the speed field's text: a positive decimal number, else 19200.
    static long SpeedOf(const wxString& text);

    static constexpr int SendPeriodMs = 200;
    static constexpr int ChannelGapMs = 10;
    static constexpr long DefaultSpeed = 19200;
    static const char* const DefaultPort;

    explicit AIMTestFrame(wxWindow* parent);
    ~AIMTestFrame() override;
    /// A closed window sends nothing more: wx deletes it only when the program is next idle.
    bool Destroy() override;

    bool isSending() const { return m_sendTimer.IsRunning(); }
    /// The value the next cycle sends for the channel; -1 when it is not in the table.
    int valueOf(int channel) const;
    wxString portName() const;
    long baudRate() const;

private:
    void OnChValueChanged(wxScrollEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnChannelStep(wxTimerEvent& event);
    void OnButton(wxCommandEvent& event);
    /// Sends the next channel of the cycle and schedules the one after it.
    void sendNext();
    void replacePort(const wxString& name, long speed);

    std::unique_ptr<SerialConfig> m_portConfig;
    std::unique_ptr<CommunicationBase> m_port;
    wxTextCtrl* m_portField = nullptr;
    wxTextCtrl* m_speedField = nullptr;
    std::unique_ptr<AIMParser> m_parser;
    wxTimer m_sendTimer;
    wxTimer m_stepTimer;
    unsigned char m_sendBuffer[256] = {};
    int m_sendPeriod = SendPeriodMs;
    /// Whether Start was used: Set then resumes sending.
    bool m_started = false;
    /// The channels of the running cycle, ascending, and the next one to send.
    std::vector<int> m_cycle;
    size_t m_next = 0;
    /// The port failed to open or write: said once until Set, and retried only now and then.
    bool m_portFailed = false;
    int m_cyclesSinceFailure = 0;

    wxDECLARE_EVENT_TABLE();
};
