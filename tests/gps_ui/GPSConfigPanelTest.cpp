// The GPS settings page as the "Communications" factory makes it: the texts of every report of a test or
// search, the position of a find, what Save writes to "/gps" and what it keeps, when the program's link is
// started again, and a real search and test over a pseudo-terminal with the simulated receiver.
#include "gps/ui/GPSConfigPanel.h"

#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/QuorContext.h"
#include "config/ConfigHelper2.h"
#include "config/DialogFactory.h"
#include "controls/ControlNullEx.h"
#include "controls/ProgressBar.h"
#include "gps/GPSCommunicationController.h"
#include "gps/GPSDetectorClient.h"
#include "gps/ui/GPSLinkHost.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimNmeaGps.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDeletion.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

namespace gps_panel_tests {
namespace {

/// The program's GPS link as the page sees it; searches go to the listed ports only.
class RecordingHost : public GPSLinkHost
{
public:
    bool isGPSRunning() override { return running; }
    // Counts calls, not changes of state: a stop is counted even when the link was not running,
    // and the link test relies on that.
    void setGPSOnline(bool on) override
    {
        running = on;
        (on ? starts : stops)++;
    }
    // The port to leave out is only noted and not removed from the list, so a test can check what
    // the page asked for. The controller itself is a real one.
    std::unique_ptr<GPSCommunicationController> makeSearch(wxEvtHandler* handler,
                                                           const wxString& leftOut) override
    {
        lastLeftOut = leftOut;
        return std::make_unique<GPSCommunicationController>(handler, ports);
    }
    bool running = false;
    int starts = 0;
    int stops = 0;
    wxArrayString ports;
    wxString lastLeftOut;
};

// Has no behaviour of its own. Only its address matters: the page finds it in the context and
// hands it to the maker, which compares the pointer.
class Controller : public wxObject
{
};

class GpsPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DirHelper::SetPath(DH_ICONS, m_dir.path());
        ConfigHelper2::init();
        m_frame = new wxFrame(nullptr, wxID_ANY, "GPS");
        m_context.setObject("QuorDeskController", &m_controller);
        // The lambda reads m_host when the page is made, not when it is installed, so a test may
        // put in another host before calling make().
        GPSConfigPanel::InstallMaker([this](wxObject* controller) {
            EXPECT_EQ(controller, &m_controller);
            return m_host;
        });
    }
    void TearDown() override
    {
        // The installed lambda holds a pointer to this fixture, so it must be taken out before the
        // fixture is gone.
        GPSConfigPanel::InstallMaker(nullptr);
        // The page's GPS link ends with it, before the controller and the settings folder.
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(m_frame));
    }
    /// Writes the settings file, then makes the page through the factory.
    GPSConfigPanel* make(const std::string& settings)
    {
        m_dir.write("v7azu.cfg", settings);
        // SetUp ran init() before this file was written, so it has to run again for the page to
        // see these settings.
        ConfigHelper2::init();
        CommsDialogFactory factory(&m_context);
        wxVariantHash params;
        params["type"] = wxVariant("GPSCommunicationDialog");
        auto* panel = dynamic_cast<GPSConfigPanel*>(factory.CreateDialog(m_frame, params));
        // A failed check does not leave the function and null is returned, so each test asserts
        // the pointer before using it.
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    // A missing key reads as "-", which keeps it apart from a key stored with an empty value.
    wxString stored(const wxString& key) { return ConfigHelper2::getConfig(0)->getValue("/gps", key, "-"); }

    // Takes a copy, because the sender has to be set on the event and the callers' rows are const.
    // The event is handled before the call returns, so the results can be checked at once.
    static void deliver(GPSConfigPanel* panel, GPSCommunicationEvent event)
    {
        event.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(event);
    }
    static void click(wxButton* button)
    {
        wxCommandEvent clicked(wxEVT_BUTTON, button->GetId());
        clicked.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(clicked);
    }
    // Setting the value in code is not a user's choice, so the selection event is sent by hand and
    // the box marked dirty. The wait then lets the queued change reach the page; without it a
    // following Save could find nothing to write.
    static void choose(wxComboBoxNullEx* box, const wxString& value)
    {
        box->SetFocus();
        box->SetValue(value);
        wxCommandEvent changed(wxEVT_COMBOBOX, box->GetId());
        changed.SetEventObject(box);
        changed.SetString(value);
        box->GetEventHandler()->ProcessEvent(changed);
        box->markDirty();
        // The box reports its change through the event queue.
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                // Relies on the box sitting two levels below the page. With another nesting the
                // cast gives null and the wait runs out.
                auto* panel = dynamic_cast<ContentValidatorContainer*>(box->GetGrandParent());
                return panel && panel->IsModified();
            },
            20000));
    }

    // Members are destroyed in reverse order, so the two scopes below end while the temporary
    // folder still exists.
    TempDir m_dir;
    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_configs;
    QuorContext m_context;
    Controller m_controller;
    // Shared with the page, so its counters can still be read after the page has been deleted.
    std::shared_ptr<RecordingHost> m_host = std::make_shared<RecordingHost>();
    wxFrame* m_frame = nullptr;
};

