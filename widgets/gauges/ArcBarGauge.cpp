/*
 * Draws a value as a row of bars along an arc, using bitmaps prepared in advance. UpdateSize
 * derives colours, corners and value text from the size and then builds one bitmap per lit count;
 * SetValue only picks a bitmap and updates the text, and PaintTo puts the two together. Segment 0
 * lies at the right, high end, while lit counts rise from the left, so position p on the scale is
 * segment n - 1 - p. A changed size or segment colour shows only after the bitmaps are rebuilt.
 */
#include "widgets/gauges/ArcBarGauge.h"

#include "common/Logger.h"
#include "common/Math.h"
#include "drawing/wxAgg.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/gauges/GaugeText.h"
#include "widgets/gauges/SevenSegmentFont.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr double DegToRad = 0.01745329252;
constexpr int SegmentsPlanned = 53;

wxRealPoint onArc(const wxPoint& centre, double degrees, double radius)
{
    // Screen y grows downwards, so the sine is subtracted: centre (150, 330), 90 degrees and
    // radius 300 give (150, 30).
    const double a = degrees * DegToRad;
    return wxRealPoint(centre.x + radius * std::cos(a), centre.y - radius * std::sin(a));
}
} // namespace

void SegmentDesc::CalculatePoints(wxPoint centre, double radius, double thickness, double span)
{
    m_points.Clear();
    // The outer edge slopes: the corner on the low-value side gets w times the thickness. With the
    // scale from 118 to 65 degrees, w is 0.99 for the segment at 65 and about 0.951 for the one at
    // 117.
    const double w = (m_scaleStart - m_angle) / (m_scaleStart - m_scaleEnd) * 0.04 + 0.95;
    m_points.Add(onArc(centre, m_angle, radius));
    m_points.Add(onArc(centre, m_angle, radius + thickness));
    m_points.Add(onArc(centre, m_angle + span, radius + thickness * w));
    m_points.Add(onArc(centre, m_angle + span, radius));
}

ArcBarGauge::ArcBarGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                         GaugeProperties& record)
    : QuorWidgetBase(parent, id, groups, descs, record), m_resizeTimer(this)
{
    Logger::logf(LOG_MESSAGE, "ArcBarGauge CTOR START");
    m_clamped = 0;
    m_value = 0;
    // The caller's record is changed too: a width of 300 gives a height of 100, the proportion
    // CalcSegments limits the bars to.
    record.m_height = record.m_width / 3;
    m_valueFont = sevensegment::MakeFont(static_cast<int>(record.m_width / 10.6));
    if (m_graphQuality > 1)
        m_graphQuality = 1;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SegmentInit();
    Bind(wxEVT_PAINT, &ArcBarGauge::OnPaint, this);
    Bind(wxEVT_SIZE, &ArcBarGauge::OnSize, this);
    SetValue(0);
}

ArcBarGauge::~ArcBarGauge()
{
    m_resizeTimer.Stop();
    ClearStates();
    for (SegmentDesc* segment : m_segments)
        delete segment;
}

void ArcBarGauge::ClearStates()
{
    for (wxBitmap* state : m_states)
        delete state;
    m_states.clear();
}

void ArcBarGauge::SegmentInit()
{
    m_segmentCount = SegmentsPlanned;
    m_angleStep = static_cast<double>(m_scaleStart - m_scaleEnd) / SegmentsPlanned;
    CreateSegments();
}

void ArcBarGauge::CreateSegments()
{
    // Counted, not stepped by a floating angle: 53 steps of 1.0 from 65 must not gain a 54th.
    for (int i = 0; i < SegmentsPlanned; ++i)
        m_segments.push_back(
            new SegmentDesc(m_scaleEnd + i * m_angleStep, m_scaleStart, m_scaleEnd, m_graphQuality));
    Logger::logf(LOG_MESSAGE, "ArcBarGauge::CreateSegments() AlphaInc=%0.2f,%i,%i", m_angleStep,
                 SegmentsPlanned, static_cast<int>(m_segments.size()));
    m_segmentCount = static_cast<int>(m_segments.size());
}

