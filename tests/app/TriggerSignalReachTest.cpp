// The trigger-signal generator as the program's own start-up puts it in reach: the Tools menu's "Generate
// Trigger waw" writes the WAV file of a folder's "trigger.ini" beside it, or says the file is missing.
#include "app/LaterWindows.h"
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "audio/ui/SignalGenDialog.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/WavReader.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <wx/menu.h>

#include <gtest/gtest.h>

using mainframetest::MainFrameStart;

TEST_F(MainFrameStart, GenerateTriggerWawWritesTheWavOfTheFoldersTriggerIni)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->GetMenuBar()->FindItem(idMenuGenTrigger));
    EXPECT_FALSE(LaterWindows::Find("Generate Trigger waw"));

    TempDir folder;
    folder.write("trigger.ini", "signalgen m582 1000 1 15 1000 1000\n");
    wxVariantHash args;
    args["folder"] = folder.path();
    ASSERT_TRUE(LaterWindows::OpenWindow("Generate Trigger waw", frame, args));
    const WavContent wav = readWav(TempDir::read(folder.file("m582_1000_1_15_1000_1000.wav")));
    EXPECT_TRUE(wav.ok) << wav.error;
    EXPECT_EQ(wav.frames(), 44100u);
    ASSERT_FALSE(presenter.errors.empty());
    EXPECT_NE(presenter.errors.back().Find("WAV file created in " + folder.path()), wxNOT_FOUND);

    TempDir empty;
    args["folder"] = empty.path();
    ASSERT_TRUE(LaterWindows::OpenWindow("Generate Trigger waw", frame, args));
    ASSERT_FALSE(presenter.lines.empty());
    EXPECT_NE(presenter.lines.back().Find("</b> not found."), wxNOT_FOUND);
}

TEST_F(MainFrameStart, GenerateTriggerWavDialogCommandWritesTheDescribedFile)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(LaterWindows::Find("Generate trigger WAV dialog"));
    TempDir folder;
    bool filled = false;
    // The dialog runs modally: fill it in and press OK from the event loop it runs.
    wxTheApp->CallAfter([&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<SignalGenDialog*>(top))
            {
                dialog->m_dirPicker->SetPath(folder.path());
                dialog->m_typeCombo->SetValue("c024");
                dialog->m_rpmCtrl->SetValue("900");
                dialog->m_secTrigCtrl->SetValue("15");
                dialog->m_lengthSpin->SetValue(10);
                filled = true;
                dialog->EndModal(wxID_OK);
            }
    });
    wxCommandEvent command(wxEVT_MENU, idMenuGenTriggerWavDialog);
    frame->ProcessWindowEvent(command);
    ASSERT_TRUE(filled) << "the command opened no dialog";
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "Press OK to begin generating file.\nThe process may take a while");
    const WavContent wav = readWav(TempDir::read(folder.file("c024_900_10_15_1000_1000.wav")));
    EXPECT_TRUE(wav.ok) << wav.error;
    EXPECT_EQ(wav.frames(), 10u * 44100);
    ASSERT_FALSE(presenter.errors.empty());
    EXPECT_NE(presenter.errors.back().Find("WAV file created in"), wxNOT_FOUND);
}
