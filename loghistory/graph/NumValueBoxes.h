#pragma once

// The value box beside a lane symbol's title: its text at the cursor record and the image kept for it,
// rebuilt only when the value moves.

#include <wx/bitmap.h>
#include <wx/string.h>

#include <memory>
#include <optional>

class NumValueBoxes
{
public:
    virtual ~NumValueBoxes() = default;

    void SetBitmap(std::unique_ptr<wxBitmap> image) { m_image = std::move(image); }
    const wxBitmap* GetBitmap() const { return m_image.get(); }

    // Stores v as the last value; false only when it is within 0.001 of the previous one (so a value
    // that is not a number always counts as changed).
    bool IsChangedValue(double v);

    double x = -1.0;
    double y = -1.0;
    double lastValue = -1000000.0;

private:
    std::unique_ptr<wxBitmap> m_image;
};

namespace loggraph {

// A value through a number format from a gauge descriptor. Descriptors are outside data: a format
// that does not hold exactly one conversion fitting the value is not handed to printf ("%g" instead).
wxString FormatValue(const wxString& format, double value);

// "(12.5 kPa)", then "x2.0" for a lane scale away from 1 and "-20px" / "+20px" for a curve shifted
// down / up.
wxString ValueBoxText(double value, const wxString& format, const wxString& unit, std::optional<double> scale,
                      int offset);

// The two statistics lines under a box once the whole log's figures exist.
wxString ValueBoxStatText(double max, double min, const wxString& format);

} // namespace loggraph
