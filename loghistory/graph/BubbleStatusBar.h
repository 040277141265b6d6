// BubbleStatusBar: a status bar of text bubbles drawn onto its owner's device context. Each bubble has
// a name, a side (left or right) and a look per named state; its image is rebuilt whenever its text or
// state changes.
#pragma once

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

class BubbleStatusBar
{
public:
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
        wxBitmap image;
        wxRect drawn;
    };
    Bubble* Find(const wxString& name);
    const Bubble* Find(const wxString& name) const;
    void Render(Bubble& bubble) const;

    wxRect m_rect;
    int m_margin = 1;
    int m_spacing = 2;
    std::vector<Bubble> m_bubbles;
};
