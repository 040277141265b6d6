// The demo mode as the user opens it from the description's menu ("ledDisplayDemo") through the dialog
// manager with the program's own creator, over the real device controller on a pseudo-terminal to the
// simulated ECU: ticks and clicks on the picture reach the ECU's page RAM, Burn its flash.
#include "app/DisplayWindows.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "common/DirHelper.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/core/DialogsLayoutManager.h"
#include "display/LEDDisplay.h"
#include "display/ZeltaDemoModeLedDisplay.h"
#include "display/ZeltaDemoModeSettings.h"
#include "parsers/MTConfigData.h"
#include "parsers/UserDialogs.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/data/ModelFixtures.h"
#include "tests/output_panels/OutputPanelLinkSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "widgets/table/StaticViewersController.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <algorithm>

namespace {

constexpr int kPage = 5;
constexpr int kPageSize = 32;
/// "display_mask" at offset 0, "segment0".."segment10" at 1..11.
constexpr int kMask = 0;
int segmentOffset(int n)
{
    return 1 + n;
}

std::unique_ptr<VEZADescriptor> makeDescriptor()
{
    auto descriptor = std::make_unique<VEZADescriptor>();
    descriptor->addPage(kPage, "0xE5", "0xD5", "VEZA_GET_TABLEDATA", 0);
    descriptor->addVEZATable("VEZA_TABLE_VE", 0, kPageSize, "t5");
    descriptor->addVEZATableToPage(kPage, "VEZA_TABLE_VE");
    descriptor->addQd2EcuId(kPage, 0);
    descriptor->m_burnCommand = "B";
    return descriptor;
}

class DemoLinkEvents : public wxEvtHandler
{
public:
    explicit DemoLinkEvents(STDataMgrFacade& mgr) : m_mgr(mgr)
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
    }
    void listenTo(wxEvtHandler& controller)
    {
        controller.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            const VEZAPacket& packet = e.GetPacket();
            if (packet.getType() != VezaTypesHelper::VEZA_READ_SENSORS &&
                packet.getType() != VezaTypesHelper::VEZA_RT_TIME)
                m_mgr.process(packet);
            e.Skip();
        });
    }
    bool has(int id) const { return std::find(events.begin(), events.end(), id) != events.end(); }
    std::vector<int> events;

private:
    STDataMgrFacade& m_mgr;
};

