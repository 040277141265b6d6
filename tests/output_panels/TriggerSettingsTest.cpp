// The trigger settings: the trigger teeth sequence, the values derived from a wheel, the drawn wheel probed
// pixel by pixel at the editor's size of 260 x 260, and the editor over a real configuration data manager
// (what it reads, derives and limits, what it reports to its host, how validation messages mark it).
#include "common/GeneralEvent.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "dialogs/outputs/TriggerGearPanel.h"
#include "dialogs/outputs/TriggerSettingsPanel.h"
#include "dialogs/outputs/TriggerSettingsPanelHelper.h"
#include "dialogs/outputs/TriggerSettingsValues.h"
#include "tests/output_panels/TriggerSettingsFixture.h"
#include "tests/support/EventLoop.h"

#include "controls/CustomSlider.h"
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The tests climb from arithmetic on tooth numbers, through a gear panel painted into a bitmap and
// probed by pixel, to the whole editor on a frame. The window tests act on controls by setting a
// value and sending the matching event by hand, and BoxAnswers replies to message boxes so that
// none waits for a user. The editor takes its values from the configuration when it is created, so
// a test fills the page before open() or has it read again. Reports to the host are queued, so
// pending() has to run before they are checked.
std::vector<int> toVector(const wxArrayInt& array)
{
    return std::vector<int>(array.begin(), array.end());
}

/// Answers the wheel's message boxes and keeps what they said.
class BoxAnswers
{
public:
    // install() hands back the asker it replaces, which the destructor puts in place again, so no
    // lambda capturing a dead object remains installed. The messages member is declared before
    // m_previous and is therefore constructed before the lambda that fills it is installed; keep
    // that order.
    BoxAnswers()
        : m_previous(
              OutputPanelPrompt::install([this](wxWindow*, const wxString& message, const wxString&, long) {
                  messages.push_back(message);
                  return wxOK;
              }))
    {
    }
    ~BoxAnswers() { OutputPanelPrompt::install(m_previous); }
    std::vector<wxString> messages;

private:
    OutputPanelPrompt::Asker m_previous;
};

} // namespace

