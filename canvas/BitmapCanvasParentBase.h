// The mix-in that turns a framework window into a host of bitmap-canvas widgets: it owns and lists them,
// collects repaint requests, keeps the keyboard focus among them, paints their bitmaps in z-order and
// routes the window's mouse and key events to them as queued events.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/hashmap.h>

class wxWindow;

WX_DECLARE_HASH_MAP(int, wxPoint, wxIntegerHash, wxIntegerEqual, Int2wxPointHash);

class BitmapCanvasParentBase
{
public:
    /// Mouse enter and leave events that the host queues on its own window carry this in their
    /// lines-per-action field, so that routing knows them from the window system's own.
    static constexpr int kOwnEventTag = 42;

    BitmapCanvasParentBase();
    explicit BitmapCanvasParentBase(wxWindow* window);
    /// Deletes the widgets still listed and disconnects from the window, which outlives this part.
    virtual ~BitmapCanvasParentBase();

    BitmapCanvasParentBase(const BitmapCanvasParentBase&) = delete;
    BitmapCanvasParentBase& operator=(const BitmapCanvasParentBase&) = delete;

    virtual void WidgetAddCallBack(BitmapCanvasWidgetBase* widget) {}
    /// Moves the focus to the next (1) or previous (0) focusable widget, wrapping around.
    virtual void SlideWidgetFocus(int direction);

    /// Attaches to the window and connects its mouse and key events to the routing; once per host.
    void CreateBcParent(wxWindow* window);
    wxWindow* GetWindow() const { return m_window; }

    void AddWidget(BitmapCanvasWidgetBase* widget);
    void RemoveWidget(BitmapCanvasWidgetBase* widget);
    /// Appends the widgets in list order; `out` is not cleared.
    void GetWidgetList(BitmapCanvasWidgetBaseArray& out) const;
    BitmapCanvasWidgetBase* SearchWidget(int id) const;
    int GetNewZindex() { return m_zindexCounter++; }
    wxSize GetCanvasSize() const;

    void AddRefreshRect(const wxRect& rect);
    void ClearRefreshRect() { m_dirty = wxRect(); }
    const wxRect& GetRefreshRect() const { return m_dirty; }
    void RefreshWindow(const wxRect& rect);
    /// -1 repaints the whole window; another id the last listed shown widget with that id.
    void RefreshWindow(int id);
    void UpdateWindow();

    void SetWidgetFocus(BitmapCanvasWidgetBase* widget);
    BitmapCanvasWidgetBase* GetFocusedWidget() const { return m_focused; }
    BitmapCanvasWidgetBase* GetHoveredWidget() const { return m_hovered; }

    /// Paints the widgets that meet the window's current update region.
    void PaintWidgets(wxDC& dc);
    /// Paints the widgets that meet `area`, in z-order.
    void PaintWidgets(wxDC& dc, const wxRect& area);

    /// Routes one event of the host window; sets its skipped flag when the host should see it too.
    void bcProcessEvent(wxEvent& event);
    void OnEvent(wxEvent& event) { bcProcessEvent(event); }

    /// Queues on the widget a bare mouse event of `type` at the source position in widget coordinates.
    void SendMouseEvent(wxEventType type, wxMouseEvent& source, BitmapCanvasWidgetBase* widget);
    void SendMouseEvent(wxEventType type, wxMouseEvent& source, wxWindow* window) {}

private:
    class EventCatcher;

    void routeMouse(wxMouseEvent& event);
    void routeKey(wxKeyEvent& event);
    void queueOnWindow(wxEventType type);
    wxPoint& lastPosition(int key);

    BitmapCanvasWidgetBaseArray m_widgets;
    wxWindow* m_window = nullptr;
    Int2wxPointHash m_positions;
    BitmapCanvasWidgetBase* m_focused = nullptr;
    BitmapCanvasWidgetBase* m_hovered = nullptr;
    wxRect m_dirty;
    int m_zindexCounter = 0;
    std::unique_ptr<EventCatcher> m_catcher;
};
