// The AIM test of the Zelta display settings over two pseudo-terminals: a simulated AIM data source on
// the AIM port, and the real device controller to the simulated ECU on the main link. Records of the
// display's channels reach the preview and pass on to the ECU unchanged; a silent source, an unlisted
// port, and the AIM port window with its port test, its saving and its closing.
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcButton.h"
#include "comm/link/SerialPortHelper.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "display/AIMCommunicationConfig.h"
#include "display/AIMDisplayPanel.h"
#include "display/AIMFlagsPanel.h"
#include "display/AIMValuesPanel.h"
#include "drawing/wxAgg2.h"
#include "tests/display/DisplayLinkRig.h"
#include "tests/display/SeedStore.h"
#include "tests/support/SimAimDash.h"

#include <wx/button.h>
#include <wx/combobox.h>

#include <algorithm>
#include <functional>

namespace aimtest {

constexpr int kAimType = 0, kMaxSlot = 2, kDispState = 3, kTop0 = 4, kBottom0 = 12, kChannel0 = 20, kA0 = 25,
              kB0 = 30, kDot0 = 35;

struct Box
{
    wxString text, caption;
};

class AIMTestOverTwoLinks : public DisplayLinkRig
{
protected:
    AIMTestOverTwoLinks()
    {
        ConfigHelper2::init();
        m_previousShower =
            AIMTestBoxes::SetShower([this](const wxString& text, const wxString& caption, long, wxWindow*) {
                boxes.push_back({text, caption});
                return wxOK;
            });
    }
    ~AIMTestOverTwoLinks() override
    {
        dash.stop();
        AIMTestBoxes::SetShower(m_previousShower);
        AIMDisplayHelper::setRequiredChannels({});
    }
    /// An AIM display: slot 0 shows "AIM Custom4" on top (channel 24) and "AIM Custom2" below (22),
    /// each value scaled by 1.0.
    void describeAimDisplay()
    {
        build(m_dir.file("aimdsettings.db"), seedScript());
        setting("isAimType", kAimType, 1);
        setting("egt_cal", 1, 0);
        setting("max_disp_state", kMaxSlot, 7);
        setting("disp_state", kDispState, 0);
        for (int s = 0; s < 8; ++s)
        {
            setting(wxString::Format("disp_mode_t%d", s), kTop0 + s, s == 0 ? 7 : 0);
            setting(wxString::Format("disp_mode_b%d", s), kBottom0 + s, s == 0 ? 6 : 0);
        }
        for (int c = 0; c < 5; ++c)
        {
            setting(wxString::Format("aim_channel%d", c), kChannel0 + c, 20 + c);
            setting(wxString::Format("aim_a%d", c), kA0 + c, 10, 0.1);
            setting(wxString::Format("aim_b%d", c), kB0 + c, 0);
            setting(wxString::Format("aim_dot%d", c), kDot0 + c, 3);
        }
    }
    void storeAimPort(const wxString& port, bool enabled)
    {
        SerialConfig config;
        config.setPortName(port);
        config.setBaudRate(9600);
        config.enabled = enabled;
        ASSERT_TRUE(AIMPortSettings::save(config));
    }
    void open()
    {
        frame = connectAndChoose("zeltaMainDisplay");
        ASSERT_NE(frame, nullptr);
        panel = findPanel<AIMDisplayPanel>(frame);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->testButtons(), nullptr);
        ASSERT_TRUE(runEventLoopUntil([&] { return panel->slotButton(0)->GetValue(); }, 20000));
    }
    /// A click of one of the strip's buttons, as its bitmap-canvas widget posts it.
    void click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        panel->testButtons()->GetEventHandler()->ProcessEvent(event);
    }
    std::string describeTaken() const
    {
        std::string text;
        const auto taken = ecu.rawTaken();
        for (size_t i = 0; i < std::min<size_t>(taken.size(), 12); ++i)
        {
            text += "[";
            for (unsigned char b : taken[i])
                text += std::to_string(b) + " ";
            text += "]";
        }
        return text;
    }
    bool boxShown(const wxString& text) const
    {
        return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.text == text; });
    }
    AIMCommunicationConfig* portWindow() const
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<AIMCommunicationConfig*>(window))
                if (!found->IsBeingDeleted())
                    return found;
        return nullptr;
    }
    void press(wxButton* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    // The detector gives up after some 80 ms of empty passes. On a loaded machine the simulated dash's
    // next burst can reach the pty later than that, and the link then rightly ends for silence. The
    // waits below start the link again when that happens, a few times within their bound; a link that
    // never brings a record still fails them.
    static constexpr int kLinkAttempts = 5;

    /// Runs the started AIM test until `done`, starting it again (Stop, Start) when its link gave up
    /// on silence before.
    bool runAimTestUntil(const std::function<bool()>& done, int timeoutMs)
    {
        wxStopWatch watch;
        for (int attempt = 0; attempt < kLinkAttempts && watch.Time() < timeoutMs; ++attempt)
        {
            if (attempt > 0)
            {
                click(idAIMTestStop);
                boxes.clear();
                click(idAIMTestStart);
            }
            runEventLoopUntil([&] { return done() || boxShown("Can not open port/timeout"); },
                              timeoutMs - watch.Time());
            if (done())
                return true;
        }
        return false;
    }
    /// Presses the port window's "Test" until its picture shows data, pressing again when a port test
    /// ended without any (its detector gave up on silence).
    bool testUntilData(AIMCommunicationConfig* window, int timeoutMs)
    {
        wxStopWatch watch;
        for (int attempt = 0; attempt < kLinkAttempts && watch.Time() < timeoutMs; ++attempt)
        {
            if (attempt > 0)
                press(window->testButton());
            runEventLoopUntil(
                [&] {
                    return window->status() == AIMCommunicationConfig::STATUS_DATA ||
                           window->status() == AIMCommunicationConfig::STATUS_NO_DATA;
                },
                timeoutMs - watch.Time());
            if (window->status() == AIMCommunicationConfig::STATUS_DATA)
                return true;
        }
        return false;
    }

    ConfigHelper2::Scope settingsScope;
    SimAimDash dash{20};
    AIMDisplayPanel* panel = nullptr;
    std::vector<Box> boxes;

private:
    AIMTestBoxes::Shower m_previousShower;
};

