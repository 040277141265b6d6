// The PC-side idle loop's control steps and the lock panels' commands, each release sent once.
#include "tests/setup_wizards/SetupRig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "wizards/setup/IACControl.h"
#include "wizards/setup/LockPanels.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

/// The commands as the ECU reads them: the text, or "X" and the raw bytes in hex.
std::vector<wxString> sent(const RecordingSink& sink)
{
    // Raw bytes become bare two-digit hex, so 0x58, 0x01, 0x00 reads "580100". A command that is
    // neither a StringCommand nor a RawCommand is skipped and leaves no entry in the list.
    std::vector<wxString> out;
    for (const auto& command : sink.commands)
        if (auto* text = dynamic_cast<const StringCommand*>(command.get()))
            out.push_back(text->text);
        else if (auto* raw = dynamic_cast<const RawCommand*>(command.get()))
        {
            wxString bytes;
            for (unsigned i = 0; i < raw->bytes.size; ++i)
                bytes += wxString::Format("%02X", raw->bytes.data[i]);
            out.push_back(bytes);
        }
    return out;
}

// A negative `map`, the default, leaves the "map" key out altogether, which is how a case stands
// for a reading without it. A map of 0 is still stored.
DoubleHash table(double rpm, double throttle, double iac, double map = -1)
{
    DoubleHash values;
    values["rpm"] = rpm;
    values["throttle"] = throttle;
    values["iacPos"] = iac;
    if (map >= 0)
        values["map"] = map;
    return values;
}

} // namespace

TEST(IACControl, OneStepPerUpdateFromTheReportedPosition)
{
    // The expected text holds the new position in hex, starting from 50 (0x32): one step up is 51
    // (0x33), two are 52 (0x34). At 900 rpm one step is due, so from 255 the next position would
    // be 256, which two hex digits cannot hold. An empty list means that nothing may be sent.
    const struct
    {
        const char* name;
        double rpm, throttle, iac, map;
        std::vector<wxString> commands;
    } cases[] = {
        {"no speed", 299.9, 0, 50, 40, {}},
        {"300 goes on", 300, 0, 50, 40, {"Manmdi34mbye"}},
        {"throttle 1.0 is idle", 900, 1.0, 50, 40, {"Manmdi33mbye"}},
        {"throttle 1.01 is not", 900, 1.01, 50, 40, {}},
        {"too fast below 33 kPa", 1100, 0, 50, 32.9, {}},
        {"too fast without map", 1100, 0, 50, -1, {}},
        {"far too slow: two up at most", 500, 0, 50, 40, {"Manmdi34mbye"}},
        {"255 + 1 is not sent", 900, 0, 255, 40, {}},
    };
    for (const auto& c : cases)
    {
        // A fresh loop for each row, because the carry outlives a refresh and would leak into the
        // next row's result. The loop gets no manager: the readings are handed straight to
        // refresh().
        RecordingSink sink;
        IACControl loop(nullptr, &sink, false);
        DoubleHash values = table(c.rpm, c.throttle, c.iac, c.map);
        loop.refresh(&values);
        EXPECT_EQ(sent(sink), c.commands) << c.name;
    }
}

TEST(IACControl, TheCarryMakesUpSmallErrorsAndTheDownStepIsOne)
{
    RecordingSink sink;
    IACControl loop(nullptr, &sink, false);
    DoubleHash fast = table(1100, 0, 50, 40);
    // At 100 rpm too fast, one refresh is worth half a step. The first only fills the carry to
    // 0.5; the second completes the step, sends 50 - 1 = 49 (0x31) and empties the carry.
    loop.refresh(&fast);
    EXPECT_TRUE(sink.commands.empty());
    EXPECT_DOUBLE_EQ(loop.carry(), 0.5);
    loop.refresh(&fast);
    EXPECT_EQ(sent(sink), std::vector<wxString>{"Manmdi31mbye"});
    EXPECT_DOUBLE_EQ(loop.carry(), 0.0);

    // Far too fast: one position down, the carry holds only the fraction.
    RecordingSink far;
    IACControl fastLoop(nullptr, &far, false);
    // The excess is 1000 rpm, and 1000 x 0.101 = 101. Half of that, in line with the half step
    // above, is 50.5: the move is still one position, and the 50 whole steps are dropped instead
    // of being kept for later refreshes.
    fastLoop.SetIntegral(0.101);
    DoubleHash faster = table(2000, 0, 50, 40);
    fastLoop.refresh(&faster);
    EXPECT_EQ(sent(far), std::vector<wxString>{"Manmdi31mbye"});
    // Compared with a tolerance because 0.101 has no exact binary form, and the fraction left
    // after taking off the whole steps keeps that rounding error.
    EXPECT_NEAR(fastLoop.carry(), 0.5, 1e-9);

    // Position 1 with a step down would release the lock: nothing is sent.
    RecordingSink low;
    IACControl lowLoop(nullptr, &low, false);
    // Twice the gain the panel shows by default, so that 100 rpm too fast is worth a whole step in
    // the first refresh. With the default gain the carry alone would keep the sink empty and the
    // check would say nothing about position 1.
    lowLoop.SetIntegral(0.02);
    DoubleHash atOne = table(1100, 0, 1, 40);
    lowLoop.refresh(&atOne);
    EXPECT_TRUE(low.commands.empty());
}