// A negative progress leaves the event's own default in place. Port and rate are fixed, which is
// why the expected texts all name /dev/ttyUSB3 and 4800.
GPSCommunicationEvent report(int code, int state, bool search, bool test, double progress)
{
    GPSCommunicationEvent event;
    event.code = code;
    event.searchState = state;
    event.search = search;
    event.test = test;
    event.portName = "/dev/ttyUSB3";
    event.baudRate = 4800;
    if (progress >= 0)
        event.progress = progress;
    return event;
}
} // namespace

TEST_F(GpsPanel, EveryReportOfATestOrSearchShowsItsTexts)
{
    using E = GPSCommunicationEvent;
    struct Row
    {
        GPSCommunicationEvent event;
        const char* status;
        const char* result; // null: unchanged ("before")
        double progress;
        // True when the report ends the run: a search that is FINISHED or STOPPED, or any report
        // of a single test. A search report with state NONE concerns one attempt, and the search
        // goes on.
        bool idleAfter;
    };
    // Code and state together choose the text: NO_DATA alone appears here with TRYING, FINISHED,
    // STOPPED and NONE and reads differently for each of them.
    const Row rows[] = {
        {report(E::NO_DATA, E::TRYING, true, false, -1),
         "Try to connect on port /dev/ttyUSB3 with baudrate 4800", nullptr, 0, false},
        {report(E::NO_DATA, E::FINISHED, true, false, 100), "Search finished", "GPS not found", 100, true},
        {report(E::NO_DATA, E::STOPPED, true, false, 40), "Search aborted", "GPS not found", 40, true},
        {report(E::PORT_UNKNOWN, E::STOPPED, true, false, 100), "No serial port found", "", 100, true},
        {report(E::PORT_UNKNOWN, E::NONE, false, true, -1), "Portname and/or is invalid: /dev/ttyUSB3, 4800",
         nullptr, 0, true},
        {report(E::RATE_UNKNOWN, E::NONE, true, false, 25), "Portname and/or is invalid: /dev/ttyUSB3, 4800",
         nullptr, 25, false},
        {report(E::PORT_FAILED, E::NONE, true, false, 50), "Can not open port /dev/ttyUSB3", nullptr, 50,
         false},
        {report(E::NO_DATA, E::NONE, true, false, 62.5),
         "No valid GPS data found on port /dev/ttyUSB3 (baudrate = 4800)", "", 62.5, false},
        {report(E::NO_DATA, E::NONE, false, true, -1),
         "No valid GPS data found on port /dev/ttyUSB3 (baudrate = 4800)", "", 0, true},
    };
    GPSConfigPanel* panel = make("[gps]\nport=/dev/ttyUSB3\nbaudrate=4800\nenabled=1\n");
    ASSERT_NE(panel, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.status);
        // Puts the page into its busy state, so enabled buttons afterwards are the work of the
        // event. The "before" texts and the zeroed bar show in the same way what a report leaves
        // alone.
        panel->enableButtons(false);
        panel->statusText()->SetLabel("before");
        panel->resultText()->SetValue("before");
        panel->progressBar()->Update(0, false);
        deliver(panel, row.event);
        EXPECT_EQ(panel->statusText()->GetLabel(), row.status);
        EXPECT_EQ(panel->resultText()->GetValue(), row.result ? row.result : "before");
        EXPECT_DOUBLE_EQ(panel->progressBar()->GetValue(), row.progress);
        EXPECT_EQ(panel->testButton()->IsEnabled(), row.idleAfter);
        EXPECT_EQ(panel->cancelButton()->IsEnabled(), !row.idleAfter);
    }
}

TEST(GpsPanelPorts, ShorterNamesFirstThenCaseIgnored)
{
    struct Row
    {
        const char* first;
        const char* second;
        int sign;
    };
    // Length decides first, which puts COM2 before COM10 and ttyUSB2 before ttyUSB10. At equal
    // length the case is ignored; otherwise the small u of ttyusb1 would sort it behind ttyUSB2.
    const Row rows[] = {
        {"COM2 - FTDI", "COM10 - FTDI", -1},
        {"/dev/ttyUSB10", "/dev/ttyUSB2", 1},
        {"/dev/ttyusb1", "/dev/ttyUSB2", -1},
        {"/dev/ttyUSB1", "/dev/ttyusb1", 0},
    };
    for (const Row& row : rows)
    {
        const int result = GPSConfigPanel::sortFunction(row.first, row.second);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before comparing.
        EXPECT_EQ((result > 0) - (result < 0), row.sign) << row.first << " / " << row.second;
    }
}

