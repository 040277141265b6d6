// The two-point analog input calibration: the line and its byte encoding, and the window that reads the
// four fields and writes the four bytes of the chosen channel, all of them or none.
#include "wizards/setup/AnalogInputCalibration.h"
#include "tests/setup_wizards/SetupRig.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using setuptest::RecordingPresenter;
using setuptest::SetupRig;

TEST(AnalogInputCalibrationCalculator, TwoPointsGiveTheLineAndItsBytes)
{
    // Rows with ok false are lines that must be refused: falling, vertical (equal voltages) and
    // flat. Their remaining columns are never compared.
    struct Case
    {
        double v1, y1, v2, y2;
        bool ok;
        double a, b;
        int scale, scaleCode, offset, offsetCode;
    };
    // The bytes are cut towards zero, not rounded: 237.5 gives 237 and -63.75 gives -63. The
    // second row swaps the two points of the first and must give the same line.
    const Case cases[] = {
        {0, 0, 5, 100, true, 100.0, 0.0, 100, 1, 0, 0},
        {5, 100, 0, 0, true, 100.0, 0.0, 100, 1, 0, 0},
        {0.5, -40, 4.5, 150, true, 237.5, -63.75, 237, 1, -63, 1},
        {1, 0, 4, 1000, true, 1666.6667, -333.3333, 166, 3, -33, 3},
        {0, 1, 5, 3, true, 2.0, 1.0, 20, 0, 10, 0},
        {0, 100, 5, 0, false, 0, 0, 0, 0, 0, 0},
        {2, 0, 2, 10, false, 0, 0, 0, 0, 0, 0},
        {0, 7, 5, 7, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        AnalogInputCalibrationSettings s;
        // A marker that no accepted row produces, so a refused calculation that still wrote its
        // result would show.
        s.scale = 99;
        const bool ok = AnalogInputCalibrationCalculator::calculate(c.v1 / 5, c.y1, c.v2 / 5, c.y2, s);
        ASSERT_EQ(ok, c.ok) << c.v1 << " " << c.y1 << " " << c.v2 << " " << c.y2;
        if (!ok)
        {
            EXPECT_EQ(s.scale, 99) << "a refused line leaves the result alone";
            continue;
        }
        // The tolerance is needed because the table holds rounded values, such as 1666.6667 for
        // 1000 / 0.6.
        EXPECT_NEAR(s.translationA, c.a, 1e-3);
        EXPECT_NEAR(s.translationB, c.b, 1e-3);
        EXPECT_EQ(s.scale, c.scale);
        EXPECT_EQ(s.scaleMultiplier, c.scaleCode);
        EXPECT_EQ(s.offset, c.offset);
        EXPECT_EQ(s.offsetMultiplier, c.offsetCode);
    }
}

TEST(AnalogInputCalibrationCalculator, BandEdgesOfScaleAndOffset)
{
    const struct
    {
        double a;
        bool ok;
        // A slope of 0 is accepted here, although calculate refuses a flat line; the two checks
        // are separate.
        int byte, code;
    } scales[] = {{25.5, true, 255, 0}, {25.6, true, 25, 1},   {256, true, 128, 2},  {512, true, 51, 3},
                  {2550, true, 255, 3}, {2550.1, false, 0, 0}, {-0.01, false, 0, 0}, {0, true, 0, 0}};
    for (const auto& c : scales)
    {
        // The 7 must survive a refusal, so the byte may be stored only once the value is known to
        // fit.
        unsigned char byte = 7, code = 7;
        ASSERT_EQ(AnalogInputCalibrationCalculator::getTranslationA(c.a, byte, code), c.ok) << c.a;
        if (c.ok)
        {
            EXPECT_EQ(byte, c.byte) << c.a;
            EXPECT_EQ(code, c.code) << c.a;
        }
        else
            EXPECT_EQ(byte, 7) << c.a;
    }
    const struct
    {
        double b;
        bool ok;
        // The offset byte is signed and its range is symmetric: -1270 is -127 * 10, and -1270.01
        // is refused rather than using -128. A small negative such as -0.05 is cut to 0.
        int byte, code;
    } offsets[] = {{127, true, 127, 1},     {127.5, true, 63, 2},   {255, true, 25, 3},
                   {-0.05, true, 0, 0},     {1270.5, false, 0, 0},  {-1270, true, -127, 3},
                   {-1270.01, false, 0, 0}, {-12.7, true, -127, 0}, {-127, true, -127, 1},
                   {-254, true, -127, 2},   {12.7, true, 127, 0}};
    for (const auto& c : offsets)
    {
        signed char byte = 7;
        unsigned char code = 7;
        ASSERT_EQ(AnalogInputCalibrationCalculator::getTranslationB(c.b, byte, code), c.ok) << c.b;
        if (c.ok)
        {
            EXPECT_EQ(byte, c.byte) << c.b;
            EXPECT_EQ(code, c.code) << c.b;
        }
    }
}

namespace {

struct AnalogWindow : ::testing::Test
{
    AnalogWindow()
    {
        // Each channel takes four consecutive bytes, so channel 6 starts at 24. Its offset
        // multiplier is left undefined on purpose, to give one complete channel and one incomplete
        // one.
        for (int channel : {0, 6})
        {
            const wxString n = wxString::Format("%d", channel);
            rig.byte("mcp_scale_" + n, 4 * channel);
            rig.byte("mcp_mult_" + n, 4 * channel + 1);
            rig.byte("mcp_offset_" + n, 4 * channel + 2, true);
            if (channel != 6)
                rig.byte("mcp_offset_mult_" + n, 4 * channel + 3);
        }
        window = new AnalogInputCalibrationWizard(nullptr, &rig.mgr, &rig.symbols.table);
        window->Show();
    }
    ~AnalogWindow() override
    {
        // Destroy on a top-level window is deferred, so the pending events are delivered here,
        // while the rig the window points to still exists; members go only after this body.
        window->Destroy();
        deliverPendingEvents();
    }
    void type(int id, const wxString& text)
    {
        // ChangeValue sets the text without sending a text event, so only a button press makes the
        // window act on it. The cast is unchecked: the id must belong to a text control.
        static_cast<wxTextCtrl*>(window->FindWindow(id))->ChangeValue(text);
    }
    wxString shown(int id) { return static_cast<wxStaticText*>(window->FindWindow(id))->GetLabel(); }
    void press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(window->FindWindow(id));
        // ProcessEvent runs the handler before it returns, so a test can check the outcome right
        // after press.
        window->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }

    RecordingPresenter presenter;
    SetupRig rig;
    AnalogInputCalibrationWizard* window;
};

} // namespace

