/*
 * Arithmetic and storage for the values handed to OpenGL. Positions are scaled or turned in x, y
 * and z, while colours are brought into 0..1 on construction so that blending between two of them
 * needs no further clamping. The list keeps each position in its own allocation: copying the list
 * duplicates the positions, and looking one up goes by its address.
 */
#include "opengl/OpenGLTypes.h"

#include <algorithm>

ogl_position& ogl_position::operator=(const ogl_position& other)
{
    if (this != &other)
        set(other.x, other.y, other.z, other.w);
    return *this;
}

ogl_position& ogl_position::operator=(const float xyz[3])
{
    set(xyz[0], xyz[1], xyz[2], 1);
    return *this;
}

void ogl_position::set(float x_, float y_, float z_, float w_)
{
    x = x_;
    y = y_;
    z = z_;
    w = w_;
}

// In homogeneous coordinates w divides the other three, so scaling it as well would cancel the
// factor.
ogl_position ogl_position::operator*(float factor) const
{
    return ogl_position(x * factor, y * factor, z * factor, w);
}

ogl_position& ogl_position::operator*=(float factor)
{
    x *= factor;
    y *= factor;
    z *= factor;
    return *this;
}

// Each result component is one matrix row times (x, y, z), summed in double and then narrowed. The
// w of p is ignored. The rows (0, -1, 0), (1, 0, 0), (0, 0, 1) turn (1, 0, 0) into (0, 1, 0).
ogl_position operator*(const QuorMatrix<double>& m, const ogl_position& p)
{
    if (m.getRowCount() != 3 || m.getColCount() != 3)
        return ogl_position(0, 0, 0, 1);
    float out[3];
    for (unsigned i = 0; i < 3; ++i)
        out[i] = static_cast<float>(m.get(i, 0) * p.x + m.get(i, 1) * p.y + m.get(i, 2) * p.z);
    return ogl_position(out);
}

namespace {
float unit(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

ogl_color::ogl_color(float r, float g, float b, float a)
    : red(unit(r)), green(unit(g)), blue(unit(b)), alpha(unit(a))
{
}

ogl_color::ogl_color(const wxColour& colour)
{
    *this = colour;
}

ogl_color& ogl_color::operator=(const wxColour& colour)
{
    // The temporary is an ogl_color, so this picks the implicit assignment and does not call
    // itself again.
    if (!colour.IsOk())
        return *this = ogl_color();
    red = colour.Red() / 255.0f;
    green = colour.Green() / 255.0f;
    blue = colour.Blue() / 255.0f;
    alpha = colour.Alpha() / 255.0f;
    return *this;
}

// Alpha is blended like the colours. Red 0.2 towards 0.6 at t 0.25 gives 0.3.
ogl_color ogl_color::gradient(const ogl_color& other, double t) const
{
    if (t < 0 || t > 1)
        return *this;
    ogl_color out;
    out.red = static_cast<float>(red + t * (other.red - red));
    out.green = static_cast<float>(green + t * (other.green - green));
    out.blue = static_cast<float>(blue + t * (other.blue - blue));
    out.alpha = static_cast<float>(alpha + t * (other.alpha - alpha));
    return out;
}

ogl_vertices::ogl_vertices(const ogl_vertices& other)
{
    *this = other;
}

ogl_vertices& ogl_vertices::operator=(const ogl_vertices& other)
{
    // Without this test, clearing the list would destroy the very positions about to be copied.
    if (this == &other)
        return *this;
    m_items.clear();
    m_items.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        m_items.push_back(std::make_unique<ogl_position>(*item));
    return *this;
}

// Growth moves the pointers, not the positions, so references to elements stay valid and position
// may itself be an element of this list.
void ogl_vertices::Add(const ogl_position& position, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        m_items.push_back(std::make_unique<ogl_position>(position));
}

void ogl_vertices::Insert(const ogl_position& position, size_t index, size_t count)
{
    index = std::min(index, m_items.size());
    // begin() is taken anew on each pass, since an insertion can reallocate the vector and
    // invalidate iterators.
    for (size_t i = 0; i < count; ++i)
        m_items.insert(m_items.begin() + index, std::make_unique<ogl_position>(position));
}

void ogl_vertices::RemoveAt(size_t index, size_t count)
{
    if (index >= m_items.size())
        return;
    // A count reaching past the end is cut: with 5 items, index 3 and count 10 remove the last 2.
    const size_t end = std::min(m_items.size(), index + count);
    m_items.erase(m_items.begin() + index, m_items.begin() + end);
}

// Elements have distinct addresses, so fromEnd changes how soon a match is found, not which index
// is returned.
int ogl_vertices::Index(const ogl_position& position, bool fromEnd) const
{
    const int n = static_cast<int>(m_items.size());
    for (int k = 0; k < n; ++k)
    {
        const int i = fromEnd ? n - 1 - k : k;
        if (m_items[i].get() == &position)
            return i;
    }
    return -1;
}
