/*
 * Keeps a canvas as one buffer of four bytes per pixel (red, green, blue, alpha, not
 * premultiplied) together with its drawing state of pen, brush, font and blur. createInternal
 * builds buffer and state together and sets m_created, which the other calls test before they
 * touch either. Recreate replaces only the pixels and may leave a created canvas without any, so
 * the pixel loops also guard against an empty buffer. Pictures come in through Create and
 * drawImage and leave as copies through the render calls. saveState and restoreState must keep
 * mirrored orders, since they share one stack.
 */
#include "drawing/wxAgg2.h"

#include "common/Logger.h"
#include "drawing/wxAgg2Impl.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// --- Impl ---

wxAgg2::Impl::Impl(unsigned int width, unsigned int height)
{
    attach(width, height);
}

void wxAgg2::Impl::attach(unsigned int width, unsigned int height)
{
    // AGG addresses rows with an int stride: wider rows cannot be drawn into, whatever memory there is.
    if (width > static_cast<unsigned int>(std::numeric_limits<int>::max() / 4))
        throw std::bad_alloc();
    // Zeroing makes each pixel transparent black. The assignment may also move the memory, so the
    // AGG layers have to be attached again from the bottom up; otherwise they would go on drawing
    // through old addresses and sizes.
    buffer.assign(static_cast<size_t>(width) * height * 4, 0);
    renderingBuffer.attach(buffer.empty() ? nullptr : buffer.data(), width, height,
                           static_cast<int>(width * 4));
    pixelFormat.attach(renderingBuffer);
    rendererBase.attach(pixelFormat);
}

bool wxAgg2::Impl::cellBounds(wxRealRect& box) const
{
    // An empty AGG rasterizer has its minimum above its maximum. That gives false and leaves the
    // box as the caller passed it.
    if (rasterizer.min_x() > rasterizer.max_x() || rasterizer.min_y() > rasterizer.max_y())
        return false;
    box = wxRealRect(rasterizer.min_x(), rasterizer.min_y(), rasterizer.max_x() - rasterizer.min_x(),
                     rasterizer.max_y() - rasterizer.min_y());
    return true;
}

agg::rgba8 wxAgg2::Impl::toRgba8(const wxAggColour& colour)
{
    auto channel = [](double v) -> agg::int8u {
        const double scaled = v * 255.0 + 0.5;
        // Written as a negation so that NaN, for which each comparison is false, ends up as 0
        // together with the negative values. In range the result is rounded: 0.5 gives 128, and
        // 1.2 is held at 255.
        if (!(scaled > 0))
            return 0;
        if (scaled >= 255)
            return 255;
        return static_cast<agg::int8u>(scaled);
    };
    return agg::rgba8(channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a));
}

void wxAgg2::Impl::fillColorArray(ColourTable& table, agg::rgba8 begin, agg::rgba8 end)
{
    // Entry i lies i/256 of the way. From 0 to 100, entry 128 is 50 and entry 255 is 99, so a
    // rising channel stops short of its end; from 100 to 0, entry 1 is 99 and entry 255 is 0.
    auto step = [](int from, int to, int i) -> agg::int8u {
        const int delta = (to - from) * i;
        // Floor division: a falling channel steps down at once (255 → 0 gives 254 at entry 1).
        const int q = delta >= 0 ? delta / 256 : -((-delta + 255) / 256);
        return static_cast<agg::int8u>((from + q) & 0xFF);
    };
    for (int i = 0; i < 256; ++i)
    {
        table[i] = agg::rgba8(step(begin.r, end.r, i), step(begin.g, end.g, i), step(begin.b, end.b, i),
                              step(begin.a, end.a, i));
    }
}

// --- construction ---

wxAgg2::wxAgg2() : m_clipRect(-1, -1, 0, 0) {}

// A constructor does not report a refused size or lack of memory for the canvas: the object then
// stays uncreated and its drawing calls do nothing.
wxAgg2::wxAgg2(unsigned int width, unsigned int height, const wxColour& background) : wxAgg2()
{
    createInternal(width, height, background);
}

