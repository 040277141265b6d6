/*
 * Computes the matrices and the per-point steps that take world coordinates to viewport pixels.
 * createViewMatrix chains the inverse of the view frame, a shift to the eye, a scale and the
 * perspective, and homDiv later divides by the w this produces. Products read from left to right
 * because points are row vectors. Primitive3D::render runs transform, division and drawing in that
 * order.
 */
#include "widgets/table3d/Basic3D.h"

#include <wx/dc.h>

#include <cmath>
#include <cstdio>

namespace {
// Lengths, divisors and w values this close to zero are not divided by; the fallback differs from
// function to function.
constexpr double Tiny = 0.0001;

Point3D cross(const Point3D& a, const Point3D& b)
{
    return Point3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

/// Scaled by 1 / length, or left as it is when the length is near zero.
Point3D normalised(const Point3D& p)
{
    const double len = p.length();
    const double f = len > Tiny ? 1.0 / len : 1.0;
    return Point3D(p.x * f, p.y * f, p.z * f);
}
} // namespace

Matrix::Matrix()
{
    Basic3DMath::identity(this);
}

Matrix::Matrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13,
               double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33)
    : m_v{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
{
}

Matrix Matrix::operator*(const Matrix& b) const
{
    // The product is collected in a matrix of its own, so operator*= can assign it to an operand.
    Matrix c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += (*this)[i][k] * b[k][j];
            c[i][j] = sum;
        }
    return c;
}

Matrix& Matrix::operator*=(const Matrix& b)
{
    *this = *this * b;
    return *this;
}

double Point3D::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

Point3D& Point3D::operator/=(double d)
{
    if (std::fabs(d) > Tiny)
    {
        x /= d;
        y /= d;
        z /= d;
    }
    else
    {
        x = 0.0;
        y = 0.0;
        z = 1.0;
    }
    return *this;
}

Point3D Point3D::operator/(double d) const
{
    Point3D p(*this);
    p /= d;
    return p;
}

Point4D& Point4D::operator/=(double d)
{
    if (std::fabs(d) < Tiny)
        d = 1.0;
    x /= d;
    y /= d;
    z /= d;
    w /= d;
    return *this;
}

Point4D Point4D::operator/(double d) const
{
    Point4D p(*this);
    p /= d;
    return p;
}

void Point4D::homDiv()
{
    if (std::fabs(w) > Tiny)
    {
        x /= w;
        y /= w;
        z /= w;
        w = 1.0;
    }
    else
    {
        // A point in the eye's plane has no finite image; it ends at the origin instead of at
        // infinity.
        x = y = z = w = 0.0;
    }
}

