// The background dialog of gauge carriers on a real window: what it shows of the settings it is given,
// the alignment buttons and resize methods, the image file with its preview and the answers it gives back.
#include "widgets/groups/BackgroundImageDialog.h"
#include "canvas/bcButton.h"
#include "canvas/bcParentPanel.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"
#include "controls/wxRadioBoxEx.h"
#include "tests/support/TempDir.h"
#include "widgets/AlignmentHelper.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace {

/// The program folder in a temp folder with an "images" folder; the icons are the shipped ones.
struct ProgramFolder
{
    // A test creates this before its dialog, because the dialog takes its icons and resolves
    // relative picture names through these folders.
    ProgramFolder()
    {
        BackgroundImageSettings::Init();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        DirHelper::SetPath(DH_PROGRAM, temp.path());
        DirHelper::SetPath(DH_IMAGES, temp.file("images"));
        // The icons belong to the source tree and not to the temp folder: from the folder that
        // holds the test data the path goes up two levels and down into the resources.
        DirHelper::SetPath(DH_ICONS,
                           wxString(QUOR_TEST_DATA_DIR).BeforeLast('/') + "/../../resources/graphics/icons");
        // The prompter is shared by all dialogs. Tests put in functions that capture their own
        // local variables by reference, so the saved ones must return before another test opens a
        // dialog.
        saved = BackgroundImageDialog::Prompter();
    }
    ~ProgramFolder() { BackgroundImageDialog::Prompter() = saved; }

    /// A picture of the given size, written as PNG.
    wxString picture(const wxString& name, int width, int height)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 30, 120, 200);
        const wxString path = temp.file(name);
        // Creates all missing folders on the way and accepts those that exist, so a name such as
        // "images/track.png" needs no preparation.
        wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    TempDir temp;
    DirHelper::Scope dirs;
    BackgroundImageDialog::Prompts saved;
};

// Positions run from 0 to 8, row by row: position = row * 3 + column, so 5 is the right end of the
// middle row. The result is null if the panel has no such button.
bcButton* alignmentButton(BackgroundImageDialog& dialog, int position)
{
    return wxDynamicCast(dialog.m_alignPanel->SearchWidget(dialog.AlignmentButtonId(position)), bcButton);
}

// Returns all pressed positions in rising order instead of the first, so that a test also notices
// two buttons down at once, or none.
std::vector<int> pressedButtons(BackgroundImageDialog& dialog)
{
    std::vector<int> pressed;
    for (int i = 0; i < 9; ++i)
        if (bcButton* button = alignmentButton(dialog, i); button && button->GetToggleValue())
            pressed.push_back(i);
    return pressed;
}

/// A click on an alignment button as the mouse gives it to the panel; the posted events are handled.
void clickAlignment(BackgroundImageDialog& dialog, int position)
{
    // The events go to the panel, so the point is in the panel's coordinates: the middle of the
    // button's rectangle. The panel itself has to find the button under it.
    const wxRect place = alignmentButton(dialog, position)->W()->GetRect();
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
    {
        wxMouseEvent event(type);
        event.m_x = place.x + place.width / 2;
        event.m_y = place.y + place.height / 2;
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        event.SetEventObject(dialog.m_alignPanel);
        dialog.m_alignPanel->ProcessWindowEvent(event);
    }
    // The effect of the click is posted and not carried out at once. Without this call a test
    // would still see the old state.
    wxTheApp->ProcessPendingEvents();
}

/// The user picks a resize method from the list.
void chooseMethod(BackgroundImageDialog& dialog, const wxString& method)
{
    // Changing the selection from code sends no event in wxWidgets, so the event that a user's
    // choice would cause is built by hand and handed to the control.
    dialog.m_posCombo->SetStringSelection(method);
    wxCommandEvent event(wxEVT_COMBOBOX, dialog.m_posCombo->GetId());
    event.SetString(method);
    event.SetInt(dialog.m_posCombo->GetSelection());
    event.SetEventObject(dialog.m_posCombo);
    dialog.m_posCombo->GetEventHandler()->ProcessEvent(event);
}

