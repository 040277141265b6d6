// The radio button widget on real host panels: groups keep one button selected through clicks, the toggle
// style, separate groups and hosts, sizes, the dot in the marker colour and a missing font.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcRadioButton.h"
#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Puts radio buttons on a host panel, feeds it synthetic mouse events and compares the selected
// values, the reported events and the drawn pixels with what is expected. The fixture's panel
// handler appends each radio event as an id and value pair to a shared list, which tests read
// after clicking. Clicks run the whole path from host to widget to event, while SetValue changes
// one button directly and reports nothing. Steps within a test build on the state left by the step
// before, so their order matters.
class RadioButtonWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_FONTS, fonts.path());
        f.panel->Bind(wxEVT_RADIOBUTTON,
                      [this](wxCommandEvent& e) { events.emplace_back(e.GetId(), e.GetInt()); });
    }

    // Coordinates are those of the panel. A click needs both halves, and the queue is pumped after
    // each one, so the events list is up to date when this returns.
    void click(int x, int y)
    {
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent e = mouse(type, x, y);
            f.panel->ProcessWindowEvent(e);
            f.pump();
        }
    }
    static std::vector<bool> values(const std::vector<bcRadioButton*>& buttons)
    {
        std::vector<bool> out;
        for (bcRadioButton* b : buttons)
            out.push_back(b->GetValue());
        return out;
    }
    // Opaque pixels near the marker colour (key 2018, dark red by default) around the circle's centre.
    static int dotPixels(const wxImage& image)
    {
        int count = 0;
        // Scans the 8 by 8 square from 5 to 12 around (9, 9), the middle of an 18 pixel circle.
        // The image must have an alpha channel and be at least 13 pixels wide and high.
        for (int y = 5; y < 13; ++y)
            for (int x = 5; x < 13; ++x)
                if (image.GetAlpha(x, y) > 200 && image.GetRed(x, y) > 90 && image.GetGreen(x, y) < 40)
                    ++count;
        return count;
    }

    // Members are destroyed in reverse order: the host goes before the font folder, and the scope
    // goes last.
    DirHelper::Scope scope;
    TempDir fonts;
    HostFixture f;
    std::vector<std::pair<int, int>> events; // id, value
};

using Events = std::vector<std::pair<int, int>>;
using Values = std::vector<bool>;

TEST_F(RadioButtonWidget, AClickSelectsOneButtonOfItsGroup)
{
    std::vector<bcRadioButton*> group;
    // The buttons start at y 0, 20 and 40 and are 18 high, so y = 20 * i + 9 hits the middle of
    // button i, whose id is 10 + i.
    for (int i = 0; i < 3; ++i)
        group.push_back(
            new bcRadioButton(f.panel, 10 + i, "Choice", 1, wxPoint(0, 20 * i), wxSize(80, 18), 0));
    auto* other = new bcRadioButton(f.panel, 20, "Other group", 2, wxPoint(100, 0), wxSize(80, 18), 0);
    BitmapCanvasParentBase elsewhere;
    // Same group number and same position as the first button, so only the host tells the two
    // apart.
    auto* remote = new bcRadioButton(&elsewhere, 30, "Other host", 1, wxPoint(0, 0), wxSize(80, 18), 0);
    other->SetValue(true);
    remote->SetValue(true);
    group[0]->SetValue(true);
    f.pump();
    EXPECT_TRUE(events.empty()) << "SetValue posts nothing";

    struct Step
    {
        int clicked;
        Values after;
        Events posted;
    };
    // Each row starts from the selection the row before it left. The first one clicks at y = 20 *
    // 2 + 9 = 49, which takes the selection from button 0 to button 2 and reports id 12 with value
    // 1.
    const Step steps[] = {
        {2, {false, false, true}, {{12, 1}}},
        {1, {false, true, false}, {{11, 1}}},
        // The selected button without the toggle style stays selected and still reports.
        {1, {false, true, false}, {{11, 1}}},
        {0, {true, false, false}, {{10, 1}}},
    };
    for (const Step& s : steps)
    {
        events.clear();
        click(5, 20 * s.clicked + 9);
        EXPECT_EQ(values(group), s.after) << "click on " << s.clicked;
        EXPECT_EQ(events, s.posted) << "click on " << s.clicked;
        EXPECT_TRUE(other->GetValue()) << "another group is left alone";
        EXPECT_TRUE(remote->GetValue()) << "the same group number on another host is left alone";
    }

    // SetValue alone may leave two selected; the next click restores one.
    group[1]->SetValue(true);
    EXPECT_EQ(values(group), (Values{true, true, false}));
    // Button 2 is clicked while 0 and 1 are both selected, so the click has to clear more than one
    // button.
    click(5, 49);
    EXPECT_EQ(values(group), (Values{false, false, true}));

    // Yielding: a selected button gives way to another selected one of its group.
    group[0]->SetValue(true);
    group[0]->CheckGroupButtons(true);
    EXPECT_EQ(values(group), (Values{false, false, true}));
    group[2]->CheckGroupButtons(true);
    EXPECT_EQ(values(group), (Values{false, false, true})) << "no other selected: stays";

    // A group number given later takes part from then on.
    other->SetGroupId(1);
    // It has been selected since the start of the test. Clearing it first makes the click a real
    // change of selection; x = 105 falls on this button, which begins at x = 100.
    other->SetValue(false);
    click(105, 9);
    EXPECT_EQ(values(group), (Values{false, false, false}));
    EXPECT_TRUE(other->GetValue());
}

