/*
 * Keeps a row of named bubbles, each with a bitmap of its own that is drawn anew when its text or
 * state changes. DrawStatusBar only places and copies these bitmaps, and notes where each one went
 * for GetBubbleRect. The bar owns the bubbles and finds them by name. Their height is taken over
 * on insertion, so ReDrawBubbles has to run when the bar's height changes.
 */
#include "controls/BubbleStatusBar.h"

#include "drawing/wxAgg.h"

#include <wx/window.h>

#include <memory>

const BubbleStateDesc DefaultBubbleState(wxColour(0, 0, 0, 255), wxColour(0, 0, 0, 0), wxColour(0, 0, 0, 255),
                                         1.0, 2.0);

StatusBubble::StatusBubble(const wxString& name, int height, int align, BubbleStatusBar* bar)
    : m_align(align), m_height(height), m_name(name), m_bar(bar)
{
}

StatusBubble::~StatusBubble() = default;

const BubbleStateDesc& StatusBubble::GetStateDesc(const wxString& state) const
{
    const auto found = m_states.find(state);
    // The fallback lets SetText draw a bubble whose m_state is not in its own table.
    return found == m_states.end() ? DefaultBubbleState : found->second;
}

int StatusBubble::Draw()
{
    const BubbleStateDesc& look = GetStateDesc(m_state);
    const double h = m_height;
    const double b = look.m_borderWidth;
    const double pad = b + 1;
    // The text line takes 1.6 times the glyph size. With height 20 and border 1, pad is 2, the
    // size is 16 / 1.6 = 10 and the text is drawn at y = 16.
    const double size = (h - 2 * pad) / 1.6;
    // Too low for any text: an empty box, never a negative glyph height.
    const bool withText = h > 2 * pad && !m_text.empty();
    const double textWidth = withText ? std::max(0.0, wxAgg::getTextWidth(m_text, size)) : 0.0;
    const int w = int(textWidth + 3 * pad);
    wxAgg canvas(w, m_height);
    canvas.clear(wxColour(0, 0, 0, 0));
    canvas.setPen(look.m_borderColour);
    canvas.setBrush(look.m_fillColour);
    // Inset by half the border, so that a stroke centred on the edge stays within the bitmap.
    canvas.drawFilledRoundedRectangle(b / 2, b / 2, w - b, h - b, look.m_radius, b);
    if (withText)
    {
        canvas.setPen(look.m_textColour);
        canvas.drawText(m_text, 1.5 * pad, h - 2 * pad, 0, size, 1.0);
    }
    // A canvas that could not be created leaves no bitmap, and DrawStatusBar then passes over the
    // bubble.
    m_bitmap.reset(canvas.IsCreated() ? canvas.renderToBitmap() : nullptr);
    m_width = w;
    return w;
}

void StatusBubble::SetText(const wxString& text, bool)
{
    m_text = text;
    Draw();
}

bool StatusBubble::SetState(const wxString& state, bool)
{
    if (m_states.find(state) == m_states.end())
        return false;
    m_state = state;
    Draw();
    return true;
}

bool StatusBubble::SetStateAndText(const wxString& state, const wxString& text, bool)
{
    // Checked before anything changes: an unknown state leaves the old text in place as well. A
    // known one needs just one Draw for both changes.
    if (m_states.find(state) == m_states.end())
        return false;
    m_state = state;
    m_text = text;
    Draw();
    return true;
}

BubbleStatusBar::~BubbleStatusBar() = default;

void BubbleStatusBar::refreshOwner()
{
    if (m_owner)
        m_owner->Refresh(false);
}

StatusBubble* BubbleStatusBar::AddBubble(const wxString& name, int align, BubbleStateDescHash states)
{
    return InsertBubble(int(m_bubbles.size()), name, align, std::move(states));
}

StatusBubble* BubbleStatusBar::InsertBubble(int index, const wxString& name, int align,
                                            BubbleStateDescHash states)
{
    auto bubble = std::make_unique<StatusBubble>(name, GetBubbleHeight(), align, this);
    bubble->m_states = std::move(states);
    // An index outside the row is moved to the nearer end. The new bubble has no bitmap yet and
    // stays out of sight until its first Draw.
    index = std::max(0, std::min(index, int(m_bubbles.size())));
    // Taken before the move empties `bubble`. The pointer stays good while other bubbles come and
    // go, until this one is removed.
    StatusBubble* added = bubble.get();
    m_bubbles.insert(m_bubbles.begin() + index, std::move(bubble));
    refreshOwner();
    return added;
}

