/*
 * Draws the list of hot keys as a rounded two-column box on an off-screen canvas and cuts a bitmap
 * out of it. Text is measured first, with the font already loaded; HotkeyHelpLayout::Make turns
 * the widest title and key plus the style into positions, and the drawing code only follows those.
 * Style values go through small readers that treat an absent key and an unusable value
 * differently.
 */
#include "hotkeys/HotkeyHelper.h"

#include "common/DirHelper.h"
#include "common/Geometry.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"
#include "drawing/wxAggObjects.h"
#include "hotkeys/HotKeyManager.h"

#include <algorithm>
#include <cmath>

namespace {
// The fallback is for an absent key only. A value that does not convert to a number gives 0, so a
// "padding" of "abc" means no padding, not the default 2.
double realOf(const wxVariantHash& style, const char* key, double fallback)
{
    const auto found = style.find(key);
    if (found == style.end())
        return fallback;
    double value = 0;
    return found->second.Convert(&value) ? value : 0.0;
}

wxColour colourOf(const wxVariantHash& style, const char* key, const wxColour& fallback)
{
    const auto found = style.find(key);
    if (found == style.end())
        return fallback;
    // Only a variant that holds a wxColour counts; a colour name given as a string yields the null
    // colour, not the fallback.
    if (found->second.GetType() != "wxColour")
        return wxNullColour;
    wxColour colour;
    colour << found->second;
    return colour;
}
} // namespace

wxString HotkeyHelper::FontFile(const wxVariantHash& style)
{
    const auto found = style.find("fontFile");
    return found != style.end() ? found->second.MakeString()
                                : DirHelper::GetPath(DH_FONTS, true) + "arial.ttf";
}

double HotkeyHelper::TextHeight(const wxVariantHash& style, double fallback)
{
    const auto found = style.find("textHeight");
    if (found == style.end())
        return fallback;
    // Read as a whole number: a double of 12.7 becomes 12.
    long value = 0;
    return found->second.Convert(&value) ? double(value) : 0.0;
}

int HotkeyHelper::BorderMargin(double borderWidth)
{
    // Rounds up so that a fractional stroke still fits: 2.5 gives 3, and a negative width gives 0.
    return std::max(0, int(std::ceil(borderWidth)));
}

HotkeyHelpLayout HotkeyHelpLayout::Make(const wxVariantHash& style, double h, size_t n, double t, double k,
                                        double x, double y)
{
    HotkeyHelpLayout l;
    l.textHeight = h;
    l.padding = realOf(style, "padding", 2.0);
    l.borderColor = colourOf(style, "borderColor", wxColour(0, 0, 0, 255));
    l.borderWidth = realOf(style, "borderWidth", 2.0);
    l.borderRadius = realOf(style, "borderRadius", 3.0);
    l.textColor = colourOf(style, "textColor", wxColour(0, 0, 0, 255));
    l.backgroundColor = colourOf(style, "backgroundColor", wxColour(255, 255, 255, 200));
    const double p = l.padding, b = l.borderWidth;
    // With p = 2, b = 2, t = 50 and k = 30 the width is 20 + 12 + 80 = 112. Titles start at 4 and
    // end by 54, and keys start at 58, which leaves 2p between the columns.
    l.width = 10 * p + 6 * b + t + k;
    // Lines are 1.15 h apart; the box grows with them so the last line and its descent stay inside.
    const double lines = n * h * 1.15 + 0.3 * h + 3 * p + 3 * b;
    // For h = 12, p = 2 and b = 2, three lines give max(60, 57) = 60, but ten give max(144, 153.6)
    // = 153.6. An empty list keeps just the 6p + 6b frame.
    l.height = std::max(n * h + 6 * p + 6 * b, n ? lines : 0.0);
    l.x = x;
    l.y = y;
    for (size_t i = 0; i < n; ++i)
        l.baselines.push_back(y + (i + 1) * h * 1.15 + b + p);
    l.titleX = x + p + b;
    l.keyX = x + t + 3 * p + b;
    return l;
}

wxRect HotkeyHelpLayout::OuterBox() const
{
    const int left = int(std::floor(x)), top = int(std::floor(y));
    // A box from 2 to 112.4 becomes left 2 and width 113 + 1 - 2 = 112, so pixels 2 to 113 are
    // covered.
    return wxRect(left, top, int(std::ceil(x + width)) + 1 - left, int(std::ceil(y + height)) + 1 - top);
}

wxBitmap* HotkeyHelper::DrawHotkeyHelp(wxHotKeyManager* manager, wxVariantHash style)
{
    HotKeyDescArray list;
    manager->GetHotKeyList(list);
    wxAgg2 canvas(1042, 1042, wxColour(0, 0, 0, 0));
    if (!canvas.IsCreated())
        return nullptr;
    const double h = TextHeight(style, 12);
    canvas.loadTTFont(FontFile(style), h, 0, 0);
    double t = 0, k = 0;
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        t = std::max(t, canvas.getTTFTextBound(list[i].m_title, 0, 0, 0).GetWidth());
        k = std::max(k, canvas.getTTFTextBound(list[i].m_keystring, 0, 0, 0).GetWidth());
    }
    // The box sits a border's width in, so its whole outline is on the bitmap.
    const double b = realOf(style, "borderWidth", 2.0);
    const int margin = BorderMargin(b);
    const HotkeyHelpLayout l = HotkeyHelpLayout::Make(style, h, list.GetCount(), t, k, margin, margin);
    wxAggPen* pen = canvas.getPen();
    pen->SetColor(l.borderColor);
    pen->SetWidth(l.borderWidth);
    wxAggBrush* brush = canvas.getBrush();
    brush->SetColor(l.backgroundColor);
    brush->SetStyle(0);
    const wxRect box = l.OuterBox();
    wxRealRect outline(box);
    // Moved out by half the pen width, a stroke centred on this outline has its inner edge on the
    // box and does not run under the text.
    outline.Inflate(l.borderWidth / 2, l.borderWidth / 2);
    canvas.drawRoundedRectangle(outline, l.borderRadius);
    // Changed only after the box is drawn, or the outline would take the text colour.
    pen->SetColor(l.textColor);
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        canvas.drawTTFText(l.titleX, l.baselines[i], list[i].m_title, 0);
        canvas.drawTTFText(l.keyX, l.baselines[i], list[i].m_keystring, 0);
    }
    // The box starts at the margin, so growing it by the margin brings the area back to 0, 0.
    // Inflate changes its object, hence the copy. A list too large for the canvas is cut at its
    // edge.
    const wxRect area = wxRect(box).Inflate(margin).Intersect(wxRect(0, 0, 1042, 1042));
    return canvas.renderToBitmap(true, area);
}
