#include "common/ui/ScrollBars.h"

#include <wx/window.h>

#if defined(__WXGTK__)
#include <dlfcn.h>
#endif

// The call is reached in the toolkit library the framework has loaded; its headers are not needed for one
// call on the control's own scrolled window.
void KeepScrollBarShown(wxWindow* scrolled)
{
#if defined(__WXGTK__)
    using SetOverlay = void (*)(void*, int);
    static const auto set =
        reinterpret_cast<SetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    if (set && scrolled && scrolled->GetHandle())
        set(static_cast<void*>(scrolled->GetHandle()), 0);
#else
    (void)scrolled;
#endif
}
