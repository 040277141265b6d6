// The button widget on a real host panel: sizes, the press step with its events, toggling and groups,
// keys, and the look of each state (pixels and reference images).
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcButton.h"
#include "common/DirHelper.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/tglbtn.h>

using namespace canvastest;

namespace {

// Drives button widgets through a host panel and checks the sizes, states, images and command
// events that result. Mouse input enters at the panel and has to reach the button under the point,
// while key input goes straight to a button. Both command handlers are bound on the panel and
// append to one shared list of name and id pairs, so tests can compare what was posted and in what
// order. That list grows until a test clears it, so a later step that compares the whole list has
// to clear it first.
class ButtonWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        // Nothing here puts a font into this folder, so label sizes and reference images do not
        // depend on the fonts of the machine.
        DirHelper::SetPath(DH_FONTS, fonts.path());
        f.panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { events.emplace_back("click", e.GetId()); });
        f.panel->Bind(wxEVT_TOGGLEBUTTON,
                      [this](wxCommandEvent& e) { events.emplace_back("toggle", e.GetId()); });
    }

    // Coordinates are those of the panel, not of a button: (20, 15) falls 10 right and 5 down
    // inside a button placed at (10, 10).
    void send(wxEventType type, int x, int y)
    {
        wxMouseEvent e = mouse(type, x, y);
        f.panel->ProcessWindowEvent(e);
        f.pump();
    }
    void key(bcButton* button, wxEventType type, int code)
    {
        wxKeyEvent e(type);
        e.m_keyCode = code;
        button->ProcessEvent(e);
        f.pump();
    }
    // Mean grey of the face left of any content, in the middle row.
    static int faceGrey(const wxImage& image)
    {
        // A single pixel is sampled, four columns in from the right edge: for an 80 by 24 image
        // that is (76, 12). The image must be at least 4 pixels wide.
        const int y = image.GetHeight() / 2;
        return (image.GetRed(image.GetWidth() - 4, y) + image.GetGreen(image.GetWidth() - 4, y) +
                image.GetBlue(image.GetWidth() - 4, y)) /
               3;
    }

    // Members are destroyed in reverse order, so the host goes before the fonts folder and the
    // scope goes last.
    DirHelper::Scope scope;
    TempDir fonts;
    HostFixture f;
    std::vector<std::pair<std::string, int>> events;
};

using Events = std::vector<std::pair<std::string, int>>;

TEST_F(ButtonWidget, SizesFollowTheContentAndTheSizeStyles)
{
    auto* empty = new bcButton(f.panel, 1, "", wxPoint(0, 0), wxDefaultSize, BCB_FITSIZE);
    EXPECT_EQ(empty->GetSize().width, 8.0);
    EXPECT_EQ(empty->GetSize().height, 8.0);
    // The offset counts towards the fitted size even without text, 8 + 3 by 8 + 2, and the setter
    // resizes at once without a separate refresh.
    empty->SetTextOffset(3, 2);
    EXPECT_EQ(empty->GetSize().width, 11.0);
    EXPECT_EQ(empty->GetSize().height, 10.0);

    auto* plain = new bcButton(f.panel, 2, "OK", wxPoint(0, 30));
    EXPECT_EQ(plain->GetSize().width, 80.0) << "default size kept while the text fits";
    EXPECT_GE(plain->GetSize().height, 18.0);
    plain->SetLabel("A much longer label than fits");
    const double grown = plain->GetSize().width;
    EXPECT_GT(grown, 80.0);
    plain->SetLabel("OK");
    EXPECT_EQ(plain->GetSize().width, grown) << "never shrinks without the fit style";

    // 0x415 is 0x405 plus the bit 0x10; unlike the button before it, this one gets narrower again
    // when its label does.
    auto* fitted = new bcButton(f.panel, 3, "A much longer label", wxPoint(0, 60), wxDefaultSize, 0x415);
    const double wide = fitted->GetSize().width;
    fitted->SetLabel("OK");
    EXPECT_LT(fitted->GetSize().width, wide);

    auto* fixed = new bcButton(f.panel, 4, "A much longer label", wxPoint(0, 90), wxSize(30, 18),
                               0x405 | BCB_FIXED_SIZE);
    EXPECT_EQ(fixed->GetSize().width, 30.0);

    wxImage icon(16, 12);
    icon.SetRGB(wxRect(0, 0, 16, 12), 0, 128, 0);
    auto* image = new bcButton(f.panel, 5, icon, wxPoint(100, 0), wxDefaultSize, 0);
    EXPECT_TRUE(image->IsAutoSize());
    // Across, 5 + 16 + 5 gives 26; down, 4 + 12 + 5 gives 21.
    EXPECT_EQ(image->GetSize().width, 16 + 1 + 9.0);
    EXPECT_EQ(image->GetSize().height, 12 + 9.0);
    // The image sits 5 pixels from the left, right and bottom edges and 4 from the top.
    const wxImage& drawn = *image->GetImage();
    // Finds the first fully opaque pixel in the exact icon colour, row by row. The inner break
    // leaves only one loop, so the outer one stops on top being set; with no match both stay -1
    // and the checks fail.
    int left = -1, top = -1;
    for (int y = 0; y < drawn.GetHeight() && top < 0; ++y)
        for (int x = 0; x < drawn.GetWidth(); ++x)
            if (drawn.GetGreen(x, y) == 128 && drawn.GetRed(x, y) == 0 && drawn.GetAlpha(x, y) == 255)
            {
                left = x;
                top = y;
                break;
            }
    EXPECT_EQ(left, 5);
    EXPECT_EQ(top, 4);
    auto* both = new bcButton(f.panel, 6, "go", icon, wxPoint(100, 40), wxDefaultSize, 0);
    EXPECT_FALSE(both->IsAutoSize());
}

