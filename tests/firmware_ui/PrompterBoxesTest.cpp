// The firmware windows' boxes as the user meets them without a scripted prompter (the upload's summary and
// verify, the question over unsent changes, the retry of a failed step): the program's own drawn message
// boxes, whose caption, text and buttons stand on the accessibility bus, the question starting on No, and
// the button pressed on the bus is the answer.
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcMessageDialog.h"
#include "common/ui/AccessibleText.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/UploadSummaryDialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <vector>

namespace prompter_boxes_tests {

namespace {

/// What the bus showed of the box, and what pressing its button did.
struct Seen
{
    wxString caption, text, focused, pressed;
    std::vector<wxString> buttons;
};

/// Reads the modal message box off the bus once it is on the screen, then presses `press` there.
void whenShown(const wxString& press, Seen& seen, wxStopWatch clock = wxStopWatch())
{
    wxTheApp->CallAfter([&seen, press, clock] {
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* dialog = dynamic_cast<bcMessageDialog*>(window);
            if (!dialog || !dialog->IsModal() || !dialog->IsShownOnScreen())
                continue;
            seen.caption = AccessibleText::GetName(dialog);
            seen.text = AccessibleText::GetDescription(dialog);
            seen.buttons = AccessibleText::PushButtonNames(dialog);
            seen.focused = AccessibleText::FocusedPushButton(dialog);
            seen.pressed = AccessibleText::PressPushButton(dialog, press);
            if (seen.pressed.empty())
                dialog->EndModal(-1);
            return;
        }
        if (clock.Time() < 20000)
            whenShown(press, seen, clock);
        else
            ADD_FAILURE() << "no message box came on the screen";
    });
}

class PrompterBoxes : public ::testing::Test
{
protected:
    PrompterBoxes()
        : frame(new wxFrame(nullptr, wxID_ANY, "owner")), m_previous(FirmwareUiPrompter::install(nullptr))
    {
        BitmapCanvasSystemSettings::Init(-1);
        wxTheApp->SetTopWindow(frame);
        frame->Show();
    }
    ~PrompterBoxes() override
    {
        FirmwareUiPrompter::install(m_previous);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    wxFrame* frame;

private:
    FirmwareUiPrompter* m_previous;
};

} // namespace

TEST_F(PrompterBoxes, TheUploadAndVerifyBoxesStandOnTheAccessibilityBusAndTheirButtonsAnswer)
{
    FirmwareUiPrompter& prompter = FirmwareUiPrompter::get();
    const wxString verify = "Verify config failed!\nveTable[70] (row 5, column 7): the file 67, the ECU 72";
    const wxString unsent = "1 item(s) hold changes you made that are not sent to the ECU:\n  veTable\n\n"
                            "Upload anyway?";
    const struct
    {
        const char* what;
        std::function<bool()> show;
        const wxString caption;
        const wxString text;
        std::vector<wxString> buttons;
        const char* focused;
        const char* press;
        bool answer;
    } cases[] = {
        {"the verify's box",
         [&] {
             prompter.messageBox(verify, "Verify config", FirmwareUiPrompter::BOX_ERROR);
             return true;
         },
         "Verify config",
         verify,
         {"OK"},
         "OK",
         "OK",
         true},
        {"the unsent changes, Yes",
         [&] { return prompter.askYesNo(unsent, "Upload config"); },
         "Upload config",
         unsent,
         {"Yes", "No"},
         "No",
         "Yes",
         true},
        {"the unsent changes, No",
         [&] { return prompter.askYesNo(unsent, "Upload config"); },
         "Upload config",
         unsent,
         {"Yes", "No"},
         "No",
         "No",
         false},
        {"a retry, taken",
         [&] { return prompter.askRetry("Config download failed!", "Download"); },
         "Download",
         "Config download failed!",
         {"OK", "Try again!"},
         "OK",
         "Try again!",
         true},
        {"a retry, declined",
         [&] { return prompter.askRetry("Config download failed!", "Download"); },
         "Download",
         "Config download failed!",
         {"OK", "Try again!"},
         "OK",
         "OK",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Seen seen;
        whenShown(c.press, seen);
        EXPECT_EQ(c.answer, c.show());
        EXPECT_EQ(c.caption, seen.caption);
        EXPECT_EQ(c.text, seen.text);
        EXPECT_EQ(c.buttons, seen.buttons);
        EXPECT_EQ(c.focused, seen.focused);
        EXPECT_EQ("press", seen.pressed);
    }
}

namespace {
/// What the screen and the bus showed of an upload's summary box, and how it was answered.
struct SummarySeen
{
    bool found = false;
    wxRect box, area, ok, cancel, question, list;
    std::vector<wxString> buttons, focused;
    wxString caption, text, pressed;
    /// The list's text runs past what it shows, and it scrolls to its end.
    bool scrolls = false;
    bool lastLineInReach = false;
};

/// Reads the modal summary box once it is on the screen and holds the keyboard, then answers it with
/// `answer`: a button's name pressed on the bus, "Escape" or "Return" as keys, or "close" as the title
/// bar's close does.
void whenSummaryShown(const wxString& answer, SummarySeen& seen, const wxString& lastLine,
                      wxStopWatch clock = wxStopWatch())
{
    wxTheApp->CallAfter([&seen, answer, lastLine, clock] {
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* dialog = dynamic_cast<UploadSummaryDialog*>(window);
            if (!dialog || !dialog->IsModal() || !dialog->IsShownOnScreen() ||
                wxWindow::FindFocus() != dialog->GetOk())
                continue;
            seen.found = true;
            seen.box = dialog->GetScreenRect();
            seen.area = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(dialog))))
                            .GetClientArea();
            seen.ok = AccessibleText::PushButtonScreenRect(dialog, "OK");
            seen.cancel = AccessibleText::PushButtonScreenRect(dialog, "Cancel");
            seen.question = dialog->GetQuestion()->GetScreenRect();
            seen.list = dialog->GetList()->GetScreenRect();
            seen.buttons = AccessibleText::PushButtonNames(dialog);
            seen.focused = AccessibleText::FocusedObjects(dialog);
            seen.caption = AccessibleText::GetName(dialog);
            seen.text = AccessibleText::GetDescription(dialog);
            wxTextCtrl* list = dialog->GetList();
            seen.scrolls = list->GetScrollRange(wxVERTICAL) > list->GetScrollThumb(wxVERTICAL);
            seen.lastLineInReach = list->GetValue().Contains(lastLine);
            if (answer == "close")
            {
                seen.pressed = answer;
                dialog->Close();
            }
            else if (answer == "Escape" || answer == "Return")
            {
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = answer == "Escape" ? WXK_ESCAPE : WXK_RETURN;
                key.SetEventObject(dialog->GetOk());
                seen.pressed = answer;
                dialog->GetEventHandler()->ProcessEvent(key);
            }
            else if (!AccessibleText::PressPushButton(dialog, answer).empty())
                seen.pressed = answer;
            else
                dialog->EndModal(wxID_NONE);
            return;
        }
        if (clock.Time() < 20000)
        {
            whenSummaryShown(answer, seen, lastLine, clock);
            return;
        }
        ADD_FAILURE() << "no upload summary box came on the screen with OK holding the keyboard";
        // Another box in its place is declined, so that the test goes on.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* other = dynamic_cast<wxDialog*>(window); other && other->IsModal())
                other->EndModal(wxID_CANCEL);
    });
}
} // namespace