TEST(TriggerTeethSequence, CylindersTriggerAtTheirTeethForwardAndReversed)
{
    struct Case
    {
        int cylinders, teeth, first;
        bool reverse;
        std::vector<int> expected;
    };
    // The step is 2 * teeth / cylinders, and positions already listed are not repeated. Five
    // cylinders on 60 step by 24: 10, 34, 58, then 82 - 60 = 22 and 46. Four step by 30 and are
    // back at the start after two entries. Four cylinders on one tooth give a step of 2 / 4 = 0
    // and so an empty list.
    const Case cases[] = {
        {4, 60, 10, false, {10, 40}},
        {5, 60, 10, false, {10, 34, 58, 22, 46}},
        // The step is truncated: four entries for three cylinders.
        {3, 58, 0, false, {0, 38, 18, 56}},
        {5, 60, 0, true, {0, 36, 12, 48, 24}},
        {6, 60, 0, true, {0, 40, 20}},
        {4, 1, 0, false, {}},
        // No cylinder or no tooth position: nothing, instead of a division by zero.
        {0, 60, 0, false, {}},
        {-3, 60, 0, true, {}},
        {4, 0, 0, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toVector(TriggerSettingsPanelHelper::getTriggerTeethSequence(c.cylinders, c.teeth, c.first,
                                                                               c.reverse)),
                  c.expected)
            << c.cylinders << " cylinders, " << c.teeth << " teeth, first " << c.first;
}

TEST(TriggerSettingsCalc, WheelsGiveTheirWidthDistanceSequenceAndReferenceTable)
{
    struct Case
    {
        const char* what;
        TriggerWheelSettings settings;
        // Degrees per tooth position, with the gap counted in: 58 teeth and two missing make 60
        // positions, 360 / 60 = 6.0. The teeth of a coil type cover the full cycle of two
        // revolutions, so 24 of them give 720 / 24 = 30.0. The ELISE wheel's 32 teeth count as 36
        // positions.
        double width;
        // The distance is the number of positions from one cylinder to the next, 2 * 60 / 4 = 30
        // for the first wheel. The slider ends one position and the missing teeth short of it: 30
        // - 1 - 2 = 27 there, 18 - 1 - 1 = 16 with one missing, and 6 - 1 = 5 for the coil wheel.
        int distance, sliderMax;
        // Unlike getTriggerTeethSequence(), this list is not wrapped at one revolution: five
        // cylinders on 60 positions end in 82 and 106, not in 22 and 46.
        const char* sequence;
        // One entry per cylinder, counted backwards from 0. It wraps at one revolution as a rule,
        // so 36 positions in steps of 18 give 0, 18, 0, 18. With the full cycle reference it wraps
        // at two, giving 0, 72 - 18 = 54, 36, 18; the 4-1 type and the coil wheel do the same.
        const char* table;
        const char* range;
    };
    auto wheel = [](int cylinders, bool missing, bool one, int teeth, int first, bool full = false,
                    bool fourOne = false) {
        TriggerWheelSettings s;
        s.cylinders = cylinders;
        s.missingTooth = missing;
        s.missingOne = one;
        s.teeth = teeth;
        s.firstTooth = first;
        s.fullCycleReference = full;
        s.fourMinusOne = fourOne;
        return s;
    };
    const Case cases[] = {
        {"60-2, 4 cyl", wheel(4, true, false, 58, 10), 6.0, 30, 27, "10, 40", "0, 30, 0, 30", "(h10 -> h13)"},
        {"36-1, 4 cyl", wheel(4, true, true, 35, 5), 10.0, 18, 16, "5, 23", "0, 18, 0, 18", "(h10 -> h13)"},
        {"36-1 full cycle", wheel(4, true, true, 35, 5, true), 10.0, 18, 16, "5, 23", "0, 54, 36, 18",
         "(h10 -> h13)"},
        {"60-2, 5 cyl", wheel(5, true, false, 58, 10), 6.0, 24, 21, "10, 34, 58, 82, 106",
         "0, 36, 12, 48, 24", "(h10 -> h14)"},
        {"60-2, 6 cyl", wheel(6, true, false, 58, 20), 6.0, 20, 17, "20, 40, 60", "0, 40, 20, 0, 40, 20",
         "(h10 -> h15)"},
        {"ELISE", wheel(4, true, true, 32, 0), 10.0, 18, 16, "0, 18", "0, 18, 0, 18", "(h10 -> h13)"},
        {"coil 24, 4 cyl", wheel(4, false, false, 24, 2), 30.0, 6, 5, "2, 8", "0, 18, 12, 6", "(h10 -> h13)"},
        {"4-1", wheel(4, true, true, 3, 0, false, true), 90.0, 2, 0, "0, 2", "0, 6, 4, 2", "(h10 -> h13)"},
        {"4-1 wheel, special type", wheel(4, true, true, 3, 0), 90.0, 2, 0, "0, 2", "0, 2, 0, 2",
         "(h10 -> h13)"},
    };
    for (const Case& c : cases)
    {
        const TriggerCalculation r = TriggerSettingsCalc::calculate(c.settings);
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_DOUBLE_EQ(r.width, c.width) << c.what;
        EXPECT_EQ(r.distance, c.distance) << c.what;
        EXPECT_EQ(r.sliderMax, c.sliderMax) << c.what;
        EXPECT_EQ(TriggerSettingsCalc::sequenceText(r.sequence), c.sequence) << c.what;
        EXPECT_EQ(r.table, c.table) << c.what;
        EXPECT_EQ(r.rangeText, c.range) << c.what;
    }
    // No cylinder, or a coil type with one tooth (no position per revolution): nothing derived.
    EXPECT_FALSE(TriggerSettingsCalc::calculate(wheel(0, true, false, 58, 10)).ok);
    EXPECT_FALSE(TriggerSettingsCalc::calculate(wheel(4, false, false, 1, 0)).ok);
}

namespace {

/// The wheel painted on a white 260 x 260 window.
class TriggerWheel : public ::testing::Test
{
protected:
    // The frame is the panel's parent and deletes it. It is never shown, as the tests call paint()
    // themselves instead of waiting for a paint event.
    TriggerWheel()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "wheel");
        gear = new TriggerGearPanel(frame, wxDefaultPosition, wxSize(260, 260));
    }
    ~TriggerWheel() override { frame->Destroy(); }

    // Validation has to follow the last setter, since it judges the values in combination, and
    // painting has to follow validation, since the picture depends on the verdict. The divider is
    // not set here; a test that depends on it sets it beforehand.
    void set(bool missing, bool one, int teeth, int first, int cylinders, double tdc = 60.0, int special = 0)
    {
        gear->setTriggerType(missing, one);
        gear->setSpecialTriggerType(special);
        gear->setTDC(tdc);
        gear->setNoOfTeeth(teeth);
        gear->setFirstTTooth(first);
        gear->setCylinders(cylinders);
        gear->validateValues();
        wxBitmap bitmap(260, 260, 24);
        {
            // The device context must let go of the bitmap before it is converted, hence the inner
            // block.
            wxMemoryDC dc(bitmap);
            gear->paint(dc, wxSize(260, 260));
        }
        image = bitmap.ConvertToImage();
    }
    wxColour at(double x, double y) const
    {
        const int px = static_cast<int>(std::lround(x));
        const int py = static_cast<int>(std::lround(y));
        return wxColour(image.GetRed(px, py), image.GetGreen(px, py), image.GetBlue(px, py));
    }
    /// The pixel at `radius` from the centre towards tooth position p of n.
    wxColour atPosition(int p, int n, double radius) const
    {
        // With y growing downwards, 3/2 pi points to the top and rising angles run clockwise, so
        // position 0 is at the top and position 15 of 60 at the right.
        const double angle = 3 * M_PI / 2 + 2 * M_PI * p / n;
        return at(130 + radius * std::cos(angle), 130 + radius * std::sin(angle));
    }
    // Compares channel by channel with some slack, because smoothed edges blend a tooth's colour
    // with its surroundings.
    static bool near(const wxColour& c, int r, int g, int b, int tolerance = 30)
    {
        return std::abs(c.Red() - r) <= tolerance && std::abs(c.Green() - g) <= tolerance &&
               std::abs(c.Blue() - b) <= tolerance;
    }
    /// Whether any pixel of the box is mostly of the channel (0 red, 1 green, 2 blue).
    bool anyPixelOf(int x0, int y0, int x1, int y1, int channel) const
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                const int c[3] = {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
                // The margin is taken over the stronger of the other two channels, so white and
                // grey never count however bright they are, while a blue of 0, 0, 180 does.
                const int other = std::max(c[(channel + 1) % 3], c[(channel + 2) % 3]);
                if (c[channel] - other > 60)
                    return true;
            }
        return false;
    }

    wxFrame* frame;
    TriggerGearPanel* gear;
    wxImage image;
    BoxAnswers answers;
    // At 260 x 260: the wheel's radius 97.5, teeth 8.775 high, the ring at 0.9 of the radius.
    const double R = 97.5;
    const double t = 8.775;
};

} // namespace

