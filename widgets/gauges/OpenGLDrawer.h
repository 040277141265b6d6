// Drawing on an OpenGL canvas in window pixels: lines and polylines in a pen colour and width, bitmaps,
// and TrueType text through FTGL. FTGL stays out of this header.
#pragma once

#include "common/Containers.h"
#include "common/Geometry.h"

#include <wx/bitmap.h>
#include <wx/colour.h>

#include <map>
#include <memory>
#include <vector>

class GLCanvasBase;
class FTFont;

using wxColourArr = std::vector<wxColour>;

/// Smoothing hint: 0 fastest, 1 nicest, 2 the driver's choice.
using AA_TYPE = int;
/// Font kinds: 0 polygon, 1 texture, 2 bitmap.
using FONT_TYPE = int;

class OpenGLDrawer
{
public:
    OpenGLDrawer(GLCanvasBase* canvas, const wxColour& eraseColour);
    ~OpenGLDrawer();

    void setEraseColor(const wxColour& colour) { m_erase = colour; }
    void eraseBackground();
    void setPen(const wxColour& colour) { m_pen = colour; }
    void setPenWidth(float width) { m_penWidth = width; }
    void enableAA(bool on, AA_TYPE quality);

    void drawBitmap(wxBitmap* bitmap, const wxPoint& position);
    void drawLine(const RealPointArray& points, bool closed, const wxColourArr& colours);
    /// Two colours shade the line from the first point to the second.
    void drawLine(float x1, float y1, float x2, float y2, const wxColourArr& colours);
    void fillRectangle(double x, double y, double width, double height, const wxColour& colour);

    /// False (and a log line) when the font cannot be loaded; text calls then draw nothing.
    bool loadTTFFont(const wxString& file, unsigned int size, FONT_TYPE kind);
    /// Draws the text with its baseline at y.
    void drawTTFText(const wxString& text, double x, double y, double angle);
    wxRealSize getTTFTextSize(const wxString& text);
    double getFontSize() const { return m_fontSize; }
    void setFontSize(double size);
    bool hasFont() const { return m_font != nullptr; }

private:
    void applyPen(const wxColour& colour);
    // A font of the loaded file and kind at the size, made once: a face size change in place would drop
    // every glyph made for the size before.
    FTFont* fontOfSize(unsigned int size);

    GLCanvasBase* m_canvas;
    wxColour m_erase;
    wxColour m_pen = *wxWHITE;
    float m_penWidth = 1;
    // The current size's font, one of m_fonts.
    FTFont* m_font = nullptr;
    std::map<unsigned int, std::unique_ptr<FTFont>> m_fonts;
    wxString m_fontPath;
    FONT_TYPE m_fontKind = 0;
    double m_fontSize = 10;
};
