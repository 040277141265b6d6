#include "common/ui/AccessibleActions.h"

#if defined(__WXGTK__)
#include <wx/app.h>

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {
// The bridge to the accessibility bus runs a client's action inside its dispatch of the client's call: the
// toolkit's button clicks itself there, and a handler that raises a box (or any modal window) runs the box's
// loop inside that dispatch. Until the box is answered the bridge's connection is held: nothing the bus
// asks of the program is answered, so a screen reader can neither read the box nor press its buttons, and
// its reads of the windows and focus that came with the box stay unanswered. A field's text set through the
// bus and a choice made in a list or a drop-down run their handlers the same way (a group editor's "save the
// changes?" on another group chosen), and so does an entry of a menu a window pops up. Each is therefore only
// checked in the call and carried out from the event loop's next turn, as the program's drawn buttons
// already are. A click of the pointer or a key never goes through here.

/// The ways in which the bus changes a control: its action (a press, a combo box's or a menu entry's pick),
/// a field's text set, typed, cut or pasted, and a list's or a drop-down's choice.
enum class Slot
{
    Action,
    SetText,
    InsertText,
    DeleteText,
    CutText,
    PasteText,
    AddSelection,
    RemoveSelection,
    ClearSelection,
    SelectAll,
};

/// The classes whose way `slot` is taken later, each with the function the class had for it.
struct Deferred
{
    GType type;
    Slot slot;
    gpointer own;
};

std::vector<Deferred>& deferred()
{
    static std::vector<Deferred> classes;
    return classes;
}

/// The function `object`'s class had for `slot` before it was taken later: its own, or the nearest class's
/// above it.
template <typename F> F ownOf(gpointer object, Slot slot)
{
    for (GType type = G_TYPE_FROM_INSTANCE(object); type; type = g_type_parent(type))
        for (const Deferred& each : deferred())
            if (each.type == type && each.slot == slot)
                return reinterpret_cast<F>(each.own);
    return nullptr;
}

/// The window `widget` lies in: for an entry of a menu or a drop-down's list, the window the menu or the
/// list belongs to. Null where that is not known (a menu popped up unattached).
GtkWindow* windowOf(GtkWidget* widget)
{
    // Bounded: a menu's entry opening another menu, a list over a drop-down in a dialog, never a cycle.
    for (int hops = 0; widget && hops < 32; ++hops)
    {
        GtkWidget* from = nullptr;
        for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w))
        {
            if (GTK_IS_MENU(w))
            {
                from = gtk_menu_get_attach_widget(GTK_MENU(w));
                if (!from)
                    return nullptr;
                break;
            }
            if (gtk_widget_get_parent(w))
                continue;
            if (!GTK_IS_WINDOW(w))
                return nullptr;
            GtkWindow* window = GTK_WINDOW(w);
            if (gtk_window_get_window_type(window) != GTK_WINDOW_POPUP)
                return window;
            from = gtk_window_get_attached_to(window);
            if (!from)
                from = GTK_WIDGET(gtk_window_get_transient_for(window));
            if (!from)
                return nullptr;
        }
        widget = from;
    }
    return nullptr;
}

/// Whether `widget` lies under a modal window: one is up over the program (the toolkit holds every click
/// and key for it) and `widget` is not in it. The pointer cannot reach such a control; pressed through the
/// bus, a handler of the window under the box ran inside the box's loop, and a window's Close ended its
/// own loop from inside the box's, which then never ended.
bool underModal(GtkWidget* widget)
{
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GtkWindowGroup* group = gtk_window_get_group(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    GtkWidget* grab = group ? gtk_window_group_get_current_grab(group) : nullptr;
    if (!grab || widget == grab || gtk_widget_is_ancestor(widget, grab))
        return false;
    // A menu or a list popped up holds the clicks too; only the modal window it lies in counts.
    GtkWindow* modal = windowOf(grab);
    if (!modal || !gtk_window_get_modal(modal))
        return false;
    GtkWindow* mine = windowOf(widget);
    return mine && mine != modal;
}

/// The control behind `object` when it may be changed now: shown, not greyed and not under a modal window.
/// What the toolkit refuses at once is refused in the call, as it was.
GtkWidget* liveWidget(gpointer object)
{
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
    if (!widget || !wxTheApp || !gtk_widget_is_sensitive(widget) || !gtk_widget_get_visible(widget) ||
        underModal(widget))
        return nullptr;
    return widget;
}

/// Runs `change` on `object` from the event loop's next turn, unless its control has been greyed or covered
/// by a modal window meanwhile (as a click then would not reach it); a control gone meanwhile has no widget,
/// and the toolkit's own function then does nothing.
template <typename Change> void later(gpointer object, Change change)
{
    g_object_ref(object);
    wxTheApp->CallAfter([object, change] {
        if (!gtk_accessible_get_widget(GTK_ACCESSIBLE(object)) || liveWidget(object))
            change();
        g_object_unref(object);
    });
}

// The bridge answers a press on the bus before it runs the action, always "done": a press the program
// refuses (a greyed control, one under a modal window) was told done and did nothing. A filter on the
// bridge's connection to the bus answers such a press itself, "refused", before the bridge sees it. The
// bridge names its objects by path in a register of its own, reached through the two names its library
// gives for it; where they are missing the bridge answers as before.
using PathToObject = GObject* (*)(gpointer, const char*);

/// The accessible object the bridge names `path`; null where it names none or cannot be asked.
GObject* objectAt(const char* path)
{
    static const auto toObject =
        reinterpret_cast<PathToObject>(dlsym(RTLD_DEFAULT, "spi_register_path_to_object"));
    static auto* const registry = static_cast<gpointer*>(dlsym(RTLD_DEFAULT, "spi_global_register"));
    if (!toObject || !registry || !*registry || !path)
        return nullptr;
    return toObject(*registry, path);
}

/// Whether a press of `object` through the bus is refused: the control (or, for a button drawn on a
/// canvas, the canvas it is drawn on) is greyed, hidden or under a modal window.
bool refusedOnTheBus(GObject* object)
{
    if (!ATK_IS_OBJECT(object))
        return false;
    // Bounded: a drawn button's object lies a few objects below its canvas's.
    AtkObject* at = ATK_OBJECT(object);
    for (int up = 0; at && up < 8 && !GTK_IS_ACCESSIBLE(at); ++up)
        at = atk_object_get_parent(at);
    if (!at || !GTK_IS_ACCESSIBLE(at))
        return false;
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(at));
    return !widget || !gtk_widget_is_sensitive(widget) || !gtk_widget_get_visible(widget) ||
           underModal(widget);
}

