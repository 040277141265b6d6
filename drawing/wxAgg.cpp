/*
 * Holds the pixels of the older canvas in two planes, colour and alpha, and hands them to wx as
 * images and bitmaps. Create builds the engine with the planes and the AGG objects over them;
 * without an engine the public calls return early. A shape is one pass: beginPass empties and
 * clips the rasterizer, the caller adds its paths, and finishPass renders the same cells into the
 * colour plane and then into the alpha plane. beginPass and finishPass use the engine unchecked,
 * so their callers must test it first.
 */
#include "drawing/wxAgg.h"

#include "drawing/wxAggEngine.h"

#include <agg_array.h>
#include <agg_gamma_functions.h>
#include <agg_math_stroke.h>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/window.h>

#include <climits>
#include <cstring>

static_assert(wxAgg::ButtCap == static_cast<int>(agg::butt_cap) &&
                  wxAgg::SquareCap == static_cast<int>(agg::square_cap) &&
                  wxAgg::RoundCap == static_cast<int>(agg::round_cap),
              "wxAgg::LineCap passes straight to AGG");

// The row objects point into the two planes and the renderers are stacked on them, so the planes
// must not be resized while the engine lives. Rows have no padding: a width of 100 gives 300
// colour bytes and 100 alpha bytes per row.
wxAgg::Engine::Engine(unsigned int width, unsigned int height)
    : colourPlane(static_cast<size_t>(width) * height * 3, 0),
      alphaPlane(static_cast<size_t>(width) * height, 0),
      colourRows(colourPlane.data(), width, height, static_cast<int>(width) * 3),
      alphaRows(alphaPlane.data(), width, height, static_cast<int>(width)), colourFormat(colourRows),
      colourBase(colourFormat), colourSolid(colourBase), alphaFormat(alphaRows), alphaBase(alphaFormat),
      alphaSolid(alphaBase), fontEngine(32), penColour(1, 1, 1, 1), brushColour(1, 1, 1, 1)
{
    // With the non-zero rule, parts of a path that overlap in the same direction stay filled
    // instead of turning into holes.
    rasterizer.filling_rule(agg::fill_non_zero);
    rasterizer.auto_close(true);
    rasterizer.gamma(agg::gamma_none());
}

agg::rgba8 wxAgg::Engine::toBytes(const agg::rgba& colour)
{
    // Rounds to the nearest byte, so 0.5 gives 128, where convertToColor cuts off and gives 127.
    // The channels must lie within 0 to 1, as nothing clamps them here.
    auto byte = [](double v) { return static_cast<agg::int8u>(static_cast<unsigned>(v * 255 + 0.5)); };
    return agg::rgba8(byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a));
}

wxAgg::wxAgg(unsigned int width, unsigned int height)
{
    Create(width, height);
}

wxAgg::wxAgg(const wxSize& size)
{
    // The test comes before the casts, while a negative size can still be recognised:
    // wxDefaultSize (-1, -1) leaves the canvas uncreated.
    if (size.GetWidth() >= 1 && size.GetHeight() >= 1)
        Create(static_cast<unsigned int>(size.GetWidth()), static_cast<unsigned int>(size.GetHeight()));
}

wxAgg::wxAgg(wxWindow* window)
{
    if (window)
    {
        const wxSize size = window->GetSize();
        if (size.GetWidth() >= 1 && size.GetHeight() >= 1)
            Create(static_cast<unsigned int>(size.GetWidth()), static_cast<unsigned int>(size.GetHeight()));
    }
}

wxAgg::~wxAgg() = default;

void wxAgg::Create(unsigned int width, unsigned int height)
{
    m_clipRect = wxDefaultRect;
    m_textWeight = 0;
    // Sizes are signed for wx and for AGG's strides: anything that does not fit stays uncreated.
    if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX)
        return;
    m_width = width;
    m_height = height;
    // Made last, after the size is accepted: the engine's existence is what IsCreated reports.
    m_engine.reset(new Engine(width, height));
}

agg::rgba wxAgg::convertToRGBA(const wxColour& colour)
{
    // A colour without data would trip wx's checks; it paints nothing.
    if (!colour.IsOk())
        return agg::rgba(0, 0, 0, 0);
    return agg::rgba(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                     colour.Alpha() / 255.0);
}

wxColour wxAgg::convertToColor(const agg::rgba& colour)
{
    auto byte = [](double v) { return static_cast<unsigned char>(static_cast<int>(v * 255)); };
    return wxColour(byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a));
}

wxColour wxAgg::gradient(const wxColour& a, const wxColour& b, double t)
{
    // Black to white at t = 0.5 gives 127 per channel, since 127.5 is cut off. A colour that is
    // not OK takes part as fully transparent black.
    const agg::rgba from = convertToRGBA(a);
    const agg::rgba to = convertToRGBA(b);
    return convertToColor(agg::rgba(from.r + t * (to.r - from.r), from.g + t * (to.g - from.g),
                                    from.b + t * (to.b - from.b), from.a + t * (to.a - from.a)));
}

void wxAgg::fillColorArray(agg::pod_auto_array<agg::rgba8, 256>& colors, agg::rgba8 begin, agg::rgba8 end)
{
    // Integer steps of 1/256, so that the ramp matches the one the canvases have always drawn.
    auto step = [](agg::int8u from, agg::int8u to, int i) {
        // The shift rounds down, so the two directions differ: from 0 to 255 entry 1 is still 0
        // and entry 255 is 254, while from 255 to 0 entry 1 is already 254 and entry 255 reaches
        // 0.
        return static_cast<agg::int8u>(from + (((static_cast<int>(to) - from) * i) >> 8));
    };
    for (int i = 0; i < 256; ++i)
        colors[i] = agg::rgba8(step(begin.r, end.r, i), step(begin.g, end.g, i), step(begin.b, end.b, i),
                               step(begin.a, end.a, i));
}

