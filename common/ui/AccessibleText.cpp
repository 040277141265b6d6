/*
 * On GTK, gives windows their names, descriptions and roles for screen readers, and presents
 * controls that a canvas draws itself as ATK objects. AddDrawnControls makes a small native widget
 * whose accessible object lists them; an Entry behind each object holds the callbacks into the
 * owner and a weak reference to that widget's window, so an object outliving the window turns
 * defunct instead of calling into it. The reading and pressing functions walk the accessible tree
 * from a window down. GTK functions are looked up by name at run time, and a call whose function
 * is missing reports failure or does nothing. On other platforms every function is a stub.
 */
#include "common/ui/AccessibleText.h"

#include "common/TextChars.h"

#include <wx/weakref.h>
#include <wx/window.h>

#include <initializer_list>

#if defined(__WXGTK__)
#include <algorithm>
#include <atk/atk.h>
#include <dlfcn.h>
#include <string>
#include <wx/nativewin.h>
#include <wx/notebook.h>
#endif

namespace {
#if defined(__WXGTK__)
// The toolkit's side of its accessible objects (a widget's object, the widget behind an object, the class
// of object a widget class makes) is reached through the toolkit library the framework has already loaded;
// its headers are not needed for five calls on opaque objects. The objects themselves are the
// accessibility toolkit's, used through its headers.
template <typename F> F toolkit(const char* name)
{
    // Null when no loaded library exports the name, so callers test the pointer before using it.
    // The compiler cannot check F against the real function: the signature given at each call has
    // to match the toolkit's exactly.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

AtkObject* accessibleOfWidget(void* widget)
{
    static const auto get = toolkit<AtkObject* (*)(void*)>("gtk_widget_get_accessible");
    return get && widget ? get(widget) : nullptr;
}

AtkObject* accessibleOf(wxWindow* window)
{
    // GetHandle is the window's outer widget. Where the keyboard focus sits on an inner widget,
    // that one has an accessible object of its own, which SetFocusTargetName reaches.
    return window ? accessibleOfWidget(static_cast<void*>(window->GetHandle())) : nullptr;
}

bool set(wxWindow* window, void (*fn)(AtkObject*, const gchar*), const wxString& text)
{
    AtkObject* object = accessibleOf(window);
    if (!object)
        return false;
    // The UTF-8 buffer lives only until the end of this statement, which is enough because ATK
    // copies the name or description it is given.
    fn(object, text.utf8_str());
    return true;
}

wxString get(wxWindow* window, const gchar* (*fn)(AtkObject*))
{
    AtkObject* object = accessibleOf(window);
    const char* text = object ? fn(object) : nullptr;
    return text ? TextChars::fromUtf8(text) : wxString();
}

// A drawn push button or label on the bus. Its window may go while a screen reader still holds the object:
// the object is then defunct and does nothing.
struct Entry
{
    /// A drawn label is a button that presses nothing, named by its text.
    AccessibleText::PushButton button;
    // Turns null by itself when the window is destroyed; entryOf tests it, so the callbacks in
    // `button` are not reached after that.
    wxWeakRef<wxWindow> host;
    int index = 0;
    /// The name as the bus hands it out.
    std::string utf8;
};

// The AtkObject has to be the first member: GObject treats a pointer to the instance as a pointer
// to its parent type, and the casts here rely on it. The entry is a pointer because GObject hands
// out zeroed memory without running C++ constructors, so a new object starts with a null entry.
struct ButtonObject
{
    AtkObject parent;
    Entry* entry;
};

struct ButtonObjectClass
{
    AtkObjectClass parent;
};

// Shared by the button and the label classes. One variable serves both because both derive
// directly from ATK_TYPE_OBJECT, so each class init stores the same parent.
gpointer buttonParentClass = nullptr;

Entry* entryOf(gpointer object)
{
    // Null in three cases: the entry is not set yet, buttonsDestroyed has taken it away, or the
    // window has gone. Every callback that needs the control goes through here and has an answer
    // for null.
    Entry* entry = reinterpret_cast<ButtonObject*>(object)->entry;
    return entry && entry->host ? entry : nullptr;
}

gboolean doAction(AtkAction* action, gint i)
{
    Entry* entry = entryOf(action);
    if (i != 0 || !entry || !entry->button.press)
        return FALSE;
    // The bus waits for the answer: the press (which may end a modal loop) comes after it.
    const std::function<void()> press = entry->button.press;
    // The function is copied, since the entry may be deleted before the event loop gets to it. It
    // is queued on the host window, whose pending calls are dropped when it is destroyed, so a
    // press cannot run after its window has gone. TRUE therefore means accepted, not yet carried
    // out.
    entry->host->CallAfter([press] { press(); });
    return TRUE;
}

gint actionCount(AtkAction*)
{
    // Stays 1 for a defunct button too; it is doAction that then refuses.
    return 1;
}

const gchar* actionName(AtkAction*, gint i)
{
    return i == 0 ? "press" : nullptr;
}

void extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords)
{
    // Stays an empty rectangle at 0,0 when the control is gone or gives no rectangle, so the four
    // outputs are set in every case.
    wxRect rect;
    if (Entry* entry = entryOf(component); entry && entry->button.screenRect)
    {
        rect = entry->button.screenRect();
        // Window coordinates count from the top-level window, parent ones from the buttons' window.
        wxWindow* origin = coords == ATK_XY_WINDOW   ? wxGetTopLevelParent(entry->host)
                           : coords == ATK_XY_SCREEN ? nullptr
                                                     : entry->host.get();
        // The control reports screen coordinates, so the origin's screen position is subtracted.
        // With a top-level window whose client area starts at 100,50, a button at screen 130,70 is
        // reported at 30,20 in window coordinates. For screen coordinates the origin is null and
        // nothing is shifted.
        if (origin)
            rect.Offset(-origin->ClientToScreen(wxPoint(0, 0)));
    }
    *x = rect.x;
    *y = rect.y;
    *width = rect.width;
    *height = rect.height;
}

/// The states a drawn control's object always has (`own`), and "showing" while its window is on screen;
/// "defunct" alone once the control is gone. `entry` is the control's, null when gone.
AtkStateSet* drawnStates(AtkObject* object, std::initializer_list<AtkStateType> own, Entry*& entry)
{
    // The parent class makes the set, and the caller receives the reference to it. A defunct
    // object returns before any other state is added, so a reader does not find it enabled or
    // showing as well.
    AtkStateSet* states = ATK_OBJECT_CLASS(buttonParentClass)->ref_state_set(object);
    entry = entryOf(object);
    if (!entry)
    {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    for (AtkStateType state : own)
        atk_state_set_add_state(states, state);
    if (entry->host->IsShownOnScreen())
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    return states;
}

AtkStateSet* buttonStates(AtkObject* object)
{
    Entry* entry = nullptr;
    AtkStateSet* states = drawnStates(
        object, {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_FOCUSABLE}, entry);
    // Focus is asked of the owner at the moment of the query and not stored, so it cannot go stale
    // here. FocusMoved is what tells listeners that the answer has changed.
    if (entry && entry->button.focused && entry->button.focused())
        atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    return states;
}

gint buttonIndex(AtkObject* object)
{
    Entry* entry = entryOf(object);
    return entry ? entry->index : -1;
}

void buttonFinalize(GObject* object)
{
    // Runs when the last reference is dropped, which may be long after the window went. The entry
    // is then already null and the delete does nothing. The parent's finalize has to follow, as it
    // releases what ATK itself keeps in the object.
    delete reinterpret_cast<ButtonObject*>(object)->entry;
    G_OBJECT_CLASS(buttonParentClass)->finalize(object);
}

void buttonClassInit(gpointer klass, gpointer)
{
    buttonParentClass = g_type_class_peek_parent(klass);
    ATK_OBJECT_CLASS(klass)->ref_state_set = buttonStates;
    ATK_OBJECT_CLASS(klass)->get_index_in_parent = buttonIndex;
    G_OBJECT_CLASS(klass)->finalize = buttonFinalize;
}

void actionInit(gpointer iface, gpointer)
{
    auto* action = static_cast<AtkActionIface*>(iface);
    action->do_action = doAction;
    action->get_n_actions = actionCount;
    action->get_name = actionName;
}

void componentInit(gpointer iface, gpointer)
{
    static_cast<AtkComponentIface*>(iface)->get_extents = extents;
}

// A drawn control's object type: an ATK object with the interface `role` gives it (its action or its text)
// and a place on the screen.
GType drawnType(const char* name, GClassInitFunc classInit, GType role, GInterfaceInitFunc roleInit)
{
    // A GType name can be registered only once in a process, so buttonType and labelType each keep
    // the result in a static. The sizes have to be those of the structs above, since GObject
    // allocates classes and instances from them.
    const GType t = g_type_register_static_simple(ATK_TYPE_OBJECT, name, sizeof(ButtonObjectClass), classInit,
                                                  sizeof(ButtonObject), nullptr, GTypeFlags(0));
    const GInterfaceInfo roleInfo = {roleInit, nullptr, nullptr};
    g_type_add_interface_static(t, role, &roleInfo);
    const GInterfaceInfo component = {componentInit, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_COMPONENT, &component);
    return t;
}

GType buttonType()
{
    static const GType type = drawnType("QuorDrawnPushButton", buttonClassInit, ATK_TYPE_ACTION, actionInit);
    return type;
}

// A drawn text on the bus: a label that names itself by its text and gives it through the text interface,
// where a screen reader reads it (whole, by line or by character).
const char* labelText(gpointer object)
{
    // The pointer leads into the entry's string and holds only until SetLabelText changes it or
    // the entry is deleted, so callers use it at once. A defunct label reads as empty text.
    Entry* entry = entryOf(object);
    return entry ? entry->utf8.c_str() : "";
}

gchar* textBetween(AtkText* text, gint start, gint end)
{
    const char* all = labelText(text);
    const glong count = g_utf8_strlen(all, -1);
    // Offsets count characters, not bytes. A negative or too large end means the end of the text,
    // and start is then held between 0 and end, so a reversed range gives an empty string. For
    // "abc", 1 to -1 gives "bc" and 2 to 10 gives "c". The result is newly allocated and freed by
    // the caller.
    if (end < 0 || end > count)
        end = gint(count);
    start = std::clamp(start, 0, end);
    return g_utf8_substring(all, start, end);
}

gint characterCount(AtkText* text)
{
    return gint(g_utf8_strlen(labelText(text), -1));
}

gunichar characterAt(AtkText* text, gint offset)
{
    const char* all = labelText(text);
    // The end offset itself is refused: for a text of 3 characters, 0 to 2 are answered and 3
    // gives 0.
    if (offset < 0 || offset >= g_utf8_strlen(all, -1))
        return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(all, offset));
}

gint caretOffset(AtkText*)
{
    return 0;
}

// A character, or else the line around `offset` (a message's lines are its sentences and paragraphs).
gchar* stringAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end)
{
    const char* all = labelText(text);
    const gint count = gint(g_utf8_strlen(all, -1));
    offset = std::clamp(offset, 0, count);
    gint from = offset;
    // At the very end of the text `from` and `to` are both the count, which gives an empty string
    // for a character.
    gint to = std::min(offset + 1, count);
    // Word, sentence and paragraph requests are answered with the line as well.
    if (granularity != ATK_TEXT_GRANULARITY_CHAR)
    {
        from = 0;
        to = count;
        gint i = 0;
        for (const char* p = all; *p; p = g_utf8_next_char(p), ++i)
            if (g_utf8_get_char(p) == '\n')
            {
                // A newline before the offset moves the start past it; the first one at or after
                // the offset ends the line and belongs to it. In "ab\ncd", offset 1 or 2 gives 0
                // to 3 ("ab\n") and offset 3 gives 3 to 5 ("cd"), where the end of the text closes
                // the line.
                if (i < offset)
                    from = i + 1;
                else
                {
                    to = i + 1;
                    break;
                }
            }
    }
    *start = from;
    *end = to;
    return g_utf8_substring(all, from, to);
}

