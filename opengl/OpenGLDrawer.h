// A drawer shaped like a device context for one OpenGL canvas: a pen and a brush in wxWidgets terms, flat
// shapes in canvas pixels, TrueType text through FTGL with a font stack, images and frame-buffer read-back,
// GLUT's bitmap font, and 3-D solids whose bounds frame the model of a 3-D canvas. FTGL and GL stay out of
// this header; the drawer works on whatever context is current, inside the canvas's Render().
#pragma once

#include "common/Containers.h"
#include "common/Geometry.h"
#include "opengl/OpenGLTypes.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <deque>
#include <memory>
#include <vector>

class GLCanvasBase;
class OpenGLFont;

using wxColourArr = std::vector<wxColour>;

class OpenGLDrawer
{
public:
    enum AA_TYPE
    {
        AA_DONT_CARE = 0,
        AA_FASTEST = 1,
        AA_NICEST = 2
    };
    enum FONT_TYPE
    {
        FONT_POLYGON = 0,
        FONT_EXTRUDE = 1,
        FONT_BUFFER = 2,
        FONT_PIXMAP = 3,
        FONT_BITMAP = 4
    };
    enum TEXT_WRAP
    {
        WRAP_NONE = 0,
        WRAP_LINE = 1
    };

    /// One entry of the font stack: a font with the text settings it was used with.
    struct FontDescriptor
    {
        std::unique_ptr<OpenGLFont> font;
        int alignment = 0;
        double lineLength = 90000;
        double lineSpacing = 1.0;
        int fontType = FONT_POLYGON;
        double fontSize = -1;
    };

    /// A valid erase colour becomes the clear colour and clears the buffers at once.
    OpenGLDrawer(GLCanvasBase* canvas, const wxColour& eraseColour = wxNullColour);
    /// Frees every font; on a 3-D canvas reports the drawn model's bounds to it first.
    virtual ~OpenGLDrawer();
    OpenGLDrawer(const OpenGLDrawer&) = delete;
    OpenGLDrawer& operator=(const OpenGLDrawer&) = delete;

    // State.
    void init();
    void enableAA(bool on, int type = AA_NICEST);
    void enableShading(bool on);
    void setEraseColor(const wxColour& colour);
    void eraseBackground();
    /// Clip planes 0..3 around the rectangle, in the model-view coordinates current at the call.
    void setClippingRect(const wxRect& rect);
    void clearClipping();
    void pushState() {}
    void popState() {}
    /// The canvas's client size, wxDefaultSize without a canvas.
    wxSize getSize() const;
    static ogl_color convertFromWxColor(const wxColour& colour);
    static wxColour convertToWxColor(const ogl_color& colour);
    void displayFPS(const wxColour&) {}

    // Pen and brush.
    void setPen(const wxColour& colour);
    void setPen(const wxPen& pen);
    void setPenWidth(float width);
    void setPenStipple(long style, unsigned short pattern = 0xFFFF, int factor = 1);
    void setBrush(const wxColour& colour);
    void setBrush(const wxBrush& brush);
    /// pattern: 128 bytes (32 rows of 32 bits) for wxSTIPPLE, or none.
    void setBrushStyle(long style, const unsigned char* pattern = nullptr);
    void setPointSize(float size);
    const ogl_color& getPenColor() const { return m_penColor; }
    const ogl_color& getBrushColor() const { return m_brushColor; }
    float getPenWidth() const { return m_penWidth; }
    long getPenStyle() const { return m_penStyle; }
    long getBrushStyle() const { return m_brushStyle; }

    // Flat shapes in canvas pixels; arc angles in radians from +x, rotations in degrees.
    void drawPoint(double x, double y, double z = 0);
    void drawPoint(const wxRealPoint& point);
    void drawLine(float x1, float y1, float x2, float y2, const wxColourArr& colours = wxColourArr());
    void drawLine(const wxRealPoint& from, const wxRealPoint& to, const wxColourArr& colours = wxColourArr());
    void drawLine(const RealPointArray& points, bool closed, const wxColourArr& colours = wxColourArr());
    void drawPolygon(const RealPointArray& points, const wxColourArr& colours = wxColourArr());
    void drawRectangle(double x, double y, double width, double height,
                       const wxColourArr& colours = wxColourArr());
    void drawRectangle(const wxRealRect& rect, const wxColourArr& colours = wxColourArr());
    void drawRotatedRectangle(double x, double y, double width, double height, double angle,
                              const wxColourArr& colours = wxColourArr());
    /// Four colours (top-left, top-right, bottom-right, bottom-left) shade the corners.
    void drawRoundedRectangle(double x, double y, double width, double height, double radius,
                              const wxColourArr& colours = wxColourArr());
    void drawRoundedRectangle(const wxRealRect& rect, double radius,
                              const wxColourArr& colours = wxColourArr());
    /// (x, y) is the centre.
    void drawEllipse(double x, double y, double rx, double ry);
    /// A pie slice from start to start + sweep.
    void drawEllipse(double x, double y, double rx, double ry, double start, double sweep);
    void drawCircle(double x, double y, double r);
    void drawCircle(const wxRealPoint& centre, double r);
    void drawArc(double x, double y, double r, double start, double sweep);
    void drawArc(const wxRealPoint& centre, double r, double start, double sweep);
    void drawArc(const wxPoint& centre, double r, double start, double sweep);
    /// The segment between the arc and its chord.
    void drawFilledCircleSection(double x, double y, double r, double start, double sweep);
    /// A disc shaded from colour1 (top) to colour2 (bottom), the gradient turned by angle degrees.
    void drawGradientFilledCircle(const wxColour& colour1, const wxColour& colour2, double angle, double x,
                                  double y, double r);