TEST_F(ButtonWidget, PushButtonsClickOnReleaseOverThemAndOnKeys)
{
    auto* button = new bcButton(f.panel, 77, "OK", wxPoint(10, 10));
    send(wxEVT_MOTION, 20, 15);
    send(wxEVT_LEFT_DOWN, 20, 15);
    // The state text is compared exactly, including the trailing space after the pressed name.
    EXPECT_EQ(button->GetState(), "BCB_PRESSED ");
    EXPECT_TRUE(events.empty());
    send(wxEVT_LEFT_UP, 20, 15);
    EXPECT_EQ(events, (Events{{"click", 77}}));
    EXPECT_EQ(button->GetState(), "BCB_NORMAL");

    // Pressed, dragged out and released outside: nothing, also after coming back.
    events.clear();
    send(wxEVT_LEFT_DOWN, 20, 15);
    send(wxEVT_MOTION, 300, 250);
    send(wxEVT_LEFT_UP, 300, 250);
    // Coming back with the button up must not revive the press, so the second release finds
    // nothing to complete.
    send(wxEVT_MOTION, 20, 15);
    send(wxEVT_LEFT_UP, 20, 15);
    EXPECT_TRUE(events.empty());

    struct KeyCase
    {
        int code;
        bool activates;
    };
    for (const KeyCase c : {KeyCase{WXK_RETURN, true}, KeyCase{WXK_SPACE, true},
                            KeyCase{WXK_NUMPAD_ENTER, true}, KeyCase{'a', false}, KeyCase{WXK_TAB, false}})
    {
        events.clear();
        // Down and up are both sent before counting, so this fixes one click per keystroke but not
        // which half causes it.
        key(button, wxEVT_KEY_DOWN, c.code);
        key(button, wxEVT_KEY_UP, c.code);
        EXPECT_EQ(events.size(), c.activates ? 1u : 0u) << c.code;
    }
}

TEST_F(ButtonWidget, ToggleGroupsActLikeRadioButtonsThatMayAllBeOff)
{
    auto* a = new bcButton(f.panel, 1, "a", wxPoint(0, 0), wxSize(40, 20), 0x405 | BCB_TOGGLE);
    auto* b = new bcButton(f.panel, 2, "b", wxPoint(50, 0), wxSize(40, 20), 0x405 | BCB_TOGGLE);
    auto* loose = new bcButton(f.panel, 3, "c", wxPoint(100, 0), wxSize(40, 20), 0x405 | BCB_TOGGLE);
    // A second host with a member of the same group number shows that a group ends at its host.
    BitmapCanvasParentBase otherHost;
    auto* elsewhere = new bcButton(&otherHost, 4, "d", wxPoint(0, 0), wxSize(40, 20), 0x405 | BCB_TOGGLE);
    a->SetGroupId(5);
    b->SetGroupId(5);
    elsewhere->SetGroupId(5);
    // Neither of these two calls may post an event, as the full list compared below holds just the
    // two mouse toggles.
    elsewhere->SetToggleValue(true, false);
    loose->SetToggleValue(true, true);

    send(wxEVT_LEFT_DOWN, 10, 10);
    send(wxEVT_LEFT_UP, 10, 10);
    EXPECT_TRUE(a->GetToggleValue());
    // A toggled button keeps the pressed bit after the mouse is released.
    EXPECT_EQ(a->GetState(), "BCB_PRESSED BCB_TOGGLED");
    send(wxEVT_LEFT_DOWN, 60, 10);
    send(wxEVT_LEFT_UP, 60, 10);
    EXPECT_FALSE(a->GetToggleValue());
    EXPECT_TRUE(b->GetToggleValue());
    EXPECT_TRUE(loose->GetToggleValue()) << "no group: untouched";
    EXPECT_TRUE(elsewhere->GetToggleValue()) << "another host: untouched";
    EXPECT_EQ(events, (Events{{"toggle", 1}, {"toggle", 2}})) << "the member turned off posts nothing";

    events.clear();
    // No release is sent: toggle buttons change on the press, whereas push buttons wait for the
    // release. Switching off reports a click, not a toggle.
    send(wxEVT_LEFT_DOWN, 60, 10);
    EXPECT_FALSE(b->GetToggleValue()) << "pressing the toggled member leaves none on";
    EXPECT_EQ(events, (Events{{"click", 2}}));

    a->SetToggleValue(true, false);
    b->SetToggleValue(true, false);
    EXPECT_TRUE(a->GetToggleValue() && b->GetToggleValue()) << "without the group walk both stay on";

    // Made without the toggle style, so setting a toggle value has no effect.
    auto* push = new bcButton(f.panel, 9, "p", wxPoint(0, 100));
    push->SetToggleValue(true, true);
    EXPECT_FALSE(push->GetToggleValue());
}

