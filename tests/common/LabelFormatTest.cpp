// Number formats from the ECU description before they reach printf.
#include "common/LabelFormat.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

// The format is later applied to a single double, so one that expects another type, a second
// argument, or none is replaced by "%.0f". Width and precision pass with two digits but not with
// three, and "%%" is not counted as a conversion.
TEST(LabelFormat, OnlyOneShortFloatingConversionPasses)
{
    struct Case
    {
        const char* format;
        const char* used;
    };
    const Case cases[] = {
        {"%5.1f", "%5.1f"}, {"%.0f", "%.0f"}, {"%g rpm", "%g rpm"}, {"100%% %lf", "100%% %lf"},
        {"%s", "%.0f"},     {"%d", "%.0f"},   {"%f %f", "%.0f"},    {"", "%.0f"},
        {"plain", "%.0f"},  {"%n", "%.0f"},   {"%*f", "%.0f"},      {"%999f", "%.0f"},
        {"%.100f", "%.0f"}, {"%Lf", "%.0f"},  {"%", "%.0f"},        {"%99.99e", "%99.99e"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(LabelFormat::checked(c.format, "axis"), c.used) << c.format;
        // A warning is due exactly when the returned text differs from the input.
        const bool replaced = wxString(c.used) != c.format;
        EXPECT_EQ(log.count("axis - unusable number format"), replaced ? 1 : 0) << c.format;
    }
    EXPECT_EQ(wxString::Format(LabelFormat::checked("%5.1f", "axis"), 3.14159), "  3.1");
}
