/*
 * Shows an integer range as a stack of bars, the maximum on top and each bar narrower than the one
 * above, and lets the pointer pick one. A click is turned into a value by GetValue, limited and
 * stored by SetValue, redrawn and then announced as a scroll event. Moving the pointer only
 * records the hovered value and redraws. GetValue and DrawWidget divide the height by the same
 * margin and row count, so a change to one layout has to be made in the other.
 */
#include "canvas/bcBarSlider.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "common/DirHelper.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"

#include <cmath>
#include <cstdlib>

wxIMPLEMENT_DYNAMIC_CLASS(bcBarSlider, BitmapCanvasWidgetBase);

// clang-format off
wxBEGIN_EVENT_TABLE(bcBarSlider, BitmapCanvasWidgetBase)
    EVT_LEFT_DOWN(bcBarSlider::OnLeftDown)
    EVT_ENTER_WINDOW(bcBarSlider::OnEnter)
    EVT_LEAVE_WINDOW(bcBarSlider::OnLeave)
    EVT_MOTION(bcBarSlider::OnMouseMove)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

const wxColour kBarSliderCleared(0, 0, 0, 0);
const wxColour kBarSliderActive(210, 0, 0, 220);
const wxColour kBarSliderBar(0, 100, 0, 220);
constexpr int kBarSliderPenSolid = 0;
constexpr int kBarSliderPenNone = 1;

} // namespace

bcBarSlider::bcBarSlider() = default;

bcBarSlider::bcBarSlider(BitmapCanvasParentBase* parent, int id, int minValue, int maxValue, int value, int,
                         const wxPoint& pos, const wxSize& size)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, 0)
{
    // Only a size with both parts defaulted is replaced. The properties are stored without a
    // refresh so that the widget is drawn once, at the end.
    if (size == wxDefaultSize)
        SetProperty(BCW_SIZE, wxRealSize(100, 100), false);
    SetProperty(BCBS_MIN, long(minValue), false);
    SetProperty(BCBS_MAX, long(maxValue), false);
    SetProperty(BCBS_VALUE, long(value), false);
    m_hovered.MakeNull();
    DrawWidget();
}

bcBarSlider::~bcBarSlider() = default;

// Stores the value as given, with no range check and no event; SetValue adds both.
void bcBarSlider::ChangeValue(int value)
{
    SetProperty(BCBS_VALUE, long(value), false);
    Refresh(true);
}

void bcBarSlider::SetValue(int value)
{
    long v = value;
    const long minValue = GetPropLong(BCBS_MIN, 0);
    const long maxValue = GetPropLong(BCBS_MAX, 0);
    if (v < minValue)
        v = minValue;
    if (v > maxValue)
        v = maxValue;
    ChangeValue(int(v));
    // Posted after the value is stored, and also when the value did not change.
    wxScrollEvent event(wxEVT_SCROLL_CHANGED, int(GetPropLong(BCW_ID, 0)), int(v), 0);
    event.SetEventObject(this);
    DropEvent(event);
}

void bcBarSlider::SetMinValue(int value)
{
    SetProperty(BCBS_MIN, long(value), false);
    Refresh(true);
}

void bcBarSlider::SetMaxValue(int value)
{
    SetProperty(BCBS_MAX, long(value), false);
    Refresh(true);
}

// Maps a height to a value. With height 101, margin 3 and range 0 to 9, H is 100 and there are 10
// rows; y = 50 gives 47 / 94 * 10 = 5, hence 9 - 5 = 4. A point below the last row can give less
// than the minimum: SetValue limits it, and as a hovered value it matches no bar.
long bcBarSlider::GetValue(const wxPoint& point) const
{
    const double H = GetSize().height - 1;
    const double m = GetPropDouble(BCBS_MARGIN, 3.0);
    const long maxValue = GetPropLong(BCBS_MAX, 0);
    const long n = std::labs(maxValue - GetPropLong(BCBS_MIN, 0) + 1);
    const double rows = (point.y - m) / (H - 2 * m) * n;
    // A widget no taller than its margins has no rows to divide; every point then counts as the top one.
    if (!std::isfinite(rows))
        return maxValue;
    return maxValue - long(std::trunc(rows));
}

