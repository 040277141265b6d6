// OpenGL canvases: the paint cycle every GL view shares (context current, clear, Render, swap, DrawDC)
// and the 2-D canvas whose coordinates are window pixels from the top left corner.
#pragma once

#include <wx/glcanvas.h>
#include <wx/image.h>

class GLCanvasBase : public wxGLCanvas
{
public:
    GLCanvasBase(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name);
    ~GLCanvasBase() override;

    /// Draws one frame; the context is current and the frame cleared.
    virtual void Render() = 0;
    /// Drawn with a device context after the frame is shown.
    virtual void DrawDC(wxDC&) {}
    /// Sets the context's fixed state once, the first time it is current.
    virtual void InitGL() {}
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
    void SetupViewport();
    void RenderFrame();

    wxGLContext* m_context = nullptr;
    bool m_glInitialised = false;
    int m_paints = 0;
};

class GLCanvas2D : public GLCanvasBase
{
public:
    GLCanvas2D(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "GLCanvas2D");

    void InitGL() override;
};
