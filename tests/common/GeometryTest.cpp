// Geometry value types: tolerance rules, rectangle operations, integer boxes, subtraction and text forms.
#include "common/Geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {
// A brace-friendly set of expected numbers. It has no tolerance, so tests that care about the
// tolerance check it with a separate GetTolerance() line.
struct R
{
    double x, y, w, h;
};

// Exact comparison of the four numbers; the types' own equality is tested separately.
void expectRect(const wxRealRect& r, const R& e, const char* what = "")
{
    // EXPECT_DOUBLE_EQ accepts a few units in the last place, so rounding left over from a scale
    // by 1.1 passes, while a shift as small as the default tolerance of 0.001 still fails.
    EXPECT_DOUBLE_EQ(r.x, e.x) << what;
    EXPECT_DOUBLE_EQ(r.y, e.y) << what;
    EXPECT_DOUBLE_EQ(r.width, e.w) << what;
    EXPECT_DOUBLE_EQ(r.height, e.h) << what;
}

// Turns the array into nested vectors so that one EXPECT_EQ checks the number, the order and the
// values of the cells together. The vectors compare with plain ==, and the tolerance of the
// rectangles is dropped on the way.
std::vector<std::vector<double>> cellsOf(const wxRealRectArray& rects)
{
    std::vector<std::vector<double>> cells;
    for (size_t i = 0; i < rects.GetCount(); ++i)
        cells.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
    return cells;
}

wxRealRectArray listOf(std::initializer_list<wxRealRect> rects)
{
    wxRealRectArray list;
    for (const wxRealRect& r : rects)
        list.Add(r);
    return list;
}
} // namespace

// The default and the null rectangle differ in position: -1, -1 against 0, 0, both with zero size.
// The integer types wxPointEx and wxSizeEx start at 0 instead, and a size made from a point takes
// x as width and y as height.
TEST(Geometry, DefaultsAndConstants)
{
    expectRect(wxRealRect(), {-1, -1, 0, 0});
    expectRect(wxDefaultRealRect, {-1, -1, 0, 0});
    expectRect(wxNullRealRect, {0, 0, 0, 0});
    EXPECT_EQ(wxDefaultRect, wxRect(-1, -1, 0, 0));
    EXPECT_EQ(wxRealSize().width, -1);
    EXPECT_EQ(wxDefaultRealSize.height, -1);
    EXPECT_EQ(wxDefaultRealPointEx.x, -1);
    EXPECT_EQ(wxDefaultRealPointEx.GetTolerance(), 0.001);
    EXPECT_EQ(wxPointEx(), wxPoint(0, 0));
    EXPECT_EQ(wxSizeEx(), wxSize(0, 0));
    EXPECT_EQ(wxSizeEx(wxPoint(3, 4)), wxSize(3, 4));
}

