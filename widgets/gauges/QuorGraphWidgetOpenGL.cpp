/*
 * Draws the value-history graph through OpenGL on a canvas laid over a host widget, which supplies
 * the descriptor, theme, symbol and stored settings. SetValue appends to the shared GraphHistory
 * and asks for a frame only when takeShownScene finds a visible difference; Render later draws
 * everything from that history. Option changes by hot key go through refreshHost instead and skip
 * that comparison. Mouse events are handed on to the host. m_initialised gates the work: it is set
 * at the end of a constructor that found a host and cleared by ReleaseHost, after which the host
 * pointer is null.
 */
#include "widgets/gauges/QuorGraphWidgetOpenGL.h"

#include "common/Logger.h"
#include "widgets/FontSizePanel.h"

#include <GL/gl.h>
#include <wx/numdlg.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <cmath>

namespace {
// Returns a reference, so the fallback is a static built once on first use. It serves both a null
// host and a host without a theme.
const WidgetThemeTable& themeOf(QuorGraphWidgetOpenGL::Host* host)
{
    static const WidgetThemeTable fallback = [] {
        WidgetThemeTable t;
        t.background = wxColour(0, 0, 0);
        t.scaleDivisions = wxColour(160, 160, 160);
        t.pointer = wxColour(255, 200, 0);
        t.titleText = wxColour(255, 255, 255);
        t.divisionText = wxColour(200, 200, 200);
        t.valueText = wxColour(255, 255, 255);
        return t;
    }();
    return host && host->GetTheme() ? *host->GetTheme() : fallback;
}
} // namespace

QuorGraphWidgetOpenGL::QuorGraphWidgetOpenGL(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                             long style)
    : OpenGLWidgetBase2D(parent, id, pos, size, style, "GLCanvas2D")
{
    GraphHistory::FillFontSizes(m_fontSizes);
    // Keys arrive both as CHAR_HOOK and as KEY_DOWN. A hook event that OnCharEvents handles
    // without Skip() produces no KEY_DOWN in wx, so one key press does not flip a toggle twice.
    Bind(wxEVT_KEY_DOWN, &QuorGraphWidgetOpenGL::OnCharEvents, this);
    Bind(wxEVT_CHAR_HOOK, &QuorGraphWidgetOpenGL::OnCharEvents, this);
    Bind(wxEVT_LEFT_DOWN, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_LEFT_UP, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_LEFT_DCLICK, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_MIDDLE_DOWN, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_MIDDLE_UP, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_MIDDLE_DCLICK, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_RIGHT_DOWN, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_RIGHT_UP, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_RIGHT_DCLICK, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_MOTION, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_ENTER_WINDOW, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_LEAVE_WINDOW, &QuorGraphWidgetOpenGL::OnMouseEvents, this);
    Bind(wxEVT_MOUSEWHEEL, &QuorGraphWidgetOpenGL::OnMouseEvents, this);

    // With a parent that is no Host the constructor stops here: no drawer, no hot keys, no
    // settings. The handlers bound above can still be called, which is why they test m_host or
    // m_initialised first.
    m_host = dynamic_cast<Host*>(parent);
    if (!m_host)
        return;
    LoadSettings();
    // This binding lives on the host, not on the canvas, so ReleaseHost has to undo it with the
    // same event, method and handler.
    m_host->Bind(wxEVT_KEY_DOWN, &QuorGraphWidgetOpenGL::OnCharEvents, this);
    m_drawer = std::make_unique<OpenGLDrawer>(this, themeOf(m_host).background);
    m_drawer->loadTTFFont("arial.ttf", 10, OpenGLDrawer::FONT_POLYGON);
    RegisterGraphHotKeys();
    m_hotKeys = std::make_unique<wxHotKeyManager>(wxString("QuorGraphWidgetAgg"));
    // The OpenGL graph's menu offers no descriptor choice.
    m_initialised = true;
}

QuorGraphWidgetOpenGL::~QuorGraphWidgetOpenGL()
{
    ReleaseHost();
}

