// Shared pieces of the canvas tests: a widget that renders a plain coloured image and counts its draws,
// a log of the events that widgets and hosts receive, and a host panel that records its own handlers'
// events and the areas it is asked to repaint.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"
#include "canvas/bcParentPanel.h"
#include "tests/support/EventLoop.h"

#include <wx/frame.h>

#include <string>
#include <vector>

namespace canvastest {

struct Received
{
    std::string who;
    wxEventType type;
    int x = 0;
    int y = 0;
    int id = 0;
    int tag = 0;
};

class EventLog
{
public:
    void add(const Received& r) { m_entries.push_back(r); }
    const std::vector<Received>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }
    size_t size() const { return m_entries.size(); }
    // "who:type" for each entry, the short names of the types below.
    std::vector<std::string> names() const;
    /// The type names of what one receiver got, in order.
    std::vector<std::string> of(const std::string& who) const;

private:
    std::vector<Received> m_entries;
};

std::string typeName(wxEventType type);

// Property keys of the test widget.
enum
{
    TW_COLOUR = 9000,
    TW_ALPHA = 9001,
};

class TestWidget : public BitmapCanvasWidgetBase
{
public:
    TestWidget(BitmapCanvasParentBase* host, const std::string& name, const wxPoint& pos, const wxSize& size,
               EventLog* log = nullptr, int id = -1, int zindex = -1);
    /// Made from a property store.
    TestWidget(BitmapCanvasParentBase* host, const std::string& name, wxVariantIntHash& props);

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}
    bool Focusable() override { return m_focusable; }
    void CreateDisabledImage() override
    {
        ++disabledBuilds;
        BitmapCanvasWidgetBase::CreateDisabledImage();
    }
    void SetAlpha(int percent, bool refresh) override
    {
        BitmapCanvasWidgetBase::SetAlpha(percent, refresh);
        alphas.push_back(GetAlpha());
    }

    /// Renders a given alpha row (one pixel per value, one line high) instead of the plain image.
    void renderAlphaRow(const std::vector<unsigned char>& alpha);
    /// What a canvas that was never created hands to the base.
    wxBitmap* renderNothing() { return renderImage(nullptr); }

    bool m_focusable = true;
    int draws = 0;
    int disabledBuilds = 0;
    std::vector<short> alphas;

private:
    void bindRecorders();
    void record(wxEvent& event);

    std::string m_name;
    EventLog* m_log;
};

// A panel host that records what reaches its own (event-table) handlers and the repaint areas.
class RecordingPanel : public bcParentPanel
{
public:
    RecordingPanel(wxWindow* parent, EventLog* log);

    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    /// Handlers bound on this window that are still connected.
    size_t liveDynamicHandlers() const;

    std::vector<wxRect> refreshed; // wxRect() stands for the whole window
    EventLog* m_log;

private:
    void OnMouse(wxMouseEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnKey(wxKeyEvent& event);
    wxDECLARE_EVENT_TABLE();
};

// A hidden frame with a 400 x 300 recording panel: no window-system input reaches it, so the tests alone
// decide which events arrive.
class HostFixture
{
public:
    HostFixture();
    ~HostFixture();

    /// Dispatches every queued event.
    void pump();

    wxFrame* frame;
    RecordingPanel* panel;
    EventLog log;
};

wxMouseEvent mouse(wxEventType type, int x, int y);

} // namespace canvastest
