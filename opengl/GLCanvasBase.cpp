#include "opengl/GLCanvasBase.h"

#include <GL/gl.h>
#include <malloc.h>
#include <wx/dcclient.h>

#include <cstdlib>

#include <mutex>
#include <vector>

namespace {
// Double-buffered RGBA of 8 bits a channel with a depth buffer; the canvas refuses to run on less.
const int kPixelFormat[] = {WX_GL_RGBA,
                            WX_GL_DOUBLEBUFFER,
                            WX_GL_MIN_RED,
                            8,
                            WX_GL_MIN_GREEN,
                            8,
                            WX_GL_MIN_BLUE,
                            8,
                            WX_GL_MIN_ALPHA,
                            8,
                            WX_GL_DEPTH_SIZE,
                            32,
                            0};

// Mesa's software renderer takes and frees a few hundred kilobytes of heap for each display list it
// plays (every glyph of a polygon font). With the C library's default the freed top of the heap goes back
// to the kernel each time and comes back as fresh zeroed pages: half a frame's time in page faults. The
// heap keeps up to 32 MB of such free space instead.
void keepFreedHeapForRendering()
{
    static std::once_flag done;
    std::call_once(done, [] { mallopt(M_TRIM_THRESHOLD, 32 << 20); });
}

// Without a graphics processor Mesa renders in software, by default handing every frame to one rasterizer
// thread per processor and waiting on them all at the swap. The program's canvases are small (a graph of
// 240 x 160 is a dozen tiles), so a frame took longer in waking and waiting for those threads than in
// drawing, the more so on a busy machine where each of them must be scheduled first: a graph of a 20-gauge
// page at the wire rate took 4.1 ms of the GUI thread a frame that way, 2.5 ms drawing in it. The pictures
// are the same either way. Mesa reads the setting once, when the toolkit first opens the display (before the
// first canvas), so it is set as the program loads; a value the user set stays as it is, and a hardware
// driver never reads it.
const bool kSoftwareFramesInThisThread = (setenv("LP_NUM_THREADS", "0", 0), true);
} // namespace

GLCanvasBase::GLCanvasBase(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxGLCanvas(parent, id, kPixelFormat, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name, wxNullPalette)
{
    keepFreedHeapForRendering();
    Bind(wxEVT_SIZE, &GLCanvasBase::OnSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &GLCanvasBase::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &GLCanvasBase::OnPaint, this);
}

GLCanvasBase::~GLCanvasBase() = default;

bool GLCanvasBase::MakeCurrent()
{
    if (!IsShownOnScreen())
        return false;
    if (!m_context)
    {
        m_context = std::make_unique<wxGLContext>(this);
        if (!m_context->IsOK())
        {
            m_context.reset();
            return false;
        }
    }
    if (!SetCurrent(*m_context))
        return false;
    if (!m_glInitialised)
    {
        m_glInitialised = true;
        InitGL();
    }
    const wxSize size = GetClientSize();
    if (size != m_appliedSize)
    {
        // A size event that came before the context existed set nothing; its size is applied now.
        m_appliedSize = size;
        ApplySize(size);
    }
    return true;
}

void GLCanvasBase::ApplySize(const wxSize& size)
{
    const wxSize pixels = size * GetContentScaleFactor();
    glViewport(0, 0, pixels.x, pixels.y);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, size.x, size.y, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GLCanvasBase::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (!m_context)
        return;
    // MakeCurrent applies a changed size.
    MakeCurrent();
}

void GLCanvasBase::RenderFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    Render();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void GLCanvasBase::OnPaint(wxPaintEvent&)
{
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
