// The canvases on the virtual display: the pixel format, the paint cycle, the 3-D canvas's state, mouse
// navigation and framing, and the drawer's 3-D solids with the model bounds it reports.
#include "tests/drawing/GoldenImage.h"
#include "tests/opengl/GLTestSupport.h"

#include <cmath>

namespace {

using namespace gltest;

// Mouse input is made up and handed straight to the window's handler, so each step is done when
// the call returns; no pointer, focus or event loop is involved.
class OpenGLCanvas : public GLTest
{
protected:
    static void send(wxWindow* window, wxEventType type, int x, int y, bool leftDown = false, int wheel = 0)
    {
        wxMouseEvent event(type);
        event.SetEventObject(window);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = leftDown;
        event.m_wheelRotation = wheel;
        // 120 is the usual rotation of one wheel notch, so a wheel argument of 360 stands for
        // three notches in a single event.
        event.m_wheelDelta = 120;
        window->GetEventHandler()->ProcessEvent(event);
    }
    // True means a handler ran and passed the event on with Skip(). The event sits at (0, 0) with
    // no button held, which matters where a press could set the start of a drag.
    static bool skipped(wxWindow* window, wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();
    }
};

TEST_F(OpenGLCanvas, ASizeBeforeTheContextSetsNothingAndPaintsKeepTheMatrixStack)
{
    // Never shown and so never painted, this canvas gets no context. Its size handler must cope
    // with that, and ReadBack() must return an invalid image.
    auto* hidden = new Canvas2D(frame, wxSize(50, 50));
    hidden->Hide();
    hidden->SetSize(60, 40);
    wxSizeEvent size(wxSize(60, 40));
    hidden->GetEventHandler()->ProcessEvent(size);
    EXPECT_FALSE(hidden->HasContext());
    EXPECT_FALSE(hidden->ReadBack().IsOk());

    auto* canvas = make<Canvas2D>();
    ASSERT_TRUE(canvas->HasContext());
    // Render() notes the depth before it looks for a drawing, so empty frames serve here. A push
    // without its pop would raise the number from frame to frame.
    for (int i = 0; i < 3; ++i)
    {
        canvas->ReadBack();
        EXPECT_EQ(canvas->stackDepth, 2);
    }
    // A new size reaches the projection: one unit per pixel from the top left.
    canvas->SetSize(90, 60);
    runEventLoopUntil([&] { return canvas->GetClientSize() == wxSize(90, 60); });
    // The rectangle fills the lower right corner of the new size. A stale 120 by 80 projection
    // stretched over 90 by 60 would put it at x 60 to 67 and leave the pixel at 85 black.
    const wxImage image = frameOf(canvas, [](OpenGLDrawer& d) {
        d.enableAA(false);
        d.setBrush(*wxWHITE);
        d.setBrushStyle(wxBRUSHSTYLE_SOLID);
        d.setPen(*wxWHITE);
        d.drawRectangle(80, 50, 10, 10);
    });
    ASSERT_EQ(image.GetSize(), wxSize(90, 60));
    EXPECT_FALSE(near(image, 85, 55, kBlack));
    EXPECT_TRUE(near(image, 75, 55, kBlack));
}

TEST_F(OpenGLCanvas, TheThreeDCanvasStartsWithItsLightAndDepthState)
{
    auto* canvas = make<Canvas3D>();
    // Each flag starts as the opposite of what is expected, light1 as GL_TRUE, so the checks fail
    // if the drawing never runs.
    GLboolean depth = GL_FALSE, lighting = GL_FALSE, light0 = GL_FALSE, light1 = GL_TRUE, offset = GL_FALSE;
    GLfloat diffuse[4] = {}, position[4] = {};
    GLint depthBits = 0, alphaBits = 0;
    // The state is read inside the drawing, where the canvas's context is current; the checks
    // outside use the copies.
    frameOf(canvas, [&](OpenGLDrawer&) {
        depth = glIsEnabled(GL_DEPTH_TEST);
        lighting = glIsEnabled(GL_LIGHTING);
        light0 = glIsEnabled(GL_LIGHT0);
        light1 = glIsEnabled(GL_LIGHT1);
        offset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glGetLightfv(GL_LIGHT0, GL_POSITION, position);
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    });
    EXPECT_TRUE(depth && lighting && light0 && offset);
    EXPECT_FALSE(light1);
    EXPECT_EQ(diffuse[0], 1.0f);
    // A fourth coordinate of 0 makes the light directional: it shines from a direction and not
    // from a point.
    EXPECT_EQ(position[3], 0.0f);
    // Lower bounds, as a driver may grant more bits than asked for.
    EXPECT_GE(depthBits, 24);
    EXPECT_GE(alphaBits, 8);
}

TEST_F(OpenGLCanvas, DraggingTurnsTheCameraAndTheWheelZooms)
{
    auto* canvas = make<Canvas3D>(wxSize(200, 100));
    OpenGLCamera& camera = canvas->GetCamera();
    EXPECT_NEAR(camera.yaw.getValue(), 135, 1e-3);

    // A release without a press, and motion without a drag, are passed on and change nothing.
    EXPECT_TRUE(skipped(canvas, wxEVT_LEFT_UP));
    EXPECT_TRUE(skipped(canvas, wxEVT_MOTION));
    // The press at 150 starts the drag. The second press, at (0, 0), is passed on and must not
    // move the start: the next motion turns by the distance from 150.
    send(canvas, wxEVT_LEFT_DOWN, 150, 50, true);
    EXPECT_TRUE(skipped(canvas, wxEVT_LEFT_DOWN));
    // 100 pixels leftwards are half the width, so +90: 135 + 90 = 225, which reads back as -135.
    send(canvas, wxEVT_MOTION, 50, 50, true);
    EXPECT_NEAR(camera.yaw.getValue(), -135, 1e-3);
    // 25 pixels down of a height of 100 are a quarter, half of the 45 degrees that half the height
    // gives.
    send(canvas, wxEVT_MOTION, 50, 75, true);
    EXPECT_NEAR(camera.pitch.getValue(), 35.26439 + 22.5, 1e-3);
    EXPECT_FALSE(skipped(canvas, wxEVT_LEFT_UP));
    // The event claims a held button, yet nothing turns: the drag ended with the release, and the
    // canvas goes by that.
    send(canvas, wxEVT_MOTION, 0, 0, true);
    EXPECT_NEAR(camera.pitch.getValue(), 35.26439 + 22.5, 1e-3);

    // The right button keeps its own flag and moves nothing.
    send(canvas, wxEVT_RIGHT_DOWN, 10, 10);
    EXPECT_TRUE(skipped(canvas, wxEVT_RIGHT_DOWN));
    EXPECT_FALSE(skipped(canvas, wxEVT_RIGHT_UP));
    EXPECT_TRUE(skipped(canvas, wxEVT_RIGHT_UP));

    // With nothing drawn the model size is 1, framed at distance 4, which gives the wheel steps of
    // 0.1.
    canvas->resetView();
    EXPECT_NEAR(camera.distance.getValue(), 4, 1e-4);
    for (int i = 0; i < 10; ++i)
        send(canvas, wxEVT_MOUSEWHEEL, 0, 0, false, 120);
    EXPECT_NEAR(camera.distance.getValue(), 3, 1e-3);
    // Three notches in one event still make one step, 3 to 3.1.
    send(canvas, wxEVT_MOUSEWHEEL, 0, 0, false, -360);
    EXPECT_NEAR(camera.distance.getValue(), 3.1, 1e-3);
}

TEST_F(OpenGLCanvas, ADrawerReportsTheBoundsOfWhatItDrewAndResetFramesThem)
{
    auto* canvas = make<Canvas3D>();
    // A frame without solids reports the default model: size 1 about the origin.
    frameOf(canvas, [](OpenGLDrawer& d) {
        EXPECT_TRUE(d.is3dCanvas());
        EXPECT_EQ(d.getModelSize(), 1);
    });
    EXPECT_EQ(canvas->GetModelSize(), 1);
    EXPECT_EQ(canvas->GetModelCentre().x, 0);

    // From x = -1 to 3 the centre is (-1 + 3) / 2 = 1 and the size the length 4.
    frameOf(canvas, [](OpenGLDrawer& d) { d.drawLine3d(ogl_position(-1, 0, 0), ogl_position(3, 0, 0)); });
    EXPECT_EQ(canvas->GetModelCentre().x, 1);
    EXPECT_EQ(canvas->GetModelCentre().y, 0);
    EXPECT_EQ(canvas->GetModelSize(), 4);

    // The size is the box's diagonal, sqrt(4 + 16 + 36). The line of the previous frame reached x
    // = -1 and no longer counts, as bounds start anew with each frame's drawer.
    frameOf(canvas, [](OpenGLDrawer& d) {
        d.drawCube(ogl_position(0, 0, 0), ogl_position(2, 4, 6));
        // Spheres, cylinders and tessellated polygons leave the bounds alone.
        d.drawSphere(50, 0, 0, 0, false);
        d.drawCylinder(1, 40, 0, 0, 0, true, 0, 0);
    });
    EXPECT_EQ(canvas->GetModelCentre().x, 1);
    EXPECT_EQ(canvas->GetModelCentre().y, 2);
    EXPECT_EQ(canvas->GetModelCentre().z, 3);
    EXPECT_NEAR(canvas->GetModelSize(), std::sqrt(56.0), 1e-9);

    // Twice the diagonal, about 14.97, with the target on the box's centre. The angles stay.
    canvas->resetView();
    OpenGLCamera& camera = canvas->GetCamera();
    EXPECT_NEAR(camera.distance.getValue(), 2 * std::sqrt(56.0), 1e-4);
    EXPECT_EQ(camera.GetTarget().y, 2);
    EXPECT_NEAR(camera.yaw.getValue(), 135, 1e-3);
}

TEST_F(OpenGLCanvas, SolidsKeepTheirMatricesAndTheCullState)
{
    auto* canvas = make<Canvas3D>();
    frameOf(canvas, [](OpenGLDrawer& d) {
        // Compared bit for bit: undoing the rotations by turning back would leave rounding errors
        // and fail.
        GLfloat before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        d.drawCylinder(1, 2, 3, 4, 5, false, 30, 60);
        d.drawSphere(1, 2, 3, 4, true);
        d.drawTeapot(1, 1, 1, 1, false);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(before[i], after[i]);

        ogl_vertices square;
        square.Add(ogl_position(0, 0, 0));
        square.Add(ogl_position(1, 0, 0));
        square.Add(ogl_position(1, 1, 0));
        // Called once with culling off and once with it on, as drawFace() must leave the switch as
        // it found it whichever way it stood.
        d.drawFace(square, {}, 2);
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        glEnable(GL_CULL_FACE);
        d.drawFace(square, {}, 3);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        glDisable(GL_CULL_FACE);
    });
}

TEST_F(OpenGLCanvas, ASceneOfSolidsMatchesItsPicture)
{
    auto* canvas = make<Canvas3D>(wxSize(160, 120));
    canvas->GetCamera().distance.setValue(3);
    const wxImage image = frameOf(canvas, [&](OpenGLDrawer& d) {
        // The view is set up inside the drawing because it needs the current context, and after
        // the distance was changed so that the picture uses it.
        canvas->setupView();
        canvas->drawAxes();
        d.drawCube(ogl_position(0, 0, 0), 2, 2, 2,
                   {*wxRED, *wxGREEN, *wxBLUE, *wxCYAN, wxColour(255, 0, 255), *wxYELLOW});
        // The sphere gets no colour of its own, so white is set to keep the cube's colours off it.
        glColor4f(1, 1, 1, 1);
        d.drawSphere(0.7, 0, 2.2, 0, false);
    });
    ASSERT_TRUE(image.IsOk());
    // Checked apart from the picture comparison, so an almost empty frame fails by itself.
    EXPECT_GT(countNot(image, kBlack), 1000u);
    EXPECT_TRUE(golden::MatchesGolden(image, "solids3d"));
}

TEST_F(OpenGLCanvas, NoThreeDSolidsOnATwoDCanvasButSpheresAndTessellatedPolygons)
{
    auto* canvas = make<Canvas2D>(wxSize(120, 80));
    const wxImage none = frameOf(canvas, [](OpenGLDrawer& d) {
        EXPECT_FALSE(d.is3dCanvas());
        // White on black: any of the calls below that drew something would show in the count.
        glColor4f(1, 1, 1, 1);
        ogl_vertices face;
        face.Add(ogl_position(10, 10, 0));
        face.Add(ogl_position(100, 10, 0));
        face.Add(ogl_position(100, 70, 0));
        d.drawLine3d(ogl_position(0, 40, 0), ogl_position(120, 40, 0));
        d.drawFace(face, {}, 1);
        d.drawCube(ogl_position(60, 40, 0), 40, 40, 0);
        d.drawCube(ogl_position(10, 10, 0), ogl_position(90, 70, 0));
        d.drawTeapot(20, 60, 40, 0, true);
        // -1 marks a drawer without model bounds, unlike the 1 of an empty 3-D frame.
        EXPECT_EQ(d.getModelSize(), -1);
        EXPECT_EQ(d.getModelOrigin().w, 1);
        EXPECT_EQ(d.getModelOrigin().x, 0);
    });
    ASSERT_TRUE(none.IsOk());
    EXPECT_EQ(countNot(none, kBlack), 0u);

    // A concave arrow: the notch between its barbs stays empty.
    const wxImage drawn = frameOf(canvas, [](OpenGLDrawer& d) {
        // The last point, (40, 40), bends inwards. The pixel at x 60 lies in the body, the one at
        // x 20 left of that point, in the notch that a plain convex fill would cover.
        ogl_vertices arrow;
        for (auto [x, y] : {std::pair{10, 10}, std::pair{110, 40}, std::pair{10, 70}, std::pair{40, 40}})
            arrow.Add(ogl_position(float(x), float(y), 0));
        d.drawNonPlanarPolygon(arrow, {*wxRED, *wxGREEN, *wxBLUE, *wxWHITE});
        d.drawSphere(8, 100, 70, 0, true);
    });
    ASSERT_TRUE(drawn.IsOk());
    EXPECT_TRUE(near(drawn, 60, 40, RGB{255, 255, 255}));
    EXPECT_TRUE(near(drawn, 20, 40, kBlack));
    // The 2-D projection keeps only the sphere's slice about z = 0: its rim.
    EXPECT_GT(countNot(drawn.GetSubImage(wxRect(88, 58, 24, 22)), kBlack), 5u);
}

} // namespace
