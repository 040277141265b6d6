/*
 * Runs the paint cycle of an OpenGL canvas and can read a frame back as an image. Painting,
 * resizing and read-back all pass through MakeCurrent, which creates the context on demand and
 * runs InitGL once; GL calls are valid only after it returned true. RenderFrame prepares the
 * viewport and matrix and then calls the derived view's Render.
 */
#include "widgets/GLCanvasBase.h"

#include <GL/gl.h>
#include <wx/dcclient.h>

#include <vector>

namespace {
const wxGLAttributes& glCanvasAttributes()
{
    static const wxGLAttributes attributes = [] {
        wxGLAttributes a;
        a.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
        return a;
    }();
    return attributes;
}
} // namespace

GLCanvasBase::GLCanvasBase(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxGLCanvas(parent, glCanvasAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name)
{
    Bind(wxEVT_PAINT, &GLCanvasBase::OnPaint, this);
    // OnSize is virtual, so an override in a derived view is reached through this binding too.
    Bind(wxEVT_SIZE, &GLCanvasBase::OnSize, this);
}

GLCanvasBase::~GLCanvasBase()
{
    delete m_context;
}

bool GLCanvasBase::MakeCurrent()
{
    if (!IsShownOnScreen())
        return false;
    if (!m_context)
    {
        m_context = new wxGLContext(this);
        if (!m_context->IsOK())
        {
            // A failed context is dropped, so the next call tries again.
            delete m_context;
            m_context = nullptr;
            return false;
        }
    }
    if (!SetCurrent(*m_context))
        return false;
    if (!m_glInitialised)
    {
        // Set before the call, so an InitGL that itself calls MakeCurrent does not start over.
        m_glInitialised = true;
        InitGL();
    }
    return true;
}

void GLCanvasBase::SetupViewport()
{
    // GL counts physical pixels: 400 × 300 at scale factor 2 gives a viewport of 800 × 600.
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    glViewport(0, 0, size.x, size.y);
}

void GLCanvasBase::OnSize(wxSizeEvent& event)
{
    if (MakeCurrent())
        SetupViewport();
    event.Skip();
}

void GLCanvasBase::RenderFrame()
{
    SetupViewport();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Render();
}

void GLCanvasBase::OnPaint(wxPaintEvent&)
{
    // Needed even when nothing is drawn: without a paint DC, Windows keeps sending paint events.
    wxPaintDC dc(this);
    if (!MakeCurrent())
        return;
    RenderFrame();
    SwapBuffers();
    DrawDC(dc);
    ++m_paints;
}

wxImage GLCanvasBase::ReadBack()
{
    if (!MakeCurrent())
        return wxImage();
    RenderFrame();
    glFinish();
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    if (size.x < 1 || size.y < 1)
        return wxImage();
    std::vector<unsigned char> pixels(static_cast<size_t>(size.x) * size.y * 3);
    // Rows must be packed tightly: 5 pixels take 15 bytes, and the default alignment of 4 would
    // pad them to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    wxImage image(size.x, size.y);
    unsigned char* out = image.GetData();
    const size_t row = static_cast<size_t>(size.x) * 3;
    // GL rows run bottom-up.
    for (int y = 0; y < size.y; ++y)
        std::copy(pixels.begin() + (size.y - 1 - y) * row, pixels.begin() + (size.y - y) * row,
                  out + y * row);
    return image;
}
