// The 2-D OpenGL canvas of the gauges: coordinates are window pixels from the top left corner.
#pragma once

#include "widgets/GLCanvasBase.h"

class GLCanvas2D : public GLCanvasBase
{
public:
    GLCanvas2D(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "GLCanvas2D");

    void InitGL() override;

protected:
    void SetupViewport() override;
};