wxAgg2::wxAgg2(const wxSize& size, const wxColour& background) : wxAgg2()
{
    // A negative size turns into a huge unsigned number here, and createInternal casts it back to
    // int and refuses it.
    createInternal(static_cast<unsigned int>(size.GetWidth()), static_cast<unsigned int>(size.GetHeight()),
                   background);
}

wxAgg2::wxAgg2(wxWindow* window, const wxColour& background) : wxAgg2()
{
    if (window)
    {
        const wxSize size = window->GetSize();
        createInternal(static_cast<unsigned int>(size.GetWidth()),
                       static_cast<unsigned int>(size.GetHeight()), background);
    }
}

wxAgg2::wxAgg2(wxBitmap* bitmap) : wxAgg2()
{
    Create(bitmap);
}

wxAgg2::~wxAgg2() = default;

bool wxAgg2::Create(unsigned int width, unsigned int height, const wxColour& background)
{
    // A canvas that already exists keeps its size and pixels: the arguments are ignored and the
    // answer is true. Recreate is the call that changes the size.
    if (!m_created)
        createInternal(width, height, background);
    return m_created;
}

bool wxAgg2::Create(const wxSize& size, const wxColour& background)
{
    return Create(static_cast<unsigned int>(size.GetWidth()), static_cast<unsigned int>(size.GetHeight()),
                  background);
}

bool wxAgg2::Create(wxBitmap* bitmap)
{
    if (m_created)
        return true;
    if (!bitmap || !bitmap->IsOk())
        return false;
    // The canvas starts out transparent, so when the bitmap cannot be converted to an image below,
    // the result is still a usable blank canvas of the bitmap's size, and the answer is true.
    if (!createInternal(static_cast<unsigned int>(bitmap->GetWidth()),
                        static_cast<unsigned int>(bitmap->GetHeight()), wxColour(0, 0, 0, 0)))
        return false;
    wxImage image = bitmap->ConvertToImage();
    if (!image.IsOk())
        return true;
    // InitAlpha turns a mask, if the image has one, into transparent pixels and makes the rest
    // opaque, so masked bitmaps keep their shape.
    if (!image.HasAlpha())
        image.InitAlpha();
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    // The smaller of the two pixel counts bounds the loop, so it neither reads past the image nor
    // writes past the buffer should the converted size differ from the bitmap's.
    const size_t pixels = std::min<size_t>(static_cast<size_t>(image.GetWidth()) * image.GetHeight(),
                                           static_cast<size_t>(m_width) * m_height);
    unsigned char* out = m_impl->buffer.data();
    for (size_t i = 0; i < pixels; ++i)
    {
        out[i * 4] = rgb[i * 3];
        out[i * 4 + 1] = rgb[i * 3 + 1];
        out[i * 4 + 2] = rgb[i * 3 + 2];
        out[i * 4 + 3] = alpha ? alpha[i] : 255;
    }
    return true;
}