TEST(IACControl, TheRateSpansTheLastTwoIntervals)
{
    IACHistory history;
    history.add(1000, 0);
    history.add(1100, 100);
    history.add(1200, 200);
    EXPECT_EQ(history.getDelta(), 0) << "fewer than four samples";
    history.add(1300, 300);
    EXPECT_EQ(history.getDelta(), 1000) << "(1300 - 1100) over 200 ms";
    // Four samples with the same time: the rpm rises but the time span is zero, and the rate must
    // come out as 0, not as a division by zero.
    IACHistory still;
    for (int i = 0; i < 4; ++i)
        still.add(1000 + i, 50);
    EXPECT_EQ(still.getDelta(), 0);
}

namespace {

int countOf(const RTDataMgrBase& manager, const char* name)
{
    // Looked up with find(), as the table is const. A name that is absent counts as 0, so the
    // checks hold whether the manager drops an entry or keeps it at zero.
    const String2IntHash& counts = manager.getCounts();
    auto found = counts.find(name);
    return found == counts.end() ? 0 : found->second;
}

} // namespace

TEST(IACControl, StartAndStopRegisterTheNamesOnceEachMapIncluded)
{
    RTDataMgrFacade manager;
    RecordingSink sink;
    {
        // The inner block ends the loop's life while the manager still exists. Constructing the
        // loop registers nothing; only Start() does.
        IACControl loop(&manager, &sink, false);
        EXPECT_EQ(manager.getRegisteredCount(), 0);
        loop.Start();
        for (const char* name : {"rpm", "throttle", "iacPos", "map"})
            EXPECT_EQ(countOf(manager, name), 1) << name;
        loop.Stop();
        for (const char* name : {"rpm", "throttle", "iacPos", "map"})
            EXPECT_EQ(countOf(manager, name), 0) << name;
        // Left running on purpose: the count after the block is 0 only if the destructor
        // unregisters as Stop() does.
        loop.Start();
    }
    EXPECT_EQ(countOf(manager, "rpm"), 0);
}

namespace {

struct Panels : ::testing::Test
{
    Panels() : frame(new wxFrame(nullptr, wxID_ANY, "locks")) {}
    ~Panels() override
    {
        // Takes along any panel a test has left in the frame. The sink is a member and is
        // destroyed after this body, so a release sent by a panel's destructor still finds it.
        delete frame;
        deliverPendingEvents();
    }
    void enter(wxWindow* source)
    {
        // Stands for the Return key in a field. ProcessEvent runs the handlers before it returns,
        // and a command event also travels up to the parent windows, so a test can check the
        // result on the next line.
        wxCommandEvent event(wxEVT_TEXT_ENTER, source->GetId());
        event.SetEventObject(source);
        source->GetEventHandler()->ProcessEvent(event);
    }
    RecordingSink sink;
    wxFrame* frame;
};

} // namespace