TEST_F(TriggerWheel, SixtyMinusTwoShowsTheRedTopToothItsGhostsTheTdcLineAndTheRing)
{
    set(true, false, 58, 10, 4, 60.0);
    ASSERT_TRUE(gear->isValid());
    EXPECT_EQ(gear->effectiveTeeth(), 60);
    const double tooth = R + t / 2;
    // Beside the reference line that runs up the middle of it.
    EXPECT_TRUE(near(at(132, 130 - R - 2), 255, 0, 0)) << "the first trigger tooth is red";
    EXPECT_TRUE(near(atPosition(5, 60, tooth), 110, 110, 110)) << "an ordinary tooth is grey";
    // The gap before tooth 0 stands at f + 1 and f + 2: pale ghosts over the white window.
    for (int p : {11, 12})
    {
        // Clockwise from the top the tooth numbers fall: position p shows tooth 10 - p modulo 60.
        // Positions 11 and 12 are thus teeth 59 and 58, which a wheel numbered 0 to 57 lacks, and
        // position 13 is tooth 57, the last real one.
        const wxColour ghost = atPosition(p, 60, tooth);
        EXPECT_TRUE(near(ghost, 211, 211, 211, 25)) << "position " << p;
    }
    EXPECT_TRUE(near(atPosition(13, 60, tooth), 110, 110, 110));
    // The other trigger tooth of four cylinders, half a revolution on.
    EXPECT_TRUE(near(atPosition(30, 60, tooth), 0, 0, 180, 40));
    // The TDC line, 60 degrees before the top, runs from beyond the teeth to the centre in green.
    const double tdc = 3 * M_PI / 2 - M_PI / 3;
    // The teeth end at 97.5 + 8.775 = 106.275 from the centre, so a radius of 110 meets the line
    // clear of any tooth.
    const double x = 130 + 110 * std::cos(tdc);
    const double y = 130 + 110 * std::sin(tdc);
    EXPECT_TRUE(anyPixelOf(static_cast<int>(x) - 2, static_cast<int>(y) - 2, static_cast<int>(x) + 2,
                           static_cast<int>(y) + 2, 1));
    // Four cylinders: the ring's first half circle runs counterclockwise at 0.9 R, the second 10 pixels in.
    const int left = static_cast<int>(130 - 0.9 * R);
    EXPECT_TRUE(anyPixelOf(left - 1, 128, left + 1, 132, 2)) << "left half at 0.9 R";
    const int right = static_cast<int>(130 + 0.9 * R - 10);
    EXPECT_TRUE(anyPixelOf(right - 1, 128, right + 1, 132, 2)) << "right half at 0.9 R - 10";
    EXPECT_FALSE(
        anyPixelOf(static_cast<int>(130 + 0.9 * R) - 1, 128, static_cast<int>(130 + 0.9 * R) + 1, 132, 2))
        << "nothing of the ring at 0.9 R on the right";
    EXPECT_TRUE(near(at(130, 130), 255, 255, 255)) << "the hub is white";
}

