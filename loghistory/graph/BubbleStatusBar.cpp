#include "loghistory/graph/BubbleStatusBar.h"

#include "drawing/wxAgg.h"
#include "loghistory/graph/GraphText.h"


#include <algorithm>
#include <memory>

namespace {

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
    Render(m_bubbles.back());
}

bool BubbleStatusBar::SetBubbleStateAndText(const wxString& name, const wxString& state, const wxString& text)
{
    Bubble* b = Find(name);
    if (!b || b->states.find(state) == b->states.end())
        return false;
    // Every cursor move sets the bubbles again; an unchanged one keeps its image.
    if (b->state == state && b->text == text && b->image.IsOk())
        return true;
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
    if (b->text == text && b->image.IsOk())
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

void BubbleStatusBar::Render(Bubble& b) const
{
    const int h = GetBubbleHeight();
    if (h < 2 || b.text.empty())
    {
        b.image = wxBitmap();
        return;
    }
    const auto found = b.states.find(b.state);
    const BubbleStateDesc& look = found == b.states.end() ? DefaultBubbleState() : found->second;
    loggraph::GraphText& face = bubbleFace(h - 4);
    const wxSize text = face.Measure(b.text);
    const int w = text.x + 10;
    wxAgg canvas(w, h);
    canvas.clear(wxColour(0, 0, 0, 0));
    canvas.setBrush(look.fill);
    canvas.setPen(look.border);
    canvas.drawFilledRoundedRectangle(0.5, 0.5, w - 1, h - 1, look.radius, look.borderWidth);
    std::unique_ptr<wxImage> image(canvas.renderCopyToImage());
    if (!image)
    {
        b.image = wxBitmap();
        return;
    }
    face.DrawOn(*image, b.text, 5, (h - text.y) / 2, look.text);
    b.image = wxBitmap(*image, 32);
}

void BubbleStatusBar::DrawStatusBar(wxDC& dc)
{
    int left = m_rect.x + m_margin;
    int right = m_rect.GetRight() + 1 - m_margin;
    const int y = m_rect.y + m_margin;
    for (Bubble& b : m_bubbles)
    {
        b.drawn = wxRect();
        if (!b.image.IsOk())
            continue;
        const int w = b.image.GetWidth();
        int x;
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
        dc.DrawBitmap(b.image, x, y, true);
        b.drawn = wxRect(x, y, w, b.image.GetHeight());
    }
}
