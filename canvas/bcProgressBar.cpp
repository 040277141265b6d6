/*
 * Draws a progress bar from values kept as widget properties. The value setters filter out changes
 * that are too small or go the wrong way, store the rest and ask for a refresh; DrawWidget then
 * reads the properties back and paints trough, fill, text and border in that order. In animated
 * mode the value is not drawn: a timer advances m_offset, and the stripes are placed from it.
 * Starting the timer needs the bcPB_ANIMATED style, and a tick that finds the style gone stops it.
 */
#include "canvas/bcProgressBar.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "common/Containers.h"
#include "common/DirHelper.h"
#include "drawing/ColorTypes.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(bcProgressBar, BitmapCanvasWidgetBase);

// clang-format off
wxBEGIN_EVENT_TABLE(bcProgressBar, BitmapCanvasWidgetBase)
    EVT_TIMER(wxID_ANY, bcProgressBar::OnTimer)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Differences below this count as no change, which spares a redraw; a step below it counts as not
// set.
constexpr double kProgressEpsilon = 0.0001;
constexpr int kProgressPenSolid = 0;
constexpr int kProgressPenNone = 1;

// Shifts only the luminance, up for a positive delta and down for a negative one, and puts the
// input's alpha back on the result.
wxColour progressShade(const wxColour& colour, double delta)
{
    wxHSLColor hsl(colour);
    hsl.OffsetLum(delta);
    wxColour out;
    hsl.ToRGB(out);
    return wxColour(out.Red(), out.Green(), out.Blue(), colour.Alpha());
}

} // namespace

bcProgressBar::bcProgressBar() = default;

bcProgressBar::bcProgressBar(BitmapCanvasParentBase* parent, int id, const wxPoint& pos, const wxSize& size,
                             long style)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style), m_timer(this, 0)
{
    if (size == wxDefaultSize)
        SetProperty(BCW_SIZE, wxRealSize(100, 18), false);
    m_offset = 0.0;
    // The defaults have to be in place before DrawWidget() below reads them: an unset maximum
    // reads as 0, which with a minimum of 0 is an empty range and draws no fill.
    SetProperty(BCPB_INTERVAL, 30L, false);
    SetProperty(BCPB_MIN, 0.0, false);
    SetProperty(BCPB_MAX, 100.0, false);
    SetProperty(BCPB_VALUE, 0.0, false);
    SetProperty(BCPB_SECOND_VALUE, 0.0, false);
    SetProperty(BCPB_IGNORE_FRACTION, 0.9, false);
    SetProperty(BCPB_FORMAT, wxString("%0.1f"), false);
    m_twoValues = (style & bcPB_TWO_VALUES) != 0;
    DrawWidget();
}

bcProgressBar::~bcProgressBar()
{
    m_timer.Stop();
}

// Values

void bcProgressBar::SetValue(double value)
{
    const double old = GetValue();
    if (std::fabs(value - old) < kProgressEpsilon)
        return;
    // A one-way bar still accepts a large move against its direction, so that a new run can start
    // over. With a range of 0 to 100 and a fraction of 0.9 the tolerance is 90: a grow-only bar at
    // 95 ignores 50 (a drop of 45) but takes 3 (a drop of 92).
    const double tolerance =
        std::fabs(GetMaxValue() - GetMinValue()) * GetPropDouble(BCPB_IGNORE_FRACTION, 0.0);
    const double difference = std::fabs(value - old);
    const long style = GetStyle();
    if ((style & bcPB_GROW_ONLY) && value < old && difference < tolerance)
        return;
    if ((style & bcPB_SHRINK_ONLY) && value > old && difference < tolerance)
        return;
    SetProperty(BCPB_VALUE, value, false);
    Refresh(true);
}

void bcProgressBar::SetValue(double second, double value)
{
    const long style = GetStyle();
    // Stores one of the two values and tells whether it changed. A negative number means "leave
    // this one alone", and the one-way styles are strict here, with no tolerance for a restart.
    auto take = [&](int key, double number) {
        const double stored = GetPropDouble(key, 0.0);
        if (number < 0 || std::fabs(number - stored) < kProgressEpsilon)
            return false;
        if ((style & bcPB_GROW_ONLY) && number < stored)
            return false;
        if ((style & bcPB_SHRINK_ONLY) && number > stored)
            return false;
        SetProperty(key, number, false);
        return true;
    };
    // Both calls run before the test, because joining them with || directly would skip the second
    // value whenever the first had changed.
    const bool main = take(BCPB_VALUE, value);
    const bool other = take(BCPB_SECOND_VALUE, second);
    if (main || other)
        Refresh(true);
}