void wxAgg::setPen(const wxColour& colour)
{
    if (m_engine)
        m_engine->penColour = convertToRGBA(colour);
}

void wxAgg::setBrush(const wxColour& colour)
{
    if (m_engine)
        m_engine->brushColour = convertToRGBA(colour);
}

void wxAgg::clear(const wxColour& colour)
{
    if (!m_engine)
        return;
    const agg::rgba8 bytes = Engine::toBytes(convertToRGBA(colour));
    // copy_bar overwrites without blending, so even a translucent colour lands at full strength in
    // the colour plane; its opacity goes into the alpha plane alone.
    m_engine->colourBase.copy_bar(0, 0, static_cast<int>(m_width) - 1, static_cast<int>(m_height) - 1, bytes);
    std::memset(m_engine->alphaPlane.data(), colour.IsOk() ? colour.Alpha() : 0, m_engine->alphaPlane.size());
}

void wxAgg::applyClipping()
{
    if (!m_engine)
        return;
    // wxDefaultRect stands for no clipping rectangle and opens the whole canvas. In the other
    // branch the far edges are added as doubles, which cannot overflow as int sums could.
    if (m_clipRect == wxDefaultRect)
        m_engine->rasterizer.clip_box(0, 0, m_width, m_height);
    else
        m_engine->rasterizer.clip_box(m_clipRect.x, m_clipRect.y, double(m_clipRect.x) + m_clipRect.width,
                                      double(m_clipRect.y) + m_clipRect.height);
}

void wxAgg::renderAlphaMask(double alpha)
{
    if (!m_engine)
        return;
    // The opacity is written as an opaque grey value, so fully covered pixels take it over instead
    // of mixing it with the old one: a shape of alpha 0.5 turns an alpha of 255 into 127. Partly
    // covered edge pixels get a blend of old and new.
    m_engine->alphaSolid.color(agg::gray8(static_cast<unsigned>(alpha * 255), 255));
    agg::render_scanlines(m_engine->rasterizer, m_engine->scanline, m_engine->alphaSolid);
}

void wxAgg::beginPass()
{
    // Clipping has to be set before any path is added, because AGG clips lines as they come in and
    // setting the clip box discards the cells gathered so far.
    m_engine->rasterizer.reset();
    applyClipping();
}

void wxAgg::finishPass(const agg::rgba& colour)
{
    m_engine->colourSolid.color(Engine::toBytes(colour));
    // Rendering does not use up the cells, so renderAlphaMask can sweep the same shape a second
    // time.
    agg::render_scanlines(m_engine->rasterizer, m_engine->scanline, m_engine->colourSolid);
    renderAlphaMask(colour.a);
}

namespace {

// An image over the canvas's planes, neither copied nor freed by the image.
wxImage* wxAggWrapPlanes(unsigned int width, unsigned int height, std::vector<agg::int8u>& colour,
                         std::vector<agg::int8u>& alpha)
{
    // The final true tells wx that the data is static: deleting the image leaves the planes to the
    // engine.
    auto* image = new wxImage(static_cast<int>(width), static_cast<int>(height), colour.data(), true);
    image->SetAlpha(alpha.data(), true);
    return image;
}

} // namespace

void wxAgg::render(wxDC& dc, const wxPoint& at)
{
    if (!m_engine)
        return;
    std::unique_ptr<wxImage> image(
        wxAggWrapPlanes(m_width, m_height, m_engine->colourPlane, m_engine->alphaPlane));
    if (!image->IsOk())
        return;
    wxBitmap bitmap(*image, 32);
    dc.DrawBitmap(bitmap, at.x, at.y, true);
}

wxBitmap* wxAgg::renderToBitmap()
{
    if (!m_engine)
        return nullptr;
    std::unique_ptr<wxImage> image(
        wxAggWrapPlanes(m_width, m_height, m_engine->colourPlane, m_engine->alphaPlane));
    // The bitmap takes its own copy of the pixels, so the temporary view can go and later drawing
    // does not change the result.
    return new wxBitmap(*image);
}

wxImage* wxAgg::renderToImage()
{
    if (!m_engine)
        return nullptr;
    return wxAggWrapPlanes(m_width, m_height, m_engine->colourPlane, m_engine->alphaPlane);
}

wxImage* wxAgg::renderCopyToImage(const wxRect& rect)
{
    if (!m_engine)
        return nullptr;
    wxRect part = rect == wxDefaultRect ? wxRect(0, 0, m_width, m_height) : rect;
    // A rectangle partly outside is cut to the canvas: on a canvas of 100 by 50, (90, 40, 20, 20)
    // gives an image of 10 by 10.
    part.Intersect(wxRect(0, 0, m_width, m_height));
    // wx cannot make an image without pixels: a rectangle beside the canvas gives no image.
    if (part.width < 1 || part.height < 1)
        return nullptr;

    auto* image = new wxImage(part.width, part.height, false);
    image->InitAlpha();
    unsigned char* data = image->GetData();
    unsigned char* alpha = image->GetAlpha();
    for (int y = part.y; y < part.y + part.height; ++y)
    {
        // Both offsets count pixels and are tripled for the colour plane. With canvas width 100,
        // the pixel at x 90, y 40 is number 4090, so its colour starts at byte 12270.
        const size_t source = static_cast<size_t>(y) * m_width + part.x;
        const size_t target = static_cast<size_t>(y - part.y) * part.width;
        std::memcpy(data + target * 3, m_engine->colourPlane.data() + source * 3, size_t(part.width) * 3);
        std::memcpy(alpha + target, m_engine->alphaPlane.data() + source, size_t(part.width));
    }
    return image;
}
