// A bench sender for an AIM dash logger without an ECU: one slider per dash channel, and while sending
// is on every channel's value goes out on a serial port as a dash record, all channels once every
// 200 ms, in ascending channel order, 10 ms apart.
//
// The GUI thread makes each cycle's records from the sliders; a thread of the port's own sends them, 10 ms
// apart, so that a port call that does not return (a stuck adapter) holds neither the window nor its close.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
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

    /// Makes the window's ports instead of the serial transport (for tests: a port that blocks); null
    /// restores it.
    using PortMaker = std::function<CommunicationBase*(SerialConfig*)>;
    static void setPortMaker(PortMaker maker);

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
    class Sender;

    void OnChValueChanged(wxScrollEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnButton(wxCommandEvent& event);
    void replacePort(const wxString& name, long speed);

    wxString m_portName;
    long m_baudRate = DefaultSpeed;
    /// The port's thread and what it shares with the window; a replaced or closed window's sender ends
    /// after the port call it is in, with its port.
    std::shared_ptr<Sender> m_sender;
    wxTextCtrl* m_portField = nullptr;
    wxTextCtrl* m_speedField = nullptr;
    std::unique_ptr<AIMParser> m_parser;
    wxTimer m_sendTimer;
    unsigned char m_sendBuffer[256] = {};
    int m_sendPeriod = SendPeriodMs;
    /// Whether Start was used: Set then resumes sending.
    bool m_started = false;
    /// Cycles left out since the port was found not to open: it is tried again only now and then.
    int m_cyclesSinceFailure = 0;

    wxDECLARE_EVENT_TABLE();
};
