// AggToolTip: paints tooltip boxes (curved, cut or square corners, an arrow on one side, lines of vector
// text) anti-aliased into bitmaps. Every aspect is a property of the current named profile.
#pragma once

#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/variant.h>

enum
{
    TTP_TEXT = 0,
    TTP_MULTILINE = 1,
    TTP_TEXT_COLOR = 2,
    TTP_FONT_SIZE = 3,
    TTP_TEXT_WEIGHT = 4,
    TTP_INNER_SPACE = 5,
    TTP_TEXT_ALIGN = 6,
    TTP_FILL_COLOR = 7,
    TTP_BORDER_WIDTH = 8,
    TTP_BORDER_COLOR = 9,
    TTP_ARROW_SIDE = 10,
    TTP_ARROW_SIZE = 11,
    TTP_ARROW_POINT = 12,
    TTP_ARROW_POSITION = 13,
    TTP_CORNER_RADIUS = 14,
    TTP_CORNER_STYLE = 15,
    TTP_MARGIN = 16,
    TTP_NO_DRAW = 17,
};

WX_DECLARE_STRING_HASH_MAP(wxVariantIntHash, wxVariantIntHashHash);

/// A colour as a tooltip property value.
wxVariant TTPColour(const wxColour& colour);

class AggToolTip
{
public:
    AggToolTip();
    virtual ~AggToolTip() = default;

    /// Makes the profile `name` hold exactly the defaults; its other ids are gone.
    void InitProfile(const wxString& name);
    void SetProperties(wxVariantIntHash properties);
    void SetProperty(int id, const wxVariant& value);
    void SetColorProp(int id, const wxColour& colour);
    /// The stored value, or `defaultValue` when the id is absent (it stays absent).
    wxVariant GetProperty(int id, const wxVariant& defaultValue) const;

    // Typed reads: a missing id is added as a null value; null or unconvertible values read as 0,
    // false, an empty text or the null colour.
    double GetDouble(int id);
    bool GetBool(int id);
    long GetLong(int id);
    wxString GetStr(int id);
    wxColour GetColor(int id);

    /// The lines of the text and their widths; the widest width (−1 without lines).
    double CalcContentWidth(wxArrayString& lines, DoubleArray& widths);
    /// The arrow size in pixels; a text "NN%" is that share of the font size.
    double GetArrowSize();
    /// The size of the bitmap DrawBox would draw now.
    wxSize CalcSize();
    /// The arrow tip in the last drawn bitmap, (0, 0) before any.
    wxPoint GetArrowPoint();
    /// Stores a non-null `value` under `id`, lays the box out and draws it into a new bitmap the caller
    /// owns; `id` TTP_NO_DRAW lays out only and returns null.
    wxBitmap* DrawBox(const wxVariant& value, int id);

    wxString m_profileName;

protected:
    wxVariantIntHash& current() { return m_profiles[m_profileName]; }

    wxVariantIntHashHash m_profiles;
};