bool wxAgg2::createInternal(unsigned int width, unsigned int height, const wxColour& background)
{
    // The casts catch both zero and sizes that were negative before they became unsigned:
    // 4294967295 reads as -1 and is refused.
    if (static_cast<int>(width) < 1 || static_cast<int>(height) < 1)
        return false;
    try
    {
        // Everything that can run out of memory is built in locals first. The moves that follow
        // cannot fail, so a bad_alloc leaves the members untouched and the canvas uncreated rather
        // than half built.
        auto impl = std::make_unique<Impl>(width, height);
        auto pen = std::make_unique<wxAggPen>(wxDefaultAggPen);
        auto brush = std::make_unique<wxAggBrush>(wxTransparentAggBrush);
        auto font = std::make_unique<wxAggFont>();
        auto blur = std::make_unique<wxAggBlur>(0.0, 0.0, 0.0, wxColour(0, 0, 0, 0));
        auto stack = std::make_unique<wxAggObjectStack>();

        m_width = width;
        m_height = height;
        m_impl = std::move(impl);
        m_pen = std::move(pen);
        m_brush = std::move(brush);
        m_font = std::move(font);
        m_blur = std::move(blur);
        m_stateStack = std::move(stack);
        m_customFont = nullptr;
        m_clipRect = wxRealRect(-1, -1, 0, 0);
        m_created = true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // Has to come after m_created is set, because clear returns at once on an uncreated canvas.
    clear(background);
    return true;
}

// Changes size and pixels only: pen, brush, font, blur, clip rectangle and saved states carry
// over. The old picture is lost, and an uncreated canvas stays uncreated.
void wxAgg2::Recreate(unsigned int width, unsigned int height, const wxColour& background)
{
    if (!m_created)
        return;
    // A size beyond the int range is taken as nothing: a canvas without pixels that draws nothing.
    if (static_cast<int>(width) < 0 || static_cast<int>(height) < 0)
        width = height = 0;
    try
    {
        m_impl->attach(width, height);
    }
    catch (const std::bad_alloc&)
    {
        width = height = 0;
        // Attaching a size of 0 by 0 needs no new memory, so this fallback works when the
        // requested size did not; the canvas stays created but has no pixels.
        m_impl->attach(0, 0);
    }
    // Set only once the buffer has its final size, because clear and the export loops take their
    // pixel count from these two members.
    m_width = width;
    m_height = height;
    clear(background);
}

void wxAgg2::Recreate(const wxSize& size, const wxColour& background)
{
    Recreate(static_cast<unsigned int>(size.GetWidth()), static_cast<unsigned int>(size.GetHeight()),
             background);
}

const unsigned char* wxAgg2::GetBuffer() const
{
    // The pointer belongs to the canvas and holds only until the next Recreate. Rows follow each
    // other without padding, m_width * 4 bytes each.
    return m_created && !m_impl->buffer.empty() ? m_impl->buffer.data() : nullptr;
}

// --- pixels ---

void wxAgg2::clear(const wxColour& colour)
{
    if (!m_created || m_impl->buffer.empty())
        return;
    // Pixels are overwritten, not blended, and the clip rectangle plays no part: clearing with a
    // transparent colour really empties the canvas.
    const agg::rgba8 c = Impl::toRgba8(Agg::toColour(colour));
    unsigned char* p = m_impl->buffer.data();
    const size_t pixels = static_cast<size_t>(m_width) * m_height;
    for (size_t i = 0; i < pixels; ++i, p += 4)
    {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
}

void wxAgg2::drawImage(wxImage* image, const wxPoint& position)
{
    if (!m_created || !image || !image->IsOk() || m_impl->buffer.empty())
        return;
    const long iw = image->GetWidth();
    const long ih = image->GetHeight();
    const unsigned char* rgb = image->GetData();
    const unsigned char* alpha = image->HasAlpha() ? image->GetAlpha() : nullptr;
    unsigned char* buffer = m_impl->buffer.data();
    for (long j = 0; j < ih; ++j)
    {
        // Rows and columns are tested one by one in signed arithmetic, so an image may hang over
        // any edge: at x = -5 its first five columns are skipped and the sixth lands in column 0.
        const long ty = static_cast<long>(position.y) + j;
        if (ty < 0 || ty >= static_cast<long>(m_height))
            continue;
        for (long i = 0; i < iw; ++i)
        {
            const long tx = static_cast<long>(position.x) + i;
            if (tx < 0 || tx >= static_cast<long>(m_width))
                continue;
            const size_t s = static_cast<size_t>(j) * iw + i;
            unsigned char* t = buffer + (static_cast<size_t>(ty) * m_width + tx) * 4;
            // An image without alpha replaces the pixels below it and makes them opaque.
            if (!alpha)
            {
                t[0] = rgb[s * 3];
                t[1] = rgb[s * 3 + 1];
                t[2] = rgb[s * 3 + 2];
                t[3] = 255;
                continue;
            }
            const unsigned char a = alpha[s];
            // More than a shortcut: over a fully transparent pixel an alpha of 0 would make out 0,
            // and the division below would have no valid result.
            if (a == 0)
                continue;
            // Source-over blending for colours that are not premultiplied: each colour is weighted
            // by its share of the opacity, and the sum is divided by the new opacity. A channel of
            // 200 with alpha 128 over an opaque 100 gives about 150.2, stored as 150, and the
            // pixel stays opaque. Over a transparent pixel g is 0, so the old colour has no
            // influence.
            const double f = a / 255.0;
            const double g = t[3] / 255.0;
            const double inv = 1.0 - f;
            const double out = f + g * inv;
            for (int c = 0; c < 3; ++c)
                t[c] = static_cast<unsigned char>((rgb[s * 3 + c] * f + t[c] * g * inv) / out);
            t[3] = static_cast<unsigned char>(out * 255.0);
        }
    }
}

void wxAgg2::drawBitmap(wxBitmap* bitmap, const wxPoint& position)
{
    if (!m_created || !bitmap || !bitmap->IsOk())
        return;
    wxImage image = bitmap->ConvertToImage();
    drawImage(&image, position);
}

void wxAgg2::render(wxDC& dc, unsigned int x, unsigned int y)
{
    if (!m_created)
        return;
    const wxSize size = dc.GetSize();
    // Only the part that fits on the DC is exported: on a DC 200 wide with x = 150, at most 50
    // columns. An offset at or past the edge leaves no area, so no bitmap comes back and nothing
    // is painted.
    std::unique_ptr<wxBitmap> bitmap(renderToBitmap(
        true, wxRect(0, 0, size.GetWidth() - static_cast<int>(x), size.GetHeight() - static_cast<int>(y))));
    if (bitmap)
        dc.DrawBitmap(*bitmap, static_cast<int>(x), static_cast<int>(y), true);
}

// The unnamed first argument has no effect; alpha is exported either way. The rectangle (-1, -1,
// 0, 0) stands for the whole canvas, and the caller owns the bitmap.
wxBitmap* wxAgg2::renderToBitmap(bool, const wxRect& rect)
{
    if (!m_created)
        return nullptr;
    wxRect area = rect;
    if (area == wxRect(-1, -1, 0, 0))
        area = wxRect(0, 0, static_cast<int>(m_width), static_cast<int>(m_height));
    // The loop below computes addresses straight from the area, so it must lie inside the canvas.
    // This also ends the call for a canvas without pixels, whose intersection is empty.
    area.Intersect(wxRect(0, 0, static_cast<int>(m_width), static_cast<int>(m_height)));
    if (area.width <= 0 || area.height <= 0)
        return nullptr;

    // GTK keeps alpha bitmaps unpremultiplied and builds them from an image with alpha.
    wxImage image(area.width, area.height, false);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    const unsigned char* buffer = m_impl->buffer.data();
    for (int j = 0; j < area.height; ++j)
    {
        // Skips whole canvas rows, then the columns left of the area: with m_width 100 and an area
        // at (10, 5), the first row starts at byte (500 + 10) * 4 = 2040.
        const unsigned char* src = buffer + (static_cast<size_t>(area.y + j) * m_width + area.x) * 4;
        for (int i = 0; i < area.width; ++i, src += 4)
        {
            const size_t d = static_cast<size_t>(j) * area.width + i;
            rgb[d * 3] = src[0];
            rgb[d * 3 + 1] = src[1];
            rgb[d * 3 + 2] = src[2];
            alpha[d] = src[3];
        }
    }
    auto* bitmap = new wxBitmap(image, 32);
    if (!bitmap->IsOk())
    {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

wxImage* wxAgg2::renderToImage(bool withAlpha)
{
    // Each image owns its pixels: an image that pointed into canvas arrays would be left dangling by the
    // next export.
    return renderCopyToImage(withAlpha);
}

wxImage* wxAgg2::renderCopyToImage(bool withAlpha)
{
    if (!m_created || m_impl->buffer.empty())
        return nullptr;
    auto* image = new wxImage(static_cast<int>(m_width), static_cast<int>(m_height), false);
    if (!image->IsOk())
    {
        delete image;
        return nullptr;
    }
    // Without alpha the colours are copied as they are, not blended onto a background, so a
    // translucent pixel comes out in its full colour.
    if (withAlpha)
        image->InitAlpha();
    unsigned char* rgb = image->GetData();
    unsigned char* alpha = withAlpha ? image->GetAlpha() : nullptr;
    const unsigned char* src = m_impl->buffer.data();
    const size_t pixels = static_cast<size_t>(m_width) * m_height;
    for (size_t i = 0; i < pixels; ++i, src += 4)
    {
        rgb[i * 3] = src[0];
        rgb[i * 3 + 1] = src[1];
        rgb[i * 3 + 2] = src[2];
        if (alpha)
            alpha[i] = src[3];
    }
    return image;
}

bool wxAgg2::renderToFile(const wxString& fileName, long type)
{
    if (!m_created || fileName.empty())
        return false;
    // Only the listed formats go on; any other type is refused before an image is built or a file
    // touched.
    switch (type)
    {
    case wxBITMAP_TYPE_BMP:
    case wxBITMAP_TYPE_ICO:
    case wxBITMAP_TYPE_CUR:
    case wxBITMAP_TYPE_XPM:
    case wxBITMAP_TYPE_PNG:
    case wxBITMAP_TYPE_JPEG:
    case wxBITMAP_TYPE_PNM:
    case wxBITMAP_TYPE_PCX:
        break;
    default:
        return false;
    }
    // The static initialiser runs once per process, at the first export that gets this far, so the
    // handlers are not registered anew for each file.
    static const bool handlersReady = [] {
        wxInitAllImageHandlers();
        return true;
    }();
    (void)handlersReady;
    std::unique_ptr<wxImage> image(renderCopyToImage(true));
    if (!image)
        return false;
    return image->SaveFile(fileName, static_cast<wxBitmapType>(type));
}

// --- drawing state ---

void wxAgg2::setPen(const wxColour& colour)
{
    if (m_created)
        m_pen->SetColor(colour);
}

void wxAgg2::setPen(const wxPen& pen)
{
    if (m_created)
        m_pen->SetPen(pen);
}

void wxAgg2::setPen(const wxAggPen& pen)
{
    if (m_created)
        m_pen->SetPen(pen);
}

void wxAgg2::setPenWidth(double width)
{
    if (m_created)
        m_pen->SetWidth(width);
}

void wxAgg2::setTransparentPen()
{
    if (m_created)
        m_pen->SetStyle(1);
}

double wxAgg2::getPenWidth() const
{
    // -1 marks an uncreated canvas, as it does in the font getters.
    return m_created ? m_pen->GetWidth() : -1.0;
}

wxAggPen* wxAgg2::getPen()
{
    // The canvas's own pen, not a copy: changes through the pointer alter its state directly, and
    // the caller must not delete it. Null on an uncreated canvas, so test before use.
    return m_created ? m_pen.get() : nullptr;
}

wxAggBrush* wxAgg2::getBrush()
{
    return m_created ? m_brush.get() : nullptr;
}

void wxAgg2::setBrush(const wxColour& colour)
{
    if (m_created)
        m_brush->SetColor(colour);
}

void wxAgg2::setBrush(const wxBrush& brush)
{
    if (m_created)
        m_brush->SetBrush(brush);
}

void wxAgg2::setBrush(const wxAggBrush& brush)
{
    if (m_created)
        m_brush->SetBrush(brush);
}

void wxAgg2::setTransparentBrush()
{
    if (m_created)
        m_brush->SetStyle(wxAggBrush::TRANSPARENT_FILL);
}

void wxAgg2::setBlur(const wxAggBlur& blur)
{
    // The values are copied, so the argument may be a temporary; the address test skips copying
    // the canvas's own blur onto itself.
    if (m_created && &blur != m_blur.get())
        *m_blur = blur;
}

void wxAgg2::disableBlur()
{
    if (m_created)
        *m_blur = wxAggNullBlur;
}

void wxAgg2::setDropShadow(double radius)
{
    if (!m_created)
        return;
    // The shadow is the blur state under preset values, so it replaces any blur set before and
    // stays until that state is changed again. A radius of 3 gives an offset of 6 to the right and
    // 6 down in opaque mid-grey.
    m_blur->m_offsetX = 2 * radius;
    m_blur->m_offsetY = 2 * radius;
    m_blur->m_radius = radius;
    m_blur->m_colour = Agg::toColour(wxColour(128, 128, 128, 255));
}

bool wxAgg2::loadTTFont(const wxString& file, double height, double weight, double width)
{
    return m_created && m_font->loadFont(file, height, weight, width);
}

void wxAgg2::setFontHeight(double height)
{
    if (m_created)
        m_font->setHeight(height);
}

void wxAgg2::setFontWidth(double width)
{
    if (m_created)
        m_font->setWidth(width);
}

double wxAgg2::getFontHeight() const
{
    return m_created ? m_font->getHeight() : -1.0;
}

double wxAgg2::getFontWidth() const
{
    return m_created ? m_font->getWidth() : -1.0;
}

void wxAgg2::saveState()
{
    if (!m_created)
        return;
    // Copies are pushed, so later changes to the live objects do not reach the saved state. Calls
    // can be nested, and each adds four entries that one restoreState takes off again.
    m_stateStack->push(new wxAggBrush(*m_brush));
    m_stateStack->push(new wxAggPen(*m_pen));
    m_stateStack->push(new wxAggFont(*m_font));
    m_stateStack->push(new wxAggBlur(*m_blur));
}

void wxAgg2::restoreState()
{
    if (!m_created)
        return;
    try
    {
        // Popped in the reverse of saveState's order: blur, font, pen, brush. Each popped copy is
        // owned here and freed after its values are taken over; an entry of another type is freed
        // too, and that part of the state stays as it is.
        std::unique_ptr<wxAggObject> blur(m_stateStack->pop());
        if (auto* b = dynamic_cast<wxAggBlur*>(blur.get()))
            *m_blur = *b;
        std::unique_ptr<wxAggObject> font(m_stateStack->pop());
        if (auto* f = dynamic_cast<wxAggFont*>(font.get()))
            m_font->setFont(*f);
        std::unique_ptr<wxAggObject> pen(m_stateStack->pop());
        if (auto* p = dynamic_cast<wxAggPen*>(pen.get()))
            m_pen->SetPen(*p);
        std::unique_ptr<wxAggObject> brush(m_stateStack->pop());
        if (auto* b = dynamic_cast<wxAggBrush*>(brush.get()))
            m_brush->SetBrush(*b);
    }
    catch (const wxAggObjectStackException& e)
    {
        // When a pop throws, the parts restored before it keep their restored values and the
        // others stay current; the caller learns of it only through the log.
        Logger::logf(0, "wxAgg::restoreState() exception - %s", e.error());
    }
}

wxColour wxAgg2::gradient(const wxColour& first, const wxColour& second, double ratio)
{
    // Interpolates each channel, alpha included, in floating point: ratio 0 gives the first
    // colour, 1 the second, and 0.25 a quarter of the way. The ratio itself is not clamped here.
    const wxAggColour a = Agg::toColour(first);
    const wxAggColour b = Agg::toColour(second);
    return Agg::toWx(wxAggColour{a.r + ratio * (b.r - a.r), a.g + ratio * (b.g - a.g),
                                 a.b + ratio * (b.b - a.b), a.a + ratio * (b.a - a.a)});
}
