/*
 * Draws a preview of two round displays, the selected slot above and the displayed slot below,
 * each with a top and a bottom readout. The setters for values and formats only store their input;
 * redraw() turns it into digit texts through formatDisc() and formatReadout() and requests a
 * repaint if a text differs from the one last painted. OnPaint() draws the stored texts through
 * drawOn(), which also records what it painted and where the slot button lies. OnLeftDown() uses
 * that position to tell observers about a click on the button.
 */
#include "display/AIMValuesPanel.h"

#include "common/DirHelper.h"
#include "display/LEDDisplay.h"
#include "drawing/wxAgg2.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <climits>
#include <cmath>

namespace {

const wxColour kRedDigits(226, 73, 61, 224);
const wxColour kGreenDigits(173, 252, 56, 224);
const wxColour kPreviewGrey(130, 130, 130, 255);
const wxColour kPreviewBlack(0, 0, 0, 255);
constexpr double kCentreX = 111.75;
constexpr double kUpperY = 124.5;
// The lower disc lies 225 below the upper one. The readouts and buttons in drawOn() keep the same
// distance, for example 113.5 and 338.5, so both must move together.
constexpr double kLowerY = 349.5;

/// The number cut toward zero, held inside what an int takes (NaN reads 0).
long long wholePart(double value)
{
    if (std::isnan(value))
        return 0;
    const double cut = std::trunc(value);
    if (cut >= static_cast<double>(INT_MAX))
        return INT_MAX;
    // The lower bound is -INT_MAX rather than INT_MIN, so the range is symmetric and the magnitude
    // also fits an int.
    if (cut <= -static_cast<double>(INT_MAX))
        return -static_cast<long long>(INT_MAX);
    return static_cast<long long>(cut);
}

/// |n| zero-padded so that, with the sign, it takes at least `width` characters.
wxString padded(long long magnitude, bool negative, int width)
{
    // The sign uses up one place: 7 in width 3 gives "007" and -7 gives "-07". In width 1 a
    // negative number would have no digit left, hence the minimum of 1 below.
    const int digits = negative ? width - 1 : width;
    return (negative ? "-" : "") + wxString::Format("%0*lld", std::max(digits, 1), magnitude);
}

void drawArrow(wxAgg2& canvas, const wxRealPoint& from, const wxRealPoint& to, double ratio, double angle)
{
    canvas.drawLine(from, to);
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // The ratio is the length of the head strokes relative to the shaft; a negative ratio selects
    // 0.25. A shaft of 43.375 with ratio 0.4 gets strokes of 17.35.
    const double head = length * (ratio >= 0 ? ratio : 0.25);
    // Adding pi turns the direction round, from the tip back to the tail, so the two strokes open
    // backwards at the given angle on either side of the shaft.
    const double theta = std::atan2(to.y - from.y, to.x - from.x) + M_PI;
    canvas.drawLine(wxRealPoint(to.x + head * std::cos(theta - angle), to.y + head * std::sin(theta - angle)),
                    to);
    canvas.drawLine(wxRealPoint(to.x + head * std::cos(theta + angle), to.y + head * std::sin(theta + angle)),
                    to);
}

void drawCentred(wxAgg2& canvas, const wxString& text, double y)
{
    const wxRealRect bound = canvas.getTTFTextBound(text, 0, y, 0);
    // Half the measured width goes left of the centre: a text 60 wide starts at 81.75.
    canvas.drawTTFText(text, kCentreX - bound.width / 2, y, 0);
}

} // namespace

wxBEGIN_EVENT_TABLE(AIMValuesPanel, wxPanel)
    EVT_PAINT(AIMValuesPanel::OnPaint)
    EVT_LEFT_DOWN(AIMValuesPanel::OnLeftDown)
wxEND_EVENT_TABLE()

AIMValuesPanel::AIMValuesPanel(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(350, 500), wxTAB_TRAVERSAL | wxNO_BORDER),
      m_topColor(kRedDigits), m_bottomColor(kGreenDigits)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(350, m_panelHeight));
    // The reference to the pointer is needed to store each new object in the array; the panel owns
    // them and deletes them in its destructor.
    for (SmallDoubleLED*& led : m_leds)
        led = new SmallDoubleLED(3);
    Refresh(true);
}

