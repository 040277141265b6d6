// The bubble status bar drawn onto a memory DC: where left and right bubbles go, bubbles found by name,
// unknown states, the default look and a bubble too low for text.
#include "controls/BubbleStatusBar.h"

#include "drawing/wxAgg.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace {
// A bubble of exactly `width` pixels: its text is chosen by measuring.
void setWidth(StatusBubble* bubble, int width)
{
    bubble->Draw();
    bubble->m_width = width;
}

wxImage paint(BubbleStatusBar& bar, int width = 200, int height = 20)
{
    wxBitmap target(width, height, 24);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    bar.DrawStatusBar(dc);
    dc.SelectObject(wxNullBitmap);
    return target.ConvertToImage();
}
} // namespace

TEST(BubbleStatusBarTest, BubblesRunFromTheirSideInTheOrderTheyWereAdded)
{
    const struct
    {
        const char* name;
        int align;
        std::vector<int> expectedX;
    } cases[] = {{"right", wxALIGN_RIGHT, {178, 146}}, {"left", wxALIGN_LEFT, {1, 23}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BubbleStatusBar bar;
        bar.m_rect = wxRect(0, 0, 200, 18);
        StatusBubble* a = bar.AddBubble("A", c.align, BubbleStateDescHash());
        bar.AddBubble("never drawn", c.align, BubbleStateDescHash());
        StatusBubble* b = bar.AddBubble("B", c.align, BubbleStateDescHash());
        EXPECT_EQ(16, a->m_height);
        setWidth(a, 20);
        setWidth(b, 30);
        paint(bar);
        EXPECT_EQ(c.expectedX[0], bar.GetBubbleRect("A").x);
        EXPECT_EQ(c.expectedX[1], bar.GetBubbleRect("B").x) << "a bubble never drawn takes no room";
        EXPECT_EQ(1, bar.GetBubbleRect("B").y);
        EXPECT_TRUE(bar.GetBubbleRect("never drawn").IsEmpty());
    }
}

TEST(BubbleStatusBarTest, NamesStatesAndRemoval)
{
    BubbleStatusBar bar;
    bar.m_rect = wxRect(0, 0, 200, 18);
    BubbleStateDescHash states;
    states["red"] = BubbleStateDesc(*wxWHITE, wxColour(255, 0, 0), wxColour(255, 0, 0), 1.0, 2.0);
    StatusBubble* first = bar.AddBubble("twin", wxALIGN_LEFT, states);
    StatusBubble* second = bar.AddBubble("twin", wxALIGN_LEFT, states);
    EXPECT_TRUE(bar.SetBubbleText("twin", "one"));
    EXPECT_EQ("one", first->m_text);
    EXPECT_EQ("", second->m_text) << "only the first of a name is reached";

    EXPECT_TRUE(bar.SetBubbleStateAndText("twin", "green", "two")) << "the bubble exists";
    EXPECT_EQ("one", first->m_text);
    EXPECT_EQ("", first->m_state);
    EXPECT_FALSE(first->SetState("green", true));
    EXPECT_TRUE(bar.SetBubbleStateAndText("twin", "red", "two"));
    EXPECT_EQ("red", bar.GetBubbleState("twin"));
    EXPECT_FALSE(bar.SetBubbleText("none", "x"));
    EXPECT_FALSE(bar.SetBubbleState("none", "red"));

    // An empty text gives a bubble of three paddings: 6 pixels for the default outline.
    StatusBubble* inserted = bar.InsertBubble(0, "first", wxALIGN_LEFT, BubbleStateDescHash());
    EXPECT_EQ(6, inserted->Draw());
    EXPECT_EQ(inserted, bar.m_bubbles[0].get());
    EXPECT_FALSE(bar.RemoveBubble(3u));
    EXPECT_TRUE(bar.RemoveBubble(0u));
    EXPECT_TRUE(bar.RemoveBubble("twin"));
    EXPECT_EQ(second, bar.FindBubble("twin"));
    EXPECT_FALSE(bar.RemoveBubble("first"));
}

TEST(BubbleStatusBarTest, TheDefaultLookAndABubbleTooLowForText)
{
    BubbleStatusBar bar;
    bar.m_rect = wxRect(0, 0, 200, 18);
    StatusBubble* plain = bar.AddBubble("plain", wxALIGN_LEFT, BubbleStateDescHash());
    plain->SetText("WWW", true);
    const wxImage shot = paint(bar);
    const wxRect at = bar.GetBubbleRect("plain");
    // A black outline around a transparent box: the white below shows inside.
    EXPECT_LT(shot.GetRed(at.x + at.width / 2, at.y), 100);
    EXPECT_GT(shot.GetRed(at.x + 1, at.y + at.height / 2 - 4), 200);

    for (int height : {0, 3, 4})
    {
        BubbleStatusBar low;
        low.m_rect = wxRect(0, 0, 200, height + 2);
        StatusBubble* bubble = low.AddBubble("b", wxALIGN_LEFT, BubbleStateDescHash());
        bubble->SetText("text", true);
        EXPECT_EQ(6, bubble->m_width) << height << ": no text in a bubble this low";
        paint(low);
    }
}
