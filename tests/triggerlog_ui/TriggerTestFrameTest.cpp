// The trigger test frame under the virtual display: the main window's lines, the Ok button pressed, the
// converted values shown and the results in the log box.
#include "triggerlog/ui/TriggerTestPanel.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace {
struct Frame
{
    Frame() : frame(TriggerTestFrame::openWithDefaults()), panel(frame->getPanel()) {}
    ~Frame() { frame->Destroy(); }

    void press()
    {
        wxCommandEvent click(wxEVT_BUTTON, TriggerTestPanel::ID_OK);
        click.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(click);
        wxLog::FlushActive();
    }
    wxComboBox* combo(size_t index) const
    {
        return dynamic_cast<wxComboBox*>(panel->FindWindow(panel->getLineIds()[index]));
    }
    wxString valueLabel(size_t index) const
    {
        // The value label follows the mapped-name label after the combo box.
        wxWindowList& children = panel->GetChildren();
        auto it = std::find(children.begin(), children.end(), combo(index));
        std::advance(it, 2);
        return (*it)->GetLabel();
    }
    wxString log() const { return panel->getLogBox()->GetValue(); }

    TriggerTestFrame* frame;
    TriggerTestPanel* panel;
};
} // namespace

TEST(TriggerTestFrame, DefaultLinesGiveTheFirmwareResults)
{
    Frame f;
    ASSERT_EQ(f.panel->getLineIds().size(), 12u);
    EXPECT_EQ(f.frame->GetTitle(), "Trigger frame");
    f.press();
    EXPECT_EQ(f.valueLabel(0), "356.000000");
    EXPECT_EQ(f.valueLabel(9), "2500.000000");
    EXPECT_EQ(f.combo(9)->GetValue(), "3000") << "the typed value stays";
    const wxString log = f.log();
    EXPECT_TRUE(log.StartsWith("This is the log window.\n"));
    for (const char* line :
         {"Result: engine.proposed_spark_phase: 0", "Result: engine.proposed_trig2spark: 485",
          "Result: engine.dwell: 1000", "Result: engine.proposed_dwell_phase: 2",
          "Result: engine.proposed_trig2dwell: 1983"})
        EXPECT_NE(log.find(line), wxString::npos) << line << "\n" << log;
    // The same lines again give the same results: every press starts from zeroed records.
    f.panel->getLogBox()->Clear();
    f.press();
    EXPECT_NE(f.log().find("Result: engine.proposed_trig2dwell: 1983"), wxString::npos);
}

TEST(TriggerTestFrame, ConversionsAndFieldWidths)
{
    Frame f;
    struct Case
    {
        size_t line;
        const char* typed;
        const char* logged;
    } cases[] = {
        {9, "6000", "index: 9 value: 1250.000000"}, {9, "100", "index: 9 value: 75000.000000"},
        {9, "0", "index: 9 value: 65535.000000"},   {9, "fast", "index: 9 value: 65535.000000"},
        {1, "300", "index: 1 value: 300"},
    };
    for (const Case& c : cases)
    {
        f.combo(c.line)->SetValue(c.typed);
        f.panel->getLogBox()->Clear();
        f.press();
        EXPECT_NE(f.log().find(c.logged), wxString::npos) << c.typed << "\n" << f.log();
    }
    // rpm 0 has no period: no tooth.
    EXPECT_NE(f.log().find("Result: engine.proposed_spark_phase: 128"), wxString::npos) << f.log();
    // The label of the line without colon and blank has one blank before its index.
    bool found = false;
    for (wxWindow* child : f.panel->GetChildren())
        found = found || child->GetLabel() == "secondary_trigger (8)";
    EXPECT_TRUE(found);
}

// Two frames open, the first closed first: the program log goes on into the box of the one still open,
// and back to where it went before once both are closed; no line reaches a box that is gone.
TEST(TriggerTestFrame, TheProgramLogFollowsTheOpenFramesWhicheverClosesFirst)
{
    // Frames of earlier tests that wait to be deleted go first.
    wxTheApp->ProcessIdle();
    wxLog* before = wxLog::GetActiveTarget();
    TriggerTestFrame* first = TriggerTestFrame::openWithDefaults();
    TriggerTestFrame* second = TriggerTestFrame::openWithDefaults();
    auto log = [](const char* line) {
        wxLogMessage("%s", line);
        wxLog::FlushActive();
    };
    auto shows = [](TriggerTestFrame* frame, const char* line) {
        return frame->getPanel()->getLogBox()->GetValue().find(line) != wxString::npos;
    };
    log("while both are open");
    EXPECT_TRUE(shows(second, "while both are open"));
    EXPECT_FALSE(shows(first, "while both are open")) << "the newest frame shows the log";

    first->Close(true);
    wxTheApp->ProcessIdle();
    log("after the first closed");
    EXPECT_TRUE(shows(second, "after the first closed"));

    second->Close(true);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(wxLog::GetActiveTarget(), before) << "the log goes where it went before";
    log("after both closed");
}
