/*
 * Paints a gauge from cached bitmaps. UpdateSize is the layout step: it remakes the face, derives
 * the unit length, the bar rectangle and the value font from the client size, and marks the bar
 * dirty. PaintTo then draws face, bar, cover and texts in that order, first refilling a dirty bar
 * through DrawBarBackGround, which also sets the range that InactiveCoverX needs. SetValue stores
 * the value and its text and asks for a paint when the text changes.
 */
#include "widgets/gauges/QuorGaugeDigital.h"

#include "common/DirHelper.h"
#include "drawing/wxAgg2.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/gauges/GaugeText.h"
#include "widgets/gauges/SevenSegmentFont.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/imagpng.h>

#include <algorithm>
#include <cmath>

namespace {
/// A layout runs at most once per this many milliseconds of resizing.
constexpr long LayoutInterval = 50;

} // namespace

QuorGaugeDigital::QuorGaugeDigital(wxWindow* parent, int id, GaugeGroupManagerIF* groups,
                                   GaugeDescManager* descs, GaugeProperties& record)
{
    m_sinceLayout.Start();
    m_descMgr = descs;
    // UsesImageFace reads m_theme, so the theme comes first. The height is corrected before
    // CreateWidget gets the record: 200 wide gives 100 high.
    InitTheme(record);
    if (UsesImageFace())
        record.m_height = static_cast<int>(record.m_width * m_faceAspect);
    CreateWidget(parent, id, groups, descs, record);
    m_descMenuFlag = true;
    if (UsesImageFace())
        m_aspectRatio = m_faceAspect;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Creator(parent, wxEmptyString, wxPoint(record.m_x, record.m_y), wxSize(record.m_width, record.m_height));
    // As if the interval had already passed, so that the first layout runs at once.
    m_sinceLayout.Start(LayoutInterval + 1);
    Bind(wxEVT_PAINT, &QuorGaugeDigital::OnPaint, this);
    Bind(wxEVT_SIZE, &QuorGaugeDigital::OnSize, this);
}

QuorGaugeDigital::~QuorGaugeDigital() = default;

void QuorGaugeDigital::Creator(wxWindow*, const wxString&, wxPoint, wxSize size)
{
    m_valueFont = sevensegment::MakeFont(static_cast<int>(size.x * 0.3 - 10));
    const wxString file = DirHelper::GetPath(DH_GRAPHICS, true) + "vgdBG.png";
    // The picture is the program's own PNG; the handler may not be installed by whoever made the gauge.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Without the file m_faceImage stays invalid: the picture face then has no bitmap, and
    // UpdateSize returns before it measures the bar.
    if (wxFileName::FileExists(file))
        m_faceImage.LoadFile(file, wxBITMAP_TYPE_PNG);
    m_face.reset();
    if (UsesImageFace())
    {
        if (m_faceImage.IsOk() && size.x > 0 && size.y > 0)
            m_face = std::make_unique<wxBitmap>(m_faceImage.Scale(size.x, size.y, wxIMAGE_QUALITY_BICUBIC));
    }
    else
    {
        m_face.reset(GetBackgroundBitmap(size.x, size.y));
    }
    SetBackgroundColour(*wxWHITE);
    m_bar.reset();
    m_barDirty = true;
}

// Also sets m_unit to one thirtieth of the shorter side, which UpdateSize relies on for the drawn
// face. A size of 300 by 150 gives 5: a border 5 wide, inset by 2.5 so that it stays inside the
// bitmap, with corners of radius 15. An empty size returns null and leaves m_unit as it was.
wxBitmap* QuorGaugeDigital::GetBackgroundBitmap(int width, int height)
{
    if (width < 1 || height < 1)
        return nullptr;
    const wxColour clear(0, 0, 0, 0);
    wxAgg2 canvas(width, height, clear);
    canvas.clear(clear);
    m_unit = std::min(width, height) / 30.0;
    wxPen pen(m_theme ? m_theme->border : *wxBLACK, 1);
    canvas.setPen(pen);
    canvas.setPenWidth(m_unit);
    wxBitmapPos slice = GetBackgroundImageSlice();
    if (slice.IsOk())
        canvas.drawBitmap(&slice, wxPoint(slice.m_x, slice.m_y));
    canvas.setBrush(m_theme ? m_theme->background : *wxBLACK);
    canvas.drawRoundedRectangle(m_unit / 2, m_unit / 2, width - m_unit, height - m_unit, 3 * m_unit);
    return canvas.renderToBitmap(true, wxDefaultRect);
}