class ZeltaDemoOverTheLink : public ::testing::Test
{
protected:
    ZeltaDemoOverTheLink() : edited(symbols.table, layout.get()), device(symbols.table, layout.get())
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DirHelper::SetPath(DH_ICONS, m_dir.path());
        layouts.OpenDB(m_dir.file("dialogLayout.db"));
        OutputPanelLink::prepare(ecu, config, m_dir.file("ecu"));
        RegisterDisplayWindows();
    }
    ~ZeltaDemoOverTheLink() override
    {
        if (manager)
            manager->closeAllDialog();
        wxTheApp->ProcessIdle();
        manager.reset();
        mgr.UnregisterAll(false);
        if (main)
            main->Destroy();
        wxTheApp->ProcessIdle();
        if (controller)
            controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
        ecu.stop();
        UserDialogFrame::registerCreator("ledDisplayDemo", {});
    }

    void setting(const wxString& name, int offset, int value)
    {
        Symbol& s = symbols.scalar(name, kPage, offset);
        s.setFormat(1, 0, 0, 255, 0);
        desc.getSymbolMgr().addSymbol(new Symbol(s));
        page[static_cast<size_t>(offset)] = static_cast<unsigned char>(value);
    }

    /// Display mask and segment symbols as given; connects, and opens the demo from the menu.
    void open(int mask, const std::vector<int>& segments)
    {
        setting("display_mask", kMask, mask);
        for (int n = 0; n <= 10; ++n)
            setting(wxString::Format("segment%d", n), segmentOffset(n),
                    n < static_cast<int>(segments.size()) ? segments[static_cast<size_t>(n)] : 0);
        desc.registerEditor("ledDisplayDemo", "dialog", new StringObject("ledDisplayDemo"));
        desc.m_userMenus->addUserMenuItem("Display", "ledDisplayDemo", "ledDisplayDemo", 0, "");

        ecu.addPage(0xE5, 0xD5, page);
        ecu.setBurnCommand('B');
        ASSERT_TRUE(OutputPanelLink::connect(ecu, config, link, controller));
        std::copy(page.begin(), page.end(), device.getRawBuffer(kPage));
        std::copy(page.begin(), page.end(), edited.getRawBuffer(kPage));
        io = std::make_unique<STDataIOSIPR>(controller.get(), nullptr);
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(io.get());
        mgr.setLinkState(true, true);

        main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(600, 400));
        bar = new wxMenuBar;
        bar->Append(new wxMenu, "&File");
        main->SetMenuBar(bar);
        main->Show();
        manager = std::make_unique<UserDialogManager>(main, &desc, &mgr, nullptr, bar, nullptr, &layouts,
                                                      nullptr, -1);
        manager->setCommandLink(
            controller.get(), [this] { return controller && controller->isConnected(); }, [] { return 0.0; });
        wxCommandEvent event(wxEVT_MENU, manager->menuIdOf("ledDisplayDemo"));
        event.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(event);
        frame = manager->getOpenFrame(manager->menuIdOf("ledDisplayDemo"));
        ASSERT_NE(frame, nullptr);
        panel = findPanel(frame);
        ASSERT_NE(panel, nullptr);
        picture = panel->picture();
        ASSERT_TRUE(runEventLoopUntil([&] { return picture->region(0, 0) != nullptr; }, 20000))
            << "the picture was painted on the screen";
    }
    static ZeltaDemoModeSettings* findPanel(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren())
        {
            if (auto* found = dynamic_cast<ZeltaDemoModeSettings*>(child))
                return found;
            if (auto* deeper = findPanel(child))
                return deeper;
        }
        return nullptr;
    }
    int ram(int offset) const { return ecu.pageRam(0)[static_cast<size_t>(offset)]; }
    bool ramBecomes(int offset, int value)
    {
        return runEventLoopUntil([&] { return ram(offset) == value; }, 20000);
    }
    /// A left press at the middle of a digit's segment outline as last painted, as the window gets it.
    void clickSegment(int digit, int segment)
    {
        const wxPoint* points = picture->region(digit, segment);
        ASSERT_NE(points, nullptr);
        double x = 0, y = 0;
        const int n = LEDDisplay::REGION_POINTS[segment];
        for (int k = 0; k < n; ++k)
        {
            x += points[k].x;
            y += points[k].y;
        }
        press(wxPoint(static_cast<int>(x / n), static_cast<int>(y / n)));
    }
    void clickLed(int led)
    {
        const wxRealRect& r = picture->led(led)->m_rect;
        press(wxPoint(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2)));
    }
    void press(const wxPoint& at)
    {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(at);
        down.SetEventObject(picture);
        picture->GetEventHandler()->ProcessEvent(down);
    }
    /// The picture shows the configuration's answer to the last change (the panel's refresh ran).
    bool pictureShows(int digit, int mask)
    {
        return runEventLoopUntil([&] { return picture->segments(digit) == mask; }, 20000);
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu ecu;
    std::vector<unsigned char> page = std::vector<unsigned char>(kPageSize, 0);
    std::unique_ptr<VEZADescriptor> layout = makeDescriptor();
    DescriptionHookScope descriptionHook{layout.get()};
    CommunicationConfig config;
    Symbols symbols;
    STDataModelSerial edited;
    STDataModelSerial device;
    STDataMgrFacade mgr;
    DemoLinkEvents link{mgr};
    std::unique_ptr<QuorDeviceController> controller;
    std::unique_ptr<STDataIOSIPR> io;
    MTConfigData desc;
    DialogsLayoutManager layouts;
    wxFrame* main = nullptr;
    wxMenuBar* bar = nullptr;
    std::unique_ptr<UserDialogManager> manager;
    UserDialogFrame* frame = nullptr;
    ZeltaDemoModeSettings* panel = nullptr;
    ZeltaDemoModeLedDisplay* picture = nullptr;
};

} // namespace

