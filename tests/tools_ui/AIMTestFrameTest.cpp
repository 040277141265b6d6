// The AIM dash test sender over a pseudo-terminal: what each slider position sends, the records of one
// cycle in ascending channel order, Start, Stop and Set, and a port that does not open.
#include "tools/ui/AIMTestFrame.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "tests/support/CutControls.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HeldReadPort.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OverItsOwner.h"
#include "tests/support/SimAimDash.h"
#include "tests/support/SimPty.h"
#include "tests/support/ToolkitWindows.h"
#include "tests/support/WindowDeletion.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

struct Record
{
    int channel;
    int value;
};

/// The dash's side of the line: five bytes a record, the channel, 0xA3, the value high and low, the sum.
class DashReader
{
public:
    explicit DashReader(SimPty& pty) : m_pty(pty) {}
    /// Takes what has arrived; false on a record that is not a good dash record.
    bool poll()
    {
        const std::vector<unsigned char> got = m_pty.read(4096, 0);
        m_bytes.insert(m_bytes.end(), got.begin(), got.end());
        while (m_bytes.size() >= 5)
        {
            const unsigned sum = (m_bytes[0] + m_bytes[1] + m_bytes[2] + m_bytes[3]) & 0xFF;
            if (m_bytes[1] != 0xA3 || m_bytes[4] != sum)
                m_bad = true;
            records.push_back({m_bytes[0], (m_bytes[2] << 8) | m_bytes[3]});
            m_bytes.erase(m_bytes.begin(), m_bytes.begin() + 5);
        }
        return !m_bad;
    }
    std::vector<Record> records;

private:
    SimPty& m_pty;
    std::vector<unsigned char> m_bytes;
    bool m_bad = false;
};

std::vector<int> channelCodes()
{
    std::vector<int> codes;
    for (const AIMTestFrame::Channel& row : AIMTestFrame::Channels())
        codes.push_back(row.channel);
    return codes;
}

class AIMTestFrameOverAPty : public ::testing::Test
{
protected:
    AIMTestFrameOverAPty() : frame(new AIMTestFrame(nullptr)) { frame->Show(); }
    // The frame's sending on the pty stops in its destructor: it is gone before the pty.
    ~AIMTestFrameOverAPty() override { EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame)); }

    template <typename T> T* child(const wxString& label = wxString()) const
    {
        for (wxWindow* panel : frame->GetChildren())
            for (wxWindow* window : panel->GetChildren())
                if (auto* found = dynamic_cast<T*>(window))
                    if (label.empty() || found->GetLabel() == label)
                        return found;
        return nullptr;
    }
    std::vector<wxTextCtrl*> fields() const
    {
        std::vector<wxTextCtrl*> all;
        for (wxWindow* panel : frame->GetChildren())
            for (wxWindow* window : panel->GetChildren())
                if (auto* field = dynamic_cast<wxTextCtrl*>(window))
                    all.push_back(field);
        return all;
    }
    void press(const wxString& label)
    {
        wxButton* button = child<wxButton>(label);
        ASSERT_NE(button, nullptr) << label;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    void set(const wxString& port, const wxString& speed)
    {
        const auto both = fields();
        ASSERT_EQ(both.size(), 2u);
        both[0]->SetValue(port);
        both[1]->SetValue(speed);
        press("Set");
    }
    /// Moves a slider as a drag does: the thumb-track events carry the position.
    void drag(int channel, int position)
    {
        auto* slider = dynamic_cast<wxSlider*>(frame->FindWindow(channel));
        ASSERT_NE(slider, nullptr) << channel;
        slider->SetValue(position);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, channel, position, wxHORIZONTAL);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }
    /// Runs until the reader holds `count` records.
    bool receive(DashReader& reader, size_t count)
    {
        bool good = true;
        const bool got = runEventLoopUntil(
            [&] {
                good = reader.poll() && good;
                return reader.records.size() >= count;
            },
            20000);
        return got && good;
    }

    SimPty pty;
    AIMTestFrame* frame;
};

} // namespace

TEST(AIMTestFrameValues, SliderPositionsAndSpeedsBecomeWhatIsSent)
{
    const struct
    {
        int channel, position, value;
    } values[] = {{1, 16000, 16000}, {13, -100, 0}, {17, 0, 1000},   {101, 500, 6000}, {97, 200, 3000},
                  {113, 0, 1},       {113, 10, 11}, {105, 980, 980}, {2, 50, 0}};
    for (const auto& c : values)
        EXPECT_EQ(AIMTestFrame::ValueFor(c.channel, c.position), c.value)
            << c.channel << " at " << c.position;

    const struct
    {
        const char* text;
        long speed;
    } speeds[] = {{"9600", 9600},   {" 115200 ", 115200}, {"fast", 19200}, {"", 19200},
                  {"-9600", 19200}, {"0", 19200},         {"12ab", 19200}};
    for (const auto& c : speeds)
        EXPECT_EQ(AIMTestFrame::SpeedOf(c.text), c.speed) << c.text;
}