    // TrueType text.
    /// Replaces the current font; size in points at 100 dots per inch. A file that cannot be loaded
    /// logs "Could not load font: " and leaves no font.
    void loadTTFFont(const wxString& path, unsigned int size, int kind = FONT_POLYGON);
    bool hasFont() const { return m_font != nullptr; }
    void setFontSize(double size);
    /// -1 without a font.
    double getFontSize() const;
    void setFontAlignment(int alignment) { m_fontAlignment = alignment; }
    int getFontAlignment() const { return m_fontAlignment; }
    void setTextWrap(int mode, double width);
    void disableWrap();
    /// -1 while wrapping is off.
    double getTextWrap() const;
    void setLineSpacing(double spacing);
    double getLineSpacing() const { return m_lineSpacing; }
    /// The laid-out size; (-1, -1) without a font.
    wxRealSize getTTFTextSize(const wxString& text);
    /// (x, y) is the left end of the first line's baseline.
    void drawTTFText(const wxString& text, double x, double y, double angle = 0);
    void drawTTFText(double x, double y, const wxString& text, double angle = 0);
    wxRealRect getTTFTextBound(const wxString& text, double x, double y, double angle = 0);
    void drawTTFText3d(const wxString&, double, double, double) {}
    /// Puts the current font with its text settings on the stack and leaves no current font.
    void pushFont();
    /// Frees the current font and brings back the last pushed one; false when the stack was empty.
    bool popFont();

    // Images, read-back and bitmap text.
    void drawImage(const wxImage& image, double x, double y);
    void drawImage(const wxImage& image, const wxPoint& at);
    void drawBitmap(const wxBitmap& bitmap, double x, double y);
    void drawBitmap(const wxBitmap& bitmap, const wxPoint& at);
    /// RGBA bytes of a rectangle in window coordinates (origin bottom left), bottom row first. Width or
    /// height 0 or less reads the whole client area; the rectangle is clipped to the canvas, so the buffer
    /// holds width x height x 4 bytes of what lies inside it.
    std::vector<unsigned char> getFrameBufferData(int& x, int& y, int& width, int& height);
    /// The rectangle as an image without alpha, top row first.
    wxImage getFrameBufferAsImage(int x, int y, int width, int height);
    wxBitmap getFrameBufferAsBitmap(int x, int y, int width, int height);
    /// GLUT's Times Roman 10; (x, y) is the left end of the baseline.
    void drawText(const wxString& text, double x, double y);
    wxRealSize getTextSize(const wxString& text);

    // 3-D solids; lines, faces and boxes only on a 3-D canvas, where they grow the model bounds.
    bool is3dCanvas() const;
    void drawLine3d(const ogl_position& from, const ogl_position& to);
    /// flags bit 0: filled (else outline); bit 1: back faces culled while it is drawn.
    void drawFace(const ogl_vertices& vertices, const wxColourArr& colours = wxColourArr(), int flags = 0);
    /// 6 colours colour the faces, 8 the corners.
    void drawCube(const ogl_position& centre, float sx, float sy, float sz,
                  const wxColourArr& colours = wxColourArr());
    void drawCube(const ogl_position& from, const ogl_position& to,
                  const wxColourArr& colours = wxColourArr());
    void drawSphere(double radius, double x, double y, double z, bool solid);
    void drawCylinder(double radius, double height, double x, double y, double z, bool solid, double angleY,
                      double angleZ);
    void drawTeapot(double size, double x, double y, double z, bool solid);
    void rotate(double angle, double x, double y, double z);
    /// Split into triangles by the GLU tessellator.
    void drawNonPlanarPolygon(const ogl_vertices& vertices, const wxColourArr& colours = wxColourArr());
    /// Centre of the model bounds on a 3-D canvas, else (0, 0, 0, 1).
    ogl_position getModelOrigin() const;
    /// Diagonal of the model bounds (at least 1) on a 3-D canvas, else -1.
    double getModelSize() const;
    void updateWorld();

    /// Starts GLUT once (with a dummy argument list) before the first GLUT call; freeglut ends the
    /// process on a call before that.
    static void EnsureGlut();

private:
    void applyColor(const ogl_color& colour) const;
    void applyColor(const wxColour& colour) const;
    /// Fills unless the brush is transparent, then outlines, around the vertices emit() gives.
    template <class Emit> void fillAndOutline(unsigned fillMode, Emit emit);
    void drawArcShape(double x, double y, double rx, double ry, double start, double sweep, bool withCentre);
    void addToBounds(double x, double y, double z);

    GLCanvasBase* m_canvas;
    ogl_color m_penColor;
    float m_penWidth = 1;
    long m_penStyle = wxPENSTYLE_SOLID;
    ogl_color m_brushColor;
    long m_brushStyle = wxBRUSHSTYLE_TRANSPARENT;
    std::unique_ptr<OpenGLFont> m_font;
    int m_fontType = FONT_POLYGON;
    double m_fontSize = -1;
    std::deque<FontDescriptor> m_fontStack;
    double m_minX = 0, m_minY = 0, m_minZ = 0, m_maxX = 0, m_maxY = 0, m_maxZ = 0;
    int m_fontAlignment = 0;
    double m_lineLength = 90000;
    double m_lineSpacing = 1.0;
};
