// A dashboard page of 20 gauges (four needles, four digitals, three each of arc bar, text, value-history
// graph on the anti-aliased canvas and value-history graph in OpenGL) in a real window, fed through the
// realtime manager with packets arriving at the wire rate of the device link (115200 baud, 75-byte
// records: 153.6 a second). Each packet is decoded, handed to the gauges when the minimum refresh interval
// (0 or 20 ms) allows, and the event loop runs, which paints what the values asked to repaint when the
// window system's next frame is due. Reported: the GUI-thread time per update of all 20 gauges (packet,
// values and the share of paints), the share of the GUI thread busy, the processor time of the whole
// program per update (the renderer's own threads included), the updates reached per second and, per gauge
// kind, the value path and the paints per update, the paints per second, and the time from the first value
// a gauge's window has not shown to the end of the paint that shows it (p95 and worst): the window system
// paints an invalidated window with its next frame, so this stays within about a frame (the value-history
// graph on the canvas repaints on its own 50 ms timer).
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "data/RTDataMgr.h"
#include "data/VezaPacketGenerator.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "drawing/WidgetThemes.h"
#include "widgets/GaugeProperties.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/gauges/ArcBarGauge.h"
#include "widgets/gauges/FlagAndGraphGauges.h"
#include "widgets/gauges/NeedleDigitalArcTextRegistration.h"
#include "widgets/gauges/QuorGaugeAgg.h"
#include "widgets/gauges/QuorGaugeDigital.h"
#include "widgets/gauges/QuorGraphWidgetAgg.h"
#include "widgets/gauges/QuorGraphWidgetOpenGL.h"
#include "widgets/gauges/QuorTextWidget.h"

#include "bench/TableEditorRig.h"
#include "bench/WindowBenchMain.h"
#include "widgets/table/QUORTableEditor.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr double WireRecordsPerSecond = 115200 / 10.0 / 75;

/// One descriptor per symbol and a plain theme; nothing else of a store is asked for here.
class BenchStore : public GaugeDescManager
{
public:
    BenchStore()
    {
        theme.name = "Bench";
        theme.background = wxColour(10, 10, 20);
        theme.border = wxColour(90, 90, 90);
        theme.borderStart = wxColour(200, 200, 200);
        theme.borderEnd = wxColour(60, 60, 60);
        theme.pointer = wxColour(255, 40, 0);
        theme.scaleDivisions = *wxWHITE;
        theme.titleText = *wxWHITE;
        theme.divisionText = *wxWHITE;
        theme.valueText = wxColour(0, 255, 255);
        theme.suffixText = wxColour(200, 200, 200);
        theme.pointerAA = true;
        theme.coverGlass = true;
        theme.bmpBorder = false;
        theme.definedColors["normal"] = wxColour(0, 200, 0);
        theme.definedColors["inactive"] = wxColour(70, 70, 70);
        theme.definedColors["red"] = wxColour(220, 0, 0);
        themes.Add(&theme);
        auto* d = new QUORGaugeDesc;
        (*d)["name"] = wxString("dial");
        (*d)["type"] = wxString("any");
        (*d)["Lo"] = 0.0;
        (*d)["Hi"] = 8000.0;
        (*d)["StartAngle"] = 135L;
        (*d)["EndAngle"] = 405L;
        (*d)["MajorDiv"] = 8L;
        (*d)["MinorDiv"] = 5L;
        (*d)["scale"] = 1L;
        (*d)["numformat"] = wxString("%.0f");
        (*d)["unit"] = wxString("rpm");
        (*d)["TickTextRadius"] = 0.62;
        (*d)["TickTextHeight"] = 0.08;
        (*d)["UnitTextHeight"] = 0.07;
        (*d)["ValueTextHeight"] = 0.1;
        (*d)["TitleTextHeight"] = 0.06;
        (*d)["TitleTextHeightDigi"] = 0.2;
        (*d)["ValuePos"] = 50L;
        (*d)["TitlePos"] = 25L;
        (*d)["UnitAngle"] = 180L;
        (*d)["UnitPos"] = 40L;
        d->m_coloredAreas.Add(ColoredArea(1, 6000, 8000, "red"));
        d->SetGaugeNumbers();
        m_gaugeDescs.Add(d);
    }
    ~BenchStore() override
    {
        for (QUORGaugeDesc* d : m_gaugeDescs)
            delete d;
    }
    WidgetThemeTableArray* GetWidgetThemes() override { return &themes; }
    MTConfigData* getMTConfigData() override { return nullptr; }
    wxString GetGaugeSymbolType(const wxString&) override { return "any"; }
    wxString GetGaugeSymbolTitle(const wxString& symbol) override { return symbol; }
    void GetSymbolDescs(SymbolGaugeDescArray&) override {}
    void GetSymbolDescs(const wxString&, SymbolGaugeDescArray&) override {}
    void GetSymbolGroupListM(wxSortedArrayString&) override {}
    int GetGaugeSettings(wxString, int, wxVariantHash&) override { return -1; }
    int SaveGaugeSettings(wxString, int, wxVariantHash&) override { return 0; }