bool bcProgressBar::GetValue(double& second, double& value) const
{
    if (!m_twoValues)
        return false;
    second = GetPropDouble(BCPB_SECOND_VALUE, 0.0);
    value = GetPropDouble(BCPB_VALUE, 0.0);
    return true;
}

void bcProgressBar::SetMinValue(double value)
{
    if (std::fabs(value - GetMinValue()) < kProgressEpsilon)
        return;
    SetProperty(BCPB_MIN, value, false);
    Refresh(true);
}

void bcProgressBar::SetMaxValue(double value)
{
    if (std::fabs(value - GetMaxValue()) < kProgressEpsilon)
        return;
    SetProperty(BCPB_MAX, value, false);
    Refresh(true);
}

void bcProgressBar::Reset()
{
    // Written straight to the property, since SetValue() could refuse the step back on a grow-only
    // bar. The second value is left as it is.
    SetProperty(BCPB_VALUE, GetMinValue(), false);
    Refresh(true);
}

// Animation

void bcProgressBar::StartAnim()
{
    // Starting a wxTimer that already runs restarts it with the given interval; SetAnimInterval()
    // relies on this to apply a new one. It also means that setting the interval starts a stopped
    // animation.
    if (GetStyle() & bcPB_ANIMATED)
        m_timer.Start(int(GetPropLong(BCPB_INTERVAL, 0)), wxTIMER_CONTINUOUS);
}

void bcProgressBar::StopAnim()
{
    m_timer.Stop();
}

void bcProgressBar::SetAnimInterval(long ms)
{
    if (!(GetStyle() & bcPB_ANIMATED))
        return;
    SetProperty(BCPB_INTERVAL, ms, false);
    StartAnim();
}

void bcProgressBar::SetStepPx(double step)
{
    if (std::fabs(step - GetStepPx()) < kProgressEpsilon)
        return;
    SetProperty(BCPB_STEP_PX, step, false);
    Refresh(true);
}

void bcProgressBar::OnTimer(wxTimerEvent&)
{
    // The style can be removed while the timer runs, so the tick checks it again and ends the
    // animation itself.
    if (!(GetStyle() & bcPB_ANIMATED))
    {
        m_timer.Stop();
        return;
    }
    const double height = GetSize().height;
    double step = GetStepPx();
    // With no step set, the speed follows the height: a bar 18 high moves about 1.38 pixels a
    // tick.
    if (std::fabs(step) < kProgressEpsilon)
        step = height / 13;
    m_offset += step;
    // The stripe pattern repeats every two heights, so going back to 0 there shows no visible
    // jump. At a height of 18 the wrap comes at 36, after about 26 ticks.
    if (m_offset >= std::ceil(2 * height))
        m_offset = 0;
    Refresh(true);
    Update(false);
}

// Drawing

