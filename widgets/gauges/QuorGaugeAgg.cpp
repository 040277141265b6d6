/*
 * Paints a round dial with one needle for the value and two thinner ones for the kept maximum and
 * minimum. SetValue works out where needles and text would land and asks for a repaint only if
 * something visible changed; OnPaint hands a buffered context to PaintTo. At graph quality 2 the
 * paint stacks cached bitmaps: a background, a face with the fixed texts, the needles and an
 * overlay; at other qualities it uses plain context calls over a cached face. All drawing relies
 * on the radii set by calculateSize, and m_layersOutOfDate makes the next paint recompute them.
 * QuorDynamicBar paints nothing.
 */
#include "widgets/gauges/QuorGaugeAgg.h"

#include "common/Logger.h"
#include "drawing/DrawHelper.h"
#include "drawing/wxAgg.h"
#include "drawing/wxAgg2.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/gauges/GaugeText.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr double Pi = 3.14159265358979323846;

// Reads one colour of the theme through a pointer to member, so that drawing code needs no null
// check of its own: without a theme each colour is black.
wxColour face(const WidgetThemeTable* theme, wxColour WidgetThemeTable::*field)
{
    return theme ? theme->*field : *wxBLACK;
}
} // namespace

QuorGaugeAgg::QuorGaugeAgg(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                           GaugeProperties& record)
    : QuorWidgetBase(parent, id, groups, descs, record)
{
    // Every pixel is painted here; the framework never erases.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // placeNeedle and drawPointers index m_pointer[0] to [2], so the array holds its three corners
    // from the start. It is scratch space: each needle calculation overwrites it.
    for (int i = 0; i < 3; ++i)
        m_pointer.Add(wxRealPoint(0, 0));
    // A one-point placeholder; calculateSize replaces it once there is a descriptor to take the
    // title height from.
    m_titleFont = wxFont(wxFontInfo(1).Family(wxFONTFAMILY_DEFAULT));
    // Height divided by width, as OnSize applies it: 1.0 keeps the gauge square.
    m_aspectRatio = 1.0;
    m_descMenuFlag = true;
    Bind(wxEVT_PAINT, &QuorGaugeAgg::OnPaint, this);
    Bind(wxEVT_SIZE, &QuorGaugeAgg::OnSize, this);
}

QuorGaugeAgg::~QuorGaugeAgg() = default;

// The new state is stored first, then the three needles and the text are compared with what was
// last shown. The comparison uses the current radii, so a change of size or theme has to ask for
// its own repaint, as OnSize and SetNewTheme do.
void QuorGaugeAgg::SetValue(double value)
{
    if (value == m_lastValue)
    {
        if (!m_firstValuePending)
            return;
        m_firstValuePending = false;
    }
    if (!m_desc)
    {
        // m_lastValue stays untouched on this path, so the same number sent again once a
        // descriptor is set is not dropped because of this call.
        m_value = 0.0;
        return;
    }
    m_value = value;
    m_lastValue = value;
    if (m_firstValuePending)
    {
        m_min = value;
        m_max = value;
    }
    else
    {
        m_max = std::max(m_max, value);
        m_min = std::min(m_min, value);
    }
    // A change too small to move a needle's corner or the value text leaves every pixel as it is.
    NeedleCorners corners{};
    // Each needle fills six entries, x and y of three corners, so the three start at 0, 6 and 12.
    // The factor 0.4 has to match the thin width in drawPointers, or the comparison would be made
    // for other needles than those drawn.
    placeNeedle(m_value, m_pointerHalfWidth, &corners[0]);
    placeNeedle(m_max, 0.4 * m_pointerHalfWidth, &corners[6]);
    placeNeedle(m_min, 0.4 * m_pointerHalfWidth, &corners[12]);
    const wxString text = getValueString();
    if (corners == m_shownCorners && text == m_shownText)
        return;
    m_shownCorners = corners;
    m_shownText = text;
    Refresh(false);
}

// Writes the needle's three corners as whole numbers that can be compared exactly. A coordinate of
// 10.5 becomes 2688 at quality 2 and 10 otherwise; `corners` must have room for six values.
void QuorGaugeAgg::placeNeedle(double value, double halfWidth, long* corners)
{
    calculatePointerCord(value, m_pointer, halfWidth);
    // The anti-aliased needles are placed to the nearest 1/256 of a pixel, the plain ones cut to whole
    // pixels.
    const bool smooth = m_graphQuality == 2;
    auto place = [smooth](double c) { return smooth ? std::lround(c * 256) : static_cast<long>(c); };
    for (size_t i = 0; i < 3; ++i)
    {
        corners[2 * i] = place(m_pointer[i].x);
        corners[2 * i + 1] = place(m_pointer[i].y);
    }
}

