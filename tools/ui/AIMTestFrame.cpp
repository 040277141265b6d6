#include "tools/ui/AIMTestFrame.h"

#include "comm/device/AIMParser.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/Logger.h"
#include "common/QuorException.h"
#include "common/ui/WindowPlace.h"
#include "config/SerialConfig.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
const int idSendTimer = wxNewId();
const int idSetButton = wxNewId();
const int idStartButton = wxNewId();
const int idStopButton = wxNewId();

/// A port that cannot be opened is tried again after this many cycles (2 s), not at every record.
constexpr int RetryCycles = 10;

const char* const SerialFailure = "AIMTestFrame::OnTimer() - Serial Exception!!!";

AIMTestFrame::PortMaker& portMaker()
{
    static AIMTestFrame::PortMaker maker;
    return maker;
}
} // namespace

// The port's thread: it owns the port and its settings, sends each cycle handed to it with the channel gap
// between its records, and ends after the call it is in once the window lets go of it. Nothing of the
// window is reached from it.
class AIMTestFrame::Sender
{
public:
    static std::shared_ptr<Sender> start(const wxString& name, long speed)
    {
        auto sender = std::shared_ptr<Sender>(new Sender(name, speed));
        try
        {
            std::thread([sender] { sender->run(); }).detach();
        }
        catch (const std::system_error&)
        {
            Logger::log(LOG_ERROR, "AIMTestFrame: cannot start the port's thread");
            return nullptr;
        }
        return sender;
    }

    /// Hands a cycle over; false (the cycle is left out) while the one before is still being sent.
    bool offer(std::vector<std::vector<unsigned char>> cycle)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_busy || !m_pending.empty())
            return false;
        m_pending = std::move(cycle);
        m_changed.notify_all();
        return true;
    }
    /// Whether the last send found the port not open.
    bool portDown() const { return m_down; }
    /// The thread sends nothing more and ends after the call it is in.
    void end()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_ended = true;
        m_changed.notify_all();
    }

private:
    Sender(const wxString& name, long speed)
    {
        m_config.setPortName(name);
        m_config.setBaudRate(speed);
        const PortMaker& maker = portMaker();
        m_port.reset(maker ? maker(&m_config) : new SerialPortHandler(&m_config));
    }

    void run()
    {
        for (;;)
        {
            std::vector<std::vector<unsigned char>> cycle;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                m_changed.wait(guard, [this] { return m_ended || !m_pending.empty(); });
                if (m_ended)
                    return;
                cycle.swap(m_pending);
                m_busy = true;
            }
            for (size_t i = 0; i < cycle.size(); ++i)
            {
                if (i > 0)
                {
                    std::unique_lock<std::mutex> guard(m_lock);
                    if (m_changed.wait_for(guard, std::chrono::milliseconds(ChannelGapMs),
                                           [this] { return m_ended; }))
                        return;
                }
                if (!send(cycle[i]))
                    break;
            }
            std::lock_guard<std::mutex> guard(m_lock);
            m_busy = false;
        }
    }

    /// False when the port did not open: the rest of the cycle is left out.
    bool send(std::vector<unsigned char>& record)
    {
        try
        {
            m_port->SendString(record.data(), static_cast<unsigned>(record.size()));
            m_failed = false;
            m_down = false;
            return true;
        }
        catch (...)
        {
            if (!m_failed)
                Logger::logf(LOG_ERROR, "%s", SerialFailure);
            m_failed = true;
            // A port that did not open will not open for the next channel either.
            m_down = !m_port->IsOpen();
            return !m_down;
        }
    }

    SerialConfig m_config;
    std::unique_ptr<CommunicationBase> m_port;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::vector<unsigned char>> m_pending;
    bool m_busy = false;
    bool m_ended = false;
    /// The port failed: said once until it sends again (the sender's thread only).
    bool m_failed = false;
    std::atomic<bool> m_down{false};
};

void AIMTestFrame::setPortMaker(PortMaker maker)
{
    portMaker() = std::move(maker);
}

const char* const AIMTestFrame::DefaultPort = "/dev/ttyUSB0";

