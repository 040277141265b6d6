// The firmware windows' boxes as the user meets them without a scripted prompter (the upload's summary and
// verify, the question over unsent changes, the retry of a failed step): the program's own drawn message
// boxes, whose caption, text and buttons stand on the accessibility bus, the question starting on No, and
// the button pressed on the bus is the answer.
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcMessageDialog.h"
#include "common/ui/AccessibleText.h"
#include "firmware/ui/FirmwareUiPrompter.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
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

} // namespace prompter_boxes_tests