// An upload's summary of any length: the box fits the screen (the suite's and, on a display of its own, the
// smallest, firmware_ui_upload_summary_1024x768) with its question and its OK and Cancel buttons in view
// under the list, which scrolls to the summary's last line; OK alone holds the focus the bus states; Cancel,
// Escape and the close answer no, with the status bar telling that nothing was sent, and OK and Return answer
// yes. The box drew the whole text: a long summary ran under its buttons and past the screen, and a nameless
// window of one pixel was focused beside OK.
TEST_F(PrompterBoxes, AnUploadSummaryOfAnyLengthFitsTheScreenWithItsQuestionAndButtonsInView)
{
    frame->CreateStatusBar();
    FirmwareUiPrompter& prompter = FirmwareUiPrompter::get();
    const struct
    {
        const char* answer;
        bool yes;
    } answers[] = {{"Cancel", false}, {"Escape", false}, {"close", false}, {"OK", true}, {"Return", true}};
    for (const int lines : {3, 160})
        for (const auto& a : answers)
        {
            SCOPED_TRACE(wxString::Format("%d lines, answered %s", lines, a.answer));
            wxString summary = "Config creation summary:\n\n";
            for (int i = 1; i <= lines; ++i)
                summary +=
                    wxString::Format("    value line \"cal_%03d\" (line %d of a.quorcfg) replaces value "
                                     "line \"cal_%03d\" (line %d of b.quorcfg)\n",
                                     i, i, i, i + 3);
            const wxString last = wxString::Format("(line %d of b.quorcfg)", lines + 3);
            frame->SetStatusText(wxString(), 0);
            SummarySeen seen;
            whenSummaryShown(a.answer, seen, last);
            EXPECT_EQ(a.yes, prompter.askUpload(summary, "Upload config"));
            ASSERT_TRUE(seen.found);
            EXPECT_EQ(a.answer, seen.pressed);
            EXPECT_EQ("Upload config", seen.caption);
            EXPECT_TRUE(seen.text.Contains(last)) << seen.text;
            EXPECT_TRUE(seen.text.EndsWith("OK: upload the file. Cancel: send nothing to the ECU."))
                << seen.text;
            EXPECT_EQ((std::vector<wxString>{"OK", "Cancel"}), seen.buttons);
            // The bus states a native button focused only while its window holds the display's keyboard,
            // which another test's window on a shared display may take: there it names nothing else focused,
            // and on a display of its own (firmware_ui_upload_summary_1024x768) OK alone.
            if (wxGetEnv("QUOR_SCREEN", nullptr))
                EXPECT_EQ((std::vector<wxString>{"push button \"OK\""}), seen.focused);
            for (const wxString& focused : seen.focused)
                EXPECT_EQ("push button \"OK\"", focused) << "focused beside OK";
            // The box on the screen, the question and the buttons in it, below the list.
            EXPECT_TRUE(seen.area.Contains(seen.box))
                << seen.box.y << "+" << seen.box.height << " on " << seen.area.y << "+" << seen.area.height;
            for (const wxRect& part : {seen.list, seen.question, seen.ok, seen.cancel})
                EXPECT_TRUE(seen.box.Contains(part))
                    << part.y << "+" << part.height << " in " << seen.box.y << "+" << seen.box.height;
            EXPECT_LE(seen.list.GetBottom(), seen.question.GetTop());
            EXPECT_LE(seen.question.GetBottom(), seen.ok.GetTop());
            EXPECT_TRUE(seen.lastLineInReach);
            EXPECT_EQ(lines > 100, seen.scrolls) << "the list scrolls only where the text does not fit";
            const wxString status = frame->GetStatusBar()->GetStatusText(0);
            if (a.yes)
                EXPECT_TRUE(status.empty()) << status;
            else
                EXPECT_EQ("Cancelled: nothing was sent to the ECU.", status);
        }
}

