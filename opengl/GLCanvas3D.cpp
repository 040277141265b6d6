/*
 * Draws a lit perspective scene seen through an orbit camera and turns mouse input into camera
 * moves. Wheel and drag handlers change the camera and ask for a repaint; the next frame's
 * setupView() then reads eye, target and up vector from it. The model centre and size given to
 * SetModel() steer resetView() and the wheel step, but moving the camera to a new model takes a
 * resetView() call. The GL methods need the context current, which the base class sees to before
 * it calls InitGL(), ApplySize() and Render().
 */
#include "opengl/GLCanvas3D.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

GLCanvas3D::GLCanvas3D(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
    : GLCanvasBase(parent, id, pos, size, style, name),
      m_camera(std::make_unique<OpenGLCamera>(ogl_position(-5, 5, 5, 1), ogl_position(0, 0, 0, 1)))
{
    // The size, paint and erase events are bound by the base; OnSize is virtual.
    Bind(wxEVT_MOUSEWHEEL, &GLCanvas3D::OnMouseWheel, this);
    Bind(wxEVT_LEFT_DOWN, &GLCanvas3D::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &GLCanvas3D::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &GLCanvas3D::OnRightDown, this);
    Bind(wxEVT_RIGHT_UP, &GLCanvas3D::OnRightUp, this);
    Bind(wxEVT_MOTION, &GLCanvas3D::OnMouseMove, this);
}

GLCanvas3D::~GLCanvas3D() = default;

// Runs before the first ApplySize() and setupView(), while the new context's model view is still
// the identity. The light direction set here is therefore fixed relative to the viewer and does
// not turn with the camera.
void GLCanvas3D::InitGL()
{
    glEnable(GL_LIGHTING);
    addLights(1);
    glShadeModel(GL_SMOOTH);
    const GLfloat specular[] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 50);
    // Makes glColor set the ambient and diffuse material once GL_COLOR_MATERIAL is enabled below,
    // so coloured drawing keeps its colours under lighting.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    // With "less or equal", something drawn later at the same depth as an earlier surface still
    // shows.
    glDepthFunc(GL_LEQUAL);
    // Filled faces sit slightly back, so that lines drawn on them stay visible.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Factor 0 makes the shift a constant one, independent of how steeply a face is tilted.
    glPolygonOffset(0, 0.5);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
}

void GLCanvas3D::addLights(int count)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &most);
    // An index past the driver's limit would be an invalid light name, so the count is cut first.
    // A count of 0 switches on no light.
    count = std::min(count, static_cast<int>(most));
    for (int i = 0; i < count; ++i)
    {
        setLightColor(i, ogl_color(0, 0, 0, 1), LIGHT_AMBIENT);
        setLightColor(i, ogl_color(1, 1, 1, 1), LIGHT_DIFFUSE);
        setLightColor(i, ogl_color(0, 0, 0, 1), LIGHT_SPECULAR);
        setLightPosition(i, ogl_position(1, 1, 1, 0));
        glEnable(GL_LIGHT0 + i);
    }
    const GLfloat noEmission[] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, noEmission);
}

// GL transforms the position by the model view in force at this call. Calling it after setupView()
// would tie the light to the scene instead of the viewer.
void GLCanvas3D::setLightPosition(int index, const ogl_position& position)
{
    const GLfloat p[] = {position.x, position.y, position.z, position.w};
    glLightfv(GL_LIGHT0 + index, GL_POSITION, p);
}

void GLCanvas3D::setLightColor(int index, const ogl_color& colour, LIGHT_TYPE type)
{
    // Every type other than diffuse and specular falls to ambient.
    const GLenum which = type == LIGHT_DIFFUSE    ? GL_DIFFUSE
                         : type == LIGHT_SPECULAR ? GL_SPECULAR
                                                  : GL_AMBIENT;
    glLightfv(GL_LIGHT0 + index, which, colour.data());
}

