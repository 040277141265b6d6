// The small values the OpenGL canvases and the drawer hand to each other: a position, a colour and an
// owning list of positions.
#pragma once

#include "common/QuorMatrix.h"

#include <wx/colour.h>

#include <memory>
#include <vector>

/// A point (w 1) or direction in model space.
struct ogl_position
{
    float x = 0, y = 0, z = 0, w = 1;

    ogl_position() = default;
    ogl_position(float x_, float y_, float z_, float w_ = 1) : x(x_), y(y_), z(z_), w(w_) {}
    explicit ogl_position(const float xyz[3]) : x(xyz[0]), y(xyz[1]), z(xyz[2]), w(1) {}
    ogl_position(const ogl_position&) = default;

    ogl_position& operator=(const ogl_position& other);
    ogl_position& operator=(const float xyz[3]);
    void set(float x_, float y_, float z_, float w_);
    /// Scales x, y and z; w stays.
    ogl_position operator*(float factor) const;
    ogl_position& operator*=(float factor);
};

/// A 3 x 3 matrix turns the position (w becomes 1); a matrix of any other size gives (0, 0, 0, 1).
ogl_position operator*(const QuorMatrix<double>& matrix, const ogl_position& position);

/// An OpenGL colour, each component 0..1.
struct ogl_color
{
    float red = 0, green = 0, blue = 0, alpha = 1;

    ogl_color() = default;
    /// Each value is clamped into 0..1.
    ogl_color(float r, float g, float b, float a);
    /// Each byte / 255; an invalid colour gives opaque black.
    ogl_color(const wxColour& colour);
    ogl_color& operator=(const wxColour& colour);

    /// this + t * (other - this) for t in 0..1; outside that range an unchanged copy.
    ogl_color gradient(const ogl_color& other, double t) const;
    const float* data() const { return &red; }
};

/// An owning list of positions, each element its own heap copy (the interface of a wx object array).
class ogl_vertices
{
public:
    ogl_vertices() = default;
    ogl_vertices(const ogl_vertices& other);
    ogl_vertices& operator=(const ogl_vertices& other);

    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    ogl_position& Item(size_t index) const { return *m_items[index]; }
    ogl_position& operator[](size_t index) const { return *m_items[index]; }
    ogl_position& Last() const { return *m_items.back(); }

    void Add(const ogl_position& position, size_t count = 1);
    /// Inserts before index (at the end when index is the count).
    void Insert(const ogl_position& position, size_t index, size_t count = 1);
    /// Nothing happens when index is past the end.
    void RemoveAt(size_t index, size_t count = 1);
    void Clear() { m_items.clear(); }
    /// The index of the stored element at that address (not of an equal value), or -1.
    int Index(const ogl_position& position, bool fromEnd = false) const;

private:
    std::vector<std::unique_ptr<ogl_position>> m_items;
};