AtkStateSet* labelStates(AtkObject* object)
{
    Entry* entry = nullptr;
    // A label is not focusable and its focus is never asked for, unlike a button's.
    return drawnStates(
        object, {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_MULTI_LINE}, entry);
}

void labelClassInit(gpointer klass, gpointer data)
{
    // Takes over the index, the finalizer and the parent class from the button, then replaces the
    // states. The order matters: called afterwards, buttonClassInit would put the button's states
    // back.
    buttonClassInit(klass, data);
    ATK_OBJECT_CLASS(klass)->ref_state_set = labelStates;
}

void textInit(gpointer iface, gpointer)
{
    auto* text = static_cast<AtkTextIface*>(iface);
    text->get_text = textBetween;
    text->get_character_count = characterCount;
    text->get_character_at_offset = characterAt;
    text->get_caret_offset = caretOffset;
    text->get_string_at_offset = stringAt;
}

GType labelType()
{
    static const GType type = drawnType("QuorDrawnLabel", labelClassInit, ATK_TYPE_TEXT, textInit);
    return type;
}

// The buttons' window: a widget of no size of its own whose accessible object lists the drawn buttons as
// its children. Both its class and its object's class derive from the toolkit's at run time.
constexpr const char* kButtonsKey = "quor-drawn-push-buttons";