TEST_F(ButtonWidget, PressedFaceTakesTheTextColourAndStatesMatchTheirReferences)
{
    auto* button = new bcButton(f.panel, 1, "Press", wxPoint(10, 10), wxSize(80, 24), 0x405 | BCB_HOVER);
    ASSERT_NE(button->GetImage(), nullptr);
    const wxImage normal = *button->GetImage();
    EXPECT_GT(faceGrey(normal), 140) << "light face";
    EXPECT_TRUE(golden::MatchesGolden(normal, "button_normal", {8, 40}));

    send(wxEVT_MOTION, 20, 20);
    EXPECT_EQ(button->GetState(), "BCB_HIGHLIGHTED ");
    EXPECT_TRUE(golden::MatchesGolden(*button->GetImage(), "button_hovered", {8, 40}));

    send(wxEVT_LEFT_DOWN, 20, 20);
    const wxImage pressed = *button->GetImage();
    // The limits leave a gap, above 140 at rest and below 110 pressed, so a face that does not
    // change cannot pass both.
    EXPECT_LT(faceGrey(pressed), 110) << "face in key 2002 (black) while pressed";
    EXPECT_TRUE(golden::MatchesGolden(pressed, "button_pressed", {8, 40}));
    send(wxEVT_LEFT_UP, 20, 20);

    button->SetProperty(2002, wxColour(0, 0, 200), false);
    send(wxEVT_LEFT_DOWN, 20, 20);
    const wxImage blue = *button->GetImage();
    // The same spot that faceGrey samples, but read by channel, since a mean would hide the hue.
    const int y = blue.GetHeight() / 2, x = blue.GetWidth() - 4;
    EXPECT_GT(blue.GetBlue(x, y), blue.GetRed(x, y) + 60) << "the pressed face follows key 2002";
    send(wxEVT_LEFT_UP, 20, 20);
    button->SetProperty(2002, wxColour(0, 0, 0), false);

    // The pointer was last sent to (20, 20), still over the button, so the hover bit goes without
    // any mouse move.
    button->Enable(false);
    EXPECT_EQ(button->GetState(), "BCB_NORMAL") << "disabling drops the hover bit";
    ASSERT_NE(button->GetBitmap(false), nullptr);
    const wxImage disabled = button->GetBitmap(false)->ConvertToImage();
    EXPECT_NEAR(faceGrey(disabled), 240, 6);
    EXPECT_TRUE(golden::MatchesGolden(disabled, "button_disabled", {8, 40}));
}

TEST_F(ButtonWidget, FlatButtonsDrawNoFaceUntilHoveredAndEmptyCanvasesKeepTheLook)
{
    auto* flat = new bcButton(f.panel, 1, "", wxPoint(10, 10), wxSize(30, 20), BCB_FLAT | BCB_HOVER);
    const wxImage idle = *flat->GetImage();
    // (15, 10) is the middle of the 30 by 20 button, which has no label to cover it.
    EXPECT_EQ(idle.GetAlpha(15, 10), 0) << "no face while no state bit is set";
    send(wxEVT_MOTION, 20, 20);
    EXPECT_GT(flat->GetImage()->GetAlpha(15, 10), 200);

    auto* fixed = new bcButton(f.panel, 2, "x", wxPoint(100, 100), wxSize(30, 20), 0x405 | BCB_FIXED_SIZE);
    const wxImage* before = fixed->GetImage();
    // Half a pixel of width leaves no whole column to draw. The forced refresh must then keep the
    // earlier image, which is checked by pointer, so an equal copy would fail.
    fixed->SetSize(0.5, 20);
    fixed->Refresh(true);
    EXPECT_EQ(fixed->GetImage(), before);
}

} // namespace
