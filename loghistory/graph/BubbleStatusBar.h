// BubbleStatusBar: a status bar of text bubbles drawn onto its owner's device context. Each bubble has
// a name, a side (left or right) and a look per named state; it is a canvas label of the bar's own host,
// drawn again whenever its text or state changes.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <map>
#include <vector>

struct BubbleStateDesc
{
    wxColour text;
    wxColour fill;
    wxColour border;
    double borderWidth = 1.0;
    double radius = 2.0;
};
using BubbleStateDescHash = std::map<wxString, BubbleStateDesc>;

// The look of a bubble whose state its table does not hold.
const BubbleStateDesc& DefaultBubbleState();

class bcLabel;

class BubbleStatusBar
{
public:
    BubbleStatusBar() = default;
    BubbleStatusBar(const BubbleStatusBar&) = delete;
    BubbleStatusBar& operator=(const BubbleStatusBar&) = delete;

    static constexpr int ALIGN_LEFT = 0;
    static constexpr int ALIGN_RIGHT = 512;

    void SetRect(const wxRect& rect) { m_rect = rect; }
    const wxRect& GetRect() const { return m_rect; }
    void SetMargin(int margin) { m_margin = margin; }
    int GetBubbleHeight() const { return m_rect.height - 2 * m_margin; }

    void AddBubble(const wxString& name, int alignment, const BubbleStateDescHash& states);
    // Only a state the bubble's table holds is taken; false and nothing changed otherwise.
    bool SetBubbleStateAndText(const wxString& name, const wxString& state, const wxString& text);
    // False when no bubble has that name.
    bool SetBubbleText(const wxString& name, const wxString& text);
    const wxString& GetBubbleText(const wxString& name) const;
    const wxString& GetBubbleState(const wxString& name) const;
    // Where the bubble was last drawn, in the owner's pixels; empty before.
    wxRect GetBubbleRect(const wxString& name) const;

    void ReDrawBubbles();
    void DrawStatusBar(wxDC& dc);

private:
    struct Bubble
    {
        wxString name;
        int alignment = ALIGN_LEFT;
        BubbleStateDescHash states;
        wxString state;
        wxString text;
        bcLabel* label = nullptr; // owned by the host; hidden while there is nothing to show
        bool visible = false;
        wxRect drawn;
    };
    Bubble* Find(const wxString& name);
    const Bubble* Find(const wxString& name) const;
    void Render(Bubble& bubble);

    wxRect m_rect;
    int m_margin = 1;
    int m_spacing = 2;
    // Attached to no window: the owner routes its input and paints the labels through DrawStatusBar.
    BitmapCanvasParentBase m_host;
    std::vector<Bubble> m_bubbles;
};
