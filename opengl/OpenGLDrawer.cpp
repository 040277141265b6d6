// The drawer's state, pen and brush, and the flat shapes.
#include "opengl/OpenGLDrawer.h"

#include "opengl/GLCanvas2D.h"
#include "opengl/GLCanvas3D.h"
#include "opengl/OpenGLFont.h"

#include <GL/gl.h>

#include <array>
#include <cmath>

namespace {

using Stipple = std::array<GLubyte, 128>;

// Each row takes four bytes and column 0 is the highest bit of the first, the bit order GL unpacks
// by default. Row 2, column 9 sets 0x40 in byte 9. The OR keeps bits set earlier, so patterns can
// be overlaid.
void setColumn(Stipple& s, int row, int column)
{
    s[row * 4 + column / 8] |= static_cast<GLubyte>(0x80 >> (column % 8));
}

// The hatch patterns, 32 rows of 32 bits each, built once.
struct Hatches
{
    Stipple bdiagonal{}, fdiagonal{}, crossdiag{}, horizontal{}, vertical{}, cross{};

    Hatches()
    {
        for (int r = 0; r < 32; ++r)
        {
            // The diagonals repeat every 16 columns. Row 20 gives m = 4, so one direction sets
            // columns 4 and 20 and the other 11 and 27, while crossdiag collects both.
            const int m = r % 16;
            for (Stipple* s : {&bdiagonal, &crossdiag})
            {
                setColumn(*s, r, m);
                setColumn(*s, r, m + 16);
            }
            for (Stipple* s : {&fdiagonal, &crossdiag})
            {
                setColumn(*s, r, 15 - m);
                setColumn(*s, r, 31 - m);
            }
            for (Stipple* s : {&vertical, &cross})
                for (int c : {7, 15, 23, 31})
                    setColumn(*s, r, c);
            // Rows 7, 15, 23 and 31 are filled across, the same spacing of 8 as the vertical
            // lines, so the cross pattern has square cells.
            if (r % 8 == 7)
                for (Stipple* s : {&horizontal, &cross})
                    for (int c = 0; c < 32; ++c)
                        setColumn(*s, r, c);
        }
    }
};

// Built on the first call and kept until the program ends, so the pointers taken from it stay
// valid.
const Hatches& hatches()
{
    static const Hatches h;
    return h;
}

// Radians. 418 steps reach 6.27, just short of a full turn at about 6.283; GL joins the last
// vertex to the first and so closes the gap.
constexpr double kArcStep = 0.015;
// 0, 0.015, ... 6.27: the vertices of a full ellipse.
constexpr int kEllipseVertices = 419;

// Any value other than the two named ones counts as nicest.
GLenum hintOf(int type)
{
    return type == OpenGLDrawer::AA_DONT_CARE ? GL_DONT_CARE
           : type == OpenGLDrawer::AA_FASTEST ? GL_FASTEST
                                              : GL_NICEST;
}

} // namespace

// On an early return the members keep their in-class defaults and no GL state is touched. With a
// null canvas the calls below go to whatever context is current.
OpenGLDrawer::OpenGLDrawer(GLCanvasBase* canvas, const wxColour& eraseColour) : m_canvas(canvas)
{
    // A drawer made outside the paint cycle must not set its state on another canvas's context; a
    // canvas not yet shown has none, and its owner sets what it needs while it renders.
    if (m_canvas && !m_canvas->MakeCurrent())
        return;
    if (eraseColour.IsOk())
    {
        // The colour has to be set first, because glClear uses the clear colour in force at that
        // moment.
        setEraseColor(eraseColour);
        eraseBackground();
    }
    init();
}

// The canvas is still used here, so it must outlive the drawer. The bounds go out first, then each
// popFont() frees the current font and restores the one below, until the stack is empty.
OpenGLDrawer::~OpenGLDrawer()
{
    if (is3dCanvas())
        updateWorld();
    while (popFont())
    {
    }
    m_font.reset();
}