TEST_F(TriggerWheel, SevenCylindersOnSixtyPositionsLeaveOutTheRingAndSayInvalidSettings)
{
    set(true, false, 58, 10, 7);
    // Validity is about whether the wheel can be drawn, not whether the cylinders fit it. Seven
    // divides neither 60 nor 120 positions evenly, which costs the ring but not the wheel.
    ASSERT_TRUE(gear->isValid());
    EXPECT_FALSE(
        anyPixelOf(static_cast<int>(130 - 0.9 * R) - 1, 128, static_cast<int>(130 - 0.9 * R) + 1, 132, 2));
    EXPECT_TRUE(anyPixelOf(10, 4, 120, 18, 0)) << "the notice at the top left";
    EXPECT_TRUE(near(at(132, 130 - R - 2), 255, 0, 0)) << "the wheel is still drawn";
}

TEST_F(TriggerWheel, ValuesThatDrawNoWheelShowTheErrorPicture)
{
    struct Case
    {
        const char* what;
        bool missing, one;
        int teeth, first, cylinders;
        double tdc;
        int special;
        bool message;
    };
    // Teeth are numbered from 0, so 58 is the first number outside a wheel of 58. The TDC limit of
    // 127.5 is 255 half degrees, the most its byte can hold. Only an excessive TDC is expected to
    // open a message box; the other cases show just the error picture.
    const Case cases[] = {
        {"TDC 127.6", true, false, 58, 10, 4, 127.6, 0, true},
        {"first tooth equal to the teeth", true, false, 58, 58, 4, 60, 0, false},
        {"special type on a missing-tooth wheel", true, false, 58, 10, 4, 60, 2, false},
        {"special type 5", false, false, 24, 0, 4, 60, 5, false},
        {"divide by N with divider 0", false, false, 24, 0, 4, 60, 6, false},
        {"coil type with one tooth", false, false, 1, 0, 4, 60, 0, false},
    };
    for (const Case& c : cases)
    {
        answers.messages.clear();
        // One panel serves all the cases and set() leaves the divider alone, so it is put to 0
        // here for the divide-by-N case.
        gear->setAudiDivider(0);
        set(c.missing, c.one, c.teeth, c.first, c.cylinders, c.tdc, c.special);
        EXPECT_FALSE(gear->isValid()) << c.what;
        EXPECT_EQ(!answers.messages.empty(), c.message) << c.what;
        // Five pixels inside the rim at the top, where a drawn wheel would not be white.
        EXPECT_TRUE(near(at(130, 130 - R + 5), 255, 255, 255)) << c.what << ": no wheel";
        EXPECT_TRUE(anyPixelOf(10, 14, 200, 32, 0)) << c.what << ": the error text";
    }
    // The edges of the TDC range are valid.
    for (double tdc : {0.0, 127.5})
    {
        set(true, false, 58, 10, 4, tdc);
        EXPECT_TRUE(gear->isValid()) << tdc;
    }
    // A coil wheel divided by 3 is valid whatever its TDC.
    set(false, false, 24, 0, 4, 300, 2);
    EXPECT_TRUE(gear->isValid());
    EXPECT_EQ(gear->effectiveTeeth(), 36);
}

TEST_F(TriggerWheel, NoCylinderDrawsTheWheelWithoutTriggerTeethOrRing)
{
    set(true, false, 58, 10, 0);
    ASSERT_TRUE(gear->isValid());
    EXPECT_TRUE(near(at(132, 130 - R - 2), 255, 0, 0));
    // With four cylinders this same position is painted blue as the second trigger tooth; without
    // cylinders it stays an ordinary grey one.
    EXPECT_TRUE(near(atPosition(30, 60, R + t / 2), 110, 110, 110));
    EXPECT_TRUE(anyPixelOf(10, 4, 120, 18, 0)) << "Invalid settings";
}

TEST_F(TriggerWheel, EliseWheelHasFourGhostsAndSaysSo)
{
    set(true, true, 32, 0, 4);
    ASSERT_TRUE(gear->isEliseTrigger());
    // 32 teeth and the four ghosts make 36 positions. The first tooth is 0, so tooth n stands at
    // position 36 - n: 35 right after the top, 13 at position 23.
    EXPECT_EQ(gear->effectiveTeeth(), 36);
    for (int number : {13, 16, 31, 35})
        EXPECT_TRUE(near(atPosition(36 - number, 36, R + t / 2), 211, 211, 211, 25)) << "tooth " << number;
    EXPECT_TRUE(anyPixelOf(10, 4, 120, 18, 0)) << "ELISE trigger";
}

