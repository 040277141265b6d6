// The program's own start-up online on the simulated ECU over a pty, a unit the program has no name for: the
// link goes while the user is asked the unit's name (the port gone for good, as a USB adapter unplugged, or
// the cable pulled with the port kept, the link looking for the ECU on it, or the link switched off). The
// name answered after that is the unit's, but the status bar and the toolbar's link tools keep telling the
// link as its own events left it, not "Online"; once the ECU answers again they tell it online, and the
// window shows what a plain first connection shows: the start-up group's Main page in front, with live data.
#include "app/FrameLayoutHandler.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "canvas/bcToolBar.h"
#include "comm/device/DeviceControllerEvents.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"

#include <unistd.h>

#include <memory>

using namespace mainframetest;

namespace {

/// Page 0 of the menu-mode ECU: a VE table.
const char* const NamedConstants = R"(veTable = array, U08, 0, [4x4], "%", 1, 0, 0, 255, 0
)";

enum class Loss
{
    /// The ECU's side of the pty closed and the port's name gone, not to come back on its own.
    PortGone,
    /// The cable pulled with the port's name kept: the link looks for the ECU on it again.
    Pulled,
    /// The link switched off by the Devices tool's click.
    SwitchedOff
};

struct GoneCase
{
    const char* name;
    /// The firmware: 1.2.23 on the trigger-frame link, 1.1.90 on the menu-mode link.
    bool triggerFrames;
    Loss loss;
};

class LinkGoneWhileNamed : public OnlineStart, public ::testing::WithParamInterface<GoneCase>
{
protected:
    LinkGoneWhileNamed() : OnlineStart("sim_car")
    {
        if (GetParam().triggerFrames)
            loadK7Pages1223(ecu);
        else
            servePageZero(std::vector<unsigned char>(32, 40), NamedConstants);
    }

    /// The link's tool of `Tool`'s kind on the window's toolbars now (a rebuild makes them anew), or null.
    template <class Tool> static Tool* linkTool(MainFrame* frame)
    {
        for (const auto& entry : frame->GetLayoutHandler()->GetTools())
            if (auto* tool = dynamic_cast<Tool*>(entry.second))
                return tool;
        return nullptr;
    }

    static wxString shortHelp(TbTbDevices* tool)
    {
        return tool && tool->m_toolBar ? tool->m_toolBar->GetToolShortHelp(tool->m_winId) : wxString();
    }
};

} // namespace

