// The software 3-D pipeline of the 3-D table view: a 4x4 double matrix with its builders, points as row
// vectors multiplied from the left (p' = p * M, translation in row 3), the viewing camera and the root of
// every drawable, which transforms its points, divides them by w and draws them on a wxDC.
#pragma once

#include <wx/colour.h>

#include <vector>

class wxDC;

/// 16 doubles row by row: element (r, c) is stored at r * 4 + c.
class Matrix
{
public:
    /// The identity.
    Matrix();
    Matrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13,
           double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33);

    double* operator[](int row) { return m_v + row * 4; }
    const double* operator[](int row) const { return m_v + row * 4; }
    /// A · B: A acts first on a row vector.
    Matrix operator*(const Matrix& b) const;
    Matrix& operator*=(const Matrix& b);

private:
    double m_v[16];
};

class Point3D
{
public:
    Point3D() = default;
    Point3D(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    double length() const;
    /// Divides by d; a divisor within 0.0001 of zero gives (0, 0, 1).
    Point3D& operator/=(double d);
    Point3D operator/(double d) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class Point4D : public Point3D
{
public:
    Point4D() = default;
    Point4D(double x_, double y_, double z_, double w_) : Point3D(x_, y_, z_), w(w_) {}
    virtual ~Point4D() = default;

    /// Divides all four by d; a divisor within 0.0001 of zero is replaced by 1.
    Point4D& operator/=(double d);
    Point4D operator/(double d) const;
    /// x, y, z over w and w 1; a w within 0.0001 of zero makes all four 0.
    void homDiv();

    double w = 1.0;
};

using Point4DArray = std::vector<Point4D*>;

namespace Basic3D {

struct Rectangle
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

/// The viewing camera: a view-reference frame, an eye, near and far planes and a viewport in pixels.
struct Camera3D
{
    Rectangle viewport{0, 0, 0, 0};
    Rectangle window{-0.5, -0.5, 1, 1};
    Point3D viewReferencePoint{0, 0, -1};
    Point3D viewPlaneNormal{0, 0, -1};
    Point3D viewUp{0, 1, 0};
    Point3D projectionReferencePoint{0, 0, 1.5};
    double nearPlane = 0.5;
    double farPlane = 1.5;
    Matrix viewMatrix;
    /// Divides the x and y scale: a larger value shows a smaller picture.
    double zoom = 1.0;

    /// Builds the viewing and projection matrix into viewMatrix and returns a copy. After the
    /// homogeneous division x and y are viewport pixels with y upward; a farther point has a smaller z.
    Matrix createViewMatrix();
};

} // namespace Basic3D

/// Builders of elementary transforms. The elementary ones write only their own elements, so callers
/// start each from a fresh identity.
namespace Basic3DMath {
void identity(Matrix* m);
void translate(Matrix* m, const Point3D& p);
void translate(Matrix* m, double x, double y, double z);
void scale(Matrix* m, const Point3D& p);
void scale(Matrix* m, double x, double y, double z);
Matrix* rotateX(Matrix* m, double a);
Matrix* rotateY(Matrix* m, double a);
Matrix* rotateZ(Matrix* m, double a);
/// Rows (a, 0), (b, 0), (c, 0), (d, 1).
void affine(Matrix* m, const Point3D* a, const Point3D* b, const Point3D* c, const Point3D* d);
void perspective(Matrix* m, double nearPlane, double farPlane, const Basic3D::Rectangle* viewport);
void transform(Point4D* p, const Matrix* m);
Point4D transform(const Point4D& p, const Matrix& m);
/// The inverse of an affine matrix (its last column is not read); null, dst unchanged, when singular.
Matrix* invert(Matrix* dst, const Matrix* src);
void print(const Matrix* m);
} // namespace Basic3DMath

/// Root of the drawables: owns its points; render = transform, homDiv, draw.
class Primitive3D
{
public:
    Primitive3D() = default;
    virtual ~Primitive3D();
    Primitive3D(const Primitive3D&) = delete;
    Primitive3D& operator=(const Primitive3D&) = delete;

    virtual void transform(const Matrix* m);
    virtual void homDiv();
    virtual void draw(wxDC& dc, int width, int height) = 0;
    void render(wxDC& dc, int width, int height, const Matrix* m);

    const Point4DArray& getPoints() const { return points; }
    void setColour(const wxColour& c) { colour = c; }
    const wxColour& getColour() const { return colour; }

protected:
    void clearPoints();

    Point4DArray points;
    wxColour colour{255, 255, 255};
};
