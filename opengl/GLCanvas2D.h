// The 2-D OpenGL canvas: coordinates are client pixels from the top left corner, y pointing down, with
// blending on and depth test and lighting off.
#pragma once

#include "opengl/GLCanvasBase.h"

class GLCanvas2D : public GLCanvasBase
{
public:
    GLCanvas2D(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "GLCanvas2D");

    void InitGL() override;
};