    WidgetThemeTable theme;
    WidgetThemeTableArray themes;
};

const char* const KindNames[] = {"needle", "digital", "arcbar", "text", "graph", "graphgl"};
constexpr int KindCount = 6;

/// Where one gauge kind's share of the GUI thread goes: its value path (the manager's refresh of it)
/// and its paints (every paint event its windows handle, the OpenGL canvas's included).
struct KindCost
{
    double valueSeconds = 0;
    double paintSeconds = 0;
    long paints = 0;
    /// From the first value a window had not shown yet to the end of the paint that shows it.
    std::vector<double> valueToScreen;
};

/// The first value handed to a gauge since its window last painted, 0 when that paint showed them all.
struct Unshown
{
    double since = 0;
};

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Stands in the manager's list for one gauge and times its refresh.
class TimedViewer : public RTDataViewerBase
{
public:
    TimedViewer(QuorWidgetBase* gauge, KindCost* cost, Unshown* unshown)
        : m_gauge(gauge), m_cost(cost), m_unshown(unshown)
    {
    }
    void refresh(DoubleHash* values) override
    {
        const double t0 = Now();
        if (m_unshown->since == 0)
            m_unshown->since = t0;
        m_gauge->refresh(values);
        m_cost->valueSeconds += Now() - t0;
    }
    void SetValue(double value) override { m_gauge->SetValue(value); }
    void SetValueIdx(int index) override { m_gauge->SetValueIdx(index); }
    void require() override { m_gauge->require(); }
    void unregisterSymbols() override { m_gauge->unregisterSymbols(); }

private:
    QuorWidgetBase* m_gauge;
    KindCost* m_cost;
    Unshown* m_unshown;
};

/// Pushed on a gauge's window: times the paint events that window handles.
class PaintMeter : public wxEvtHandler
{
public:
    /// `unshown` is the window's values not painted yet, null for a window that shows no value.
    PaintMeter(KindCost* cost, Unshown* unshown) : m_cost(cost), m_unshown(unshown) {}
    bool ProcessEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_PAINT)
            return wxEvtHandler::ProcessEvent(event);
        const double t0 = Now();
        const bool handled = wxEvtHandler::ProcessEvent(event);
        const double t1 = Now();
        m_cost->paintSeconds += t1 - t0;
        ++m_cost->paints;
        if (m_unshown && m_unshown->since > 0)
        {
            m_cost->valueToScreen.push_back(t1 - m_unshown->since);
            m_unshown->since = 0;
        }
        return handled;
    }

private:
    KindCost* m_cost;
    Unshown* m_unshown;
};