// Holds one reference to each object, in the order the bus counts the children. It hangs on the
// widget under kButtonsKey and is deleted with the widget's data.
struct ButtonList
{
    std::vector<AtkObject*> objects;
    ~ButtonList()
    {
        for (AtkObject* object : objects)
            g_object_unref(object);
    }
};

ButtonList* buttonsOfWidget(void* widget)
{
    return widget ? static_cast<ButtonList*>(g_object_get_data(G_OBJECT(widget), kButtonsKey)) : nullptr;
}

ButtonList* buttonsOfAccessible(AtkObject* accessible)
{
    // Only an object of the toolkit's own kind has a widget behind it: another (the root of the bus, one
    // already gone) is asked for nothing.
    static const auto accessibleType = toolkit<GType (*)()>("gtk_accessible_get_type");
    static const auto widgetOf = toolkit<void* (*)(void*)>("gtk_accessible_get_widget");
    if (!accessibleType || !widgetOf || !G_TYPE_CHECK_INSTANCE_TYPE(accessible, accessibleType()))
        return nullptr;
    // The widget is null once it has been destroyed, and a widget of another kind has no list
    // under the key; both come out as null here.
    return buttonsOfWidget(widgetOf(accessible));
}

// The buttons' window goes (its widget is destroyed): a screen reader may hold its buttons' objects for
// as long as it likes, so they let go of the box at once (what they would press, place and ask for
// points into it), the bus hears them go defunct and leave their parent, and the parent lists none.
void buttonsDestroyed(gpointer widget, gpointer)
{
    ButtonList* list = buttonsOfWidget(widget);
    if (!list)
        return;
    std::vector<AtkObject*> objects;
    // The list is emptied first, so a listener that asks the parent for its children during the
    // signals below finds none. A second "destroy" signal then also has nothing left to do.
    objects.swap(list->objects);
    // From the last to the first, so each index reported as removed is still right for a listener
    // that takes the children out one by one: with three buttons it hears 2, 1, 0.
    for (size_t i = objects.size(); i-- > 0;)
    {
        AtkObject* object = objects[i];
        auto* button = reinterpret_cast<ButtonObject*>(object);
        // The entry goes before the signal, so that a listener asking for the states in its
        // handler already gets "defunct" from drawnStates.
        delete button->entry;
        button->entry = nullptr;
        atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
        if (AtkObject* parent = atk_object_get_parent(object))
            g_signal_emit_by_name(parent, "children-changed::remove", guint(i), object);
        // Gives up the list's reference only. The object itself lives on while a reader holds
        // another.
        g_object_unref(object);
    }
}