void OpenGLDrawer::init()
{
    m_penWidth = 1;
    m_penStyle = wxPENSTYLE_SOLID;
    m_brushStyle = wxBRUSHSTYLE_TRANSPARENT;
    // The bounds start as a single point at the origin and only grow from there, so they contain
    // (0, 0, 0) whatever is drawn.
    m_minX = m_minY = m_minZ = m_maxX = m_maxY = m_maxZ = 0;
    enableAA(true, AA_NICEST);
    // A 2-D canvas starts with flat shading, so colours given per vertex blend only after
    // enableShading(true). Any other canvas, and a null one, takes the smooth branch.
    if (dynamic_cast<GLCanvas2D*>(m_canvas))
        enableShading(false);
    else
    {
        enableShading(true);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    }
    glDisable(GL_POLYGON_STIPPLE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_fontAlignment = 0;
    m_lineSpacing = 1.0;
    m_lineLength = 90000;
}

// GL smoothing works through the alpha of edge pixels, so it shows only where blending is on,
// which is left to the caller. Switching off leaves the hints as they were.
void OpenGLDrawer::enableAA(bool on, int type)
{
    for (GLenum cap : {GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH})
        on ? glEnable(cap) : glDisable(cap);
    if (!on)
        return;
    const GLenum hint = hintOf(type);
    glHint(GL_POINT_SMOOTH_HINT, hint);
    glHint(GL_LINE_SMOOTH_HINT, hint);
    glHint(GL_POLYGON_SMOOTH_HINT, hint);
}

void OpenGLDrawer::enableShading(bool on)
{
    glShadeModel(on ? GL_SMOOTH : GL_FLAT);
}

void OpenGLDrawer::setEraseColor(const wxColour& colour)
{
    const ogl_color c(colour);
    glClearColor(c.red, c.green, c.blue, c.alpha);
}

void OpenGLDrawer::eraseBackground()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A plane keeps the points where ax + by + cz + d is at least 0. With x = 10 and width = 20 the
// first two planes demand x - 10 >= 0 and 30 - x >= 0, which leaves 10 to 30. Clip planes act on
// drawn shapes but not on glClear, so eraseBackground() still clears the whole buffer.
void OpenGLDrawer::setClippingRect(const wxRect& rect)
{
    const GLdouble planes[4][4] = {{1, 0, 0, -double(rect.x)},
                                   {-1, 0, 0, double(rect.x + rect.width)},
                                   {0, 1, 0, -double(rect.y)},
                                   {0, -1, 0, double(rect.y + rect.height)}};
    for (int i = 0; i < 4; ++i)
    {
        glClipPlane(GL_CLIP_PLANE0 + i, planes[i]);
        glEnable(GL_CLIP_PLANE0 + i);
    }
}

void OpenGLDrawer::clearClipping()
{
    for (int i = 0; i < 4; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
}

wxSize OpenGLDrawer::getSize() const
{
    return m_canvas ? m_canvas->GetClientSize() : wxDefaultSize;
}

ogl_color OpenGLDrawer::convertFromWxColor(const wxColour& colour)
{
    return ogl_color(colour);
}

wxColour OpenGLDrawer::convertToWxColor(const ogl_color& c)
{
    // Truncates rather than rounds, so 0.5 becomes 127. Values outside 0 to 1 wrap around instead
    // of being clamped: 1.2 gives 306, which is stored as 50.
    auto byte = [](float v) { return static_cast<unsigned char>(static_cast<int>(v * 255) & 0xFF); };
    return wxColour(byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
}

void OpenGLDrawer::applyColor(const ogl_color& c) const
{
    glColor4f(c.red, c.green, c.blue, c.alpha);
}

void OpenGLDrawer::applyColor(const wxColour& colour) const
{
    applyColor(ogl_color(colour));
}

// Lines and points draw with GL's current colour, so the pen colour is applied at once and not
// just stored.
void OpenGLDrawer::setPen(const wxColour& colour)
{
    m_penColor = colour;
    applyColor(m_penColor);
}

void OpenGLDrawer::setPenWidth(float width)
{
    m_penWidth = width;
    glLineWidth(width);
}

// The named styles overwrite the caller's pattern and factor; only the user dash uses them. GL
// reads a pattern from its lowest bit, so 0xFF00 is eight pixels off, then eight on, and 0xF2F2
// alternates one lit pixel with a run of four.
void OpenGLDrawer::setPenStipple(long style, unsigned short pattern, int factor)
{
    m_penStyle = style;
    switch (style)
    {
    case wxPENSTYLE_DOT:
        factor = 1, pattern = 0xAAAA;
        break;
    case wxPENSTYLE_LONG_DASH:
        factor = 1, pattern = 0xFF00;
        break;
    case wxPENSTYLE_SHORT_DASH:
        factor = 1, pattern = 0xF0F0;
        break;
    case wxPENSTYLE_DOT_DASH:
        factor = 1, pattern = 0xF2F2;
        break;
    case wxPENSTYLE_USER_DASH:
        break;
    // An empty pattern produces no pixels, which hides the line while the drawing calls still run.
    case wxPENSTYLE_TRANSPARENT:
        factor = 1, pattern = 0x0000;
        break;
    // Solid and unknown styles draw an unbroken line, so a stipple left by an earlier pen must be
    // switched off.
    default:
        glDisable(GL_LINE_STIPPLE);
        return;
    }
    glLineStipple(factor, pattern);
    glEnable(GL_LINE_STIPPLE);
}

void OpenGLDrawer::setPen(const wxPen& pen)
{
    const bool ok = pen.IsOk();
    setPen(ok ? pen.GetColour() : wxNullColour);
    setPenWidth(ok ? pen.GetWidth() : 0);
    // An invalid pen passes style 0, which matches no case and therefore means an unbroken line.
    setPenStipple(ok ? pen.GetStyle() : 0, 0xFFFF, 1);
}

// Only stored, unlike the pen colour: fillAndOutline() and drawArcShape() apply it just before
// they fill.
void OpenGLDrawer::setBrush(const wxColour& colour)
{
    m_brushColor = colour;
}

// Chooses a 32 by 32 mask for polygon stippling. The style is also remembered, because the shape
// methods skip their fill pass when it is transparent.
void OpenGLDrawer::setBrushStyle(long style, const unsigned char* pattern)
{
    m_brushStyle = style;
    static const Stipple empty{};
    const GLubyte* mask = nullptr;
    switch (style)
    {
    // The empty mask also blanks filled polygons from methods that never look at m_brushStyle,
    // such as drawGradientFilledCircle().
    case wxBRUSHSTYLE_TRANSPARENT:
        mask = empty.data();
        break;
    case wxBRUSHSTYLE_STIPPLE:
        // Without a pattern the stipple in force stays.
        if (pattern)
            glPolygonStipple(pattern);
        glEnable(GL_POLYGON_STIPPLE);
        return;
    case wxBRUSHSTYLE_BDIAGONAL_HATCH:
        mask = hatches().bdiagonal.data();
        break;
    case wxBRUSHSTYLE_CROSSDIAG_HATCH:
        mask = hatches().crossdiag.data();
        break;
    case wxBRUSHSTYLE_FDIAGONAL_HATCH:
        mask = hatches().fdiagonal.data();
        break;
    case wxBRUSHSTYLE_CROSS_HATCH:
        mask = hatches().cross.data();
        break;
    case wxBRUSHSTYLE_HORIZONTAL_HATCH:
        mask = hatches().horizontal.data();
        break;
    case wxBRUSHSTYLE_VERTICAL_HATCH:
        mask = hatches().vertical.data();
        break;
    // Solid and unknown styles fill every pixel, so the mask of an earlier hatch must not stay
    // enabled.
    default:
        glDisable(GL_POLYGON_STIPPLE);
        return;
    }
    glPolygonStipple(mask);
    glEnable(GL_POLYGON_STIPPLE);
}

void OpenGLDrawer::setBrush(const wxBrush& brush)
{
    // The mode is GL state that lasts until the next call of this overload; the colour-only
    // overload leaves it alone. Back faces keep their own mode.
    glPolygonMode(GL_FRONT, brush == *wxTRANSPARENT_BRUSH ? GL_LINE : GL_FILL);
    setBrush(brush.IsOk() ? brush.GetColour() : wxNullColour);
    setBrushStyle(brush.IsOk() ? brush.GetStyle() : 0, nullptr);
}

void OpenGLDrawer::setPointSize(float size)
{
    // GL rejects a size of 0 or less with an error; here such a size is ignored and the previous
    // one stays.
    if (size > 0)
        glPointSize(size);
}

void OpenGLDrawer::drawPoint(double x, double y, double z)
{
    glBegin(GL_POINTS);
    if (z == 0)
        glVertex2d(x, y);
    else
        glVertex3d(x, y, z);
    glEnd();
}

void OpenGLDrawer::drawPoint(const wxRealPoint& point)
{
    drawPoint(point.x, point.y, 0);
}

void OpenGLDrawer::drawLine(float x1, float y1, float x2, float y2, const wxColourArr& colours)
{
    // Exactly two colours shade the line and any other count is ignored. Under flat shading the
    // whole line takes the colour of its second end.
    const bool shaded = colours.size() == 2;
    glBegin(GL_LINES);
    if (shaded)
        applyColor(colours[0]);
    glVertex2f(x1, y1);
    if (shaded)
        applyColor(colours[1]);
    glVertex2f(x2, y2);
    glEnd();
    // The current colour outlives glEnd(), so the pen colour is put back for whatever is drawn
    // next.
    if (shaded)
        applyColor(m_penColor);
}

void OpenGLDrawer::drawLine(const wxRealPoint& from, const wxRealPoint& to, const wxColourArr& colours)
{
    drawLine(float(from.x), float(from.y), float(to.x), float(to.y), colours);
}

void OpenGLDrawer::drawLine(const RealPointArray& points, bool closed, const wxColourArr& colours)
{
    // A closed line is a polygon: it needs three points and is also filled unless the brush is
    // transparent.
    if (closed)
    {
        drawPolygon(points, colours);
        return;
    }
    if (points.GetCount() < 2)
        return;
    glBegin(GL_LINE_STRIP);
    for (size_t i = 0; i < points.GetCount(); ++i)
    {
        // With fewer colours than points, the remaining points keep the last colour given.
        if (i < colours.size())
            applyColor(colours[i]);
        glVertex2d(points[i].x, points[i].y);
    }
    glEnd();
    if (!colours.empty())
        applyColor(m_penColor);
}

// emit() runs once for the fill and once for the outline, so it must give the same vertices both
// times and may make only calls that GL allows between glBegin and glEnd. GL_POLYGON fills
// correctly only when the shape is convex.
template <class Emit> void OpenGLDrawer::fillAndOutline(unsigned fillMode, Emit emit)
{
    if (m_brushStyle != wxBRUSHSTYLE_TRANSPARENT)
    {
        applyColor(m_brushColor);
        glBegin(fillMode);
        emit();
        glEnd();
    }
    applyColor(m_penColor);
    glBegin(GL_LINE_LOOP);
    emit();
    glEnd();
}

// Vertex colours take precedence over both brush and pen, since they are set again in each pass.
// Fewer than three points draw nothing.
void OpenGLDrawer::drawPolygon(const RealPointArray& points, const wxColourArr& colours)
{
    if (points.GetCount() < 3)
        return;
    fillAndOutline(GL_POLYGON, [&] {
        for (size_t i = 0; i < points.GetCount(); ++i)
        {
            if (i < colours.size())
                applyColor(colours[i]);
            glVertex2d(points[i].x, points[i].y);
        }
        // Set after the last vertex, so it colours none of them and merely leaves the pen colour
        // current.
        if (colours.size() > 1)
            applyColor(m_penColor);
    });
}

// The corners run from (x, y) along the width, then down the height and back, and the colours are
// matched to them in that order.
void OpenGLDrawer::drawRectangle(double x, double y, double width, double height, const wxColourArr& colours)
{
    RealPointArray corners;
    corners.Add(wxRealPoint(x, y));
    corners.Add(wxRealPoint(x + width, y));
    corners.Add(wxRealPoint(x + width, y + height));
    corners.Add(wxRealPoint(x, y + height));
    drawPolygon(corners, colours);
}

void OpenGLDrawer::drawRectangle(const wxRealRect& rect, const wxColourArr& colours)
{
    drawRectangle(rect.x, rect.y, rect.width, rect.height, colours);
}

void OpenGLDrawer::drawRotatedRectangle(double x, double y, double width, double height, double angle,
                                        const wxColourArr& colours)
{
    // The pivot is the centre: x = 10, y = 0, width = 20 and height = 10 turn about (20, 5).
    const float cx = static_cast<float>(x + width / 2), cy = static_cast<float>(y + height / 2);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // GL applies the last transformation first: the centre moves to the origin, the rectangle
    // turns there and then moves back.
    glTranslatef(cx, cy, 0);
    glRotated(angle, 0, 0, 1);
    glTranslatef(-cx, -cy, 0);
    drawRectangle(x, y, width, height, colours);
    glPopMatrix();
}

// Goes once round the edge, alternating straight sides and corner arcs. The radius must not exceed
// half the shorter side, or the straight sides run backwards. Shading needs exactly four colours;
// otherwise the brush and pen colours apply.
void OpenGLDrawer::drawRoundedRectangle(double x, double y, double width, double height, double radius,
                                        const wxColourArr& colours)
{
    const double right = x + width, bottom = y + height;
    const bool shaded = colours.size() == 4;
    ogl_color c[4];
    if (shaded)
        for (int i = 0; i < 4; ++i)
            c[i] = colours[i];
    auto g = [&](int a, int b, double t) { return c[a].gradient(c[b], t); };
    auto vertex = [&](double vx, double vy, const ogl_color& colour) {
        if (shaded)
            applyColor(colour);
        glVertex2d(vx, vy);
    };
    // A corner arc of 16 vertices; its colour runs from `from` to `to` by factor(angle).
    auto arc = [&](double cx, double cy, float a0, const ogl_color& from, const ogl_color& to,
                   double (*factor)(double)) {
        // Sixteen vertices 0.1 apart cover 1.5 radians, slightly less than a quarter turn of about
        // 1.571. The first vertex of the next side completes the corner.
        float a = a0;
        for (int i = 0; i < 16; ++i)
        {
            vertex(cx + radius * std::cos(a), cy + radius * std::sin(a), from.gradient(to, factor(a)));
            a += 0.1f;
        }
    };
    // Each side's end colours are mixed by how far along the side the arc begins: width 100 and
    // radius 10 give fractions 0.1 and 0.9 on the top.
    const ogl_color topStart = g(0, 1, radius / width), topEnd = g(0, 1, (width - radius) / width);
    const ogl_color rightStart = g(1, 2, radius / height), rightEnd = g(1, 2, (height - radius) / height);
    // The bottom and left sides are walked from their far end, so their start colours take the
    // larger fraction.
    const ogl_color bottomStart = g(3, 2, (width - radius) / width), bottomEnd = g(3, 2, radius / width);
    const ogl_color leftStart = g(0, 3, (height - radius) / height), leftEnd = g(0, 3, radius / height);
    auto emit = [&] {
        vertex(x + radius, y, topStart);
        vertex(right - radius, y, topEnd);
        // The arc starts at three quarters of a turn, where the sine is -1 and the factor
        // therefore 0, and approaches 1 at a full turn. The other corners use a sine form that
        // rises from 0 towards 1 over their own quarter. The lambdas must stay free of captures to
        // convert to a function pointer.
        arc(right - radius, y + radius, 4.71238899230957f, topEnd, rightStart,
            [](double a) { return 1 + std::sin(a); });
        vertex(right, y + radius, rightStart);
        vertex(right, bottom - radius, rightEnd);
        arc(right - radius, bottom - radius, 0.0f, rightEnd, bottomStart,
            [](double a) { return std::sin(a); });
        vertex(right - radius, bottom, bottomStart);
        vertex(x + radius, bottom, bottomEnd);
        arc(x + radius, bottom - radius, 1.5707964f, bottomEnd, leftStart,
            [](double a) { return 1 - std::sin(a); });
        vertex(x, bottom - radius, leftStart);
        vertex(x, y + radius, leftEnd);
        arc(x + radius, y + radius, 3.1415927f, leftEnd, topStart, [](double a) { return -std::sin(a); });
    };
    fillAndOutline(GL_POLYGON, emit);
}

void OpenGLDrawer::drawRoundedRectangle(const wxRealRect& rect, double radius, const wxColourArr& colours)
{
    drawRoundedRectangle(rect.x, rect.y, rect.width, rect.height, radius, colours);
}

void OpenGLDrawer::drawEllipse(double x, double y, double rx, double ry)
{
    fillAndOutline(GL_POLYGON, [&] {
        for (int i = 0; i < kEllipseVertices; ++i)
        {
            const double t = i * kArcStep;
            glVertex2d(x + rx * std::cos(t), y + ry * std::sin(t));
        }
    });
}

// A negative sweep yields no arc vertices and a sweep of 0 just one.
void OpenGLDrawer::drawArcShape(double x, double y, double rx, double ry, double start, double sweep,
                                bool withCentre)
{
    const double end = start + sweep;
    auto arcVertices = [&] {
        for (int i = 0;; ++i)
        {
            // Computed from the index so that rounding errors do not add up. The last vertex is
            // the last whole step not past the end: a sweep of 0.05 from 0 stops at 0.045.
            const double t = start + i * kArcStep;
            if (t > end)
                break;
            glVertex2d(x + rx * std::cos(t), y + ry * std::sin(t));
        }
    };
    // Arc and chord enclose a convex shape at up to a full turn, so GL_POLYGON suffices.
    if (!withCentre)
    {
        fillAndOutline(GL_POLYGON, arcVertices);
        return;
    }
    // The fan starts at the centre; the outline ends there, so that it shows both radii.
    if (m_brushStyle != wxBRUSHSTYLE_TRANSPARENT)
    {
        applyColor(m_brushColor);
        // A slice wider than half a turn is concave, which GL_POLYGON cannot fill reliably;
        // triangles that share the centre can.
        glBegin(GL_TRIANGLE_FAN);
        glVertex2d(x, y);
        arcVertices();
        glEnd();
    }
    applyColor(m_penColor);
    glBegin(GL_LINE_LOOP);
    arcVertices();
    glVertex2d(x, y);
    glEnd();
}

void OpenGLDrawer::drawEllipse(double x, double y, double rx, double ry, double start, double sweep)
{
    drawArcShape(x, y, rx, ry, start, sweep, true);
}

void OpenGLDrawer::drawCircle(double x, double y, double r)
{
    drawEllipse(x, y, r, r);
}

void OpenGLDrawer::drawCircle(const wxRealPoint& centre, double r)
{
    drawEllipse(centre.x, centre.y, r, r);
}

// Drawn as a pie slice, so both radii appear and a non-transparent brush fills it.
void OpenGLDrawer::drawArc(double x, double y, double r, double start, double sweep)
{
    drawEllipse(x, y, r, r, start, sweep);
}

void OpenGLDrawer::drawArc(const wxRealPoint& centre, double r, double start, double sweep)
{
    drawEllipse(centre.x, centre.y, r, r, start, sweep);
}

void OpenGLDrawer::drawArc(const wxPoint& centre, double r, double start, double sweep)
{
    drawEllipse(centre.x, centre.y, r, r, start, sweep);
}

// The brush still decides whether the section is filled; with a transparent one only the arc and
// its chord are drawn.
void OpenGLDrawer::drawFilledCircleSection(double x, double y, double r, double start, double sweep)
{
    drawArcShape(x, y, r, r, start, sweep, false);
}

void OpenGLDrawer::drawGradientFilledCircle(const wxColour& colour1, const wxColour& colour2, double angle,
                                            double x, double y, double r)
{
    GLint shadeModel = GL_SMOOTH;
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    // Flat shading would give the whole polygon the colour of its first vertex. The caller's shade
    // model is restored at the end.
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(x, y, 0);
    glRotated(angle, 0, 0, 1);
    glTranslated(-x, -y, 0);
    const ogl_color from(colour1), to(colour2);
    glBegin(GL_POLYGON);
    for (int i = 0; i < kEllipseVertices; ++i)
    {
        const double t = i * kArcStep;
        // Maps the sine to 0 to 1: the mix is 0.5 at angle 0, 1 at a quarter turn (largest y) and
        // 0 at three quarters (smallest y).
        applyColor(from.gradient(to, (std::sin(t) + 1) / 2));
        glVertex2d(x + r * std::cos(t), y + r * std::sin(t));
    }
    glEnd();
    glPopMatrix();
    glShadeModel(shadeModel);
}