// Shrinks the longer side to fit the aspect ratio and never enlarges: at ratio 1, 300 x 200
// becomes 200 x 200. The size event that SetSize causes then finds a fitting size and does not
// resize again. The radii are not computed here; the flag leaves that to the next paint.
void QuorGaugeAgg::OnSize(wxSizeEvent& event)
{
    wxSize size = GetSize();
    const double ratio = m_aspectRatio;
    if (ratio > 0)
    {
        if (size.y > ratio * size.x)
            size.y = static_cast<int>(ratio * size.x);
        if (ratio * size.x > size.y)
            size.x = static_cast<int>(size.y / ratio);
    }
    if (size != GetSize())
        SetSize(-1, -1, size.x, size.y, wxSIZE_USE_EXISTING);
    m_layersOutOfDate = true;
    Refresh(false);
    event.Skip();
}

// The radii are recomputed because the border width is part of the theme. Only the pointer is
// kept, so the table must outlive its use here.
void QuorGaugeAgg::SetNewTheme(WidgetThemeTable* theme)
{
    m_theme = theme;
    m_layersOutOfDate = true;
    calculateSize();
    Refresh(false);
}

// Unlike SetNewTheme this asks for no repaint; the new radii show at the next one.
void QuorGaugeAgg::UpdateSize()
{
    calculateSize();
    m_layersOutOfDate = true;
}

// The guard for code that divides by maximum minus minimum: valueAngle and drawColoredArea. Equal
// or reversed limits count as no range.
bool QuorGaugeAgg::hasRange() const
{
    return m_desc && m_desc->GetMaxValue() > m_desc->GetMinValue();
}

// Derives every radius and text height from the shorter client side. A client area of 204 x 300
// with border ratio 0.1 gives side 204, centre 102, outer radius 100, inner 90, middle 95, ticks
// from 74.7 to 85.5, hub 15 and cap 13. Without a descriptor the earlier numbers stay as they are.
void QuorGaugeAgg::calculateSize()
{
    if (!m_desc)
        return;
    const double border = m_theme ? m_theme->borderWidthRatio : 0.1;
    const wxSize client = GetClientSize();
    const int side = std::min(client.x, client.y);
    m_squareWidth = m_squareHeight = side;
    m_centreX = m_centreY = side / 2;
    m_outerRadius = m_centreY - 2;
    m_innerRadius = (1 - border) * m_outerRadius;
    m_middleRadius = m_innerRadius + (m_outerRadius - m_innerRadius) * 0.5;
    m_tickOuterRadius = 0.95 * m_innerRadius;
    m_tickInnerRadius = 0.83 * m_innerRadius;
    m_numberRadius = m_desc->GetReal("TickTextRadius") * m_outerRadius;
    m_numberHeight = m_desc->GetReal("TickTextHeight") * m_outerRadius;
    m_unitHeight = m_desc->GetReal("UnitTextHeight") * m_outerRadius;
    m_valueHeight = m_desc->GetReal("ValueTextHeight") * m_outerRadius;
    m_titleHeight = static_cast<int>(m_desc->GetReal("TitleTextHeight") * m_outerRadius);
    m_hubRadius = 0.15 * m_outerRadius;
    m_capRadius = 0.13 * m_outerRadius;
    m_hubLeft = m_centreX - m_hubRadius;
    m_hubTop = m_centreY - m_hubRadius;
    // Point sizes below 1 are not usable, so a tiny gauge still gets a one-point font.
    m_titleFont = wxFont(wxFontInfo(std::max(1, m_titleHeight)).Family(wxFONTFAMILY_DEFAULT));
    m_pointerHalfWidth = m_tickInnerRadius / 15;
}

// wxAutoBufferedPaintDC needs the background style set in the constructor. The picture is built
// off screen where the platform does not buffer by itself, so the layers do not flicker as they
// are stacked.
void QuorGaugeAgg::OnPaint(wxPaintEvent&)
{
    ++m_paintCount;
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

// The order of the layers decides what covers what. At quality 2 the needles lie over all texts
// and under the overlay with hub and glass; in the plain mode the frame and hub come after the
// needles and so cover their base. m_layersOutOfDate is cleared only at the end, after either
// branch has used it.
void QuorGaugeAgg::PaintTo(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBgColor(face(m_theme, &WidgetThemeTable::background))));
    if (m_graphQuality == 2)
    {
        if (m_layersOutOfDate)
        {
            drawResizedGauge(dc);
            // The count is part of the face key, so rebuilt layers always bring a new face, even
            // if the new background bitmap happens to lie at the address of an earlier one.
            ++m_layerBuilds;
        }
        try
        {
            if (drawFace(dc))
                drawValueText(dc);
            else
            {
                // Reached when the face bitmap could not be made, for example for an empty
                // context. The parts then go straight to the target, value text first.
                dc.Clear();
                if (m_background && m_background->IsOk())
                    dc.DrawBitmap(*m_background, 0, 0, true);
                drawValueText(dc);
                drawGaugeNumbers(dc);
                drawUnitText(dc);
                drawMultiLineTitleText(dc);
            }
            drawPointers(dc);
        }
        catch (const std::exception&)
        {
            Logger::log(LOG_MESSAGE, "QuorGaugeAgg::OnPaint() - Error allocating memory!");
        }
        if (m_overlay && m_overlay->IsOk())
            dc.DrawBitmap(*m_overlay, 0, 0, true);
    }
    else
    {
        // At quality 2 drawResizedGauge does this itself; the plain mode has no layers to build
        // and only needs the radii.
        if (m_layersOutOfDate)
            calculateSize();
        // The ticks and the fixed texts come from the face; the value text goes over it where it covers
        // none of the texts drawn after it, so that the picture is the one drawn part by part.
        if (!drawFace(dc, true) || !drawValueText(dc, &m_faceTextBoxes))
        {
            // Clearing also wipes a face that was already drawn when only the value text was
            // refused, so nothing is painted twice.
            dc.Clear();
            drawTickMarks(dc);
            drawValueText(dc);
            drawGaugeNumbers(dc);
            drawUnitText(dc);
            drawMultiLineTitleText(dc);
        }
        drawPointers(dc);
        drawGaugeFrame(dc);
    }
    m_layersOutOfDate = false;
    DrawExtraLayer(dc);
}