namespace Basic3DMath {

void identity(Matrix* m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            (*m)[r][c] = r == c ? 1.0 : 0.0;
}

void translate(Matrix* m, const Point3D& p)
{
    translate(m, p.x, p.y, p.z);
}

void translate(Matrix* m, double x, double y, double z)
{
    (*m)[3][0] = x;
    (*m)[3][1] = y;
    (*m)[3][2] = z;
}

void scale(Matrix* m, const Point3D& p)
{
    scale(m, p.x, p.y, p.z);
}

void scale(Matrix* m, double x, double y, double z)
{
    (*m)[0][0] = x;
    (*m)[1][1] = y;
    (*m)[2][2] = z;
}

// The angle is in radians. A positive one turns y towards z: a quarter turn takes (0, 1, 0) to (0,
// 0, 1).
Matrix* rotateX(Matrix* m, double a)
{
    (*m)[1][1] = std::cos(a);
    (*m)[1][2] = std::sin(a);
    (*m)[2][1] = -std::sin(a);
    (*m)[2][2] = std::cos(a);
    return m;
}

// A positive angle turns z towards x: a quarter turn takes (0, 0, 1) to (1, 0, 0).
Matrix* rotateY(Matrix* m, double a)
{
    (*m)[0][0] = std::cos(a);
    (*m)[0][2] = -std::sin(a);
    (*m)[2][0] = std::sin(a);
    (*m)[2][2] = std::cos(a);
    return m;
}

// A positive angle turns x towards y: a quarter turn takes (1, 0, 0) to (0, 1, 0).
Matrix* rotateZ(Matrix* m, double a)
{
    (*m)[0][0] = std::cos(a);
    (*m)[0][1] = std::sin(a);
    (*m)[1][0] = -std::sin(a);
    (*m)[1][1] = std::cos(a);
    return m;
}

// The rows are the images of the three unit vectors and of the origin, so the matrix takes
// coordinates in the frame a, b, c at d to world coordinates.
void affine(Matrix* m, const Point3D* a, const Point3D* b, const Point3D* c, const Point3D* d)
{
    const Point3D* rows[4] = {a, b, c, d};
    for (int r = 0; r < 4; ++r)
    {
        (*m)[r][0] = rows[r]->x;
        (*m)[r][1] = rows[r]->y;
        (*m)[r][2] = rows[r]->z;
        (*m)[r][3] = r == 3 ? 1.0 : 0.0;
    }
}

// Expects depths already divided by the far distance b, and copies the depth into w for the later
// division. Depths in front of the eye arrive negative from createViewMatrix: with a = 0.5 and b =
// 1.5, depth -1 gives z = -2 / -1 = 2 and depth -2 gives -3.5 / -2 = 1.75.
void perspective(Matrix* m, double a, double b, const Basic3D::Rectangle* r)
{
    (*m)[0][0] = r->width / 2;
    (*m)[1][1] = r->height / 2;
    (*m)[2][0] = (r->width + r->x) / 2;
    (*m)[2][1] = (r->height + r->y) / 2;
    (*m)[2][2] = b / (b - a);
    (*m)[2][3] = 1;
    (*m)[3][2] = -a / (b - a);
    (*m)[3][3] = 0;
}

void transform(Point4D* p, const Matrix* m)
{
    *p = transform(*p, *m);
}

Point4D transform(const Point4D& p, const Matrix& m)
{
    Point4D out;
    out.x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + p.w * m[3][0];
    out.y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + p.w * m[3][1];
    out.z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + p.w * m[3][2];
    out.w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + p.w * m[3][3];
    return out;
}

// Divides the cofactors of the upper 3x3 part by its determinant. dst must not be src, because dst
// is reset to the identity before the elements of src are read for the result.
Matrix* invert(Matrix* dst, const Matrix* src)
{
    const Matrix& s = *src;
    const double det = s[0][0] * (s[1][1] * s[2][2] - s[2][1] * s[1][2]) +
                       s[0][1] * (s[2][0] * s[1][2] - s[2][2] * s[1][0]) +
                       s[0][2] * (s[2][1] * s[1][0] - s[2][0] * s[1][1]);
    // Just an exact zero counts as singular; a nearly singular matrix is inverted with very large
    // elements.
    if (det == 0.0)
        return nullptr;
    Matrix& d = *dst;
    identity(dst);
    d[0][0] = (s[1][1] * s[2][2] - s[1][2] * s[2][1]) / det;
    d[0][1] = (s[0][2] * s[2][1] - s[0][1] * s[2][2]) / det;
    d[0][2] = (s[0][1] * s[1][2] - s[0][2] * s[1][1]) / det;
    d[1][0] = (s[1][2] * s[2][0] - s[1][0] * s[2][2]) / det;
    d[1][1] = (s[0][0] * s[2][2] - s[0][2] * s[2][0]) / det;
    d[1][2] = (s[0][2] * s[1][0] - s[0][0] * s[1][2]) / det;
    d[2][0] = (s[1][0] * s[2][1] - s[1][1] * s[2][0]) / det;
    d[2][1] = (s[0][1] * s[2][0] - s[0][0] * s[2][1]) / det;
    d[2][2] = (s[0][0] * s[1][1] - s[0][1] * s[1][0]) / det;
    // The old shift, negated and taken through the inverted 3x3 part, so the rows above must be
    // complete. A pure shift by (0, 0, -1) gives (0, 0, 1).
    for (int j = 0; j < 3; ++j)
        d[3][j] = -(s[3][0] * d[0][j] + s[3][1] * d[1][j] + s[3][2] * d[2][j]);
    return dst;
}

void print(const Matrix* m)
{
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            std::printf("%4.2f ", (*m)[r][c]);
        std::printf("\n");
    }
}

} // namespace Basic3DMath

Matrix Basic3D::Camera3D::createViewMatrix()
{
    // With the default normal (0, 0, -1) and up vector (0, 1, 0), u is (1, 0, 0) and v is (0, 1,
    // 0). An up vector parallel to the normal makes u and v zero; invert then returns null and vi
    // stays the identity.
    const Point3D n = normalised(viewPlaneNormal);
    const Point3D u = normalised(cross(n, viewUp));
    const Point3D v = cross(u, n);
    Matrix a;
    Basic3DMath::affine(&a, &u, &v, &n, &viewReferencePoint);
    Matrix vi;
    Basic3DMath::invert(&vi, &a);
    const Point3D& e = projectionReferencePoint;
    Matrix t;
    Basic3DMath::translate(&t, -e.x, -e.y, -e.z);
    Matrix s;
    Basic3DMath::scale(&s, -2 * e.z / (zoom * farPlane * window.width),
                       -2 * e.z / (zoom * farPlane * window.height), 1 / farPlane);
    Matrix p;
    Basic3DMath::perspective(&p, nearPlane, farPlane, &viewport);
    // With the defaults and a viewport 200 wide at x 0, the view-frame point (0.5, 0, 0) is
    // shifted to (0.5, 0, -1.5), scaled to (-1, 0, -1) and projected to x = -200 with w = -1. The
    // division gives pixel 200, so the window's right edge falls on the viewport's.
    viewMatrix = vi * t * s * p;
    return viewMatrix;
}

Primitive3D::~Primitive3D()
{
    clearPoints();
}

void Primitive3D::clearPoints()
{
    for (Point4D* p : points)
        delete p;
    points.clear();
}

// Overwrites the points. After a render they hold pixels and must be set anew before the next one,
// or the matrix would act on its own result.
void Primitive3D::transform(const Matrix* m)
{
    for (Point4D* p : points)
        Basic3DMath::transform(p, m);
}

void Primitive3D::homDiv()
{
    for (Point4D* p : points)
        p->homDiv();
}

void Primitive3D::render(wxDC& dc, int width, int height, const Matrix* m)
{
    transform(m);
    homDiv();
    draw(dc, width, height);
}