bool BubbleStatusBar::RemoveBubble(const wxString& name)
{
    for (auto it = m_bubbles.begin(); it != m_bubbles.end(); ++it)
        if ((*it)->m_name == name)
        {
            // Erasing invalidates the iterator, so the loop must end here; of several bubbles with
            // one name, the first goes.
            m_bubbles.erase(it);
            refreshOwner();
            return true;
        }
    return false;
}

bool BubbleStatusBar::RemoveBubble(unsigned int index)
{
    if (index >= m_bubbles.size())
        return false;
    m_bubbles.erase(m_bubbles.begin() + index);
    refreshOwner();
    return true;
}

void BubbleStatusBar::DrawStatusBar(wxDC& dc)
{
    int left = m_rect.x + m_margin;
    int right = m_rect.x + m_rect.width - 1 - m_margin;
    const int y = m_rect.y + m_margin;
    for (const auto& bubble : m_bubbles)
    {
        // An undrawn bubble takes up no room and keeps its previous m_drawn.
        if (!bubble->m_bitmap || !bubble->m_bitmap->IsOk())
            continue;
        int x = 0;
        if (bubble->m_align == wxALIGN_LEFT)
        {
            x = left;
            left += bubble->m_width + m_spacing;
        }
        else if (bubble->m_align == wxALIGN_RIGHT)
        {
            // Right-aligned bubbles fill inwards, so the first in the list is outermost. With
            // right at 197, width 30 and spacing 4, it starts at 167 and the next one ends at 163.
            x = right - bubble->m_width;
            right = x - m_spacing;
        }
        dc.DrawBitmap(*bubble->m_bitmap, x, y, false);
        bubble->m_drawn = wxRect(x, y, bubble->m_width, bubble->m_height);
    }
}

void BubbleStatusBar::ReDrawBubbles()
{
    for (const auto& bubble : m_bubbles)
    {
        bubble->m_height = GetBubbleHeight();
        bubble->Draw();
    }
}

StatusBubble* BubbleStatusBar::FindBubble(const wxString& name) const
{
    // Names are not checked on insertion; with duplicates the earliest in the row answers.
    for (const auto& bubble : m_bubbles)
        if (bubble->m_name == name)
            return bubble.get();
    return nullptr;
}

bool BubbleStatusBar::SetBubbleText(const wxString& name, const wxString& text, bool flag)
{
    StatusBubble* bubble = FindBubble(name);
    if (!bubble)
        return false;
    bubble->SetText(text, flag);
    return true;
}

bool BubbleStatusBar::SetBubbleState(const wxString& name, const wxString& state, bool flag)
{
    StatusBubble* bubble = FindBubble(name);
    if (!bubble)
        return false;
    bubble->SetState(state, flag);
    return true;
}

bool BubbleStatusBar::SetBubbleStateAndText(const wxString& name, const wxString& state, const wxString& text,
                                            bool flag)
{
    StatusBubble* bubble = FindBubble(name);
    if (!bubble)
        return false;
    bubble->SetStateAndText(state, text, flag);
    return true;
}

const wxString& BubbleStatusBar::GetBubbleText(const wxString& name) const
{
    // Static because a reference is returned, which must outlive the call when no bubble is found.
    static const wxString none;
    const StatusBubble* bubble = FindBubble(name);
    return bubble ? bubble->m_text : none;
}

const wxString& BubbleStatusBar::GetBubbleState(const wxString& name) const
{
    static const wxString none;
    const StatusBubble* bubble = FindBubble(name);
    return bubble ? bubble->m_state : none;
}

wxRect BubbleStatusBar::GetBubbleRect(const wxString& name) const
{
    const StatusBubble* bubble = FindBubble(name);
    // The place from the last DrawStatusBar, so a later change of text shows here only after the
    // next paint; an unknown name gives an empty rectangle.
    return bubble ? bubble->m_drawn : wxRect();
}