// Detaches from the host; a second call, such as the destructor's after an explicit one, returns
// at the null pointer. Saving needs m_host and therefore comes before it is cleared. Settings are
// written only if construction was completed.
void QuorGraphWidgetOpenGL::ReleaseHost()
{
    if (!m_host)
        return;
    m_drawer.reset();
    m_host->Unbind(wxEVT_KEY_DOWN, &QuorGraphWidgetOpenGL::OnCharEvents, this);
    if (m_initialised)
    {
        SaveSettings();
        m_hotKeys.reset();
    }
    m_initialised = false;
    m_host = nullptr;
}

void QuorGraphWidgetOpenGL::LoadSettings()
{
    wxVariantHash settings;
    const int status = m_host->LoadSettingsBase(settings);
    m_history.ApplySettings(status, settings, m_fontSizes);
}

void QuorGraphWidgetOpenGL::SaveSettings()
{
    wxVariantHash settings = m_history.MakeSettings(m_fontSizes);
    m_host->SaveSettingsBase(settings);
}

// Repaints host and canvas without erasing the background. It is meant for changed options or
// size; SetValue refreshes the canvas alone.
void QuorGraphWidgetOpenGL::refreshHost()
{
    if (!m_initialised)
        return;
    m_host->Refresh(false);
    Refresh(false);
}

wxRegion QuorGraphWidgetOpenGL::GetShape()
{
    if (!m_initialised)
        return wxRegion();
    // A host of 200 × 100 gives a rectangle at (-1, -1) of 202 × 102 after inflating, and the
    // offset then moves its origin to (-2, -3).
    wxRect rect(wxPoint(0, 0), m_host->GetSize());
    rect.Inflate(1, 1);
    rect.Offset(-1, -2);
    return wxRegion(rect);
}

void QuorGraphWidgetOpenGL::UpdateSize()
{
    if (!m_initialised)
        return;
    // Clamping at 0 matters because a negative width cast to unsigned would become a huge one.
    m_history.historyLength = GraphHistory::CalcHistoryLen(static_cast<unsigned>(std::max(0, GetSize().x)),
                                                           m_history.historyLengthBase);
    refreshHost();
}

// The base class handles the new size first. Size events that come before construction is complete
// end at the check in UpdateSize.
void QuorGraphWidgetOpenGL::OnSize(wxSizeEvent& event)
{
    GLCanvas2D::OnSize(event);
    UpdateSize();
}

// Without a descriptor there is no range to clamp to, so the value becomes 0 and the history stays
// as it was. The host keeps the value as given, while the history gets it clamped: with a range of
// 0..100, 120 is shown as text but plotted at 100.
void QuorGraphWidgetOpenGL::SetValue(double value)
{
    if (!m_initialised)
        return;
    QUORGaugeDesc* desc = m_host->GetCurrentDesc();
    if (!desc)
    {
        m_host->m_value = 0;
        return;
    }
    // Values gathered under another descriptor belong to another range, so the trace starts anew.
    // Append below recomputes the extremes from what is left.
    if (desc->GetName() != m_history.lastDescName)
    {
        m_history.values.clear();
        m_history.lastDescName = desc->GetName();
    }
    m_host->m_value = value;
    m_history.Append(value, desc->GetMinValue(), desc->GetMaxValue());
    // A value that moves nothing a frame shows (the same trace, the same texts) costs no frame. The canvas
    // covers the whole host, so repainting the canvas alone shows the value; refreshing the host as well
    // made the window system paint the canvas once more for every value.
    if (!takeShownScene(desc))
        return;
    ++m_valueFrames;
    Refresh(false);
}