// What the lock takes goes as its command; anything else (out of range, no number, between two of the
// lock's steps) is refused in words, never rounded into a value the user did not type.
TEST_F(Panels, TypedValuesBecomeLockCommandsOrAreRefusedAndTheReleaseGoesOnce)
{
    setuptest::RecordingPresenter presenter;
    auto* iac = new IACLockPanel(frame, &sink);
    auto* ignition = new IgnitionLockPanel(frame, &sink);
    // Local to the test and so gone before the fixture's destructor runs; the control panel, whose
    // loop holds its address, must be deleted inside the test.
    RTDataMgrFacade manager;
    auto* control = new IACControlPanel(frame, &sink, new IACControl(&manager, &sink, false));
    const wxString iacSteps = "the lock takes 0 to 255, in whole steps.";
    const wxString quarterSteps = "the lock takes 0 to 63.75 degrees, in steps of 0.25 degrees.";
    const struct
    {
        // The IAC field sends the number itself: 12 is 0x0C. The ignition field sends quarter
        // degrees: 10.25 / 0.25 = 41 (0x29) and 63.75 / 0.25 = 255 (0xFF). 10.3 would be 41.2
        // steps and is refused. 63.8 is 255.2 steps and gets the words with the step rule, while
        // 64, a whole 256 steps, gets the range alone.
        wxTextCtrl* field;
        const char* typed;
        /// The command sent, or the box's words where it is refused.
        wxString sent, refused;
    } rows[] = {
        {iac->field(), "12", "Manmdi0Cmbye", ""},
        {iac->field(), "0", "Manmdi00mbye", ""},
        {iac->field(), "255", "ManmdiFFmbye", ""},
        {iac->field(), "12.5", "", "The IAC position \"12.5\" was not sent: " + iacSteps},
        {iac->field(), "-0.5", "", "The IAC position \"-0.5\" was not sent: the lock takes 0 to 255."},
        {iac->field(), "256", "", "The IAC position \"256\" was not sent: the lock takes 0 to 255."},
        {iac->field(), "abc", "", "The IAC position \"abc\" was not sent: the lock takes 0 to 255."},
        {ignition->field(), "10.25", "Manmda29mbye", ""},
        {ignition->field(), "63.75", "ManmdaFFmbye", ""},
        {ignition->field(), "63.8", "", "The ignition advance \"63.8\" was not sent: " + quarterSteps},
        {ignition->field(), "10.3", "", "The ignition advance \"10.3\" was not sent: " + quarterSteps},
        {ignition->field(), "64", "",
         "The ignition advance \"64\" was not sent: the lock takes 0 to 63.75 degrees."},
        {control->m_position, "12", "Manmdi0Cmbye", ""},
        {control->m_position, "12.5", "", "The IAC position \"12.5\" was not sent: " + iacSteps},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed);
        sink.commands.clear();
        presenter.errors.clear();
        // ChangeValue sets the text without a text event, so only the Return or the direct call
        // below can cause a command.
        row.field->ChangeValue(row.typed);
        if (row.field == control->m_position)
            control->SendIACLockVal();
        else
            enter(row.field);
        EXPECT_EQ(sent(sink), row.sent.empty() ? std::vector<wxString>{} : std::vector<wxString>{row.sent});
        EXPECT_EQ(presenter.errors,
                  row.refused.empty() ? std::vector<wxString>{} : std::vector<wxString>{row.refused});
    }
    sink.commands.clear();
    delete iac;
    delete ignition;
    delete control;
    // In the order of the deletions. The last entry typed into each field was refused, yet the
    // release still goes, and the control panel sends its own although its loop was never started.
    EXPECT_EQ(sent(sink), (std::vector<wxString>{"Manmdi00mbye", "Manmda00mbye", "Manmdi00mbye"}));
    for (const auto& command : sink.commands)
        EXPECT_TRUE(command->keepAcrossReconnect) << "a release waits out a reconnection";
}

TEST_F(Panels, TheTachometerListAndItsRawCommands)
{
    auto* tacho = new TachometerLockPanel(frame, &sink);
    wxComboBox* list = tacho->list();
    // "-1" plus the different whole results of 3900 / n that are at least 16. Neighbours lie close
    // at the low end (16, 17) and far apart at the top (1950, 3900).
    ASSERT_EQ(list->GetCount(), 109u);
    EXPECT_EQ(list->GetString(0), "-1");
    EXPECT_EQ(list->GetString(1), "16");
    EXPECT_EQ(list->GetString(2), "17");
    EXPECT_EQ(list->GetString(107), "1950");
    EXPECT_EQ(list->GetString(108), "3900");
    EXPECT_EQ(list->FindString("15"), wxNOT_FOUND);
    EXPECT_EQ(list->GetValue(), "16");
    // The last byte is 3900 / frequency - 1 in whole numbers: 3900 gives 0, 1950 gives 1, and 16
    // gives 243 - 1 = 242 (0xF2). For 15 it would be 259, too large for a byte, hence the list's
    // lower end. 0 and -1 have commands of their own, -1 the one that deletion sends too; -2 and
    // 3901 send nothing.
    for (int frequency : {3900, 1950, 16, 0, -1, -2, 3901})
        tacho->commandRequest(frequency);
    EXPECT_EQ(sent(sink), (std::vector<wxString>{"580100", "580101", "5801F2", "5801FF", "5800C3"}));
    sink.commands.clear();
    delete tacho;
    EXPECT_EQ(sent(sink), std::vector<wxString>{"5800C3"});
}

