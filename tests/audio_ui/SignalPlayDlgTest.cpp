// The sine player under the virtual X server, without playing on a sound card: the table and the channel
// offset from frequency and phase, the callback's samples with amplitudes and channel switches, the
// frequency text, the device entries and the messages of a Play that finds no device.
#include "audio/ui/SignalPlayDlg.h"
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcButton.h"
#include "canvas/bcEvents.h"
#include "canvas/bcKnobControl.h"
#include "canvas/bcSlider.h"
#include "config/QDPreferences.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EventLoop.h"

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// Members are built in the order they are declared, so the folders, preferences and error
// presenter are in place before the constructor body makes the dialog, and they go only after the
// destructor body has asked for its destruction.
struct SineRig
{
    SineRig()
    {
        BitmapCanvasSystemSettings::Init(-1);
        // The frequency is stored before the dialog is constructed because the dialog takes its
        // starting value of 1000 from here; the tests count on that.
        QDPreferences::SetValue("/taudio/audio_frequency", wxVariant(1000L));
        dialog = new SignalPlayDlg(nullptr);
    }
    ~SineRig() { dialog->Destroy(); }
    // Calls the static callback directly, as the sound library would, and returns interleaved
    // samples: left at 2 * i, right at 2 * i + 1. The buffer is filled with 9.0, outside a sine's
    // range of -1 to 1, so a sample the callback leaves unwritten fails the comparisons.
    std::vector<float> play(unsigned long frames)
    {
        std::vector<float> out(2 * frames, 9.0f);
        SignalPlayDlg::paCallback(nullptr, out.data(), frames, nullptr, 0, nullptr);
        return out;
    }
    void command(wxEventType type, int id)
    {
        wxCommandEvent event(type, id);
        // The event is handled before this call returns, so a test can check the result on its
        // next line.
        dialog->ProcessWindowEvent(event);
    }

    ConfigFolders folders;
    QDPreferences::Scope prefs{nullptr};
    RecordingPresenter presenter;
    ErrorPresenter::Scoped presenting{presenter};
    SignalPlayDlg* dialog = nullptr;
};

TEST(SignalPlayDlg, TableHoldsWholePeriodsAndThePhaseBecomesASampleOffset)
{
    SineRig rig;
    EXPECT_EQ(rig.dialog->GetTitle(), "Play signal");
    EXPECT_EQ(rig.dialog->m_freqText->GetValue(), "1000");
    EXPECT_FALSE(rig.dialog->m_stopButton->IsEnabled());
    rig.dialog->m_phaseSlider->ChangeValue(90);
    rig.dialog->recalcTable();
    // 44100 / 1000 is 44.1, cut to 44 whole samples; 90 of 360 degrees is then 44 / 4 = 11.
    EXPECT_EQ(SignalPlayDlg::phaseShift(), 11); // P = 44 samples, a quarter of it
    const float* table = SignalPlayDlg::currentTable();
    EXPECT_NEAR(table[11], std::sin(11 / 44100.0 * 1000 * 6.283185307179586), 1e-6);
    // 1000 whole periods: the last entry leads smoothly back to the first.
    EXPECT_NEAR(table[SignalPlayDlg::TABLE_SIZE - 1], std::sin(-1000 * 6.283185307179586 / 44100), 1e-4);

    // 0 Hz: silence and no offset.
    rig.dialog->m_freqSlider->ChangeValue(0);
    rig.dialog->recalcTable();
    // The phase slider still stands at 90, but without a frequency there is no period to take a
    // quarter of.
    EXPECT_EQ(SignalPlayDlg::phaseShift(), 0);
    for (float sample : rig.play(64))
        EXPECT_EQ(sample, 0.0f);
}