gint listCount(AtkObject* accessible)
{
    ButtonList* list = buttonsOfAccessible(accessible);
    return list ? gint(list->objects.size()) : 0;
}

AtkObject* listChild(AtkObject* accessible, gint i)
{
    ButtonList* list = buttonsOfAccessible(accessible);
    if (!list || i < 0 || size_t(i) >= list->objects.size())
        return nullptr;
    // The caller gets a reference of its own, as ATK expects of ref_child; without the extra one
    // its unref would take away the list's.
    return ATK_OBJECT(g_object_ref(list->objects[size_t(i)]));
}

AtkRole listRole(AtkObject*)
{
    return ATK_ROLE_PANEL;
}

GType derived(const char* parentGetter, const char* name, GClassInitFunc init)
{
    const auto parentType = toolkit<GType (*)()>(parentGetter);
    if (!parentType)
        return 0;
    GTypeQuery query;
    // The parent's sizes are known only at run time, because its headers are not included. The new
    // type uses exactly those sizes and so has no room for fields of its own, which is why the
    // button list is attached as keyed data. 0 means that the type could not be made.
    g_type_query(parentType(), &query);
    if (query.type == 0)
        return 0;
    return g_type_register_static_simple(query.type, name, query.class_size, init, query.instance_size,
                                         nullptr, GTypeFlags(0));
}

GType listAccessibleType()
{
    static const GType type = derived("gtk_widget_accessible_get_type", "QuorDrawnControlsAccessible",
                                      [](gpointer klass, gpointer) {
                                          ATK_OBJECT_CLASS(klass)->get_n_children = listCount;
                                          ATK_OBJECT_CLASS(klass)->ref_child = listChild;
                                          ATK_OBJECT_CLASS(klass)->get_role = listRole;
                                      });
    return type;
}

