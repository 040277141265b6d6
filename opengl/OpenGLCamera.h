// The orbit camera of the 3-D canvas: an eye circling a target point, with distance, yaw and pitch (in
// degrees, z up) computed from the two; and the canvas's wheel and drag steps as plain functions.
#pragma once

#include "common/Property.h"
#include "opengl/OpenGLTypes.h"

#include <wx/string.h>

class OpenGLCamera
{
public:
    OpenGLCamera(const ogl_position& eye, const ogl_position& target);
    virtual ~OpenGLCamera() = default;

    /// Binds distance, yaw and pitch to this camera's getters and setters.
    void initProperties();

    float getDistance();
    /// Degrees, -180..180; 0 when the eye lies on the +x side of the target.
    float getYaw();
    /// Degrees; positive when the eye is above the target.
    float getPitch();
    void setDistance(float distance);
    void setYaw(float yaw);
    void setPitch(float pitch);
    /// Places the eye on the sphere about the target; the pitch is held just short of +-90 degrees.
    void UpdatePosition(float pitch, float yaw, float distance);
    /// The viewing direction turned 90 degrees upwards.
    ogl_position up();
    void Pan(float dx, float dy, float dz);
    /// Moves eye and target by to - from.
    void Pan(const ogl_position& from, const ogl_position& to);
    wxString toString();

    const ogl_position& GetEye() const { return m_eye; }
    const ogl_position& GetTarget() const { return m_target; }

    Property<OpenGLCamera, float> distance;
    Property<OpenGLCamera, float> yaw;
    Property<OpenGLCamera, float> pitch;

private:
    ogl_position m_eye;
    ogl_position m_target;
};

namespace glcamera {

/// The distance after one wheel event: one notch of a tenth of the model size per event whatever the
/// rotation's size, forward coming closer, never nearer than the model size.
float WheelDistance(float distance, int wheelRotation, double modelSize);

struct Turn
{
    float yaw;
    float pitch;
};
/// Yaw and pitch after a left-button drag from (lastX, lastY) to (x, y) on a client area of width x
/// height: half the width turns by 90 degrees (leftwards increases the yaw), half the height tilts by
/// 45 degrees (downwards raises the camera).
Turn DragTurn(float yaw, float pitch, int lastX, int lastY, int x, int y, int width, int height);

/// The distance that frames a model of that size.
float FramingDistance(double modelSize);

} // namespace glcamera