TEST(Geometry, ToleranceDecidesEqualityFromTheLeftOperand)
{
    // The limit is strict: a difference of 0.0009 is below the default 0.001 and counts as equal,
    // a difference of 0.001 does not.
    EXPECT_TRUE(wxRealRect(0, 0, 10, 10) == wxRealRect(0.0009, 0, 10, 10));
    EXPECT_TRUE(wxRealRect(0, 0, 10, 10) != wxRealRect(0.001, 0, 10, 10));
    const wxRealRect loose(0, 0, 10, 10, 1);
    const wxRealRect tight(0.5, 0, 10, 10);
    // x differs by 0.5. The left operand's tolerance of 1 covers that, but with the operands
    // swapped the default 0.001 applies, so == is not symmetric here.
    EXPECT_TRUE(loose == tight);
    EXPECT_FALSE(tight == loose);

    // A negative tolerance is replaced by the default, while zero is kept. With zero the strict
    // test 0 < 0 fails, so such a rectangle is not even equal to itself.
    EXPECT_EQ(wxRealRect(0, 0, 1, 1, -5).GetTolerance(), 0.001);
    const wxRealRect exact(0, 0, 1, 1, 0);
    EXPECT_EQ(exact.GetTolerance(), 0);
    EXPECT_FALSE(exact == exact);
    EXPECT_TRUE(exact != exact);

    wxRealRect fromInt(wxRect(1, 2, 3, 4));
    EXPECT_EQ(fromInt.GetTolerance(), 0.001);
    wxRealRect assigned(0, 0, 1, 1, 0.5);
    // Assigning an integer rectangle replaces the tolerance as well as the numbers, so the earlier
    // 0.5 is gone. Copying a wxRealRect, in contrast, carries its tolerance along.
    assigned = wxRect(1, 2, 3, 4);
    EXPECT_EQ(assigned.GetTolerance(), 0.001);
    wxRealRect copy(0, 0, 1, 1, 0.5);
    EXPECT_EQ(wxRealRect(copy).GetTolerance(), 0.5);

    wxRealSize size;
    size.Init(2, 3, 0.25);
    // Both sides differ by 0.2, which is inside the left operand's 0.25 but outside the default
    // used when the order is reversed. A sum likewise inherits the tolerance of its left operand.
    EXPECT_TRUE(size == wxRealSize(2.2, 3.2));
    EXPECT_FALSE(wxRealSize(2.2, 3.2) == size);
    EXPECT_EQ((size + wxRealSize(1, 1)).GetTolerance(), 0.25);
    size = wxSize(4, 5);
    EXPECT_EQ(size.GetTolerance(), 0.001);
    EXPECT_EQ(size.width, 4);

    wxRealPointEx p(1, 1);
    p.SetTolerance(0.5);
    EXPECT_TRUE(p == wxRealPointEx(1.4, 0.6));
    EXPECT_TRUE(wxRealPointEx(1.4, 0.6) != p);
    // Arithmetic keeps the tolerance of the point on the left, here 0.5, whether the result is a
    // new point or p itself is changed by -=.
    const wxRealPointEx sum = p + wxRealPointEx(1, 2);
    EXPECT_EQ(sum.x, 2);
    EXPECT_EQ(sum.y, 3);
    EXPECT_EQ(sum.GetTolerance(), 0.5);
    EXPECT_EQ((p * 3).GetTolerance(), 0.5);
    EXPECT_EQ((p / 2).x, 0.5);
    p -= wxRealPointEx(1, 1);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.GetTolerance(), 0.5);
}

TEST(Geometry, FloorAndCeilSaturateOutsideTheIntRange)
{
    const wxRealPointEx p(1.5, -1.5);
    // Rounding follows the number line and not the distance from zero: -1.5 goes down to -2 with
    // Floor and up to -1 with Ceil.
    EXPECT_EQ(p.Floor(), wxPoint(1, -2));
    EXPECT_EQ(p.Ceil(), wxPoint(2, -1));
    // Converting a double outside the int range is undefined in C++, so the results are clamped to
    // INT_MAX and INT_MIN, and NaN becomes 0.
    EXPECT_EQ(wxRealPointEx(1e300, -1e300).Floor(), wxPoint(INT_MAX, INT_MIN));
    EXPECT_EQ(wxRealPointEx(std::nan(""), 2).Ceil(), wxPoint(0, 2));
    EXPECT_EQ(wxRealSize(2.1, 2.9).Ceil(), wxSize(3, 3));
    EXPECT_EQ(wxRealSize(2.1, 2.9).Floor(), wxSize(2, 2));
    // The left edge clamps to INT_MIN and the right edge, 1e12, lies beyond INT_MAX. Their
    // distance does not fit an int either, so the width has to saturate instead of wrapping to a
    // negative number.
    const wxRect huge = wxRealRect(-1e12, 0, 2e12, 1).GetOuterBox();
    EXPECT_EQ(huge.x, INT_MIN);
    EXPECT_EQ(huge.width, INT_MAX);
}