DBusHandlerResult answerRefusedPresses(DBusConnection* connection, DBusMessage* message, void*)
{
    if (!dbus_message_is_method_call(message, "org.a11y.atspi.Action", "DoAction"))
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    GObject* object = objectAt(dbus_message_get_path(message));
    if (!object || !ATK_IS_ACTION(object) || !refusedOnTheBus(object))
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    DBusMessage* reply = dbus_message_new_method_return(message);
    if (!reply)
        return DBUS_HANDLER_RESULT_NEED_MEMORY;
    const dbus_bool_t done = FALSE;
    dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &done, DBUS_TYPE_INVALID);
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
}

/// Puts the filter on the bridge's connection, where the bridge is up (the desktop's accessibility bus
/// reached); asked for without it, the connection would be opened here.
void answerRefusedPressesOnTheBus()
{
    using Bus = DBusConnection* (*)();
    auto* const bridge = static_cast<gpointer*>(dlsym(RTLD_DEFAULT, "spi_global_app_data"));
    const auto bus = reinterpret_cast<Bus>(dlsym(RTLD_DEFAULT, "atspi_get_a11y_bus"));
    if (!bridge || !*bridge || !bus || !dlsym(RTLD_DEFAULT, "spi_register_path_to_object") ||
        !dlsym(RTLD_DEFAULT, "spi_global_register"))
        return;
    if (DBusConnection* connection = bus())
        dbus_connection_add_filter(connection, answerRefusedPresses, nullptr, nullptr);
}

using Action = gboolean (*)(AtkAction*, gint);

gboolean pressLater(AtkAction* action, gint i)
{
    const auto own = ownOf<Action>(action, Slot::Action);
    if (!own || !liveWidget(action) || i < 0 || i >= atk_action_get_n_actions(action))
        return FALSE;
    later(action, [action, i, own] { own(action, i); });
    return TRUE;
}

// A field's text given through the bus: its handler (which may check the text and ask) runs after the call.
using SetText = void (*)(AtkEditableText*, const gchar*);
using InsertText = void (*)(AtkEditableText*, const gchar*, gint, gint*);
using Range = void (*)(AtkEditableText*, gint, gint);
using Paste = void (*)(AtkEditableText*, gint);

void setTextLater(AtkEditableText* text, const gchar* string)
{
    const auto own = ownOf<SetText>(text, Slot::SetText);
    if (!own || !liveWidget(text))
        return;
    later(text, [text, own, copy = std::string(string ? string : "")] { own(text, copy.c_str()); });
}

void insertTextLater(AtkEditableText* text, const gchar* string, gint length, gint* position)
{
    const auto own = ownOf<InsertText>(text, Slot::InsertText);
    if (!own || !liveWidget(text) || !string || !position)
        return;
    const std::string copy =
        length < 0 ? std::string(string) : std::string(string, static_cast<size_t>(length));
    const gint at = *position;
    // The caller learns where the insertion ends, as the toolkit tells it.
    *position += static_cast<gint>(g_utf8_strlen(copy.c_str(), static_cast<gssize>(copy.size())));
    later(text, [text, own, copy, at] {
        gint where = at;
        own(text, copy.c_str(), static_cast<gint>(copy.size()), &where);
    });
}