void bcBarSlider::OnLeftDown(wxMouseEvent& event)
{
    SetValue(int(GetValue(event.GetPosition())));
}

void bcBarSlider::OnEnter(wxMouseEvent&)
{
    SetCursor(wxCURSOR_HAND);
}

void bcBarSlider::OnLeave(wxMouseEvent&)
{
    SetCursor(wxNullCursor);
    m_hovered.MakeNull();
    Refresh(true);
}

void bcBarSlider::OnMouseMove(wxMouseEvent& event)
{
    m_hovered = GetValue(event.GetPosition());
    Refresh(true);
}

void bcBarSlider::DrawWidget()
{
    const wxRealSize size = GetSize();
    // Written as a negation so that a NaN size is rejected too.
    if (!(size.width >= 1 && size.height >= 1))
        return;
    wxAgg2 canvas(unsigned(std::ceil(size.width)), unsigned(std::ceil(size.height)), kBarSliderCleared);
    if (!canvas.IsCreated())
        return;
    const double W = size.width - 1;
    const double H = size.height - 1;
    const double m = GetPropDouble(BCBS_MARGIN, 3.0);
    const long value = GetPropLong(BCBS_VALUE, 0);
    const long minValue = GetPropLong(BCBS_MIN, 0);
    const long maxValue = GetPropLong(BCBS_MAX, 0);
    const long n = std::labs(maxValue - minValue + 1);

    wxAggBrush* brush = canvas.getBrush();
    brush->SetStyle(wxAggBrush::SOLID);
    brush->SetColor(GetSysColor(2000));
    canvas.setPen(GetSysColor(2003));
    canvas.setPenWidth(GetSysDouble(2004));
    canvas.getPen()->SetStyle(kBarSliderPenSolid);
    canvas.drawRoundedRectangle(0.5, 0.5, W, H, 3);

    // This also guarantees n is at least 1 for the divisions below.
    if (minValue <= maxValue)
    {
        canvas.getPen()->SetStyle(kBarSliderPenNone);
        const double bh = (H - 2 * m) / n;
        // The width lost per row. With W = 100, margin 3, narrowest 0.2 and 10 rows it is (80 - 6)
        // / 10 = 7.4, so bars run from 94 down to 27.4; one row further would reach 20, the
        // narrowest share of W.
        const double bw = (W * (1 - GetPropDouble(BCBS_NARROWEST, 0.2)) - 2 * m) / n;
        const double g = GetPropDouble(BCBS_GAP, 1.0);
        const wxColour active = GetPropColor(BCBS_ACTIVE_COLOUR, kBarSliderActive);
        const wxColour other = GetPropColor(BCBS_BAR_COLOUR, kBarSliderBar);
        const bool hovered = !m_hovered.IsNull();
        const long hoveredValue = hovered ? m_hovered.GetLong() : 0;
        long i = 0;
        for (long v = maxValue; v >= minValue; --v, ++i)
        {
            // The current and the hovered value share the active colour, so two bars can be lit at
            // once.
            brush->SetColor((v == value || (hovered && v == hoveredValue)) ? active : other);
            canvas.drawRectangle(m, m + i * bh, (W - 2 * m) - i * bw, bh - g);
        }
    }

    canvas.loadTTFont(DirHelper::GetPath(DH_FONTS, true) + GetSysString(2009), GetSysDouble(2010), 0, 0);
    canvas.setPen(GetSysColor(2012));
    canvas.getPen()->SetStyle(kBarSliderPenSolid);
    const wxString text = wxString::Format("%i", int(value));
    // Measured with the font just loaded, so that the number can be right-aligned to the margin.
    const wxRealRect bound = canvas.getTTFTextBound(text, 0, 0, 0);
    canvas.drawTTFText(W - m - bound.width, H - m, text, 0);

    render(canvas);
}