// Collects whatever the cached face depends on; anything new that drawFace paints from must be
// added here, or an outdated face stays on screen. The value, its text and the needles are left
// out on purpose, since they are drawn over the face and would force a rebuild at each change.
QuorGaugeAgg::FaceKey QuorGaugeAgg::faceKey(const wxDC& dc)
{
    FaceKey key;
    key.size = dc.GetSize();
    key.layerBuilds = m_layerBuilds;
    key.theme = m_theme;
    key.desc = m_desc;
    key.background = m_background.get();
    key.colours = {GetBgColor(face(m_theme, &WidgetThemeTable::background)).GetRGBA(),
                   face(m_theme, &WidgetThemeTable::divisionText).GetRGBA(),
                   face(m_theme, &WidgetThemeTable::suffixText).GetRGBA(),
                   face(m_theme, &WidgetThemeTable::titleText).GetRGBA()};
    key.radii = {m_numberRadius, m_numberHeight, m_unitHeight, m_valueHeight, m_innerRadius};
    key.titleHeight = m_titleHeight;
    key.squareWidth = m_squareWidth;
    key.quality = m_graphQuality;
    key.tickColour = face(m_theme, &WidgetThemeTable::scaleDivisions).GetRGBA();
    key.tickRadii = {m_tickInnerRadius, m_tickOuterRadius};
    // The very font the last face was drawn in needs no description.
    const wxFont& font = dc.GetFont();
    if (m_face && font.IsSameAs(m_faceFont))
        key.font = m_faceKey.font;
    else
        key.font = font.GetNativeFontInfoDesc();
    key.title = GetSymbolTitle();
    // The descriptor's contents are copied beside its address, because a descriptor edited in
    // place keeps the address while its scale, unit or numbers change.
    if (m_desc)
    {
        key.scale = {m_desc->GetStartAngleRad(),
                     m_desc->GetGaugeAngleRad(),
                     static_cast<double>(m_desc->GetMajorDivisions()),
                     static_cast<double>(m_desc->GetUnitsScaleFactor()),
                     static_cast<double>(m_desc->GetUnitAngle()),
                     static_cast<double>(m_desc->GetUnitPos()),
                     static_cast<double>(m_desc->GetTitleAngle()),
                     static_cast<double>(m_desc->GetTitlePos()),
                     static_cast<double>(m_desc->GetGaugeAngle())};
        key.divisions = {m_desc->GetTotalDivisions(), m_desc->GetMinorDivisions()};
        key.unit = m_desc->GetUnit();
        key.numbers.assign(m_desc->m_gaugeNumbers.begin(), m_desc->m_gaugeNumbers.end());
    }
    return key;
}

// Draws the cached face, rebuilding it first if the key differs. Returns false with nothing drawn
// when the context is empty or no bitmap can be had; m_face is then not renewed and PaintTo draws
// the parts directly. `ticks` selects the plain face with tick marks instead of the quality 2
// background, and is part of the key so that the two are not mixed up.
bool QuorGaugeAgg::drawFace(wxDC& dc, bool ticks)
{
    const wxSize size = dc.GetSize();
    if (size.x < 1 || size.y < 1)
        return false;
    FaceKey key = faceKey(dc);
    key.ticks = ticks;
    if (!m_face || !(key == m_faceKey))
    {
        m_face.reset();
        auto bitmap = std::make_unique<wxBitmap>(size.x, size.y, 24);
        if (!bitmap->IsOk())
            return false;
        {
            // The inner block ends the memory context, which releases the bitmap before it is
            // drawn to `dc` below.
            wxMemoryDC face(*bitmap);
            if (!face.IsOk())
                return false;
            // The same steps, in the same state, as a paint drawing these parts directly.
            face.SetFont(dc.GetFont());
            face.SetBackground(dc.GetBackground());
            face.Clear();
            if (ticks)
                drawTickMarks(face);
            else if (m_background && m_background->IsOk())
                face.DrawBitmap(*m_background, 0, 0, true);
            if (m_desc && m_valueHeight != 0)
                face.SetFont(m_titleFont); // what the value text, drawn first, leaves behind
            // The boxes belong to the cached face and live as long as it does: a paint that reuses
            // the bitmap does not refill them, yet still tests the value text against them.
            m_faceTextBoxes.clear();
            drawGaugeNumbers(face, &m_faceTextBoxes);
            drawUnitText(face, &m_faceTextBoxes);
            drawMultiLineTitleText(face, &m_faceTextBoxes);
        }
        // Bitmap, key and font are stored together and only after success, so that faceKey may
        // reuse the stored font description whenever m_face is set.
        m_face = std::move(bitmap);
        m_faceKey = std::move(key);
        m_faceFont = dc.GetFont();
    }
    // No mask is needed: the face covers the whole context, background included.
    dc.DrawBitmap(*m_face, 0, 0, false);
    return true;
}