void ArcBarGauge::UpdateSize()
{
    // The order matters: UpdateGaugeValue measures with the new font and anchor, and
    // CreateBmpStates bakes in the colours and corners computed before it. Refresh only queues a
    // paint, so the bitmaps are ready by the time it is handled.
    const wxSize size = GetSize();
    m_anchorX = size.x / 2;
    m_anchorY = size.y - 5;
    m_valueFont.SetPointSize(std::max(1, static_cast<int>(size.x / 10.6)));
    CalculateColors();
    CalcSegments();
    UpdateGaugeValue();
    Refresh(false);
    CreateBmpStates();
}

void ArcBarGauge::SetNewTheme(WidgetThemeTable* theme)
{
    // Theme colours are baked into the state bitmaps, so a new theme takes the full layout and not
    // just a repaint. The pointer is kept for later paints, so the table must stay alive.
    m_theme = theme;
    UpdateSize();
}

void ArcBarGauge::CalcSegments()
{
    const int wc = GetClientSize().x;
    const int h = GetSize().y;
    const int n = m_segmentCount;
    m_arcWidth = wc;
    m_centreX = wc / 2;
    m_centreY = static_cast<int>(1.1 * wc);
    // The bars grow outward with the value from an arc whose top lies 0.1 x width below the window's top:
    // their thickness follows the height only up to the width / 3 the face is drawn for, so that in a
    // taller window the longest bar still ends inside it.
    const double t0 = std::min(h, wc / 3) / 2.37;
    // Thickness falls in equal steps from segment 0 down to 2.6 pixels for the last one. At 300 x
    // 100, t0 is 42.2 and g about 0.75, so segment 0 is about 41.4 thick and segment 52 is 2.6.
    const double g = (t0 - 2.6) / n;
    const double span = 0.8 * m_angleStep;
    for (int i = 0; i < n; ++i)
        m_segments[i]->CalculatePoints(wxPoint(m_centreX, m_centreY), wc, t0 - (i + 1) * g, span);
}

double ArcBarGauge::ScaleLow() const
{
    return m_desc ? std::max(0.0, m_desc->GetMinValue()) : 0.0;
}

void ArcBarGauge::CalculateColors()
{
    const int n = m_segmentCount;
    const wxColour normal = gaugetext::NamedColour(m_theme, "normal");
    const wxColour inactive = gaugetext::NamedColour(m_theme, "inactive");
    for (SegmentDesc* segment : m_segments)
    {
        // Each segment gets the defaults first, so those outside the coloured ranges, and the
        // whole bar when there is no usable scale, still have a colour.
        segment->m_lit = normal;
        segment->m_unlit = inactive;
    }
    if (!m_desc || !m_theme)
        return;
    const double low = ScaleLow();
    const double span = m_desc->GetMaxValue() - low;
    if (!(span > 0))
        return;
    for (size_t i = 0; i < m_desc->m_coloredAreas.GetCount(); ++i)
    {
        const ColoredArea& area = m_desc->m_coloredAreas[i];
        if (area.m_min < 0)
            continue;
        const auto colour = m_theme->definedColors.find(area.m_colorName);
        if (colour == m_theme->definedColors.end())
            continue;
        // The same mapping as the lit count, so that a range lights where the bar reaches its values.
        int first = static_cast<int>(n * (area.m_min - low) / span);
        const int last = static_cast<int>(n * (area.m_max - low) / span);
        // A range after the first starts one segment later, so a shared boundary keeps the earlier
        // colour. On 0 to 100 with 53 segments, 0-50 covers positions 0 to 26 and 50-80 then
        // covers 27 to 42.
        if (i > 0)
            ++first;
        for (int p = std::max(first, 0); p <= last && p < n; ++p)
            m_segments[n - 1 - p]->m_lit = colour->second;
    }
}

void ArcBarGauge::PaintGaugeNumbers(wxDC& dc)
{
    if (!m_desc)
        return;
    const int w = GetSize().x;
    dc.SetFont(wxFont(wxFontInfo(std::max(1, w / 30)).Family(wxFONTFAMILY_SWISS)));
    dc.SetTextForeground(m_theme ? m_theme->divisionText : *wxWHITE);
    const double r = 0.96 * m_arcWidth;
    double angle = m_scaleStart;
    long c = m_desc->GetMajorDivisions();
    for (size_t i = 0; i < m_desc->m_gaugeNumbers.GetCount(); ++i)
    {
        const wxString& text = m_desc->m_gaugeNumbers[i];
        double number = 0;
        if (text.ToDouble(&number) && number < 0)
        {
            // A negative number gets no place and takes one division with it. For -20, 0, 20, 40
            // with 3 divisions, c drops to 2 and the rest stand at 118, 91.5 and 65 degrees.
            --c;
            continue;
        }
        // No divisions left to step over: the numbers have no places.
        if (c <= 0)
            break;
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(text, &tw, &th);
        const double a = angle * DegToRad;
        dc.DrawText(text, static_cast<int>(m_centreX + r * std::cos(a) - tw / 2),
                    static_cast<int>(m_centreY - r * std::sin(a) - th / 2));
        angle -= static_cast<double>(m_scaleStart - m_scaleEnd) / c;
    }
}

