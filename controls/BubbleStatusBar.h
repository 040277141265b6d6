// A status area its owner draws inside its own paint handler: a row of named bubbles, small rounded boxes
// with a short text, each coloured by a named state. Each bubble keeps its rendering, so a repaint only
// copies bitmaps.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/hashmap.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class wxWindow;
class BubbleStatusBar;

/// The look of one state of a bubble.
class BubbleStateDesc
{
public:
    BubbleStateDesc() = default;
    BubbleStateDesc(const wxColour& textColour, const wxColour& fillColour, const wxColour& borderColour,
                    double borderWidth, double radius)
        : m_textColour(textColour), m_fillColour(fillColour), m_borderColour(borderColour),
          m_borderWidth(borderWidth), m_radius(radius)
    {
    }

    wxColour m_textColour;
    wxColour m_fillColour;
    wxColour m_borderColour;
    double m_borderWidth = 1.0;
    double m_radius = 2.0;
};

WX_DECLARE_STRING_HASH_MAP(BubbleStateDesc, BubbleStateDescHash);

/// The look of a state a bubble does not know: black text and outline on a transparent box.
extern const BubbleStateDesc DefaultBubbleState;

class StatusBubble
{
public:
    StatusBubble(const wxString& name, int height, int align, BubbleStatusBar* bar);
    ~StatusBubble();
    StatusBubble(const StatusBubble&) = delete;
    StatusBubble& operator=(const StatusBubble&) = delete;

    const BubbleStateDesc& GetStateDesc(const wxString& state) const;
    /// Renders the bubble anew; returns its width.
    int Draw();
    void SetText(const wxString& text, bool flag);
    /// False, and nothing changed, for a state the bubble does not know.
    bool SetState(const wxString& state, bool flag);
    bool SetStateAndText(const wxString& state, const wxString& text, bool flag);

    int m_align;
    int m_height;
    int m_width = 0;
    std::unique_ptr<wxBitmap> m_bitmap;
    wxString m_text;
    wxString m_state;
    wxString m_name;
    BubbleStateDescHash m_states;
    BubbleStatusBar* m_bar;
    /// Where the last DrawStatusBar put it, in the owner's pixels; empty before.
    wxRect m_drawn;
};

class BubbleStatusBar
{
public:
    BubbleStatusBar() = default;
    ~BubbleStatusBar();
    BubbleStatusBar(const BubbleStatusBar&) = delete;
    BubbleStatusBar& operator=(const BubbleStatusBar&) = delete;

    StatusBubble* AddBubble(const wxString& name, int align, BubbleStateDescHash states);
    StatusBubble* InsertBubble(int index, const wxString& name, int align, BubbleStateDescHash states);
    bool RemoveBubble(const wxString& name);
    bool RemoveBubble(unsigned int index);
    /// Places every drawn bubble onto `dc`; no background is painted.
    void DrawStatusBar(wxDC& dc);
    /// After a change of the area: every bubble takes the new height and is drawn anew.
    void ReDrawBubbles();
    bool SetBubbleText(const wxString& name, const wxString& text, bool flag = true);
    bool SetBubbleState(const wxString& name, const wxString& state, bool flag = true);
    bool SetBubbleStateAndText(const wxString& name, const wxString& state, const wxString& text,
                               bool flag = true);

    /// The first bubble of that name, or null.
    StatusBubble* FindBubble(const wxString& name) const;
    const wxRect& GetRect() const { return m_rect; }
    int GetBubbleHeight() const { return m_rect.height - 2 * m_margin; }
    /// The text and state of the first bubble of that name; empty texts when there is none.
    const wxString& GetBubbleText(const wxString& name) const;
    const wxString& GetBubbleState(const wxString& name) const;
    wxRect GetBubbleRect(const wxString& name) const;

    wxWindow* m_owner = nullptr;
    wxRect m_rect;
    std::vector<std::unique_ptr<StatusBubble>> m_bubbles;
    int m_margin = 1;
    int m_spacing = 2;

private:
    void refreshOwner();
};