AIMValuesPanel::~AIMValuesPanel()
{
    for (SmallDoubleLED* led : m_leds)
        delete led;
}

void AIMValuesPanel::setSlots(int selectedSlot, int displayedSlot)
{
    const bool changed = selectedSlot != m_selectedSlot || displayedSlot != m_displayedSlot;
    m_selectedSlot = selectedSlot;
    m_displayedSlot = displayedSlot;
    if (changed)
        Refresh(false);
}

// Stores the format only; the digits change with the next redraw().
void AIMValuesPanel::setTopDisplayFormat(const wxString& format, bool displayed)
{
    (displayed ? m_dispTopFormat : m_selTopFormat) = format;
}

void AIMValuesPanel::setBottomDisplayFormat(const wxString& format, bool displayed)
{
    (displayed ? m_dispBottomFormat : m_selBottomFormat) = format;
}

void AIMValuesPanel::setTopValue(double value, bool displayed)
{
    (displayed ? m_dispTopValue : m_selTopValue) = value;
}

void AIMValuesPanel::setBottomValue(double value, bool displayed)
{
    (displayed ? m_dispBottomValue : m_selBottomValue) = value;
}

void AIMValuesPanel::setTopValue(const wxString& text, bool displayed)
{
    (displayed ? m_dispTopText : m_selTopText) = text;
    // This value marks the readout as text, and formatDisc() then shows the string unchanged.
    // Setting a number above TEXT_VALUE later returns the readout to numeric display.
    setTopValue(TEXT_VALUE, displayed);
}

void AIMValuesPanel::setBottomValue(const wxString& text, bool displayed)
{
    (displayed ? m_dispBottomText : m_selBottomText) = text;
    setBottomValue(TEXT_VALUE, displayed);
}

// For the displayed slot -1 means "leave the label as it is". For the selected slot the value is
// always stored, and a negative one hides the arrow and its label.
void AIMValuesPanel::setSelectedValues(int selTop, int selBottom, int dispTop, int dispBottom)
{
    m_labelModes[SEL_TOP] = selTop;
    m_labelModes[SEL_BOTTOM] = selBottom;
    if (dispTop != -1)
        m_labelModes[DISP_TOP] = dispTop;
    if (dispBottom != -1)
        m_labelModes[DISP_BOTTOM] = dispBottom;
    Refresh(false);
}

void AIMValuesPanel::setSmallLedState(const std::bitset<6>& red, const std::bitset<6>& green, bool refresh)
{
    // Red counts 2 and green 1, so a state is 0 for off, 1 for green, 2 for red and 3 for both.
    for (int i = 0; i < 6; ++i)
        m_ledStates[i] = (red[i] ? 2 : 0) + (green[i] ? 1 : 0);
    if (refresh)
        Refresh(false);
}

wxString AIMValuesPanel::formatReadout(double value, const wxString& format, bool top,
                                       const wxString& previous)
{
    // The sign is taken from the value itself because the whole part loses it: -0.5 has the whole
    // part 0 but must still read "-0.5".
    const bool negative = value < 0 && !std::isnan(value);
    const long long whole = wholePart(value);
    const long long magnitude = whole < 0 ? -whole : whole;
    auto fraction = [&](int places) {
        // The fraction cut toward zero, of the number's size: a negative number keeps its one sign in front.
        const double rest = std::fabs(value - static_cast<double>(whole));
        // Digits are cut, not rounded: 12.75 as "XX.X" gives 7.5, then 7, and reads "12.7".
        long long digits = static_cast<long long>(std::trunc(rest * std::pow(10.0, places)));
        // The largest number that fits the places, 99 for two. It matters when the whole part was
        // clamped: 3000000000 leaves a huge rest, which would otherwise spill over the field.
        const long long limit = static_cast<long long>(std::pow(10.0, places)) - 1;
        if (std::isnan(rest) || digits < 0)
            digits = 0;
        return wxString::Format("%0*lld", places, std::min(digits, limit));
    };
    wxString text;
    // The number of characters kept, with the dot and the sign counted. On the top readout -3.25
    // as "X.XX" becomes "-3.25" and is cut to "-3.2"; 123.4 as "XX.X" is cut to "123.".
    size_t cut = top ? 4 : 5;
    if (top && format == "No Dot")
    {
        text = padded(magnitude, negative, 3);
        cut = 3;
    }
    else if (top && format == "XX.X")
        text = padded(magnitude, negative, 2) + "." + fraction(1);
    else if (top && format == "X.XX")
        text = padded(magnitude, negative, 1) + "." + fraction(2);
    else if (!top && format == "No Dot")
    {
        text = padded(magnitude, negative, 4);
        cut = 4;
    }
    else if (!top && format == "X.XXX")
        text = padded(magnitude, negative, 1) + "." + fraction(3);
    else if (!top && format == "XX.XX")
        text = padded(magnitude, negative, 2) + "." + fraction(2);
    else if (!top && format == "XXX.X")
        text = padded(magnitude, negative, 3) + "." + fraction(1);
    else
        text = previous;
    // A format that the chosen display does not know leaves the previous text standing.
    return text.Left(cut);
}