TEST(SignalPlayDlg, CallbackFollowsAmplitudesChannelsAndTheRightChannelsLead)
{
    SineRig rig;
    rig.dialog->m_phaseSlider->ChangeValue(90);
    rig.dialog->recalcTable();
    // The position is read before playing and the expected entries are counted from it, so the
    // test does not depend on where an earlier read stopped.
    const int at = SignalPlayDlg::readPosition();
    std::vector<float> out = rig.play(100);
    const float* table = SignalPlayDlg::currentTable();
    // The index wraps at TABLE_SIZE, because the callback reads the table as a ring.
    const auto entry = [&](int i) { return table[(at + i) % SignalPlayDlg::TABLE_SIZE]; };
    for (int i = 0; i < 100; i += 7)
    {
        EXPECT_FLOAT_EQ(out[2 * i], entry(i));
        // The right channel reads 11 entries ahead of the left, the offset that 90 degrees gives
        // at 1000 Hz.
        EXPECT_FLOAT_EQ(out[2 * i + 1], entry(i + 11));
    }
    // The read position carries on in the next buffer.
    out = rig.play(1);
    EXPECT_FLOAT_EQ(out[0], entry(100));

    rig.dialog->m_leftKnob->SetValue(0);
    rig.dialog->m_rightKnob->SetValue(50);
    bcKnobEvent knob(SignalPlayDlg::idLeftAmplitudeKnob);
    // One event from the left knob is sent after both knobs were set, and both amplitudes are
    // checked: knob values of 0 to 100 become factors of 0.0 to 1.0.
    rig.dialog->m_leftKnob->ProcessEvent(knob);
    EXPECT_DOUBLE_EQ(SignalPlayDlg::leftAmplitude(), 0.0);
    EXPECT_DOUBLE_EQ(SignalPlayDlg::rightAmplitude(), 0.5);
    // The left amplitude goes back to full, so that the silence checked further down can only come
    // from the channel switch.
    rig.dialog->m_leftKnob->SetValue(100);
    rig.dialog->m_leftKnob->ProcessEvent(knob);

    const int before = SignalPlayDlg::output();
    rig.command(wxEVT_COMMAND_BUTTON_CLICKED, SignalPlayDlg::idLeftChannel); // untoggled: left off
    // Bit 0 of output() stands for the left channel; the other bits must stay as they were.
    EXPECT_EQ(SignalPlayDlg::output(), before ^ 1);
    out = rig.play(50);
    // A sine passes through zero, so one silent sample proves nothing. Fifty frames cover more
    // than a period of 44, and a single sample other than 0 is enough.
    bool rightSounds = false;
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(out[2 * i], 0.0f);
        rightSounds = rightSounds || out[2 * i + 1] != 0.0f;
    }
    EXPECT_TRUE(rightSounds);
    rig.command(wxEVT_COMMAND_TOGGLEBUTTON_CLICKED, SignalPlayDlg::idLeftChannel);
    EXPECT_EQ(SignalPlayDlg::output(), before);
}

TEST(SignalPlayDlg, FrequencyTextTakesOnlyWholeNumbersInTheSlidersRange)
{
    SineRig rig;
    // Two numbers outside the slider's range, a word and a fraction: each leaves the slider at
    // 1000 and the typed text as it is.
    for (const char* text : {"25000", "-5", "word", "12.5"})
    {
        rig.dialog->m_freqText->ChangeValue(text);
        rig.command(wxEVT_TEXT_ENTER, rig.dialog->m_freqText->GetId());
        EXPECT_EQ(rig.dialog->m_freqSlider->GetValue(), 1000) << text;
        EXPECT_EQ(rig.dialog->m_freqText->GetValue(), text);
    }
    // The leading zero must not switch to octal, where 0440 would be 288.
    rig.dialog->m_freqText->ChangeValue("0440");
    rig.command(wxEVT_TEXT_ENTER, rig.dialog->m_freqText->GetId());
    EXPECT_EQ(rig.dialog->m_freqSlider->GetValue(), 440);
    // The slider's queued change rewrites the text in its plain form.
    EXPECT_TRUE(runEventLoopUntil([&] { return rig.dialog->m_freqText->GetValue() == "440"; }, 20000));
}

TEST(SignalPlayDlg, PlayWithoutAUsableDeviceEntryTellsWhyAndStaysIdle)
{
    SineRig rig;
    // The temporary vector lives until the end of the statement, long enough for wxArrayString to
    // copy the string from its pointer. The device number is read from the parentheses at the
    // start of the entry; an entry without them gives -1.
    rig.dialog->m_deviceCombo->Set(wxArrayString(1, std::vector<wxString>{"(12) USB Audio"}.data()));
    rig.dialog->m_deviceCombo->SetSelection(0);
    EXPECT_EQ(rig.dialog->getSelectedDevice(), 12);
    rig.dialog->m_deviceCombo->Set(wxArrayString(1, std::vector<wxString>{"USB Audio"}.data()));
    rig.dialog->m_deviceCombo->SetSelection(0);
    EXPECT_EQ(rig.dialog->getSelectedDevice(), -1);
    rig.dialog->startPlaying();
    // back() needs at least one element, so an empty list has to end the test here.
    ASSERT_FALSE(rig.presenter.errors.empty());
    EXPECT_EQ(rig.presenter.errors.back(), "Error|Invalid device");
    // An empty list is told apart from an entry without a number by its own message.
    rig.dialog->m_deviceCombo->Clear();
    rig.dialog->startPlaying();
    EXPECT_EQ(rig.presenter.errors.back(), "Error|No audio device present");
    EXPECT_FALSE(rig.dialog->isPlaying());
    EXPECT_TRUE(rig.dialog->m_playButton->IsEnabled());
}
} // namespace