void ArcBarGauge::PaintTickMarks(wxDC& dc)
{
    const wxSize size = GetSize();
    if (size.x < 1 || size.y < 1)
        return;
    wxAgg canvas(size.x, size.y);
    canvas.clear(wxColour(0, 0, 0, 0));
    canvas.setPen(wxColour(0, 255, 0));
    const double r1 = m_arcWidth - 0.9 * size.x / 100;
    canvas.drawArc(m_centreX, m_centreY, r1, m_scaleEnd * DegToRad + 3.09,
                   (m_scaleStart - m_scaleEnd) * DegToRad, 1.5);
    const long d = m_desc ? m_desc->GetMajorDivisions() : 0;
    // Without a division there is no tick spacing.
    if (d > 0)
    {
        const wxRealPoint centre(m_centreX, m_centreY);
        for (long u = 0; u <= d; ++u)
        {
            const double angle = m_scaleEnd + u * static_cast<double>(m_scaleStart - m_scaleEnd) / d;
            const wxRealPoint from = Math::CalcCircPoint(angle, r1 - size.x / 100.0, centre);
            const wxRealPoint to = Math::CalcCircPoint(angle, r1, centre);
            canvas.drawLine(from.x, from.y, to.x, to.y, 1.5, wxAgg::ButtCap);
        }
    }
    canvas.render(dc);
}

void ArcBarGauge::CreateBmpStates()
{
    if (m_segments.empty())
        return;
    FunctionMeter meter("ArcBarGauge::CreateBmpStates()", false);
    const wxSize client = GetClientSize();
    // The old states go before the size test, so an empty window leaves none and PaintTo skips the
    // bitmap.
    ClearStates();
    if (client.x < 1 || client.y < 1)
        return;
    const wxColour background = m_theme ? m_theme->background : *wxBLACK;
    wxBitmap base(client.x, client.y);
    {
        // The inner block ends the memory DC and so releases base, which must not be selected into
        // one DC while another draws it.
        wxMemoryDC dc(base);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        PaintGaugeNumbers(dc);
        PaintTickMarks(dc);
    }
    const int n = m_segmentCount;
    wxAgg canvas(client.x, client.y);
    for (int m = 0; m < n; ++m)
    {
        canvas.clear(wxColour(0, 0, 0, 0));
        if (m == 0)
        {
            for (SegmentDesc* segment : m_segments)
            {
                canvas.setBrush(segment->m_unlit);
                canvas.drawPolygon(segment->m_points);
            }
        }
        else
        {
            // Each later state is the previous one plus a single segment, so one polygon is
            // enough: with 53 segments, state 1 adds segment 51 and state 52 adds segment 0.
            SegmentDesc* segment = m_segments[n - 1 - m];
            canvas.setBrush(segment->m_lit);
            canvas.drawPolygon(segment->m_points);
        }
        auto* state = new wxBitmap(client.x, client.y);
        {
            wxMemoryDC dc(*state);
            dc.SetBackground(wxBrush(background));
            dc.Clear();
            dc.DrawBitmap(m == 0 ? base : *m_states[m - 1], 0, 0);
            canvas.render(dc);
        }
        m_states.push_back(state);
    }
}

int ArcBarGauge::LitCountFor(double clamped) const
{
    if (!m_desc)
        return 0;
    const double low = ScaleLow();
    const double span = m_desc->GetMaxValue() - low;
    if (!(span > 0))
        return 0;
    const int n = m_segmentCount;
    const double raw = n * (clamped - low) / span;
    // The range is checked before the cast because converting a double too large for int is
    // undefined. On 0 to 100 with 53 segments, 50 gives 26.5 and so 26; 100 gives 53, which the
    // clamp below lowers to 52, the index of the last state.
    const int count = raw >= n ? n : (raw <= 0 ? 0 : static_cast<int>(raw));
    return std::clamp(count, 0, n - 1);
}