TEST_F(ZeltaDemoOverTheLink, TickingABoxAndClickingSegmentsReachPageRamAndBurnReachesFlash)
{
    open(255, {});
    EXPECT_EQ(frame->GetTitle(), "Zelta Display Demo Settings");
    for (int digit = 0; digit < 7; ++digit)
    {
        EXPECT_FALSE(panel->forceBox(digit)->GetValue());
        EXPECT_EQ(picture->segments(digit), -1) << "demo mode off: every digit hidden";
    }
    EXPECT_EQ(picture->ledValue(0), -1);

    // Top 0 ticked: digit 0 and the small LEDs become forced.
    wxCheckBox* top0 = panel->forceBox(0);
    top0->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, top0->GetId());
    tick.SetEventObject(top0);
    tick.SetInt(1);
    top0->GetEventHandler()->ProcessEvent(tick);
    ASSERT_TRUE(ramBecomes(kMask, 126));
    ASSERT_TRUE(pictureShows(0, 0));
    ASSERT_TRUE(runEventLoopUntil([&] { return picture->ledValue(4) == 0; }, 20000));
    // The picture repaints on the screen with digit 0 shown: its hit areas are there.
    ASSERT_TRUE(runEventLoopUntil([&] { return picture->region(0, 0)[1].x > 0; }, 20000));

    clickSegment(0, 0);
    ASSERT_TRUE(ramBecomes(segmentOffset(0), 4));
    ASSERT_TRUE(pictureShows(0, 1));
    clickSegment(0, 0);
    ASSERT_TRUE(ramBecomes(segmentOffset(0), 0));
    ASSERT_TRUE(pictureShows(0, 0));

    // LED 4 (segment9 green bit 1, red bit 0) steps green, red, both, off.
    const int steps[4] = {2, 1, 3, 0};
    const int states[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
    {
        clickLed(4);
        ASSERT_TRUE(ramBecomes(segmentOffset(9), steps[i])) << i;
        // The click carries the state the picture last painted: the next click waits for that paint.
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return picture->led(4) && picture->led(4)->m_state == states[i]; }, 20000))
            << i;
    }

    const int burnsBefore = ecu.burns();
    panel->controller()->burnData();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burnsBefore; }, 20000));
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageFlash(0)[kMask] == 126; }, 20000));
}

TEST_F(ZeltaDemoOverTheLink, AnOddDigitsSegmentsAndTheResetButton)
{
    // All digits forced, LEDs not (128); segment9 holds 0x30 beyond its LED bits.
    open(128, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x33, 0});
    EXPECT_TRUE(panel->forceBox(1)->GetValue());
    EXPECT_EQ(picture->ledValue(3), -1) << "LEDs not forced";
    clickSegment(1, 0);
    ASSERT_TRUE(ramBecomes(segmentOffset(1), 2));
    ASSERT_TRUE(pictureShows(1, 1));
    ASSERT_TRUE(runEventLoopUntil([&] { return picture->region(1, 7)[1].x > 0; }, 20000));
    clickSegment(1, 7);
    ASSERT_TRUE(ramBecomes(segmentOffset(1), 130));
    // An LED clicked while not forced: its two bits cleared, the others kept.
    clickLed(4);
    ASSERT_TRUE(ramBecomes(segmentOffset(9), 0x30));

    wxCommandEvent reset(wxEVT_BUTTON, idDisableDemoMode);
    reset.SetEventObject(panel->resetButton());
    panel->resetButton()->GetEventHandler()->ProcessEvent(reset);
    ASSERT_TRUE(ramBecomes(kMask, 255));
    for (int n = 0; n < 7; ++n)
        ASSERT_TRUE(ramBecomes(segmentOffset(n), 255)) << n;
    EXPECT_EQ(ram(segmentOffset(9)), 0x30) << "the LED symbols keep their bits";
    ASSERT_TRUE(pictureShows(3, -1));
}
