// The logging tools on a real toolbar, following the controller's logging events as the controller posts
// them to itself: each shows on, off or disabled while the other kind of logging runs, and every other
// handler of the event still gets it; the buffer tool explains each save policy.
#include "app/QuorDeskController.h"
#include "app/toolbar/LogToolBarTools.h"
#include "common/EditorEvents.h"
#include "common/LinkStateEvents.h"
#include "tests/app/ToolbarTestSupport.h"

#include <wx/menu.h>

namespace {

// Feeds made-up log events into a real controller and reads the outcome off two toolbar buttons:
// tooltip, enabled state and icon. The buttons follow the controller only once the layout handler
// has passed it to them with SendObject, and the menu command likewise needs a window passed
// first. Both fixture tests therefore act once before that hand-over and again after it. The
// policy texts at the end need no toolbar.
class LogTools : public toolbartest::ToolbarFixture
{
protected:
    void logEvent(int state, bool advanced)
    {
        ECULogEvent event;
        event.SetState(state);
        event.SetIsAdvanced(advanced);
        // ProcessEvent runs the bound handlers before it returns, so the buttons can be checked
        // right after this call without running the event loop.
        controller.ProcessEvent(event);
    }
    // A member of the derived class, so it is destroyed before the base fixture deletes the layout
    // handler: the tools outlive it.
    QuorDeskController controller{nullptr};
};

TEST_F(LogTools, BothToolsFollowTheLoggingEvents)
{
    auto* log = find<TbTbIsLogging>();
    auto* buffer = find<TbTbIsAdvLogging>();
    ASSERT_TRUE(log && buffer);
    EXPECT_EQ(shortHelp(log), "Logging is Off");
    EXPECT_EQ(log->m_longHelp, "On/Off the raw log");
    EXPECT_EQ(shortHelp(buffer), "Logging is OFF");
    EXPECT_EQ(buffer->m_longHelp, "Advanced log ON/OFF");
    click(log);    // no controller: only the log line
    click(buffer); // the same
    // Bound first, so called after the tools: it sees the event only when both tools pass it on.
    int othersSaw = 0;
    controller.Bind(wxEVT_ECU_LOG, [&](ECULogEvent&) { ++othersSaw; });
    handler->SendObject(TBN_APP_CONTROLLER, &controller, "");

    // The rows run in order on the same two buttons, each starting from what the one before left.
    // Row one (state 1, not advanced) disables the buffer button, and row two (state 0) must
    // enable it again. Rows three and four do the same with the roles swapped.
    struct Step
    {
        int state;
        bool advanced;
        const char* logHelp;
        bool logOn;
        int logIcon;
        const char* bufferHelp;
        bool bufferOn;
        int bufferIcon;
    } steps[] = {
        {1, false, "Logging is On", true, TbTbIsLogging::ICON_ON, "Disabled because normal log is activated",
         false, TbTbIsAdvLogging::ICON_OFF},
        {0, false, "Logging is Off", true, TbTbIsLogging::ICON_OFF, "Logging is OFF", true,
         TbTbIsAdvLogging::ICON_OFF},
        {1, true, "Disabled because advanced logging is activated", false, TbTbIsLogging::ICON_OFF,
         "Logging is ON", true, TbTbIsAdvLogging::ICON_ON},
        {0, true, "Logging is Off", true, TbTbIsLogging::ICON_OFF, "Logging is OFF", true,
         TbTbIsAdvLogging::ICON_OFF},
    };
    int events = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(wxString::Format("state %d advanced %d", s.state, s.advanced));
        logEvent(s.state, s.advanced);
        ++events;
        EXPECT_EQ(shortHelp(log), s.logHelp);
        EXPECT_EQ(enabled(log), s.logOn);
        EXPECT_EQ(log->GetCurrentIcon(), s.logIcon);
        EXPECT_EQ(shortHelp(buffer), s.bufferHelp);
        EXPECT_EQ(enabled(buffer), s.bufferOn);
        EXPECT_EQ(buffer->GetCurrentIcon(), s.bufferIcon);
        // A tool that kept an event to itself would leave this count behind: after the third row
        // it has to be 3.
        EXPECT_EQ(othersSaw, events) << "the event goes on to the controller's other handlers";
    }
    // SendObject answers false to an object of no use to the tool: here a null window, and a frame
    // offered as the controller.
    EXPECT_FALSE(log->SendObject(TBN_MAIN_FRAME, nullptr, ""));
    EXPECT_FALSE(buffer->SendObject(TBN_APP_CONTROLLER, frame, ""));
}

TEST_F(LogTools, TheTriggerLogCommandGoesToTheMainWindow)
{
    auto* log = find<TbTbIsLogging>();
    ASSERT_TRUE(log);
    wxMenu* menu = log->GetPopupMenu();
    ASSERT_TRUE(menu);
    // Stops the test on a wrong count, because the lines below dereference the items at positions
    // 0 to 2.
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Record Trigger Log");
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "Information");
    EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabelText(), "Log Comment");
    wxEvtHandler window;
    std::vector<int> commands;
    window.Bind(wxEVT_QUOR_GUI_COMMAND, [&](QuorGUICommandEvent& e) { commands.push_back(e.GetCommand()); });
    wxCommandEvent choose(wxEVT_MENU, TbTbIsLogging::ID_TRIGGER_LOG);
    menu->ProcessEvent(choose); // without a main window: nothing
    handler->SendObject(TBN_MAIN_FRAME, &window, "");
    menu->ProcessEvent(choose);
    EXPECT_TRUE(commands.empty()) << "posted, not sent";
    // Posted events wait in the queue until the loop runs. Finding exactly one command afterwards
    // also proves that the first choice, made without a window, queued nothing.
    runEventLoopFor(0);
    EXPECT_EQ(commands, std::vector<int>{QuorGUICommandEvent::CMD_SHOW_TRIGGER_LOG});
    EXPECT_EQ(TbTbIsLogging::ExcludedCommentChars(), "\\/:*?\"<>|;");
}

TEST(BufferLoggingPolicy, EachPolicyIsExplained)
{
    EXPECT_EQ(
        TbTbIsAdvLogging::PolicyText(1),
        "Current setting is 'Save the full buffer to log'\nIn this case all data recorded since you have "
        "started QuorDesk, will be written out.\nWARNING: It may result huge logfiles");
    EXPECT_EQ(TbTbIsAdvLogging::PolicyText(2),
              "Current setting is 'Save buffer only from last saved index'\nIn "
              "this case only the unsaved buffer will be written out.");
    const wxString other =
        "Current setting is 'Save log only when ECU Log icon is ON'\nIn this case this button "
        "acts like the normal LOG button:\nlog will be saved only when the button state is ON";
    // Values below, above and negative to the two named policies all get the same fallback text.
    for (long policy : {0L, 3L, -1L})
        EXPECT_EQ(TbTbIsAdvLogging::PolicyText(policy), other) << policy;
}

} // namespace
