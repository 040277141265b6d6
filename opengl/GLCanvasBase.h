// The OpenGL canvas every GL window stands on: its own context with a fixed pixel format, the paint cycle
// (clear, Render, swap, DrawDC), a pixel projection set on resize, and the read-back of a frame.
#pragma once

#include <wx/glcanvas.h>
#include <wx/image.h>

#include <memory>

class GLCanvasBase : public wxGLCanvas
{
public:
    GLCanvasBase(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name);
    ~GLCanvasBase() override;

    /// Viewport and projection of the new size, once the canvas has its context.
    virtual void OnSize(wxSizeEvent& event);
    /// Nothing: the paint cycle clears the buffers itself.
    virtual void OnEraseBackground(wxEraseEvent& event) {}
    virtual void OnPaint(wxPaintEvent& event);
    /// Sets the context's fixed state; called once, the first time the context is current.
    virtual void InitGL() = 0;
    /// Draws one frame; the context is current, the frame cleared and the model view the identity.
    virtual void Render() = 0;
    /// Drawn with a device context after the frame is swapped.
    virtual void DrawDC(wxDC&) {}

    /// Makes the canvas's context current, creating it the first time (GTK gives a context only to a
    /// shown window); false while the window cannot take one.
    bool MakeCurrent();
    bool HasContext() const { return m_context != nullptr; }
    /// Renders one frame into the back buffer and reads it back, top row first; an empty image when no
    /// context could be made current.
    wxImage ReadBack();
    int GetPaintCount() const { return m_paints; }

protected:
    /// Viewport over the client area and a projection of one unit per pixel, origin top left, y down.
    virtual void ApplySize(const wxSize& size);
    /// Steps 3 to 6 of the paint cycle: clear, model view saved and reset, Render, restored.
    void RenderFrame();

private:
    std::unique_ptr<wxGLContext> m_context;
    bool m_glInitialised = false;
    wxSize m_appliedSize;
    int m_paints = 0;
};