// Compares what a frame would show now with what was last recorded and returns true if they
// differ. It then records the new scene as shown, so the caller must follow a true result with a
// repaint. Example: with historyLength 100 and a constant value, the first 100 values each
// lengthen the trace and return true; the 101st leaves the same 100 points and, if the texts agree
// too, returns false.
bool QuorGraphWidgetOpenGL::takeShownScene(const QUORGaugeDesc* desc)
{
    const size_t n = m_history.values.size();
    const size_t shown = std::min<size_t>(n, m_history.historyLength);
    const wxString& symbol = m_host->m_gaugeProperties.m_symbolName;
    const bool known = !symbol.empty() && m_host->m_mgr && m_host->m_mgr->isExist(symbol);
    const wxString format = desc->GetGaugeNumberFormat();
    // The texts are compared as well as the trace because the current value is not clamped: 120
    // followed by 130 in a range of 0..100 plots the same point but reads differently. This choice
    // between number and dashes has to match the one in Render.
    wxString texts = known ? wxString::Format(format, m_host->m_value) : wxString("---");
    // The separators keep neighbouring numbers apart; without them "1" and "23" would equal "12"
    // and "3".
    texts << '|' << wxString::Format(format, m_history.historyMin) << '|'
          << wxString::Format(format, m_history.historyMax);
    // Fewer than two values draw no line, so such a scene does not count as unchanged. The size
    // test comes before std::equal, which reads as many history values as m_shownTrace holds.
    const bool same = n >= 2 && m_shownTraceDrawn && texts == m_shownTexts && m_shownTrace.size() == shown &&
                      std::equal(m_shownTrace.begin(), m_shownTrace.end(), m_history.values.end() - shown);
    if (same)
        return false;
    m_shownTexts = texts;
    m_shownTrace.assign(m_history.values.end() - shown, m_history.values.end());
    m_shownTraceDrawn = n >= 2;
    return true;
}

// Maps a value to a y coordinate, larger values higher up. The caller must have checked that there
// is a descriptor. With a height of 240, a margin of 20 and a range of 0..100 the scale is 2, so
// 100 lies at 20, 75 at 70 and 0 at 220.
double QuorGraphWidgetOpenGL::yOf(double v) const
{
    const QUORGaugeDesc* desc = m_host->GetCurrentDesc();
    const double max = desc->GetMaxValue(), min = desc->GetMinValue();
    const double plot = GetSize().y - 2 * m_history.plotMargin;
    // An empty range would put every point at infinity; the line then lies on the top frame line.
    const double scale = max > min ? plot / (max - min) : 0.0;
    return m_history.plotMargin + scale * (max - v);
}

// An element missing from the table leaves the drawer's size as it is, so Render reads the size
// back after each call rather than assuming it.
void QuorGraphWidgetOpenGL::setFontSize(const wxString& element)
{
    const auto it = m_fontSizes.find(element);
    if (it == m_fontSizes.end())
        return;
    long size = 10;
    it->second["value"].Convert(&size);
    if (m_drawer->getFontSize() != size)
        m_drawer->setFontSize(size);
}

