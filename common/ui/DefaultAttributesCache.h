// The toolkit's default font and colours of a window that paints itself, asked once. Every paint's device
// context takes the window's font and colours; a window with none of its own asked the toolkit's style
// for each of the three at every paint.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

class DefaultAttributesCache
{
public:
    /// Asks again after the system's colours or theme change under `window`.
    explicit DefaultAttributesCache(wxWindow* window) : m_window(window)
    {
        window->Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
            m_known = false;
            event.Skip();
        });
    }
    DefaultAttributesCache(const DefaultAttributesCache&) = delete;
    DefaultAttributesCache& operator=(const DefaultAttributesCache&) = delete;

    /// What `ask` gives, kept from the first call on which the window is on the screen (its style is
    /// then the one it paints with, in its place among its parents) until the system's look changes.
    template <class Ask> wxVisualAttributes get(Ask ask) const
    {
        if (m_known)
            return m_attributes;
        wxVisualAttributes attributes = ask();
        if (m_window->IsShownOnScreen())
        {
            m_attributes = attributes;
            m_known = true;
        }
        return attributes;
    }

private:
    wxWindow* m_window;
    mutable wxVisualAttributes m_attributes;
    mutable bool m_known = false;
};
