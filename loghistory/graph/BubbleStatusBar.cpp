/*
 * Keeps a list of named bubbles, each shown by a canvas label. The setters store text and state
 * and call Render(), which passes them with the look to the label; DrawStatusBar() only places the
 * finished labels and lets the host paint them. SetRect() and SetMargin() just store their values,
 * so ReDrawBubbles() must follow when the bubble height changes.
 */
#include "loghistory/graph/BubbleStatusBar.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcLabel.h"
#include "loghistory/graph/GraphText.h"


#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The getters return references, so an unknown name needs a string that outlives the call; it
// looks the same as an empty text.
const wxString kNoBubbleText;

loggraph::GraphText& bubbleFace(int height)
{
    static loggraph::GraphText face;
    face.SetHeight(static_cast<double>(std::max(6, height)));
    return face;
}

} // namespace

const BubbleStateDesc& DefaultBubbleState()
{
    static const BubbleStateDesc state{wxColour(0, 0, 0), wxColour(230, 230, 230), wxColour(100, 100, 100), 1.0,
                                       2.0};
    return state;
}

// AddBubble() does not check for duplicates, and the first bubble with the name wins. The pointer
// goes into the vector, so it holds only until the next AddBubble().
BubbleStatusBar::Bubble* BubbleStatusBar::Find(const wxString& name)
{
    for (Bubble& b : m_bubbles)
        if (b.name == name)
            return &b;
    return nullptr;
}

const BubbleStatusBar::Bubble* BubbleStatusBar::Find(const wxString& name) const
{
    return const_cast<BubbleStatusBar*>(this)->Find(name);
}

void BubbleStatusBar::AddBubble(const wxString& name, int alignment, const BubbleStateDescHash& states)
{
    Bubble b;
    b.name = name;
    b.alignment = alignment;
    b.states = states;
    m_bubbles.push_back(b);
    // A new bubble has no text yet, so this leaves it hidden and without a label.
    Render(m_bubbles.back());
}

bool BubbleStatusBar::SetBubbleStateAndText(const wxString& name, const wxString& state, const wxString& text)
{
    Bubble* b = Find(name);
    if (!b || b->states.find(state) == b->states.end())
        return false;
    // Every cursor move sets the bubbles again; an unchanged one keeps its image.
    if (b->state == state && b->text == text && b->visible)
        return true;
    // A hidden bubble gets here even with unchanged text, so one set while the bar had no height
    // can still appear later.
    b->state = state;
    b->text = text;
    Render(*b);
    return true;
}

bool BubbleStatusBar::SetBubbleText(const wxString& name, const wxString& text)
{
    Bubble* b = Find(name);
    if (!b)
        return false;
    if (b->text == text && b->visible)
        return true;
    b->text = text;
    Render(*b);
    return true;
}

const wxString& BubbleStatusBar::GetBubbleText(const wxString& name) const
{
    const Bubble* b = Find(name);
    return b ? b->text : kNoBubbleText;
}

const wxString& BubbleStatusBar::GetBubbleState(const wxString& name) const
{
    const Bubble* b = Find(name);
    return b ? b->state : kNoBubbleText;
}

wxRect BubbleStatusBar::GetBubbleRect(const wxString& name) const
{
    const Bubble* b = Find(name);
    return b ? b->drawn : wxRect();
}

void BubbleStatusBar::ReDrawBubbles()
{
    for (Bubble& b : m_bubbles)
        Render(b);
}

void BubbleStatusBar::Render(Bubble& b)
{
    const int h = GetBubbleHeight();
    // A rect 20 high with margin 1 leaves 18 for the bubble. When hidden, the label is kept for
    // the next text.
    b.visible = h >= 2 && !b.text.empty();
    if (!b.visible)
    {
        if (b.label)
            b.label->Hide();
        return;
    }
    const auto found = b.states.find(b.state);
    // A bubble given only a text has an empty state name, and takes the default look unless its
    // table holds that name.
    const BubbleStateDesc& look = found == b.states.end() ? DefaultBubbleState() : found->second;
    loggraph::GraphText& face = bubbleFace(h - 4);
    TextDesc desc;
    desc.m_text = b.text;
    desc.m_height = face.GetHeight();
    desc.m_colour = look.text;
    desc.m_fontFile = "arial.ttf";
    // The label puts the first base line one font height under the text's y: the line box is centred.
    const double top = std::floor((h - face.GetLineHeight()) / 2.0);
    // With h = 18 the face is 14 high and its line box 17, so top is 0; the base line belongs at
    // round(13.3) = 13, which makes y 13 - 14 = -1. The factor 0.95 must match
    // GraphText::Baseline().
    desc.m_position = wxRealPoint(5.0 - look.borderWidth, top + std::round(face.GetHeight() * 0.95) - face.GetHeight());
    if (!b.label)
        b.label = new bcLabel(&m_host, wxID_ANY, desc, wxPoint(0, 0), wxSize(10, h), BCL_CURVED, false);
    b.label->ChangeLabel(desc);
    b.label->SetProperty(BCS_BACKGROUND_COLOR, look.fill, false);
    b.label->SetProperty(BCS_BORDER_COLOR, look.border, false);
    b.label->SetProperty(BCS_BORDER_WIDTH, look.borderWidth, false);
    b.label->SetProperty(BCS_CORNER_RADIUS, look.radius, false);
    b.label->SetProperty(BCS_PADDING, 0.0, false);
    // The 10 extra pixels are the 5 pixel inset on both sides of the text.
    b.label->SetSize(face.Measure(b.text).x + 10, h);
    b.label->DrawWidget();
    b.label->Show(true);
}

void BubbleStatusBar::DrawStatusBar(wxDC& dc)
{
    int left = m_rect.x + m_margin;
    // GetRight() is the last pixel inside, so 1 is added: a bar at 0, 200 wide with margin 1,
    // fills from 1 to 199.
    int right = m_rect.GetRight() + 1 - m_margin;
    const int y = m_rect.y + m_margin;
    for (Bubble& b : m_bubbles)
    {
        // Cleared first, so that a hidden bubble does not keep reporting its old place.
        b.drawn = wxRect();
        if (!b.visible || !b.label)
            continue;
        const int w = b.label->GetSize().Ceil().x;
        int x;
        // Right bubbles are laid from the edge inwards, the first added outermost: from 199 a
        // bubble 50 wide sits at 149 and the next one ends at 147. Any other alignment value
        // counts as left.
        if (b.alignment == ALIGN_RIGHT)
        {
            right -= w;
            x = right;
            right -= m_spacing;
        }
        else
        {
            x = left;
            left += w + m_spacing;
        }
        b.label->SetPosition(x, y);
        b.drawn = wxRect(x, y, w, b.label->GetSize().Ceil().y);
    }
    m_host.PaintWidgets(dc, m_rect);
}