// Paints in layers, later ones over earlier ones: background, frame and grid, marker, hint, trace,
// texts, help box, selection bitmap. Pen and font size are state of the drawer and carry over from
// step to step, so moving a block can change its colour or size.
void QuorGraphWidgetOpenGL::Render()
{
    if (!m_initialised || !m_drawer)
        return;
    QUORGaugeDesc* desc = m_host->GetCurrentDesc();
    if (!desc)
    {
        LOG_HERE("No gd");
        return;
    }
    const WidgetThemeTable& theme = themeOf(m_host);
    const wxSize size = GetSize();
    const wxSize client = GetClientSize();
    const int W = size.x, H = size.y, m = m_history.plotMargin;
    const double plot = H - 2 * m;
    const double max = desc->GetMaxValue(), min = desc->GetMinValue();
    const wxColourArr none;

    m_drawer->enableAA(true, OpenGLDrawer::AA_NICEST);
    m_drawer->setEraseColor(theme.background);
    m_drawer->eraseBackground();
    m_drawer->setPen(theme.scaleDivisions);
    m_drawer->setPenWidth(2);
    m_drawer->drawLine(0, m, W, m, none);
    m_drawer->drawLine(0, H - m, W, H - m, none);
    m_drawer->setPenWidth(0.5);
    if (m_history.showLines)
    {
        const long d = desc->GetMajorDivisions();
        for (long i = 1; i < d; ++i)
        {
            // Rounds to a whole pixel and draws half a pixel further, so that the thin line falls
            // on one pixel row. With a plot of 200, a margin of 20 and 3 divisions the first line
            // is at 87, drawn at 87.5. The loop leaves out both ends, where the frame lines
            // already are.
            const double y = std::floor(m + i * plot / d + 0.5);
            m_drawer->drawLine(0, y + 0.5, W, y + 0.5, none);
        }
    }
    if (m_history.showMarker)
    {
        m_drawer->setPen(*wxRED);
        m_drawer->setPenWidth(2);
        const double y = std::floor(yOf(m_history.markerValue) + 0.5);
        m_drawer->drawLine(0, y + 0.5, W, y + 0.5, none);
    }
    if (m_hotKeys)
    {
        const wxString hint = "Toggle help: " + m_hotKeys->GetHotKeyStringBySymbol("TOGGLE_HELP");
        m_drawer->setPen(theme.titleText);
        const double tw = m_drawer->getTTFTextSize(hint).GetWidth();
        m_drawer->drawTTFText(hint, client.x - tw - 5, 12, 0);
    }

    // Without pointerAA the colour's alpha is replaced by 255, which makes the trace opaque.
    const wxColour line =
        theme.pointerAA ? theme.pointer
                        : wxColour(theme.pointer.Red(), theme.pointer.Green(), theme.pointer.Blue(), 255);
    m_drawer->setPen(line);
    m_drawer->setPenWidth(2);
    const long n = static_cast<long>(m_history.values.size());
    const long L = static_cast<long>(m_history.historyLength);
    if (n >= 2)
    {
        // The step is a whole number of pixels and at least 1: a width of 300 with 100 samples
        // gives 3, and a width smaller than the sample count still gives 1. A length of 0 is
        // caught before the division.
        const double sw = std::max(1, L ? W / static_cast<int>(L) : 1);
        // The scale of yOf, read from the descriptor once for the whole trace.
        const double scale = max > min ? plot / (max - min) : 0.0;
        RealPointArray points;
        double x = W;
        // Runs from the newest value at the right edge back to the oldest shown. With 150 values
        // and a length of 100 it takes indices 149 down to 50; with 5 values it stops at 0.
        for (long i = n - 1; i >= std::max(n - L, 0L); --i)
        {
            points.Add(wxRealPoint(x, m_history.plotMargin + scale * (max - m_history.values[i])));
            x -= sw;
        }
        m_drawer->drawLine(points, false, none);
    }

    const wxString format = desc->GetGaugeNumberFormat();
    double fs = m_drawer->getFontSize();
    setFontSize("title");
    fs = m_drawer->getFontSize();
    m_drawer->setPen(theme.titleText);
    const wxString title = m_host->GetSymbolTitle();
    m_drawer->drawTTFText(title, client.x / 2 - std::ceil(m_drawer->getTTFTextSize(title).GetWidth()) / 2,
                          static_cast<int>(fs), 0);

    setFontSize("value");
    fs = m_drawer->getFontSize();
    m_drawer->setPen(theme.valueText);
    const wxString& symbol = m_host->m_gaugeProperties.m_symbolName;
    const wxString value = !symbol.empty() && m_host->m_mgr && m_host->m_mgr->isExist(symbol)
                               ? wxString::Format(format, m_host->m_value)
                               : wxString("---");
    wxRealSize extent = m_drawer->getTTFTextSize(value);
    m_drawer->drawTTFText(value, W / 2 - static_cast<int>(extent.GetWidth()) / 2,
                          static_cast<int>(fs / 2 + H - static_cast<int>(extent.GetHeight())), 0);

    setFontSize("minval");
    fs = m_drawer->getFontSize();
    // The descriptor's number format becomes part of a longer format string, so it must consume
    // exactly one double.
    const wxString minText = wxString::Format("min = " + format, m_history.historyMin);
    extent = m_drawer->getTTFTextSize(minText);
    m_drawer->drawTTFText(minText, 0, static_cast<int>(fs / 2 + H - std::ceil(extent.GetHeight())), 0);

    setFontSize("maxval");
    fs = m_drawer->getFontSize();
    m_drawer->drawTTFText(wxString::Format("max = " + format, m_history.historyMax), 0, fs, 0);

    if (m_history.showLineValues)
    {
        setFontSize("ticks");
        fs = m_drawer->getFontSize();
        m_drawer->setPen(theme.divisionText);
        const long d = desc->GetMajorDivisions();
        const long factor = desc->GetUnitsScaleFactor();
        // Labels run downwards from the first division below the maximum to the minimum. For
        // 0..100 in 5 divisions they are 80, 60, 40, 20 and 0, and a scale factor of 10 turns 80
        // into 8. A factor of 0 leaves the label undivided.
        for (long i = 1; i <= d; ++i)
        {
            double label = max - i * (max - min) / d;
            if (factor != 0)
                label /= factor;
            m_drawer->drawTTFText(wxString::Format(format, label), 0,
                                  static_cast<int>(m + i * plot / d) - static_cast<int>(fs) / 2, 0);
        }
    }

    setFontSize("unit");
    fs = m_drawer->getFontSize();
    m_drawer->setPen(theme.valueText);
    wxString unit = desc->GetUnit();
    // Shows the factor by which the labels were divided, for instance " x 10" after the unit. The
    // cast matches the %i of the format.
    if (desc->GetUnitsScaleFactor() != 1)
        unit += wxString::Format(" x %i", static_cast<int>(desc->GetUnitsScaleFactor()));
    extent = m_drawer->getTTFTextSize(unit);
    m_drawer->drawTTFText(unit, (W / 4) * 3 - std::ceil(extent.GetWidth()) / 2,
                          static_cast<int>(fs / 2 + H - std::ceil(extent.GetHeight())), 0);

    if (m_help)
        HotkeyHelper::DrawHotkeyHelp_GL(m_drawer.get(), client.x / 2, client.y / 2, m_hotKeys.get(),
                                        wxVariantHash());
    if (m_host->IsSelected() && m_host->GetSelectionBitmap())
        m_drawer->drawBitmap(*m_host->GetSelectionBitmap(), wxDefaultPosition);
}