// Draws maximum, minimum and value in that order, so the value needle ends up on top. The
// anti-aliased way needs quality 2, a theme that asks for it and a dial with some width; otherwise
// drawPointer draws plain polygons.
void QuorGaugeAgg::drawPointers(wxDC& dc)
{
    if (!m_desc)
        return;
    const wxColour minMax = m_theme ? m_theme->getMinMaxPointerColor() : *wxLIGHT_GREY;
    const wxColour pointer = face(m_theme, &WidgetThemeTable::pointer);
    const double thin = 0.4 * m_pointerHalfWidth;
    if (m_graphQuality == 2 && m_theme && m_theme->pointerAA && m_squareWidth > 0)
    {
        // Only the square around the three needles is drawn and handed to the context: the rest of a
        // canvas of the whole dial stays transparent. The offset is whole pixels, so the needles'
        // edges come out as on the whole canvas.
        RealPointArray corners;
        for (const auto& [value, halfWidth] :
             {std::pair<double, double>(m_max, thin), {m_min, thin}, {m_value, m_pointerHalfWidth}})
        {
            calculatePointerCord(value, m_pointer, halfWidth);
            for (size_t i = 0; i < 3; ++i)
                corners.Add(m_pointer[i]);
        }
        double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
        for (size_t i = 1; i < corners.GetCount(); ++i)
        {
            left = std::min(left, corners[i].x);
            right = std::max(right, corners[i].x);
            top = std::min(top, corners[i].y);
            bottom = std::max(bottom, corners[i].y);
        }
        // Two extra pixels on each side leave room for softened edges, and the clamp keeps the box
        // inside the dial. A leftmost corner at 57.3 gives 57 - 2 = 55, a rightmost one at 103.2
        // gives 104 + 2 = 106, so the canvas is 51 pixels wide.
        const int x0 = std::clamp(static_cast<int>(std::floor(left)) - 2, 0, m_squareWidth);
        const int y0 = std::clamp(static_cast<int>(std::floor(top)) - 2, 0, m_squareHeight);
        const int x1 = std::clamp(static_cast<int>(std::ceil(right)) + 2, 0, m_squareWidth);
        const int y1 = std::clamp(static_cast<int>(std::ceil(bottom)) + 2, 0, m_squareHeight);
        if (x1 <= x0 || y1 <= y0)
            return;
        // A paint with the needles where they were draws the bitmap they were converted to last time.
        NeedlePicture key;
        for (size_t i = 0; i < corners.GetCount(); ++i)
        {
            key.corners[2 * i] = corners[i].x;
            key.corners[2 * i + 1] = corners[i].y;
        }
        key.colours = {minMax.GetRGBA(), pointer.GetRGBA()};
        key.square = wxSize(m_squareWidth, m_squareHeight);
        // The position of the box needs no entry in the key, as it follows from the corners and
        // the square's size.
        if (!m_needles || !m_needles->IsOk() || !(key == m_needleKey))
        {
            m_needles.reset();
            wxAgg canvas(static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0));
            canvas.clear(wxColour(0, 0, 0, 0));
            const wxRealPoint shift(x0, y0);
            size_t next = 0;
            // The colours follow the order in which the corners were collected, three per needle;
            // `next` runs through all nine. Changing one order without the other would give a
            // needle the wrong colour. A corner at 57.3 with x0 = 55 lands at 2.3, its fraction
            // kept.
            for (const wxColour* colour : {&minMax, &minMax, &pointer})
            {
                for (size_t i = 0; i < 3; ++i)
                    m_pointer[i] = corners[next++] - shift;
                canvas.setBrush(*colour);
                canvas.drawPolygon(m_pointer);
            }
            std::unique_ptr<wxImage> image(canvas.renderToImage());
            // m_needles was reset above, so after a failure the next paint tries again.
            if (!image || !image->IsOk())
                return;
            m_needles = std::make_unique<wxBitmap>(*image, 32);
            m_needleKey = key;
        }
        dc.DrawBitmap(*m_needles, x0, y0, true);
    }
    else
    {
        drawPointer(dc, m_max, minMax, thin);
        drawPointer(dc, m_min, minMax, thin);
        drawPointer(dc, m_value, pointer, m_pointerHalfWidth);
    }
}