void AIMValuesPanel::formatDisc(bool displayed)
{
    const double top = displayed ? m_dispTopValue : m_selTopValue;
    const double bottom = displayed ? m_dispBottomValue : m_selBottomValue;
    // References into the stored texts, so the old text can serve as the fallback for
    // formatReadout() and is then overwritten in place.
    wxString& topText = m_digitTexts[displayed ? DISP_TOP : SEL_TOP];
    wxString& bottomText = m_digitTexts[displayed ? DISP_BOTTOM : SEL_BOTTOM];
    if (top <= TEXT_VALUE)
        topText = displayed ? m_dispTopText : m_selTopText;
    else
        topText = formatReadout(top, displayed ? m_dispTopFormat : m_selTopFormat, true, topText);
    if (bottom <= TEXT_VALUE)
        bottomText = displayed ? m_dispBottomText : m_selBottomText;
    else
        bottomText =
            formatReadout(bottom, displayed ? m_dispBottomFormat : m_selBottomFormat, false, bottomText);
}

bool AIMValuesPanel::redraw()
{
    formatDisc(false);
    formatDisc(true);
    // Compares with the texts of the last drawing, not of the last call, so a change stays pending
    // until it is painted. The index order must match the copies at the end of drawOn().
    const bool changed =
        m_digitTexts[SEL_TOP] != m_paintedTexts[0] || m_digitTexts[DISP_TOP] != m_paintedTexts[1] ||
        m_digitTexts[SEL_BOTTOM] != m_paintedTexts[2] || m_digitTexts[DISP_BOTTOM] != m_paintedTexts[3];
    if (changed)
        Refresh(false);
    return changed;
}

