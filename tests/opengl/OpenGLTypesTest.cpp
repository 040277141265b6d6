// The OpenGL value types without a context: colour clamping and blending, positions through a matrix, and
// the owning vertex list.
#include "opengl/OpenGLTypes.h"
#include "opengl/OpenGLDrawer.h"

#include <gtest/gtest.h>

namespace {

// Compares with gtest's float tolerance, a few units in the last place, because values such as 51
// / 255 have no exact float. Callers that loop over a table add a trace, since a failure is
// reported at these lines.
void expectColour(const ogl_color& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.red, r);
    EXPECT_FLOAT_EQ(c.green, g);
    EXPECT_FLOAT_EQ(c.blue, b);
    EXPECT_FLOAT_EQ(c.alpha, a);
}

TEST(OpenGLTypes, ColoursAreClampedAndConvertedFromBytes)
{
    expectColour(ogl_color(), 0, 0, 0, 1);
    expectColour(ogl_color(2, -1, 0.5f, 1), 1, 0, 0.5f, 1);
    // Bytes are divided by 255, alpha included: 51 / 255 = 0.2 and 102 / 255 = 0.4.
    expectColour(ogl_color(wxColour(255, 0, 51, 102)), 1, 0, 0.2f, 0.4f);
    // A colour without data reads as opaque black.
    expectColour(ogl_color(wxNullColour), 0, 0, 0, 1);
    const wxColour back = OpenGLDrawer::convertToWxColor(ogl_color(0.999f, 0.5f, 0, 1));
    // The way back cuts off instead of rounding: 0.999 * 255 = 254.7 gives 254, and 127.5 gives
    // 127.
    EXPECT_EQ(back, wxColour(254, 127, 0, 255));
}

TEST(OpenGLTypes, AGradientOutsideZeroToOneIsTheColourItself)
{
    const ogl_color from(0, 0.5f, 1, 1), to(1, 1, 0, 0);
    struct Case
    {
        double t;
        float r, g, b, a;
    };
    // Halfway, green is (0.5 + 1) / 2 = 0.75. At 1.5 and -0.1 the result is the starting colour,
    // not the nearer end.
    for (const Case& c : {Case{0, 0, 0.5f, 1, 1}, Case{1, 1, 1, 0, 0}, Case{0.5, 0.5f, 0.75f, 0.5f, 0.5f},
                          Case{1.5, 0, 0.5f, 1, 1}, Case{-0.1, 0, 0.5f, 1, 1}})
    {
        SCOPED_TRACE(c.t);
        expectColour(from.gradient(to, c.t), c.r, c.g, c.b, c.a);
    }
}

TEST(OpenGLTypes, OnlyAThreeByThreeMatrixTurnsAPosition)
{
    QuorMatrix<double> identity(3, 3, 0.0);
    for (unsigned i = 0; i < 3; ++i)
        identity.set(i, i, 1.0);
    ogl_position p = identity * ogl_position(1, 2, 3, 5);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.z, 3);
    // The w of 5 is not carried through the product, which sets it to 1.
    EXPECT_EQ(p.w, 1);

    QuorMatrix<double> turn(3, 3, 0.0);
    // (x, y, z) -> (-y, x, 2z)
    turn.set(0, 1, -1.0);
    turn.set(1, 0, 1.0);
    turn.set(2, 2, 2.0);
    p = turn * ogl_position(1, 2, 3, 1);
    EXPECT_EQ(p.x, -2);
    EXPECT_EQ(p.y, 1);
    EXPECT_EQ(p.z, 6);

    // A matrix of ones would give sums other than zero, so the origin shows that the size was
    // refused.
    p = QuorMatrix<double>(4, 4, 1.0) * ogl_position(1, 2, 3, 1);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(p.w, 1);

    // Scaling leaves w, an array of three sets it to 1.
    ogl_position scaled = ogl_position(1, 2, 3, 7) * 2;
    EXPECT_EQ(scaled.z, 6);
    EXPECT_EQ(scaled.w, 7);
    const float xyz[3] = {4, 5, 6};
    scaled = xyz;
    EXPECT_EQ(scaled.x, 4);
    EXPECT_EQ(scaled.w, 1);
}

TEST(OpenGLTypes, TheVertexListOwnsCopiesAndFindsThemByAddress)
{
    ogl_vertices list;
    // The second argument is the number of copies: two here, none in the next line. With the
    // insertion the x values read 1, 2, 1.
    list.Add(ogl_position(1, 0, 0), 2);
    list.Add(ogl_position(9, 9, 9), 0);
    list.Insert(ogl_position(2, 0, 0), 1);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list[1].x, 2);
    EXPECT_EQ(list.Index(list[2]), 2);
    EXPECT_EQ(list.Index(list[0], true), 0);
    const ogl_position equal(1, 0, 0);
    // Equal coordinates are not enough, as the search compares addresses.
    EXPECT_EQ(list.Index(equal), -1);

    // Copies the elements too, so changing one list leaves the other alone.
    ogl_vertices copy(list);
    copy[0].x = 5;
    EXPECT_EQ(list[0].x, 1);
    EXPECT_EQ(list.Index(copy[0]), -1);

    // An index past the end removes nothing, and a count that is too large, below, stops at the
    // end of the list.
    list.RemoveAt(7);
    EXPECT_EQ(list.GetCount(), 3u);
    list.RemoveAt(1, 5);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list[0].x, 1);
}

} // namespace