TEST_F(GpsPanel, CancelWithoutATestOrSearchDoesNothing)
{
    GPSConfigPanel* panel = make("[gps]\nbaudrate=9600\nenabled=1\n");
    ASSERT_NE(panel, nullptr);
    panel->resultText()->SetValue("before");
    // During a run this button writes "Waiting for abort..." into the result, so an unchanged text
    // shows that the click was ignored.
    click(panel->cancelButton());
    EXPECT_EQ(panel->resultText()->GetValue(), "before");
    EXPECT_FALSE(panel->isSearching());
}

TEST_F(GpsPanel, AFindShowsThePositionInDegreesAndFillsPortAndRate)
{
    struct Row
    {
        int satellites;
        char ns, ew;
        const char* result;
    };
    // The fix holds degrees and minutes with four decimals: 12345678 is 12 degrees 34.5678
    // minutes, and 34.5678 / 60 = 0.57613 gives 12.57613. The hemisphere is shown by its letter,
    // never by a sign. Satellites are stored a hundredfold, so 100 is one satellite and already
    // enough for a position.
    const Row rows[] = {
        {500, 'N', 'E', "GPS found.\nN 12.57613, E 98.75905"},
        {100, 'S', 'W', "GPS found.\nS 12.57613, W 98.75905"},
        {0, 'N', 'E', "GPS found, but to few satellites in view"},
    };
    GPSConfigPanel* panel = make("[gps]\nport=/dev/ttyUSB0\nbaudrate=9600\nenabled=1\n");
    ASSERT_NE(panel, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.result);
        GPSCommunicationEvent found =
            report(GPSCommunicationEvent::FOUND, GPSCommunicationEvent::NONE, true, false, 100);
        found.fix.latitude = 12345678;
        found.fix.latitudeindicator = row.ns;
        found.fix.longnitude = 98455430;
        found.fix.longnitudeindicator = row.ew;
        found.fix.noofsatellite = row.satellites;
        panel->enableButtons(false);
        deliver(panel, found);
        EXPECT_EQ(panel->statusText()->GetLabel(), "GPS found on /dev/ttyUSB3, baudrate = 4800");
        EXPECT_EQ(panel->resultText()->GetValue(), row.result);
        EXPECT_EQ(panel->portBox()->GetValue(), "/dev/ttyUSB3");
        EXPECT_EQ(panel->baudBox()->GetValue(), "4800");
        EXPECT_TRUE(panel->satPicture()->GetBitmap().IsOk());
        EXPECT_TRUE(panel->detectButton()->IsEnabled());
    }
    // What was found is stored by the next Save.
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->IsModified(); }, 20000));
    EXPECT_TRUE(panel->Save());
    EXPECT_EQ(stored("port"), "/dev/ttyUSB3");
    EXPECT_EQ(stored("baudrate"), "4800");
}

TEST_F(GpsPanel, SaveWritesOnlyChangesAndKeepsTheStoredPortForAnEmptyBox)
{
    GPSConfigPanel* panel = make("[gps]\nport=/dev/ttyUSB7\nbaudrate=9600\nenabled=0\n");
    ASSERT_NE(panel, nullptr);
    // Switched off at start: the settings of the link cannot be used.
    EXPECT_FALSE(panel->testButton()->IsEnabled());
    EXPECT_FALSE(panel->portBox()->IsEnabled());
    EXPECT_FALSE(panel->baudBox()->IsEnabled());
    EXPECT_FALSE(panel->detectButton()->IsEnabled());
    // A port the system does not list starts the box empty.
    EXPECT_EQ(panel->portBox()->GetValue(), "(no port chosen)");

    // With nothing changed Save returns false, so here false means there was nothing to write.
    EXPECT_FALSE(panel->Save());
    EXPECT_EQ(stored("enabled"), "0");

    // The other controls follow this box at once, before anything is saved. The box says yes and
    // no where the settings file holds 1 and 0.
    choose(panel->enabledBox(), "yes");
    EXPECT_TRUE(panel->testButton()->IsEnabled());
    EXPECT_TRUE(panel->portBox()->IsEnabled());
    choose(panel->baudBox(), "38400");
    EXPECT_TRUE(panel->Save());
    EXPECT_EQ(stored("enabled"), "1");
    EXPECT_EQ(stored("baudrate"), "38400");
    // The port box still shows its placeholder. Save must not write that text over the stored
    // port, and the status line tells the user so.
    EXPECT_EQ(stored("port"), "/dev/ttyUSB7");
    EXPECT_EQ(panel->statusText()->GetLabel(), "Nothing chosen: the stored port /dev/ttyUSB7 is kept");

    choose(panel->enabledBox(), "no");
    EXPECT_FALSE(panel->detectButton()->IsEnabled());
    // A port chosen after the link was switched off is stored all the same.
    choose(panel->portBox(), "/gps");
    EXPECT_TRUE(panel->Save());
    EXPECT_EQ(stored("port"), "/gps");
    EXPECT_EQ(stored("enabled"), "0");
}