TEST_F(AnalogWindow, CalculateShowsTheResultAndWriteSendsTheFourBytesOfTheChannel)
{
    // At the start the Max fields are empty: nothing is calculated nor written, and each says why.
    press(AnalogInputCalibrationWizard::ID_CALCULATE);
    EXPECT_EQ(shown(AnalogInputCalibrationWizard::ID_A), "-");
    press(AnalogInputCalibrationWizard::ID_WRITE);
    EXPECT_TRUE(rig.writes().empty());
    EXPECT_EQ(presenter.errors, (std::vector<wxString>{"Nothing was calculated: Max in Volt, Max "
                                                       "calibrated value hold no number.",
                                                       "Nothing was written: press Calculate first, "
                                                       "with a Min and a Max."}));
    // Emptied so that the next comparison sees only messages raised from here on.
    presenter.errors.clear();

    type(AnalogInputCalibrationWizard::ID_MIN_VOLT, "0.5");
    type(AnalogInputCalibrationWizard::ID_MIN_VALUE, "-40");
    type(AnalogInputCalibrationWizard::ID_MAX_VOLT, "4.5");
    type(AnalogInputCalibrationWizard::ID_MAX_VALUE, "150");
    press(AnalogInputCalibrationWizard::ID_CALCULATE);
    // The order follows six consecutive ids starting at ID_A: slope, offset, scale byte and its
    // multiplier, offset byte and its multiplier. Reordering those ids breaks the loop below.
    const std::vector<wxString> expected = {"237.50", "-63.75", "237", "x1", "-63", "x1"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown(AnalogInputCalibrationWizard::ID_A + i), expected[i]);

    // Letters after a good calculation: told, the old result stays and Write still writes it.
    type(AnalogInputCalibrationWizard::ID_MAX_VALUE, "15o");
    press(AnalogInputCalibrationWizard::ID_CALCULATE);
    EXPECT_EQ(shown(AnalogInputCalibrationWizard::ID_A), "237.50");
    EXPECT_EQ(presenter.errors, std::vector<wxString>{"Nothing was calculated: "
                                                      "Max calibrated value holds no number."});
    presenter.errors.clear();
    // Burn both writes and burns: four writes and one burn are expected from this single press.
    press(AnalogInputCalibrationWizard::ID_BURN);
    EXPECT_EQ(rig.edit("mcp_scale_0"), 237);
    EXPECT_EQ(rig.edit("mcp_mult_0"), 1);
    EXPECT_EQ(rig.edit("mcp_offset_0"), -63);
    EXPECT_EQ(rig.edit("mcp_offset_mult_0"), 1);
    EXPECT_EQ(rig.writes().size(), 4u);
    EXPECT_EQ(rig.burns(), 1u);
    EXPECT_TRUE(presenter.errors.empty());

    // A falling line is refused in words: every result shows "-" and Write writes nothing.
    type(AnalogInputCalibrationWizard::ID_MAX_VALUE, "-100");
    type(AnalogInputCalibrationWizard::ID_MIN_VALUE, "100");
    press(AnalogInputCalibrationWizard::ID_CALCULATE);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown(AnalogInputCalibrationWizard::ID_A + i), "-");
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_TRUE(presenter.errors[0].Contains("Nothing was calculated")) << presenter.errors[0];
    press(AnalogInputCalibrationWizard::ID_WRITE);
    // The four writes are still those of the earlier Burn; the second message comes from this
    // refused Write.
    EXPECT_EQ(rig.writes().size(), 4u);
    EXPECT_EQ(presenter.errors.size(), 2u);
}

TEST_F(AnalogWindow, AChannelLackingOneOfItsBytesGetsNoneAndAMessage)
{
    type(AnalogInputCalibrationWizard::ID_MAX_VOLT, "5");
    type(AnalogInputCalibrationWizard::ID_MAX_VALUE, "100");
    // Only the Max fields were filled in: the Min fields already hold numbers when the window
    // opens.
    press(AnalogInputCalibrationWizard::ID_CALCULATE);
    // With a valid result in hand, the missing byte is the only thing left that can stop the
    // write.
    ASSERT_TRUE(window->isCalculated());
    static_cast<wxComboBox*>(window->FindWindow(AnalogInputCalibrationWizard::ID_CHANNEL))
        ->SetValue("Channel 6");
    press(AnalogInputCalibrationWizard::ID_BURN);
    EXPECT_TRUE(rig.writes().empty());
    EXPECT_EQ(rig.burns(), 0u);
    // The scale byte of channel 6 does exist, so a window that wrote byte by byte until it met the
    // gap would have changed it.
    EXPECT_EQ(rig.edit("mcp_scale_6"), 0);
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_TRUE(presenter.errors[0].Contains("mcp_offset_mult_6")) << presenter.errors[0];
}
