// The OpenGL canvas every GL view stands on: the paint cycle (context current, viewport, clear, Render,
// swap, DrawDC), the read-back of a frame, and the gauge host that carries one such view on a dashboard.
#pragma once

#include <wx/glcanvas.h>
#include <wx/image.h>

class GLCanvasBase : public wxGLCanvas
{
public:
    GLCanvasBase(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name);
    ~GLCanvasBase() override;

    /// Draws one frame; the context is current, the frame cleared and the model view the identity.
    virtual void Render() = 0;
    /// Drawn with a device context after the frame is shown.
    virtual void DrawDC(wxDC&) {}
    /// Sets the context's fixed state once, the first time it is current.
    virtual void InitGL() {}
    /// Sets the viewport (and the projection, for views that keep a fixed one) when the window resizes.
    virtual void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);

    /// Makes the canvas's context current (creating it the first time); false while the window cannot
    /// take a context (not shown yet).
    bool MakeCurrent();
    /// Renders one frame into the back buffer and reads it back; an empty image when no context could
    /// be made current.
    wxImage ReadBack();
    int GetPaintCount() const { return m_paints; }

protected:
    /// The viewport over the whole window; views with a fixed projection set it here too.
    virtual void SetupViewport();
    void RenderFrame();

    wxGLContext* m_context = nullptr;
    bool m_glInitialised = false;
    int m_paints = 0;
};