namespace {
/// What the screen and the bus showed of a message box.
struct BoxSeen
{
    bool found = false;
    wxRect box, area, text, question;
    std::vector<wxRect> buttons;
    /// The message's text where the user reads it: the scrolling text, or the drawn message's words.
    wxString shown;
    bool scrolls = false;
};

/// Reads the modal message box once it is on the screen, then presses `press` on the bus.
void whenBoxShown(const wxString& press, BoxSeen& seen, wxStopWatch clock = wxStopWatch())
{
    wxTheApp->CallAfter([&seen, press, clock] {
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* dialog = dynamic_cast<bcMessageDialog*>(window);
            if (!dialog || !dialog->IsModal() || !dialog->IsShownOnScreen())
                continue;
            seen.found = true;
            seen.box = dialog->GetScreenRect();
            seen.area = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(dialog))))
                            .GetClientArea();
            for (const wxString& name : AccessibleText::PushButtonNames(dialog))
                seen.buttons.push_back(AccessibleText::PushButtonScreenRect(dialog, name));
            if (wxTextCtrl* text = dialog->GetScrolledText())
            {
                seen.shown = text->GetValue();
                seen.text = text->GetScreenRect();
                seen.scrolls = text->GetScrollRange(wxVERTICAL) > text->GetScrollThumb(wxVERTICAL);
                if (wxWindow* question = dialog->GetQuestion())
                    seen.question = question->GetScreenRect();
            }
            else
                seen.shown = AccessibleText::GetDescription(dialog);
            if (AccessibleText::PressPushButton(dialog, press).empty())
                dialog->EndModal(-1);
            return;
        }
        if (clock.Time() < 20000)
            whenBoxShown(press, seen, clock);
        else
            ADD_FAILURE() << "no message box came on the screen";
    });
}
} // namespace

