// Small helpers the single-symbol gauges share: value texts in a descriptor's printf-style format.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <typeinfo>
#include <unordered_map>
#include <vector>

class wxDC;
class QUORGaugeDesc;
class WidgetThemeTable;

namespace gaugetext {

/// The value in a printf-style format with one floating conversion. A format that holds no single
/// floating conversion (stored descriptors are user data) gives the value with "%g" instead, so that a
/// stray "%s" or "%n" never reaches the formatter.
wxString FormatValue(const wxString& format, double value);
/// The descriptor's number format applied to the value; "%g" without a descriptor.
wxString FormatValue(const QUORGaugeDesc* desc, double value);

/// A named colour of the theme; the unset colour (all components 0) when the theme lacks it.
wxColour NamedColour(const WidgetThemeTable* theme, const wxString& name);

/// Draws a one-line text at (x, y) as `dc.DrawText` does, in the context's font and colours. On a context
/// over a graphics context the text goes straight to it: the context's own call measures the text again
/// to widen its bounding box, which no paint reads, and that measure costs as much as the drawing.
void DrawText(wxDC& dc, const wxString& text, int x, int y);
inline void DrawText(wxDC& dc, const wxString& text, const wxPoint& at)
{
    DrawText(dc, text, at.x, at.y);
}

/// The extents of the texts a gauge measures on every paint (its title, its unit, its value), measured once
/// while the text, the context's font, the kind of context and its scale stay the same: measuring through
/// the text layout library costs more than drawing does.
class ExtentMemo
{
public:
    /// The extent `dc.GetTextExtent(text)` gives, in the context's font.
    wxSize Of(wxDC& dc, const wxString& text);

private:
    /// What makes two fonts measure alike, compared without measuring either (the toolkit's own font
    /// comparison measures both).
    struct FontKey
    {
        bool ok = false;
        wxString description;
        bool underlined = false, struck = false;
        int encoding = 0;
        bool operator==(const FontKey& o) const
        {
            return ok == o.ok && underlined == o.underlined && struck == o.struck && encoding == o.encoding &&
                   description == o.description;
        }
    };
    struct Measure
    {
        wxFont font;
        FontKey key;
        const std::type_info* kind;
        double scaleX, scaleY, contentScale;
        wxSize extent;
    };
    // Titles and units stay; a value's texts change with it and come back as it moves over its range. The
    // texts of a few hundred updates are kept, then the set starts again.
    static constexpr size_t kKept = 512;
    std::unordered_map<wxString, std::vector<Measure>, wxStringHash, wxStringEqual> m_texts;
    size_t m_kept = 0;
};

} // namespace gaugetext
