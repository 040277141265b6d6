// The generate-trigger-WAV dialog under the virtual X server: its defaults and offered codes, the argument
// list it hands on as typed, the length limits, and its arguments written to a file by the WAV front end.
#include "audio/ui/SignalGenDialog.h"
#include "audio/SignalGenWx.h"
#include "tests/audio/Arguments.h"
#include "tests/support/TempDir.h"
#include "tests/support/WavReader.h"

#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace {
// Nothing is typed before the list is read, so a change to a default value or to the order of the
// list fails here first.
TEST(SignalGenDialog, DefaultsGiveTheListOfAnUntouchedDialog)
{
    SignalGenDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Generate trigger WAV");
    // The order is type, rpm, length, m_secTrigCtrl, amplitude and a sixth entry that stays "1000"
    // throughout these tests. Fields left blank are handed on as empty strings and are not
    // dropped, so the positions hold.
    EXPECT_EQ(dialog.getParameters(), wavArguments({"", "", "60", "", "1000", "1000"}));
    EXPECT_EQ(dialog.getOutputDirectory(), "");
    ASSERT_EQ(dialog.m_typeCombo->GetCount(), 21u);
    EXPECT_EQ(dialog.m_typeCombo->GetString(0), "c001");
    EXPECT_EQ(dialog.m_typeCombo->GetString(10), "m582");
    EXPECT_EQ(dialog.m_typeCombo->GetString(20), "z020");
}

TEST(SignalGenDialog, TypedTextsPassUnchangedAndTheLengthStaysInItsRange)
{
    SignalGenDialog dialog(nullptr);
    dialog.m_typeCombo->SetValue("q123");
    dialog.m_rpmCtrl->SetValue("140-200-200-3000");
    dialog.m_secTrigCtrl->SetValue("15-25-20");
    // The leading blank must survive into the list below, which shows that typed text is not
    // trimmed.
    dialog.m_amplitudeCtrl->SetValue(" 100-1000");
    // Length is the one value the dialog alters: 5 is raised to 10, and 6000 is lowered to 600.
    dialog.m_lengthSpin->SetValue(5);
    EXPECT_EQ(dialog.m_lengthSpin->GetValue(), 10);
    dialog.m_lengthSpin->SetValue(6000);
    EXPECT_EQ(dialog.m_lengthSpin->GetValue(), 600);
    EXPECT_EQ(dialog.getParameters(),
              wavArguments({"q123", "140-200-200-3000", "600", "15-25-20", " 100-1000", "1000"}));
}

TEST(SignalGenDialog, ItsArgumentsWriteAWavIntoTheChosenFolder)
{
    TempDir dir;
    SignalGenDialog dialog(nullptr);
    dialog.m_dirPicker->SetPath(dir.path());
    dialog.m_typeCombo->SetValue("m582");
    dialog.m_rpmCtrl->SetValue("1000");
    dialog.m_secTrigCtrl->SetValue("15");
    dialog.m_lengthSpin->SetValue(10);
    SignalGenWx gen;
    // This has to succeed before the file is read, hence ASSERT and not EXPECT.
    ASSERT_EQ(gen.generateWavFile(dialog.getParameters(), dialog.getOutputDirectory()), 0)
        << gen.lastMessage();
    // The file name joins the six arguments with underscores, so the untouched amplitude default
    // of 1000 is part of it.
    const WavContent wav = readWav(TempDir::read(dir.file("m582_1000_10_15_1000_1000.wav")));
    ASSERT_TRUE(wav.ok) << wav.error;
    // 10 seconds at 44100 frames per second make 441000 frames.
    EXPECT_EQ(wav.frames(), 10u * 44100);
}
} // namespace