wxBEGIN_EVENT_TABLE(AIMTestFrame, wxFrame)
    EVT_BUTTON(wxID_ANY, AIMTestFrame::OnButton)
    EVT_COMMAND_SCROLL(wxID_ANY, AIMTestFrame::OnChValueChanged)
    EVT_TIMER(idSendTimer, AIMTestFrame::OnTimer)
wxEND_EVENT_TABLE()

const std::vector<AIMTestFrame::Channel>& AIMTestFrame::Channels()
{
    static const std::vector<Channel> channels = {
        {1, "RPM (1/min)", 0, 16000, Channel::RAW},
        {5, "Wheel speed (km/h)", 0, 1000, Channel::RAW},
        {9, "Oil pressure (bar*1000)", 0, 10000, Channel::RAW},
        {13, "Oil temp (C)", -100, 100, Channel::TEMPERATURE},
        {17, "Water temp (C)", -100, 100, Channel::TEMPERATURE},
        {21, "Fuel pressure (bar*1000)", 0, 10000, Channel::RAW},
        {33, "Battery voltage (mV)", 0, 18000, Channel::RAW},
        {45, "Throttle angle (%*10)", 0, 1000, Channel::RAW},
        {69, "Mainfold press (mBar)", 0, 10000, Channel::RAW},
        {97, "Air charge temp (C)", -100, 200, Channel::TEMPERATURE},
        {101, "Exhaust temp (C)", -100, 500, Channel::TEMPERATURE},
        {105, "Lambda sensors (l*1000)", 0, 10000, Channel::RAW},
        {109, "Fuel temp (C)", -100, 200, Channel::TEMPERATURE},
        {113, "Gear", 0, 10, Channel::GEAR},
    };
    return channels;
}

int AIMTestFrame::ValueFor(int channel, int position)
{
    for (const Channel& row : Channels())
        if (row.channel == channel)
            switch (row.rule)
            {
            case Channel::TEMPERATURE:
                return position * 10 + 1000;
            case Channel::GEAR:
                return position + 1;
            case Channel::RAW:
                return position;
            }
    return 0;
}

long AIMTestFrame::SpeedOf(const wxString& text)
{
    long speed = 0;
    if (!text.Strip(wxString::both).ToLong(&speed, 10) || speed <= 0)
        return DefaultSpeed;
    return speed;
}