void AIMValuesPanel::drawOn(wxAgg2& canvas)
{
    const wxString fonts = DirHelper::GetPath(DH_FONTS, true);
    canvas.setBrush(wxDefaultAggBrush);
    canvas.setBrush(kPreviewGrey);
    canvas.setPen(kPreviewGrey);
    canvas.drawCircle(kCentreX, kUpperY, 96.75);
    canvas.drawCircle(kCentreX, kLowerY, 96.75);
    // The smaller black disc covers all but a rim 3.375 wide of the grey one, so it has to be
    // drawn second.
    canvas.setBrush(kPreviewBlack);
    canvas.drawCircle(kCentreX, kUpperY, 93.375);
    canvas.drawCircle(kCentreX, kLowerY, 93.375);

    canvas.loadTTFont(fonts + "LED.ttf", 68);
    canvas.setPen(m_topColor);
    drawCentred(canvas, m_digitTexts[SEL_TOP], 113.5);
    drawCentred(canvas, m_digitTexts[DISP_TOP], 338.5);
    // Changes only the height of the LED font loaded above; both top readouts must be drawn before
    // this.
    canvas.setFontHeight(54);
    canvas.setPen(m_bottomColor);
    drawCentred(canvas, m_digitTexts[SEL_BOTTOM], 159.5);
    drawCentred(canvas, m_digitTexts[DISP_BOTTOM], 384.5);

    wxAggBrush button(wxDefaultAggBrush);
    button.SetStyle(wxAggBrush::GRADIENT);
    button.SetColor(wxColour(255, 255, 255, 255));
    button.SetEndColor(wxColour(30, 30, 60, 255));
    button.SetGradientOrientation(45);
    canvas.setBrush(button);
    canvas.setTransparentPen();
    canvas.drawCircle(kCentreX, 179.5, 12);
    canvas.drawCircle(kCentreX, 404.5, 12);
    // Only the lower button is recorded, so the upper one is just a picture and does not react to
    // clicks.
    m_buttonCentre = wxRealPoint(kCentreX, 404.5);
    m_buttonRadius = 12;

    canvas.setPen(wxDefaultAggPen);
    canvas.setPen(kPreviewBlack);
    canvas.loadTTFont(fonts + "arial.ttf", 14);
    canvas.drawTTFText(wxString::Format("Values of the selected slot (Slot %d)", m_selectedSlot), 10, 14, 0);
    canvas.drawTTFText(wxString::Format("Displayed on the Zelta (Slot %d)", m_displayedSlot), 15, 244, 0);

    const double bx = m_buttonCentre.x;
    const double by = m_buttonCentre.y;
    canvas.setPen(wxColour(255, 0, 0, 196));
    canvas.setPenWidth(5);
    drawArrow(canvas, wxRealPoint(208.5, by + 10), wxRealPoint(bx + m_buttonRadius + 2, by + 2), -1,
              M_PI / 10);
    canvas.setFontHeight(13);
    canvas.drawTTFText("Slot selector\nbutton", 213.5, by + 10, 0);

    canvas.setPen(wxColour(85, 85, 85, 200));
    // Indexed together with m_labelModes, so the order of the heights must follow the SEL_ and
    // DISP_ constants.
    const double ys[4] = {91, 141, 311, 361};
    for (int i = 0; i < 4; ++i)
    {
        const int mode = m_labelModes[i];
        if (mode < 0)
            continue;
        drawArrow(canvas, wxRealPoint(223.5, ys[i]), wxRealPoint(180.125, ys[i]), 0.4, M_PI / 10);
        const wxArrayString& names = (i == SEL_TOP || i == DISP_TOP) ? m_topModeNames : m_bottomModeNames;
        // A mode number beyond the list still gets its arrow, but no name.
        if (static_cast<size_t>(mode) < names.GetCount())
            canvas.drawTTFText(names[mode], 228.5, ys[i] + 5, 0);
    }

    canvas.setPen(kPreviewBlack);
    canvas.loadTTFont(fonts + "arial.ttf", 13);
    canvas.drawTTFText(
        wxString::Format("If you press Burn,\nthe selected slot(%d) on the bottom\nzelta display will "
                         "be set to the default slot.",
                         m_displayedSlot),
        15, 470, 0);

    for (int i = 0; i < 6; ++i)
    {
        // The lamp borrows the canvas for this one drawing. The canvas in OnPaint() is a local
        // object, so the pointer is reset afterwards and cannot outlive it.
        m_leds[i]->setCanvas(&canvas);
        // The two outer lamps sit lower, at 311; the four inner ones stand in a row at 282, from x
        // 76.375 to 115.375 in steps of 13.
        const double x = i == 0 ? 48.375 : i == 5 ? 170.125 : 63.375 + 13 * i;
        const double y = (i == 0 || i == 5) ? 311 : 282;
        m_leds[i]->setState(m_ledStates[i], x, y);
        m_leds[i]->setCanvas(nullptr);
    }
    // Remembers what is now on the canvas, which redraw() needs to see whether a repaint is due.
    m_paintedTexts[0] = m_digitTexts[SEL_TOP];
    m_paintedTexts[1] = m_digitTexts[DISP_TOP];
    m_paintedTexts[2] = m_digitTexts[SEL_BOTTOM];
    m_paintedTexts[3] = m_digitTexts[DISP_BOTTOM];
}

void AIMValuesPanel::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBackground(wxBrush(face));
    dc.Clear();
    wxAgg2 canvas(GetClientSize(), face);
    drawOn(canvas);
    canvas.render(dc, 0, 0);
}

void AIMValuesPanel::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    // A click counts closer than 10 pixels to the centre, a little inside the drawn radius of 12.
    // A click at (118, 410) is about 8.3 away and counts.
    if (std::hypot(at.x - m_buttonCentre.x, at.y - m_buttonCentre.y) < 10)
        notifyObservers(wxString("button"));
}
