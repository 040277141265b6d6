// The pure layout rules: the saved window position, the perspective corrected for the loaded toolbars, the
// test of a perspective text and the sizes of a stored toolbar.
#include "config/LayoutRules.h"

#include <gtest/gtest.h>

namespace {
TEST(LayoutRules, FramePositionComesBackOntoTheDisplay)
{
    struct Case
    {
        wxPoint saved;
        wxSize size;
        wxPoint expected;
    };
    const wxSize display(1920, 1080);
    const Case cases[] = {
        {{2000, 10}, {500, 100}, {50, 10}},   {{1920, 10}, {500, 100}, {50, 10}},
        {{1919, 10}, {500, 100}, {1919, 10}}, {{-300, 10}, {500, 100}, {-300, 10}},
        {{-500, 10}, {500, 100}, {-500, 10}}, {{-600, 10}, {500, 100}, {50, 10}},
        {{10, 1080}, {500, 100}, {10, 50}},   {{10, -100}, {500, 100}, {10, -100}},
        {{10, -101}, {500, 100}, {10, 50}},   {{3000, -900}, {500, 100}, {50, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutRules::CorrectFramePosition(c.saved, c.size, display), c.expected)
            << c.saved.x << "," << c.saved.y;
}

TEST(LayoutRules, FirstStartTakesTheWholeWorkArea)
{
    struct Case
    {
        wxRect workArea;
        wxRect expected;
    };
    const Case cases[] = {
        {{0, 0, 1280, 1024}, {0, 0, 1280, 1024}},
        // a panel along the top or left: the window takes what is left
        {{0, 32, 1920, 1048}, {0, 32, 1920, 1048}},
        {{70, 0, 1850, 1080}, {70, 0, 1850, 1080}},
        // a tiny screen: no more than it has
        {{0, 0, 400, 20}, {0, 0, 400, 20}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutRules::FirstStartFrameRect(c.workArea), c.expected)
            << c.workArea.width << "x" << c.workArea.height;
}

TEST(LayoutRules, PerspectivePiecesOfLoadedToolbarsAreCorrected)
{
    const LayoutPaneFixes panes = {{"Main", {wxSize(300, 22), 1}}, {"Flags", {wxSize(64, 400), 4}}};
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // best size from the window, direction from the orientation, a position beyond the display 0
        {"name=Main;caption=Main;state=2108092;dir=4;layer=10;row=0;pos=5000;prop=0;bestw=-1;besth=-5;",
         "name=Main;caption=Main;state=2108092;dir=1;layer=10;row=0;pos=0;prop=0;bestw=300;besth=22;|"},
        // a position on the display stays
        {"name=Flags;dir=1;pos=1920;bestw=10;besth=10;", "name=Flags;dir=4;pos=1920;bestw=64;besth=400;|"},
        {"name=Flags;dir=1;pos=1921;", "name=Flags;dir=4;pos=0;|"},
        {"name=Flags;pos=99999999999999999999;", "name=Flags;pos=0;|"},
        // a piece of an unknown pane passes unchanged
        {"name=Other;dir=4;pos=5000;bestw=1;besth=1;", "name=Other;dir=4;pos=5000;bestw=1;besth=1;|"},
        // fields that do not have the stored form stay as they are
        {"name=Main;dir=12;bestw=;besth=3;", "name=Main;dir=12;bestw=;besth=3;|"},
        // header and dock sizes pass; empty pieces between separators are kept, a last empty one dropped
        {"layout2||dock_size(1,10,0)=24|", "layout2||dock_size(1,10,0)=24|"},
        {"", ""},
        {"name=Main", "name=Main|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutRules::CorrectPerspective(c.in, panes, 1920), c.out) << c.in;
}

TEST(LayoutRules, PaneNameIsTheFirstCompleteNameField)
{
    EXPECT_EQ(LayoutRules::PaneName("name=Main;caption=x;"), "Main");
    EXPECT_EQ(LayoutRules::PaneName("name=;name=Flags;"), "Flags");
    EXPECT_EQ(LayoutRules::PaneName("caption=a;name=Gauge Groups;"), "Gauge Groups");
    EXPECT_EQ(LayoutRules::PaneName("name=Main"), "");
    EXPECT_EQ(LayoutRules::PaneName("dock_size(1,10,0)=24"), "");
}

TEST(LayoutRules, OnlyAWellFormedPerspectiveIsSound)
{
    struct Case
    {
        const char* text;
        bool sound;
    };
    const Case cases[] = {
        {"layout2|name=Main;caption=Main;state=2108092;dir=1;layer=10;row=0;pos=0;prop=0;bestw=300;besth=22;"
         "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|dock_size(1,10,0)=24|",
         true},
        {"layout2|", true},
        {"layout2|name=a\\|b;caption=x\\;y;dir=1|", true},
        {"", false},
        {"layout1|name=Main;|", false},
        {"garbage", false},
        {"layout2|name=Main;dir=9|", false},
        {"layout2|name=Main;layer=-1|", false},
        {"layout2|name=Main;bestw=12abc|", false},
        {"layout2|name=Main;bestw=99999999999|", false},
        {"layout2|name=Main;colour=3|", false},
        {"layout2|caption=Main;dir=1|", false},
        {"layout2|dock_size(1,10)=24|", false},
        {"layout2|dock_size(1,10,0)=x|", false},
        {"layout2|dock_size(7,10,0)=24|", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutRules::IsSoundPerspective(c.text), c.sound) << c.text;
}

TEST(LayoutRules, ToolBarSizes)
{
    struct Case
    {
        bool horizontal;
        int flagSize, iconWidth, iconHeight;
        bool shown;
        wxSize image;
        int flag, control;
    };
    const Case cases[] = {
        {false, 60, 0, 0, true, {60, 10}, 60, -1}, {false, 24, 0, 0, true, {24, 1}, 24, -1},
        {false, 23, 0, 0, false, {23, 0}, 23, -1}, {false, 0, 0, 0, false, {0, -5}, 0, -1},
        {true, 0, -1, 16, true, {16, 17}, 20, 16}, {true, 0, 24, 20, true, {24, 17}, 20, 16},
        {true, 0, -1, 32, true, {32, 32}, 35, 31}, {true, 0, 0, 32, false, {0, 32}, 35, 31},
        {true, 0, -1, 0, false, {0, 17}, 20, 16},
    };
    for (const Case& c : cases)
    {
        LayoutRules::ToolBarSizes sizes;
        EXPECT_EQ(
            LayoutRules::ComputeToolBarSizes(c.horizontal, c.flagSize, c.iconWidth, c.iconHeight, sizes),
            c.shown)
            << c.flagSize << " " << c.iconWidth << " " << c.iconHeight;
        EXPECT_EQ(sizes.image, c.image);
        EXPECT_EQ(sizes.flagSize, c.flag);
        EXPECT_EQ(sizes.controlHeight, c.control);
    }
}
} // namespace