// For a drawn face of 300 by 150 and a title fraction of 0.125 the unit is 5, the bar starts at
// (20, 7) and measures 260 by 18, and the value font gets 150 - 7 - 18 - 20 = 105 points.
void QuorGaugeDigital::UpdateSize()
{
    if (m_sinceLayout.Time() <= LayoutInterval - 1)
        return;
    // Restarting the watch before the work also stops a nested layout: SetSize below can raise a
    // size event that leads back here, and the check above turns it away while less than 50 ms
    // have passed.
    m_sinceLayout.Start();
    int a = GetClientSize().x;
    int b = GetClientSize().y;
    if (UsesImageFace())
    {
        m_aspectRatio = m_faceAspect;
        if (!m_faceImage.IsOk())
            return;
        // Fits the fixed aspect into the client area. At 0.5, a client of 200 by 150 loses height
        // down to 100, and one of 300 by 100 loses width down to 200.
        if (b > m_faceAspect * a)
            b = static_cast<int>(m_faceAspect * a);
        if (m_faceAspect * a > b)
            a = static_cast<int>(b / m_faceAspect);
        m_face.reset();
        if (a > 0 && b > 0)
            m_face = std::make_unique<wxBitmap>(m_faceImage.Scale(a, b, wxIMAGE_QUALITY_BOX_AVERAGE));
        m_unit = 0.03 * a;
    }
    else
    {
        m_aspectRatio = -1;
        m_face.reset(GetBackgroundBitmap(a, b));
    }
    // The bar height is a fraction of the face height: a negative entry selects 0.125, while zero
    // or a missing descriptor leaves no bar.
    double f = m_desc ? m_desc->GetReal("TitleTextHeightDigi") : 0.0;
    if (f < 0)
        f = 0.125;
    m_barX = static_cast<int>(4 * m_unit);
    m_barY = static_cast<int>(1.5 * m_unit);
    m_barWidth = std::max(0, static_cast<int>(a - 8 * m_unit));
    m_barHeight = std::max(0, static_cast<int>(f * b));
    m_bar = m_barWidth > 0 && m_barHeight > 0 ? std::make_unique<wxBitmap>(m_barWidth, m_barHeight) : nullptr;
    m_barDirty = true;
    if (UsesImageFace())
        SetSize(-1, -1, a, b, wxSIZE_USE_EXISTING);
    m_valueFont.SetPointSize(std::max(1, static_cast<int>(b - m_barY - m_barHeight - 4 * m_unit)));
    Refresh(false);
}

void QuorGaugeDigital::SetNewTheme(WidgetThemeTable* theme)
{
    m_theme = theme;
    m_barDirty = true;
    // A theme change is no burst of resizing: it always lays out.
    m_sinceLayout.Start(LayoutInterval + 1);
    UpdateSize();
    Refresh(false);
}

// The paint is tied to the formatted text, so a change too small to show in the digits asks for
// none. Refresh only marks the window, so m_valueText is already new when OnPaint runs.
void QuorGaugeDigital::SetValue(double value)
{
    m_value = value;
    const wxString text = gaugetext::FormatValue(m_desc, value);
    if (text != m_valueText)
        Refresh(false);
    m_valueText = text;
}

