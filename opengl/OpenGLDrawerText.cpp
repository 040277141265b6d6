// TrueType text of the drawer through FTGL: loading and sizing, the simple layout (alignment, wrapping,
// line spacing) for measuring and drawing, and the font stack.
#include "opengl/OpenGLDrawer.h"

#include "common/Logger.h"
#include "drawing/FontFiles.h"
#include "opengl/OpenGLFont.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

#include <cmath>

namespace {
// Sizes a font keeps glyphs for; a further size starts the set again.
constexpr size_t kFaceSizesKept = 8;
constexpr double kNoWrap = 90000;

unsigned int facePixels(double points)
{
    // Points at 100 dots per inch, cut towards zero.
    return static_cast<unsigned int>(points * 100 / 72);
}

FTGL::TextAlignment alignmentOf(int alignment)
{
    switch (alignment)
    {
    case 1:
        return FTGL::ALIGN_CENTER;
    case 2:
        return FTGL::ALIGN_RIGHT;
    case 3:
        return FTGL::ALIGN_JUSTIFY;
    default:
        return FTGL::ALIGN_LEFT;
    }
}

bool isRasterKind(int kind)
{
    return kind == OpenGLDrawer::FONT_PIXMAP || kind == OpenGLDrawer::FONT_BITMAP;
}
} // namespace

std::unique_ptr<FTFont> OpenGLFont::make(unsigned int size) const
{
    const wxCharBuffer name = m_file.mb_str(wxConvLibc);
    if (!name.data())
        return nullptr;
    std::unique_ptr<FTFont> font;
    switch (m_kind)
    {
    case OpenGLDrawer::FONT_EXTRUDE:
        font = std::make_unique<FTExtrudeFont>(name.data());
        break;
    case OpenGLDrawer::FONT_BUFFER:
        font = std::make_unique<FTBufferFont>(name.data());
        break;
    case OpenGLDrawer::FONT_PIXMAP:
        font = std::make_unique<FTPixmapFont>(name.data());
        break;
    case OpenGLDrawer::FONT_BITMAP:
        font = std::make_unique<FTBitmapFont>(name.data());
        break;
    default:
        font = std::make_unique<FTPolygonFont>(name.data());
        break;
    }
    if (font->Error() != 0)
        return nullptr;
    font->FaceSize(size, 72);
    font->CharMap(FT_ENCODING_UNICODE);
    // Each glyph is outlined and tessellated once, into a display list, not again on every frame.
    font->UseDisplayList(true);
    return font;
}

std::unique_ptr<OpenGLFont> OpenGLFont::Load(const wxString& path, int kind, unsigned int size)
{
    const wxString resolved = FontFiles::Resolve(path);
    std::unique_ptr<OpenGLFont> font(new OpenGLFont(resolved.empty() ? path : resolved, kind));
    std::unique_ptr<FTFont> face = font->make(size);
    if (!face)
    {
        Logger::log(LOG_MESSAGE, "Could not load font: " + path);
        return nullptr;
    }
    font->m_current = face.get();
    font->m_sizes[size] = std::move(face);
    return font;
}

OpenGLFont::~OpenGLFont() = default;

void OpenGLFont::SetFaceSize(unsigned int size)
{
    auto known = m_sizes.find(size);
    if (known != m_sizes.end())
    {
        m_current = known->second.get();
        return;
    }
    std::unique_ptr<FTFont> face = make(size);
    if (!face)
        return;
    if (m_sizes.size() >= kFaceSizesKept)
    {
        m_sizes.clear();
        m_current = nullptr;
    }
    m_current = face.get();
    m_sizes[size] = std::move(face);
}

void OpenGLDrawer::loadTTFFont(const wxString& path, unsigned int size, int kind)
{
    m_font.reset();
    m_fontSize = -1;
    m_font = OpenGLFont::Load(path, kind, facePixels(size));
    if (!m_font)
        return;
    m_fontType = kind;
    m_fontSize = size;
}

void OpenGLDrawer::setFontSize(double size)
{
    if (!m_font)
        return;
    m_font->SetFaceSize(facePixels(size));
    m_fontSize = size;
}