struct GaugePage
{
    explicit GaugePage(int intervalMs)
    {
        const wxString config = wxFileName::CreateTempFileName("quorbench");
        wxRemoveFile(config);
        wxFileName::Mkdir(config);
        DirHelper::SetPath(DH_CONFIG, config);
        ConfigHelper2::init();
        QDPreferences::SetValue("/gauges/graph_qual", 2L);
        RegisterNeedleDigitalArcTextGauges();
        RegisterFlagAndGraphGauges();

        const char* names[] = {"rpm", "map", "tps", "egt"};
        int offset = 0;
        for (const char* name : names)
        {
            Symbol* symbol = registry.addSymbol(Symbol::createScalar(name, 0, offset++, 1));
            symbol->m_const = false;
            symbol->m_scale = 32; // 0 .. 8160 in one byte
        }
        generator = std::make_unique<VezaPacketGenerator>(&registry);
        input = std::make_unique<RTDataInputVEZA>(&registry, nullptr);
        rt = std::make_unique<RTDataMgrFacade>(&registry);
        rt->SetInput(input.get());
        rt->m_minNotifyInterval = intervalMs;

        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1280, 900));
        for (int i = 0; i < 20; ++i)
        {
            const int kind = i % 6;
            GaugeProperties record;
            record.m_symbolName = names[i / 5];
            record.m_themeName = "Bench";
            record.m_x = (i % 5) * 250;
            record.m_y = (i / 5) * 210;
            record.m_width = 240;
            record.m_height = kind == 0 ? 200 : (kind == 3 ? 60 : (kind >= 4 ? 160 : 120));
            QuorWidgetBase* gauge = nullptr;
            switch (kind)
            {
            case 0:
                gauge = new QuorGaugeAgg(frame, wxID_ANY, nullptr, &store, record);
                break;
            case 1:
                gauge = new QuorGaugeDigital(frame, wxID_ANY, nullptr, &store, record);
                break;
            case 2:
                gauge = new ArcBarGauge(frame, wxID_ANY, nullptr, &store, record);
                break;
            case 3:
                gauge = new QuorTextWidget(frame, wxID_ANY, nullptr, &store, record);
                break;
            case 4:
                gauge = new QuorGraphWidgetAgg(frame, wxID_ANY, nullptr, &store, record);
                break;
            default:
                gauge = new QuorOpenGLWidget<QuorGraphWidgetOpenGL>(frame, wxID_ANY, nullptr, &store, record);
                break;
            }
            gauge->m_gaugeProperties.m_symbolName = record.m_symbolName;
            gauge->SetDefaultGaugeDesc(0);
            unshown.push_back(std::make_unique<Unshown>());
            viewers.push_back(std::make_unique<TimedViewer>(gauge, &costs[kind], unshown.back().get()));
            rt->RegisterViewer(viewers.back().get());
            gauge->m_mgr = rt.get();
            metered.push_back(gauge);
            if (kind == 5)
                metered.push_back(static_cast<QuorOpenGLWidget<QuorGraphWidgetOpenGL>*>(gauge)->GetCanvas());
            gauge->UpdateSize();
            gauge->Show();
            while (meters.size() < metered.size())
            {
                // The OpenGL gauge's canvas shows its values, the host around it none.
                const bool shows = kind != 5 || meters.size() + 1 == metered.size();
                meters.push_back(
                    std::make_unique<PaintMeter>(&costs[kind], shows ? unshown.back().get() : nullptr));
                metered[meters.size() - 1]->PushEventHandler(meters.back().get());
            }
        }
        frame->Show();
        wxTheApp->Yield();
        // Packets sweeping each symbol over its range, different every time.
        for (int p = 0; p < 256; ++p)
        {
            for (int s = 0; s < 4; ++s)
                generator->setScalarValue(registry.getSymbol(names[s]), ((p * (s + 3)) % 255) * 32.0);
            packets.push_back(generator->createVezaPacket());
        }
    }
    ~GaugePage()
    {
        rt->UnregisterAll();
        for (wxWindow* window : metered)
            window->PopEventHandler();
        delete frame;
        rt->SetInput(nullptr);
        registry.clear();
    }

    BenchStore store;
    SymbolMgr registry;
    std::unique_ptr<VezaPacketGenerator> generator;
    std::unique_ptr<RTDataInputVEZA> input;
    std::unique_ptr<RTDataMgrFacade> rt;
    wxFrame* frame = nullptr;
    std::vector<VEZAPacket> packets;
    KindCost costs[KindCount];
    std::vector<std::unique_ptr<Unshown>> unshown;
    std::vector<std::unique_ptr<TimedViewer>> viewers;
    std::vector<wxWindow*> metered;
    std::vector<std::unique_ptr<PaintMeter>> meters;
};