// Builds the two parts that do not change with the value: what lies under the needles and what
// lies over them. With no width the earlier bitmaps stay. Each canvas has its own block, so the
// first is freed before the second is allocated.
void QuorGaugeAgg::drawResizedGauge(wxDC&)
{
    calculateSize();
    if (m_squareWidth < 1)
        return;
    const wxColour clear(0, 0, 0, 0);
    {
        wxAgg2 canvas(m_squareWidth, m_squareHeight, clear);
        canvas.clear(clear);
        wxBitmapPos slice = GetBackgroundImageSlice();
        if (slice.IsOk())
            canvas.drawBitmap(&slice, wxPoint(slice.m_x, slice.m_y));
        drawGaugeFrame(canvas);
        drawColoredArea(canvas);
        drawTickMarks(canvas);
        m_background.reset(canvas.renderToBitmap(true));
    }
    {
        wxAgg2 canvas(m_squareWidth, m_squareHeight, clear);
        canvas.clear(clear);
        drawGaugeCover(canvas);
        if (m_theme && m_theme->coverGlass)
            drawGaugeGlass(canvas);
        m_overlay.reset(canvas.renderToBitmap(true));
    }
}

// Two rings with the border's gradient running in opposite directions, the second drawn over the
// first. With radii 100, 95 and 90 the first call gets radius 100 and 9, the second 95 and 5.
void QuorGaugeAgg::drawGaugeFrame(wxAgg2& canvas)
{
    const wxRealPoint centre(m_centreX, m_centreY);
    canvas.setTransparentPen();
    canvas.setBrush(face(m_theme, &WidgetThemeTable::background));
    canvas.drawCircle(centre, m_middleRadius);

    wxAggBrush gradient(face(m_theme, &WidgetThemeTable::borderStart), wxAggBrush::GRADIENT);
    gradient.SetEndColor(face(m_theme, &WidgetThemeTable::borderEnd));
    gradient.SetGradientOrientation(m_gradientAngle);
    canvas.setBrush(gradient);
    canvas.drawRing(centre, m_outerRadius, m_outerRadius - m_innerRadius - 1);
    gradient.SetColor(face(m_theme, &WidgetThemeTable::borderEnd));
    gradient.SetEndColor(face(m_theme, &WidgetThemeTable::borderStart));
    canvas.setBrush(gradient);
    canvas.drawRing(centre, m_middleRadius, m_middleRadius - m_innerRadius);
}

void QuorGaugeAgg::drawColoredArea(wxAgg2& canvas)
{
    // A scale without range has no place for a range.
    if (!hasRange() || !m_theme)
        return;
    const double lo = m_desc->GetMinValue();
    const double hi = m_desc->GetMaxValue();
    const double start = m_desc->GetStartAngleRad();
    const double k = m_desc->GetGaugeAngleRad() / (hi - lo);
    const double radius = m_tickInnerRadius + (m_tickOuterRadius - m_tickInnerRadius) * 0.5;
    canvas.setTransparentBrush();
    for (size_t i = 0; i < m_desc->m_coloredAreas.GetCount(); ++i)
    {
        const ColoredArea& area = m_desc->m_coloredAreas[i];
        const auto colour = m_theme->definedColors.find(area.m_colorName);
        if (colour == m_theme->definedColors.end())
            continue;
        // A range that is empty, reversed or partly off the scale is left out whole, not cut to
        // fit: 150 to 210 on a scale ending at 200 draws nothing.
        if (area.m_min > area.m_max || area.m_min < lo || area.m_max > hi || area.m_min == area.m_max)
            continue;
        canvas.setPen(wxPen(colour->second, 1));
        canvas.setPenWidth(m_tickOuterRadius - m_tickInnerRadius);
        canvas.drawArc(m_centreX, m_centreY, radius, start + k * (area.m_min - lo),
                       k * (area.m_max - area.m_min));
    }
}

void QuorGaugeAgg::drawTickMarks(wxAgg2& canvas)
{
    if (!m_desc)
        return;
    const long minor = m_desc->GetMinorDivisions();
    const long total = m_desc->GetTotalDivisions();
    // Without a division in each direction there is no tick pattern to step through.
    if (total <= 0 || minor <= 0)
        return;
    const double start = m_desc->GetStartAngleRad();
    const double step = m_desc->GetGaugeAngleRad() / total;
    const wxColour div = face(m_theme, &WidgetThemeTable::scaleDivisions);
    // Runs to `total` inclusive, so both ends of the scale get a tick. With 50 divisions and 5
    // minor ones there are 51 ticks, of which those at 0, 5, 10 up to 50 are thick.
    for (long i = 0; i <= total; ++i)
    {
        const double a = start + i * step;
        canvas.setPen(wxPen(div, 1));
        canvas.setPenWidth(i % minor == 0 ? 3.0 : 1.0);
        canvas.drawLine(
            m_centreX + m_tickOuterRadius * std::cos(a), m_centreY + m_tickOuterRadius * std::sin(a),
            m_centreX + m_tickInnerRadius * std::cos(a), m_centreY + m_tickInnerRadius * std::sin(a));
    }
}

