/*
 * Feeds a window's mouse and key events to the widgets drawn on it and paints those widgets. A
 * catcher bound to the window hands each event to bcProcessEvent; the mouse path picks widgets by
 * their rectangles, the key path serves the focused one, and both queue copies instead of calling
 * handlers directly. They share the widget list, the focused and hovered pointers and the last
 * pointer positions, so a dying widget has to leave through RemoveWidget. Repaint requests gather
 * in one dirty rectangle, which RefreshWindow passes to the window and then empties.
 */
#include "canvas/BitmapCanvasParentBase.h"

#include <wx/region.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>

// Receives the host window's input before the host's own event-table handlers and hands it to the
// routing. The mix-in owns it and disconnects it before the mix-in goes: a host destroys its mix-in part
// before its window part, so a connection left behind would lead the window's last events into freed
// memory.
class BitmapCanvasParentBase::EventCatcher : public wxEvtHandler
{
public:
    EventCatcher(BitmapCanvasParentBase* host, wxWindow* window) : m_host(host), m_window(window)
    {
        // Bind needs an event type tied to an event class to check the handler's signature; the
        // tag adds that class to the plain runtime type.
        for (wxEventType type : mouseTypes())
            window->Bind(wxEventTypeTag<wxMouseEvent>(type), &EventCatcher::OnMouse, this);
        for (wxEventType type : keyTypes())
            window->Bind(wxEventTypeTag<wxKeyEvent>(type), &EventCatcher::OnKey, this);
        window->Bind(wxEVT_CHILD_FOCUS, &EventCatcher::OnChildFocus, this);
    }

    ~EventCatcher() override
    {
        // The window may already be gone when the mix-in was not part of it; the weak reference knows.
        if (wxWindow* window = m_window.get())
        {
            // Unbind finds a connection only by the same type, method and handler as in Bind, so
            // both ends walk the same lists.
            for (wxEventType type : mouseTypes())
                window->Unbind(wxEventTypeTag<wxMouseEvent>(type), &EventCatcher::OnMouse, this);
            for (wxEventType type : keyTypes())
                window->Unbind(wxEventTypeTag<wxKeyEvent>(type), &EventCatcher::OnKey, this);
            window->Unbind(wxEVT_CHILD_FOCUS, &EventCatcher::OnChildFocus, this);
        }
    }

private:
    static const std::vector<wxEventType>& mouseTypes()
    {
        // Built on the first call rather than at program start, so the library's event types
        // already have their values when they are copied here.
        static const std::vector<wxEventType> types = {
            wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,     wxEVT_MIDDLE_DOWN,   wxEVT_MIDDLE_UP,
            wxEVT_RIGHT_DOWN,   wxEVT_RIGHT_UP,    wxEVT_MOTION,        wxEVT_ENTER_WINDOW,
            wxEVT_LEAVE_WINDOW, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK,
            wxEVT_MOUSEWHEEL};
        return types;
    }
    static const std::vector<wxEventType>& keyTypes()
    {
        static const std::vector<wxEventType> types = {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR};
        return types;
    }

    void OnMouse(wxMouseEvent& event) { m_host->bcProcessEvent(event); }
    void OnKey(wxKeyEvent& event) { m_host->bcProcessEvent(event); }
    // Neither a mouse nor a key event, so bcProcessEvent skips it and the window's own child-focus
    // handling still runs.
    void OnChildFocus(wxChildFocusEvent& event) { m_host->bcProcessEvent(event); }

    BitmapCanvasParentBase* m_host;
    wxWeakRef<wxWindow> m_window;
};

BitmapCanvasParentBase::BitmapCanvasParentBase() = default;

BitmapCanvasParentBase::BitmapCanvasParentBase(wxWindow* window)
{
    CreateBcParent(window);
}

BitmapCanvasParentBase::~BitmapCanvasParentBase()
{
    // Goes first, so that no window event is routed while the widgets are being deleted.
    m_catcher.reset();
    m_focused = nullptr;
    m_hovered = nullptr;
    // Each widget's destructor calls RemoveWidget on its host. Looping over a copy with the member
    // list already empty keeps those calls from shifting the array under the loop.
    BitmapCanvasWidgetBaseArray widgets(m_widgets);
    m_widgets.Clear();
    for (BitmapCanvasWidgetBase* widget : widgets)
        delete widget;
}

void BitmapCanvasParentBase::CreateBcParent(wxWindow* window)
{
    m_zindexCounter = 0;
    m_focused = nullptr;
    m_hovered = nullptr;
    m_dirty = wxRect();
    m_window = window;
    m_catcher.reset();
    if (window)
        m_catcher = std::make_unique<EventCatcher>(this, window);
}

