// Canvases for the OpenGL tests on Mesa's software renderer under the virtual display: a 2-D and a 3-D
// canvas whose Render() runs the test's drawing with a drawer bound to the canvas, and a frame to show
// them in. A frame is read back before the swap, from the back buffer.
#pragma once

#include "opengl/GLCanvas2D.h"
#include "opengl/GLCanvas3D.h"
#include "opengl/OpenGLDrawer.h"
#include "tests/support/EventLoop.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <cstdlib>
#include <functional>

namespace gltest {

using Draw = std::function<void(OpenGLDrawer&)>;

template <class Base> class TestCanvas : public Base
{
public:
    TestCanvas(wxWindow* parent, const wxSize& size) : Base(parent, wxID_ANY, wxPoint(0, 0), size, 0) {}

    void Render() override
    {
        ++renders;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepth);
        if (!draw)
            return;
        // A drawer per frame, as the 3-D canvas expects: it reports the frame's model when it ends.
        OpenGLDrawer drawer(this);
        draw(drawer);
        if (readInside)
            inside = drawer.getFrameBufferAsImage(0, 0, 0, 0);
    }

    Draw draw;
    bool readInside = false;
    wxImage inside;
    int renders = 0;
    GLint stackDepth = 0;
};

using Canvas2D = TestCanvas<GLCanvas2D>;
using Canvas3D = TestCanvas<GLCanvas3D>;

class GLTest : public ::testing::Test
{
protected:
    GLTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "gl", wxPoint(0, 0), wxSize(420, 340));
        frame->Show();
    }
    ~GLTest() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    /// A shown canvas that has had its first paint; the test fails when no context of the canvas's
    /// pixel format could be made.
    template <class C> C* make(const wxSize& size = wxSize(120, 80))
    {
        auto* canvas = new C(frame, size);
        canvas->SetSize(size);
        runEventLoopUntil([&] { return canvas->IsShownOnScreen() && canvas->GetPaintCount() > 0; }, 20000);
        EXPECT_TRUE(canvas->HasContext()) << "the display refused the canvas's pixel format";
        return canvas;
    }

    /// One frame drawn by `draw`, read back before the swap; a frame that cannot be drawn fails the test.
    template <class C> wxImage frameOf(C* canvas, Draw draw)
    {
        canvas->draw = std::move(draw);
        wxImage image = canvas->ReadBack();
        canvas->draw = nullptr;
        // A frame that was never drawn would let the checks inside `draw` pass unseen.
        if (!image.IsOk())
            ADD_FAILURE() << "no frame was rendered: the canvas has no GL context";
        return image;
    }

    wxFrame* frame;
};

// Mesa's software renderer, chosen before the first canvas loads the driver.
inline const bool kSoftwareGL = (setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1), true);

struct RGB
{
    int r, g, b;
};
inline const RGB kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};
inline RGB at(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}
inline bool near(const wxImage& image, int x, int y, RGB want, int tolerance = 8)
{
    const RGB got = at(image, x, y);
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}
inline size_t countNot(const wxImage& image, RGB background, int tolerance = 8)
{
    size_t n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += near(image, x, y, background, tolerance) ? 0 : 1;
    return n;
}

} // namespace gltest