// The smaller cap goes over the hub circle and leaves a rim of it visible. Being part of the
// overlay, both hide the needles' base.
void QuorGaugeAgg::drawGaugeCover(wxAgg2& canvas)
{
    const wxColour b = face(m_theme, &WidgetThemeTable::borderStart);
    const wxColour e = face(m_theme, &WidgetThemeTable::borderEnd);
    canvas.setTransparentPen();
    canvas.drawGradientFilledCircle(b, e, m_gradientAngle, m_centreX, m_centreY, m_hubRadius);
    canvas.setBrush(wxAgg2::gradient(b, e, 0.5));
    canvas.drawCircle(m_centreX, m_centreY, m_capRadius);
}

// A translucent white that fades to fully transparent, painted last into the overlay so that it
// lies over needles and hub. Blur and brush are undone at the end to leave the canvas as it was.
void QuorGaugeAgg::drawGaugeGlass(wxAgg2& canvas)
{
    const double w = m_squareWidth;
    const double h = m_squareHeight;
    const double border = m_theme ? m_theme->borderWidthRatio : 0.1;
    canvas.saveState();
    canvas.setTransparentPen();
    wxAggBrush glass(wxColour(255, 255, 255, 130), wxAggBrush::GRADIENT);
    glass.SetEndColor(wxColour(255, 255, 255, 0));
    glass.m_gradientType = 8;
    glass.setGradientRect(wxRealPoint(0.5 * w, 0.05 * h), wxRealSize(0.84 * w, 0));
    canvas.setBrush(glass);
    canvas.setBlur(wxAggBlur(0, 0, 6, wxColour(128, 128, 128)));
    canvas.drawEllipse(0.5 * w, 1.5 * border * m_outerRadius + 0.25 * h, 0.35 * w, 0.25 * h);
    canvas.disableBlur();
    canvas.restoreState();
}

// One thick stroke along the middle radius fills the whole border: with radii 100 and 90 the pen
// is 10 wide on radius 95 and so reaches from 90 to 100. The transparent brush keeps the dial
// inside visible.
void QuorGaugeAgg::drawGaugeFrame(wxDC& dc)
{
    const wxColour b = face(m_theme, &WidgetThemeTable::borderStart);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(b, static_cast<int>(m_outerRadius - m_innerRadius)));
    const int r = static_cast<int>(m_middleRadius);
    dc.DrawEllipse(m_centreX - r, m_centreY - r, 2 * r, 2 * r);
    dc.SetBrush(wxBrush(b));
    const int hub = static_cast<int>(m_hubRadius);
    dc.DrawEllipse(m_centreX - hub, m_centreY - hub, 2 * hub, 2 * hub);
}

// The plain ticks are all one pixel wide, so the minor count is only checked, not used; the check
// makes both tick versions draw under the same conditions.
void QuorGaugeAgg::drawTickMarks(wxDC& dc)
{
    if (!m_desc)
        return;
    const long total = m_desc->GetTotalDivisions();
    if (total <= 0 || m_desc->GetMinorDivisions() <= 0)
        return;
    const double start = m_desc->GetStartAngleRad();
    const double step = m_desc->GetGaugeAngleRad() / total;
    dc.SetPen(wxPen(face(m_theme, &WidgetThemeTable::scaleDivisions), 1));
    for (long i = 0; i <= total; ++i)
    {
        const double a = start + i * step;
        dc.DrawLine(static_cast<int>(m_centreX + m_tickOuterRadius * std::cos(a)),
                    static_cast<int>(m_centreY + m_tickOuterRadius * std::sin(a)),
                    static_cast<int>(m_centreX + m_tickInnerRadius * std::cos(a)),
                    static_cast<int>(m_centreY + m_tickInnerRadius * std::sin(a)));
    }
}

// Returns the top left corner for a text centred at `position` percent of the inner radius. Unlike
// the scale angles, these are degrees counted from straight down, with 90 to the right. For radius
// 100, angle 0, position 50 and a 40 x 20 text the corner is 20 left of and 40 below the centre.
wxPoint QuorGaugeAgg::placeText(long angle, long position, const wxSize& extent) const
{
    const double f = position / 100.0;
    const double a = angle * Pi / 180.0;
    return wxPoint(m_centreX + static_cast<int>(m_innerRadius * f * std::sin(a) - extent.x / 2.0),
                   m_centreY + static_cast<int>(m_innerRadius * f * std::cos(a) - extent.y / 2.0));
}

// Centres label i at start + i * step: 10 major divisions over 270 degrees put label 3 at 81
// degrees after the start. Only the size of the context's current font is changed, so the font
// left by the previous step matters, and this one is left selected for drawUnitText.
void QuorGaugeAgg::drawGaugeNumbers(wxDC& dc, std::vector<wxRect>* boxes)
{
    if (!m_desc)
    {
        Logger::log(LOG_MESSAGE, "QuorGaugeAgg::drawGaugeNumbers() - m_gd = NULL");
        return;
    }
    const long major = m_desc->GetMajorDivisions();
    if (m_numberHeight <= 1.0 || major <= 0)
        return;
    const double start = m_desc->GetStartAngleRad();
    const double step = m_desc->GetGaugeAngleRad() / major;
    wxFont font = dc.GetFont();
    font.SetPointSize(static_cast<int>(m_numberHeight));
    dc.SetFont(font);
    dc.SetTextForeground(face(m_theme, &WidgetThemeTable::divisionText));
    for (size_t i = 0; i < m_desc->m_gaugeNumbers.GetCount(); ++i)
    {
        const wxString& text = m_desc->m_gaugeNumbers[i];
        const double a = start + i * step;
        const wxSize extent = dc.GetTextExtent(text);
        const wxPoint at(static_cast<int>(m_centreX + m_numberRadius * std::cos(a)) - extent.x / 2,
                         static_cast<int>(m_centreY + m_numberRadius * std::sin(a)) - extent.y / 2);
        dc.DrawText(text, at);
        if (boxes)
            boxes->push_back(wxRect(at, extent));
    }
}

