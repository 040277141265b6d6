// TrueType text of the drawer through FTGL: loading and sizing, the simple layout (alignment, wrapping,
// line spacing) for measuring and drawing, and the font stack.
#include "opengl/OpenGLDrawer.h"

#include "common/Logger.h"
#include "drawing/FontFiles.h"
#include "opengl/OpenGLFont.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

#include <cmath>
#include <cwchar>
#include <unordered_map>
#include <vector>

namespace {
// Sizes a font keeps glyphs for; a further size starts the set again.
constexpr size_t kFaceSizesKept = 8;
constexpr double kNoWrap = 90000;
constexpr size_t kExtentsKept = 512;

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

// While set, polygon glyphs add their triangles (x, y pairs, pen offset applied) here instead of drawing.
std::vector<float>* g_gathered = nullptr;
// Set when a glyph could not hand over its triangles: the string is then drawn glyph by glyph.
bool g_gatherFailed = false;

/// A polygon glyph that can also hand over its triangles, so that a whole string goes to the card in one
/// draw instead of one display list call per glyph. The triangles are the ones the glyph's own display
/// list draws, read back once through the feedback mode.
class BatchedGlyph : public FTGlyph
{
public:
    BatchedGlyph(FT_GlyphSlot slot, FTGlyph* inner)
        : FTGlyph(slot), m_inner(inner), m_advance(slot->advance.x / 64.0f, slot->advance.y / 64.0f, 0.0f)
    {
        // The same outline drawn without a display list: the feedback mode takes that one reliably.
        FTPolygonGlyph immediate(slot, 0.0f, false);
        capture(immediate);
    }
    ~BatchedGlyph() override { delete m_inner; }

    const FTPoint& Render(const FTPoint& pen, int renderMode) override
    {
        if (!g_gathered)
            return m_inner->Render(pen, renderMode);
        if (m_failed)
            g_gatherFailed = true;
        const float px = pen.Xf(), py = pen.Yf();
        for (size_t i = 0; i + 1 < m_triangles.size(); i += 2)
        {
            g_gathered->push_back(m_triangles[i] + px);
            g_gathered->push_back(m_triangles[i + 1] + py);
        }
        return m_advance;
    }
    float Advance() const override { return m_inner->Advance(); }
    const FTBBox& BBox() const override { return m_inner->BBox(); }
    FT_Error Error() const override { return m_inner->Error(); }

private:
    void capture(FTGlyph& glyph)
    {
        // An orthographic square of a power-of-two side centred on the origin, with a viewport of the same
        // size: window coordinates are then the glyph's own coordinates, exactly.
        constexpr GLint Half = 2048;
        glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT | GL_POLYGON_BIT);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-Half, Half, -Half, Half, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glViewport(-Half, -Half, 2 * Half, 2 * Half);
        std::vector<GLfloat> feedback(8192);
        GLint used = -1;
        while (used < 0 && feedback.size() <= (1u << 22))
        {
            glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_2D, feedback.data());
            glRenderMode(GL_FEEDBACK);
            glyph.Render(FTPoint(0, 0, 0), FTGL::RENDER_ALL);
            used = glRenderMode(GL_RENDER);
            if (used < 0)
                feedback.resize(feedback.size() * 4);
        }
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        for (GLint i = 0; i < used;)
        {
            const GLint token = static_cast<GLint>(feedback[i++]);
            if (token == GL_POLYGON_TOKEN && i < used)
            {
                const GLint corners = static_cast<GLint>(feedback[i++]);
                if (i + 2 * corners > used)
                    break;
                // A fan from the first corner: the polygons of a fill are triangles already.
                for (GLint c = 1; c + 1 < corners; ++c)
                    for (GLint k : {0, c, c + 1})
                    {
                        m_triangles.push_back(feedback[i + 2 * k]);
                        m_triangles.push_back(feedback[i + 2 * k + 1]);
                    }
                i += 2 * corners;
            }
            else if (token == GL_PASS_THROUGH_TOKEN || token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
                     token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN)
                i += 2;
            else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
                i += 4;
            else
            {
                m_failed = true;
                break;
            }
        }
        // A glyph with an outline that gave no triangle (no feedback mode at hand) is drawn as before.
        const FTBBox& box = glyph.BBox();
        if (used < 0 || (m_triangles.empty() && box.Upper().Xf() > box.Lower().Xf() &&
                         box.Upper().Yf() > box.Lower().Yf()))
            m_failed = true;
    }

    FTGlyph* m_inner;
    FTPoint m_advance;
    std::vector<float> m_triangles;
    bool m_failed = false;
};

