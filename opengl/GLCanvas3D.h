// The 3-D OpenGL canvas: depth test and one white directional light, a perspective view through an orbit
// camera, the left-button drag turning the camera and the wheel zooming by the drawn model's size.
#pragma once

#include "opengl/GLCanvasBase.h"
#include "opengl/OpenGLCamera.h"

#include <memory>

class GLCanvas3D : public GLCanvasBase
{
public:
    enum LIGHT_TYPE
    {
        LIGHT_AMBIENT = 0,
        LIGHT_DIFFUSE = 1,
        LIGHT_SPECULAR = 2
    };

    GLCanvas3D(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "GLCanvas3D");
    ~GLCanvas3D() override;

    void InitGL() override;

    /// White directional lights 0..count-1 (at most GL_MAX_LIGHTS), shining from the (1, 1, 1) side.
    void addLights(int count);
    /// w 0 makes a directional light.
    void setLightPosition(int index, const ogl_position& position);
    void setLightColor(int index, const ogl_color& colour, LIGHT_TYPE type);

    /// Projection and camera for a frame; a Render() that draws a scene calls it first.
    virtual void setupView();
    /// Frames the drawn model: the camera looks at its centre from twice its size (at least 4).
    virtual void resetView();
    /// The x, y and z axes from the origin in red, green and blue.
    virtual void drawAxes();
    virtual void OnMouseWheel(wxMouseEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void OnRightDown(wxMouseEvent& event);
    virtual void OnRightUp(wxMouseEvent& event);
    virtual void OnMouseMove(wxMouseEvent& event);

    OpenGLCamera& GetCamera() { return *m_camera; }
    /// Where the drawn model lies and how large it is; set by a drawer bound to this canvas when it ends.
    void SetModel(const ogl_position& centre, double size);
    const ogl_position& GetModelCentre() const { return m_modelCentre; }
    double GetModelSize() const { return m_modelSize; }

protected:
    /// Viewport and a reset model view; the projection is left to setupView().
    void ApplySize(const wxSize& size) override;

private:
    void pressButton(bool& dragging, wxMouseEvent& event);
    void releaseButton(bool& dragging, wxMouseEvent& event);

    std::unique_ptr<OpenGLCamera> m_camera;
    double m_modelSize = 1.0;
    ogl_position m_modelCentre;
    bool m_leftDragging = false;
    bool m_rightDragging = false;
    int m_lastMouseX = 0;
    int m_lastMouseY = 0;
};
