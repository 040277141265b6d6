// Colours and bitmaps inside the program's property bags: the deep copiers that let a bag holding them
// cross threads, and the stored text of a colour variant. The headless layer cannot build these
// window-library values, so the drawing layer hands them over at start-up.
#pragma once

class DrawVariantHooks
{
public:
    DrawVariantHooks() = delete;

    /// Registers the "wxColour" and "wxBitmap" deep copiers and the "wxColour" text; calling it again
    /// changes nothing.
    static void Install();
};