GType listWidgetType()
{
    static const GType type = [] {
        using SetType = void (*)(gpointer, GType);
        static const auto setAccessibleType = toolkit<SetType>("gtk_widget_class_set_accessible_type");
        // The accessible type has to exist before the widget class is registered, since the class
        // init hands it to the toolkit. If either is missing the result is 0, and AddDrawnControls
        // returns null.
        if (!setAccessibleType || !listAccessibleType())
            return GType(0);
        return derived("gtk_drawing_area_get_type", "QuorDrawnControls",
                       [](gpointer klass, gpointer) { setAccessibleType(klass, listAccessibleType()); });
    }();
    return type;
}

/// Calls `visit` on every object of the accessible tree below `object` (itself first) until it says stop.
bool walk(AtkObject* object, const std::function<bool(AtkObject*)>& visit, int depth = 0)
{
    // The depth limit ends the walk in a tree that loops back on itself or is nested beyond
    // reason. A null child is skipped here, so the loop below need not test for it before the
    // call.
    if (!object || depth > 64)
        return false;
    if (visit(object))
        return true;
    const gint count = atk_object_get_n_accessible_children(object);
    for (gint i = 0; i < count; ++i)
    {
        AtkObject* child = atk_object_ref_accessible_child(object, i);
        const bool stop = walk(child, visit, depth + 1);
        // The child's reference is dropped as soon as its subtree is done, so a visitor that wants
        // to keep an object has to take its own, as HeldPushButton does.
        if (child)
            g_object_unref(child);
        if (stop)
            return true;
    }
    return false;
}

bool isPushButton(AtkObject* object, const wxString& name)
{
    if (atk_object_get_role(object) != ATK_ROLE_PUSH_BUTTON)
        return false;
    const gchar* own = atk_object_get_name(object);
    return own && TextChars::fromUtf8(own) == name;
}
#endif
} // namespace

namespace AccessibleText {
#if defined(__WXGTK__)
bool SetName(wxWindow* window, const wxString& name)
{
    return set(window, atk_object_set_name, name);
}

bool SetFocusTargetName(wxWindow* window, const wxString& name)
{
    // GetConnectWidget gives the widget that receives the input, which in a compound control is
    // not the outer one that SetName names.
    AtkObject* object = window ? accessibleOfWidget(static_cast<void*>(window->GetConnectWidget())) : nullptr;
    if (!object)
        return false;
    atk_object_set_name(object, name.utf8_str());
    return true;
}

bool SetDescription(wxWindow* window, const wxString& description)
{
    return set(window, atk_object_set_description, description);
}

bool SetAlertRole(wxWindow* window)
{
    AtkObject* object = accessibleOf(window);
    if (!object)
        return false;
    atk_object_set_role(object, ATK_ROLE_ALERT);
    return true;
}

bool NameByShownText(wxWindow* comboBox)
{
    static const auto childOf = toolkit<void* (*)(void*)>("gtk_bin_get_child");
    static const auto isEntry = toolkit<GType (*)()>("gtk_entry_get_type");
    AtkObject* object = accessibleOf(comboBox);
    void* field = object && childOf && isEntry ? childOf(static_cast<void*>(comboBox->GetHandle())) : nullptr;
    // A combo box without a text field has another kind of child, or none, and is left alone with
    // false.
    if (!field || !G_TYPE_CHECK_INSTANCE_TYPE(field, isEntry()))
        return false;
    // The field's own signal, not the framework's text event: that one is held back while the program sets
    // the text itself, and it is exactly then that the toolkit's name goes stale.
    auto follow = +[](void* entry, gpointer accessible) {
        static const auto textOf = toolkit<const gchar* (*)(void*)>("gtk_entry_get_text");
        const gchar* text = textOf ? textOf(entry) : nullptr;
        atk_object_set_name(ATK_OBJECT(accessible), text ? text : "");
    };
    // Tied to the accessible object: the handler is disconnected when that object goes, so the
    // field cannot call it with a dead pointer. Each call connects once more, so one call per
    // combo box is enough.
    g_signal_connect_object(field, "changed", G_CALLBACK(follow), object, GConnectFlags(0));
    // Sets the name for the text already shown, since the signal reports only later changes.
    follow(field, object);
    return true;
}

wxString GetName(wxWindow* window)
{
    return get(window, atk_object_get_name);
}

wxString GetRoleName(wxWindow* window)
{
    AtkObject* object = accessibleOf(window);
    return object ? TextChars::fromUtf8(atk_role_get_name(atk_object_get_role(object))) : wxString();
}

wxString GetDescription(wxWindow* window)
{
    return get(window, atk_object_get_description);
}

void GuardNotebookEnds(wxEvtHandler& application)
{
    static const auto showTabs = toolkit<void (*)(void*, gboolean)>("gtk_notebook_set_show_tabs");
    if (!showTabs)
        return;
    // The destroy event comes first in a window's destructor, while its native notebook still holds every
    // page.
    application.Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& event) {
        // Lets the other handlers of the destroy event run as well; this one only adds to them.
        event.Skip();
        if (auto* notebook = wxDynamicCast(event.GetEventObject(), wxNotebook);
            notebook && notebook->GetHandle())
            showTabs(static_cast<void*>(notebook->GetHandle()), FALSE);
    });
}