TEST_F(RadioButtonWidget, TheToggleStyleLetsAClickDeselect)
{
    auto* button = new bcRadioButton(f.panel, 7, "Toggle", 1, wxPoint(0, 0), wxSize(80, 18), BCRB_TOGGLE);
    click(5, 9);
    click(5, 9);
    EXPECT_FALSE(button->GetValue());
    EXPECT_EQ(events, (Events{{7, 1}, {7, 0}}));
    EXPECT_FALSE(button->Focusable());
}

TEST_F(RadioButtonWidget, SizesFollowTheHeightAndTheDotTakesTheMarkerColour)
{
    auto* plain = new bcRadioButton(f.panel, 1, "", 1, wxPoint(0, 0), wxDefaultSize, 0);
    // Without the fit style a default size becomes 100 by 18, although the circle alone would need
    // only 18 by 18.
    EXPECT_EQ(plain->GetRect(), wxRect(0, 0, 100, 18));
    EXPECT_EQ(plain->GetFitSize(), wxSize(18, 18));

    auto* fitted = new bcRadioButton(f.panel, 2, "", 1, wxPoint(0, 30), wxDefaultSize, BCRB_FITSIZE);
    EXPECT_EQ(fitted->GetRect(), wxRect(0, 30, 18, 18));
    EXPECT_EQ(fitted->GetImage()->GetSize(), wxSize(18, 18));

    auto* labelled = new bcRadioButton(f.panel, 3, "Server", 1, wxPoint(0, 60), wxDefaultSize, BCRB_FITSIZE);
    const wxRect r = labelled->GetRect();
    EXPECT_GT(r.width, 18 + 6 + 20);
    EXPECT_EQ(r.height, 18) << "a label lower than the circle keeps the height";

    EXPECT_EQ(dotPixels(*plain->GetImage()), 0);
    plain->SetValue(true);
    EXPECT_GT(dotPixels(*plain->GetImage()), 6);
    // A blue dot has too little red for dotPixels, so the count falls to 0 although the dot is
    // still drawn; the blue value at the centre proves that it is.
    plain->SetProperty(2018, wxColour(0, 0, 220), true);
    EXPECT_EQ(dotPixels(*plain->GetImage()), 0);
    EXPECT_GT(plain->GetImage()->GetBlue(9, 9), 120);
}

TEST_F(RadioButtonWidget, AMissingFontKeepsTheLastImage)
{
    auto* button = new bcRadioButton(f.panel, 1, "x", 1, wxPoint(0, 0), wxDefaultSize, 0);
    const wxImage* before = button->GetImage();
    ASSERT_NE(before, nullptr);
    // The new font name alone is not the trigger here: the SetValue that follows asks for a new
    // look, which cannot be drawn, so the earlier image object stays.
    button->SetProperty(2009, "no-such-font.ttf", false);
    button->SetValue(true);
    EXPECT_EQ(button->GetImage(), before);
    EXPECT_EQ(button->GetFitSize(), wxDefaultSize);

    // Below one pixel nothing is drawn either.
    auto* flat = new bcRadioButton(f.panel, 2, "", 1, wxPoint(0, 40), wxSize(30, 0), 0);
    EXPECT_EQ(flat->GetImage(), nullptr);
}

} // namespace