void QuorGaugeAgg::drawUnitText(wxDC& dc, std::vector<wxRect>* boxes)
{
    if (!m_desc || m_unitHeight == 0)
        return;
    wxString text = m_desc->GetUnit();
    // A unit "rpm" with factor 1000 reads "rpm x 1000"; factor 1 adds nothing.
    if (m_desc->GetUnitsScaleFactor() != 1)
        text += wxString::Format(" x %i", static_cast<int>(m_desc->GetUnitsScaleFactor()));
    wxFont font = dc.GetFont();
    font.SetPointSize(std::max(1, static_cast<int>(std::ceil(m_unitHeight))));
    dc.SetFont(font);
    dc.SetTextForeground(face(m_theme, &WidgetThemeTable::suffixText));
    const wxSize extent = dc.GetTextExtent(text);
    const wxPoint at = placeText(m_desc->GetUnitAngle(), m_desc->GetUnitPos(), extent);
    dc.DrawText(text, at);
    if (boxes)
        boxes->push_back(wxRect(at, extent));
    dc.SetFont(m_titleFont);
}

// Returns false, with nothing drawn, only when the text would touch a box in `keepOff`; having no
// text to draw counts as success. After drawing it leaves m_titleFont selected, which drawFace
// imitates when it builds the face without this text.
bool QuorGaugeAgg::drawValueText(wxDC& dc, const std::vector<wxRect>* keepOff)
{
    if (!m_desc || m_valueHeight == 0)
        return true;
    const wxString text = getValueString();
    const wxFont before = dc.GetFont();
    wxFont font = before;
    font.SetPointSize(std::max(1, static_cast<int>(m_valueHeight)));
    dc.SetFont(font);
    const wxSize extent = m_extents.Of(dc, text);
    const wxPoint at = placeText(m_desc->GetValAngle(), m_desc->GetValPos(), extent);
    if (keepOff)
    {
        // A glyph's edge may reach a little past its advance and line height.
        wxRect box(at, extent);
        // A text 20 pixels high gets 5 more on each side, one 6 pixels high gets the minimum of 2.
        box.Inflate(std::max(2, extent.y / 4));
        for (const wxRect& other : *keepOff)
            if (box.Intersects(other))
            {
                // The caller now draws all parts anew and must start from the font it had before.
                dc.SetFont(before);
                return false;
            }
    }
    dc.SetTextForeground(face(m_theme, &WidgetThemeTable::valueText));
    gaugetext::DrawText(dc, text, at);
    dc.SetFont(m_titleFont);
    return true;
}