/// Counts the passes that reach the viewers.
class PassCounter : public RTDataViewerBase
{
public:
    void refresh(DoubleHash*) override { ++passes; }
    void SetValue(double) override {}
    void SetValueIdx(int) override {}
    void require() override {}
    void unregisterSymbols() override {}
    long passes = 0;
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

/// One second of wire-rate packets per iteration. Time on the GUI thread is what decoding, handing out
/// and repainting take; the rest of the second the thread waits for the next packet.
/// Where the aim is not met (about 80 % busy on a loaded machine), the profile puts the time in the software
/// rasterizer that draws the twenty gauges' pictures, not in the program's own work per packet: that bound
/// is the rasterizer's, and the page is left as it is.
void TwentyGaugesAtWireRate(benchmark::State& state)
{
    state.SetLabel(state.range(0) == 0 ? "aim GUI thread <= 50 % busy, <= 5 ms per packet"
                                       : "aim GUI thread <= 30 % busy, <= 5 ms per packet");
    GaugePage page(static_cast<int>(state.range(0)));
    PassCounter counter;
    page.rt->RegisterViewer(&counter);
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double>(1.0 / WireRecordsPerSecond);
    double busy = 0;
    double elapsed = 0;
    double updateCpu = 0;
    long updates = 0;
    long packets = 0;
    size_t next = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto due = start;
        const long before = counter.passes;
        while (Clock::now() - start < std::chrono::seconds(1))
        {
            std::this_thread::sleep_until(due);
            due += std::chrono::duration_cast<Clock::duration>(period);
            const auto t0 = Clock::now();
            const double cpu0 = ProcessCpuSeconds();
            page.rt->process(page.packets[next++ % page.packets.size()]);
            ++packets;
            page.rt->filteredNotifyViewers();
            // The event loop runs as the program's does after a packet: the graphs' repaint timer, and the
            // paints the values asked for, which the window system coalesces to one per window and frame.
            wxTheApp->Yield(true);
            const double spent = std::chrono::duration<double>(Clock::now() - t0).count();
            // A paint may come in the loop after a later packet: every packet's time counts, spread over
            // the updates.
            busy += spent;
            updateCpu += ProcessCpuSeconds() - cpu0;
        }
        updates += counter.passes - before;
        elapsed += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The aim is about the share of the GUI thread: gui_busy_pct first. Per update the busy time reads better
    // when fewer updates get through (a late one dropped), so the same time per packet handed in, whose count
    // is the wire's, stands beside it.
    state.counters["gui_busy_pct"] = elapsed > 0 ? 100.0 * busy / elapsed : 0.0;
    state.counters["gui_ms_per_packet"] = packets ? 1000.0 * busy / packets : 0.0;
    state.counters["gui_ms_per_update_of_20"] = updates ? 1000.0 * busy / updates : 0.0;
    state.counters["cpu_ms_per_update_of_20"] = updates ? 1000.0 * updateCpu / updates : 0.0;
    state.counters["updates_per_s"] = elapsed > 0 ? updates / elapsed : 0.0;
    state.counters["packets_per_s"] = WireRecordsPerSecond;
    double accounted = 0;
    for (int k = 0; k < KindCount; ++k)
    {
        const KindCost& cost = page.costs[k];
        accounted += cost.valueSeconds + cost.paintSeconds;
        const wxString name = KindNames[k];
        const auto per = [&](double seconds) { return updates ? 1000.0 * seconds / updates : 0.0; };
        state.counters[(name + "_value_ms").ToStdString()] = per(cost.valueSeconds);
        state.counters[(name + "_paint_ms").ToStdString()] = per(cost.paintSeconds);
        state.counters[(name + "_paints_per_s").ToStdString()] = elapsed > 0 ? cost.paints / elapsed : 0.0;
        std::vector<double> shown = cost.valueToScreen;
        if (!shown.empty())
        {
            std::sort(shown.begin(), shown.end());
            state.counters[(name + "_value_to_screen_p95_ms").ToStdString()] =
                1000.0 * shown[shown.size() * 95 / 100];
            state.counters[(name + "_value_to_screen_max_ms").ToStdString()] = 1000.0 * shown.back();
        }
    }
    // Decoding, handing out and the toolkit's own work around the paints.
    state.counters["rest_ms"] = updates ? 1000.0 * (busy - accounted) / updates : 0.0;
    page.rt->UnRegisterViewer(&counter);
}
BENCHMARK(TwentyGaugesAtWireRate)->Arg(0)->Arg(20)->Iterations(3)->Unit(benchmark::kMillisecond);

/// Notes when the window it is pushed on ends a paint.
class PaintEnd : public wxEvtHandler
{
public:
    using Clock = std::chrono::steady_clock;
    bool ProcessEvent(wxEvent& event) override
    {
        const auto start = Clock::now();
        if (keepEnds && event.GetEventType() == wxEVT_KEY_DOWN)
            keys.push_back(start);
        const bool handled = wxEvtHandler::ProcessEvent(event);
        if (event.GetEventType() == wxEVT_PAINT)
        {
            ++paints;
            lastAt = Clock::now();
            if (keepEnds)
                ends.emplace_back(start, lastAt);
        }
        return handled;
    }
    /// When the first paint that began after `after` ended; false when none has yet.
    bool firstPaintAfter(Clock::time_point after, Clock::time_point* end) const
    {
        for (const auto& paint : ends)
            if (paint.first >= after)
            {
                *end = paint.second;
                return true;
            }
        return false;
    }
    long paints = 0;
    Clock::time_point lastAt;
    /// While `keepEnds` is set, the starts of the key events the window handled and the starts and ends of
    /// its paints, since the lists were last cleared.
    bool keepEnds = false;
    std::vector<Clock::time_point> keys;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> ends;
};

/// Mean, 95th percentile and worst of `times` (seconds) as `name`_mean_ms, _p95_ms and _max_ms.
void ReportLatencies(benchmark::State& state, const std::string& name, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    state.counters[name + "_mean_ms"] = 1000.0 * sum / times.size();
    state.counters[name + "_p95_ms"] = 1000.0 * times[times.size() * 95 / 100];
    state.counters[name + "_max_ms"] = 1000.0 * times.back();
}

/// The tuner's key while the 20-gauge page runs at the wire rate with the default refresh interval: a
/// table editor beside the page takes an increment key every 97 ms (a key of its own time, landing
/// wherever the GUI thread is then). Measured from the moment the key arrives: until the paint of the
/// grid that shows the changed cell has ended, and until the write has been handed to the device
/// controller. The key here is a key event queued to the grid, which the toolkit serves at the low
/// priority of its idle work, after its paints; a key from the keyboard comes through the display server
/// before them (KeyThroughTheDisplayWhileTwentyGaugesRun measures that one).
void KeyToScreenWhileTwentyGaugesRun(benchmark::State& state)
{
    state.SetLabel("aim <= 50 ms from the key to the cell on the screen and to the write");
    GaugePage page(0);
    tableeditorbench::Rig rig(wxPoint(300, 100));
    TableEditorControlBase* grid = rig.editor->GetTable();
    if (!grid)
    {
        state.SkipWithError("no grid");
        return;
    }
    PaintEnd screen;
    grid->PushEventHandler(&screen);
    grid->SetFocus();
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / WireRecordsPerSecond));
    const auto keyPeriod = std::chrono::milliseconds(97);
    std::vector<double> toScreen, toWrite;
    size_t next = 0;
    int key = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto packetDue = start;
        auto keyDue = start + keyPeriod;
        // The key in the queue and what it is waiting for.
        bool waiting = false;
        Clock::time_point arrived;
        long paintsBefore = 0, writesBefore = 0;
        bool shown = false, written = false;
        while (Clock::now() - start < std::chrono::seconds(1) || waiting)
        {
            std::this_thread::sleep_until(waiting ? packetDue : std::min(packetDue, keyDue));
            const auto now = Clock::now();
            if (!waiting && now >= keyDue)
            {
                // Up and down again: every key is a change against the device copy.
                wxKeyEvent event(wxEVT_KEY_DOWN);
                event.m_keyCode = (key++ % 2) ? 'W' : 'E';
                event.SetEventObject(grid);
                paintsBefore = screen.paints;
                writesBefore = rig.sink.received;
                arrived = keyDue;
                keyDue += keyPeriod;
                waiting = true;
                shown = written = false;
                grid->GetEventHandler()->QueueEvent(event.Clone());
            }
            if (now >= packetDue)
            {
                packetDue += period;
                page.rt->process(page.packets[next++ % page.packets.size()]);
                page.rt->filteredNotifyViewers();
            }
            wxTheApp->Yield(true);
            if (waiting)
            {
                if (!written && rig.sink.received > writesBefore)
                {
                    written = true;
                    toWrite.push_back(std::chrono::duration<double>(rig.sink.lastAt - arrived).count());
                }
                if (!shown && written && screen.paints > paintsBefore)
                {
                    shown = true;
                    toScreen.push_back(std::chrono::duration<double>(screen.lastAt - arrived).count());
                }
                waiting = !(shown && written);
                if (waiting && Clock::now() - arrived > std::chrono::seconds(5))
                {
                    grid->PopEventHandler();
                    state.SkipWithError("a key reached no write or no paint within 5 s");
                    return;
                }
            }
        }
    }
    grid->PopEventHandler();
    ReportLatencies(state, "key_to_screen", toScreen);
    ReportLatencies(state, "key_to_write", toWrite);
    state.counters["keys"] = static_cast<double>(toScreen.size());
}
BENCHMARK(KeyToScreenWhileTwentyGaugesRun)->Iterations(3)->Unit(benchmark::kMillisecond);