TEST(AIMTestFrameLayout, OpensOverTheMainWindowWithEverySliderWholeWithoutAScrollBarAcross)
{
    // The suite's screen and, on a display of its own, the smallest one (tools_ui_rows_whole_1024x768). The
    // main window stands off the screen's middle, so that a window centred on the screen is told apart.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", screen.GetPosition() + wxPoint(60, 40),
                             wxSize(screen.width * 3 / 4, screen.height * 3 / 4));
    main->Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return main->IsShownOnScreen(); }, 20000));
    auto* frame = new AIMTestFrame(main);
    frame->Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return frame->IsShownOnScreen(); }, 20000));
    wxScrolledWindow* channels = nullptr;
    for (wxWindow* panel : frame->GetChildren())
        for (wxWindow* child : panel->GetChildren())
            if (!channels)
                channels = dynamic_cast<wxScrolledWindow*>(child);
    ASSERT_NE(channels, nullptr);
    EXPECT_TRUE(wxGetClientDisplayRect().Contains(frame->GetScreenRect()))
        << frame->GetScreenRect().x << "+" << frame->GetScreenRect().width;
    // A window that grows in its first moments is centred again at its size.
    runEventLoopUntil([&] { return quor_test::offItsOwner(*frame, *main).empty(); }, 5000);
    EXPECT_EQ(quor_test::offItsOwner(*frame, *main), "");
    // The toolkit hides a bar the contents no longer need once it has laid the window out anew.
    EXPECT_TRUE(runEventLoopUntil([&] { return !quor_test::horizontalBarShown(*channels); }, 10000))
        << "a scroll bar across: " << channels->GetVirtualSize().x << " wide in "
        << channels->GetClientSize().x;
    EXPECT_GE(channels->GetClientSize().x, channels->GetSizer()->GetMinSize().x);
    // Each slider with its scale's ends in view, the port row below them whole.
    EXPECT_EQ(quor_test::controlsCutAtTheRight(channels, channels), "")
        << "cut at the right of " << channels->GetClientSize().x;
    EXPECT_EQ(quor_test::controlsCutAtTheRight(frame, frame), "");
    EXPECT_EQ(quor_test::controlsCutShort(frame), "");
    frame->Destroy();
    main->Destroy();
    runEventLoopFor(0);
}

TEST_F(AIMTestFrameOverAPty, EveryCycleSendsEachChannelOnceInAscendingOrderWithTheSlidersValues)
{
    ASSERT_TRUE(pty.ok());
    EXPECT_EQ(frame->GetTitle(), "AIM Test");
    EXPECT_EQ(frame->portName(), AIMTestFrame::DefaultPort);
    for (int code : channelCodes())
        EXPECT_EQ(frame->valueOf(code), 0) << "the raw 0 until a slider moves: " << code;

    set(pty.slavePath(), "9600");
    EXPECT_FALSE(frame->isSending()) << "Set before any Start leaves sending off";
    EXPECT_EQ(frame->portName(), wxString(pty.slavePath()));
    EXPECT_EQ(frame->baudRate(), 9600);

    drag(13, -100);
    drag(101, 500);
    drag(113, 0);
    drag(1, 2500);
    drag(1, 3000); // the latest position of a drag is what goes out
    press("Start");
    ASSERT_TRUE(frame->isSending());
    press("Start"); // changes nothing

    const std::vector<int> codes = channelCodes();
    DashReader reader(pty);
    ASSERT_TRUE(receive(reader, 3 * codes.size())) << "good dash records, three cycles";
    const std::map<int, int> expected = {{1, 3000}, {13, 0}, {101, 6000}, {113, 1}};
    for (size_t i = 0; i < 3 * codes.size(); ++i)
    {
        const Record& r = reader.records[i];
        ASSERT_EQ(r.channel, codes[i % codes.size()]) << "record " << i;
        auto want = expected.find(r.channel);
        EXPECT_EQ(r.value, want == expected.end() ? 0 : want->second) << "channel " << r.channel;
    }
    EXPECT_EQ(std::vector<unsigned char>({1, 0xA3, 0x0B, 0xB8, (1 + 0xA3 + 0x0B + 0xB8) & 0xFF}),
              SimAimDash::record(1, 3000))
        << "the reader decodes what the simulated dash source encodes";
}

TEST_F(AIMTestFrameOverAPty, StopEndsSendingAndSetAfterAStartResumesOnTheNewPort)
{
    ASSERT_TRUE(pty.ok());
    set(pty.slavePath(), "19200");
    press("Start");
    DashReader first(pty);
    ASSERT_TRUE(receive(first, 1));
    press("Stop");
    EXPECT_FALSE(frame->isSending());
    press("Stop"); // changes nothing
    EXPECT_FALSE(frame->isSending());

    SimPty second;
    ASSERT_TRUE(second.ok());
    set(second.slavePath(), "19200");
    EXPECT_TRUE(frame->isSending()) << "once started, Set leaves sending on";
    DashReader reader(second);
    ASSERT_TRUE(receive(reader, channelCodes().size()));
    EXPECT_EQ(reader.records.front().channel, 1);
}

