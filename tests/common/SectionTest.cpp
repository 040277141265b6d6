// Segments: validity, point tests, crossings and clipping by a rectangle; integer index ranges.
#include "common/Section.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
wxSection seg(double x1, double y1, double x2, double y2)
{
    return wxSection(wxRealPointEx(x1, y1), wxRealPointEx(x2, y2));
}

// Ends are compared in order, P1 with the first pair and P2 with the second, so a segment with the
// right ends swapped round fails. Coordinates may be off by up to 1e-9, which leaves room for
// rounding in the clipping arithmetic.
void expectSegment(const wxSection& s, double x1, double y1, double x2, double y2, const char* what)
{
    EXPECT_TRUE(s.IsValid()) << what;
    EXPECT_NEAR(s.P1().x, x1, 1e-9) << what;
    EXPECT_NEAR(s.P1().y, y1, 1e-9) << what;
    EXPECT_NEAR(s.P2().x, x2, 1e-9) << what;
    EXPECT_NEAR(s.P2().y, y2, 1e-9) << what;
}
} // namespace

TEST(Section, LengthGradientAndValidity)
{
    const wxSection s = seg(0, 0, 3, 4);
    EXPECT_DOUBLE_EQ(s.GetDistance(), 5);
    EXPECT_DOUBLE_EQ(s.GetGradient(), 4.0 / 3.0);
    EXPECT_TRUE(s.IsValid());
    // The y comes from the whole line, not just the segment: x = 6 lies past the end at x = 3, and
    // 6 * 4/3 gives 8.
    EXPECT_DOUBLE_EQ(s.GetYByX(6), 8);
    EXPECT_FALSE(s.IsPerpendicular());

    // A segment whose ends coincide has length 0 and counts as invalid.
    EXPECT_FALSE(seg(1, 1, 1, 1).IsValid());
    EXPECT_EQ(seg(1, 1, 1, 1).GetDistance(), 0);
    EXPECT_FALSE(wxSection().IsValid());
    EXPECT_FALSE(wxDefaultSection.IsValid());
    EXPECT_EQ(wxDefaultSection.P1().x, -1);

    // Validity follows the present end points: moving P2 from (1, 1) to (1, 2) turns an invalid
    // segment into a valid vertical one.
    wxSection moved = seg(1, 1, 1, 1);
    moved.SetP2(wxRealPointEx(1, 2));
    EXPECT_TRUE(moved.IsValid());
    EXPECT_TRUE(moved.IsPerpendicular());

    // Equality forgives a shift of 0.0005 in a coordinate, but direction counts: the same two ends
    // in the other order make a different segment.
    EXPECT_TRUE(seg(0, 0, 1, 1) == seg(0.0005, 0, 1, 1));
    EXPECT_TRUE(seg(0, 0, 1, 1) != seg(1, 1, 0, 0));
    EXPECT_EQ(seg(1, 2, 3, 4.5).ToString(1), "P1.x=1.0, y=2.0, P2.x=3.0, y=4.5");
}

