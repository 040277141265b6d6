/*
 * Passes construction straight to the shared OpenGL base, adding only a fixed string.
 */
#include "widgets/table/QuorOpenGLTable3D.h"

QuorOpenGLTable3D::QuorOpenGLTable3D(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : OpenGLWidgetBase3D(parent, id, pos, size, style, "GLCanvas3D")
{
}