double OpenGLDrawer::getFontSize() const
{
    return m_font ? m_fontSize : -1;
}

void OpenGLDrawer::setTextWrap(int mode, double width)
{
    if (mode == WRAP_NONE)
    {
        m_lineLength = kNoWrap;
        return;
    }
    m_lineLength = width < 1 ? 120 : width > kNoWrap ? kNoWrap : width;
}

void OpenGLDrawer::disableWrap()
{
    m_lineLength = kNoWrap;
}

double OpenGLDrawer::getTextWrap() const
{
    return m_lineLength >= kNoWrap ? -1 : m_lineLength;
}

void OpenGLDrawer::setLineSpacing(double spacing)
{
    m_lineSpacing = spacing < 0 ? 1.0 : spacing;
}

namespace {
struct Layout
{
    FTSimpleLayout layout;
    Layout(FTFont* font, int alignment, double lineLength, double lineSpacing)
    {
        layout.SetFont(font);
        layout.SetAlignment(alignmentOf(alignment));
        layout.SetLineLength(static_cast<float>(lineLength));
        layout.SetLineSpacing(static_cast<float>(lineSpacing));
    }
};
} // namespace

wxRealSize OpenGLDrawer::getTTFTextSize(const wxString& text)
{
    if (!m_font || !m_font->Get())
        return wxRealSize(-1, -1);
    Layout l(m_font->Get(), m_fontAlignment, m_lineLength, m_lineSpacing);
    const std::wstring wide = text.ToStdWstring();
    const FTBBox box = l.layout.BBox(wide.c_str(), -1);
    return wxRealSize(box.Upper().X() - box.Lower().X(), box.Upper().Y() - box.Lower().Y());
}

void OpenGLDrawer::drawTTFText(const wxString& text, double x, double y, double angle)
{
    if (!m_font || !m_font->Get())
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (isRasterKind(m_fontType))
    {
        glRasterPos2i(static_cast<int>(x), static_cast<int>(y));
        const wxSize size = getSize();
        glTranslatef(static_cast<float>(size.x / 2), static_cast<float>(size.y / 2), 0);
    }
    else
    {
        glTranslated(x, y, 0);
        glRotated(angle, 0, 0, 1);
        // FTGL builds glyphs with y up; mirroring y (and z, as half turns about z and y would) stands
        // them upright on the canvas whose y points down. An exact mirror, not the two turns: their
        // rounding leaves glyphs a hair in front of the 2-D projection's near plane at z 0, which clips them.
        glScaled(1, -1, -1);
    }
    Layout l(m_font->Get(), m_fontAlignment, m_lineLength, m_lineSpacing);
    const std::wstring wide = text.ToStdWstring();
    l.layout.Render(wide.c_str(), -1, FTPoint(0, 0, 0), FTGL::RENDER_ALL);
    glPopMatrix();
}

void OpenGLDrawer::drawTTFText(double x, double y, const wxString& text, double angle)
{
    drawTTFText(text, x, y, angle);
}

wxRealRect OpenGLDrawer::getTTFTextBound(const wxString&, double, double, double)
{
    return wxNullRealRect;
}

void OpenGLDrawer::pushFont()
{
    if (!m_font)
        return;
    FontDescriptor entry;
    entry.font = std::move(m_font);
    entry.alignment = m_fontAlignment;
    entry.lineLength = m_lineLength;
    entry.lineSpacing = m_lineSpacing;
    entry.fontType = m_fontType;
    entry.fontSize = m_fontSize;
    m_fontStack.push_back(std::move(entry));
    m_fontSize = -1;
}

bool OpenGLDrawer::popFont()
{
    m_font.reset();
    if (m_fontStack.empty())
        return false;
    FontDescriptor& entry = m_fontStack.back();
    m_font = std::move(entry.font);
    m_fontAlignment = entry.alignment;
    m_lineLength = entry.lineLength;
    m_lineSpacing = entry.lineSpacing;
    m_fontType = entry.fontType;
    m_fontSize = entry.fontSize;
    m_fontStack.pop_back();
    return true;
}
