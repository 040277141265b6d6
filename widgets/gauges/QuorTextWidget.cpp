#include "widgets/gauges/QuorTextWidget.h"

#include "widgets/QUORGaugeDesc.h"
#include "widgets/gauges/GaugeText.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <algorithm>

QuorTextWidget::QuorTextWidget(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                               GaugeProperties& record)
{
    CreateWidget(parent, id, groups, descs, record);
    // CreateWidget resets the ratio; a keyboard resize keeps the width at 10/3 of the height.
    m_aspectRatio = 10.0 / 3.0;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &QuorTextWidget::OnPaint, this);
    Bind(wxEVT_SIZE, &QuorTextWidget::OnSize, this);
    SetWindowStyleFlag(wxBORDER_SUNKEN);
}

QuorTextWidget::~QuorTextWidget() = default;

wxString QuorTextWidget::FormatValue() const
{
    if (!m_valueValid)
        return "N/A";
    return gaugetext::FormatValue(m_desc, m_value);
}

int QuorTextWidget::FontPointSize(int width, int height)
{
    return std::min(static_cast<int>(0.1 * width - 1.0), height / 3);
}

void QuorTextWidget::SetValue(double value)
{
    m_value = value;
    const wxString text = FormatValue();
    if (text == m_lastValueText)
        return;
    m_lastValueText = text;
    // The window's style was set when it was laid out; a value only needs the new face, drawn by the paint
    // that shows it: values that come faster than the window paints draw no face of their own.
    m_faceStale = true;
    Refresh(false);
}

const wxBitmap* QuorTextWidget::GetFace()
{
    if (m_faceStale)
        DrawFace();
    return m_face.get();
}

void QuorTextWidget::UpdateSize()
{
    SetWindowStyleFlag(wxBORDER_SUNKEN);
    DrawFace();
    Refresh(false);
}

void QuorTextWidget::SetNewTheme(WidgetThemeTable* theme)
{
    m_theme = theme;
    UpdateSize();
}

void QuorTextWidget::DrawFace()
{
    const wxSize size = GetClientSize();
    if (size.x < 1 || size.y < 1)
    {
        m_face.reset();
        m_faceStale = false;
        return;
    }
    // A face of the same size is drawn over the last one, which the clear below wipes whole.
    if (!m_face || m_face->GetSize() != size)
    {
        m_face = std::make_unique<wxBitmap>(size.x, size.y);
    }
    ++m_faceCount;
    m_faceStale = false;
    wxMemoryDC dc(*m_face);
    const wxColour background = m_theme ? m_theme->background : *wxBLACK;
    dc.SetBackground(wxBrush(background));
    dc.Clear();

    const wxString title = GetSymbolTitle();
    const wxString unit = m_desc ? m_desc->GetUnit() : wxString();
    const wxString value = FormatValue();

    // A gauge narrower than 20 pixels would ask for a size of 0 or less; the font keeps 1 point then.
    wxFont font = dc.GetFont();
    font.SetPointSize(std::max(1, FontPointSize(size.x, size.y)));
    dc.SetFont(font);
    wxCoord uw = 0, uh = 0, vw = 0, vh = 0;
    if (!unit.empty())
    {
        const wxSize extent = m_extents.Of(dc, unit);
        uw = extent.x;
        uh = extent.y;
    }
    const wxSize valueExtent = m_extents.Of(dc, value);
    vw = valueExtent.x;
    vh = valueExtent.y;

    dc.SetTextForeground(m_theme ? m_theme->titleText : *wxWHITE);
    gaugetext::DrawText(dc, title, 1, 1);
    dc.SetTextForeground(m_theme ? m_theme->valueText : *wxWHITE);
    gaugetext::DrawText(dc, value, size.x - vw - uw - 2, size.y - 1 - vh);
    dc.SetTextForeground(m_theme ? m_theme->suffixText : *wxWHITE);
    if (!unit.empty())
        gaugetext::DrawText(dc, unit, size.x - uw - 1, size.y - 1 - uh);
    dc.SelectObject(wxNullBitmap);
}

void QuorTextWidget::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

void QuorTextWidget::PaintTo(wxDC& dc)
{
    if (m_faceStale)
        DrawFace();
    if (m_face)
        dc.DrawBitmap(*m_face, 0, 0, false);
    DrawExtraLayer(dc);
}

void QuorTextWidget::OnSize(wxSizeEvent& event)
{
    UpdateSize();
    event.Skip();
}

wxRegion QuorTextWidget::GetShape()
{
    wxRect box(0, 0, GetSize().x, GetSize().y);
    box.Inflate(1, 1);
    box.Offset(-1, -2);
    return wxRegion(box);
}
