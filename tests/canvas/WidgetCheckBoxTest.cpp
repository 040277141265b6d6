// The check box widget on a real host panel: fit sizes, toggling by mouse with its events, keys passing it
// by, the markers and the pressed look, a missing font, and reference images of both values.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcCheckBox.h"
#include "common/DirHelper.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

class CheckBoxWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        // An empty fonts folder: "arial.ttf" is the drawing layer's fixed substitute on every machine.
        DirHelper::SetPath(DH_FONTS, fonts.path());
        f.panel->Bind(wxEVT_CHECKBOX,
                      [this](wxCommandEvent& e) { events.emplace_back(e.GetId(), e.GetInt()); });
    }

    void send(wxEventType type, int x, int y)
    {
        wxMouseEvent e = mouse(type, x, y);
        f.panel->ProcessWindowEvent(e);
        f.pump();
    }
    void click(int x, int y)
    {
        send(wxEVT_LEFT_DOWN, x, y);
        send(wxEVT_LEFT_UP, x, y);
    }
    void key(int code)
    {
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP})
        {
            wxKeyEvent e(type);
            e.m_keyCode = code;
            f.panel->ProcessWindowEvent(e);
            f.pump();
        }
    }
    // How many opaque pixels inside the box are near the marker colour (key 2018, dark red by default).
    static int markerPixels(const wxImage& image)
    {
        int count = 0;
        for (int y = 4; y < 14 && y < image.GetHeight(); ++y)
            for (int x = 4; x < 14 && x < image.GetWidth(); ++x)
                if (image.GetAlpha(x, y) > 200 && image.GetRed(x, y) > 90 && image.GetGreen(x, y) < 40 &&
                    image.GetBlue(x, y) < 40)
                    ++count;
        return count;
    }
    static int grey(const wxImage& image, int x, int y)
    {
        return (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3;
    }

    DirHelper::Scope scope;
    TempDir fonts;
    HostFixture f;
    std::vector<std::pair<int, int>> events; // id, value
};

using Events = std::vector<std::pair<int, int>>;

TEST_F(CheckBoxWidget, FitSizeHoldsTheBoxAndTheLabel)
{
    auto* empty = new bcCheckBox(f.panel, 1, "", wxPoint(0, 0), wxDefaultSize, 0x101);
    EXPECT_EQ(empty->GetFitSize(), wxSize(19, 19));
    EXPECT_EQ(empty->GetRect(), wxRect(0, 0, 19, 19));
    EXPECT_EQ(empty->GetImage()->GetSize(), wxSize(19, 19));

    auto* fixed = new bcCheckBox(f.panel, 2, "Keep", wxPoint(0, 30), wxDefaultSize, 0x1);
    EXPECT_EQ(fixed->GetRect(), wxRect(0, 30, 100, 18)) << "without the fit style the default size stays";

    auto* labelled = new bcCheckBox(f.panel, 3, "Enable logging", wxPoint(0, 60), wxDefaultSize, 0x101);
    const wxSize fit = labelled->GetFitSize();
    EXPECT_GT(fit.x, 19 + 4 + 40);
    EXPECT_GE(fit.y, 15);
    EXPECT_LE(fit.y, 24);
    EXPECT_EQ(labelled->GetRect().GetSize(), fit);
    EXPECT_EQ(labelled->GetBoxRect(), wxNullRealRect);
    EXPECT_FALSE(labelled->Focusable());

    // The box side follows the widget height with style 0x200: height 30 gives a 25 + 7 square.
    auto* tall = new bcCheckBox(f.panel, 4, "", wxPoint(0, 100), wxSize(40, 30), 0x301);
    EXPECT_EQ(tall->GetRect().GetSize(), wxSize(32, 32));
}

TEST_F(CheckBoxWidget, ClicksToggleAndPostTheValueWhileKeysPassItBy)
{
    auto* box = new bcCheckBox(f.panel, 41, "Log", wxPoint(10, 10), wxDefaultSize, 0x101);
    send(wxEVT_LEFT_DOWN, 14, 14);
    EXPECT_TRUE(box->IsPressed());
    EXPECT_TRUE(events.empty());
    send(wxEVT_LEFT_UP, 14, 14);
    EXPECT_TRUE(box->GetValue());
    EXPECT_FALSE(box->IsPressed());
    click(14, 14);
    EXPECT_FALSE(box->GetValue());
    EXPECT_EQ(events, (Events{{41, 1}, {41, 0}}));

    // A release without a press on the box still toggles.
    events.clear();
    send(wxEVT_LEFT_DOWN, 300, 250);
    send(wxEVT_LEFT_UP, 14, 14);
    EXPECT_TRUE(box->GetValue());
    EXPECT_EQ(events, (Events{{41, 1}}));

    // A press on the box released elsewhere keeps the pressed look and the value.
    events.clear();
    send(wxEVT_LEFT_DOWN, 14, 14);
    send(wxEVT_LEFT_UP, 300, 250);
    EXPECT_TRUE(box->IsPressed());
    EXPECT_TRUE(box->GetValue());
    EXPECT_TRUE(events.empty());
    send(wxEVT_LEFT_UP, 14, 14);

    // The box never takes the keyboard focus, so Tab, space and Return change nothing.
    events.clear();
    for (int code : {int(WXK_TAB), int(WXK_SPACE), int(WXK_RETURN)})
        key(code);
    EXPECT_EQ(f.panel->GetFocusedWidget(), nullptr);
    EXPECT_TRUE(events.empty());

    // SetValue changes the value without an event; the same value does nothing.
    const bool was = box->GetValue();
    box->SetValue(!was);
    box->SetValue(!was);
    f.pump();
    EXPECT_EQ(box->GetValue(), !was);
    EXPECT_TRUE(events.empty());

    // An own event handler receives the event as well as the host.
    wxEvtHandler sink;
    int sunk = -1;
    sink.Bind(wxEVT_CHECKBOX, [&](wxCommandEvent& e) { sunk = e.GetInt(); });
    box->SetEventHandler(&sink);
    click(14, 14);
    EXPECT_EQ(sunk, box->GetValue() ? 1 : 0);
    EXPECT_EQ(events.size(), 1u);
    box->SetEventHandler(nullptr);
}