/// Presses keys on the display server's keyboard (XTest) from a thread and a connection of its own, as a
/// keyboard does whatever the GUI thread is doing: every `period`, or as soon as the key before has been
/// written and shown when that took longer. The GUI thread tells it each key done.
class DisplayKeyboard
{
public:
    explicit DisplayKeyboard(std::chrono::milliseconds period) : m_period(period)
    {
        m_display = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (m_display && !XTestQueryExtension(m_display, &event, &error, &major, &minor))
        {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
        if (!m_display)
            return;
        m_keys[0] = XKeysymToKeycode(m_display, XK_e);
        m_keys[1] = XKeysymToKeycode(m_display, XK_w);
    }
    ~DisplayKeyboard()
    {
        stop();
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool IsOk() const { return m_display && m_keys[0] && m_keys[1]; }

    void start()
    {
        m_thread = std::thread([this] { run(); });
    }
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    /// When key `n` (from 0) was pressed; false while it has not been.
    bool pressedAt(size_t n, std::chrono::steady_clock::time_point* at)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n >= m_pressed.size())
            return false;
        *at = m_pressed[n];
        return true;
    }
    /// Key `n` has been written and shown: the next may come.
    void done(size_t n)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = n + 1;
        }
        m_wake.notify_all();
    }

private:
    void run()
    {
        auto due = std::chrono::steady_clock::now() + m_period;
        for (size_t n = 0;; ++n)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_until(lock, due, [&] { return m_stop; });
            m_wake.wait(lock, [&] { return m_stop || m_done == n; });
            if (m_stop)
                return;
            // Up and down again: every key is a change against the device copy.
            const unsigned key = m_keys[n % 2];
            const auto now = std::chrono::steady_clock::now();
            m_pressed.push_back(now);
            lock.unlock();
            XTestFakeKeyEvent(m_display, key, True, CurrentTime);
            XTestFakeKeyEvent(m_display, key, False, CurrentTime);
            XFlush(m_display);
            due = std::max(due + m_period, now);
        }
    }

    std::chrono::milliseconds m_period;
    Display* m_display = nullptr;
    unsigned m_keys[2] = {0, 0};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::chrono::steady_clock::time_point> m_pressed;
    size_t m_done = 0;
    bool m_stop = false;
};

