/*
 * Sets up flat drawing in window pixels, after the base class has set its viewport. In a client
 * area of 300 x 100, (0, 0) is the top left corner and (300, 100) the bottom right.
 */
#include "widgets/gauges/GLCanvas2D.h"

#include <GL/gl.h>

GLCanvas2D::GLCanvas2D(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
    : GLCanvasBase(parent, id, pos, size, style, name)
{
}

void GLCanvas2D::SetupViewport()
{
    GLCanvasBase::SetupViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Pixel coordinates from the top left corner, y pointing down.
    const wxSize logical = GetClientSize();
    glOrtho(0, logical.x, logical.y, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GLCanvas2D::InitGL()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without a depth test, what is drawn later covers what came before.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 0);
}