// End points belong to the segment, as (10, 10) shows. A point on the extended line but past the
// end, such as (10.5, 10.5), does not. The vertical cases matter on their own because such a line
// has no finite gradient to work with.
TEST(Section, ContainsPointsOnTheSegmentOnly)
{
    struct Case
    {
        wxSection s;
        wxRealPointEx p;
        bool inside;
    };
    const Case cases[] = {
        {seg(0, 0, 10, 10), {5, 5}, true},      {seg(0, 0, 10, 10), {10, 10}, true},
        {seg(0, 0, 10, 10), {5, 5.001}, false}, {seg(0, 0, 10, 10), {10.5, 10.5}, false},
        {seg(2, 0, 2, 10), {2, 5}, true},       {seg(2, 0, 2, 10), {2.0000001, 5}, false},
        {seg(2, 0, 2, 10), {2, 11}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.s.Contains(c.p), c.inside) << c.s.ToString(2) << " " << c.p.x << "," << c.p.y;
}

TEST(Section, IntersectClassifiesCrossings)
{
    struct Case
    {
        wxSection a, b;
        int result;
        double x, y;
    };
    // In the second case y = x meets y = 20 - x at (10, 10). That point ends the first segment but
    // lies outside the second, which starts at x = 20, so only the lines cross. The last two cases
    // swap a vertical and a horizontal segment, so both operand orders are covered.
    const Case cases[] = {
        {seg(0, 0, 10, 10), seg(0, 10, 10, 0), wxSection::SEGMENTS_CROSS, 5, 5},
        {seg(0, 0, 10, 10), seg(20, 0, 30, -10), wxSection::LINES_CROSS, 10, 10},
        {seg(0, 0, 10, 10), seg(0, 1, 10, 11), wxSection::PARALLEL, -7, -7},
        {seg(0, 0, 10, 10), seg(20, 20, 30, 30), wxSection::SAME_LINE, -7, -7},
        {seg(0, 0, 10, 0), seg(5, -5, 5, 5), wxSection::SEGMENTS_CROSS, 5, 0},
        {seg(5, -5, 5, 5), seg(0, 0, 10, 0), wxSection::SEGMENTS_CROSS, 5, 0},
    };
    for (const Case& c : cases)
    {
        // The point starts at a marker value. PARALLEL and SAME_LINE must leave it untouched,
        // which is why their rows expect -7, -7.
        wxRealPointEx point(-7, -7);
        EXPECT_EQ(c.a.Intersect(c.b, point), c.result) << c.a.ToString(1) << " x " << c.b.ToString(1);
        EXPECT_NEAR(point.x, c.x, 1e-9);
        EXPECT_NEAR(point.y, c.y, 1e-9);
    }
    wxRealPointEx point;
    EXPECT_EQ(seg(0, 0, 0, 10).Intersect(seg(5, 0, 5, 10), point), wxSection::LINES_CROSS);
}

TEST(Section, RectangleClipsSegments)
{
    const wxRealRect r(0, 0, 10, 10);
    expectSegment(r.Intersect(seg(-5, 5, 15, 5)), 10, 5, 0, 5, "through both sides");
    // This case and the next clip the same stretch drawn in opposite directions, and both give
    // (10, 5) to (5, 5). The order of a clipped result's ends therefore does not follow the input;
    // a segment wholly inside keeps its own.
    expectSegment(r.Intersect(seg(5, 5, 15, 5)), 10, 5, 5, 5, "from inside");
    expectSegment(r.Intersect(seg(15, 5, 5, 5)), 10, 5, 5, 5, "from outside in");
    expectSegment(r.Intersect(seg(2, 2, 8, 8)), 2, 2, 8, 8, "inside");
    expectSegment(r.Intersect(seg(-5, 0, 15, 0)), 10, 0, 0, 0, "along the top edge");
    EXPECT_FALSE(r.Intersect(seg(20, 20, 30, 30)).IsValid());
    EXPECT_FALSE(r.Intersect(seg(-5, -5, 15, 15)).IsValid());
    EXPECT_FALSE(r.Intersect(seg(3, 3, 3, 3)).IsValid());
}

TEST(Section, IndexRanges)
{
    const Section s(3, 7);
    EXPECT_TRUE(s.isOk());
    // The length is end minus begin, 7 - 3 = 4, while isIn accepts both 3 and 7.
    EXPECT_EQ(s.getLen(), 4);
    EXPECT_TRUE(s.isIn(3));
    EXPECT_TRUE(s.isIn(7));
    EXPECT_FALSE(s.isIn(8));
    EXPECT_FALSE(s.isIn(2));
    EXPECT_EQ(s.toString(), "begin=3, end=7");
    // A usable range needs a begin of at least 0 and an end greater than begin.
    EXPECT_FALSE(Section(0, 0).isOk());
    EXPECT_FALSE(Section(5, 5).isOk());
    EXPECT_FALSE(Section(-1, 4).isOk());
    EXPECT_FALSE(Section().isOk());
    EXPECT_TRUE(Section() == DefaultSection);
    EXPECT_FALSE(Section(1, 2) == Section(1, 3));

    SectionArray spans;
    spans.Add(s, 3);
    spans.Insert(Section(0, 1), 0);
    EXPECT_EQ(spans.GetCount(), 4u);
    // Index looks for the element's address, not an equal value: spans[1] equals spans[2] but is
    // not the match, and s is not found although three copies of it are stored.
    EXPECT_EQ(spans.Index(spans[2]), 2);
    EXPECT_EQ(spans.Index(s), wxNOT_FOUND);
    spans.RemoveAt(1, 2);
    EXPECT_EQ(spans.GetCount(), 2u);
    EXPECT_TRUE(spans[0] == Section(0, 1));
    // Copying the array copies its elements, so changing the copy's end leaves the source at 7.
    SectionArray copy(spans);
    copy[1].end = 99;
    EXPECT_EQ(spans[1].end, 7);
}