wxWindow* AddDrawnControls(wxWindow* canvas, std::vector<Label> labels, std::vector<PushButton> buttons)
{
    static const auto show = toolkit<void (*)(void*)>("gtk_widget_show");
    const GType type = listWidgetType();
    // Everything that can be missing is checked before the widget is created, so a null result
    // leaves nothing behind. The canvas needs its native widget already.
    if (!canvas || !canvas->GetHandle() || !type || !show)
        return nullptr;
    void* widget = g_object_new(type, nullptr);
    show(widget);
    auto* list = new ButtonList;
    g_object_set_data_full(G_OBJECT(widget), kButtonsKey, list,
                           [](gpointer data) { delete static_cast<ButtonList*>(data); });
    g_signal_connect(widget, "destroy", G_CALLBACK(buttonsDestroyed), nullptr);
    // Made before the controls are added, because each entry takes a weak reference to it. Its
    // client origin is the canvas's own, so parent coordinates in `extents` count from the
    // canvas's corner.
    auto* host = new wxNativeWindow(canvas, wxID_ANY, static_cast<wxNativeWindowHandle>(widget));
    host->SetSize(0, 0, 1, 1);
    AtkObject* parent = accessibleOfWidget(widget);
    auto add = [&](GType kind, AtkRole role, PushButton button) {
        auto* object = static_cast<ButtonObject*>(g_object_new(kind, nullptr));
        const int index = int(list->objects.size());
        // Here `index` is the position the object is about to take in the list, so
        // get_index_in_parent and ref_child agree.
        object->entry = new Entry{std::move(button), host, index, std::string()};
        object->entry->utf8 = object->entry->button.name.utf8_string();
        AtkObject* atk = ATK_OBJECT(object);
        atk_object_set_role(atk, role);
        atk_object_set_name(atk, object->entry->utf8.c_str());
        atk_object_set_parent(atk, parent);
        list->objects.push_back(atk);
    };
    // Labels come before buttons, so a label's index for SetLabelText is its position in `labels`.
    // With two labels and three buttons, the labels are 0 and 1 and the buttons 2 to 4.
    for (Label& label : labels)
        add(labelType(), ATK_ROLE_LABEL, PushButton{label.text, {}, std::move(label.screenRect), {}});
    for (PushButton& button : buttons)
        add(buttonType(), ATK_ROLE_PUSH_BUTTON, std::move(button));
    return host;
}

void FocusMoved(wxWindow* buttons)
{
    ButtonList* list = buttons ? buttonsOfWidget(static_cast<void*>(buttons->GetHandle())) : nullptr;
    if (!list)
        return;
    // Every button reports its present state, not just the two that changed, so the caller need
    // not say where the focus was. Labels have no `focused` function and are passed over.
    for (AtkObject* object : list->objects)
        if (Entry* entry = entryOf(object); entry && entry->button.focused)
            atk_object_notify_state_change(object, ATK_STATE_FOCUSED, entry->button.focused());
}

bool SetLabelText(wxWindow* controls, size_t index, const wxString& text)
{
    ButtonList* list = controls ? buttonsOfWidget(static_cast<void*>(controls->GetHandle())) : nullptr;
    if (!list || index >= list->objects.size())
        return false;
    AtkObject* object = list->objects[index];
    Entry* entry = entryOf(object);
    // An index that falls on a button is refused, so a button's name cannot be overwritten by
    // mistake.
    if (!entry || atk_object_get_role(object) != ATK_ROLE_LABEL)
        return false;
    // Both copies change together: the text interface reads `utf8`, and the name set below is made
    // from it.
    entry->button.name = text;
    entry->utf8 = text.utf8_string();
    // The name is the text: its change is what the bus tells a screen reader.
    atk_object_set_name(object, entry->utf8.c_str());
    return true;
}

