/*
 * Converts colours between byte channels and hue, saturation and luminance, and lets wxColour
 * values be assigned, changed and compared even when they are invalid. Channel reads go through
 * colorTypesChannels, which turns an invalid colour into opaque black, so the setters and
 * comparisons need no checks of their own. FromRGB and ToRGB share one hue scale, sixths of the
 * circle that may be negative, and colorTypesHueToChannel does the wrapping on the way back.
 */
#include "drawing/ColorTypes.h"

#include <wx/arrimpl.cpp>

#include <cmath>

// The macro expands to the array's element copy and delete code, so it has to follow both
// wx/arrimpl.cpp and the complete ColorSection type.
WX_DEFINE_OBJARRAY(ColorSectionObjArray)

const ColorSection DefaultColorSection;

namespace {

// Far below 1/255 (about 0.0039), the smallest step between two byte levels, so it absorbs
// rounding without merging different channels.
constexpr double colorTypesEpsilon = 0.00001;

// The ceiling of a channel in 0..1 scaled to a byte. Floating-point error can put a channel a hair outside
// 0..1; the byte is kept within 0..255 instead of wrapping to the other end of the range.
unsigned char colorTypesChannelByte(double c)
{
    const double v = std::ceil(255.0 * c);
    // Written as a negation so that NaN also lands here; converting NaN to a byte would be
    // undefined.
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<unsigned char>(v);
}

// One channel's value at position t of the circle: it rises from p to q in the first sixth, stays
// at q up to one half, falls back until two thirds and rests at p. A single wrap each way is
// enough because ToRGB passes about -0.5 to 1.17 for hues of -1 to 5.
double colorTypesHueToChannel(double p, double q, double t)
{
    if (t < 0.0)
        t += 1.0;
    if (t > 1.0)
        t -= 1.0;
    if (6.0 * t < 1.0)
        return p + (q - p) * 6.0 * t;
    if (2.0 * t < 1.0)
        return q;
    if (3.0 * t < 2.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

// The framework asserts on reading an invalid colour; such a colour reads as opaque black.
struct ColorTypesChannels
{
    unsigned char r = 0, g = 0, b = 0, a = 255;
};

ColorTypesChannels colorTypesChannels(const wxColour& c)
{
    ColorTypesChannels out;
    if (c.IsOk())
        out = {c.Red(), c.Green(), c.Blue(), c.Alpha()};
    return out;
}

} // namespace

// --- wxColorEx ---

wxColorEx::wxColorEx(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
    : wxColour(red, green, blue, alpha)
{
}

wxColorEx::wxColorEx(const wxString& text)
{
    if (!text.empty())
        Set(text);
}

// The base copy keeps an invalid colour invalid, unlike the copy constructor and the assignments,
// which make it opaque black.
wxColorEx::wxColorEx(const wxColour& colour) : wxColour(colour) {}

wxColorEx::wxColorEx(const wxColorEx& other) : wxColour()
{
    *this = static_cast<const wxColour&>(other);
}

wxColorEx& wxColorEx::operator=(const wxColour& colour)
{
    const ColorTypesChannels c = colorTypesChannels(colour);
    Set(c.r, c.g, c.b, c.a);
    return *this;
}

wxColorEx& wxColorEx::operator=(const wxColorEx& other)
{
    return *this = static_cast<const wxColour&>(other);
}

// Both sides are read through the black fallback, so an invalid colour equals opaque black.
bool wxColorEx::operator==(const wxColour& colour) const
{
    const ColorTypesChannels a = colorTypesChannels(*this);
    const ColorTypesChannels b = colorTypesChannels(colour);
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool wxColorEx::operator==(const wxColorEx& other) const
{
    return *this == static_cast<const wxColour&>(other);
}

// Set replaces all four channels, so the other three are read first. On an invalid colour
// SetRed(10) gives 10, 0, 0 with alpha 255.
wxColorEx& wxColorEx::SetRed(unsigned char red)
{
    const ColorTypesChannels c = colorTypesChannels(*this);
    Set(red, c.g, c.b, c.a);
    return *this;
}

wxColorEx& wxColorEx::SetGreen(unsigned char green)
{
    const ColorTypesChannels c = colorTypesChannels(*this);
    Set(c.r, green, c.b, c.a);
    return *this;
}

wxColorEx& wxColorEx::SetBlue(unsigned char blue)
{
    const ColorTypesChannels c = colorTypesChannels(*this);
    Set(c.r, c.g, blue, c.a);
    return *this;
}

wxColorEx& wxColorEx::SetAlpha(unsigned char alpha)
{
    const ColorTypesChannels c = colorTypesChannels(*this);
    Set(c.r, c.g, c.b, alpha);
    return *this;
}

wxString wxColorEx::toString() const
{
    const ColorTypesChannels c = colorTypesChannels(*this);
    return wxString::Format("R = %d, G = %d, B = %d, A = %d", c.r, c.g, c.b, c.a);
}

// --- wxHSLColor ---

wxHSLColor::wxHSLColor(double hue, double saturation, double luminance)
    : hue(hue), saturation(saturation), luminance(luminance), alpha(255)
{
}

wxHSLColor::wxHSLColor(const wxColour& colour)
{
    FromRGB(colour);
}

wxHSLColor& wxHSLColor::operator=(const wxColour& colour)
{
    FromRGB(colour);
    return *this;
}

void wxHSLColor::FromRGB(const wxColour& colour)
{
    const ColorTypesChannels c = colorTypesChannels(colour);
    FromRGB(c.r, c.g, c.b, c.a);
}

void wxHSLColor::FromRGB(unsigned char red, unsigned char green, unsigned char blue, unsigned char a)
{
    alpha = a;
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double max = std::max(r, std::max(g, b));
    const double min = std::min(r, std::min(g, b));
    luminance = (max + min) * 0.5;
    const double d = max - min;
    // Grey has no hue, and d would be a zero divisor below.
    if (std::fabs(d) < colorTypesEpsilon)
    {
        saturation = 0.0;
        hue = 0.0;
        return;
    }
    saturation = luminance < 0.5 ? d / (max + min) : d / (2.0 - max - min);
    // Later steps overwrite earlier ones on purpose: magenta takes the blue step (hue 5).
    if (std::fabs(r - max) < colorTypesEpsilon)
        hue = (g - b) / d;
    // Yellow matches red and green and keeps this result: (0 - 1) / 1 + 2 = 1.
    if (std::fabs(g - max) < colorTypesEpsilon)
        hue = (b - r) / d + 2.0;
    if (std::fabs(b - max) < colorTypesEpsilon)
        hue = (r - g) / d + 4.0;
}

void wxHSLColor::ToRGB(wxColour& out) const
{
    // Grey needs no hue lookup and truncates, where the coloured path rounds up: luminance 0.5
    // gives 127.
    if (std::fabs(saturation) < colorTypesEpsilon)
    {
        const double scaled = std::trunc(255.0 * luminance);
        const unsigned char v = scaled <= 0.0     ? 0
                                : scaled >= 255.0 ? 255
                                                  : static_cast<unsigned char>(scaled);
        out.Set(v, v, v, alpha);
        return;
    }
    // q is the highest channel and p the lowest, with the luminance midway. Pure red (hue 0,
    // saturation 1, luminance 0.5) gives q = 1 and p = 0; its red channel is looked up at 1/3,
    // where the value is q, and becomes 255.
    const double q =
        luminance < 0.5 ? luminance * (1.0 + saturation) : luminance + saturation - luminance * saturation;
    const double p = 2.0 * luminance - q;
    const double h = hue / 6.0;
    out.Set(colorTypesChannelByte(colorTypesHueToChannel(p, q, h + 1.0 / 3.0)),
            colorTypesChannelByte(colorTypesHueToChannel(p, q, h)),
            colorTypesChannelByte(colorTypesHueToChannel(p, q, h - 1.0 / 3.0)), alpha);
}

wxColorEx wxHSLColor::ToRGB() const
{
    wxColour out;
    ToRGB(out);
    return wxColorEx(out);
}

// The clamp loses information: 0.8 shifted by 0.5 stops at 1, and shifting back by -0.5 gives 0.5.
wxHSLColor& wxHSLColor::OffsetLum(double delta)
{
    luminance += delta;
    if (luminance < 0.0)
        luminance = 0.0;
    if (luminance > 1.0)
        luminance = 1.0;
    return *this;
}

wxString wxHSLColor::ToString(int precision) const
{
    // The first pass only builds the format: precision 2 yields "h=%.2f, s=%.2f, l=%.2f".
    const wxString format = wxString::Format("h=%%.%if, s=%%.%if, l=%%.%if", precision, precision, precision);
    return wxString::Format(format, hue, saturation, luminance);
}

// --- ColorSection ---

ColorSection::ColorSection(const wxColour& colour, const Section& section) : colour(colour), section(section)
{
}
