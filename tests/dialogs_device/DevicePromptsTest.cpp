// The device prompts as real modal windows: the buttons each shows for its flags, the result a click ends
// the modal run with, the close box giving no choice and Escape the Cancel choice, and the texts the
// boot-mode prompt builds from the firmware information.
#include "dialogs/device/DevicePrompts.h"

#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <utime.h>

#include <ctime>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

/// The buttons of a window, in layout order, as "id:label".
std::vector<wxString> buttonsOf(wxWindow* window)
{
    std::vector<wxString> out;
    // Only direct children are looked at, so a button inside a nested panel would not be listed.
    for (wxWindow* child : window->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child))
            out.push_back(wxString::Format("%d:", button->GetId()) + button->GetLabel());
    return out;
}

// Joins the labels of the direct static texts, each followed by a newline, so tests can search for
// one sentence without knowing which control holds it.
wxString textsOf(wxWindow* window)
{
    wxString out;
    for (wxWindow* child : window->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            out += text->GetLabel() + "\n";
    return out;
}

/// Runs the dialog modally and, once its loop runs, does `act` (a click, a close) inside it.
int runModal(wxDialog& dialog, const std::function<void()>& act)
{
    // The action is queued first because ShowModal() blocks; the modal loop then runs it. It has
    // to end the dialog, or ShowModal() does not return.
    dialog.CallAfter(act);
    return dialog.ShowModal();
}

// Returns void because ASSERT_NE can only be used in such a function. The event starts at the
// button and, being a command event, travels up to the dialog if the button does not handle it.
void click(wxDialog& dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

} // namespace

// Runs each prompt three times: ended by a button, by closing and by Escape. A button's id is also
// the expected modal result, so the strings from buttonsOf() state both layout and results.
TEST(DevicePrompts, EachPromptShowsTheButtonsOfItsFlagsAndAClickIsTheResult)
{
    using Maker = std::function<std::unique_ptr<wxDialog>()>;
    // Flags 15 and 13 differ only in the bit of value 2, and both "Config Upload Advanced" and
    // "Config Verify" go with it. The remaining buttons keep their ids, so an id is not a
    // position: "Go offline" stays 3 as the second button.
    const struct
    {
        const char* name;
        // A factory instead of a dialog, since windows cannot be copied into the table and each
        // one should exist only during its own case.
        Maker make;
        std::vector<wxString> buttons;
        // Id of the button to click; the Escape run uses the same button as the one with the
        // focus.
        int clicked;
    } cases[] = {
        {"configuration opened on the ECU, flags 15",
         [] { return std::make_unique<OpenQuorCfgDialog>(nullptr, wxID_ANY, "ignored", 15); },
         {"0:Config upload", "1:Config Upload Advanced", "2:Config Verify", "3:Go offline", "4:Cancel"},
         2},
        {"on the Zelta display, flags 13",
         [] { return std::make_unique<OpenQuorCfgDialog>(nullptr, wxID_ANY, "ignored", 13); },
         {"0:Config upload", "3:Go offline", "4:Cancel"},
         4},
        {"firmware upload, flags 7",
         [] { return std::make_unique<AdvFirmwareUploadDialog>(nullptr, wxID_ANY, "ignored", 7); },
         {"0:Firmware Upload Wizard", "1:Firmware Upload", "2:Cancel"},
         1},
        {"save error online",
         [] { return std::make_unique<SaveConfigErrorDialog>(nullptr, wxID_ANY, "", "1.2.23", true); },
         {"0:Firmware web tool", "1:Config Download", "2:Config Download To ...", "4:MSQ export", "3:Cancel"},
         2},
        {"save error offline",
         [] { return std::make_unique<SaveConfigErrorDialog>(nullptr, wxID_ANY, "", "1.2.23", false); },
         {"0:Firmware web tool", "4:MSQ export", "3:Cancel"},
         4},
        {"boot mode",
         [] { return std::make_unique<BootModeDialog>(FirmwareInfo(), nullptr); },
         {"0:Stay", "1:Leave"},
         1},
        {"trigger-frame mode",
         [] { return std::make_unique<TriggerFrameModeDialog>(nullptr); },
         {"0:Stay", "1:Leave"},
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<wxDialog> dialog = c.make();
        EXPECT_EQ(buttonsOf(dialog.get()), c.buttons);
        // Ending a modal run only hides the dialog, so the same object can be shown again for the
        // next two runs.
        EXPECT_EQ(runModal(*dialog, [&] { click(*dialog, c.clicked); }), c.clicked);
        // Closing gives no choice: the framework's cancel, which no button carries.
        EXPECT_EQ(runModal(*dialog, [&] { dialog->Close(); }), wxID_CANCEL);
        // Escape, in whichever button has the focus, is the Cancel button's choice; without one, no choice.
        int cancel = wxID_CANCEL;
        // Takes the expected result from the case's own list: "4:Cancel" gives 4, while "0:Stay"
        // and "1:Leave" have no Cancel and leave wxID_CANCEL in place.
        for (const wxString& button : c.buttons)
            if (button.AfterFirst(':') == "Cancel")
                button.BeforeFirst(':').ToInt(&cancel);
        const int escaped = runModal(*dialog, [&] {
            wxWindow* focus = dialog->FindWindow(c.clicked);
            ASSERT_NE(focus, nullptr);
            wxKeyEvent hook(wxEVT_CHAR_HOOK);
            hook.m_keyCode = WXK_ESCAPE;
            // The hook is sent to the button, not the dialog, as a real key press would be; it
            // reaches the dialog by propagating up through the parents.
            hook.SetEventObject(focus);
            focus->GetEventHandler()->ProcessEvent(hook);
        });
        EXPECT_EQ(escaped, cancel);
    }
}

// Follows each button from its label through its id and the modal result to the answer, so a
// swapped id shows up even if the dialog itself looks right.
TEST(DevicePrompts, EveryButtonOfTheSaveAndModePromptsGivesTheAnswerItsLabelNames)
{
    SaveConfigErrorDialog save(nullptr, wxID_ANY, "", "1.2.23", true);
    // Keyed by label, not id, so the expected answers do not depend on how the buttons are
    // numbered.
    const std::map<wxString, SaveConfigAnswer> saveAnswers = {
        {"Firmware web tool", SaveConfigAnswer::WebTool},
        {"Config Download", SaveConfigAnswer::Download},
        {"Config Download To ...", SaveConfigAnswer::DownloadTo},
        {"MSQ export", SaveConfigAnswer::MsqExport},
        {"Cancel", SaveConfigAnswer::Cancel}};
    for (const wxString& button : buttonsOf(&save))
    {
        SCOPED_TRACE(button.ToStdString());
        long id = -1;
        // Splits an entry such as "1:Config Download" at the first colon: 1 is the id to click and
        // the rest is the key into the map.
        ASSERT_TRUE(button.BeforeFirst(':').ToLong(&id));
        // Stops at a label the map does not know, before at() below would throw for it.
        ASSERT_EQ(saveAnswers.count(button.AfterFirst(':')), 1u);
        EXPECT_EQ(saveConfigAnswerOf(runModal(save, [&] { click(save, int(id)); })),
                  saveAnswers.at(button.AfterFirst(':')));
    }
    EXPECT_EQ(saveConfigAnswerOf(runModal(save, [&] { save.Close(); })), SaveConfigAnswer::Cancel);

    BootModeDialog boot(FirmwareInfo(), nullptr);
    TriggerFrameModeDialog frames(nullptr);
    // The casts give both elements one type, which the braced list needs for its element type to
    // be deduced.
    for (wxDialog* dialog : {static_cast<wxDialog*>(&boot), static_cast<wxDialog*>(&frames)})
    {
        for (const wxString& button : buttonsOf(dialog))
        {
            long id = -1;
            ASSERT_TRUE(button.BeforeFirst(':').ToLong(&id));
            EXPECT_EQ(modeAnswerOf(runModal(*dialog, [&] { click(*dialog, int(id)); })),
                      button.AfterFirst(':') == "Leave" ? ModeAnswer::Leave : ModeAnswer::Stay);
        }
        // Closing a mode prompt has an answer of its own, distinct from Stay, whereas the save
        // prompt above treats it as Cancel.
        EXPECT_EQ(modeAnswerOf(runModal(*dialog, [&] { dialog->Close(); })), ModeAnswer::Closed);
    }
}

// Takes the same route from label to answer for the three upload prompts, each of which must also
// show exactly as many buttons as its map has entries.
TEST(DevicePrompts, EveryButtonOfTheUploadPromptsGivesTheAnswerItsLabelNames)
{
    OpenQuorCfgDialog open(nullptr, wxID_ANY, "", 15);
    const std::map<wxString, ConnectedConfigAnswer> openAnswers = {
        {"Config upload", ConnectedConfigAnswer::Upload},
        {"Config Upload Advanced", ConnectedConfigAnswer::UploadAdvanced},
        {"Config Verify", ConnectedConfigAnswer::Verify},
        {"Go offline", ConnectedConfigAnswer::GoOffline},
        {"Cancel", ConnectedConfigAnswer::Cancel}};
    // The loop visits only buttons that exist, so without this size check a missing button would
    // go unnoticed.
    ASSERT_EQ(buttonsOf(&open).size(), openAnswers.size());
    for (const wxString& button : buttonsOf(&open))
    {
        SCOPED_TRACE(button.ToStdString());
        long id = -1;
        ASSERT_TRUE(button.BeforeFirst(':').ToLong(&id));
        ASSERT_EQ(openAnswers.count(button.AfterFirst(':')), 1u);
        EXPECT_EQ(connectedConfigAnswerOf(runModal(open, [&] { click(open, int(id)); })),
                  openAnswers.at(button.AfterFirst(':')));
    }
    // Two modal results lead to the same answer here: 4 from the Cancel button and wxID_CANCEL
    // from closing.
    EXPECT_EQ(connectedConfigAnswerOf(runModal(open, [&] { open.Close(); })), ConnectedConfigAnswer::Cancel);

    AdvFirmwareUploadDialog firmware(nullptr, wxID_ANY, "", 7);
    const std::map<wxString, FirmwareUploadAnswer> firmwareAnswers = {
        {"Firmware Upload Wizard", FirmwareUploadAnswer::Wizard},
        {"Firmware Upload", FirmwareUploadAnswer::Upload},
        {"Cancel", FirmwareUploadAnswer::Cancel}};
    ASSERT_EQ(buttonsOf(&firmware).size(), firmwareAnswers.size());
    for (const wxString& button : buttonsOf(&firmware))
    {
        SCOPED_TRACE(button.ToStdString());
        long id = -1;
        ASSERT_TRUE(button.BeforeFirst(':').ToLong(&id));
        ASSERT_EQ(firmwareAnswers.count(button.AfterFirst(':')), 1u);
        EXPECT_EQ(firmwareUploadAnswerOf(runModal(firmware, [&] { click(firmware, int(id)); })),
                  firmwareAnswers.at(button.AfterFirst(':')));
    }
    EXPECT_EQ(firmwareUploadAnswerOf(runModal(firmware, [&] { firmware.Close(); })),
              FirmwareUploadAnswer::Cancel);

    ZeltaCfgUploadHelperDlg zelta(nullptr);
    // The line breaks are part of the labels and so of the keys; a label wrapped elsewhere would
    // not be found.
    const std::map<wxString, ZeltaConfigAnswer> zeltaAnswers = {
        {"Upload an\nearlier config", ZeltaConfigAnswer::EarlierConfig},
        {"Upload a default\nfirmware config", ZeltaConfigAnswer::DefaultConfig},
        {"Skip config upload", ZeltaConfigAnswer::Skip}};
    ASSERT_EQ(buttonsOf(&zelta).size(), zeltaAnswers.size());
    for (const wxString& button : buttonsOf(&zelta))
    {
        SCOPED_TRACE(button.ToStdString());
        long id = -1;
        ASSERT_TRUE(button.BeforeFirst(':').ToLong(&id));
        ASSERT_EQ(zeltaAnswers.count(button.AfterFirst(':')), 1u);
        // The click uses the button's id, but this dialog ends with that id plus one, so the
        // conversion must work on the modal result and not on the id.
        EXPECT_EQ(zeltaConfigAnswerOf(runModal(zelta, [&] { click(zelta, int(id)); })),
                  zeltaAnswers.at(button.AfterFirst(':')));
    }
    // This prompt has no Cancel answer; closing it counts as skipping the upload.
    EXPECT_EQ(zeltaConfigAnswerOf(runModal(zelta, [&] { zelta.Close(); })), ZeltaConfigAnswer::Skip);
}

// Passes "ignored" as the title to show that these prompts set their own, and compares texts
// exactly as written, double spaces included.
TEST(DevicePrompts, TheTitlesAreTheirOwnAndTheTextsAsWritten)
{
    OpenQuorCfgDialog open(nullptr, wxID_ANY, "ignored", 0);
    EXPECT_EQ(open.GetTitle(), "Open QuorCfg");
    EXPECT_TRUE(buttonsOf(&open).empty()) << "flags 0: no button at all";
    EXPECT_TRUE(textsOf(&open).Contains("ECU is connected. Please, choose an option."));
    AdvFirmwareUploadDialog upload(nullptr, wxID_ANY, "ignored", 7);
    EXPECT_EQ(upload.GetTitle(), "Firmware Upload");
    EXPECT_TRUE(textsOf(&upload).Contains("Please preferrably  use the Firmware Update Wizard instead."));
    EXPECT_TRUE(textsOf(&upload).Contains("The  Firmware Update Wizard does it for you automatically."));
    BootModeDialog boot(FirmwareInfo(), nullptr, wxID_ANY, "ignored");
    EXPECT_EQ(boot.GetTitle(), "Boot Mode Detected");
    TriggerFrameModeDialog frames(nullptr);
    EXPECT_EQ(frames.GetTitle(), "Trigger Frame Mode detected");
}

// The character codes appear in the text as hex: 'v' is 0x76, 'A' is 0x41 and '8' is 0x38. 'A'
// stands for a state without a name, which is reported as unknown but still with its byte.
TEST(DevicePrompts, TheBootModePromptNamesTheStateAndItsRawByte)
{
    const struct
    {
        int state;
        const char* text;
    } cases[] = {
        {'v', "Stay reason: BOOTLOADER 2011-03-01 (0x76)"},
        {'A', "Stay reason: unknown (0x41)"},
        {'8', "Stay reason: Sflood (0x38)"},
    };
    for (const auto& c : cases)
    {
        FirmwareInfo info;
        // State and raw character are set separately, here from the same value, so that the name
        // and the hex byte in the text belong together.
        info.setBootState(c.state);
        info.m_bootStateChar = static_cast<unsigned char>(c.state);
        EXPECT_EQ(BootModeDialog::stayReason(info), c.text);
        // The text is checked a second time in a built dialog, to show that the prompt really
        // displays what stayReason() returns.
        BootModeDialog dialog(info, nullptr);
        EXPECT_TRUE(textsOf(&dialog).Contains(c.text));
    }
}

// Button ids start at 0 but the results at 1, so clicking button 0 ends the run with 1 and button
// 2 with 3. Closing still gives wxID_CANCEL, outside that range.
TEST(DevicePrompts, TheZeltaHelperMapsItsButtonsToOneTwoThree)
{
    ZeltaCfgUploadHelperDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Warning");
    for (int id : {0, 1, 2})
        EXPECT_EQ(runModal(dialog, [&] { click(dialog, id); }), id + 1) << id;
    EXPECT_EQ(runModal(dialog, [&] { dialog.Close(); }), wxID_CANCEL);
}

TEST(DevicePrompts, TheUploadChooserProposesTheNewestConfigurationOfTheFolder)
{
    TempDir dir;
    // A folder that does not exist gives an empty name, not an error.
    EXPECT_EQ(CfgUploadDlg::latestConfigFile(dir.file("missing")), "");
    const wxString older = dir.write("a.quorcfg", "x");
    const wxString newer = dir.write("b.quorcfg", "y");
    dir.write("c.quorlog", "z");
    wxFileName::Mkdir(dir.file("sub"));
    const wxString nested = dir.write("sub/d.quorcfg", "w");
    const wxDateTime hourAgo = wxDateTime::Now() - wxTimeSpan::Hour();
    const wxDateTime now = wxDateTime::Now();
    // The second argument is the modification time; null leaves the others alone. Setting the two
    // files an hour apart keeps their order independent of how fast they were written or how
    // finely the file system keeps time.
    wxFileName(older).SetTimes(nullptr, &hourAgo, nullptr);
    wxFileName(newer).SetTimes(nullptr, &now, nullptr);
    EXPECT_EQ(CfgUploadDlg::latestConfigFile(dir.file("")), newer) << "sub-folders are not searched";
    // A newer file whose name the system decodes to a code beyond U+10FFFF names no file that can be opened
    // again, nor can it be shown: it is passed over.
    dir.writeNamedBytes("e\xF4\x90\x80\x80.quorcfg", "v");
    // An hour ahead of now makes this the newest file in the folder, so only its name can be the
    // reason it is not chosen.
    const time_t later = std::time(nullptr) + 3600;
    const struct utimbuf times = {later, later};
    // The bytes F4 90 80 80 decode to 0x110000, one past the last Unicode code point. The path is
    // therefore put together as raw bytes and given to utime() directly, without passing the name
    // through wxString.
    ASSERT_EQ(::utime((dir.path().utf8_string() + "/e\xF4\x90\x80\x80.quorcfg").c_str(), &times), 0);
    EXPECT_EQ(CfgUploadDlg::latestConfigFile(dir.file("")), newer);

    wxString proposed = newer;
    CfgUploadDlg dialog(nullptr, proposed);
    EXPECT_EQ(dialog.m_fileNameText->GetValue(), newer);
    EXPECT_FALSE(dialog.m_fileNameText->IsEditable());
    EXPECT_EQ(runModal(dialog, [&] { click(dialog, wxID_OK); }), wxID_OK);
}
