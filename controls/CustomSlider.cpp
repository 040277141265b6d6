#include "controls/CustomSlider.h"

#include "drawing/DrawHelper.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <cmath>

wxBEGIN_EVENT_TABLE(CustomSlider, wxSlider)
    EVT_PAINT(CustomSlider::OnPaint)
wxEND_EVENT_TABLE()

namespace {
// Colours of the thumb pictures; the mask colour stands for transparent.
const unsigned char MASK[3] = {255, 0, 255};
enum Ink
{
    T,
    W,
    D,
    F,
    S
};

struct Run
{
    Ink ink;
    int count;
};

void PaintRuns(wxImage& image, int row, std::initializer_list<Run> runs)
{
    static const unsigned char colours[5][3] = {{MASK[0], MASK[1], MASK[2]},
                                                {0xFF, 0xFF, 0xFF},
                                                {0x40, 0x40, 0x40},
                                                {0xD4, 0xD0, 0xC8},
                                                {0x80, 0x80, 0x80}};
    int x = 0;
    for (const Run& run : runs)
        for (int i = 0; i < run.count; ++i, ++x)
        {
            const unsigned char* c = colours[run.ink];
            image.SetRGB(x, row, c[0], c[1], c[2]);
        }
}
} // namespace

CustomSlider::CustomSlider(wxWindow* parent, int id, int value, int minValue, int maxValue,
                           const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                           const wxString& name)
    : wxSlider(parent, id, value, minValue, maxValue, pos, size, style, validator, name), m_sliderStyle(style)
{
}

CustomSlider::~CustomSlider()
{
    ClearTheme();
}

void CustomSlider::ClearTheme()
{
    m_trackBitmap.reset();
    m_thumbBitmap.reset();
}

wxImage CustomSlider::ThumbImage(bool horizontal)
{
    wxImage image;
    if (horizontal)
    {
        image.Create(11, 21);
        PaintRuns(image, 0, {{W, 10}, {D, 1}});
        for (int row = 1; row <= 14; ++row)
            PaintRuns(image, row, {{W, 1}, {F, 8}, {S, 1}, {D, 1}});
        PaintRuns(image, 15, {{W, 1}, {F, 8}, {W, 1}, {D, 1}});
        PaintRuns(image, 16, {{T, 1}, {D, 2}, {F, 5}, {W, 1}, {D, 1}, {T, 1}});
        PaintRuns(image, 17, {{T, 2}, {D, 2}, {F, 3}, {W, 1}, {D, 1}, {T, 2}});
        PaintRuns(image, 18, {{T, 3}, {D, 2}, {F, 1}, {W, 1}, {D, 1}, {T, 3}});
        PaintRuns(image, 19, {{T, 4}, {D, 1}, {S, 1}, {D, 1}, {T, 4}});
        PaintRuns(image, 20, {{T, 5}, {D, 1}, {T, 5}});
    }
    else
    {
        image.Create(21, 11);
        PaintRuns(image, 0, {{W, 16}, {T, 5}});
        PaintRuns(image, 1, {{W, 1}, {F, 15}, {D, 2}, {T, 3}});
        PaintRuns(image, 2, {{W, 1}, {F, 16}, {D, 2}, {T, 2}});
        PaintRuns(image, 3, {{W, 1}, {F, 17}, {D, 2}, {T, 1}});
        PaintRuns(image, 4, {{W, 1}, {F, 18}, {D, 2}});
        PaintRuns(image, 5, {{W, 1}, {F, 18}, {W, 1}, {D, 1}});
        PaintRuns(image, 6, {{W, 1}, {F, 17}, {W, 1}, {D, 1}, {T, 1}});
        PaintRuns(image, 7, {{W, 1}, {F, 16}, {W, 1}, {D, 1}, {T, 2}});
        PaintRuns(image, 8, {{W, 1}, {F, 15}, {W, 1}, {D, 1}, {T, 3}});
        PaintRuns(image, 9, {{W, 1}, {S, 15}, {D, 1}, {T, 4}});
        PaintRuns(image, 10, {{D, 16}, {T, 5}});
    }
    image.SetMaskColour(MASK[0], MASK[1], MASK[2]);
    return image;
}

void CustomSlider::SetTheme(const wxBitmap& track, const wxBitmap& thumb)
{
    ClearTheme();
    m_trackBitmap = std::make_unique<wxBitmap>(track);
    m_thumbBitmap = std::make_unique<wxBitmap>(thumb);
}

double CustomSlider::Fraction(int value) const
{
    const int lo = GetMin();
    const int hi = GetMax();
    // An empty range would divide by zero: everything lies at its start.
    if (hi == lo)
        return 0.0;
    return (static_cast<double>(value) - lo) / (static_cast<double>(hi) - lo);
}