void press(BackgroundImageDialog& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
    // without the button having been pressed.
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

} // namespace

// Runs stored flags through a dialog and back: flags to cell when it opens, cell to flags on OK.
// The flags are those of wxWidgets: 0x0100 centres across, 0x0200 is right, 0x0800 centres down
// and 0x0400 is bottom; left and top have no bit. So 0x0A00 = 0x0800 + 0x0200 is row 1, column 2,
// which is position 5.
TEST(BackgroundImageDialogTest, TheStoredAlignmentPressesItsButtonAndComesBackAsItsCell)
{
    ProgramFolder program;
    const struct
    {
        long stored;
        int position;
        long back;
    } cases[] = {
        {0, 0, 0},
        {0x0100, 1, 0x0100},
        {0x0200, 2, 0x0200},
        {0x0800, 3, 0x0800},
        {0x0900, 4, 0x0900},
        {0x0A00, 5, 0x0A00},
        {0x0400, 6, 0x0400},
        {0x0500, 7, 0x0500},
        {0x0600, 8, 0x0600},
        // Centre bits win over right and bottom; bits outside the grid are dropped.
        {0x0800 | 0x0400 | 0x0100 | 0x0200, 4, 0x0900},
        {0x0600 | 0x1000 | 0x0001, 8, 0x0600},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        BackgroundImageSettings settings("", BackgroundImageSettings::Stretch, c.stored);
        BackgroundImageDialog dialog(nullptr, settings);
        EXPECT_EQ(pressedButtons(dialog), std::vector<int>{c.position});
        EXPECT_EQ(dialog.GetSelectedPosition(), c.position);
        // The dialog is not run as a modal one. Pressing OK still sets the return code and writes
        // the choices into m_settings.
        press(dialog, wxID_OK);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
        EXPECT_EQ(dialog.m_settings.m_align, c.back);
        EXPECT_EQ(dialog.m_settings.m_posType, long(BackgroundImageSettings::Stretch));
    }
}

