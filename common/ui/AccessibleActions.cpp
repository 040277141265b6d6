#include "common/ui/AccessibleActions.h"

#if defined(__WXGTK__)
#include <wx/app.h>

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <initializer_list>
#include <vector>

namespace {
// The bridge to the accessibility bus runs a client's action inside its dispatch of the client's call: the
// toolkit's button clicks itself there, and a handler that raises a box (or any modal window) runs the box's
// loop inside that dispatch. Until the box is answered the bridge's connection is held: nothing the bus
// asks of the program is answered, so a screen reader can neither read the box nor press its buttons, and
// its reads of the windows and focus that came with the box stay unanswered. The press is therefore only
// checked in the call and carried out from the event loop's next turn, as the program's drawn buttons and
// its menu commands already are. A click of the pointer or a key never goes through here.

using Action = gboolean (*)(AtkAction*, gint);

/// The classes whose action is taken later, each with the action the class had.
struct Deferred
{
    GType type;
    Action doAction;
};

std::vector<Deferred>& deferred()
{
    static std::vector<Deferred> classes;
    return classes;
}

gboolean pressLater(AtkAction* action, gint i);

/// The action `action`'s class had before it was taken later: its own, or the nearest class's above it.
Action ownAction(AtkAction* action)
{
    for (GType type = G_TYPE_FROM_INSTANCE(action); type; type = g_type_parent(type))
        for (const Deferred& each : deferred())
            if (each.type == type)
                return each.doAction;
    return nullptr;
}

gboolean pressLater(AtkAction* action, gint i)
{
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
    const Action own = ownAction(action);
    // What the toolkit's own action refuses at once is refused in the call, as it was.
    if (!own || !widget || !wxTheApp || i < 0 || i >= atk_action_get_n_actions(action) ||
        !gtk_widget_is_sensitive(widget) || !gtk_widget_get_visible(widget))
        return FALSE;
    g_object_ref(action);
    wxTheApp->CallAfter([action, i, own] {
        // A control gone meanwhile has no widget, and its action does nothing.
        own(action, i);
        g_object_unref(action);
    });
    return TRUE;
}

/// Takes the action of the accessible class `type` later. A class made from one changed here copies the
/// changed action; ownAction finds the toolkit's own above it.
void deferClass(GType type)
{
    auto* iface =
        static_cast<AtkActionIface*>(g_type_interface_peek(g_type_class_ref(type), ATK_TYPE_ACTION));
    if (iface && iface->do_action && iface->do_action != pressLater)
    {
        deferred().push_back({type, iface->do_action});
        iface->do_action = pressLater;
    }
}
} // namespace

void AccessibleActions::Install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Each class before the classes made from it: a class copies its parent's actions when it is made.
    // The buttons (every kind the framework makes: push, toggle, check and radio buttons, and links) and
    // a text field's "activate", its Return, which may press the window's default button.
    for (GType type : {gtk_button_accessible_get_type(), gtk_toggle_button_accessible_get_type(),
                       gtk_radio_button_accessible_get_type(), gtk_menu_button_accessible_get_type(),
                       gtk_link_button_accessible_get_type(), gtk_entry_accessible_get_type()})
        deferClass(type);
}
#else
void AccessibleActions::Install() {}
#endif