void BitmapCanvasParentBase::AddWidget(BitmapCanvasWidgetBase* widget)
{
    // From here on the host owns the widget and deletes it if it is still listed at the end. It is
    // listed before the callback, so the callback can already find it.
    m_widgets.Add(widget);
    WidgetAddCallBack(widget);
}

void BitmapCanvasParentBase::RemoveWidget(BitmapCanvasWidgetBase* widget)
{
    // Only unlists, never deletes: the widget's destructor calls this. Dropping the focus and
    // hover pointers too keeps later events away from freed memory; no focus event is queued for
    // it.
    const int index = m_widgets.Index(widget);
    if (index != wxNOT_FOUND)
        m_widgets.RemoveAt(index);
    if (m_focused == widget)
        m_focused = nullptr;
    if (m_hovered == widget)
        m_hovered = nullptr;
}

void BitmapCanvasParentBase::GetWidgetList(BitmapCanvasWidgetBaseArray& out) const
{
    for (BitmapCanvasWidgetBase* widget : m_widgets)
        out.Add(widget);
}

BitmapCanvasWidgetBase* BitmapCanvasParentBase::SearchWidget(int id) const
{
    for (BitmapCanvasWidgetBase* widget : m_widgets)
    {
        // The first match in list order wins; a widget without an id counts as 0.
        if (widget->GetPropLong(BCW_ID, 0) == id)
            return widget;
    }
    return nullptr;
}

wxSize BitmapCanvasParentBase::GetCanvasSize() const
{
    return m_window ? m_window->GetClientSize() : wxDefaultSize;
}

void BitmapCanvasParentBase::AddRefreshRect(const wxRect& rect)
{
    // Union with an empty rectangle takes over the other one whole, otherwise the result is the
    // box around both: (10,10,20,20) and then (50,10,10,10) give (10,10,50,20).
    m_dirty.Union(rect);
}

void BitmapCanvasParentBase::RefreshWindow(const wxRect& rect)
{
    if (!m_window)
        return;
    // Rectangles added earlier through AddRefreshRect go out with this one. They are cleared
    // afterwards because the window keeps its own update region, and the next request would
    // otherwise repaint them again.
    AddRefreshRect(rect);
    m_window->Refresh(false, &m_dirty);
    ClearRefreshRect();
}

void BitmapCanvasParentBase::RefreshWindow(int id)
{
    if (!m_window)
        return;
    if (id == -1)
    {
        m_window->Refresh(false, nullptr);
        return;
    }
    // Counts down with an unsigned index: the test comes before the decrement, so the loop ends
    // after element 0. The first match from the back settles it, and if that one is hidden nothing
    // is repainted.
    for (size_t i = m_widgets.size(); i-- > 0;)
    {
        BitmapCanvasWidgetBase* widget = m_widgets[i];
        if (widget->GetPropLong(BCW_ID, 0) != id)
            continue;
        if (widget->IsShown())
            RefreshWindow(widget->GetRect());
        return;
    }
}

void BitmapCanvasParentBase::UpdateWindow()
{
    if (m_window)
        m_window->Update();
}

// Focus changes in m_focused at once, while the focus events are only queued, so GetFocusedWidget
// already gives the new holder when the handlers run. A null widget returns the focus to the
// window.
void BitmapCanvasParentBase::SetWidgetFocus(BitmapCanvasWidgetBase* widget)
{
    // Queued on the window object itself, not on handlers pushed onto it.
    auto queueFocus = [](wxEvtHandler* target, wxEventType type, int id) {
        wxFocusEvent event(type, id);
        target->AddPendingEvent(event);
    };
    if (!widget)
    {
        if (!m_focused)
            return;
        queueFocus(m_focused, wxEVT_KILL_FOCUS, m_focused->GetPropLong(BCW_ID, 0));
        if (m_window)
            queueFocus(m_window, wxEVT_SET_FOCUS, m_window->GetId());
        m_focused = nullptr;
        return;
    }
    // A widget that cannot take the focus leaves the present holder untouched.
    if (!widget->IsEnabled() || !widget->IsShown() || !widget->Focusable())
        return;
    queueFocus(widget, wxEVT_SET_FOCUS, widget->GetPropLong(BCW_ID, 0));
    if (m_focused)
        queueFocus(m_focused, wxEVT_KILL_FOCUS, m_focused->GetPropLong(BCW_ID, 0));
    else if (m_window)
        queueFocus(m_window, wxEVT_KILL_FOCUS, m_window->GetId());
    m_focused = widget;
}