// Returns whether the bar is finished. Without a descriptor it is false, so PaintTo keeps the bar
// dirty and tries again at the next paint; without a bitmap it is true, as there is nothing to
// fill.
bool QuorGaugeDigital::DrawBarBackGround()
{
    if (!m_desc)
        return false;
    if (!m_bar)
        return true;
    m_range = m_desc->GetMaxValue() - m_desc->GetMinValue();
    wxMemoryDC dc(*m_bar);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxColour normal = gaugetext::NamedColour(m_theme, "normal");
    dc.SetBrush(wxBrush(normal));
    dc.SetPen(wxPen(normal, 1));
    dc.DrawRectangle(0, 0, m_barWidth, m_barHeight);
    // A range of zero has no positions for the coloured ranges.
    if (m_range > 0 && m_theme)
    {
        const double lo = m_desc->GetMinValue();
        // Where areas overlap, the later one paints over the earlier.
        for (size_t i = 0; i < m_desc->m_coloredAreas.GetCount(); ++i)
        {
            const ColoredArea& area = m_desc->m_coloredAreas[i];
            const auto colour = m_theme->definedColors.find(area.m_colorName);
            if (colour == m_theme->definedColors.end())
                continue;
            // One mapping from the range lo..hi to the bar, the same one the cover uses.
            const int x1 = static_cast<int>(m_barWidth * (area.m_min - lo) / m_range);
            // With limits 0 to 200 and a bar of 260 pixels, an area from 50 to 100 runs from x 65
            // to 130.
            const int x2 = static_cast<int>(m_barWidth * (area.m_max - lo) / m_range);
            dc.SetBrush(wxBrush(colour->second));
            dc.SetPen(wxPen(colour->second, 1));
            wxPoint corners[4] = {{x1, 0}, {x2, 0}, {x2, m_barHeight}, {x1, m_barHeight}};
            dc.DrawPolygon(4, corners);
        }
    }
    // The bitmap has to leave this context before PaintTo draws it on another one.
    dc.SelectObject(wxNullBitmap);
    return true;
}

// Until the bar has been drawn once m_range is zero and the whole bar counts as covered. With
// limits 0 to 200, a bar at 20 that is 260 wide and a value of 150, the cover starts at 20 + 260 -
// 65 + 1 = 216. At the maximum or above, the result lies past the bar and PaintTo draws no cover.
int QuorGaugeDigital::InactiveCoverX() const
{
    if (!m_desc || !(m_range > 0))
        return m_barX;
    const int x =
        static_cast<int>(m_barX + m_barWidth - (m_desc->GetMaxValue() - m_value) * m_barWidth / m_range + 1);
    // A value below the minimum would otherwise spread the cover over the face left of the bar.
    return std::max(x, m_barX);
}