TEST_F(GpsPanel, TheLinkStopsForThePageAndRunsAgainWhenItRanOrWasChanged)
{
    struct Row
    {
        bool running;
        bool change;
        int starts;
    };
    // Leaving the page starts the link once if it was running before or if a setting was changed,
    // and not twice when both are true.
    for (const Row row : {Row{false, false, 0}, Row{true, false, 1}, Row{false, true, 1}, Row{true, true, 1}})
    {
        SCOPED_TRACE(testing::Message() << "running " << row.running << " change " << row.change);
        // A new host for each row, set before make(), so the counters start at zero and the page
        // gets this one.
        m_host = std::make_shared<RecordingHost>();
        m_host->running = row.running;
        GPSConfigPanel* panel = make("[gps]\nbaudrate=9600\nenabled=1\n");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(m_host->stops, 1);
        EXPECT_FALSE(m_host->running);
        // The change is never saved here: an altered box alone is enough to have the link started
        // again.
        if (row.change)
            choose(panel->baudBox(), "4800");
        // The link is started again while the page is being destroyed, so the counter can be
        // checked right after this line.
        delete panel;
        EXPECT_EQ(m_host->starts, row.starts);
    }
}

TEST_F(GpsPanel, DetectAndTestFindTheReceiverOnAPseudoTerminal)
{
    SimNmeaGps receiver;
    receiver.setBaudRate(1200);
    // The receiver sends a sentence the parser skips ahead of the GGA, so the search must read on
    // past it.
    receiver.setSentences({SimNmeaGps::GSV, SimNmeaGps::GGA});
    ASSERT_TRUE(receiver.start());
    // The port has to be listed before the click on detect, because the list is handed over when
    // the search is made.
    m_host->ports.Add(receiver.slavePath());
    // The stored rate of 9600 differs from the receiver's 1200, so the search has to find the rate
    // by itself.
    GPSConfigPanel* panel = make("[gps]\nbaudrate=9600\nenabled=1\n[communication]\nmode=SERIAL\n");
    ASSERT_NE(panel, nullptr);

    click(panel->detectButton());
    EXPECT_TRUE(panel->cancelButton()->IsEnabled());
    ASSERT_TRUE(runEventLoopUntil([&] { return !panel->isSearching(); }, 60000));
    EXPECT_EQ(panel->statusText()->GetLabel(), "GPS found on " + receiver.slavePath() + ", baudrate = 1200");
    EXPECT_EQ(panel->resultText()->GetValue(), "GPS found.\nN 12.57613, E 98.75905");
    EXPECT_DOUBLE_EQ(panel->progressBar()->GetValue(), 100.0);
    EXPECT_FALSE(panel->cancelButton()->IsEnabled());
    // The ECU's port (the settings' default) is left out of the search.
    EXPECT_EQ(m_host->lastLeftOut, "COM2");

    // The same port at another rate reads only garbled bytes.
    choose(panel->baudBox(), "4800");
    // The port comes from the find above, which filled the port box; only the rate was changed
    // since.
    click(panel->testButton());
    EXPECT_EQ(panel->statusText()->GetLabel(), "Testing port " + receiver.slavePath() + ", baudrate = 4800");
    // A test is not cut short: it still ends with its own result.
    click(panel->cancelButton());
    EXPECT_EQ(panel->resultText()->GetValue(), "Waiting for abort...");
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->testButton()->IsEnabled(); }, 60000));
    EXPECT_EQ(panel->statusText()->GetLabel(),
              "No valid GPS data found on port " + receiver.slavePath() + " (baudrate = 4800)");
    // A failed test does not prevent saving: the rate of 4800 is stored although no data was found
    // with it.
    EXPECT_TRUE(panel->Save());
    EXPECT_EQ(stored("port"), wxString(receiver.slavePath()));
    EXPECT_EQ(stored("baudrate"), "4800");
}

} // namespace gps_panel_tests