TEST(AIMTestPieces, TheDashRecordAndThePortOrder)
{
    EXPECT_EQ(SimAimDash::record(1, 300), (std::vector<unsigned char>{0x01, 0xA3, 0x01, 0x2C, 0xD1}));
    unsigned char record[5] = {};
    const unsigned char payload[3] = {1, 0x01, 0x2C};
    ASSERT_TRUE(VEZA2AIMConverter::Convert(VEZAPacket(0, 145, 3, payload, 0), record));
    EXPECT_EQ(std::vector<unsigned char>(record, record + 5), SimAimDash::record(1, 300));

    wxArrayString ports;
    for (const char* port : {"COM10 - b", "com2 - a", "COM2 - b", "/dev/ttyUSB0 - x"})
        ports.Add(port);
    ports.Sort(
        [](const wxString& a, const wxString& b) { return AIMCommunicationConfig::sortFunction(a, b); });
    EXPECT_EQ(ports[0].Lower(), "com2 - a");
    EXPECT_EQ(ports[1].Lower(), "com2 - b");
    EXPECT_EQ(ports[2], "COM10 - b");
    EXPECT_EQ(ports[3], "/dev/ttyUSB0 - x");

    SimPty pty;
    EXPECT_TRUE(AIMPortSettings::isPresent(pty.slavePath()));
    for (const char* absent : {"", "COM1", "/dev/ttyQUOR-none", "ttyUSB0"})
        EXPECT_FALSE(AIMPortSettings::isPresent(absent)) << absent;
    const AIMLinkConfig link = AIMPortSettings::linkConfig(SerialConfig());
    EXPECT_EQ(link.timeout, 40);
    EXPECT_EQ(link.interWriteDelay, 20);
}

TEST_F(AIMTestOverTwoLinks, GoodListedRecordsReachThePreviewAndTheEcuAndSilenceStopsTheLink)
{
    ASSERT_TRUE(dash.ok());
    describeAimDisplay();
    storeAimPort(dash.portPath(), true);
    dash.setRecords({{24, 300}, {22, 77}});
    dash.setBadSum({24, 999});
    dash.setUnlisted({9, 5});
    dash.start();
    open();
    EXPECT_TRUE(panel->testButtons()->startButton()->IsEnabled());
    EXPECT_FALSE(panel->testButtons()->stopButton()->IsEnabled());

    click(idAIMTestStart);
    EXPECT_TRUE(panel->aimTestRunning());
    ASSERT_NE(panel->aimLink()->controller(), nullptr);
    EXPECT_EQ(panel->aimLink()->controller()->config().portName, dash.portPath());
    EXPECT_FALSE(panel->testButtons()->startButton()->IsEnabled());
    EXPECT_TRUE(panel->testButtons()->stopButton()->IsEnabled());

    const std::vector<unsigned char> top = SimAimDash::record(24, 300), bottom = SimAimDash::record(22, 77);
    auto count = [&](const std::vector<unsigned char>& wanted) {
        const auto taken = ecu.rawTaken();
        return std::count(taken.begin(), taken.end(), wanted);
    };
    ASSERT_TRUE(runAimTestUntil([&] { return count(top) >= 2 && count(bottom) >= 2; }, 30000))
        << "taken " << ecu.rawTaken().size() << " bursts " << dash.burstsSent() << " preview "
        << panel->preview()->digitText(AIMValuesPanel::SEL_TOP) << " first " << describeTaken();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return panel->preview()->digitText(AIMValuesPanel::SEL_TOP) == "300"; }, 20000));
    EXPECT_EQ(realtime.getValueTable()["aim_custom_c24_tt"], 300);

    // Silence: the detector gives up, the link stops and says so; Stop brings the strip back.
    dash.setSilent(true);
    ASSERT_TRUE(runEventLoopUntil([&] { return boxShown("Can not open port/timeout"); }, 30000));
    EXPECT_EQ(panel->aimLink()->controller(), nullptr);
    EXPECT_FALSE(panel->aimLink()->isRunning());
    click(idAIMTestStop);
    EXPECT_FALSE(panel->aimTestRunning());
    EXPECT_TRUE(panel->testButtons()->startButton()->IsEnabled());

    // Everything the ECU took for no command: the good records of the listed channels, five bytes each.
    const auto taken = ecu.rawTaken();
    for (const auto& group : taken)
    {
        EXPECT_EQ(group.size(), 5u);
        EXPECT_TRUE(group == top || group == bottom) << "channel " << int(group[0]);
    }
}