void BitmapCanvasParentBase::SlideWidgetFocus(int direction)
{
    BitmapCanvasWidgetBaseArray focusable;
    for (BitmapCanvasWidgetBase* widget : m_widgets)
    {
        if (widget->Focusable())
            focusable.Add(widget);
    }
    // Sliding needs a starting point, so without a focused widget nothing moves; the order is that
    // of the list, not the z-order.
    if (focusable.size() < 2 || !m_focused)
        return;
    const int at = focusable.Index(m_focused);
    if (at == wxNOT_FOUND)
        return;
    const int count = int(focusable.size());
    int target;
    // Adding count before subtracting keeps the remainder from going negative: with 3 widgets,
    // going back from 0 gives (0 + 3 - 1) % 3 = 2, and going forward from 2 gives 0.
    if (direction == 1)
        target = (at + 1) % count;
    else if (direction == 0)
        target = (at + count - 1) % count;
    else
        return;
    if (focusable[target] != m_focused)
        SetWidgetFocus(focusable[target]);
}

void BitmapCanvasParentBase::PaintWidgets(wxDC& dc)
{
    // The update region has a meaning only while the window handles a paint event, so call this
    // overload from there.
    if (m_window)
        PaintWidgets(dc, m_window->GetUpdateRegion().GetBox());
}

void BitmapCanvasParentBase::PaintWidgets(wxDC& dc, const wxRect& area)
{
    std::vector<BitmapCanvasWidgetBase*> toPaint;
    for (BitmapCanvasWidgetBase* widget : m_widgets)
    {
        if (!widget->IsShown() || !widget->GetRect().Intersects(area))
            continue;
        // Widgets that have not rendered a usable bitmap yet drop out here, so the drawing loop
        // can dereference without a check.
        const wxBitmap* bitmap = widget->GetBitmap(widget->IsEnabled());
        if (bitmap && bitmap->IsOk())
            toPaint.push_back(widget);
    }
    // Lower z-index first, so higher ones are drawn over them. The stable sort leaves widgets with
    // equal z-index and id in list order.
    std::stable_sort(toPaint.begin(), toPaint.end(),
                     [](BitmapCanvasWidgetBase* a, BitmapCanvasWidgetBase* b) {
                         return BitmapCanvasWidgetBase::zindex_compare(&a, &b) < 0;
                     });
    for (BitmapCanvasWidgetBase* widget : toPaint)
    {
        const wxRect rect = widget->GetRect();
        dc.DrawBitmap(*widget->GetBitmap(widget->IsEnabled()), rect.x, rect.y, false);
    }
}

// Gives a writable reference. A key seen for the first time starts at (0, 0), so the first event
// is compared with the window's top-left corner.
wxPoint& BitmapCanvasParentBase::lastPosition(int key)
{
    auto found = m_positions.find(key);
    if (found == m_positions.end())
        found = m_positions.insert(Int2wxPointHash::value_type(key, wxPoint(0, 0))).first;
    return found->second;
}

void BitmapCanvasParentBase::SendMouseEvent(wxEventType type, wxMouseEvent& source,
                                            BitmapCanvasWidgetBase* widget)
{
    const wxRect rect = widget->GetRect();
    wxMouseEvent event(type);
    // Window to widget coordinates: a pointer at (130, 45) over a widget at (100, 40) becomes (30,
    // 5). For a leave event the result may lie outside the widget.
    event.m_x = source.m_x - rect.x;
    event.m_y = source.m_y - rect.y;
    event.SetId(widget->GetPropLong(BCW_ID, 0));
    widget->AddPendingEvent(event);
}

void BitmapCanvasParentBase::queueOnWindow(wxEventType type)
{
    if (!m_window)
        return;
    wxMouseEvent event(type);
    event.m_x = 0;
    event.m_y = 0;
    // Without the tag routeMouse would take this for a real pointer event at (0, 0), offer it to
    // the widgets and overwrite the last position.
    event.m_linesPerAction = kOwnEventTag;
    static_cast<wxEvtHandler*>(m_window)->AddPendingEvent(event);
}

void BitmapCanvasParentBase::bcProcessEvent(wxEvent& event)
{
    if (auto* mouse = dynamic_cast<wxMouseEvent*>(&event))
        routeMouse(*mouse);
    else if (auto* key = dynamic_cast<wxKeyEvent*>(&event))
        routeKey(*key);
    else
        event.Skip(true);
}