TEST_P(LinkGoneWhileNamed, TheStatusBarAndTheLinkToolsTellTheLinkDownAfterTheNameAndOnlineWhenAnEcuAnswers)
{
    const GoneCase& c = GetParam();
    // The first start's root: its groups' Main page is what a connection opens. The menu-mode ECU's own
    // description, written before, is kept.
    ASSERT_FALSE(fillFirstRunRoot().empty());
    const wxString port = temp.file("ecu");
    MainFrame* frame = nullptr;
    const auto state = [&] { return frame->GetStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE); };
    // Kept for the handlers past the test's end, as the window goes after it.
    struct Seen
    {
        int disconnected = 0;
        int stopped = 0;
        int asked = 0;
        bool lossTold = false;
        wxString serial;
    };
    auto seen = std::make_shared<Seen>();
    const wxString portGone = " Offline: cannot open " + port;
    DeviceEventServices services = DeviceEventServices::get();
    services.askText = [&, seen](wxWindow*, const wxString&, const wxString& caption, wxString& answer) {
        if (++seen->asked == 1)
        {
            seen->serial = caption.AfterLast(' ');
            // The user takes the time the link needs to tell its loss before answering.
            if (c.loss == Loss::PortGone)
            {
                ecu.pullCable();
                ::unlink(port.c_str());
                seen->lossTold =
                    runEventLoopUntil([&] { return seen->disconnected > 0 && state() == portGone; }, 60000);
            }
            else if (c.loss == Loss::Pulled)
            {
                ecu.pullCable();
                seen->lossTold = runEventLoopUntil([&] { return seen->disconnected > 0; }, 60000);
            }
            else
            {
                frame->GetController()->setOffline();
                seen->lossTold = runEventLoopUntil([&] { return seen->stopped > 0; }, 60000);
            }
        }
        answer = "sim_car";
        return true;
    };
    DeviceEventServices::Scope asking(services);

    // The shipped groups, as the first start's settings name them.
    frame = startOnline("[devices/k7/defaultgaugesfiles]\nr_4_3=gauges-1024x768.db\n"
                        "[devices/k7]\ngroupFile=groups.db\ndescriptorFile=k7desc.db\n"
                        "multigraphDescFile=MultiGraphDesc.db\n");
    ASSERT_NE(frame, nullptr);
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [seen](QuorDeviceControllerEvent& event) {
        event.Skip();
        if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED)
            ++seen->disconnected;
        if (event.GetId() == QDC_EVENT_STOPPED)
            ++seen->stopped;
    });
    ASSERT_TRUE(runEventLoopUntil([&] { return seen->asked > 0; }, 90000)) << "the unit was not named";
    // The rest of the connection's work ends in the calls queued behind the answer.
    bool handled = false;
    frame->CallAfter([&handled] { handled = true; });
    ASSERT_TRUE(runEventLoopUntil([&] { return handled; }, 20000));
    ASSERT_TRUE(seen->lossTold) << "the link did not tell its loss while the name was asked: " << state();
    ASSERT_FALSE(seen->serial.empty());
    const wxString named = "sim_car-" + seen->serial;

    const wxString down = c.loss == Loss::PortGone      ? portGone
                          : c.loss == Loss::SwitchedOff ? wxString(" Offline: ")
                                                        : " Offline: " + named;
    EXPECT_EQ(state(), down);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(MainFrame::SB_FIELD_RT_FLOW), " RT flow: N/A");
    TbTbECUState* ecuState = linkTool<TbTbECUState>(frame);
    TbTbDevices* devices = linkTool<TbTbDevices>(frame);
    ASSERT_TRUE(ecuState && devices);
    const bool off = c.loss != Loss::Pulled;
    EXPECT_EQ(ecuState->GetCurrentIcon(), off ? TbTbECUState::ICON_OFFLINE : TbTbECUState::ICON_FALSE);
    EXPECT_EQ(shortHelp(devices), off ? "ECU Disabled!" : "Device: not found");
    EXPECT_FALSE(frame->GetController()->isECUOnline());

    // The same unit answers again, on a new line under the port's name, or the link switched on again.
    if (c.loss == Loss::SwitchedOff)
        frame->GetController()->setOnline(false);
    else
    {
        ASSERT_TRUE(ecu.plugCable());
        ::unlink(port.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    }
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            ecuState = linkTool<TbTbECUState>(frame);
            return state() == " Online: " + named && ecuState &&
                   ecuState->GetCurrentIcon() == TbTbECUState::ICON_RT;
        },
        120000))
        << state();
    EXPECT_EQ(shortHelp(linkTool<TbTbDevices>(frame)), "Device: K7");
    EXPECT_EQ(seen->asked, 1) << "the named unit was asked its name again";

    // The screen of a plain first connection: the start-up group's Main page open and in front of
    // "Start here", and the ECU's live data flowing to it.
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_NE(groups, nullptr);
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            GaugeCarrierAuiMDIChildFrame* page = dashboardPage(groups);
            return page && groups->GetActiveGroup() == "Main" && frame->GetActiveChild() == page;
        },
        30000))
        << "open groups: " << wxJoin(groups->GetOpenGroups(), ',') << ", in front: "
        << (frame->GetActiveChild() ? frame->GetActiveChild()->GetTitle() : wxString("none"));
    EXPECT_TRUE(liveValuesMove(frame->GetController()->getRTDataMgr(), "rpm")) << "no live data on the page";
}

INSTANTIATE_TEST_SUITE_P(Links, LinkGoneWhileNamed,
                         ::testing::Values(GoneCase{"MenuModePortGone", false, Loss::PortGone},
                                           GoneCase{"TriggerFramesPortGone", true, Loss::PortGone},
                                           GoneCase{"MenuModePulled", false, Loss::Pulled},
                                           GoneCase{"TriggerFramesPulled", true, Loss::Pulled},
                                           GoneCase{"MenuModeSwitchedOff", false, Loss::SwitchedOff}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return info.param.name; });