AIMTestFrame::AIMTestFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "AIM Test"), m_parser(std::make_unique<AIMParser>(nullptr))
{
    m_sendTimer.SetOwner(this, idSendTimer);
    m_sendPeriod = SendPeriodMs;
    replacePort(DefaultPort, DefaultSpeed);

    auto* panel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The fourteen rows of labelled sliders are taller than many screens: they scroll above the port
    // row, which always stays in view.
    auto* channels =
        new wxScrolledWindow(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL);
    // A column of labels and one of sliders: the sliders share what the labels leave, so the window is as
    // wide as the longest label and a slider long enough to set a value by hand, its scale's ends in view.
    constexpr int kSliderWidth = 420;
    auto* rows = new wxFlexGridSizer(2, 0, 0);
    rows->AddGrowableCol(1);
    for (const Channel& row : Channels())
    {
        rows->Add(new wxStaticText(channels, wxID_ANY, wxString::Format("%s (%i)", row.label, row.channel)),
                  0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        rows->Add(new wxSlider(channels, row.channel, 0, row.minimum, row.maximum, wxDefaultPosition,
                               wxSize(kSliderWidth, -1), wxSL_HORIZONTAL | wxSL_LABELS),
                  1, wxEXPAND | wxALL, 5);
        m_parser->channelValues()[row.channel] = 0;
    }
    channels->SetSizer(rows);
    const wxSize content = rows->CalcMin();
    const wxRect screen = WindowPlace::ScreenArea(parent);
    const int room = screen.height > 0 ? screen.height - 160 : 600;
    const int across = screen.width > 0 ? screen.width - 40 : 1000;
    const int wide = content.x + std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, channels));
    // The window is as wide as the rows, which then scroll only up and down: scrolling sideways in steps,
    // the rows' last pixels would not fill the last step and bring a bar across for nothing. Only on a
    // screen narrower than the rows do they scroll sideways too, so that the window stays on the screen.
    channels->SetScrollRate(wide > across ? 10 : 0, 10);
    channels->SetMinSize(wxSize(std::min(wide, across), std::min(content.y, std::max(200, room))));
    column->Add(channels, 1, wxEXPAND);
    column->Add(new wxStaticLine(panel, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    m_portField = new wxTextCtrl(panel, wxID_ANY, DefaultPort, wxDefaultPosition, wxSize(160, -1));
    m_speedField = new wxTextCtrl(panel, wxID_ANY, wxString::Format("%ld", DefaultSpeed));
    bottom->Add(new wxStaticText(panel, wxID_ANY, "Port:"), 0, wxEXPAND | wxALL, 5);
    bottom->Add(m_portField, 0, wxEXPAND | wxALL, 5);
    bottom->Add(new wxStaticText(panel, wxID_ANY, "Speed:"), 0, wxEXPAND | wxALL, 5);
    bottom->Add(m_speedField, 0, wxEXPAND | wxALL, 5);
    bottom->Add(new wxButton(panel, idSetButton, "Set"), 0, wxEXPAND | wxALL, 5);
    bottom->Add(new wxButton(panel, idStartButton, "Start"), 0, wxEXPAND | wxALL, 5);
    bottom->Add(new wxButton(panel, idStopButton, "Stop"), 0, wxEXPAND | wxALL, 5);
    column->Add(bottom, 0, wxEXPAND);
    panel->SetSizer(column);
    panel->SetInitialSize(panel->GetBestSize());
    SetInitialSize(GetBestSize());
    WindowPlace::CentreOnParent(this, parent);
}

AIMTestFrame::~AIMTestFrame()
{
    m_sendTimer.Stop();
    if (m_sender)
        m_sender->end();
    m_parser.reset();
}

bool AIMTestFrame::Destroy()
{
    m_sendTimer.Stop();
    if (m_sender)
        m_sender->end();
    return wxFrame::Destroy();
}

int AIMTestFrame::valueOf(int channel) const
{
    auto found = m_parser->channelValues().find(channel);
    return found == m_parser->channelValues().end() ? -1 : found->second;
}

wxString AIMTestFrame::portName() const
{
    return m_portName;
}

long AIMTestFrame::baudRate() const
{
    return m_baudRate;
}

void AIMTestFrame::OnChValueChanged(wxScrollEvent& event)
{
    m_parser->channelValues()[event.GetId()] = ValueFor(event.GetId(), event.GetPosition());
}

void AIMTestFrame::OnTimer(wxTimerEvent&)
{
    if (!m_sender)
        return;
    if (m_sender->portDown() && ++m_cyclesSinceFailure < RetryCycles)
        return;
    m_cyclesSinceFailure = 0;
    std::vector<int> channels;
    for (const auto& entry : m_parser->channelValues())
        channels.push_back(entry.first);
    std::sort(channels.begin(), channels.end());
    std::vector<std::vector<unsigned char>> cycle;
    for (const int channel : channels)
    {
        m_parser->sendChannel(static_cast<unsigned char>(channel));
        int length = 0;
        m_parser->tx(m_sendBuffer, length);
        if (length >= 1)
            cycle.emplace_back(m_sendBuffer, m_sendBuffer + length);
    }
    // A cycle still under way (a busy machine, a port that does not answer) runs to its end; this tick is
    // left out.
    m_sender->offer(std::move(cycle));
}

void AIMTestFrame::replacePort(const wxString& name, long speed)
{
    if (m_sender)
        m_sender->end();
    m_portName = name;
    m_baudRate = speed;
    m_sender = Sender::start(name, speed);
    m_cyclesSinceFailure = 0;
}

void AIMTestFrame::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == idStartButton)
    {
        if (!m_sendTimer.IsRunning())
        {
            m_sendTimer.Start(m_sendPeriod, wxTIMER_CONTINUOUS);
            m_started = true;
        }
    }
    else if (id == idStopButton)
    {
        m_sendTimer.Stop();
    }
    else if (id == idSetButton)
    {
        m_sendTimer.Stop();
        replacePort(m_portField->GetValue().Strip(wxString::both), SpeedOf(m_speedField->GetValue()));
        // Once sending has been started, Set leaves it on at the period it last ran with.
        if (m_started)
            m_sendTimer.Start(m_sendPeriod, wxTIMER_CONTINUOUS);
    }
    else
        event.Skip();
}