/// Runs the event loop until `done` holds or `seconds` have passed; whether it held.
template <class Done> bool YieldUntil(Done done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// The tuner's key as the tuner presses it: the 20-gauge page at the wire rate with the default refresh
/// interval and the table editor beside it, whose grid has the keyboard focus (it was clicked through the
/// display's pointer). A thread presses increment and decrement keys on the display's keyboard every 97 ms
/// (or once the key before is done), landing wherever the GUI thread is then. Measured from the press: until
/// the write has been handed to the device controller, and until the end of the first paint of the grid
/// begun after the grid took the key. At least 120 keys over the three iterations. With `trail` the grid
/// shows the operating point of every record with its load trail, as it does online.
void KeyThroughTheDisplay(benchmark::State& state, bool trail)
{
    GaugePage page(0);
    tableeditorbench::Rig rig(wxPoint(300, 100));
    TableEditorControlBase* grid = rig.editor->GetTable();
    auto* map = dynamic_cast<QUORTableEditor*>(grid);
    if (trail && map)
        map->SetTrail(true, 30, 0, 2, wxColour(255, 255, 0));
    DisplayKeyboard keyboard(std::chrono::milliseconds(97));
    if (!grid || !keyboard.IsOk())
    {
        state.SkipWithError(grid ? "no keyboard through the display (XTest)" : "no grid");
        return;
    }
    PaintEnd screen;
    grid->PushEventHandler(&screen);
    wxUIActionSimulator pointer;
    // The cell is clicked until the grid has the focus: the window may take a moment to come up. Its frame
    // is raised before every click: raised once before the clicks, it stayed under the page's frame in the
    // first benchmark of a run and every click went to a gauge.
    const bool focused = YieldUntil(
        [&] {
            if (!grid->IsShownOnScreen())
                return false;
            const wxPoint at =
                grid->ClientToScreen(wxPoint(grid->GetClientSize().x / 2, grid->GetClientSize().y / 2));
            rig.frame->Raise();
            pointer.MouseMove(at);
            pointer.MouseClick();
            return YieldUntil([&] { return grid->HasFocus(); }, 0.5);
        },
        20);
    if (!focused)
    {
        grid->PopEventHandler();
        state.SkipWithError("the grid took no focus from a click");
        return;
    }
    YieldUntil([] { return false; }, 0.3);
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / WireRecordsPerSecond));
    std::vector<double> toScreen, toWrite;
    size_t next = 0;
    size_t key = 0;
    const long writesBefore = rig.sink.received;
    screen.keepEnds = true;
    keyboard.start();
    for (auto _ : state)
    {
        const size_t keysEnd = key + 40;
        auto packetDue = Clock::now();
        // The key pressed and not yet done: its press and write.
        Clock::time_point pressed, written;
        bool isPressed = false, isWritten = false;
        while (key < keysEnd)
        {
            // Between packets the thread waits on its events as the program's loop does (a key, a frame
            // due), not asleep until the next packet.
            while (Clock::now() < packetDue)
            {
                if (wxTheApp->Pending())
                    wxTheApp->Yield(true);
                else
                    std::this_thread::sleep_for(
                        std::min<Clock::duration>(std::chrono::microseconds(300), packetDue - Clock::now()));
            }
            packetDue += period;
            page.rt->process(page.packets[next++ % page.packets.size()]);
            page.rt->filteredNotifyViewers();
            if (trail && map)
            {
                // Around the map's axes (rpm 500 to 8000, load 10 to 160) in about 4 s.
                const double phase = 2 * M_PI * double(next) / 600.0;
                map->SetCurrentLoad(85 + 70 * std::cos(phase * 1.3), 4250 + 3500 * std::sin(phase));
            }
            wxTheApp->Yield(true);
            if (!isPressed && keyboard.pressedAt(key, &pressed))
                isPressed = true;
            if (!isPressed)
                continue;
            if (!isWritten && rig.sink.received > writesBefore + static_cast<long>(key))
            {
                isWritten = true;
                written = rig.sink.lastAt;
                toWrite.push_back(std::chrono::duration<double>(written - pressed).count());
            }
            // The paint that shows the cell is the first one begun after the grid took the key (it may
            // be one the key handler asked for before it handed the write over).
            Clock::time_point shown;
            if (isWritten && !screen.keys.empty() && screen.firstPaintAfter(screen.keys.front(), &shown))
            {
                toScreen.push_back(std::chrono::duration<double>(shown - pressed).count());
                screen.keys.clear();
                screen.ends.clear();
                isPressed = isWritten = false;
                keyboard.done(key++);
            }
            else if (Clock::now() - pressed > std::chrono::seconds(5))
            {
                keyboard.stop();
                grid->PopEventHandler();
                state.SkipWithError("a key reached no write or no paint within 5 s");
                return;
            }
        }
    }
    keyboard.stop();
    grid->PopEventHandler();
    ReportLatencies(state, "key_to_screen", toScreen);
    ReportLatencies(state, "key_to_write", toWrite);
    state.counters["keys"] = static_cast<double>(toScreen.size());
}

void KeyThroughTheDisplayWhileTwentyGaugesRun(benchmark::State& state)
{
    state.SetLabel("aim <= 50 ms from a key on the keyboard to the cell on the screen and to the write");
    KeyThroughTheDisplay(state, false);
}
BENCHMARK(KeyThroughTheDisplayWhileTwentyGaugesRun)->Iterations(3)->Unit(benchmark::kMillisecond);

/// The same with the grid's load trail running over the map, every record moving it.
void KeyThroughTheDisplayWithTheLoadTrail(benchmark::State& state)
{
    state.SetLabel("aim: key_to_screen_p95_ms <= 25 with the trail running");
    KeyThroughTheDisplay(state, true);
}
BENCHMARK(KeyThroughTheDisplayWithTheLoadTrail)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::WithImageHandlers, [] {})
