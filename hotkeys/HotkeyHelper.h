// The help box of a keyboard-driven widget: a rounded box listing every binding of its hot-key profile in
// use, titles on the left, key strings on the right. Drawn into a bitmap with the anti-aliased canvas, or
// with a graph's OpenGL drawer centred on a point; both share the style keys and the layout.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/string.h>

#include <vector>

class OpenGLDrawer;
class wxHotKeyManager;

/// Where the parts of a help box go, all in the box's drawing coordinates.
struct HotkeyHelpLayout
{
    double padding, borderWidth, borderRadius, textHeight;
    wxColour borderColor, textColor, backgroundColor;
    /// The box's corner and size: 10p + 6b + t + k wide, tall enough for every line drawn.
    double x, y, width, height;
    /// Baselines of the lines, and the left ends of the titles and of the key strings.
    std::vector<double> baselines;
    double titleX, keyX;

    /// The layout of n lines whose widest title and key string measure t and k, the box's corner at
    /// (x, y). "padding", "borderWidth", "borderRadius", colours from the style; h is the text height.
    static HotkeyHelpLayout Make(const wxVariantHash& style, double h, size_t n, double t, double k, double x,
                                 double y);
    /// The whole-pixel box of the layout rectangle, right and bottom pixel included.
    wxRect OuterBox() const;
};

class HotkeyHelper
{
public:
    HotkeyHelper() = delete;

    /// The help box as a new 32-bit bitmap with alpha, the caller's to delete; null when no canvas could
    /// be made. The bitmap holds the whole border around the box. Style keys: "fontFile", "textHeight"
    /// (12), "padding" (2), "borderColor", "borderWidth" (2), "borderRadius" (3), "textColor",
    /// "backgroundColor"; the caller's bag is not changed.
    static wxBitmap* DrawHotkeyHelp(wxHotKeyManager* manager, wxVariantHash style);
    /// The same box with the drawer (its context current), centred on (x, y); "textHeight" defaults to
    /// 10. The drawer's font is the caller's again afterwards.
    static void DrawHotkeyHelp_GL(OpenGLDrawer* drawer, double x, double y, wxHotKeyManager* manager,
                                  wxVariantHash style);

    /// The help font's file: "fontFile" of the style, else "arial.ttf" of the fonts folder.
    static wxString FontFile(const wxVariantHash& style);
    /// "textHeight" of the style, else the default.
    static double TextHeight(const wxVariantHash& style, double fallback);
    /// The margin the bitmap keeps around the box for the border's stroke.
    static int BorderMargin(double borderWidth);
};