TEST_F(CheckBoxWidget, MarkersFollowTheirStyleBitsInTheMarkerColour)
{
    struct Case
    {
        long style;
        bool marker;
    };
    const Case cases[] = {{0x101, true}, {0x102, true},  {0x104, true},  {0x108, true},
                          {0x105, true}, {0x100, false}, {0x110, false}, {0x121, true}};
    int tickPixels = -1;
    for (const Case& c : cases)
    {
        auto* box = new bcCheckBox(f.panel, -1, "", wxPoint(0, 0), wxDefaultSize, c.style);
        EXPECT_EQ(markerPixels(*box->GetImage()), 0) << std::hex << c.style << ": unchecked";
        box->SetValue(true);
        const int pixels = markerPixels(*box->GetImage());
        if (c.marker)
            EXPECT_GT(pixels, 6) << std::hex << c.style;
        else
            EXPECT_EQ(pixels, 0) << std::hex << c.style;
        if (c.style == 0x101)
            tickPixels = pixels;
        if (c.style == 0x105)
            EXPECT_EQ(pixels, tickPixels) << "the tick wins over the cross";
    }

    // The custom marker is drawn at the given widget pixels.
    auto* custom = new bcCheckBox(f.panel, -1, "", wxPoint(0, 0), wxDefaultSize, 0x110);
    RealPointArray points;
    for (const wxRealPoint& p :
         {wxRealPoint(5, 5), wxRealPoint(13, 5), wxRealPoint(13, 13), wxRealPoint(5, 13)})
        points.Add(p);
    custom->SetCustomCheckPoints(points);
    custom->SetValue(true);
    EXPECT_GT(markerPixels(*custom->GetImage()), 40);

    // The marker takes key 2018 of the widget before the look profile's.
    auto* blue = new bcCheckBox(f.panel, -1, "", wxPoint(0, 0), wxDefaultSize, 0x102);
    blue->SetProperty(2018, wxColour(0, 0, 220), false);
    blue->SetValue(true);
    const wxImage& image = *blue->GetImage();
    EXPECT_GT(image.GetBlue(9, 9), 120);
    EXPECT_LT(image.GetRed(9, 9), 40);
}

TEST_F(CheckBoxWidget, FaceGradientFlipsWhileHeldAndTheValuesMatchTheirReferences)
{
    auto* box = new bcCheckBox(f.panel, 1, "Check", wxPoint(10, 10), wxDefaultSize, 0x101);
    const wxImage unchecked = *box->GetImage();
    EXPECT_TRUE(golden::MatchesGolden(unchecked, "checkbox_unchecked", {8, 40}));
    // At rest the face runs from dark at the top to the light start colour at the bottom.
    EXPECT_LT(grey(unchecked, 8, 5), grey(unchecked, 8, 13));

    send(wxEVT_LEFT_DOWN, 14, 14);
    const wxImage held = *box->GetImage();
    EXPECT_GT(grey(held, 8, 5), grey(held, 8, 13)) << "held: the gradient runs the other way";
    send(wxEVT_LEFT_UP, 14, 14);

    const wxImage checked = *box->GetImage();
    EXPECT_GT(markerPixels(checked), 6);
    EXPECT_TRUE(golden::MatchesGolden(checked, "checkbox_checked", {8, 40}));

    // The fit style follows a larger font on the next redraw; the old area is among the repainted.
    const wxRect small = box->GetRect();
    f.panel->refreshed.clear();
    box->SetProperty(2010, 20.0, true);
    EXPECT_GT(box->GetRect().width, small.width);
    EXPECT_GT(box->GetRect().height, small.height);
    ASSERT_FALSE(f.panel->refreshed.empty());
    EXPECT_TRUE(f.panel->refreshed.back().Contains(small));
    EXPECT_TRUE(f.panel->refreshed.back().Contains(box->GetRect()));
}

TEST_F(CheckBoxWidget, AMissingFontLeavesTheLastImage)
{
    auto* box = new bcCheckBox(f.panel, 1, "x", wxPoint(0, 0), wxDefaultSize, 0x1);
    box->SetProperty(2009, "no-such-font.ttf", false);
    const wxImage* before = box->GetImage();
    ASSERT_NE(before, nullptr);
    box->SetValue(true);
    EXPECT_EQ(box->GetImage(), before);
    EXPECT_EQ(box->GetFitSize(), wxDefaultSize);

    auto* fresh = new bcCheckBox(f.panel, 2, "", wxPoint(0, 40), wxSize(30, 18), 0x1);
    fresh->SetProperty(2009, "no-such-font.ttf", false);
    fresh->SetValue(true);
    EXPECT_EQ(markerPixels(*fresh->GetImage()), 0) << "the unchecked look stays";
}

} // namespace
