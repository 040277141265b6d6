// The orbit camera and the 3-D canvas's wheel and drag steps as plain maths, without a context.
#include "opengl/OpenGLCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Returned by value, so each test turns a camera of its own.
OpenGLCamera startingCamera()
{
    return OpenGLCamera(ogl_position(-5, 5, 5, 1), ogl_position(0, 0, 0, 1));
}

TEST(OpenGLCamera, TheStartingCameraLooksFromAboveTheBackLeft)
{
    OpenGLCamera camera = startingCamera();
    // Yaw is the angle of (-5, 5) in the ground plane, 135 degrees. Pitch is atan(5 / sqrt(50)),
    // about 35.26, and the distance sqrt(25 + 25 + 25).
    EXPECT_NEAR(camera.yaw.getValue(), 135, 1e-4);
    EXPECT_NEAR(camera.pitch.getValue(), 35.26439, 1e-3);
    EXPECT_NEAR(camera.distance.getValue(), std::sqrt(75.0), 1e-5);
    EXPECT_EQ(camera.toString(), "(-5.000, 5.000, 5.000)=>(0.000, 0.000, 0.000) (yaw = 135.0, pitch = 35.3)");
    // The up vector is the viewing direction turned 90 degrees upwards: square to eye - target.
    const ogl_position up = camera.up();
    // The dot product of up with eye minus target (-5, 5, 5); zero means a right angle.
    EXPECT_NEAR(-5 * up.x + 5 * up.y + 5 * up.z, 0, 1e-5);
    EXPECT_GT(up.z, 0);
}

TEST(OpenGLCamera, SettersMoveOnlyTheEyeOnTheSphere)
{
    OpenGLCamera camera = startingCamera();
    camera.distance.setValue(4);
    EXPECT_NEAR(camera.distance.getValue(), 4, 1e-5);
    EXPECT_NEAR(camera.yaw.getValue(), 135, 1e-3);
    camera.yaw.setValue(-90);
    // At yaw -90 the eye lies on the negative y axis, so x vanishes.
    EXPECT_NEAR(camera.GetEye().x, 0, 1e-5);
    EXPECT_LT(camera.GetEye().y, 0);
    EXPECT_EQ(camera.GetTarget().x, 0);

    // Held one degree short of straight up.
    camera.pitch.setValue(95);
    // The factor is the sine of 89 degrees: 95 was cut to 89, not mirrored over the pole.
    EXPECT_NEAR(camera.GetEye().z, 4 * 0.9998476955640354, 1e-5);
    EXPECT_NEAR(camera.pitch.getValue(), 89, 1e-3);
    camera.pitch.setValue(-120);
    EXPECT_NEAR(camera.pitch.getValue(), -89, 1e-3);

    // Eye on the target: all zero.
    OpenGLCamera still(ogl_position(1, 1, 1, 1), ogl_position(1, 1, 1, 1));
    // Without a direction the angles are undefined; the getters must give 0 and not NaN.
    EXPECT_EQ(still.distance.getValue(), 0);
    EXPECT_EQ(still.yaw.getValue(), 0);
    EXPECT_EQ(still.pitch.getValue(), 0);
}

TEST(OpenGLCamera, PanMovesEyeAndTargetTogether)
{
    OpenGLCamera camera(ogl_position(1, 1, 1, 1), ogl_position(0, 0, 0, 1));
    // The shift is the second point minus the first, (3, 4, 5), added to eye and target alike.
    camera.Pan(ogl_position(1, 2, 3, 1), ogl_position(4, 6, 8, 1));
    EXPECT_EQ(camera.GetEye().x, 4);
    EXPECT_EQ(camera.GetEye().y, 5);
    EXPECT_EQ(camera.GetEye().z, 6);
    EXPECT_EQ(camera.GetTarget().x, 3);
    EXPECT_EQ(camera.GetTarget().z, 5);
}

TEST(OpenGLCamera, EachWheelEventIsOneNotchOfATenthOfTheModelNeverNearerThanTheModel)
{
    // Model size 1 makes a step of 0.1, so ten events go from 4 to 3.
    float d = 4;
    for (int i = 0; i < 10; ++i)
        d = glcamera::WheelDistance(d, 120, 1.0);
    EXPECT_NEAR(d, 3.0, 1e-4);
    // 480 is four notches but still one step. Unclamped, 25 steps would end at 0.5; the model size
    // holds it at 1.
    for (int i = 0; i < 25; ++i)
        d = glcamera::WheelDistance(d, 480, 1.0);
    EXPECT_NEAR(d, 1.0, 1e-5);
    EXPECT_NEAR(glcamera::WheelDistance(1.05f, 120, 1.0), 1.0, 1e-6);
    // Even a rotation of -1 counts as a full step outwards.
    EXPECT_NEAR(glcamera::WheelDistance(d, -1, 1.0), 1.1, 1e-5);
    EXPECT_NEAR(glcamera::WheelDistance(40, -120, 3.0), 40.3, 1e-4);
    EXPECT_EQ(glcamera::WheelDistance(2.5f, 0, 1.0), 2.5f);
    // Without rotation there is no step, but the lower limit still applies.
    EXPECT_EQ(glcamera::WheelDistance(0.5f, 0, 1.0), 1.0f);
}

TEST(OpenGLCamera, DragsTurnByHalfTheClientArea)
{
    struct Case
    {
        int lastX, lastY, x, y, w, h;
        float yaw, pitch;
    };
    for (const Case& c : {Case{150, 0, 50, 0, 200, 100, 90, 0}, // half the width leftwards: +90
                          Case{0, 0, 100, 0, 200, 100, -90, 0}, // rightwards: -90
                          Case{0, 0, 0, 50, 200, 100, 0, 45},   // half the height downwards: +45
                          Case{3, 0, 2, 0, 1, 1, 90, 0}})       // a 1-pixel canvas divides by 1
    {
        // The turn starts from yaw 0 and pitch 0, so the results are the angles of the drag alone:
        // 100 of 200 pixels give 90 degrees.
        const glcamera::Turn t = glcamera::DragTurn(0, 0, c.lastX, c.lastY, c.x, c.y, c.w, c.h);
        EXPECT_NEAR(t.yaw, c.yaw, 1e-4);
        EXPECT_NEAR(t.pitch, c.pitch, 1e-4);
    }
    // Size 3 is framed at twice its size; size 1 gets 4 and not 2, so small models keep a larger
    // distance.
    EXPECT_EQ(glcamera::FramingDistance(1), 4);
    EXPECT_EQ(glcamera::FramingDistance(3), 6);
}

} // namespace