TEST_F(Panels, TheClosedLoopPanelSetsTheLoopAndStopReleasesTheLock)
{
    RTDataMgrFacade manager;
    auto* panel = new IACControlPanel(frame, &sink, new IACControl(&manager, &sink, false));
    EXPECT_EQ(panel->m_target->GetValue(), "1000");
    EXPECT_EQ(panel->m_integral->GetValue(), "0.010");
    EXPECT_EQ(panel->m_differential->GetValue(), "0.005");
    panel->m_integral->ChangeValue("0.020");
    enter(panel->m_integral);
    EXPECT_DOUBLE_EQ(panel->loop()->integral(), 0.02);
    panel->m_target->ChangeValue("850");
    enter(panel->m_target);
    EXPECT_EQ(panel->loop()->m_targetRpm, 850);
    EXPECT_TRUE(sink.commands.empty()) << "target and gains send nothing";

    // The event carries the button's id and goes straight to the panel, which handles it as a
    // click without the button being pressed.
    wxCommandEvent start(wxEVT_BUTTON, IACControlPanel::ID_START);
    panel->GetEventHandler()->ProcessEvent(start);
    EXPECT_TRUE(panel->loop()->isRunning());
    EXPECT_FALSE(panel->m_start->IsEnabled());
    wxCommandEvent stop(wxEVT_BUTTON, IACControlPanel::ID_STOP);
    panel->GetEventHandler()->ProcessEvent(stop);
    EXPECT_FALSE(panel->loop()->isRunning());
    EXPECT_EQ(sent(sink), std::vector<wxString>{"Manmdi00mbye"});
    // Started again so that the deletion meets a running loop. Panel and loop go together, and
    // still exactly one release may be sent.
    panel->GetEventHandler()->ProcessEvent(start);
    sink.commands.clear();
    delete panel;
    EXPECT_EQ(sent(sink), std::vector<wxString>{"Manmdi00mbye"});
    EXPECT_EQ(countOf(manager, "rpm"), 0);
}

// The closed-loop panel's target rpm and gains given with Return: a field left empty or holding no number is
// refused in words, and the loop keeps what it had.
TEST_F(Panels, TheClosedLoopPanelRefusesInWordsASettingThatIsNoNumber)
{
    setuptest::RecordingPresenter presenter;
    RTDataMgrFacade manager;
    auto* panel = new IACControlPanel(frame, &sink, new IACControl(&manager, &sink, false));
    // A lone space counts as empty. "1e12" is refused in the same words as "-", although it can be
    // read as a floating-point number.
    const struct
    {
        wxTextCtrl* field;
        const char* typed;
        wxString refused;
    } rows[] = {
        {panel->m_target, "", "No target rpm was taken: the field is empty; the idle loop keeps 1000 1/min."},
        {panel->m_target, "1e12",
         "The target rpm \"1e12\" was not taken: it is no number; the idle loop keeps 1000 1/min."},
        {panel->m_integral, " ",
         "No integral gain (I) was taken: the field is empty; the idle loop keeps 0.010."},
        {panel->m_differential, "-",
         "The differential gain (D) \"-\" was not taken: it is no number; the idle loop keeps 0.005."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed);
        presenter.errors.clear();
        row.field->ChangeValue(row.typed);
        enter(row.field);
        EXPECT_EQ(presenter.errors, std::vector<wxString>{row.refused});
    }
    // Checked after the last row, so a refused entry that changed a setting anywhere along the way
    // would show here.
    EXPECT_EQ(panel->loop()->m_targetRpm, 1000);
    EXPECT_DOUBLE_EQ(panel->loop()->integral(), 0.01);
    EXPECT_DOUBLE_EQ(panel->loop()->differential(), 0.005);
    EXPECT_TRUE(sink.commands.empty()) << "a setting sent a command";
    delete panel;
}

TEST_F(Panels, TheIdleLoopStopsAndReleasesWhenTheLinkGoes)
{
    RTDataMgrFacade manager;
    STDataMgrFacade configuration;
    configuration.setLinkState(true, true);
    auto* panel = new IACControlPanel(frame, &sink, new IACControl(&manager, &sink, false), &configuration);
    wxCommandEvent start(wxEVT_BUTTON, IACControlPanel::ID_START);
    panel->GetEventHandler()->ProcessEvent(start);
    ASSERT_TRUE(panel->loop()->isRunning());
    configuration.setLinkState(false, false);
    // The loop's state is checked only once the pending events have been delivered, so the panel
    // may react to the lost link through the event queue and not inside setLinkState().
    deliverPendingEvents();
    EXPECT_FALSE(panel->loop()->isRunning());
    EXPECT_TRUE(panel->m_start->IsEnabled());
    EXPECT_EQ(sent(sink), std::vector<wxString>{"Manmdi00mbye"});
    // Deleted while both managers still exist, so that the panel can take its registration back
    // and the count can be read afterwards.
    delete panel;
    EXPECT_EQ(configuration.getRegisteredCount(), 0) << "the panel's link watch left with it";
}
