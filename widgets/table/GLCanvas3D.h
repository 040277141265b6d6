// The 3-D OpenGL canvas of the table views: the GL paint cycle (clear, Render, swap) with a perspective
// camera the user turns with the left button, pans with the right button and zooms with the wheel.
#pragma once

#include <wx/glcanvas.h>
#include <wx/image.h>

/// Where the scene is seen from: turns about the x and z axes, a pan in the view plane and a distance.
struct GLCamera3D
{
    double rotX = -60.0;
    double rotZ = -30.0;
    double panX = 0.0;
    double panY = 0.0;
    double distance = 3.0;
};

class GLCanvas3D : public wxGLCanvas
{
public:
    GLCanvas3D(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "GLCanvas3D");
    ~GLCanvas3D() override;

    /// Draws one frame; the context is current and the frame cleared.
    virtual void Render() = 0;

    /// Makes the canvas's context current (creating it the first time); false while the window cannot
    /// take a context (not shown yet).
    bool MakeCurrent();
    /// Renders one frame into the back buffer and reads it back; an empty image without a context.
    wxImage ReadBack();
    int GetPaintCount() const { return m_paints; }
    const GLCamera3D& GetCamera() const { return *m_camera; }

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);

protected:
    /// Lights, depth test, blending and a black clear colour, set once the first time a context is current.
    virtual void InitGL();
    /// Sets the perspective projection and the camera's model view; for Render to call before drawing.
    void ApplyCamera();
    void RenderFrame();

private:
    wxGLContext* m_context = nullptr;
    bool m_glInitialised = false;
    int m_paints = 0;
    GLCamera3D* m_camera;
    wxPoint m_lastMouse;
};
