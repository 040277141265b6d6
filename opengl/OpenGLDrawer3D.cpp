// 3-D solids of the drawer: lines, faces and boxes that grow the model bounds of a 3-D canvas, GLU
// spheres and cylinders, GLUT's teapot and polygons split into triangles by the GLU tessellator.
#include "opengl/OpenGLDrawer.h"

#include "opengl/GLCanvas3D.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>

namespace {
// The corners of a box (as -x/+x, +y/-y, +z/-z signs) and its faces, in drawing order.
constexpr int kCorner[8][3] = {{-1, 1, 1}, {1, 1, 1},   {1, -1, 1},   {-1, -1, 1},
                               {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
// Each row indexes kCorner, and its position is the index of that face's colour in drawCube().
// Every face runs clockwise seen from outside; a changed row must keep that direction, because
// culling and polygon modes depend on it.
constexpr int kFace[6][4] = {{0, 1, 2, 3}, {1, 4, 7, 2}, {4, 5, 6, 7},
                             {5, 0, 3, 6}, {5, 4, 1, 0}, {3, 2, 7, 6}};

// Receives the pointer that was given to gluTessVertex() as vertex data, so it must point to three
// doubles.
void GLAPIENTRY tessVertex(void* data)
{
    glVertex3dv(static_cast<const GLdouble*>(data));
}
// The tessellator picks the mode, a triangle list, strip or fan, and may start several primitives
// for one polygon.
void GLAPIENTRY tessBegin(GLenum mode)
{
    glBegin(mode);
}
void GLAPIENTRY tessEnd()
{
    glEnd();
}
} // namespace

// Also false for a null canvas, since the cast then yields null.
bool OpenGLDrawer::is3dCanvas() const
{
    return dynamic_cast<GLCanvas3D*>(m_canvas) != nullptr;
}

// Takes the coordinates as passed in, before the model-view matrix, so rotate() and other
// transformations do not change the bounds.
void OpenGLDrawer::addToBounds(double x, double y, double z)
{
    m_minX = std::min(m_minX, x);
    m_minY = std::min(m_minY, y);
    m_minZ = std::min(m_minZ, z);
    m_maxX = std::max(m_maxX, x);
    m_maxY = std::max(m_maxY, y);
    m_maxZ = std::max(m_maxZ, z);
}

void OpenGLDrawer::drawLine3d(const ogl_position& from, const ogl_position& to)
{
    if (!is3dCanvas())
        return;
    glBegin(GL_LINE_STRIP);
    glVertex3f(from.x, from.y, from.z);
    glVertex3f(to.x, to.y, to.z);
    glEnd();
    addToBounds(from.x, from.y, from.z);
    addToBounds(to.x, to.y, to.z);
}

void OpenGLDrawer::drawFace(const ogl_vertices& vertices, const wxColourArr& colours, int flags)
{
    if (!is3dCanvas())
        return;
    // Remembered so that culling switched on for this face does not leak into later drawing, while
    // culling the caller had enabled stays on.
    const bool culled = glIsEnabled(GL_CULL_FACE);
    if (flags & 2)
    {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    // Culling applies to polygons only, so bit 1 has no effect on an outline. A filled face should
    // be convex and flat.
    glBegin(flags & 1 ? GL_POLYGON : GL_LINE_LOOP);
    for (size_t i = 0; i < vertices.GetCount(); ++i)
    {
        if (i < colours.size())
            applyColor(colours[i]);
        const ogl_position& v = vertices[i];
        glVertex3f(v.x, v.y, v.z);
        addToBounds(v.x, v.y, v.z);
    }
    glEnd();
    if (!culled)
        glDisable(GL_CULL_FACE);
}

// Computes the eight corners once and lets three faces share each. A centre of 5 with size 4 spans
// 3 to 7 on that axis. Any colour count other than 6 or 8 draws in the current colour.
void OpenGLDrawer::drawCube(const ogl_position& centre, float sx, float sy, float sz,
                            const wxColourArr& colours)
{
    if (!is3dCanvas())
        return;
    const float half[3] = {sx / 2, sy / 2, sz / 2};
    const float middle[3] = {centre.x, centre.y, centre.z};
    float corner[8][3];
    for (int c = 0; c < 8; ++c)
    {
        for (int k = 0; k < 3; ++k)
            corner[c][k] = kCorner[c][k] > 0 ? middle[k] + half[k] : middle[k] - half[k];
        addToBounds(corner[c][0], corner[c][1], corner[c][2]);
    }
    const bool perFace = colours.size() == 6, perCorner = colours.size() == 8;
    glBegin(GL_QUADS);
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k)
        {
            const int c = kFace[f][k];
            // One call per face is enough, since the colour holds for its remaining three
            // vertices.
            if (perFace && k == 0)
                applyColor(colours[f]);
            if (perCorner)
                applyColor(colours[c]);
            glVertex3fv(corner[c]);
        }
    glEnd();
}

// From 1 to 7 gives centre 4 and size 6. If an end is smaller than its start the size is negative:
// the box covers the same space, but an odd number of such axes reverses the winding of its faces.
void OpenGLDrawer::drawCube(const ogl_position& from, const ogl_position& to, const wxColourArr& colours)
{
    const ogl_position centre((from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2, 1);
    drawCube(centre, to.x - from.x, to.y - from.y, to.z - from.z, colours);
}

// Works on any canvas and adds nothing to the model bounds.
void OpenGLDrawer::drawSphere(double radius, double x, double y, double z, bool solid)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(x, y, z);
    GLUquadric* quadric = gluNewQuadric();
    // GLU returns null when memory runs out. The matrix is popped outside this branch, so the
    // stack stays balanced either way.
    if (quadric)
    {
        if (!solid)
            gluQuadricDrawStyle(quadric, GLU_LINE);
        gluSphere(quadric, radius, 16, 16);
        gluDeleteQuadric(quadric);
    }
    glPopMatrix();
}

void OpenGLDrawer::drawCylinder(double radius, double height, double x, double y, double z, bool solid,
                                double angleY, double angleZ)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(x, y, z);
    // The tube starts along +z from (x, y, z) and has no end caps. The rotation written last acts
    // first: with both angles 90, the tilt about y turns the axis to +x and the turn about z then
    // brings it to +y.
    glRotated(angleZ, 0, 0, 1);
    glRotated(angleY, 0, 1, 0);
    GLUquadric* quadric = gluNewQuadric();
    if (quadric)
    {
        if (!solid)
            gluQuadricDrawStyle(quadric, GLU_LINE);
        gluCylinder(quadric, radius, radius, height, 16, 16);
        gluDeleteQuadric(quadric);
    }
    glPopMatrix();
}

void OpenGLDrawer::drawTeapot(double size, double x, double y, double z, bool solid)
{
    if (!is3dCanvas())
        return;
    EnsureGlut();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(x, y, z);
    if (solid)
        glutSolidTeapot(size);
    else
        glutWireTeapot(size);
    glPopMatrix();
}

// Multiplies into the current matrix without saving it, so turns accumulate and affect all later
// drawing until the caller restores the matrix.
void OpenGLDrawer::rotate(double angle, double x, double y, double z)
{
    glRotatef(static_cast<float>(angle), static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// Feeds one contour to GLU, which calls the functions above to draw the triangles. No combine
// callback is registered, so the contour must not cross itself.
void OpenGLDrawer::drawNonPlanarPolygon(const ogl_vertices& vertices, const wxColourArr& colours)
{
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return;
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(tessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(tessVertex));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(tessEnd));
    // The tessellator keeps the records' addresses until the polygon ends: sized once, never moved.
    std::vector<std::array<GLdouble, 3>> records(vertices.GetCount());
    gluTessBeginPolygon(tess, nullptr);
    gluTessBeginContour(tess);
    for (size_t i = 0; i < vertices.GetCount(); ++i)
    {
        records[i] = {vertices[i].x, vertices[i].y, vertices[i].z};
        if (i < colours.size())
            applyColor(colours[i]);
        // The first pointer gives the position to tessellate, the second comes back as the
        // argument of tessVertex().
        gluTessVertex(tess, records[i].data(), records[i].data());
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
}

ogl_position OpenGLDrawer::getModelOrigin() const
{
    if (!is3dCanvas())
        return ogl_position(0, 0, 0, 1);
    return ogl_position(static_cast<float>((m_minX + m_maxX) / 2), static_cast<float>((m_minY + m_maxY) / 2),
                        static_cast<float>((m_minZ + m_maxZ) / 2), 1);
}

double OpenGLDrawer::getModelSize() const
{
    if (!is3dCanvas())
        return -1;
    const double dx = m_maxX - m_minX, dy = m_maxY - m_minY, dz = m_maxZ - m_minZ;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The lower limit keeps the size above zero when nothing, or only something tiny, was drawn.
    // Extents of 3, 4 and 0 give 5.
    return length <= 1 ? 1 : length;
}

// Does nothing on other canvases. The destructor calls it, so an explicit call is needed only to
// pass on the bounds earlier.
void OpenGLDrawer::updateWorld()
{
    if (auto* canvas = dynamic_cast<GLCanvas3D*>(m_canvas))
        canvas->SetModel(getModelOrigin(), getModelSize());
}