void GLCanvas3D::setupView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const wxSize size = GetClientSize();
    // A client height of 0 would divide by zero in the aspect ratio. Client size serves here
    // without the content scale, which cancels out in the ratio.
    const double h = size.y > 0 ? size.y : 1;
    // The view angle of 120 degrees is the vertical one; geometry nearer than 0.1 or farther than
    // 50 from the eye is clipped.
    gluPerspective(120, size.x / h, 0.1, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const ogl_position& eye = m_camera->GetEye();
    const ogl_position& target = m_camera->GetTarget();
    const ogl_position up = m_camera->up();
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
    // A model point (x, y, z) is seen at camera-space (-z, -x, y): the model's y axis points up.
    glRotatef(-90, 0, 0, 1);
    // GL applies the call made last to the points first: the turn about x takes model point (0, 1,
    // 0) to (0, 0, 1), and the turn about z leaves it there. Eye and target were passed before
    // both turns, so they are coordinates of the turned space, where z is up.
    glRotatef(90, 1, 0, 0);
}

void GLCanvas3D::drawAxes()
{
    glBegin(GL_LINES);
    glColor4f(1, 0, 0, 1);
    glVertex3f(0, 0, 0);
    glVertex3f(30, 0, 0);
    glColor4f(0, 1, 0, 1);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 30, 0);
    glColor4f(0, 0, 1, 1);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, 30);
    glEnd();
}

void GLCanvas3D::ApplySize(const wxSize& size)
{
    // The viewport counts physical pixels: a 400 x 300 client area at scale 2 needs 800 x 600.
    const wxSize pixels = size * GetContentScaleFactor();
    glViewport(0, 0, pixels.x, pixels.y);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GLCanvas3D::SetModel(const ogl_position& centre, double size)
{
    m_modelCentre = centre;
    m_modelSize = size;
}

void GLCanvas3D::resetView()
{
    // Panning from target to centre shifts eye and target alike, so yaw and pitch survive the
    // reset and just the distance changes next.
    m_camera->Pan(m_camera->GetTarget(), m_modelCentre);
    m_camera->distance.setValue(glcamera::FramingDistance(m_modelSize));
    Refresh(false);
}

void GLCanvas3D::OnMouseWheel(wxMouseEvent& event)
{
    m_camera->distance.setValue(
        glcamera::WheelDistance(m_camera->distance.getValue(), event.GetWheelRotation(), m_modelSize));
    Refresh(false);
}

void GLCanvas3D::pressButton(bool& dragging, wxMouseEvent& event)
{
    // A second press while the button is held is passed on.
    if (dragging)
    {
        event.Skip();
        return;
    }
    // The press position becomes the start of the first drag step. Both buttons share it, each
    // with its own flag.
    dragging = true;
    m_lastMouseX = event.GetX();
    m_lastMouseY = event.GetY();
}

void GLCanvas3D::releaseButton(bool& dragging, wxMouseEvent& event)
{
    if (!dragging)
    {
        event.Skip();
        return;
    }
    dragging = false;
    Refresh(false);
}

void GLCanvas3D::OnLeftDown(wxMouseEvent& event)
{
    pressButton(m_leftDragging, event);
}

void GLCanvas3D::OnRightDown(wxMouseEvent& event)
{
    pressButton(m_rightDragging, event);
}

void GLCanvas3D::OnLeftUp(wxMouseEvent& event)
{
    releaseButton(m_leftDragging, event);
}

void GLCanvas3D::OnRightUp(wxMouseEvent& event)
{
    releaseButton(m_rightDragging, event);
}

void GLCanvas3D::OnMouseMove(wxMouseEvent& event)
{
    // Needs both: the flag tells that the press came to this canvas, the button state that it is
    // still held. Right-button drags turn nothing.
    if (!event.LeftIsDown() || !m_leftDragging)
    {
        event.Skip();
        return;
    }
    const wxSize size = GetClientSize();
    const glcamera::Turn turn =
        glcamera::DragTurn(m_camera->yaw.getValue(), m_camera->pitch.getValue(), m_lastMouseX, m_lastMouseY,
                           event.GetX(), event.GetY(), size.x, size.y);
    m_camera->yaw.setValue(turn.yaw);
    m_camera->pitch.setValue(turn.pitch);
    // Each step is measured from the previous mouse event, since yaw and pitch already include the
    // earlier ones.
    m_lastMouseX = event.GetX();
    m_lastMouseY = event.GetY();
    Refresh(false);
}
