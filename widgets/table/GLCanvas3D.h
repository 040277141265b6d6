// The 3-D OpenGL canvas of the table views: the GL paint cycle (clear, Render, swap) with a perspective
// camera the user turns with the left button, pans with the right button and zooms with the wheel.
#pragma once

#include "widgets/GLCanvasBase.h"
#include "widgets/QuorOpenGLWidget.h"

/// Where the scene is seen from: turns about the x and z axes, a pan in the view plane and a distance.
struct GLCamera3D
{
    double rotX = -60.0;
    double rotZ = -30.0;
    double panX = 0.0;
    double panY = 0.0;
    double distance = 3.0;
};

class GLCanvas3D : public GLCanvasBase
{
public:
    GLCanvas3D(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "GLCanvas3D");
    /// Releases the camera.
    ~GLCanvas3D() override;

    const GLCamera3D& GetCamera() const { return *m_camera; }

    /// The projection follows the camera on every frame, so a resize only asks for one.
    void OnSize(wxSizeEvent& event) override;
    void OnMouse(wxMouseEvent& event);

protected:
    /// Lights, depth test, blending and a black clear colour, set once the first time a context is current.
    void InitGL() override;
    /// Sets the perspective projection and the camera's model view; for Render to call before drawing.
    void ApplyCamera();

private:
    GLCamera3D* m_camera;
    wxPoint m_lastMouse;
};

/// A 3-D view that a gauge host (`QuorOpenGLWidget`) carries.
class OpenGLWidgetBase3D : public OpenGLWidgetBase, public GLCanvas3D
{
public:
    OpenGLWidgetBase3D(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name = "GLCanvas3D")
        : GLCanvas3D(parent, id, pos, size, style, name)
    {
    }
    void SetInitialSize(const wxSize& size) override { GLCanvas3D::SetInitialSize(size); }
};