template <Slot slot> void rangeLater(AtkEditableText* text, gint start, gint end)
{
    const auto own = ownOf<Range>(text, slot);
    if (!own || !liveWidget(text))
        return;
    later(text, [text, own, start, end] { own(text, start, end); });
}

void pasteLater(AtkEditableText* text, gint position)
{
    const auto own = ownOf<Paste>(text, Slot::PasteText);
    if (!own || !liveWidget(text))
        return;
    later(text, [text, own, position] { own(text, position); });
}

// A list's or a drop-down's choice made through the bus: its handler runs after the call.
using Choose = gboolean (*)(AtkSelection*, gint);
using ChooseAll = gboolean (*)(AtkSelection*);

template <Slot slot> gboolean chooseLater(AtkSelection* selection, gint i)
{
    const auto own = ownOf<Choose>(selection, slot);
    if (!own || !liveWidget(selection) || i < 0)
        return FALSE;
    later(selection, [selection, own, i] { own(selection, i); });
    return TRUE;
}

template <Slot slot> gboolean chooseAllLater(AtkSelection* selection)
{
    const auto own = ownOf<ChooseAll>(selection, slot);
    if (!own || !liveWidget(selection))
        return FALSE;
    later(selection, [selection, own] { own(selection); });
    return TRUE;
}

/// Puts `mine` in the place `field` of the interface, keeping what was there for `slot`. A class made from
/// one changed here copies the changed function; ownOf finds the toolkit's own above it.
template <typename F> void replace(GType type, Slot slot, F& field, F mine)
{
    if (field && field != mine)
    {
        deferred().push_back({type, slot, reinterpret_cast<gpointer>(field)});
        field = mine;
    }
}

gpointer interfaceOf(GType type, GType iface)
{
    return g_type_interface_peek(g_type_class_ref(type), iface);
}

void deferAction(GType type)
{
    if (auto* iface = static_cast<AtkActionIface*>(interfaceOf(type, ATK_TYPE_ACTION)))
        replace<Action>(type, Slot::Action, iface->do_action, pressLater);
}

void deferText(GType type)
{
    auto* iface = static_cast<AtkEditableTextIface*>(interfaceOf(type, ATK_TYPE_EDITABLE_TEXT));
    if (!iface)
        return;
    replace<SetText>(type, Slot::SetText, iface->set_text_contents, setTextLater);
    replace<InsertText>(type, Slot::InsertText, iface->insert_text, insertTextLater);
    replace<Range>(type, Slot::DeleteText, iface->delete_text, rangeLater<Slot::DeleteText>);
    replace<Range>(type, Slot::CutText, iface->cut_text, rangeLater<Slot::CutText>);
    replace<Paste>(type, Slot::PasteText, iface->paste_text, pasteLater);
}

void deferSelection(GType type)
{
    auto* iface = static_cast<AtkSelectionIface*>(interfaceOf(type, ATK_TYPE_SELECTION));
    if (!iface)
        return;
    replace<Choose>(type, Slot::AddSelection, iface->add_selection, chooseLater<Slot::AddSelection>);
    replace<Choose>(type, Slot::RemoveSelection, iface->remove_selection, chooseLater<Slot::RemoveSelection>);
    replace<ChooseAll>(type, Slot::ClearSelection, iface->clear_selection,
                       chooseAllLater<Slot::ClearSelection>);
    replace<ChooseAll>(type, Slot::SelectAll, iface->select_all_selection, chooseAllLater<Slot::SelectAll>);
}
} // namespace

void AccessibleActions::Install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Each class before the classes made from it: a class copies its parent's functions when it is made.
    // The buttons (every kind the framework makes: push, toggle, check and radio buttons, and links), a text
    // field's "activate" (its Return, which may press the window's default button), a drop-down's "press"
    // and the menus' entries: the menu bar's and the ones a window pops up.
    for (GType type : {gtk_button_accessible_get_type(), gtk_toggle_button_accessible_get_type(),
                       gtk_radio_button_accessible_get_type(), gtk_menu_button_accessible_get_type(),
                       gtk_link_button_accessible_get_type(), gtk_entry_accessible_get_type(),
                       gtk_combo_box_accessible_get_type(), gtk_menu_item_accessible_get_type(),
                       gtk_check_menu_item_accessible_get_type(), gtk_radio_menu_item_accessible_get_type()})
        deferAction(type);
    // A text set, typed, cut or pasted into a field (one line or many, a spin field's too): its handler
    // sees the text changed.
    for (GType type : {gtk_entry_accessible_get_type(), gtk_text_view_accessible_get_type()})
        deferText(type);
    // A choice from a drop-down (the framework's combo boxes and choices) or a list (its list boxes).
    for (GType type : {gtk_combo_box_accessible_get_type(), gtk_tree_view_accessible_get_type()})
        deferSelection(type);
    answerRefusedPressesOnTheBus();
}
#else
void AccessibleActions::Install() {}
#endif
