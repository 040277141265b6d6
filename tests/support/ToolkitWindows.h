// What the toolkit under the window library holds of a top-level window, where the library has no call
// for it: asked of GTK itself, by name, so that a test sees what the window manager is told.
#pragma once

#include <dlfcn.h>
#include <wx/toplevel.h>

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
} // namespace quor_test
