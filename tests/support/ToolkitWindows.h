// What the toolkit under the window library holds of a window, where the library has no call for it: asked
// of GTK itself, by name, so that a test sees what the window manager is told and what the screen shows.
#pragma once

#include <dlfcn.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace quor_test {
/// Whether the toolkit keeps `window` above `owner` (GTK's transient parent, which the window manager
/// stacks it over); false where the toolkit has no such call.
inline bool keptAbove(const wxTopLevelWindow& window, const wxTopLevelWindow& owner)
{
    using TransientFor = void* (*)(void*);
    static const auto transientFor =
        reinterpret_cast<TransientFor>(::dlsym(RTLD_DEFAULT, "gtk_window_get_transient_for"));
    return transientFor && window.GetHandle() && owner.GetHandle() &&
           transientFor(window.GetHandle()) == static_cast<void*>(owner.GetHandle());
}

/// Whether the toolkit shows the scroll bar across the bottom of the scrolled `window` (the library tells
/// only whether the window may show one); false where the toolkit has no such call.
inline bool horizontalBarShown(const wxWindow& window)
{
    using Bar = void* (*)(void*);
    using Visible = int (*)(void*);
    static const auto bar =
        reinterpret_cast<Bar>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_hscrollbar"));
    static const auto visible = reinterpret_cast<Visible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    static const auto mapped =
        reinterpret_cast<Visible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_child_visible"));
    void* scrollBar = bar && visible && mapped && window.GetHandle() ? bar(window.GetHandle()) : nullptr;
    return scrollBar && visible(scrollBar) && mapped(scrollBar);
}

/// The size the toolkit gives the scroll bar of the scrolled `window` that way (wxHORIZONTAL: across the
/// bottom, wxVERTICAL: down the side) while it shows it, an empty size while it does not.
inline wxSize shownScrollBarSize(const wxWindow& window, int orientation)
{
    using Bar = void* (*)(void*);
    using Visible = int (*)(void*);
    using Allocated = int (*)(void*);
    static const auto across =
        reinterpret_cast<Bar>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_hscrollbar"));
    static const auto down =
        reinterpret_cast<Bar>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_vscrollbar"));
    static const auto visible = reinterpret_cast<Visible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    static const auto mapped = reinterpret_cast<Visible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    static const auto width =
        reinterpret_cast<Allocated>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
    static const auto height =
        reinterpret_cast<Allocated>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
    const Bar bar = orientation == wxHORIZONTAL ? across : down;
    void* scrollBar =
        bar && visible && mapped && width && height && window.GetHandle() ? bar(window.GetHandle()) : nullptr;
    if (!scrollBar || !visible(scrollBar) || !mapped(scrollBar))
        return wxSize();
    return wxSize(width(scrollBar), height(scrollBar));
}

/// The least size the toolkit draws `window` whole in (GTK's minimum of its preferred size); an empty size
/// where the toolkit has no such call.
inline wxSize toolkitLeastSize(const wxWindow& window)
{
    using Preferred = void (*)(void*, int*, int*);
    static const auto width =
        reinterpret_cast<Preferred>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_width"));
    static const auto height =
        reinterpret_cast<Preferred>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_height"));
    wxSize least;
    if (width && height && window.GetHandle())
    {
        int natural = 0;
        width(window.GetHandle(), &least.x, &natural);
        height(window.GetHandle(), &least.y, &natural);
    }
    return least;
}
} // namespace quor_test