/// Opens the window and checks that at its opening size the AIM strip's buttons, at the preview row's
/// right end, lie in what is seen once the preview is scrolled there, and the status strip's help hint
/// lies in what is seen.
void expectWholeWindowInView(UserDialogFrame* frame, AIMDisplayPanel* panel)
{
    ASSERT_TRUE(runEventLoopUntil([&] { return frame->IsShownOnScreen(); }, 20000));
    wxYield();
    EXPECT_LE(frame->GetSize().x, 1280) << "wider than a common screen";
    const wxRect client(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
    // The strip sits in the preview row, which the preview scrolls: the preview's visible part at the end.
    wxScrolledWindow* preview = panel->previewWindow();
    int unitX = 0, unitY = 0;
    preview->GetScrollPixelsPerUnit(&unitX, &unitY);
    ASSERT_GT(unitX, 0);
    preview->Scroll((preview->GetVirtualSize().x - preview->GetClientSize().x + unitX - 1) / unitX, 0);
    wxWindow* row = preview;
    const wxRect rowView(row->ClientToScreen(wxPoint(0, 0)), row->GetClientSize());
    for (bcButton* button : {panel->testButtons()->startButton(), panel->testButtons()->stopButton(),
                             panel->testButtons()->portButton()})
    {
        const wxRect at = button->GetRect();
        const wxRect onScreen(panel->testButtons()->ClientToScreen(at.GetTopLeft()), at.GetSize());
        EXPECT_TRUE(client.Contains(onScreen)) << button->GetLabel() << " outside the window's client area";
        EXPECT_TRUE(rowView.Contains(onScreen)) << button->GetLabel() << " outside the preview row's view";
        EXPECT_TRUE(button->GetBitmap(button->IsEnabled())) << button->GetLabel() << " has not drawn itself";
    }
    // The status strip is wide enough for its last text and lies whole in the window.
    AIMFlagsPanel* strip = panel->flags();
    EXPECT_TRUE(client.Contains(wxRect(strip->GetScreenPosition(), strip->GetSize())));
    wxAgg2 canvas(1000, 25, *wxWHITE);
    canvas.loadTTFont(DirHelper::GetPath(DH_FONTS, true) + "arial.ttf", 12, 0, 0);
    const double hint = canvas.getTTFTextBound("Press F1 for the help", 0, 18, 0).GetWidth();
    EXPECT_GT(hint, 0) << "the strip's font is there";
    EXPECT_LE(404 + hint, strip->GetSize().x);
}

TEST_F(AIMTestOverTwoLinks, AtItsOpeningSizeTheWholeWindowIsInViewWithTheShippedLists)
{
    // The slot grid of the shipped lists is the widest row.
    BitmapCanvasSystemSettings::Init(-1); // as the program does at start: the strip draws its buttons
    describeAimDisplay();
    open();
    expectWholeWindowInView(frame, panel);
}

TEST_F(AIMTestOverTwoLinks, AtItsOpeningSizeTheWholeWindowIsInViewWithoutASettingsStore)
{
    // Without a store the lists are empty, the slot grid is narrow and the preview row, with the AIM
    // strip at its right end, is the widest row.
    BitmapCanvasSystemSettings::Init(-1); // as the program does at start: the strip draws its buttons
    describeAimDisplay();
    ASSERT_TRUE(wxRemoveFile(m_dir.file("aimdsettings.db")));
    open();
    expectWholeWindowInView(frame, panel);
}

TEST_F(AIMTestOverTwoLinks, AnUnlistedPortShowsTheInformationAndStartsNothing)
{
    describeAimDisplay();
    for (const char* port : {"/dev/ttyQUOR-none", "COM1", ""})
    {
        storeAimPort(port, true);
        if (!panel)
            open();
        boxes.clear();
        click(idAIMTestStart);
        ASSERT_EQ(boxes.size(), 1u) << port;
        EXPECT_EQ(boxes[0].caption, "Information");
        EXPECT_TRUE(boxes[0].text.StartsWith("The AIM communication port is invalid")) << port;
        EXPECT_FALSE(panel->aimTestRunning());
        EXPECT_FALSE(panel->aimLink()->isRunning());
        EXPECT_TRUE(panel->testButtons()->startButton()->IsEnabled());
    }
}

TEST_F(AIMTestOverTwoLinks, ThePortWindowTestsThePortSavesAndCloses)
{
    ASSERT_TRUE(dash.ok());
    describeAimDisplay();
    storeAimPort(dash.portPath(), true);
    dash.setRecords({{24, 1}});
    dash.start();
    open();

    // "Test" with data: the data picture.
    click(idAIMTestComm);
    AIMCommunicationConfig* window = portWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(panel->IsEnabled());
    EXPECT_EQ(window->status(), AIMCommunicationConfig::STATUS_UNKNOWN);
    EXPECT_EQ(window->portCombo()->GetValue(), dash.portPath());
    EXPECT_EQ(window->enabledCombo()->GetValue(), "yes");
    press(window->testButton());
    EXPECT_EQ(window->status(), AIMCommunicationConfig::STATUS_TESTING);
    EXPECT_EQ(window->testButton()->GetLabel(), "Please wait");
    ASSERT_TRUE(testUntilData(window, 20000));
    EXPECT_EQ(window->testButton()->GetLabel(), "Test");

    // Without data: no data once the source stays silent.
    dash.setSilent(true);
    press(window->testButton());
    ASSERT_TRUE(
        runEventLoopUntil([&] { return window->status() == AIMCommunicationConfig::STATUS_NO_DATA; }, 20000));
    EXPECT_TRUE(window->testButton()->IsEnabled());

    // A hand-typed port the system does not list.
    boxes.clear();
    window->portCombo()->SetValue("/dev/ttyQUOR-none");
    press(window->testButton());
    EXPECT_TRUE(boxShown("Empty or non-existing port name"));

    // "Save && Close" with "no": saved, 512 with 2, the strip shows the test disabled.
    window->portCombo()->SetValue(dash.portPath());
    window->enabledCombo()->SetValue("no");
    window->baudCombo()->SetValue("19200");
    press(window->saveButton());
    ASSERT_TRUE(runEventLoopUntil([&] { return !portWindow() && panel->IsEnabled(); }, 20000));
    EXPECT_FALSE(panel->testButtons()->testEnabled());
    EXPECT_FALSE(panel->testButtons()->startButton()->IsEnabled());
    EXPECT_TRUE(panel->testButtons()->portButton()->IsEnabled());
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    EXPECT_EQ(settings->getValue("/aimsettings", "port", ""), dash.portPath());
    EXPECT_EQ(settings->getValue("/aimsettings", "baudrate", ""), "19200");
    EXPECT_EQ(settings->getValue("/aimsettings", "enabled", ""), "0");
    // Start is not passed on while the test is disabled.
    click(idAIMTestStart);
    EXPECT_FALSE(panel->aimTestRunning());

    // "Save && Close" with "yes": 512 with 1, Start reacts again.
    click(idAIMTestComm);
    window = portWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->testButton()->IsEnabled());
    window->enabledCombo()->SetValue("yes");
    press(window->saveButton());
    ASSERT_TRUE(runEventLoopUntil([&] { return !portWindow() && panel->IsEnabled(); }, 20000));
    EXPECT_TRUE(panel->testButtons()->testEnabled());
    EXPECT_TRUE(panel->testButtons()->startButton()->IsEnabled());
    EXPECT_EQ(panel->aimPortConfig().getBaudRate(), 19200);

    // The close box: 512 with 0, nothing saved.
    click(idAIMTestComm);
    window = portWindow();
    ASSERT_NE(window, nullptr);
    window->baudCombo()->SetValue("4800");
    window->Close();
    ASSERT_TRUE(runEventLoopUntil([&] { return !portWindow() && panel->IsEnabled(); }, 20000));
    EXPECT_EQ(settings->getValue("/aimsettings", "baudrate", ""), "19200");
    EXPECT_TRUE(panel->testButtons()->testEnabled());
}

} // namespace aimtest
