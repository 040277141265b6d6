/*
 * Supplies the recording side of the canvas tests. Widgets and the host panel turn the events that
 * reach them into Received entries in one shared EventLog, which tests read back as short names. A
 * widget draws itself once while it is constructed, as a flat image built from its colour and
 * alpha properties. HostFixture builds the frame and panel first, and widgets are then created on
 * that panel.
 */
#include "tests/canvas/CanvasTestSupport.h"

#include <wx/app.h>

namespace canvastest {

std::string typeName(wxEventType type)
{
    // The wxEVT_ values are assigned at run time, so they cannot be switch labels; a table
    // searched in order takes their place.
    static const std::vector<std::pair<wxEventType, const char*>> names = {
        {wxEVT_LEFT_DOWN, "ldown"},  {wxEVT_LEFT_UP, "lup"},        {wxEVT_RIGHT_DOWN, "rdown"},
        {wxEVT_MOTION, "motion"},    {wxEVT_ENTER_WINDOW, "enter"}, {wxEVT_LEAVE_WINDOW, "leave"},
        {wxEVT_MOUSEWHEEL, "wheel"}, {wxEVT_SET_FOCUS, "setfocus"}, {wxEVT_KILL_FOCUS, "killfocus"},
        {wxEVT_KEY_DOWN, "keydown"}, {wxEVT_KEY_UP, "keyup"},       {wxEVT_CHAR, "char"}};
    for (const auto& [t, name] : names)
    {
        if (t == type)
            return name;
    }
    return "other";
}

std::vector<std::string> EventLog::names() const
{
    std::vector<std::string> out;
    for (const Received& r : m_entries)
        out.push_back(r.who + ":" + typeName(r.type));
    return out;
}

std::vector<std::string> EventLog::of(const std::string& who) const
{
    std::vector<std::string> out;
    for (const Received& r : m_entries)
    {
        if (r.who == who)
            out.push_back(typeName(r.type));
    }
    return out;
}

TestWidget::TestWidget(BitmapCanvasParentBase* host, const std::string& name, const wxPoint& pos,
                       const wxSize& size, EventLog* log, int id, int zindex)
    : BitmapCanvasWidgetBase(host, id, pos, size, zindex, 0), m_name(name), m_log(log)
{
    bindRecorders();
    // In a constructor this virtual call runs TestWidget's own version, even for a derived class;
    // an override such as CanvasWidget's runs only when called later.
    DrawWidget();
}

// Binds no recorders and has no log, so a widget made this way records nothing.
TestWidget::TestWidget(BitmapCanvasParentBase* host, const std::string& name, wxVariantIntHash& props)
    : BitmapCanvasWidgetBase(host, props), m_name(name), m_log(nullptr)
{
    DrawWidget();
}

void TestWidget::bindRecorders()
{
    // The tag pairs each run-time type with its event class, which Bind needs to check the
    // handler's argument.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_MOTION,
                             wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(wxEventTypeTag<wxMouseEvent>(type), [this](wxMouseEvent& e) { record(e); });
    for (wxEventType type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        Bind(wxEventTypeTag<wxFocusEvent>(type), [this](wxFocusEvent& e) { record(e); });
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP, wxEVT_CHAR})
        Bind(wxEventTypeTag<wxKeyEvent>(type), [this](wxKeyEvent& e) { record(e); });
}

void TestWidget::record(wxEvent& event)
{
    if (m_log)
    {
        Received r{m_name, event.GetEventType()};
        r.id = event.GetId();
        if (auto* m = dynamic_cast<wxMouseEvent*>(&event))
        {
            r.x = m->GetX();
            r.y = m->GetY();
            r.tag = m->GetLinesPerAction();
        }
        m_log->add(r);
    }
    // Skipping lets the search for handlers go on, so recording does not swallow the event.
    event.Skip();
}