/// The polygon font with its glyphs batched, and the triangles of the strings it drew last kept, so that
/// a string drawn again is one array handed to the card.
class BatchedPolygonFont : public FTPolygonFont
{
public:
    explicit BatchedPolygonFont(const char* file) : FTPolygonFont(file) {}

    /// The triangles of `text` laid out by `layout`; null when a glyph cannot hand its triangles over.
    const std::vector<float>* Triangles(FTSimpleLayout& layout, const std::wstring& key,
                                        const std::wstring& text)
    {
        const auto known = m_strings.find(key);
        if (known != m_strings.end())
            return &known->second;
        if (m_strings.size() >= kStringsKept)
            m_strings.clear();
        std::vector<float> triangles;
        g_gathered = &triangles;
        g_gatherFailed = false;
        layout.Render(text.c_str(), -1, FTPoint(0, 0, 0), FTGL::RENDER_ALL);
        g_gathered = nullptr;
        if (g_gatherFailed)
            return nullptr;
        return &m_strings.emplace(key, std::move(triangles)).first->second;
    }

protected:
    FTGlyph* MakeGlyph(FT_GlyphSlot slot) override
    {
        FTGlyph* inner = FTPolygonFont::MakeGlyph(slot);
        return inner ? new BatchedGlyph(slot, inner) : nullptr;
    }

private:
    // Values change on every update; the strings of a few hundred frames are kept, then the set starts again.
    static constexpr size_t kStringsKept = 512;
    std::unordered_map<std::wstring, std::vector<float>> m_strings;
};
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
        font = std::make_unique<BatchedPolygonFont>(name.data());
        break;
    }
    if (font->Error() != 0)
        return nullptr;
    // A face FreeType opens but cannot size has no glyph set, and FTGL would crash mapping its characters.
    if (!font->FaceSize(size, 72))
        return nullptr;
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
        m_extents.clear();
        m_sizes.clear();
        m_current = nullptr;
    }
    m_current = face.get();
    m_sizes[size] = std::move(face);
}

const std::pair<double, double>* OpenGLFont::KnownExtent(const std::wstring& key) const
{
    const auto face = m_extents.find(m_current);
    if (face == m_extents.end())
        return nullptr;
    const auto known = face->second.find(key);
    return known == face->second.end() ? nullptr : &known->second;
}

void OpenGLFont::KeepExtent(const std::wstring& key, double width, double height)
{
    if (!m_current)
        return;
    auto& face = m_extents[m_current];
    // Values change on every update: the texts of a few hundred frames are kept, then the set starts again.
    if (face.size() >= kExtentsKept)
        face.clear();
    face[key] = {width, height};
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
/// What a text's layout depends on besides the face: the settings, then the text.
std::wstring layoutKey(int alignment, double lineLength, double lineSpacing, const std::wstring& text)
{
    wchar_t settings[96];
    const int n = std::swprintf(settings, sizeof settings / sizeof *settings, L"%d|%g|%g|", alignment,
                                lineLength, lineSpacing);
    std::wstring key(settings, n > 0 ? static_cast<size_t>(n) : 0);
    key += text;
    return key;
}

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
    const std::wstring wide = text.ToStdWstring();
    const std::wstring key = layoutKey(m_fontAlignment, m_lineLength, m_lineSpacing, wide);
    if (const auto* known = m_font->KnownExtent(key))
        return wxRealSize(known->first, known->second);
    Layout l(m_font->Get(), m_fontAlignment, m_lineLength, m_lineSpacing);
    const FTBBox box = l.layout.BBox(wide.c_str(), -1);
    const double width = box.Upper().X() - box.Lower().X(), height = box.Upper().Y() - box.Lower().Y();
    m_font->KeepExtent(key, width, height);
    return wxRealSize(width, height);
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
    const std::vector<float>* triangles = nullptr;
    if (auto* batched = dynamic_cast<BatchedPolygonFont*>(m_font->Get()))
    {
        triangles =
            batched->Triangles(l.layout, layoutKey(m_fontAlignment, m_lineLength, m_lineSpacing, wide), wide);
    }
    if (triangles)
    {
        // What the polygon font does around its glyphs, then the whole string in one draw.
        glPushAttrib(GL_POLYGON_BIT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, triangles->data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles->size() / 2));
        glPopClientAttrib();
        glPopAttrib();
    }
    else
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
