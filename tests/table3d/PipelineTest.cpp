// The software pipeline's maths without a window: matrix storage and products, the rotations, the affine
// inverse, the divisions with their near-zero rules and the default camera's projection.
#include "widgets/table3d/Basic3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double HalfPi = 1.5707963267948966;

void expectPoint(const Point4D& p, double x, double y, double z, double w)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
    EXPECT_NEAR(p.w, w, 1e-9);
}
} // namespace

TEST(Pipeline, MatrixStoresRowByRowAndTheIdentityIsNeutral)
{
    const Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(m[1][0], 5);
    EXPECT_EQ(m[3][2], 15);
    const Matrix product = Matrix() * m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(product[r][c], m[r][c]);
    // In A * B, A acts first on a row vector: translate then scale moves the point by the scaled offset.
    Matrix t, s;
    Basic3DMath::translate(&t, 1, 0, 0);
    Basic3DMath::scale(&s, 2, 2, 2);
    expectPoint(Basic3DMath::transform(Point4D(0, 0, 0, 1), t * s), 2, 0, 0, 1);
    Matrix acc = t;
    acc *= s;
    expectPoint(Basic3DMath::transform(Point4D(1, 1, 1, 1), acc), 4, 2, 2, 1);
}

TEST(Pipeline, RotationsTurnTheAxesTheRightWay)
{
    const struct
    {
        Matrix* (*rotate)(Matrix*, double);
        Point4D in;
        Point4D out;
    } cases[] = {{Basic3DMath::rotateY, {1, 0, 0, 1}, {0, 0, -1, 1}},
                 {Basic3DMath::rotateX, {0, 1, 0, 1}, {0, 0, 1, 1}},
                 {Basic3DMath::rotateZ, {1, 0, 0, 1}, {0, 1, 0, 1}}};
    for (const auto& c : cases)
    {
        Matrix m;
        Point4D p = c.in;
        Basic3DMath::transform(&p, c.rotate(&m, HalfPi));
        expectPoint(p, c.out.x, c.out.y, c.out.z, c.out.w);
    }
}

TEST(Pipeline, InverseOfATranslationAndOfASingularBlock)
{
    Matrix src;
    Basic3DMath::translate(&src, 1, 2, 3);
    Matrix dst(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    ASSERT_EQ(Basic3DMath::invert(&dst, &src), &dst);
    EXPECT_EQ(dst[3][0], -1);
    EXPECT_EQ(dst[3][1], -2);
    EXPECT_EQ(dst[3][2], -3);
    EXPECT_EQ(dst[3][3], 1);
    EXPECT_EQ(dst[0][0], 1);

    // A rotation and scale come back to the identity.
    Matrix r, k;
    Basic3DMath::rotateY(&r, 0.7);
    Basic3DMath::scale(&k, 2, 3, 4);
    Matrix a = r * k * src, inv;
    ASSERT_NE(Basic3DMath::invert(&inv, &a), nullptr);
    const Matrix back = a * inv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(back[i][j], i == j ? 1 : 0, 1e-12);

    Matrix singular;
    singular[1][0] = singular[1][1] = singular[1][2] = 0;
    Matrix kept(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    EXPECT_EQ(Basic3DMath::invert(&kept, &singular), nullptr);
    EXPECT_EQ(kept[0][0], 9);
    EXPECT_EQ(kept[3][3], 9);
}

TEST(Pipeline, DivisionsFollowTheirNearZeroRules)
{
    const struct
    {
        double w;
        Point4D out;
    } hom[] = {{2, {1, 2, 3, 1}}, {0.00005, {0, 0, 0, 0}}, {0.0001, {0, 0, 0, 0}}, {-2, {-1, -2, -3, 1}}};
    for (const auto& c : hom)
    {
        Point4D p(2, 4, 6, c.w);
        p.homDiv();
        expectPoint(p, c.out.x, c.out.y, c.out.z, c.out.w);
    }
    const Point3D zeroed = Point3D(2, 4, 6) / 0.0001;
    EXPECT_EQ(zeroed.x, 0);
    EXPECT_EQ(zeroed.y, 0);
    EXPECT_EQ(zeroed.z, 1);
    EXPECT_NEAR((Point4D(2, 4, 6, 1) / 0.0001).x, 20000, 1e-6);
    expectPoint(Point4D(2, 4, 6, 1) / 0.00005, 2, 4, 6, 1);
    EXPECT_DOUBLE_EQ(Point3D(3, 4, 12).length(), 13);
}

TEST(Pipeline, DefaultCameraProjectsOntoTheViewport)
{
    Basic3D::Camera3D camera;
    camera.viewport = Basic3D::Rectangle{0, 0, 200, 100};
    const Matrix view = camera.createViewMatrix();
    const struct
    {
        Point4D world;
        double x, y, depth;
    } cases[] = {{{0, 0, 0, 1}, 100, 50, 1.8},
                 {{0.5, 0, 0, 1}, 160, 50, 1.8},
                 {{0, 0.5, 0, 1}, 100, 80, 1.8},
                 {{0, 0, 0.5, 1}, 100, 50, 1.75},
                 {{0, 0, -0.5, 1}, 100, 50, 1.875}};
    for (const auto& c : cases)
    {
        Point4D p = Basic3DMath::transform(c.world, view);
        p.homDiv();
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(p.y, c.y, 1e-9);
        EXPECT_NEAR(p.z, c.depth, 1e-9);
    }
    // A larger zoom shows a smaller picture.
    camera.zoom = 2;
    Point4D p = Basic3DMath::transform(Point4D(0.5, 0, 0, 1), camera.createViewMatrix());
    p.homDiv();
    EXPECT_NEAR(p.x, 130, 1e-9);
}

TEST(Pipeline, AnUpParallelToTheNormalLeavesTheFrameToTheIdentity)
{
    Basic3D::Camera3D camera;
    camera.viewport = Basic3D::Rectangle{0, 0, 200, 100};
    camera.viewUp = Point3D(0, 0, 2);
    const Matrix m = camera.createViewMatrix();
    Basic3D::Camera3D plain;
    plain.viewport = camera.viewport;
    plain.viewReferencePoint = Point3D(0, 0, 0);
    plain.viewPlaneNormal = Point3D(0, 0, 1);
    // u = 0 makes the frame singular: the inverse stands as the identity, so the reference point is ignored.
    Matrix t, s, pr;
    Basic3DMath::translate(&t, 0, 0, -1.5);
    Basic3DMath::scale(&s, -2 * 1.5 / 1.5, -2 * 1.5 / 1.5, 1 / 1.5);
    Basic3DMath::perspective(&pr, 0.5, 1.5, &camera.viewport);
    const Matrix expected = t * s * pr;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m[i][j], expected[i][j], 1e-12);
}