void BitmapCanvasParentBase::routeMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    const bool enterOrLeave = type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW;
    const bool ownEvent = enterOrLeave && event.m_linesPerAction == kOwnEventTag;
    // Our own enter and leave events only tell the host's handlers; every event of the window system
    // is routed, one at the window's top-left pixel too.
    if (ownEvent)
    {
        event.Skip(true);
        return;
    }

    const int x = event.m_x;
    const int y = event.m_y;
    // Left presses remember their position apart from all other events. After the pointer has
    // moved into a widget, the last motion is already inside it, but the last press may still lie
    // elsewhere; only that comparison shows that the press should move the focus.
    const int k = type == wxEVT_LEFT_DOWN ? 1 : 0;
    bool passOn = true;

    if (!m_widgets.empty())
    {
        bool hit = false;
        bool left = false;
        // Keep overrides Clear, and Clear is set only while nothing is decided. So whichever comes
        // first in the list, the widget pressed before or the one pressed now, a left press that
        // reaches a new widget does not end by clearing the focus.
        enum class Decision
        {
            None,
            Keep,
            Clear
        } decision = Decision::None;
        const bool press = type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN;
        const wxPoint previous = lastPosition(k);
        // A copy: the focus events and handlers queued here never change the list, but a callback of
        // a derived host might.
        const BitmapCanvasWidgetBaseArray widgets(m_widgets);
        for (BitmapCanvasWidgetBase* widget : widgets)
        {
            // Hidden, fully faded and disabled widgets take no part, neither as the target nor as
            // the widget being left.
            if (!widget->IsShown() || widget->GetAlpha() <= 0 || !widget->IsEnabled())
                continue;
            const wxRect rect = widget->GetRect();
            // There is no z-order test and no early exit: overlapping widgets under the pointer
            // each get their copy.
            if (rect.Contains(x, y))
            {
                if (!rect.Contains(previous))
                {
                    if (type == wxEVT_MOTION)
                    {
                        queueOnWindow(wxEVT_LEAVE_WINDOW);
                        m_hovered = widget;
                        SendMouseEvent(wxEVT_ENTER_WINDOW, event, widget);
                    }
                    else if (type == wxEVT_LEFT_DOWN)
                    {
                        SetWidgetFocus(widget);
                        decision = Decision::Keep;
                    }
                    else if (type == wxEVT_ENTER_WINDOW)
                    {
                        // No separate enter event is needed, as the copy queued below is itself
                        // one.
                        m_hovered = widget;
                    }
                }
                // Translates a copy, since the original's window coordinates are still needed for
                // the next widgets and for the host.
                wxMouseEvent copy(event);
                copy.m_x = x - rect.x;
                copy.m_y = y - rect.y;
                copy.Skip(false);
                widget->AddPendingEvent(copy);
                hit = true;
                passOn = false;
            }
            else if (rect.Contains(previous))
            {
                if (type == wxEVT_MOTION)
                {
                    SendMouseEvent(wxEVT_LEAVE_WINDOW, event, widget);
                    if (m_hovered == widget)
                        m_hovered = nullptr;
                    left = true;
                }
                else if (press && widget->Focusable() && decision == Decision::None)
                {
                    decision = Decision::Clear;
                }
            }
        }
        if (decision == Decision::Clear)
            SetWidgetFocus(nullptr);
        // Moving straight from one widget onto another does not bring the pointer back to the
        // window's bare area, so no enter event is queued then.
        if (left && !hit)
            queueOnWindow(wxEVT_ENTER_WINDOW);
    }
    // Stored even with no widgets listed, so the first widget added is compared with a current
    // position.
    lastPosition(k) = wxPoint(x, y);

    // Once the pointer is outside the window no motion follows that could reveal the leave, so the
    // hovered widget is told here.
    if (type == wxEVT_LEAVE_WINDOW && m_hovered)
        SendMouseEvent(wxEVT_LEAVE_WINDOW, event, m_hovered);
    event.Skip(passOn);
}

void BitmapCanvasParentBase::routeKey(wxKeyEvent& event)
{
    // The focus moves before the key is queued, so the Tab press itself goes to the newly focused
    // widget.
    if (event.GetEventType() == wxEVT_KEY_DOWN && event.GetKeyCode() == WXK_TAB)
        SlideWidgetFocus(event.ShiftDown() ? 0 : 1);
    // With no focused widget, or a disabled one, the key stays with the window.
    if (m_focused && m_focused->IsEnabled())
    {
        wxKeyEvent copy(event);
        copy.Skip(false);
        m_focused->AddPendingEvent(copy);
        event.Skip(false);
    }
    else
    {
        event.Skip(true);
    }
}
