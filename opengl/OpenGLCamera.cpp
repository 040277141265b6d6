/*
 * Keeps an eye and a target point and derives distance, yaw and pitch from them on demand. Each
 * setter reads the other two values back, then UpdatePosition() rebuilds the eye around the
 * unmoved target, while panning shifts both points together. No angle is stored, so the eye must
 * stay off the target and off the vertical through it, or its direction could not be recovered.
 * The free functions at the end compute new values without touching a camera.
 */
#include "opengl/OpenGLCamera.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

float radians(float degrees)
{
    return static_cast<float>(degrees * kPi / 180.0);
}

float degrees(double radians)
{
    return static_cast<float>(radians * 180.0 / kPi);
}
} // namespace

OpenGLCamera::OpenGLCamera(const ogl_position& eye, const ogl_position& target) : m_eye(eye), m_target(target)
{
    initProperties();
}

void OpenGLCamera::initProperties()
{
    distance = {this, &OpenGLCamera::setDistance, &OpenGLCamera::getDistance};
    yaw = {this, &OpenGLCamera::setYaw, &OpenGLCamera::getYaw};
    pitch = {this, &OpenGLCamera::setPitch, &OpenGLCamera::getPitch};
}

float OpenGLCamera::getDistance()
{
    const float dx = m_eye.x - m_target.x, dy = m_eye.y - m_target.y, dz = m_eye.z - m_target.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// For eye (-5, 5, 5) and target (0, 0, 0) this is atan2(5, -5), 135 degrees; getPitch() gives
// about 35.3 and getDistance() about 8.66.
float OpenGLCamera::getYaw()
{
    return degrees(std::atan2(m_eye.y - m_target.y, m_eye.x - m_target.x));
}

float OpenGLCamera::getPitch()
{
    const float dx = m_eye.x - m_target.x, dy = m_eye.y - m_target.y;
    return degrees(std::atan2(m_eye.z - m_target.z, std::sqrt(dx * dx + dy * dy)));
}

// At distance 0 the eye falls onto the target, and both angles read back as 0 afterwards.
void OpenGLCamera::setDistance(float d)
{
    UpdatePosition(getPitch(), getYaw(), d);
}

void OpenGLCamera::setYaw(float y)
{
    UpdatePosition(getPitch(), y, getDistance());
}

void OpenGLCamera::setPitch(float p)
{
    UpdatePosition(p, getYaw(), getDistance());
}

void OpenGLCamera::UpdatePosition(float p, float y, float d)
{
    double cosP, sinP;
    // Held one degree short of straight up or down, so that the view never flips over.
    if (p > 89)
    {
        // Cosine and sine of 89 degrees. The small non-zero cosine keeps a horizontal offset, from
        // which getYaw() can still read the yaw.
        cosP = 0.017452383083348;
        sinP = 0.9998476955640354;
    }
    else if (p < -89)
    {
        cosP = 0.017452383083348;
        sinP = -0.9998476955640354;
    }
    else
    {
        cosP = std::cos(radians(p));
        sinP = std::sin(radians(p));
    }
    const float yawRad = radians(y);
    // With the target at the origin, pitch 0, yaw 90 and distance 10 put the eye at (0, 10, 0). A
    // yaw of 190 is accepted but reads back as -170.
    m_eye.x = static_cast<float>(m_target.x + d * cosP * std::cos(yawRad));
    m_eye.y = static_cast<float>(m_target.y + d * cosP * std::sin(yawRad));
    m_eye.z = static_cast<float>(m_target.z + d * sinP);
}

// Stays perpendicular to the line of sight, as gluLookAt needs: at pitch 0 it is (0, 0, 1), at yaw
// 135 and pitch 35.3 about (0.41, -0.41, 0.82).
ogl_position OpenGLCamera::up()
{
    const float a = radians(getPitch() + 90);
    const float b = radians(getYaw());
    return ogl_position(std::cos(a) * std::cos(b), std::cos(a) * std::sin(b), std::sin(a), 1);
}

void OpenGLCamera::Pan(float dx, float dy, float dz)
{
    for (ogl_position* p : {&m_eye, &m_target})
    {
        p->x += dx;
        p->y += dy;
        p->z += dz;
    }
}

void OpenGLCamera::Pan(const ogl_position& from, const ogl_position& to)
{
    Pan(to.x - from.x, to.y - from.y, to.z - from.z);
}

wxString OpenGLCamera::toString()
{
    return wxString::Format("(%.3f, %.3f, %.3f)", m_eye.x, m_eye.y, m_eye.z) + "=>" +
           wxString::Format("(%.3f, %.3f, %.3f)", m_target.x, m_target.y, m_target.z) +
           wxString::Format(" (yaw = %.1f, pitch = %.1f)", getYaw(), getPitch());
}

namespace glcamera {

float WheelDistance(float distance, int wheelRotation, double modelSize)
{
    const int step = wheelRotation > 0 ? 1 : wheelRotation < 0 ? -1 : 0;
    const double next = distance - step * modelSize / 10;
    // With model size 10, a forward event takes 20 to 19, and 10.5 stops at 10 instead of 9.5.
    return static_cast<float>(std::max(next, modelSize));
}

Turn DragTurn(float yaw, float pitch, int lastX, int lastY, int x, int y, int width, int height)
{
    // The lower bound of 1 avoids dividing by zero on an empty client area.
    const double sx = std::max(1.0, width * 0.5);
    const double sy = std::max(1.0, height * 0.5);
    Turn turn;
    // On a width of 400, a drag 20 pixels to the left adds 20 / 200 * 90 = 9 degrees. The pitch is
    // not limited here; UpdatePosition() does that.
    turn.yaw = static_cast<float>(yaw + (lastX - x) / sx * 180 * 0.5);
    turn.pitch = static_cast<float>(pitch - (lastY - y) / sy * 90 * 0.5);
    return turn;
}

float FramingDistance(double modelSize)
{
    // Size 1 gives 4, size 10 gives 20, from where ten forward wheel events reach the nearest
    // distance.
    return static_cast<float>(std::max(4.0, 2 * modelSize));
}

} // namespace glcamera