void TestWidget::DrawWidget()
{
    ++draws;
    const wxSize size = GetSize().Ceil();
    // An empty size still counts as a draw but passes on no image.
    if (size.x <= 0 || size.y <= 0)
    {
        renderImage(nullptr);
        return;
    }
    const wxColour colour = GetPropColor(TW_COLOUR, *wxRED);
    auto* image = new wxImage(size);
    image->SetRGB(wxRect(size), colour.Red(), colour.Green(), colour.Blue());
    image->InitAlpha();
    // InitAlpha must come first, since there is no alpha buffer before it. memset writes one byte
    // per pixel: a 5 x 3 widget fills 15.
    memset(image->GetAlpha(), int(GetPropLong(TW_ALPHA, 255)), size_t(size.x) * size.y);
    renderImage(image);
}

// Leaves draws unchanged. Values {0, 128, 255} give a black image 3 pixels wide and 1 high.
void TestWidget::renderAlphaRow(const std::vector<unsigned char>& alpha)
{
    auto* image = new wxImage(int(alpha.size()), 1);
    image->InitAlpha();
    std::copy(alpha.begin(), alpha.end(), image->GetAlpha());
    renderImage(image);
}

wxBEGIN_EVENT_TABLE(RecordingPanel, bcParentPanel)
    EVT_MOUSE_EVENTS(RecordingPanel::OnMouse)
    EVT_SET_FOCUS(RecordingPanel::OnFocus)
    EVT_KILL_FOCUS(RecordingPanel::OnFocus)
    EVT_KEY_DOWN(RecordingPanel::OnKey)
    EVT_KEY_UP(RecordingPanel::OnKey)
    EVT_CHAR(RecordingPanel::OnKey)
wxEND_EVENT_TABLE()

RecordingPanel::RecordingPanel(wxWindow* parent, EventLog* log) : bcParentPanel(parent), m_log(log) {}

void RecordingPanel::Refresh(bool eraseBackground, const wxRect* rect)
{
    refreshed.push_back(rect ? *rect : wxRect());
    bcParentPanel::Refresh(eraseBackground, rect);
}

size_t RecordingPanel::liveDynamicHandlers() const
{
    // The table is null until something is first bound.
    if (!m_dynamicEvents)
        return 0;
    size_t count = 0;
    // Unbinding can leave a null slot behind, so the table's size would count too many: three
    // bound and one unbound gives 2.
    for (const wxDynamicEventTableEntry* entry : *m_dynamicEvents)
        count += entry != nullptr;
    return count;
}

// Handlers bound dynamically run before the event table, so this logs only what they skipped. It
// does not skip, which ends the search here. m_log must not be null.
void RecordingPanel::OnMouse(wxMouseEvent& event)
{
    Received r{"host",       event.GetEventType(), event.GetX(),
               event.GetY(), event.GetId(),        event.GetLinesPerAction()};
    m_log->add(r);
}

void RecordingPanel::OnFocus(wxFocusEvent& event)
{
    m_log->add(Received{"host", event.GetEventType(), 0, 0, event.GetId()});
}

void RecordingPanel::OnKey(wxKeyEvent& event)
{
    m_log->add(Received{"host", event.GetEventType(), 0, 0, event.GetId()});
}

HostFixture::HostFixture()
{
    frame = new wxFrame(nullptr, wxID_ANY, "canvas host", wxDefaultPosition, wxSize(400, 300));
    panel = new RecordingPanel(frame, &log);
    panel->SetSize(0, 0, 400, 300);
    // Events and repaints caused by the setup are flushed, then erased, so a test starts with
    // empty records.
    pump();
    log.clear();
    panel->refreshed.clear();
}

HostFixture::~HostFixture()
{
    // The frame goes while log still exists, as members are destroyed after this body; events sent
    // during teardown can still be logged.
    frame->Destroy();
    // A destroyed frame is deleted at idle time.
    wxTheApp->ProcessIdle();
}

void HostFixture::pump()
{
    // Every queued event is handled in this one pass; handlers here queue nothing new.
    wxTheApp->ProcessPendingEvents();
    // Handles whatever is still queued after the first pass.
    wxTheApp->ProcessPendingEvents();
}

wxMouseEvent mouse(wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    return event;
}

} // namespace canvastest