void QuorGaugeDigital::OnPaint(wxPaintEvent&)
{
    ++m_paintCount;
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

void QuorGaugeDigital::PaintTo(wxDC& dc)
{
    const wxSize size = GetSize();
    dc.SetBackground(wxBrush(GetBgColor(m_theme ? m_theme->background : *wxBLACK)));
    dc.Clear();
    // Other quality settings leave out face, bar and cover; the texts then stand on the plain
    // background.
    if (m_graphQuality == 2)
    {
        if (m_face && m_face->IsOk())
            dc.DrawBitmap(*m_face, 0, 0, true);
        if (m_barDirty)
            m_barDirty = !DrawBarBackGround();
        if (m_bar && m_bar->IsOk())
            dc.DrawBitmap(*m_bar, m_barX, m_barY);
        if (m_desc && m_barHeight > 0)
        {
            const int x = InactiveCoverX();
            const int right = m_barX + m_barWidth;
            if (x < right - 1)
            {
                const wxColour inactive = gaugetext::NamedColour(m_theme, "inactive");
                dc.SetBrush(wxBrush(inactive));
                dc.SetPen(wxPen(inactive, 1));
                wxPoint corners[4] = {{x, m_barY},
                                      {right, m_barY},
                                      {right, m_barY + m_barHeight - 1},
                                      {x, m_barY + m_barHeight - 1}};
                dc.DrawPolygon(4, corners);
            }
        }
    }
    const wxString title = GetSymbolTitle();
    // The title's and the unit's fonts are kept while their sizes hold: the same font object is measured
    // once, where one made anew every paint is described to the toolkit for every text.
    const wxFont& titleFont = plainFont(m_titleFont, std::max(1, static_cast<int>(m_barHeight * 0.65 + 2)));
    dc.SetFont(titleFont);
    dc.SetTextForeground(wxColour(255, 255, 255, 255));
    const wxSize titleExtent = m_extents.Of(dc, title);
    gaugetext::DrawText(dc, title, (size.x - titleExtent.x) / 2, static_cast<int>(0.7 * m_barY));

    const wxString unit = m_desc ? m_desc->GetUnit() : wxString();
    dc.SetFont(plainFont(m_unitFont, std::max(1, static_cast<int>(size.y * 0.1 + 1))));
    wxCoord uw = 0, uh = 0;
    if (!unit.empty())
    {
        const wxSize extent = m_extents.Of(dc, unit);
        uw = extent.x;
        uh = extent.y;
    }
    dc.SetTextForeground(m_theme ? m_theme->suffixText : *wxWHITE);
    if (!unit.empty())
        gaugetext::DrawText(dc, unit, static_cast<int>(size.x - uw - 1.2 * m_unit),
                            static_cast<int>(size.y - 1.5 * m_unit - uh));

    const wxString value = m_valueValid ? m_valueText : wxString("N/A ");
    // The loop below shrinks a copy, so a shorter reading later starts again from the size
    // UpdateSize chose.
    wxFont valueFont = m_valueFont;
    dc.SetFont(valueFont);
    dc.SetTextForeground(m_theme ? m_theme->valueText : *wxWHITE);
    int p = valueFont.GetPointSize();
    wxSize valueExtent = m_extents.Of(dc, value);
    // The spacing term has no value at 10 points; the gap there is the one of 11 points.
    auto gapAt = [](int points) {
        return points == 10 ? 45 : static_cast<int>(std::fabs(45.0 / (points - 10)));
    };
    int gap = gapAt(p);
    // The size from the height alone lets a wide reading run off the left edge (2500 showed as "500"): a
    // reading is shown whole, in a smaller font where it must be.
    for (int room = size.x - uw - gap - m_barX; valueExtent.x > room && p > 1;
         room = size.x - uw - gap - m_barX)
    {
        // Scales by the overflow: 100 points with a text of 400 pixels and room for 300 become 75.
        // Taking off at least one point each time makes the loop end, and the floor of 1 covers a
        // room that is zero or negative.
        p = std::max(1, std::min(p - 1, static_cast<int>(p * double(room) / valueExtent.x)));
        valueFont.SetPointSize(p);
        dc.SetFont(valueFont);
        valueExtent = m_extents.Of(dc, value);
        gap = gapAt(p);
    }
    gaugetext::DrawText(dc, value, size.x - valueExtent.x - uw - gap,
                        static_cast<int>(size.y - 1.14 * p - 1.5 * m_unit - 0.05 * size.y));
    DrawExtraLayer(dc);
}

const wxFont& QuorGaugeDigital::plainFont(wxFont& kept, int points)
{
    if (!kept.IsOk() || kept.GetPointSize() != points)
        kept = wxFont(wxFontInfo(points).Family(wxFONTFAMILY_SWISS));
    return kept;
}

void QuorGaugeDigital::OnSize(wxSizeEvent& event)
{
    UpdateSize();
    event.Skip();
}

// Builds the region from one strip per run of unmarked pixels in a row; without a face the full
// rectangle serves.
wxRegion QuorGaugeDigital::GetShape()
{
    if (!m_face || !m_face->IsOk())
        return wxRegion(0, 0, GetSize().x, GetSize().y);
    wxImage image = m_face->ConvertToImage();
    // Pixels outside the shape carry (100, 0, 0).
    wxRegion shape;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    for (int y = 0; y < h; ++y)
    {
        int runStart = -1;
        // x runs one past the last column, where inside is false, so a run that reaches the right
        // edge is closed too: pixels 3 to 9 of a row 10 wide give a strip at 3 of width 7.
        for (int x = 0; x <= w; ++x)
        {
            bool inside = false;
            if (x < w)
            {
                const bool marker =
                    image.GetRed(x, y) == 100 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
                inside = !marker;
            }
            if (inside && runStart < 0)
                runStart = x;
            else if (!inside && runStart >= 0)
            {
                shape.Union(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
    }
    shape.Offset(-2, -2);
    return shape;
}