void QuorGaugeAgg::drawMultiLineTitleText(wxDC& dc, std::vector<wxRect>* boxes)
{
    if (!m_desc || m_titleHeight == 0)
        return;
    const wxColour colour = face(m_theme, &WidgetThemeTable::titleText);
    dc.SetTextForeground(colour);
    dc.SetPen(wxPen(colour, 1));
    wxFont font = dc.GetFont();
    font.SetPointSize(std::max(1, static_cast<int>(std::ceil(1.5 * m_titleHeight))));
    dc.SetFont(font);
    wxString title = GetSymbolTitle();
    if (m_squareWidth > 1300)
    {
        const wxSize size = dc.GetSize();
        // The arc's span is the part of the circle the scale leaves free: 90 degrees for a gauge
        // of 270.
        DrawHelper::DrawArcText(&dc, title, wxPoint(size.x / 2, size.y / 2), 0.7 * 1.1 * m_innerRadius,
                                m_desc->GetTitleAngle(), 360 - m_desc->GetGaugeAngle(),
                                static_cast<short>(std::ceil(1.7 * m_titleHeight)));
        // A title along the arc may pass anywhere.
        if (boxes)
            boxes->push_back(wxRect(wxPoint(0, 0), size));
    }
    else
    {
        // The false replaces only the first space, so a title takes at most one added line break:
        // "Oil Temp Rear" becomes "Oil" above "Temp Rear".
        title.Replace(" ", "\n", false);
        const wxSize extent = DrawHelper::GetTextExtent(title, dc.GetFont(), true);
        const wxPoint at = placeText(m_desc->GetTitleAngle(), m_desc->GetTitlePos(), extent);
        DrawHelper::DrawMultiLineText(&dc, title, at, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
        if (boxes)
            boxes->push_back(wxRect(at, extent));
    }
    dc.SetFont(m_titleFont);
}

// The manager is tested for null before it is asked about the symbol. SetValue compares this same
// text, so a switch between a number and "N/A" counts as a visible change there.
wxString QuorGaugeAgg::getValueString()
{
    const wxString& symbol = m_gaugeProperties.m_symbolName;
    if (symbol.empty() || !m_mgr || !m_mgr->isExist(symbol) || !m_valueValid)
        return "N/A";
    return gaugetext::FormatValue(m_desc, m_value);
}

// Maps a value linearly onto the scale's sweep, in radians. On 0 to 200 over 270 degrees, 50 lies
// 67.5 degrees after the start, and 250 is held at the end of the scale. Only the angle is
// limited; the value text still works from the unclamped number.
double QuorGaugeAgg::valueAngle(double value) const
{
    if (!m_desc)
        return 0.0;
    const double start = m_desc->GetStartAngleRad();
    // Hi = Lo (or below) has no scale to place a value on: the needle rests at the start.
    if (!hasRange())
        return start;
    const double lo = m_desc->GetMinValue();
    const double hi = m_desc->GetMaxValue();
    value = std::clamp(value, lo, hi);
    return start + (value - lo) * m_desc->GetGaugeAngleRad() / (hi - lo);
}

// Builds a slim triangle: the tip on the outer tick radius and two base corners at right angles to
// it, `halfWidth` from the centre. With centre 102, tick radius 85.5, half width 5 and angle 0 the
// corners are (187.5, 102), (102, 107) and (102, 97). An array that is too short is filled up
// first.
void QuorGaugeAgg::calculatePointerCord(double value, RealPointArray& points, double halfWidth)
{
    const double a = valueAngle(value);
    while (points.GetCount() < 3)
        points.Add(wxRealPoint(0, 0));
    points[0] =
        wxRealPoint(m_centreX + m_tickOuterRadius * std::cos(a), m_centreY + m_tickOuterRadius * std::sin(a));
    points[1] = wxRealPoint(m_centreX + halfWidth * std::cos(a + Pi / 2),
                            m_centreY + halfWidth * std::sin(a + Pi / 2));
    points[2] = wxRealPoint(m_centreX + halfWidth * std::cos(a - Pi / 2),
                            m_centreY + halfWidth * std::sin(a - Pi / 2));
}

void QuorGaugeAgg::drawPointer(wxDC& dc, double value, const wxColour& colour, double halfWidth)
{
    if (!m_desc)
        return;
    calculatePointerCord(value, m_pointer, halfWidth);
    wxPoint corners[3];
    // Cuts to whole pixels just as placeNeedle does for the plain mode; the two must agree, or
    // SetValue would skip a repaint that is needed.
    for (int i = 0; i < 3; ++i)
        corners[i] = wxPoint(static_cast<int>(m_pointer[i].x), static_cast<int>(m_pointer[i].y));
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(wxPen(colour, 1));
    dc.DrawPolygon(3, corners, 0, 0, wxODDEVEN_RULE);
}

// Paints a white disc on black and turns the pixels that are not black into the region, so the
// black outline is not part of it. A side of 100 gives a disc 98 across. Below 4 pixels a small
// rectangle of at least 1 x 1 stands in for the disc.
wxRegion QuorGaugeAgg::GetShape()
{
    const int side = std::min(GetSize().x, GetSize().y);
    if (side < 4)
        return wxRegion(0, 0, std::max(side, 1), std::max(side, 1));
    wxBitmap bitmap(side, side);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        const int diameter = (side / 2) * 2 - 2;
        dc.DrawEllipse(1, 1, diameter, diameter);
    }
    wxRegion shape(bitmap, *wxBLACK);
    shape.Offset(-2, -2);
    return shape;
}

wxRegion QuorGaugeAgg::GetBorderRegion()
{
    const int side = std::min(GetSize().x, GetSize().y);
    Logger::logf(LOG_MESSAGE, " QuorGaugeAgg::GetBorderRegion() - size : %i", side);
    // The ring is inset by 3 pixels on each side: a side of 8 still leaves a diameter of 2, a side
    // of 7 leaves none.
    if (side < 8)
        return wxRegion();
    wxBitmap bitmap(side, side);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(face(m_theme, &WidgetThemeTable::background)));
        dc.Clear();
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        const int diameter = (side / 2) * 2 - 6;
        dc.DrawEllipse(3, 3, diameter, diameter);
        dc.SetBrush(*wxBLACK_BRUSH);
        const int r = static_cast<int>(m_innerRadius - 3);
        if (r > 0)
            dc.DrawCircle(side / 2, side / 2, r);
    }
    return wxRegion(bitmap, face(m_theme, &WidgetThemeTable::background));
}

QuorDynamicBar::QuorDynamicBar(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                               GaugeProperties& record)
    : QuorWidgetBase(parent, id, groups, descs, record)
{
    Bind(wxEVT_PAINT, &QuorDynamicBar::OnPaint, this);
}

// The paint context has to be created even though nothing is drawn: on Windows it marks the area
// as painted, and without it paint events would keep coming.
void QuorDynamicBar::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
}