namespace {

/// The editor on a frame over the fixture's configuration, reporting to a recording handler.
class TriggerEditor : public ::testing::Test
{
protected:
    TriggerEditor()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "trigger", wxDefaultPosition, wxSize(900, 700));
    }
    ~TriggerEditor() override { frame->Destroy(); }

    // Kept apart from the constructor so that a test can fill the configuration first. The bound
    // lambda uses panel, which is null until the editor's constructor has returned, so it relies
    // on reports coming through the event queue.
    void open()
    {
        handler.Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            names.push_back(e.GetString());
            // Sampled while the report is being handled, which is the state a host would find if
            // it asked the editor at that moment.
            changedWhenSent.push_back(panel->m_changed);
            lastTable = e.GetVariant().IsNull() ? wxString() : e.GetVariant().GetString();
            lastInt = e.GetInt();
        });
        panel = new TriggerSettingsPanel(frame, &config.mgr, &config.symbols.table, &handler);
        frame->Show();
    }
    // SetSelection() sends no event, so the one a user's pick would cause is sent by hand. The
    // index is the place in the list, which can differ from the stored value.
    void choose(wxComboBox* combo, int index)
    {
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(event);
    }
    // ChangeValue() sends no text event either; it is the loss of focus that makes the editor take
    // the value over.
    void type(wxTextCtrl* field, const wxString& text)
    {
        field->ChangeValue(text);
        wxFocusEvent event(wxEVT_KILL_FOCUS, field->GetId());
        event.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(event);
    }
    void pending() { deliverPendingEvents(); }

    TriggerFixture::Config config;
    wxFrame* frame;
    TriggerSettingsPanel* panel = nullptr;
    wxEvtHandler handler;
    std::vector<wxString> names;
    std::vector<bool> changedWhenSent;
    wxString lastTable;
    int lastInt = -1;
    BoxAnswers answers;
};

} // namespace

TEST_F(TriggerEditor, ReadsTheWheelFromTheConfigurationAndShowsWhatItDerives)
{
    config.wheel(4, 0, 0, 58, 10, 95.5);
    // In fortieths of a degree 240 is 6.0, the same as 360 / 60 for this wheel, so the width label
    // must stay black.
    config.set(TriggerFixture::ToothWidth, 240);
    config.set(TriggerFixture::AnotherTooth, 30);
    open();
    ASSERT_TRUE(panel->m_controlsCreated);
    // The list starts at one cylinder, so four cylinders are entry 3.
    EXPECT_EQ(panel->m_cylindersCombo->GetSelection(), 3);
    EXPECT_EQ(panel->m_tdcText->GetValue(), "95.5");
    // The slider moves in whole degrees and drops the half that the text field keeps.
    EXPECT_EQ(panel->m_tdcSlider->GetValue(), 95);
    EXPECT_EQ(panel->m_toothWidthText->GetValue(), wxString::FromUTF8("6.0 \u00b0"));
    EXPECT_EQ(panel->m_nextToothText->GetValue(), "30");
    EXPECT_EQ(panel->m_teethSequenceText->GetValue(), "10, 40");
    EXPECT_EQ(panel->m_refTableText->GetValue(), "0, 30, 0, 30");
    EXPECT_EQ(panel->m_refTableRangeLabel->GetLabel(), "(h10 -> h13)");
    EXPECT_EQ(panel->m_distanceSlider->GetMax(), 27);
    EXPECT_EQ(panel->m_teethLabel->GetLabel(), "Number of teeth on wheel");
    EXPECT_EQ(panel->m_toothWidthLabel->GetForegroundColour(), *wxBLACK);

    // The model's width against the computed 6.0: 6.1 passes, 6.125 is a mismatch.
    for (int raw : {244, 245})
    {
        config.set(TriggerFixture::ToothWidth, raw);
        // The page was altered behind the editor's back, so its values are pulled in again in this
        // order: read into the members, show them, then derive from the wheel and compare the
        // widths.
        panel->getDataFromConfig();
        panel->setValuesToControls();
        panel->setValuesToGearPanel();
        EXPECT_EQ(panel->m_toothWidthLabel->GetForegroundColour(), raw == 244 ? *wxBLACK : *wxRED) << raw;
    }
    // The tip rounds to one decimal, so the 6.125 that was rejected reads as 6.1, the figure that
    // passed a moment ago.
    EXPECT_TRUE(panel->m_toothWidthLabel->GetToolTipText().Contains("Should be 6.0 but 6.1 is set"));
}