// The box at an upload's end and the question over the changes an upload drops name every line however many
// there are: a box taller than the screen (the suite's and, on a display of its own, the smallest,
// firmware_ui_long_boxes_1024x768) scrolls its text, with the question of a box that asks and the buttons in
// view under it. The box drew the whole text, which ran under its buttons and past the screen, so the lists
// in it were cut to their first lines.
TEST_F(PrompterBoxes, ALongBoxFitsTheScreenWithEveryLineAndItsQuestionAndButtonsInView)
{
    FirmwareUiPrompter& prompter = FirmwareUiPrompter::get();
    const wxString question = "Upload anyway? (No: nothing is uploaded, and the changes stay unsent.)";
    for (const int lines : {3, 200})
        for (const bool asks : {false, true})
        {
            SCOPED_TRACE(wxString::Format("%d lines, %s", lines, asks ? "a question" : "the upload's end"));
            wxString text = asks ? wxString::Format("%d item(s) hold changes you made that are not sent to "
                                                    "the ECU:\n",
                                                    lines)
                                 : wxString("Verify config was successful!\n");
            for (int i = 1; i <= lines; ++i)
                text += wxString::Format("  value_%03d\n", i);
            if (asks)
                text += "\n" + question;
            BoxSeen seen;
            whenBoxShown(asks ? "No" : "OK", seen);
            if (asks)
                EXPECT_FALSE(prompter.askYesNo(text, "Upload config"));
            else
                prompter.messageBox(text, "Verify config", FirmwareUiPrompter::BOX_PLAIN_NOT_CENTRED);
            ASSERT_TRUE(seen.found);
            for (int i = 1; i <= lines; ++i)
                EXPECT_TRUE(seen.shown.Contains(wxString::Format("  value_%03d\n", i)) ||
                            seen.shown.EndsWith(wxString::Format("  value_%03d", i)))
                    << "value_" << i << " not shown";
            EXPECT_TRUE(seen.area.Contains(seen.box))
                << seen.box.y << "+" << seen.box.height << " on " << seen.area.y << "+" << seen.area.height;
            ASSERT_EQ(asks ? 2u : 1u, seen.buttons.size());
            for (const wxRect& button : seen.buttons)
            {
                EXPECT_TRUE(seen.box.Contains(button))
                    << button.y << "+" << button.height << " in " << seen.box.y << "+" << seen.box.height;
                if (!seen.text.IsEmpty())
                    EXPECT_LE(seen.text.GetBottom(), button.GetTop());
            }
            EXPECT_EQ(lines > 100, seen.scrolls) << "the text scrolls only where it does not fit";
            // The question stands under the scrolling names, not at their end.
            if (asks && lines > 100)
            {
                EXPECT_FALSE(seen.shown.Contains("Upload anyway?")) << "the question scrolls with the names";
                EXPECT_TRUE(seen.box.Contains(seen.question))
                    << seen.question.y << "+" << seen.question.height << " in " << seen.box.y << "+"
                    << seen.box.height;
                EXPECT_LE(seen.text.GetBottom(), seen.question.GetTop());
                for (const wxRect& button : seen.buttons)
                    EXPECT_LE(seen.question.GetBottom(), button.GetTop());
            }
        }
}

} // namespace prompter_boxes_tests
