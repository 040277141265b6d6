// The trigger-signal generator as the program's own start-up puts it in reach: the Tools menu's "Generate
// Trigger waw" writes the WAV file of a folder's "trigger.ini" beside it, or says the file is missing; the
// "Trigger play" command opens the live play frame, whose Play sounds (here into a file) until Stop and whose
// pulse-train reader listens on the ECU link, and "Play signal" the sine player.
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/QuorDeskController.h"
#include "app/WindowRegistry.h"
#include "audio/AudioController.h"
#include "audio/ui/AudioPanel.h"
#include "audio/ui/SignalGenDialog.h"
#include "audio/ui/SignalPlayDlg.h"
#include "audio/ui/SoundFrame.h"
#include "audio/ui/SparkTester.h"
#include "comm/device/QuorDeviceController.h"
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

#include <atomic>
#include <chrono>
#include <thread>

using mainframetest::MainFrameStart;

TEST_F(MainFrameStart, GenerateTriggerWawWritesTheWavOfTheFoldersTriggerIni)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->GetMenuBar()->FindItem(idMenuGenTrigger));
    EXPECT_TRUE(WindowRegistry::IsRegistered("Generate Trigger waw"));

    TempDir folder;
    // The words after signalgen come back in the file name, joined by underscores. The third value
    // is the length in seconds: 1 gives the 44100 frames expected below, at 44100 frames a second.
    folder.write("trigger.ini", "signalgen m582 1000 1 15 1000 1000\n");
    wxVariantHash args;
    args["folder"] = folder.path();
    ASSERT_TRUE(WindowRegistry::OpenWindow("Generate Trigger waw", frame, args));
    const WavContent wav = readWav(TempDir::read(folder.file("m582_1000_1_15_1000_1000.wav")));
    EXPECT_TRUE(wav.ok) << wav.error;
    EXPECT_EQ(wav.frames(), 44100u);
    // A written file is told in an information box, never an error box.
    EXPECT_TRUE(presenter.errors.empty());
    ASSERT_FALSE(presenter.infos.empty());
    EXPECT_NE(presenter.infos.back().Find("WAV file created in " + folder.path()), wxNOT_FOUND);

    // The same arguments are used again with only the folder replaced. OpenWindow still returns
    // true when trigger.ini is missing; the failure is seen only in the presenter's lines.
    TempDir empty;
    args["folder"] = empty.path();
    ASSERT_TRUE(WindowRegistry::OpenWindow("Generate Trigger waw", frame, args));
    ASSERT_FALSE(presenter.lines.empty());
    EXPECT_NE(presenter.lines.back().Find(empty.path()), wxNOT_FOUND) << presenter.lines.back();
    EXPECT_NE(presenter.lines.back().Find("not found: unable to play trigger."), wxNOT_FOUND);
    EXPECT_EQ(presenter.lines.back().Find("<b>"), wxNOT_FOUND) << "the log shows plain text";
}

TEST_F(MainFrameStart, GenerateTriggerWavDialogCommandWritesTheDescribedFile)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(WindowRegistry::IsRegistered("Generate trigger WAV dialog"));
    TempDir folder;
    // Set by the queued call, which may refer to this test's locals because the command returns
    // only after the modal dialog has ended.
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
                // Ends the modal loop with the result of OK without a click on the button, so the
                // command's handler carries on with the values just filled in.
                dialog->EndModal(wxID_OK);
            }
    });
    wxCommandEvent command(wxEVT_MENU, idMenuGenTriggerWavDialog);
    frame->ProcessWindowEvent(command);
    ASSERT_TRUE(filled) << "the command opened no dialog";
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "Press OK to begin generating file.\nThe process may take a while");
    // Type, speed, length and the secondary trigger value are those set in the dialog; the two
    // 1000s were not set here and come from the dialog itself. The length of 10 gives 441000
    // frames.
    const WavContent wav = readWav(TempDir::read(folder.file("c024_900_10_15_1000_1000.wav")));
    EXPECT_TRUE(wav.ok) << wav.error;
    EXPECT_EQ(wav.frames(), 10u * 44100);
    EXPECT_TRUE(presenter.errors.empty());
    ASSERT_FALSE(presenter.infos.empty());
    EXPECT_NE(presenter.infos.back().Find("WAV file created in"), wxNOT_FOUND);
}

