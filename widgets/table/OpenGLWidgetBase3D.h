// A 3-D OpenGL view that a gauge host (`QuorOpenGLWidget`) carries on a dashboard.
#pragma once

#include "opengl/GLCanvas3D.h"
#include "widgets/QuorOpenGLWidget.h"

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