TEST_F(AIMTestFrameOverAPty, APortThatDoesNotOpenIsSaidOnceAndTheWindowStaysUsable)
{
    LogCapture log;
    set("/dev/quordesk-no-such-port", "19200");
    press("Start");
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return log.count("AIMTestFrame::OnTimer() - Serial Exception!!!") >= 1; }, 20000));
    // Several tries later (each tick counts towards the next try), still one line.
    const unsigned before =
        SerialPortTransport::failedOpens("SerialPortHandler", "/dev/quordesk-no-such-port");
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return SerialPortTransport::failedOpens("SerialPortHandler", "/dev/quordesk-no-such-port") >=
                   before + 2;
        },
        20000));
    EXPECT_EQ(log.count("AIMTestFrame::OnTimer() - Serial Exception!!!"), 1);

    ASSERT_TRUE(pty.ok());
    set(pty.slavePath(), "19200");
    DashReader reader(pty);
    ASSERT_TRUE(receive(reader, channelCodes().size())) << "a port that opens is used at once";
}

TEST_F(AIMTestFrameOverAPty, AClosedWindowStopsSendingBeforeItIsDeleted)
{
    ASSERT_TRUE(pty.ok());
    set(pty.slavePath(), "19200");
    press("Start");
    ASSERT_TRUE(frame->isSending());
    frame->Destroy(); // deleted only at the next idle time, which the fixture waits for
    EXPECT_FALSE(frame->isSending());
}

namespace {
/// A port whose writes do not return until the test lets them go (a stuck adapter); each write counts as
/// a read of the shared state, so that the port notes being destroyed under one.
class HeldWritePort : public quor_test::HeldReadPort
{
public:
    explicit HeldWritePort(Shared& shared) : HeldReadPort(shared, 19200), m_held(shared) {}
    int SendString(const unsigned char*, unsigned length) override
    {
        std::unique_lock<std::mutex> guard(m_held.lock);
        ++m_held.calls;
        ++m_held.reading;
        m_held.changed.notify_all();
        m_held.changed.wait(guard, [&] { return !m_held.hold; });
        --m_held.reading;
        m_held.changed.notify_all();
        return static_cast<int>(length);
    }

private:
    Shared& m_held;
};
} // namespace

// A port whose write does not return: while it is held the window goes on answering (a timer of the window
// thread fires, Stop and the close return), the port is not destroyed under the write, and once it lets go
// nothing more is sent. The window thread itself was held in the write until the port let go.
TEST(AIMTestFrameHeldPort, AWriteThatDoesNotReturnHoldsNeitherTheWindowNorItsClose)
{
    constexpr int Generous = 60000;
    quor_test::HeldReadPort::Shared shared;
    AIMTestFrame::setPortMaker(
        [&](SerialConfig*) -> CommunicationBase* { return new HeldWritePort(shared); });
    auto* frame = new AIMTestFrame(nullptr);
    frame->Show();
    const auto press = [&](const wxString& label) {
        auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(label, frame));
        ASSERT_NE(button, nullptr) << label;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    };
    const auto writing = [&] {
        std::lock_guard<std::mutex> guard(shared.lock);
        return shared.reading > 0;
    };
    // The last resort lets the port go, so that a window held in the write fails instead of hanging.
    bool done = false;
    std::thread lastResort([&] {
        std::unique_lock<std::mutex> guard(shared.lock);
        if (!shared.changed.wait_for(guard, std::chrono::milliseconds(Generous), [&] { return done; }))
        {
            shared.hold = false;
            shared.changed.notify_all();
        }
    });
    press("Start");
    EXPECT_TRUE(runEventLoopUntil(writing, Generous)) << "nothing was written";

    bool ticked = false;
    bool whileHeld = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ticked = true;
        whileHeld = writing();
    });
    timer.StartOnce(20);
    EXPECT_TRUE(runEventLoopUntil([&] { return ticked; }, Generous));
    EXPECT_TRUE(whileHeld) << "the window answered only once the port had let go";
    press("Stop");
    EXPECT_FALSE(frame->isSending());
    EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame));
    bool heldAtTheClose = false;
    int callsAtTheClose = 0;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        heldAtTheClose = shared.reading > 0;
        callsAtTheClose = shared.calls;
        done = true;
        shared.hold = false;
        shared.changed.notify_all();
    }
    lastResort.join();
    EXPECT_TRUE(heldAtTheClose) << "the close waited until the port let go";

    // The port's thread ends once the write returns, and its port goes with it.
    EXPECT_TRUE(runEventLoopUntil([&] { return !writing(); }, Generous));
    runEventLoopFor(300);
    std::lock_guard<std::mutex> guard(shared.lock);
    EXPECT_FALSE(shared.destroyedUnderARead);
    EXPECT_EQ(shared.calls, callsAtTheClose) << "a record was written after the close";
    AIMTestFrame::setPortMaker(nullptr);
}