std::vector<wxString> PushButtonNames(wxWindow* window)
{
    std::vector<wxString> names;
    walk(accessibleOf(window), [&names](AtkObject* object) {
        if (atk_object_get_role(object) == ATK_ROLE_PUSH_BUTTON)
        {
            const gchar* name = atk_object_get_name(object);
            names.push_back(name ? TextChars::fromUtf8(name) : wxString());
        }
        // Going on after a match is what collects every button; returning true would end the walk
        // at the first.
        return false;
    });
    return names;
}

std::vector<wxString> LabelTexts(wxWindow* window)
{
    std::vector<wxString> texts;
    walk(accessibleOf(window), [&texts](AtkObject* object) {
        if (atk_object_get_role(object) == ATK_ROLE_LABEL && ATK_IS_TEXT(object))
        {
            // An end of -1 asks for the whole text. The string is allocated for the caller, hence
            // the g_free after the conversion.
            gchar* text = atk_text_get_text(ATK_TEXT(object), 0, -1);
            texts.push_back(text ? TextChars::fromUtf8(text) : wxString());
            g_free(text);
        }
        return false;
    });
    return texts;
}

std::vector<wxRect> LabelScreenRects(wxWindow* window)
{
    std::vector<wxRect> rects;
    walk(accessibleOf(window), [&rects](AtkObject* object) {
        if (atk_object_get_role(object) == ATK_ROLE_LABEL && ATK_IS_TEXT(object))
        {
            wxRect rect;
            if (ATK_IS_COMPONENT(object))
                atk_component_get_extents(ATK_COMPONENT(object), &rect.x, &rect.y, &rect.width, &rect.height,
                                          ATK_XY_SCREEN);
            // Added even when the label has no place to report, as an empty rectangle, so that
            // entry N here belongs to entry N of LabelTexts.
            rects.push_back(rect);
        }
        return false;
    });
    return rects;
}

wxString PressPushButton(wxWindow* window, const wxString& name)
{
    wxString action;
    walk(accessibleOf(window), [&](AtkObject* object) {
        if (!isPushButton(object, name) || !ATK_IS_ACTION(object))
            return false;
        AtkAction* actions = ATK_ACTION(object);
        // A button that refuses the action does not end the walk, so a later one of the same name
        // can still be pressed. For a drawn button success means that the press is queued, and its
        // effect shows only after the event loop has run.
        if (atk_action_get_n_actions(actions) < 1 || !atk_action_do_action(actions, 0))
            return false;
        const gchar* own = atk_action_get_name(actions, 0);
        action = own ? TextChars::fromUtf8(own) : wxString();
        return true;
    });
    // Empty when no button of that name took the press; a drawn button gives "press".
    return action;
}

wxString FocusedPushButton(wxWindow* window)
{
    wxString focused;
    walk(accessibleOf(window), [&focused](AtkObject* object) {
        if (atk_object_get_role(object) != ATK_ROLE_PUSH_BUTTON)
            return false;
        AtkStateSet* states = atk_object_ref_state_set(object);
        const bool has = states && atk_state_set_contains_state(states, ATK_STATE_FOCUSED);
        if (states)
            g_object_unref(states);
        if (has)
            focused = TextChars::fromUtf8(atk_object_get_name(object));
        // Stops at the first focused button, so one without a name also ends the search and gives
        // an empty result.
        return has;
    });
    return focused;
}

std::vector<wxString> FocusedObjects(wxWindow* window)
{
    std::vector<wxString> focused;
    walk(accessibleOf(window), [&focused](AtkObject* object) {
        AtkStateSet* states = atk_object_ref_state_set(object);
        // Objects of any role count here, each as its role and quoted name, for example: push
        // button "OK". More than one entry means that several objects claim the focus at once.
        if (states && atk_state_set_contains_state(states, ATK_STATE_FOCUSED))
            focused.push_back(TextChars::fromUtf8(atk_role_get_name(atk_object_get_role(object))) + " \"" +
                              TextChars::fromUtf8(atk_object_get_name(object)) + "\"");
        if (states)
            g_object_unref(states);
        return false;
    });
    return focused;
}

wxRect PushButtonScreenRect(wxWindow* window, const wxString& name)
{
    wxRect rect;
    walk(accessibleOf(window), [&](AtkObject* object) {
        if (!isPushButton(object, name) || !ATK_IS_COMPONENT(object))
            return false;
        atk_component_get_extents(ATK_COMPONENT(object), &rect.x, &rect.y, &rect.width, &rect.height,
                                  ATK_XY_SCREEN);
        return true;
    });
    return rect;
}