// The canvas covers the host, so the host gets its mouse input through here. The left-button
// refresh comes after the host has processed the event, so that a selection changed by the click
// shows up.
void QuorGraphWidgetOpenGL::OnMouseEvents(wxMouseEvent& event)
{
    if (!m_host)
    {
        event.Skip();
        return;
    }
    m_host->GetEventHandler()->ProcessEvent(event);
    if (event.GetEventType() == wxEVT_LEFT_DOWN)
        m_host->Refresh(false);
}

// Plain toggles fall through to the refreshHost call at the end; branches that refresh elsewhere
// or later return early. Keys that match nothing, and all keys in edit mode, are skipped so that
// other handlers receive them.
void QuorGraphWidgetOpenGL::OnCharEvents(wxKeyEvent& event)
{
    if (!m_initialised || m_host->InEditMode())
    {
        event.Skip();
        return;
    }
    const wxString symbol = m_hotKeys ? m_hotKeys->GetEvent(event, "") : wxString();
    QUORGaugeDesc* desc = m_host->GetCurrentDesc();
    if (symbol == "SET_MARKER_LINE_POS")
    {
        const wxString answer = wxGetTextFromUser(wxString(), "Set marker line position!", wxString(), this,
                                                  wxDefaultCoord, wxDefaultCoord, true);
        double v = 0;
        // Cancelling gives an empty text, which does not convert, so the old marker stays. The
        // limits themselves are refused: in 0..100, 99.5 is accepted and 100 is not.
        if (desc && answer.ToDouble(&v) && v > desc->GetMinValue() && v < desc->GetMaxValue())
        {
            m_history.markerValue = v;
            refreshHost();
        }
    }
    else if (symbol == "TOGGLE_LINES")
        m_history.showLines = !m_history.showLines;
    else if (symbol == "TOGGLE_LINEVALUES")
        m_history.showLineValues = !m_history.showLineValues;
    else if (symbol == "TOGGLE_MARKER")
        m_history.showMarker = !m_history.showMarker;
    else if (symbol == "TOGGLE_HELP")
        m_help = !m_help;
    else if (symbol == "SET_HISTORY_LENGTH")
    {
        const long answer = wxGetNumberFromUser(wxString(), "Value:", "Set the lenght of the hystory!",
                                                m_history.historyLengthBase, 10, 300, this);
        // Cancelling returns -1 and keeps the old base. UpdateSize derives historyLength from the
        // base and refreshes, so this branch needs no refresh of its own.
        if (answer > 0)
            m_history.historyLengthBase = static_cast<unsigned>(answer);
        UpdateSize();
        return;
    }
    else if (symbol == "SET_FONT_SIZES")
    {
        // The panel is given the address of m_fontSizes, not a copy, and Show() returns without
        // waiting for a choice, so there is nothing to repaint yet.
        auto* panel = new FontSizePanel(m_host, &m_fontSizes, 10);
        panel->Show();
        return;
    }
    else
    {
        event.Skip();
        return;
    }
    refreshHost();
}
