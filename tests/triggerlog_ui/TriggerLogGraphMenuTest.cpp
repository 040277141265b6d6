// The trigger-log graph recording the simulated k7 in its text menu over a pty: while no trigger input
// arrives, the menu client checks the link, and the window's message line tells what the ECU answered to
// that check; a recording whose file cannot be created says so there, and keeps saying it.
#include "triggerlog/ui/TriggerLogGraph.h"

#include "canvas/bcLabel.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyDeviceController.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "triggerlog/TriggerLogEventSource.h"
#include "triggerlog/TriggerLogManager.h"

#include <wx/filefn.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The program's fan-out of link events to the windows that asked for them.
class LinkEventsFanOut : public TriggerLogEventSource
{
public:
    void addEventHandler(wxEvtHandler* handler) override { handlers.push_back(handler); }
    void removeEventHandler(wxEvtHandler* handler) override
    {
        handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
    }
    void fanOut(wxEvent& event)
    {
        const std::vector<wxEvtHandler*> now = handlers;
        for (wxEvtHandler* h : now)
            h->ProcessEvent(event);
    }
    std::vector<wxEvtHandler*> handlers;
};

// The link over the ECU's pty: like the program's device controller, it hands the link events its clients
// report on to the fan-out.
class MenuLink : public PtyDeviceController
{
public:
    MenuLink(const std::string& path, LinkEventsFanOut& fanOut)
        : PtyDeviceController(path, ECUInfo::MODE_MAN), m_fanOut(fanOut)
    {
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) { m_fanOut.fanOut(e); });
    }

private:
    LinkEventsFanOut& m_fanOut;
};

struct TriggerLogGraphOverTheLink : ::testing::Test
{
    TriggerLogGraphOverTheLink()
    {
        DirHelper::SetPath(DH_WORKDIR, dir.path());
        ecu.setBaudRate(115200);
    }
    ~TriggerLogGraphOverTheLink() override
    {
        delete graph;
        runEventLoopFor(50);
    }
    bool open()
    {
        if (!ecu.startPty())
            return false;
        link = std::make_unique<MenuLink>(ecu.slavePath(), fanOut);
        graph = new TriggerLogGraph(nullptr, &fanOut, dir.path());
        auto* manager = new TriggerLogManager(link.get(), wxString(), graph);
        if (!manager->m_ready)
        {
            delete manager;
            return false;
        }
        graph->setTriggerLogMgr(manager);
        return true;
    }
    void press(int id)
    {
        wxCommandEvent e(wxEVT_BUTTON, id);
        graph->ProcessWindowEvent(e);
    }
    wxString message() const { return graph->messagesLabel()->GetLabel(); }
    /// Stops the recording; the ECU's logger ends with it: each start it heard has had its stop (a
    /// restarted log is stopped before each restart, so a stop may find it off already).
    void stop()
    {
        press(idTLogGK7StopButton);
        EXPECT_TRUE(link->idle()) << "the menu client ended its run";
        EXPECT_TRUE(runEventLoopUntil([&] { return ecu.triggerLogStops() == ecu.triggerLogStarts(); }, 30000))
            << ecu.triggerLogStarts() << " start(s), " << ecu.triggerLogStops() << " stop(s)";
    }

    DirHelper::Scope scope;
    TempDir dir;
    SimK7Ecu ecu;
    LinkEventsFanOut fanOut;
    std::unique_ptr<MenuLink> link;
    TriggerLogGraph* graph = nullptr;
};

} // namespace

TEST_F(TriggerLogGraphOverTheLink, TheAnswerToTheLinkCheckIsShownInTheMessageLine)
{
    struct Case
    {
        const char* name;
        int answer;
        const char* shown;
    };
    const Case cases[] = {
        {"the menu's banner", SimK7Ecu::LINK_CHECK_BANNER, TriggerLogGraph::NO_TRIGGER_INPUT_TEXT},
        {"another text", SimK7Ecu::LINK_CHECK_OTHER, TriggerLogGraph::STRANGE_REPLY_TEXT},
        {"no answer", SimK7Ecu::LINK_CHECK_SILENT, TriggerLogGraph::NO_ANSWER_TEXT},
    };
    ecu.setMode(SimK7Ecu::MAN);
    ASSERT_TRUE(open());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ecu.faults().linkCheckAnswer = c.answer;
        const int checks = ecu.linkChecks();
        press(idTLogGK7StartButton);
        const wxString expected = wxString("Message: ") + c.shown;
        EXPECT_TRUE(runEventLoopUntil([&] { return message() == expected; }, 30000))
            << "the message line reads \"" << message() << "\" after " << ecu.linkChecks() - checks
            << " link checks";
        EXPECT_GT(ecu.linkChecks(), checks);
        if (c.answer == SimK7Ecu::LINK_CHECK_BANNER)
            EXPECT_EQ(graph->statusLabel()->GetLabel(), "No trigger input");
        stop();
    }
}

TEST_F(TriggerLogGraphOverTheLink, ARecordingThatCannotBeSavedSaysSoInTheMessageLine)
{
    ecu.setMode(SimK7Ecu::MAN);
    ASSERT_TRUE(open());
    // The working folder is gone by the time the recording starts: its file cannot be created.
    DirHelper::SetPath(DH_WORKDIR, dir.file("logs"));
    ASSERT_TRUE(wxRmdir(dir.file("logs")));
    press(idTLogGK7StartButton);
    const wxString error = graph->manager()->getFileError();
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(message(), "Message: " + error);
    // The manager's own report of it arrives as an event, and the link check later: the line still tells
    // of the lost recording.
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.linkChecks() > 0; }, 30000));
    EXPECT_EQ(message(), "Message: " + error);
    stop();
}

// The window closed while it records: the menu client still ends its run on the link's worker after the
// window, its manager and their capture controller are gone, and tells nobody.
TEST_F(TriggerLogGraphOverTheLink, ClosingTheWindowWhileItRecordsLeavesTheClientNobodyToTell)
{
    ecu.setMode(SimK7Ecu::MAN);
    ASSERT_TRUE(open());
    press(idTLogGK7StartButton);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.triggerLogStarts() > 0; }, 30000));
    wxWindow* window = graph;
    graph->Close(true);
    graph = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return !wxTopLevelWindows.Find(window); }, 20000));
    // Each start the ECU heard has had its stop (one that went before a restart of the silent log, or the
    // close's).
    EXPECT_TRUE(runEventLoopUntil([&] { return ecu.triggerLogStops() == ecu.triggerLogStarts(); }, 30000))
        << "the close stopped the ECU's trigger log: " << ecu.triggerLogStarts() << " start(s), "
        << ecu.triggerLogStops() << " stop(s)";
    EXPECT_TRUE(runEventLoopUntil([&] { return link->starts.size() == 1; }, 20000))
        << "the link went back to its own traffic";
    ASSERT_TRUE(link->idle()) << "the client ended its run";
}