TEST_F(TriggerEditor, TypedValuesAreLimitedAndTheDerivedValuesFollow)
{
    config.wheel(4, 0, 0, 58, 10);
    open();
    struct Case
    {
        wxTextCtrl* TriggerSettingsPanel::*field;
        const char* text;
        int expected;
    };
    const Case teeth[] = {
        {&TriggerSettingsPanel::m_teethText, "300", 255},
        {&TriggerSettingsPanel::m_teethText, "-5", 0},
        {&TriggerSettingsPanel::m_teethText, "46abc", 46},
        {&TriggerSettingsPanel::m_teethText, "x", 0},
    };
    for (const Case& c : teeth)
    {
        // Leading digits count and the rest is ignored, so "46abc" is 46 and "x" is 0; the result
        // is then held to the 0 to 255 that fits a byte.
        type(panel->*c.field, c.text);
        EXPECT_EQ(panel->m_teeth, c.expected) << c.text;
        EXPECT_EQ((panel->*c.field)->GetValue(), c.text) << "the field keeps what was typed";
    }
    // Down to 0 teeth the first trigger tooth wraps to 255 and the wheel no longer draws.
    EXPECT_EQ(panel->m_firstTooth, 255);
    EXPECT_TRUE(panel->m_refTableText->GetValue().empty());

    panel->m_specialTriggerType = 6;
    // Fractions go to the nearest whole number with halves rounded up, and the result is held to 0
    // to 255.
    const std::pair<const char*, int> dividers[] = {{"2.5", 3}, {"2.4", 2}, {"-1", 0}, {"300", 255}};
    for (const auto& d : dividers)
    {
        type(panel->m_audiDividerText, d.first);
        EXPECT_EQ(panel->m_audiDivider, d.second) << d.first;
    }
    // The number of teeth goes in before the first tooth because it limits it: with the 0 teeth
    // left from above, a 5 could not stand. 35 teeth and one missing make 36 positions, so the
    // second cylinder is at 5 + 18 = 23.
    type(panel->m_teethText, "35");
    type(panel->m_firstToothText, "5");
    choose(panel->m_missingToothCombo, 1);
    EXPECT_EQ(panel->m_teethSequenceText->GetValue(), "5, 23");
    EXPECT_EQ(panel->m_refTableText->GetValue(), "0, 18, 0, 18");
    EXPECT_EQ(panel->m_distanceSlider->GetMax(), 16);
}

TEST_F(TriggerEditor, ChangesAreReportedToTheHostAndTheSecondaryModeLeavesTheChangedFlag)
{
    config.wheel(4, 0, 0, 58, 10);
    config.set(TriggerFixture::SpecialType, 6);
    open();
    // Normal, a divide-by-3 and a divide-by-N name are offered; the configured 6 shows the last.
    ASSERT_EQ(panel->m_specialTypeCombo->GetCount(), 3u);
    EXPECT_EQ(panel->m_specialTypeCombo->GetValue(), "Divide by N");
    EXPECT_TRUE(panel->m_audiDividerText->IsEnabled());
    // "Off" occurs twice: listed once; the choice stays empty until a refresh.
    EXPECT_EQ(panel->m_secondaryCombo->GetCount(), 3u);
    EXPECT_TRUE(panel->m_secondaryCombo->GetValue().empty());

    // Place 2 is "Crank home", whose stored value is 3 because the second "Off" still takes up
    // value 2. The host gets its report although the changed flag stays clear.
    choose(panel->m_secondaryCombo, 2);
    pending();
    ASSERT_EQ(names, std::vector<wxString>{"CONTROL_CHG"});
    EXPECT_FALSE(changedWhenSent.back());
    EXPECT_EQ(panel->m_secondaryTrigBits, 3);

    choose(panel->m_triggerTypeCombo, 1);
    pending();
    EXPECT_TRUE(changedWhenSent.back());
    EXPECT_FALSE(panel->m_missingToothCombo->IsEnabled());
    EXPECT_EQ(panel->m_teethLabel->GetLabel(), "# of teeth of full engine cycle");
    choose(panel->m_triggerTypeCombo, 0);
    EXPECT_TRUE(panel->m_missingToothCombo->IsEnabled());
    EXPECT_EQ(panel->m_teethLabel->GetLabel(), "Number of teeth on wheel");

    panel->m_tdcSlider->SetValue(90);
    // Moving the slider from code sends no scroll event, so the drag is imitated with the
    // identifier the editor listens for.
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, TriggerSettingsPanel::ID_TDC_SLIDER);
    scroll.SetEventObject(panel->m_tdcSlider);
    panel->m_tdcSlider->GetEventHandler()->ProcessEvent(scroll);
    EXPECT_EQ(panel->m_tdcText->GetValue(), "90.0");

    // Reports of the earlier changes must be delivered before the list is cleared, or they would
    // turn up beside the one from Apply.
    pending();
    names.clear();
    wxCommandEvent click(wxEVT_BUTTON, TriggerSettingsPanel::ID_APPLY);
    click.SetEventObject(panel->m_applyButton);
    panel->m_applyButton->GetEventHandler()->ProcessEvent(click);
    pending();
    ASSERT_EQ(names, std::vector<wxString>{"REF_TOOTH_TABLE"});
    // A divide-by-N type on a missing-tooth wheel draws no wheel: the table is empty, and so is what Apply
    // reports.
    EXPECT_TRUE(lastTable.empty());
    EXPECT_EQ(lastInt, 3);
}