void ArcBarGauge::SetValue(double value)
{
    if (!m_desc)
    {
        // No scale for the bar, but the number (or that it is not live) is still told once the gauge has
        // been laid out; the constructor's first value waits for the layout's font.
        m_value = value;
        if (m_anchorY > 0)
            UpdateGaugeValue();
        return;
    }
    // Only the bar uses the limited value; the text shows the real one. On 0 to 100, a value of
    // 120 takes the bar to its last state while the text is made from 120.
    m_clamped = value;
    m_value = value;
    if (value > m_desc->GetMaxValue())
        m_clamped = m_desc->GetMaxValue();
    if (value < m_desc->GetMinValue())
        m_clamped = m_desc->GetMinValue();
    UpdateBarValue();
    UpdateGaugeValue();
}

void ArcBarGauge::UpdateBarValue()
{
    m_litCount = LitCountFor(m_clamped);
    // A small change often stays within one segment, and then the bar needs no repaint. On 0 to
    // 100, 50 and 50.9 both give 26.
    if (m_litCount != m_shownCount)
    {
        m_shownCount = m_litCount;
        ++m_fullRepaints;
        Refresh(false);
    }
}

void ArcBarGauge::UpdateGaugeValue()
{
    if (m_segments.empty())
        return;
    // The old rectangle is kept so that the union repainted at the end also erases a longer text,
    // as when 100 becomes 99.
    const wxRect old = m_valueRect;
    // Stopped data keeps the bar where it froze, but the number says it is not live, as on the other kinds.
    // Dashes, which the digits' font has: letters it lacks would bring in a fallback font, whose taller
    // line moves the number when it comes back.
    const wxString text = m_valueValid ? gaugetext::FormatValue(m_desc, m_value) : wxString(NotLiveText);
    // The same text at the same place: nothing to measure and nothing to repaint.
    if (text == m_valueText && m_valueAnchor == wxPoint(m_anchorX, m_anchorY) &&
        m_valueFontSize == m_valueFont.GetPointSize() && !old.IsEmpty())
        return;
    m_valueText = text;
    m_valueAnchor = wxPoint(m_anchorX, m_anchorY);
    m_valueFontSize = m_valueFont.GetPointSize();
    if (m_measuredFontSize != m_valueFontSize || m_measured.size() >= kMeasuredKept)
    {
        m_measured.clear();
        m_measuredFontSize = m_valueFontSize;
    }
    auto measured = m_measured.find(m_valueText);
    if (measured == m_measured.end())
    {
        wxCoord w = 0, h = 0;
        GetTextExtent(m_valueText, &w, &h, nullptr, nullptr, &m_valueFont);
        measured = m_measured.emplace(m_valueText, wxSize(w, h)).first;
    }
    const int w = measured->second.x, h = measured->second.y;
    // The text is centred on the anchor and stands on it: at 300 x 100 the anchor is (150, 95), so
    // a text of 60 x 30 starts at (120, 65).
    m_valueRect = wxRect(m_anchorX - w / 2, m_anchorY - h, w, h);
    RefreshRect(old.IsEmpty() ? m_valueRect : m_valueRect.Union(old), false);
}

void ArcBarGauge::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

void ArcBarGauge::PaintTo(wxDC& dc)
{
    dc.SetBackground(wxBrush(m_theme ? m_theme->background : *wxBLACK));
    dc.Clear();
    if (m_shownCount >= 0 && m_shownCount < static_cast<int>(m_states.size()))
        dc.DrawBitmap(*m_states[m_shownCount], 0, 0);
    dc.SetFont(m_valueFont);
    dc.SetTextForeground(m_theme ? m_theme->valueText : *wxWHITE);
    dc.DrawText(m_valueText, m_valueRect.GetTopLeft());
    DrawExtraLayer(dc);
}

void ArcBarGauge::OnSize(wxSizeEvent& event)
{
    // A burst of size events is laid out once per 10 ms.
    if (m_resizeTimer.IsRunning())
        return;
    UpdateSize();
    m_resizeTimer.StartOnce(10);
    event.Skip();
}
