/*
 * Holds a camera for an OpenGL scene and turns it into projection and model view matrices. Mouse
 * events change only the camera's fields and ask for a repaint; ApplyCamera reads those fields
 * when a frame is drawn. It rebuilds both matrices from identity each time, so no transform
 * accumulates between frames.
 */
#include "widgets/table/GLCanvas3D.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

GLCanvas3D::GLCanvas3D(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
    : GLCanvasBase(parent, id, pos, size, style, name), m_camera(new GLCamera3D)
{
    Bind(wxEVT_LEFT_DOWN, &GLCanvas3D::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &GLCanvas3D::OnMouse, this);
    Bind(wxEVT_MOTION, &GLCanvas3D::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &GLCanvas3D::OnMouse, this);
}

GLCanvas3D::~GLCanvas3D()
{
    delete m_camera;
}

void GLCanvas3D::OnSize(wxSizeEvent& event)
{
    Refresh(false);
    event.Skip();
}

void GLCanvas3D::InitGL()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat ambient[] = {0.3f, 0.3f, 0.3f, 1.0f};
    const GLfloat diffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat position[] = {1.0f, 1.0f, 2.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // The last component, 0, makes the light directional. GL transforms it by the model view
    // current at this call, so later camera turns leave it fixed relative to the viewer.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_COLOR_MATERIAL);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void GLCanvas3D::ApplyCamera()
{
    const wxSize size = GetClientSize();
    const double aspect = size.y > 0 ? static_cast<double>(size.x) / size.y : 1.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double nearPlane = 0.1;
    const double top = nearPlane * std::tan(30.0 * M_PI / 180.0);
    glFrustum(-top * aspect, top * aspect, -top, top, nearPlane, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(m_camera->panX, m_camera->panY, -m_camera->distance);
    // GL applies the last call first: the scene turns about z, then tilts about x, then is panned
    // and pushed away.
    glRotated(m_camera->rotX, 1.0, 0.0, 0.0);
    glRotated(m_camera->rotZ, 0.0, 0.0, 1.0);
}

void GLCanvas3D::OnMouse(wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    if (event.GetEventType() == wxEVT_MOUSEWHEEL)
    {
        const double steps =
            event.GetWheelDelta() ? double(event.GetWheelRotation()) / event.GetWheelDelta() : 0.0;
        // One notch forward takes distance 3.0 to 2.7; the limits keep the scene's origin between
        // the clipping planes at 0.1 and 100.
        m_camera->distance = std::clamp(m_camera->distance * std::pow(0.9, steps), 0.5, 50.0);
        Refresh(false);
    }
    else if (event.Dragging() && event.LeftIsDown())
    {
        m_camera->rotZ += (at.x - m_lastMouse.x) * 0.5;
        m_camera->rotX += (at.y - m_lastMouse.y) * 0.5;
        Refresh(false);
    }
    else if (event.Dragging() && event.RightIsDown())
    {
        const wxSize size = GetClientSize();
        // At distance 3 and height 300 one pixel pans 0.01 units. Window y grows downwards, hence
        // the subtraction for panY.
        const double scale = m_camera->distance / std::max(1, size.y);
        m_camera->panX += (at.x - m_lastMouse.x) * scale;
        m_camera->panY -= (at.y - m_lastMouse.y) * scale;
        Refresh(false);
    }
    // Stored on presses and plain moves too, so a drag's first step is measured from the press
    // point.
    m_lastMouse = at;
    event.Skip();
}