TEST_F(TriggerEditor, ValidationMessagesMarkTheirRowsWithCleanTips)
{
    config.wheel(4, 0, 0, 58, 10);
    open();
    StringHash messages;
    // Bold tags vanish, a line break tag becomes a new line and the trailing blanks are cut, which
    // leaves "Error: teeth", a new line and "second".
    messages["tooth_wheel"] = "Error: <b>teeth</b><br>second  ";
    messages["trigger_tooth"] = "Warning: check";
    panel->markBackground(messages);
    EXPECT_EQ(panel->m_labels["tooth_wheel"]->GetBackgroundColour(), wxColour(205, 109, 13));
    EXPECT_EQ(panel->m_icons["tooth_wheel"]->GetToolTipText(), "Error: teeth\nsecond");
    // Only the validity of the two bitmaps is compared, so the check also holds where the icon
    // image cannot be loaded.
    EXPECT_TRUE(panel->m_icons["tooth_wheel"]->GetBitmap().IsOk() == panel->m_errorIcon.IsOk());
    EXPECT_NE(panel->m_labels["nCylinders"]->GetBackgroundColour(), wxColour(205, 109, 13));
    // A list item starts a new line, even at the very beginning, and a link keeps its text but
    // loses its tag.
    EXPECT_EQ(TriggerSettingsPanel::cleanMessage("<ul><li>A<a href=\"x\">link</a></li></ul>\t\r\n"),
              "\nAlink");

    // Marks are not cumulative: each call replaces the former state, and an empty map takes away
    // colour and icon.
    panel->markBackground(StringHash());
    EXPECT_NE(panel->m_labels["tooth_wheel"]->GetBackgroundColour(), wxColour(205, 109, 13));
    EXPECT_FALSE(panel->m_icons["tooth_wheel"]->GetBitmap().IsOk());
}