template <typename Paint> bool CustomSlider::BuildBands(const wxArrayInt& bandEnds, Paint paint)
{
    if (bandEnds.IsEmpty())
        return false;
    const wxSize client = GetClientSize();
    const bool horizontal = (m_sliderStyle & wxSL_HORIZONTAL) != 0;
    wxImage thumb = ThumbImage(horizontal);
    if (horizontal && (m_sliderStyle & wxSL_TOP))
        thumb = thumb.Mirror(false);
    if (!horizontal && (m_sliderStyle & wxSL_LEFT))
        thumb = thumb.Mirror(true);
    m_thumbBitmap = std::make_unique<wxBitmap>(thumb);

    const int length = horizontal ? client.x : client.y;
    m_trackBitmap = std::make_unique<wxBitmap>(horizontal ? std::max(1, length) : 4,
                                               horizontal ? 4 : std::max(1, length));
    wxMemoryDC dc(*m_trackBitmap);
    auto place = [&](int value) { return static_cast<int>(std::trunc(Fraction(value) * length)); };
    int start = 0;
    for (size_t i = 0; i <= bandEnds.GetCount(); ++i)
    {
        const bool last = i == bandEnds.GetCount();
        const int end = last ? length : place(bandEnds[i]);
        const wxRect band = horizontal ? wxRect(start, 0, end - start, 4) : wxRect(0, start, 4, end - start);
        paint(dc, band, i, last ? GetMax() : bandEnds[i]);
        start = end;
    }
    dc.SelectObject(wxNullBitmap);
    return true;
}

void CustomSlider::SetTheme(const wxArrayInt& bandEnds, const wxColourArr& colours)
{
    ClearTheme();
    if (colours.size() != bandEnds.GetCount() + 1)
        return;
    BuildBands(bandEnds, [&](wxDC& dc, const wxRect& band, size_t i, int) {
        dc.SetPen(wxPen(colours[i], 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(colours[i], wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(band);
    });
}

void CustomSlider::SetTheme(const wxArrayInt& bandEnds,
                            void (*drawBand)(wxDC& dc, const wxRect& band, int value))
{
    ClearTheme();
    if (!drawBand)
        return;
    BuildBands(bandEnds, [&](wxDC& dc, const wxRect& band, size_t, int value) { drawBand(dc, band, value); });
}

void CustomSlider::GetTickRect(wxRect& rect)
{
    const double f = Fraction(GetValue());
    const wxSize client = GetClientSize();
    const wxPoint origin = GetClientAreaOrigin();
    const int tw = m_thumbBitmap ? m_thumbBitmap->GetWidth() : 0;
    const int th = m_thumbBitmap ? m_thumbBitmap->GetHeight() : 0;
    if (m_sliderStyle & wxSL_VERTICAL)
    {
        rect.x = origin.x;
        rect.y = origin.y + m_margin + static_cast<int>(std::trunc(f * (client.y - 2 * m_margin))) - th / 2;
        rect.width = tw + 1 - origin.x;
        rect.height = th + 1;
    }
    else
    {
        rect.x = origin.x + m_margin + static_cast<int>(std::trunc(f * (client.x - 2 * m_margin))) - tw / 2;
        rect.y = origin.y;
        rect.width = tw + 1;
        rect.height = th + 1 - origin.y;
    }
}

int CustomSlider::GetValue() const
{
    return wxSlider::GetValue();
}

void CustomSlider::SetValue(int value)
{
    wxSlider::SetValue(value);
    Refresh(false);
}

void CustomSlider::OnPaint(wxPaintEvent& event)
{
    if (!HasTheme())
    {
        event.Skip();
        return;
    }
    wxBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    const wxSize client = GetClientSize();
    wxRect r;
    GetTickRect(r);
    const bool horizontal = (m_sliderStyle & wxSL_HORIZONTAL) != 0;
    wxBitmap track(*m_trackBitmap);
    if (track.IsOk() && track.GetWidth() > 0 && track.GetHeight() > 0)
    {
        if (horizontal)
            DrawHelper::resizeBitmapByFactor(track,
                                             static_cast<double>(client.x - m_margin) / track.GetWidth(), 1);
        else
            DrawHelper::resizeBitmapByFactor(track, 1,
                                             static_cast<double>(client.y - m_margin) / track.GetHeight());
        if (track.IsOk())
        {
            if (horizontal)
                dc.DrawBitmap(track, m_margin / 2, (r.height - track.GetHeight()) / 2, true);
            else
                dc.DrawBitmap(track, (r.width - track.GetWidth()) / 2, m_margin / 2, true);
        }
    }
    if (horizontal)
        dc.DrawBitmap(*m_thumbBitmap, r.x - 1, r.y, true);
    else
        dc.DrawBitmap(*m_thumbBitmap, r.x + 2, r.y, true);
}