TEST(Geometry, ContainsIsClosedAndWidenedByTheTolerance)
{
    const wxRealRect r(0, 0, 10, 10);
    // The edges belong to the rectangle and reach 0.001 further out: 10.0005 is inside, 10.002 and
    // -0.002 are outside.
    const std::pair<wxRealPoint, bool> cases[] = {
        {{10, 10}, true},     {{0, 0}, true},       {{10.0005, 5}, true}, {{10.002, 5}, false},
        {{-0.002, 5}, false}, {{5, -0.0005}, true}, {{5, 10.002}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.Contains(c.first.x, c.first.y), c.second) << c.first.x << "," << c.first.y;
    // A negative width is not normalized first. x = 4.5 would lie between 4 and 5 after
    // Normalize(), and y = 6 is within 5 to 8, so the width alone decides the result.
    EXPECT_FALSE(wxRealRect(5, 5, -1, 3).Contains(4.5, 6));
}

TEST(Geometry, IntersectUnionAndCover)
{
    wxRealRect apart(0, 0, 10, 10);
    // On a non-const rectangle Intersect changes the object. The larger origin wins, giving 20,
    // 20, and the negative extent 10 - 20 is cut to 0.
    apart.Intersect(wxRealRect(20, 20, 5, 5));
    expectRect(apart, {20, 20, 0, 0});
    const wxRealRect base(0, 0, 10, 10);
    // Because base is const, the overload that returns a new rectangle is chosen: it starts at
    // max(0, 5) = 5 and ends at min(10, 15) = 10.
    expectRect(base.Intersect(wxRealRect(5, 5, 10, 10)), {5, 5, 5, 5});
    expectRect(base, {0, 0, 10, 10}, "the const form leaves the rectangle alone");

    // Touching edges do not intersect, and neither does an overlap of 0.0005, which is below the
    // tolerance. An overlap of 0.01 does.
    EXPECT_FALSE(base.Intersects(wxRealRect(10, 0, 5, 5)));
    EXPECT_FALSE(base.Intersects(wxRealRect(9.9995, 0, 5, 5)));
    EXPECT_TRUE(base.Intersects(wxRealRect(9.99, 0, 5, 5)));

    wxRealRect empty(1, 1, 0, 7);
    // A left side with zero width is replaced by the argument, tolerance included, although its
    // height is 7.
    empty.Union(wxRealRect(3, 4, 5, 6, 0.5));
    expectRect(empty, {3, 4, 5, 6});
    EXPECT_EQ(empty.GetTolerance(), 0.5);
    wxRealRect line(0, 0, 10, 10);
    // An argument with one zero extent still stretches the result, to 20 by 25. The one below with
    // both extents zero is ignored.
    line.Union(wxRealRect(20, 20, 0, 5));
    expectRect(line, {0, 0, 20, 25});
    wxRealRect dot(0, 0, 10, 10);
    dot.Union(wxRealRect(20, 20, 0, 0));
    expectRect(dot, {0, 0, 10, 10});

    // The operator + returns the default tolerance, while += changes the left operand and leaves
    // its 0.25 in place. The cover runs from -5 to 10, hence the width of 15.
    const wxRealRect wide(0, 0, 10, 10, 0.25);
    const wxRealRect sum = wide + wxRealRect(-5, 0, 2, 2);
    expectRect(sum, {-5, 0, 15, 10});
    EXPECT_EQ(sum.GetTolerance(), 0.001);
    wxRealRect grown(wide);
    grown += wxRealRect(-5, 0, 2, 2);
    expectRect(grown, {-5, 0, 15, 10});
    EXPECT_EQ(grown.GetTolerance(), 0.25);
}

TEST(Geometry, InflateNormalizeAndOffset)
{
    struct Case
    {
        double dx, dy;
        R expected;
    };
    // The amounts apply to both sides, so 2 turns a width of 10 into 14. Shrinking by 6 would give
    // -2; the rectangle collapses to its centre line at 5 with width 0 instead, and the other axis
    // is untouched.
    const Case inflations[] = {
        {-6, 0, {5, 0, 0, 10}},
        {-5, 0, {5, 0, 0, 10}},
        {2, 1, {-2, -1, 14, 12}},
        {0, -8, {0, 5, 10, 0}},
    };
    for (const Case& c : inflations)
    {
        wxRealRect r(0, 0, 10, 10);
        expectRect(r.Inflate(c.dx, c.dy), c.expected);
    }
    wxRealRect scaled(0, 0, 10, 20);
    // InflateRef takes factors: 1.1 of width 10 is 1 more, and that 1 is added on both sides,
    // giving x = -1 and width 12. The factor 1 leaves the height alone.
    expectRect(scaled.InflateRef(1.1, 1), {-1, 0, 12, 20});

    wxRealRect flipped(10, 10, -4, -6);
    flipped.Normalize();
    expectRect(flipped, {6, 4, 4, 6});

    wxRealRect moved(10, 20, 3, 4);
    // The offset is a share of the position, not of the size: 10 + 0.5 * 10 = 15 and 20 - 1 * 20 =
    // 0.
    expectRect(moved.OffsetRef(wxRealSize(0.5, -1)), {15, 0, 3, 4});
}

TEST(Geometry, SubPixelNormalizeAndIntegerBoxes)
{
    // The expected values are the origin rounded down, plus half the remainder of the argument
    // divided by 2; the size is rounded up. For 1 this gives 2 + 0.5, for 2 it gives 2. The 1.9
    // counts as 1, and -1 has remainder -1, giving 2 - 0.5.
    const std::pair<double, R> snaps[] = {
        {1, {2.5, 3.5, 5, 5}},  {2, {2, 3, 5, 5}},     {1.9, {2.5, 3.5, 5, 5}},
        {-1, {1.5, 2.5, 5, 5}}, {3, {2.5, 3.5, 5, 5}},
    };
    for (const auto& s : snaps)
    {
        wxRealRect r(2.7, 3.2, 4.1, 5.0);
        r.SubPixelNormalize(s.first);
        expectRect(r, s.second);
    }

    // The integer boxes count both end positions. Outer: from floor(0.5) = 0 to ceil(1.5) = 2
    // makes 3. Inner: from 1 to 1 makes 1. That is also why a width of 10 becomes 11.
    EXPECT_EQ(wxRealRect(0.5, 0.5, 1, 1).GetOuterBox(), wxRect(0, 0, 3, 3));
    EXPECT_EQ(wxRealRect(0.5, 0.5, 1, 1).GetInnerBox(), wxRect(1, 1, 1, 1));
    EXPECT_EQ(wxRealRect(0, 0, 10, 10).GetOuterBox(), wxRect(0, 0, 11, 11));
    wxRealRect box(0.5, 0.5, 1, 1, 0.5);
    // The in-place form resets the tolerance to the default, unlike the in-place += operator.
    box.MakeOuterBox();
    expectRect(box, {0, 0, 3, 3});
    EXPECT_EQ(box.GetTolerance(), 0.001);
    box = wxRealRect(0.5, 0.5, 1, 1);
    expectRect(box.MakeInnerBox(), {1, 1, 1, 1});
}

TEST(Geometry, SubtractReturnsTheUncoveredCellsInRowOrder)
{
    const wxRealRect square(0, 0, 30, 30);
    // The edges 0, 10, 20 and 30 on both axes form a grid of nine cells. The covered middle one is
    // dropped and the other eight come back unmerged, row by row.
    EXPECT_EQ(cellsOf(square.Subtract(listOf({wxRealRect(10, 10, 10, 10)}), true)),
              (std::vector<std::vector<double>>{{0, 0, 10, 10},
                                                {10, 0, 10, 10},
                                                {20, 0, 10, 10},
                                                {0, 10, 10, 10},
                                                {20, 10, 10, 10},
                                                {0, 20, 10, 10},
                                                {10, 20, 10, 10},
                                                {20, 20, 10, 10}}));

    const wxRealRect own(0, 0, 10, 10, 0.5);
    // Without an overlap the rectangle comes back whole, not cut at foreign edges, and with its
    // own tolerance.
    const wxRealRectArray untouched = own.Subtract(listOf({wxRealRect(20, 20, 5, 5)}), true);
    ASSERT_EQ(untouched.GetCount(), 1u);
    expectRect(untouched[0], {0, 0, 10, 10});
    EXPECT_EQ(untouched[0].GetTolerance(), 0.5);
    EXPECT_EQ(own.Subtract(wxRealRect(-1, -1, 12, 12)).GetCount(), 0u);
    EXPECT_EQ(own.Subtract(wxRealRect(0, 0, 10, 10)).GetCount(), 0u);

    // Only cells of this rectangle come back, also when the subtracted one reaches beyond it.
    EXPECT_EQ(cellsOf(wxRealRect(0, 0, 10, 10).Subtract(wxRealRect(5, 5, 10, 10))),
              (std::vector<std::vector<double>>{{0, 0, 5, 5}, {5, 0, 5, 5}, {0, 5, 5, 5}}));

    const wxRealRect half(0, 0, 5, 10);
    EXPECT_EQ(cellsOf(wxRealRect(0, 0, 10, 10).Subtract(listOf({half}), true)),
              (std::vector<std::vector<double>>{{5, 0, 5, 10}}));
    // The flag decides about cells without area. Both rectangles have edges at y = 0 and y = 10,
    // so the doubled edges form rows of height 0; passing true removes these, false returns them
    // too.
    EXPECT_EQ(cellsOf(wxRealRect(0, 0, 10, 10).Subtract(listOf({half}), false)),
              (std::vector<std::vector<double>>{{5, 0, 5, 0}, {5, 0, 5, 10}, {5, 10, 5, 0}}));
}

TEST(Geometry, TextForms)
{
    const wxRealRect r(1, 2, 3, 4);
    EXPECT_EQ(r.GetAsString(2), "x=1.00, y=2.00, w=3.00, h=4.00");
    EXPECT_EQ(r.GetAsString(0), "x=1, y=2, w=3, h=4");
    // The border form prints edges instead of sizes: bottom is 2 + 4 and right is 1 + 3. A
    // negative number of decimals, as below, acts like 0.
    EXPECT_EQ(r.GetAsStringBorders(1), "top=2.0, left=1.0, bottom=6.0, right=4.0");
    EXPECT_EQ(r.GetAsString(-3), "x=1, y=2, w=3, h=4");
}

TEST(Geometry, ClassInformationCreatesDefaults)
{
    const char* names[] = {"wxRealPointEx", "wxRealSize", "wxRealRect", "wxPointEx", "wxSizeEx"};
    for (const char* name : names)
    {
        // The class is looked up by its name at run time, so this fails if the class information
        // of a type is not registered under exactly that name. The caller owns the object and
        // deletes it.
        wxObject* object = wxCreateDynamicObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(wxString(object->GetClassInfo()->GetClassName()), name);
        EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxObject)));
        delete object;
    }
    wxObject* rect = wxCreateDynamicObject("wxRealRect");
    expectRect(*wxDynamicCast(rect, wxRealRect), {-1, -1, 0, 0});
    delete rect;

    double a = 1, b = 2;
    double* pa = &a;
    double* pb = &b;
    // The comparison takes pointers to pointers, as the sort functions of wxWidgets object arrays
    // do, which is why pa and pb exist.
    EXPECT_EQ(double_sort_func(&pa, &pb), -1);
    EXPECT_EQ(double_sort_func(&pb, &pa), 1);
    EXPECT_EQ(double_sort_func(&pa, &pa), 0);
}