TEST_F(TriggerEditor, WithoutTheTriggerSymbolsOnlyTheOfflineTextIsShown)
{
    // A single missing symbol is enough to keep the editor from creating its controls.
    TriggerFixture::Config lacking("trigger_tooth");
    auto* offline = new TriggerSettingsPanel(frame, &lacking.mgr, &lacking.symbols.table, &handler);
    EXPECT_FALSE(offline->m_controlsCreated);
    auto* none = new TriggerSettingsPanel(frame, nullptr, &lacking.symbols.table, nullptr);
    EXPECT_FALSE(none->m_controlsCreated);
    // The host may call these on an editor without controls, so both have to return without using
    // them.
    none->setValuesToControls();
    none->setValuesToGearPanel();
    bool found = false;
    for (wxWindow* child : offline->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            found = found || text->GetLabel() == "No config loaded (ECU is offline?)";
    EXPECT_TRUE(found);
}

TEST_F(TriggerEditor, NoCylinderShowsInvalidSettingsInsteadOfDividingByZero)
{
    config.wheel(4, 0, 0, 58, 10);
    open();
    // The page stores the count less one and the list starts at one, so the zero is put straight
    // into the member.
    panel->m_cylinders = 0;
    panel->setValuesToGearPanel();
    EXPECT_EQ(panel->m_teethSequenceText->GetValue(), "Invalid settings");
    EXPECT_TRUE(panel->m_refTableText->GetValue().empty());
    EXPECT_TRUE(panel->m_nextToothText->GetValue().empty());
}

namespace {

/// A page the ECU holds, the editor opened over it, its fields left as shown or one choice made.
struct UntouchedCase
{
    const char* name;
    /// Every byte of the page before the wheel (if any) is set.
    int fill;
    // Whether a consistent 60-2 wheel is written over the fill.
    bool wheel;
    /// The special type chosen in its list, or -1 for nothing chosen.
    int chooseSpecial;
};

// 0xFF and 0x5F lie beyond the end of each list of names in the fixture. No entry can show them,
// so the editor has to carry such a value itself and give it back; storing the list's selection
// would lose it.
const UntouchedCase UntouchedCases[] = {
    {"EveryBitSet", 0xFF, false, -1},           {"EveryBitClear", 0x00, false, -1},
    {"BitsTheListsDoNotName", 0x5F, false, -1}, {"WheelWithUnnamedNeighbours", 0xFF, true, -1},
    {"SpecialTypeChosen", 0xFF, true, 1},
};

// Found by GoogleTest through the namespace of its argument, so it must stay beside the struct.
// Failures then show the case's name instead of its raw bytes.
void PrintTo(const UntouchedCase& c, std::ostream* out)
{
    *out << c.name;
}

class TriggerEditorUntouched : public TriggerEditor, public ::testing::WithParamInterface<UntouchedCase>
{
};

} // namespace

TEST_P(TriggerEditorUntouched, StoresTheEcusBytesBackExceptTheChoiceMade)
{
    const UntouchedCase& c = GetParam();
    for (int offset = 0; offset < TriggerFixture::PageSize; ++offset)
        config.set(offset, c.fill);
    if (c.wheel)
    {
        // A 60-2 wheel on four cylinders whose derived values agree with what the editor derives.
        config.wheel(4, 0, 0, 58, 10, 95.5);
        config.set(TriggerFixture::ToothWidth, 240);
        config.set(TriggerFixture::AnotherTooth, 30);
        // wheel() sets the special type to 0, so the fill goes back in to keep a value the list
        // does not name.
        config.set(TriggerFixture::SpecialType, c.fill);
    }
    // Taken from the device copy before the editor opens. Since set() writes both copies, these
    // are also the bytes the edited copy starts with.
    const std::vector<unsigned char> held(config.device->getRawBuffer(TriggerFixture::Page),
                                          config.device->getRawBuffer(TriggerFixture::Page) +
                                              TriggerFixture::PageSize);
    open();
    ASSERT_TRUE(panel->m_controlsCreated);
    // Every field entered and left as it is shown, as a user tabbing through the editor does.
    for (wxTextCtrl* field :
         {panel->m_tdcText, panel->m_teethText, panel->m_firstToothText, panel->m_audiDividerText})
    {
        wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
        enter.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(enter);
        wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
        leave.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(leave);
    }
    std::vector<unsigned char> expected = held;
    if (c.chooseSpecial >= 0)
    {
        // Just one byte may differ, although this is an edit: a special type on a missing-tooth
        // wheel draws no wheel, so no derived value is stored along with it.
        choose(panel->m_specialTypeCombo, c.chooseSpecial);
        expected[TriggerFixture::SpecialType] = 2; // "Divide by 3", the list's second name
    }
    else
        EXPECT_FALSE(panel->m_changed) << "fields left as shown count as an edit";
    pending();
    TriggerSettingsValues::storeEditor(*panel, config.mgr, config.symbols.table);
    // The whole page is compared, so a write to a byte outside the editor's own settings would
    // show as well.
    for (int offset = 0; offset < TriggerFixture::PageSize; ++offset)
        EXPECT_EQ(config.edit(offset), expected[offset]) << "byte " << offset;
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Pages, TriggerEditorUntouched, ::testing::ValuesIn(UntouchedCases),
                         [](const ::testing::TestParamInfo<UntouchedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TriggerEditor, TheDerivedValuesAreStoredAsCalculatedNotAsTheirFieldsRoundThem)
{
    // 62 teeth with one missing: 63 positions of 5.714...°, which the field shows as "5.7 °".
    config.wheel(4, 0, 1, 62, 3);
    open();
    TriggerWheelSettings wheel;
    wheel.cylinders = 4;
    wheel.teeth = 62;
    wheel.firstTooth = 3;
    wheel.missingTooth = true;
    wheel.missingOne = true;
    const TriggerCalculation c = TriggerSettingsCalc::calculate(wheel);
    ASSERT_TRUE(c.ok);
    choose(panel->m_cylindersCombo, 3); // the same four cylinders chosen again: an edit
    type(panel->m_firstToothText, "4");
    const TriggerCalculation moved = TriggerSettingsCalc::calculate([&] {
        TriggerWheelSettings w = wheel;
        w.firstTooth = 4;
        return w;
    }());
    pending();
    TriggerSettingsValues::storeEditor(*panel, config.mgr, config.symbols.table);
    // 360 / 63 is 5.714..., which divided by 0.025 rounds to 229. Storing from the displayed 5.7
    // would give 228.
    EXPECT_EQ(config.edit(TriggerFixture::ToothWidth),
              int(std::lround(moved.width / TriggerFixture::WidthScale)));
    EXPECT_EQ(config.edit(TriggerFixture::AnotherTooth), moved.distance);

    // Settings that draw no wheel give no derived values: the ECU's stay.
    config.set(TriggerFixture::ToothWidth, 77);
    config.set(TriggerFixture::AnotherTooth, 7);
    type(panel->m_teethText, "0");
    pending();
    TriggerSettingsValues::storeEditor(*panel, config.mgr, config.symbols.table);
    EXPECT_EQ(config.edit(TriggerFixture::ToothWidth), 77);
    EXPECT_EQ(config.edit(TriggerFixture::AnotherTooth), 7);
}
