/*
 * Draws in immediate mode into whichever OpenGL context is current, so the canvas's context has to
 * be current before a drawing call. The setters only store the pen colour and width, which reach
 * OpenGL inside the drawing calls. Text goes through a small set of FTGL fonts, one for each whole
 * size, which loadTTFFont starts and setFontSize picks from or extends. The hot-key help box at
 * the end is built from these same calls.
 */
#include "widgets/gauges/OpenGLDrawer.h"

#include "common/Logger.h"
#include "drawing/FontFiles.h"
#include "widgets/gauges/GLCanvas2D.h"
#include "widgets/gauges/HotKeyDefaults.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

OpenGLDrawer::OpenGLDrawer(GLCanvasBase* canvas, const wxColour& eraseColour)
    : m_canvas(canvas), m_erase(eraseColour)
{
}

OpenGLDrawer::~OpenGLDrawer() = default;

void OpenGLDrawer::eraseBackground()
{
    const wxColour c = m_erase.IsOk() ? m_erase : *wxBLACK;
    glClearColor(c.Red() / 255.f, c.Green() / 255.f, c.Blue() / 255.f, c.Alpha() / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void OpenGLDrawer::enableAA(bool on, AA_TYPE quality)
{
    const GLenum hint = quality == 1 ? GL_NICEST : quality == 0 ? GL_FASTEST : GL_DONT_CARE;
    for (GLenum cap : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH})
        on ? glEnable(cap) : glDisable(cap);
    glHint(GL_POINT_SMOOTH_HINT, hint);
    glHint(GL_LINE_SMOOTH_HINT, hint);
    glHint(GL_POLYGON_SMOOTH_HINT, hint);
}

void OpenGLDrawer::applyPen(const wxColour& colour)
{
    const wxColour c = colour.IsOk() ? colour : *wxWHITE;
    glColor4ub(c.Red(), c.Green(), c.Blue(), c.Alpha());
}

void OpenGLDrawer::drawBitmap(wxBitmap* bitmap, const wxPoint& position)
{
    if (!bitmap || !bitmap->IsOk())
        return;
    const wxImage image = bitmap->ConvertToImage();
    const int w = image.GetWidth(), h = image.GetHeight();
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Four bytes a pixel, rows packed without gaps: in a bitmap 10 wide, pixel (3, 2)
            // starts at (2 * 10 + 3) * 4 = 92.
            unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = image.GetRed(x, y);
            p[1] = image.GetGreen(x, y);
            p[2] = image.GetBlue(x, y);
            p[3] = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
        }
    // OpenGL drops the whole image when its raster position falls outside the view, so a negative
    // position is moved to the edge: (-5, 20) draws the full bitmap at (0, 20).
    const int x = position.x < 0 ? 0 : position.x;
    const int y = position.y < 0 ? 0 : position.y;
    glRasterPos2i(x, y);
    // Rows go down the window, as the projection's y does.
    glPixelZoom(1.f, -1.f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelZoom(1.f, 1.f);
}

void OpenGLDrawer::drawLine(const RealPointArray& points, bool closed, const wxColourArr& colours)
{
    if (points.GetCount() < 2)
        return;
    // The width has to be set before glBegin, since OpenGL refuses it between glBegin and glEnd.
    glLineWidth(m_penWidth);
    glBegin(closed ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (size_t i = 0; i < points.GetCount(); ++i)
    {
        // Points beyond the end of the colour list take the pen: with 2 colours and 5 points,
        // points 2 to 4 do.
        applyPen(i < colours.size() ? colours[i] : m_pen);
        glVertex2d(points[i].x, points[i].y);
    }
    glEnd();
}

void OpenGLDrawer::drawLine(float x1, float y1, float x2, float y2, const wxColourArr& colours)
{
    glLineWidth(m_penWidth);
    glBegin(GL_LINES);
    applyPen(colours.size() >= 2 ? colours[0] : m_pen);
    glVertex2f(x1, y1);
    applyPen(colours.size() >= 2 ? colours[1] : m_pen);
    glVertex2f(x2, y2);
    glEnd();
}

void OpenGLDrawer::fillRectangle(double x, double y, double width, double height, const wxColour& colour)
{
    applyPen(colour);
    glRectd(x, y, x + width, y + height);
}

namespace {
// Sizes a drawer keeps fonts for; a further size starts the set again.
constexpr size_t kFontSizesKept = 8;

std::unique_ptr<FTFont> makeFont(const wxString& path, FONT_TYPE kind, unsigned int size)
{
    if (path.empty())
        return nullptr;
    const wxScopedCharBuffer name = path.utf8_str();
    std::unique_ptr<FTFont> font;
    if (kind == 1)
        font = std::make_unique<FTTextureFont>(name.data());
    else if (kind == 2)
        font = std::make_unique<FTBitmapFont>(name.data());
    else
        font = std::make_unique<FTPolygonFont>(name.data());
    // FTGL reports a file it cannot open through Error and not by an exception, so this test is
    // what turns a bad file or size into null.
    if (font->Error() != 0 || !font->FaceSize(size))
        return nullptr;
    // Each glyph is outlined and tessellated once, into a display list, not again on every frame.
    font->UseDisplayList(true);
    return font;
}
} // namespace

bool OpenGLDrawer::loadTTFFont(const wxString& file, unsigned int size, FONT_TYPE kind)
{
    // m_font points into m_fonts, so it is cleared before the fonts are destroyed.
    m_font = nullptr;
    m_fonts.clear();
    m_fontPath = FontFiles::Resolve(file);
    m_fontKind = kind;
    std::unique_ptr<FTFont> font = makeFont(m_fontPath, kind, size);
    if (!font)
    {
        m_fontPath.clear();
        Logger::log(LOG_MESSAGE, "Could not load font: " + file);
        return false;
    }
    m_font = font.get();
    m_fonts[size] = std::move(font);
    m_fontSize = size;
    return true;
}

FTFont* OpenGLDrawer::fontOfSize(unsigned int size)
{
    auto known = m_fonts.find(size);
    if (known != m_fonts.end())
        return known->second.get();
    std::unique_ptr<FTFont> font = makeFont(m_fontPath, m_fontKind, size);
    // Text keeps drawing at the former size when the new one cannot be made.
    if (!font)
        return m_font;
    // With 8 sizes held, a ninth removes the 7 that are not current and leaves 2: the current one
    // and the new one.
    if (m_fonts.size() >= kFontSizesKept)
    {
        // The current font stays: the caller may still draw with it.
        for (auto it = m_fonts.begin(); it != m_fonts.end();)
            it = it->second.get() == m_font ? std::next(it) : m_fonts.erase(it);
    }
    FTFont* made = font.get();
    m_fonts[size] = std::move(font);
    return made;
}

void OpenGLDrawer::setFontSize(double size)
{
    // The size is kept unrounded, so getFontSize gives back what was set, while the font takes the
    // nearest whole size: 10.4 uses 10 and 10.5 uses 11. Below 1 the font stays as it was.
    m_fontSize = size;
    if (m_font && size >= 1)
        m_font = fontOfSize(static_cast<unsigned>(std::lround(size)));
}

void OpenGLDrawer::drawTTFText(const wxString& text, double x, double y, double angle)
{
    if (!m_font || text.empty())
        return;
    applyPen(m_pen);
    // The steps act on the text in reverse order: it is flipped upright, turned about its baseline
    // start, then moved to (x, y). With y pointing down, the negated angle turns counterclockwise,
    // so 90 makes the text run up the window.
    glPushMatrix();
    glTranslated(x, y, 0);
    if (angle != 0)
        glRotated(-angle, 0, 0, 1);
    // The font draws with y up; the canvas's y points down.
    glScaled(1, -1, 1);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    m_font->Render(utf8.data());
    glPopMatrix();
}

wxRealSize OpenGLDrawer::getTTFTextSize(const wxString& text)
{
    if (!m_font)
        return wxRealSize(0, 0);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const FTBBox box = m_font->BBox(utf8.data());
    // The width is the pen advance, which counts spaces at the end; the height spans only the
    // glyphs of this text, so it varies from text to text.
    return wxRealSize(m_font->Advance(utf8.data()), box.Upper().Yf() - box.Lower().Yf());
}

void HotkeyHelper::DrawHotkeyHelp_GL(OpenGLDrawer* drawer, double x, double y, wxHotKeyManager* manager,
                                     wxVariantHash style)
{
    HotKeyDescArray list;
    manager->GetHotKeyList(list);
    const double saved = drawer->getFontSize();
    const double h = TextHeight(style, 10);
    drawer->setFontSize(h);
    double t = 0, k = 0;
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        t = std::max(t, drawer->getTTFTextSize(list[i].m_title).GetWidth());
        k = std::max(k, drawer->getTTFTextSize(list[i].m_keystring).GetWidth());
    }
    // This first layout at (0, 0) only yields the width and height; the second uses them to centre
    // the box: x = 200 with a width of 120 puts the left edge at 140.
    HotkeyHelpLayout l = HotkeyHelpLayout::Make(style, h, list.GetCount(), t, k, 0, 0);
    // Centred on (x, y), not rounded: the texts keep the fractions, the box snaps to whole pixels.
    l = HotkeyHelpLayout::Make(style, h, list.GetCount(), t, k, x - l.width / 2, y - l.height / 2);
    const wxRect box = l.OuterBox();
    wxRealRect outline(box);
    // OpenGL centres a line on its path, so the outline moves out by half the border: a border of
    // 2 moves it by 1, which keeps the stroke outside the box.
    outline.Inflate(l.borderWidth / 2, l.borderWidth / 2);
    drawer->fillRectangle(outline.x, outline.y, outline.width, outline.height, l.backgroundColor);
    RealPointArray frame;
    frame.Add(wxRealPoint(outline.x, outline.y));
    frame.Add(wxRealPoint(outline.x + outline.width, outline.y));
    frame.Add(wxRealPoint(outline.x + outline.width, outline.y + outline.height));
    frame.Add(wxRealPoint(outline.x, outline.y + outline.height));
    drawer->setPen(l.borderColor);
    drawer->setPenWidth(float(l.borderWidth));
    drawer->drawLine(frame, true, wxColourArr());
    drawer->setPen(l.textColor);
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        drawer->drawTTFText(list[i].m_title, l.titleX, l.baselines[i], 0);
        drawer->drawTTFText(list[i].m_keystring, l.keyX, l.baselines[i], 0);
    }
    // Only the font size is put back; the pen colour and width stay as the box left them.
    drawer->setFontSize(saved);
}