TEST_F(MainFrameStart, TriggerPlayCommandOpensTheFrameThatPlaysUntilStop)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(WindowRegistry::IsRegistered("Trigger play"));
    TempDir out;
    // A view of the sink without ownership: the unique_ptr returned by the maker owns it. Once the
    // frame is destroyed the pointer is only compared with null, not followed.
    std::atomic<FileAudioSink*> sink{nullptr};
    // The maker is a process-wide default, so it has to be in place before Play asks for an
    // output.
    AudioController::setDefaultOutputMaker([&out, &sink](int, int) {
        auto made = std::make_unique<FileAudioSink>(out.file("played.wav"), 8.0);
        sink = made.get();
        return made;
    });

    wxCommandEvent command(wxEVT_MENU, idMenuSoundConfig);
    frame->ProcessWindowEvent(command);
    SoundFrame* sound = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* found = dynamic_cast<SoundFrame*>(top))
            sound = found;
    ASSERT_TRUE(sound) << "the command opened no trigger play frame";
    EXPECT_EQ(sound->GetTitle(), "Trigger play");
    EXPECT_TRUE(sound->IsShown());

    AudioPanel* panel = sound->panel();
    panel->m_triggerTypeCombo->SetValue("m582");
    wxCommandEvent play(wxEVT_BUTTON, AudioPanel::ID_PLAY);
    panel->FindWindow(AudioPanel::ID_PLAY)->ProcessWindowEvent(play);
    EXPECT_TRUE(panel->getAudioController()->isPlaying());
    EXPECT_FALSE(panel->FindWindow(AudioPanel::ID_PLAY)->IsEnabled());
    // 20 buffers that carried the generator's blocks (underruns of a loaded machine play silence).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The null test comes first because the sink exists only once the maker has run. Each underrun
    // raises the target by one: with 3 underruns the loop waits for 23 buffers. The sleep keeps
    // this thread from handling events, and the deadline ends the wait if no buffers are pulled.
    while (!(sink.load() &&
             sink.load()->buffersPulled() >= 20 + panel->getAudioController()->callBack()->underruns()) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    wxCommandEvent stop(wxEVT_BUTTON, AudioPanel::ID_STOP);
    panel->FindWindow(AudioPanel::ID_STOP)->ProcessWindowEvent(stop);
    EXPECT_FALSE(panel->getAudioController()->isPlaying());
    EXPECT_TRUE(panel->FindWindow(AudioPanel::ID_PLAY)->IsEnabled());
    // Its pulse-train reader listens on the main window's ECU link.
    wxCommandEvent pulseTrain(wxEVT_BUTTON, AudioPanel::ID_PULSE_TRAIN);
    panel->FindWindow(AudioPanel::ID_PULSE_TRAIN)->ProcessWindowEvent(pulseTrain);
    // The reader must exist before it is looked up in the device controller, since a null pointer
    // would make that check meaningless.
    ASSERT_TRUE(panel->pulseTrainReader());
    EXPECT_TRUE(
        frame->GetController()->getDeviceController()->hasPulseTrainReader(panel->pulseTrainReader()));
    sound->Destroy();
    // Takes out the lambda, which holds references to this test's locals, so that a later output
    // is not made through it.
    AudioController::setDefaultOutputMaker({});
    ASSERT_TRUE(sink.load()) << "Play opened no output";

    // Read only after Stop and the frame's Destroy, when playing has ended.
    const WavContent wav = readWav(TempDir::read(out.file("played.wav")));
    ASSERT_TRUE(wav.ok) << wav.error;
    int rises = 0;
    // Counts steps from a negative sample straight to a positive one. Silence adds nothing, and
    // neither does a rise that passes through an exact zero. The loop starts at 1 because it looks
    // back one sample.
    for (size_t i = 1; i < wav.frames(); ++i)
        rises += wav.at(i, 0) > 0 && wav.at(i - 1, 0) < 0;
    // A 60-2 wheel has 58 teeth, so more than 58 rises means that the signal ran past one full
    // turn.
    EXPECT_GT(rises, 58) << "a revolution of the 60-2 wheel reached the output";
}

TEST_F(MainFrameStart, PlaySignalOpensTheSinePlayerWithoutAMenuItem)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    // Opened by its registered name with no arguments, as no menu command is involved.
    ASSERT_TRUE(WindowRegistry::OpenWindow("Play signal", frame, wxVariantHash()));
    SignalPlayDlg* dialog = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* found = dynamic_cast<SignalPlayDlg*>(top))
            dialog = found;
    ASSERT_TRUE(dialog) << "no sine player opened";
    EXPECT_TRUE(dialog->IsShown());
    // Being modeless is what lets OpenWindow return while the dialog is still on screen; a modal
    // one would hold the test up in its own event loop.
    EXPECT_FALSE(dialog->IsModal());
    dialog->Close();
    // By default wxWidgets only hides a modeless dialog on Close, so its destruction has to be
    // arranged by the dialog. Deletion is put off until the event loop is idle, which keeps the
    // pointer valid for this check.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(dialog));
}