HeldPushButton::HeldPushButton(wxWindow* window, const wxString& name)
{
    walk(accessibleOf(window), [&](AtkObject* object) {
        if (!isPushButton(object, name))
            return false;
        // The walk drops its own reference once the visitor returns; this one keeps the object
        // alive after its window has gone, as a screen reader would.
        m_object = g_object_ref(object);
        return true;
    });
    if (m_object)
        m_handler = g_signal_connect(m_object, "state-change::defunct",
                                     G_CALLBACK(+[](AtkObject*, gchar*, gboolean set, gpointer held) {
                                         // The signal also carries a change back to false, which
                                         // is not recorded. Once set, m_toldDefunct stays set.
                                         if (set)
                                             static_cast<HeldPushButton*>(held)->m_toldDefunct = true;
                                     }),
                                     this);
}

HeldPushButton::~HeldPushButton()
{
    if (!m_object)
        return;
    // The handler was given this object's address, and others may keep the button alive longer, so
    // it has to be disconnected before the address becomes invalid.
    g_signal_handler_disconnect(m_object, m_handler);
    g_object_unref(m_object);
}

bool HeldPushButton::Defunct() const
{
    // Asks for the state now, independently of m_toldDefunct, which records whether the change was
    // announced. False also when no button was found.
    AtkStateSet* states = m_object ? atk_object_ref_state_set(ATK_OBJECT(m_object)) : nullptr;
    const bool defunct = states && atk_state_set_contains_state(states, ATK_STATE_DEFUNCT);
    if (states)
        g_object_unref(states);
    return defunct;
}

bool HeldPushButton::Press() const
{
    // For a drawn button whose window has gone, doAction finds no entry and the result is false.
    return m_object && ATK_IS_ACTION(m_object) && atk_action_do_action(ATK_ACTION(m_object), 0);
}

wxRect HeldPushButton::ScreenRect() const
{
    wxRect rect;
    if (m_object && ATK_IS_COMPONENT(m_object))
        atk_component_get_extents(ATK_COMPONENT(m_object), &rect.x, &rect.y, &rect.width, &rect.height,
                                  ATK_XY_SCREEN);
    return rect;
}
#else
// Without GTK the setters answer false, as they do on GTK for a window that has no accessible
// object, so callers need no platform check of their own.
bool SetName(wxWindow*, const wxString&)
{
    return false;
}
bool SetFocusTargetName(wxWindow*, const wxString&)
{
    return false;
}
bool SetDescription(wxWindow*, const wxString&)
{
    return false;
}
bool SetAlertRole(wxWindow*)
{
    return false;
}
bool NameByShownText(wxWindow*)
{
    return false;
}
wxString GetName(wxWindow*)
{
    return wxString();
}
wxString GetDescription(wxWindow*)
{
    return wxString();
}
wxString GetRoleName(wxWindow*)
{
    return wxString();
}
void GuardNotebookEnds(wxEvtHandler&) {}
wxWindow* AddDrawnControls(wxWindow*, std::vector<Label>, std::vector<PushButton>)
{
    // Null is also the GTK answer when the widget cannot be made, and FocusMoved and SetLabelText
    // accept null in both versions, so callers can pass the result on unchecked.
    return nullptr;
}
void FocusMoved(wxWindow*) {}
bool SetLabelText(wxWindow*, size_t, const wxString&)
{
    return false;
}
std::vector<wxString> PushButtonNames(wxWindow*)
{
    return {};
}
std::vector<wxString> LabelTexts(wxWindow*)
{
    return {};
}
std::vector<wxRect> LabelScreenRects(wxWindow*)
{
    return {};
}
wxString PressPushButton(wxWindow*, const wxString&)
{
    return wxString();
}
wxString FocusedPushButton(wxWindow*)
{
    return wxString();
}
std::vector<wxString> FocusedObjects(wxWindow*)
{
    return {};
}
wxRect PushButtonScreenRect(wxWindow*, const wxString&)
{
    return wxRect();
}
// No button is ever held here, so Defunct and Press stay false and ScreenRect stays empty.
HeldPushButton::HeldPushButton(wxWindow*, const wxString&) {}
HeldPushButton::~HeldPushButton() = default;
bool HeldPushButton::Defunct() const
{
    return false;
}
bool HeldPushButton::Press() const
{
    return false;
}
wxRect HeldPushButton::ScreenRect() const
{
    return wxRect();
}
#endif
} // namespace AccessibleText
