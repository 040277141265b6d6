#include "common/ui/FirstShowSize.h"

#if defined(__WXGTK__)
#include <gtk/gtk.h>

namespace {
// Under a window manager that tells the width of its frames, the framework holds a top-level window's
// first show back until the manager has answered, so that the window's outer size is right from the
// start. To ask, it realizes the window itself, with an allocation of 2 x 1 that keeps the toolkit from
// laying the window out then. The toolkit makes the window's X window at that size, 2 x 1, and when the
// show comes it lays the whole window out once at the X window's size while it waits for the resize it
// asked for: every notebook, scroll bar, button and menu bar is squeezed below its least size, and the
// toolkit complains of each ("Negative content height", "assertion 'size >= 0' failed"). Given its own
// size just before it is realized, the X window is made at that size, and the first layout is the real
// one. Only a window realized before it is shown with that allocation is touched: the toolkit's own
// path, and every other window, stay as they are. The toolkit offers no signal that runs before a
// widget's class realizes it, so the class's realize is wrapped.
void (*s_realize)(GtkWidget*) = nullptr;

void realizeAtOwnSize(GtkWidget* widget)
{
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    GtkWindow* window = GTK_WINDOW(widget);
    if (!gtk_widget_get_realized(widget) && !gtk_widget_get_visible(widget) &&
        gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL && allocation.width == 2 &&
        allocation.height == 1)
    {
        int width = 0, height = 0;
        gtk_window_get_size(window, &width, &height);
        if (width > allocation.width && height > allocation.height)
        {
            GtkAllocation own = {0, 0, width, height};
            gtk_widget_set_allocation(widget, &own);
        }
    }
    s_realize(widget);
}
} // namespace

void FirstShowSize::Install()
{
    if (s_realize)
        return;
    auto* windows = GTK_WIDGET_CLASS(g_type_class_ref(GTK_TYPE_WINDOW));
    s_realize = windows->realize;
    windows->realize = realizeAtOwnSize;
}
#else
void FirstShowSize::Install() {}
#endif