void bcProgressBar::DrawWidget()
{
    const wxRealSize size = GetSize();
    const double W = size.width;
    const double H = size.height;
    if (!(W >= 1 && H >= 1))
        return;
    const wxColour background = GetSysColor(2000);
    wxAgg2 canvas(unsigned(std::ceil(W)), unsigned(std::ceil(H)), background);
    if (!canvas.IsCreated())
        return;
    const long style = GetStyle();
    const bool animated = (style & bcPB_ANIMATED) != 0;
    const double b = GetSysDouble(2004);
    const double R = GetSysDouble(2005);
    const wxColour fill = GetSysColor(2018);
    const wxRealRect trough(b / 2, b / 2, W - b, H - b);

    wxAggBrush* brush = canvas.getBrush();
    brush->SetStyle(wxAggBrush::GRADIENT);
    brush->SetColor(progressShade(background, -0.3));
    brush->SetEndColor(background);
    brush->SetGradientOrientation(90.0);
    // The fills are drawn without an outline; the border is stroked at the end, over them.
    canvas.getPen()->SetStyle(kProgressPenNone);
    canvas.drawRoundedRectangle(trough, R);

    const double minValue = GetMinValue();
    const double range = GetMaxValue() - minValue;
    // An empty range has no proportion to show, and a value below the minimum no extent: both draw no fill.
    auto drawFill = [&](double value) {
        if (range == 0)
            return;
        // With a minimum of 20, a maximum of 120 and a value of 45 the share is 0.25, so a trough
        // 98 wide gets a fill of 24.5.
        const double share = (value - minValue) / range;
        if (!(share > 0))
            return;
        wxRealRect part = trough;
        part.width *= share;
        canvas.drawRoundedRectangle(part, R);
    };

    if (!animated)
    {
        double shown = GetValue();
        if (m_twoValues)
        {
            // The main value goes first in a lighter, translucent colour, and the second one is
            // then drawn solid over it. From here on shown holds the second value, so the text
            // reports that one too.
            const wxColour light = progressShade(fill, 0.3);
            brush->SetColor(wxColour(light.Red(), light.Green(), light.Blue(), 160));
            brush->SetEndColor(wxColour(fill.Red(), fill.Green(), fill.Blue(), 150));
            drawFill(GetValue());
            shown = GetPropDouble(BCPB_SECOND_VALUE, 0.0);
        }
        brush->SetColor(fill);
        brush->SetEndColor(progressShade(fill, -0.2));
        drawFill(shown);

        wxString text;
        if (style & bcPB_PREFIX_TEXT)
            text += GetPropString(BCPB_PREFIX, "");
        if (style & bcPB_VALUE_TEXT)
            text += wxString::Format(GetPropString(BCPB_FORMAT, "%0.1f"), shown);
        if (!text.empty())
        {
            const wxString font = DirHelper::GetPath(DH_FONTS, true) + GetSysString(2009);
            if (!canvas.loadTTFont(font, std::ceil(H * 0.65), 0, 0))
                return;
            canvas.getPen()->SetStyle(kProgressPenSolid);
            const wxRealRect bound = canvas.getTTFTextBound(text, 0, 0, 0);
            const double x = std::ceil((W - b - bound.width) / 2);
            // The height is centred first, then y moves down by 0.8 of the text height, because
            // drawTTFText gets a position near the foot of the text rather than its top. For H =
            // 18, b = 1 and a text 10 high this gives 3.5 + 8, rounded up to 12.
            const double y = std::ceil((H - b - bound.height) / 2 + 0.8 * bound.height);
            canvas.setPen(GetSysColor(2012));
            // A copy one pixel right and down goes first, so that the text drawn over it stands
            // out from the fill.
            canvas.drawTTFText(x + 1, y + 1, text, 0);
            canvas.setPen(GetSysColor(2014));
            canvas.drawTTFText(x, y, text, 0);
        }
    }
    else
    {
        brush->SetColor(fill);
        brush->SetEndColor(progressShade(fill, -0.2));
        canvas.getPen()->SetStyle(kProgressPenNone);
        // Each stripe leans over two heights and the next starts two heights on. For a bar of 100
        // by 18, n is 6 and i runs through -2, 0, 2 and 4. The stripe at -2 lies just outside the
        // left edge at offset 0 and slides in as the offset grows, so no gap opens there.
        const long n = long(std::ceil(W / H));
        for (long i = -2; i < n; i += 2)
        {
            const double x0 = H * i + m_offset;
            RealPointArray stripe;
            stripe.Add(wxRealPoint(x0, H));
            stripe.Add(wxRealPoint(x0 + H, H));
            stripe.Add(wxRealPoint(x0 + 2 * H, 0));
            stripe.Add(wxRealPoint(x0 + H, 0));
            canvas.drawPolygon(stripe);
        }
    }

    if (b > 0.5)
    {
        canvas.setPen(GetSysColor(2003));
        canvas.getPen()->SetStyle(kProgressPenSolid);
        canvas.setPenWidth(1);
        // The shape calls also fill with the brush, so it is made transparent here; otherwise the
        // border would paint over everything drawn so far.
        brush->SetStyle(wxAggBrush::TRANSPARENT_FILL);
        if (animated)
            canvas.drawRectangle(trough.x, trough.y, trough.width, trough.height);
        else
            canvas.drawRoundedRectangle(trough, R);
    }

    render(canvas);
}
