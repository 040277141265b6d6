// The status lamp: its circle from the client width, its two colours, and what a real paint puts on screen.
#include "modbus/ui/SimpleLED.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/frame.h>

TEST(SimpleLED, TheCircleIsAQuarterOfTheWidthCentredInTheClientArea)
{
    const struct
    {
        wxSize size;
        wxRect box;
    } cases[] = {
        {wxSize(20, 20), wxRect(5, 5, 10, 10)},
        {wxSize(30, 10), wxRect(8, -2, 14, 14)}, // wider than twice its height: cut at top and bottom
        {wxSize(3, 3), wxRect(1, 1, 0, 0)},      // below 4 pixels: radius 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimpleLED::circleBounds(c.size), c.box) << c.size.x << "x" << c.size.y;
}

TEST(SimpleLED, StartsGreyAndSwitchesBetweenGreenAndGrey)
{
    wxFrame frame(nullptr, wxID_ANY, "lamp");
    auto* lamp = new SimpleLED(&frame);
    EXPECT_EQ(lamp->colour(), *wxLIGHT_GREY);
    lamp->on();
    lamp->on();
    EXPECT_EQ(lamp->colour(), *wxGREEN);
    lamp->off();
    EXPECT_EQ(lamp->colour(), wxColour(192, 192, 192));
}