TEST(BackgroundImageDialogTest, ButtonsAndMethodsChooseTheAlignmentAndOkStoresIt)
{
    ProgramFolder program;
    BackgroundImageSettings settings("", BackgroundImageSettings::Original, 0x0200);
    BackgroundImageDialog dialog(nullptr, settings);
    dialog.Show();
    // These are the default names that wxWidgets gives to such controls.
    EXPECT_EQ(dialog.m_posCombo->GetName(), "comboBox");
    EXPECT_EQ(dialog.m_alignPanel->GetName(), "panel");
    // The loop below takes an icon for each of the five entries, so a wrong count has to end the
    // test here.
    ASSERT_EQ(dialog.m_posCombo->GetCount(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(dialog.m_posCombo->m_bitmaps[i].GetSize(), wxSize(24, 18)) << "the shipped icon " << i;

    // A click presses the button and releases the one pressed before.
    clickAlignment(dialog, 6);
    EXPECT_EQ(pressedButtons(dialog), std::vector<int>{6});
    EXPECT_EQ(dialog.GetSelectedPosition(), 6);
    // Clicking the pressed button releases it; the chosen cell stays.
    clickAlignment(dialog, 6);
    EXPECT_TRUE(pressedButtons(dialog).empty());
    EXPECT_EQ(dialog.GetSelectedPosition(), 6);

    // Mosaic, Stretch and Original keep the cell; Suit and Fill centre the picture.
    struct Case
    {
        const char* method;
        int before;
        int after;
    };
    // The order of the rows matters, since clicking a pressed button would release it. Before each
    // click another cell is pressed, or none: none, then 2, 8, 0, and finally 4, where Suit has
    // moved the cell, before the click on 6.
    for (const Case& c : {Case{"Mosaic", 2, 2}, Case{"Stretch", 8, 8}, Case{"Original", 0, 0},
                          Case{"Suit", 2, 4}, Case{"Fill", 6, 4}})
    {
        SCOPED_TRACE(c.method);
        clickAlignment(dialog, c.before);
        chooseMethod(dialog, c.method);
        EXPECT_EQ(pressedButtons(dialog), std::vector<int>{c.after});
        EXPECT_EQ(dialog.GetSelectedPosition(), c.after);
    }
    chooseMethod(dialog, "Suit");
    press(dialog, wxID_OK);
    EXPECT_EQ(dialog.m_settings.m_posType, long(BackgroundImageSettings::Suit));
    // The centre cell, 4, which Suit has chosen without a click: 0x0100 and 0x0800 together.
    EXPECT_EQ(dialog.m_settings.m_align, 0x0900);
}

TEST(BackgroundImageDialogTest, BrowseKeepsTheNameRelativeOrAbsoluteAndShowsWhyAPictureIsMissing)
{
    ProgramFolder program;
    const wxString track = program.picture("images/track.png", 600, 300);
    const wxString small = program.picture("small.png", 40, 90);
    const wxString broken = program.temp.file("images/broken.png");
    program.temp.write("images/broken.png", "this is no picture");

    wxString chosen;
    bool relative = false;
    std::vector<std::pair<wxString, wxString>> asked;
    int questions = 0;
    // Stands in for the file chooser. It records what the dialog offers as a starting point and
    // returns whatever the test has put into chosen.
    BackgroundImageDialog::Prompter().chooseImage = [&](wxWindow*, const wxString& folder,
                                                        const wxString& file) {
        asked.emplace_back(folder, file);
        return chosen;
    };
    // Stands in for the question whether to keep the name relative. Counting the calls shows when
    // the dialog asks it.
    BackgroundImageDialog::Prompter().keepRelative = [&](wxWindow*) {
        ++questions;
        return relative;
    };

    BackgroundImageSettings settings("images/track.png", BackgroundImageSettings::Fill, 0x0900);
    settings.m_enabled = false;
    settings.m_color = wxColour(10, 20, 30);
    BackgroundImageDialog dialog(nullptr, settings);
    // A relative name is the program folder's: the preview shows it shrunk into its box.
    EXPECT_EQ(dialog.m_fileField->GetValue(), "images/track.png");
    // 600 by 300 is divided by 4 on both sides, so the proportions stay.
    EXPECT_EQ(dialog.GetPreviewBitmap().GetSize(), wxSize(150, 75));
    EXPECT_EQ(dialog.GetPreviewProblem(), "");

    // Cancelled: nothing changes. The chooser starts on the stored file, resolved.
    press(dialog, BackgroundImageDialog::ID_BROWSE);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, DirHelper::GetPath(DH_IMAGES, false));
    EXPECT_EQ(asked[0].second, track);
    // With no file chosen there is no name to decide about, so the question must not come up.
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(dialog.m_fileField->GetValue(), "images/track.png");

    // The answer to the question decides what is stored: the name below the program folder, or the
    // full path. The wxDefaultSize in two rows marks a file that gives no preview; its name is
    // stored all the same. The 40 by 90 picture fits the box and is not enlarged.
    const struct
    {
        const char* name;
        wxString file;
        bool relative;
        wxString stored;
        wxSize preview;
        const char* problem;
    } cases[] = {
        {"kept relative", small, true, "small.png", wxSize(40, 90), ""},
        {"absolute", track, false, track, wxSize(150, 75), ""},
        {"not an image", broken, false, broken, wxDefaultSize, "The file cannot be read as an image: "},
        {"gone", program.temp.file("images/gone.png"), true, "images/gone.png", wxDefaultSize,
         "The image file does not exist: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        chosen = c.file;
        relative = c.relative;
        press(dialog, BackgroundImageDialog::ID_BROWSE);
        EXPECT_EQ(dialog.m_fileField->GetValue(), c.stored);
        if (c.preview == wxDefaultSize)
            EXPECT_FALSE(dialog.GetPreviewBitmap().IsOk());
        else
            EXPECT_EQ(dialog.GetPreviewBitmap().GetSize(), c.preview);
        // Compares just the beginning, because the message goes on with the file. Its end is
        // checked below for the rows that expect a message.
        EXPECT_TRUE(dialog.GetPreviewProblem().StartsWith(c.problem)) << dialog.GetPreviewProblem();
        if (*c.problem)
        {
            EXPECT_TRUE(dialog.GetPreviewProblem().EndsWith(wxFileName(c.file).GetFullName()))
                << "names the file";
        }
    }

    // Delete empties the name and the preview; OK stores that and leaves the rest.
    press(dialog, BackgroundImageDialog::ID_DELETE);
    EXPECT_EQ(dialog.m_fileField->GetValue(), "");
    EXPECT_FALSE(dialog.GetPreviewBitmap().IsOk());
    // An empty name is no problem to report, so the message about the missing file from the last
    // case has to go as well.
    EXPECT_EQ(dialog.GetPreviewProblem(), "");
    press(dialog, wxID_OK);
    EXPECT_EQ(dialog.m_settings.m_fileName, "");
    EXPECT_FALSE(dialog.m_settings.m_enabled);
    EXPECT_EQ(dialog.m_settings.m_color, wxColour(10, 20, 30));
    EXPECT_EQ(dialog.m_settings.m_align, 0x0900);
    EXPECT_EQ(dialog.m_settings.m_posType, long(BackgroundImageSettings::Fill));
}

// Each control is changed once, and none of it may reach m_settings before OK. The method 9 and
// the missing file are settings that the dialog cannot show in full, but must keep.
TEST(BackgroundImageDialogTest, WithoutOkTheCopyStaysWhatTheCallerGave)
{
    ProgramFolder program;
    BackgroundImageSettings settings("/nowhere/gone.png", 9, 0x0500);
    settings.m_enabled = true;
    BackgroundImageDialog dialog(nullptr, settings);
    // A stored file that is gone: the empty preview and the name kept.
    EXPECT_FALSE(dialog.GetPreviewBitmap().IsOk());
    EXPECT_EQ(dialog.m_fileField->GetValue(), "/nowhere/gone.png");
    EXPECT_EQ(dialog.m_posCombo->GetSelection(), wxNOT_FOUND) << "no such method";

    clickAlignment(dialog, 2);
    chooseMethod(dialog, "Fill");
    dialog.m_enabled->SetValue(false);
    dialog.m_colour->SetColour(wxColour(1, 2, 3));
    // As with the list, setting the colour from code tells nobody, so the event of a user's choice
    // is sent by hand.
    wxColourPickerEvent picked(dialog.m_colour, dialog.m_colour->GetId(), wxColour(1, 2, 3));
    dialog.m_colour->GetEventHandler()->ProcessEvent(picked);
    press(dialog, BackgroundImageDialog::ID_DELETE);
    EXPECT_EQ(dialog.m_settings.m_fileName, settings.m_fileName);
    EXPECT_EQ(dialog.m_settings.m_posType, 9);
    EXPECT_EQ(dialog.m_settings.m_align, 0x0500);
    EXPECT_TRUE(dialog.m_settings.m_enabled);
    // No colour was set in the settings above, so it is still invalid; the picked one would be
    // valid.
    EXPECT_FALSE(dialog.m_settings.m_color.IsOk());

    // An unknown method with no choice made is stored as none (-1); a picked colour is stored.
    BackgroundImageDialog second(nullptr, settings);
    second.m_colour->SetColour(wxColour(1, 2, 3));
    second.m_colour->GetEventHandler()->ProcessEvent(picked);
    press(second, wxID_OK);
    EXPECT_EQ(second.m_settings.m_posType, -1);
    EXPECT_EQ(second.m_settings.m_color, wxColour(1, 2, 3));
}
