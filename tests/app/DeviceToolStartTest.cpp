// The Devices tool of the started program says what its click did: during a replay the click stops the
// log for the ECU's link; the user is told so, and what the next click does.
#include "app/DeviceEventServices.h"
#include "app/FrameLayoutHandler.h"
#include "app/QuorDeskController.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "app/toolbar/ReplayToolBarTools.h"
#include "canvas/bcToolBar.h"
#include "tests/app/MainFrameTestSupport.h"

#include <gtest/gtest.h>

namespace {
using mainframetest::MainFrameStart;
} // namespace

TEST_F(MainFrameStart, TheDevicesToolSaysThatItsClickStoppedTheReplayForTheEcu)
{
    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    std::vector<wxString> notices;
    DeviceEventServices services = DeviceEventServices::get();
    services.notify = [&](const wxString& title, const wxString& html, bool, int) {
        notices.push_back(title + "|" + html);
    };
    DeviceEventServices::Scope scope(services);
    // The port names nothing on this machine: no real port is probed.
    MainFrame* frame = startWith("comm_enabled=0\nport=" + temp.file("none") + "\n", {"-play", log});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return controller->getInputKind() == QuorDeskController::INPUT_KIND_LOG; }, 30000));
    TbTbDevices* tool = nullptr;
    for (const auto& entry : frame->GetLayoutHandler()->GetTools())
        if (auto* devices = dynamic_cast<TbTbDevices*>(entry.second))
            tool = devices;
    ASSERT_TRUE(tool) << "the Main toolbar has no Devices tool";
    notices.clear();

    wxCommandEvent click(wxEVT_MENU, tool->m_winId);
    tool->m_toolBar->ProcessWindowEvent(click);
    runEventLoopFor(200);
    // The replay stopped: its tools are greyed while the link looks for the ECU.
    TbTbPlay* play = nullptr;
    for (const auto& entry : frame->GetLayoutHandler()->GetTools())
        if (auto* found = dynamic_cast<TbTbPlay*>(entry.second))
            play = found;
    ASSERT_TRUE(play);
    EXPECT_FALSE(play->m_toolBar->GetToolEnabled(play->m_winId));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].Contains("The log replay stopped for the ECU's link")) << notices[0];
    EXPECT_TRUE(notices[0].Contains("switches the link off")) << notices[0];

    // The link is up now (looking for the ECU): the next click switches it off, and says so.
    if (controller->isOnline())
    {
        notices.clear();
        tool->m_toolBar->ProcessWindowEvent(click);
        runEventLoopFor(200);
        EXPECT_FALSE(controller->isOnline());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices[0].Contains("The link to the ECU is switched off")) << notices[0];
    }
}
