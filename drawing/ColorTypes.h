// Colour value types of the drawing layer: wxHSLColor (hue, saturation, luminance), wxColorEx (a wxColour
// with channel setters and alpha-aware comparison) and ColorSection (a range of positions and its colour).
#pragma once

#include "common/Section.h"

#include <wx/colour.h>
#include <wx/dynarray.h>
#include <wx/string.h>

class wxColorEx : public wxColour
{
public:
    wxColorEx() = default;
    wxColorEx(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
    /// Names, the HTML form and the framework's RGB form; invalid when the text is none of these.
    explicit wxColorEx(const wxString& text);
    wxColorEx(const wxColour& colour);
    /// Re-initialised from the channels, so a copy is always valid.
    wxColorEx(const wxColorEx& other);
    ~wxColorEx() override = default;

    wxColorEx& operator=(const wxColour& colour);
    wxColorEx& operator=(const wxColorEx& other);

    /// Channels compared, alpha included; the valid flags are not.
    bool operator==(const wxColour& colour) const;
    bool operator==(const wxColorEx& other) const;
    bool operator!=(const wxColour& colour) const { return !(*this == colour); }
    bool operator!=(const wxColorEx& other) const { return !(*this == other); }

    wxColorEx& SetRed(unsigned char red);
    wxColorEx& SetGreen(unsigned char green);
    wxColorEx& SetBlue(unsigned char blue);
    wxColorEx& SetAlpha(unsigned char alpha);

    /// "R = r, G = g, B = b, A = a".
    wxString toString() const;
};

class wxHSLColor
{
public:
    wxHSLColor() = default;
    wxHSLColor(double hue, double saturation, double luminance);
    wxHSLColor(const wxColour& colour);
    virtual ~wxHSLColor() = default;

    wxHSLColor& operator=(const wxColour& colour);

    void FromRGB(const wxColour& colour);
    void FromRGB(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
    void ToRGB(wxColour& out) const;
    wxColorEx ToRGB() const;

    /// Shifts the luminance and keeps it within 0..1.
    wxHSLColor& OffsetLum(double delta);

    /// "h=…, s=…, l=…" with `precision` decimals each.
    wxString ToString(int precision) const;

    /// Hue in sixths of the colour circle (0 red, 2 green, 4 blue), not normalised: -1 up to 5.
    double hue = 0.0;
    double saturation = 0.0;
    double luminance = 0.0;
    unsigned char alpha = 0;
};

class ColorSection
{
public:
    ColorSection() = default;
    ColorSection(const wxColour& colour, const Section& section);
    virtual ~ColorSection() = default;

    wxColour colour;
    Section section;
};

/// Null colour over the empty range (-1, -1).
extern const ColorSection DefaultColorSection;

WX_DECLARE_OBJARRAY(ColorSection, ColorSectionObjArray);
