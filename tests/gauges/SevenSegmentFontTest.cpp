// The "7 Segment" face: registered from the system's seven-segment font and drawn as such, not as the
// monospace face that stands in without it; value formats from stored descriptors.
#include "widgets/gauges/SevenSegmentFont.h"
#include "widgets/gauges/GaugeText.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

namespace {
wxImage drawDigits(const wxFont& font)
{
    wxBitmap bitmap(120, 60, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText("18", 2, 2);
    }
    return bitmap.ConvertToImage();
}
} // namespace

TEST(SevenSegmentFont, FaceNameDrawsTheSegmentFont)
{
    ASSERT_TRUE(sevensegment::Register()) << "fonts-dseg is a build dependency";
    EXPECT_TRUE(sevensegment::IsRegistered());
    EXPECT_FALSE(sevensegment::FontFile().empty());
    const wxFont segments = sevensegment::MakeFont(30);
    EXPECT_EQ("7 Segment", segments.GetFaceName());
    const wxImage a = drawDigits(segments);
    const wxImage b = drawDigits(wxFont(30, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    size_t differing = 0;
    for (int i = 0; i < 120 * 60 * 3; ++i)
        differing += a.GetData()[i] != b.GetData()[i] ? 1 : 0;
    EXPECT_GT(differing, 300u) << "the face must not fall back to monospace";
}

TEST(GaugeValueText, FormatsFromStoredDescriptors)
{
    const struct
    {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"%.0f", 4000.4, "4000"},
        {"%5.1f", 3.14159, "  3.1"},
        {"%.2f %%", 12.5, "12.50 %"},
        {"%s", 1.5, "1.5"},        // not a number conversion: never handed to the formatter
        {"%.1f %.1f", 1.5, "1.5"}, // two conversions for one value
        {"", 2.25, "2.25"},
        {"rpm", 7, "7"},
        {"%n", 3, "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, gaugetext::FormatValue(wxString(c.format), c.value)) << c.format;
}