TEST(Geometry, ValuesTravelInVariantsWithEveryField)
{
    wxVariant v;
    // With the variant on the left, << stores; with the value on the left, it reads back. The
    // tolerance differs from the default so that losing it on the way would show.
    v << wxRealRect(1, 2, 3, 4, 0.5);
    EXPECT_EQ(v.GetType(), "wxRealRect");
    wxRealRect rect;
    rect << v;
    expectRect(rect, {1, 2, 3, 4});
    EXPECT_EQ(rect.GetTolerance(), 0.5);

    wxRealSize size(5, 6, 0.25);
    // The same variant is reused for another type, so storing must replace the type name together
    // with the value.
    v << size;
    EXPECT_EQ(v.GetType(), "wxRealSize");
    wxRealSize sizeBack;
    sizeBack << v;
    EXPECT_EQ(sizeBack.width, 5);
    EXPECT_EQ(sizeBack.height, 6);
    EXPECT_EQ(sizeBack.GetTolerance(), 0.25);

    wxRealPointEx point(7, 8);
    point.SetTolerance(0.125);
    v << point;
    EXPECT_EQ(v.GetType(), "wxRealPointEx");
    wxRealPointEx pointBack;
    pointBack << v;
    EXPECT_EQ(pointBack.x, 7);
    EXPECT_EQ(pointBack.y, 8);
    EXPECT_EQ(pointBack.GetTolerance(), 0.125);

    v << wxPointEx(-3, 9);
    EXPECT_EQ(v.GetType(), "wxPointEx");
    wxPointEx intPoint;
    intPoint << v;
    EXPECT_EQ(intPoint, wxPoint(-3, 9));

    v << wxSizeEx(10, 11);
    EXPECT_EQ(v.GetType(), "wxSizeEx");
    wxSizeEx intSize;
    intSize << v;
    EXPECT_EQ(intSize, wxSize(10, 11));

    // The stored copy is independent of the value it was made from.
    wxRealRect source(0, 0, 1, 1);
    wxVariant held;
    held << source;
    source.x = 50;
    wxRealRect out;
    out << held;
    EXPECT_EQ(out.x, 0);
}
