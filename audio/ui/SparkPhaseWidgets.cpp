// The spark phase strip chart and the amplitude-by-phase point map.
#include "audio/ui/SparkPhaseWidgets.h"

#include "common/Logger.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <cmath>

namespace {
// Truncates towards zero and keeps the low 16 bits, so 70000 gives 4464 and -1 gives 65535. NaN,
// infinities and magnitudes beyond 9e18 give 0, because converting a double that int64_t cannot
// hold is undefined.
uint16_t as16(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 9e18)
        return 0;
    return static_cast<uint16_t>(static_cast<int64_t>(value));
}

int64_t wallClock()
{
    return wxDateTime::UNow().GetValue().GetValue();
}

struct BoxLayout
{
    const char* label;
    int y;
    bool checked;
    unsigned char r, g, b;
};
// Rows stand in the order of the Box enum: the constructor uses the row number as the index into
// m_boxes and m_checked, while refresh and drawColumn use the Box names. Moving a row without its
// enumerator would put a label on another curve's switch.
const BoxLayout BOX_LAYOUTS[ShowSparkPhaseWidget::BOXES] = {
    {"rpm", 10, true, 213, 32, 82},
    {"dwell_ch1", 50, true, 40, 131, 30},
    {"spark_ch1", 100, true, 0, 0, 194},
    {"missing1_ch1", 150, true, 166, 147, 45},
    {"pulse_width_ch1", 200, false, 0, 0, 194},
    {"dwell_ch2", 250, true, 91, 255, 30},
    {"spark_ch2", 300, true, 92, 207, 194},
    {"missing1_ch2", 350, true, 255, 201, 56},
    {"pulse_width_ch2", 400, false, 0, 0, 194},
    {"dwell phase ch1", 450, false, 6, 255, 194},
    {"dwell phase ch2", 500, false, 6, 255, 194},
};
} // namespace

// The clock is set in the initialiser list because the body already calls now(). Starting
// m_nextRepaintTime at the present lets the first update event through.
ShowSparkPhaseWidget::ShowSparkPhaseWidget(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                           long style, const wxString& name)
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, name), m_clock(wallClock)
{
    m_nextRepaintTime = now();
    SetInitialSize(size);
    SetSize(size);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_chartBitmap.Create(CHART, CHART);
    for (int i = 0; i < BOXES; ++i)
    {
        const BoxLayout& box = BOX_LAYOUTS[i];
        m_boxes[i] = new wxCheckBox(this, wxID_ANY, box.label, wxPoint(780, box.y));
        m_boxes[i]->SetForegroundColour(wxColour(box.r, box.g, box.b));
        m_boxes[i]->SetValue(box.checked);
        // SetValue sends no checkbox event, so the starting state is copied by hand. refresh reads
        // this atomic copy from the consumer thread instead of the control, which belongs to the
        // GUI thread.
        m_checked[i] = box.checked;
        m_boxes[i]->Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent& event) {
            m_checked[i] = event.IsChecked();
            event.Skip();
        });
    }
    Bind(wxEVT_PAINT, &ShowSparkPhaseWidget::OnPaint, this);
    Bind(EVT_UPDATE_VIEWER, &ShowSparkPhaseWidget::OnUpdateValue, this);
    Refresh(false);
    m_postInterval = 1000;
}

ShowSparkPhaseWidget::~ShowSparkPhaseWidget()
{
    // Done in this destructor because the lock and statistics that refresh uses are destroyed as
    // soon as its body ends.
    leaveManager();
}

// A count of 0 marks an empty record: the next value becomes both limits, whatever min and max
// held before. After a reset the values 7, 3, 9 give min 3, max 9, count 3. It takes no lock
// itself; refresh calls it with m_statsLock held.
void ShowSparkPhaseWidget::storeminmax(unsigned short value, statisticsdata_t& record)
{
    if (record.count == 0)
    {
        record.min = record.max = value;
        record.count = 1;
        return;
    }
    if (value < record.min)
        record.min = value;
    if (value > record.max)
        record.max = value;
    ++record.count;
}

statisticsdata_t ShowSparkPhaseWidget::currentStats(int quantity) const
{
    std::lock_guard<std::mutex> lock(m_statsLock);
    return m_curStats[quantity];
}

void ShowSparkPhaseWidget::refresh(DoubleHash* table)
{
    if (!table)
        return;
    DoubleHash& t = *table;
    uint16_t values[QUANTITIES];
    values[DWELL2] = static_cast<uint16_t>(as16(t["dwell2"]) / 20);
    values[PHASE2] = as16(t["phase2"]);
    values[DPHASE2] = as16(t["Dphase2"]);
    values[DWELL1] = static_cast<uint16_t>(as16(t["dwell"]) / 20);
    values[PHASE1] = as16(t["phase"]);
    values[DPHASE1] = as16(t["Dphase"]);
    values[RPM] = static_cast<uint16_t>(as16(t["rpm"]) * 0.05);
    values[PW1] = as16(t["pulse_width"]);
    values[PW2] = as16(t["pulse_width2"]);
    if (m_checked[BOX_PW1])
        Logger::logf(LOG_MESSAGE, "ShowSparkPhaseWidget::refresh pulse width1=%d", values[PW1]);
    if (m_checked[BOX_PW2])
        Logger::logf(LOG_MESSAGE, "ShowSparkPhaseWidget::refresh pulse width2=%d", values[PW2]);
    if (m_checked[BOX_SPARK1])
        Logger::logf(LOG_MESSAGE, "ShowSparkPhaseWidget ch1 spark pos=%2X", as16(t["sparkPos"]));
    if (m_checked[BOX_SPARK2])
        Logger::logf(LOG_MESSAGE, "ShowSparkPhaseWidget ch2 spark pos=%2X", as16(t["sparkPos2"]));
    if (m_checked[BOX_DPHASE1])
        Logger::logf(LOG_MESSAGE, "ShowSparkPhaseWidget ch1 dwell pos=%2X", as16(t["dwellPos"]));
    if (m_checked[BOX_DPHASE2])
        Logger::logf(LOG_MESSAGE, "ShowSparkPhaseWidget ch2 dwell pos=%2X", as16(t["dwellPos2"]));

    const uint16_t missing = as16(t["missing"]);
    const uint16_t missing2 = as16(t["missing2"]);
    // Both channels write the same slot of their 50-entry rings, so the index moves on after both.
    // The ratios are worked out from the rings before the lock is taken, as no other thread
    // touches them.
    m_missingHistory[m_missingHistoryIdx] = static_cast<uint8_t>(missing);
    m_missingHistory2[m_missingHistoryIdx] = static_cast<uint8_t>(missing2);
    if (++m_missingHistoryIdx >= 50)
        m_missingHistoryIdx = 0;
    const uint8_t ratio = static_cast<uint8_t>(missingRatioOf(m_missingHistory) + 2);
    const uint8_t ratio2 = missingRatioOf(m_missingHistory2);
    if (m_checked[BOX_MISSING1])
        Logger::logf(LOG_MESSAGE, "ShowSparkPhaseWidget::refresh m_missingRatio=%d", ratio);
    if (m_checked[BOX_MISSING2])
        Logger::logf(LOG_MESSAGE, "ShowSparkPhaseWidget::refresh m_missingRatio2=%d", ratio2);
    {
        std::lock_guard<std::mutex> lock(m_statsLock);
        if (missing)
            ++m_missingCount;
        // Keeps the counter at 11520 or below: 11521 becomes 1. drawColumn divides it by 16, and
        // 11520 / 16 = 720 is the top mark of the scale.
        if (m_missingCount > 11520)
            m_missingCount -= 11520;
        if (missing2)
            ++m_missingCount2;
        if (m_missingCount2 > 11520)
            m_missingCount2 -= 11520;
        m_missingRatio = ratio;
        m_missingRatio2 = ratio2;
        for (int q = 0; q < QUANTITIES; ++q)
            storeminmax(values[q], m_curStats[q]);
    }
    const int64_t time = now();
    // More than the interval must have passed: after a post at 5000 the next can go out at 6001.
    // The start value of -1 lets the first table post at once. AddPendingEvent queues a copy for
    // the GUI thread, so the consumer thread does no drawing.
    if (time - m_postInterval > m_lastPostTime)
    {
        UpdateViewerEvent event(0);
        AddPendingEvent(event);
        m_lastPostTime = time;
    }
}

// Moves to the next column, asks for a repaint and starts a new gathering period. An event less
// than 5 ms after the last accepted one is dropped whole, and the statistics go on gathering.
void ShowSparkPhaseWidget::OnUpdateValue(UpdateViewerEvent&)
{
    const int64_t time = now();
    if (time < m_nextRepaintTime)
        return;
    m_nextRepaintTime = time + 5;
    m_newData = true;
    Refresh(false);
    if (++m_column > 150)
    {
        m_column = 0;
        ++m_passCount;
    }
    std::lock_guard<std::mutex> lock(m_statsLock);
    // Clearing the count alone leaves min and max readable. Refresh merely schedules the paint, so
    // drawColumn runs after this reset and still needs them.
    for (statisticsdata_t& record : m_curStats)
        record.count = 0;
}

// Draws axes, marks and legend into the chart bitmap, turns that into an image whose pure white
// pixels are transparent, and wipes the bitmap for the curves. Keeping the scale apart lets
// drawColumn scroll the curves without moving the axes. A value v lies at y = 740 - v, so 720 is
// marked at 20.
void ShowSparkPhaseWidget::PaintBackGround()
{
    wxMemoryDC dc(m_chartBitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.DrawLine(30, 0, 30, 770);
    dc.DrawLine(0, 740, 800, 740);
    dc.DrawLine(30, 0, 35, 10);
    dc.DrawLine(30, 0, 25, 10);
    dc.DrawLine(800, 740, 790, 745);
    dc.DrawLine(800, 740, 790, 735);
    dc.SetFont(*wxSMALL_FONT);
    for (int v : {600, 500, 400, 300, 200, 100})
    {
        dc.DrawText(wxString::Format("%d", v), 0, 740 - v);
        dc.DrawLine(20, 740 - v, 40, 740 - v);
    }
    dc.DrawText("720", 0, 20);
    dc.DrawLine(20, 20, 40, 20);
    dc.DrawText("10000", 35, 640);
    dc.DrawRotatedText("SparkPhase( degree )", 20, 120, 90);
    dc.DrawRotatedText("RPM", 30, 120, 90);
    dc.DrawText("time", 750, 740);
    const struct
    {
        const char* text;
        int x, y;
        wxColour colour;
    } legend[] = {{"max", 0, 740, wxColour(0, 0, 255)},
                  {"max", 35, 740, wxColour(0, 0, 0)},
                  {"missing", 70, 740, wxColour(128, 128, 128)},
                  {"min", 0, 750, wxColour(255, 0, 0)},
                  {"min", 35, 750, wxColour(0, 255, 0)}};
    for (const auto& entry : legend)
    {
        dc.SetTextForeground(entry.colour);
        dc.DrawText(entry.text, entry.x, entry.y);
    }
    // The bitmap has to leave this device context before it is converted and before the second
    // context below selects it.
    dc.SelectObject(wxNullBitmap);
    m_scaleImage = m_chartBitmap.ConvertToImage();
    m_scaleImage.InitAlpha();
    unsigned char* rgb = m_scaleImage.GetData();
    unsigned char* alpha = m_scaleImage.GetAlpha();
    const int pixels = m_scaleImage.GetWidth() * m_scaleImage.GetHeight();
    for (int i = 0; i < pixels; ++i)
        alpha[i] = rgb[3 * i] == 255 && rgb[3 * i + 1] == 255 && rgb[3 * i + 2] == 255 ? 0 : 255;
    wxMemoryDC clear(m_chartBitmap);
    clear.SetBackground(*wxWHITE_BRUSH);
    clear.Clear();
}

// Draws a segment for each ticked curve from the previous column's values to the current ones.
// Copying both sets and making the current one the previous happens under one lock, so the next
// segment starts where this one ends. The drawing then runs unlocked and does not hold up refresh.
void ShowSparkPhaseWidget::drawColumn(int c)
{
    statisticsdata_t prev[QUANTITIES];
    statisticsdata_t cur[QUANTITIES];
    uint16_t prevCount, curCount, prevCount2, curCount2;
    uint8_t prevRatio, curRatio, prevRatio2, curRatio2;
    {
        std::lock_guard<std::mutex> lock(m_statsLock);
        std::copy(std::begin(m_prevStats), std::end(m_prevStats), prev);
        std::copy(std::begin(m_curStats), std::end(m_curStats), cur);
        prevCount = m_prevMissingCount;
        curCount = m_missingCount;
        prevCount2 = m_prevMissingCount2;
        curCount2 = m_missingCount2;
        prevRatio = m_prevMissingRatio;
        curRatio = m_missingRatio;
        prevRatio2 = m_prevMissingRatio2;
        curRatio2 = m_missingRatio2;
        for (int q = 0; q < QUANTITIES; ++q)
            CopyStData(m_curStats[q], m_prevStats[q]);
        m_prevMissingCount = m_missingCount;
        m_prevMissingCount2 = m_missingCount2;
        m_prevMissingRatio = m_missingRatio;
        m_prevMissingRatio2 = m_missingRatio2;
    }
    wxMemoryDC dc(m_chartBitmap);
    // Once the strip has been filled, the picture moves 5 pixels left and the new segment goes
    // into the last column, from x = 5 * 150 + 25 = 775 to 780. On the first pass, column 1 runs
    // from 30, the vertical axis, to 35.
    if (m_passCount != 0)
    {
        dc.Blit(30, 0, CHART - 35, CHART, &dc, 35, 0);
        c = 150;
    }
    const auto line = [&](const wxColour& colour, int from, int to) {
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        dc.DrawLine(5 * c + 25, 740 - from, 5 * c + 30, 740 - to);
    };
    const auto minMax = [&](int q, const wxColour& low, const wxColour& high, int divisor) {
        line(low, prev[q].min / divisor, cur[q].min / divisor);
        line(high, prev[q].max / divisor, cur[q].max / divisor);
    };
    // One row a chart box, in drawing order: the minimum and maximum of a quantity in two colours, or, for
    // a channel's missing sparks, their count in sixteenths and their ratio.
    constexpr int Missing = -1;
    struct Trace
    {
        int box;
        int quantity;
        int channel;
        wxColour low;
        wxColour high;
        int divisor;
    };
    const Trace traces[] = {
        {BOX_DWELL1, DWELL1, 0, wxColour(31, 191, 30), wxColour(40, 131, 30), 20},
        {BOX_SPARK1, PHASE1, 0, wxColour(17, 145, 194), wxColour(0, 0, 194), 1},
        {BOX_DPHASE1, DPHASE1, 0, wxColour(6, 255, 194), wxColour(12, 207, 194), 1},
        {BOX_RPM, RPM, 0, wxColour(238, 109, 148), wxColour(213, 32, 82), 20},
        {BOX_MISSING1, Missing, 0, wxColour(166, 147, 45), wxColour(0, 0, 0), 16},
        {BOX_PW1, PW1, 0, wxColour(255, 201, 56), wxColour(119, 119, 119), 1},
        {BOX_DWELL2, DWELL2, 1, wxColour(162, 255, 30), wxColour(91, 255, 30), 20},
        {BOX_SPARK2, PHASE2, 1, wxColour(182, 255, 194), wxColour(92, 207, 194), 1},
        {BOX_DPHASE2, DPHASE2, 1, wxColour(6, 255, 194), wxColour(12, 207, 194), 1},
        {BOX_MISSING2, Missing, 1, wxColour(255, 201, 56), wxColour(119, 119, 119), 16},
        {BOX_PW2, PW2, 1, wxColour(255, 201, 56), wxColour(119, 119, 119), 1},
    };
    const uint16_t prevCounts[2] = {prevCount, prevCount2};
    const uint16_t curCounts[2] = {curCount, curCount2};
    const uint8_t prevRatios[2] = {prevRatio, prevRatio2};
    const uint8_t curRatios[2] = {curRatio, curRatio2};
    for (const Trace& trace : traces)
    {
        // A hidden curve had its previous values updated above all the same, so ticking its box
        // again continues from the latest column.
        if (!m_checked[trace.box])
            continue;
        if (trace.quantity != Missing)
        {
            minMax(trace.quantity, trace.low, trace.high, trace.divisor);
            continue;
        }
        // In these rows the low colour draws the count and the high colour the ratio. A count of
        // 800 lies 800 / 16 = 50 pixels above the axis; the ratio is not scaled.
        line(trace.low, prevCounts[trace.channel] / trace.divisor, curCounts[trace.channel] / trace.divisor);
        line(trace.high, prevRatios[trace.channel], curRatios[trace.channel]);
    }
}

void ShowSparkPhaseWidget::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (m_scalePending)
    {
        PaintBackGround();
        m_scalePending = false;
    }
    // Set by OnUpdateValue, so a repaint for another reason, such as the window being uncovered,
    // shows the stored strip again without adding a column.
    if (m_newData)
    {
        m_newData = false;
        drawColumn(m_column);
    }
    dc.DrawBitmap(m_chartBitmap, 0, 0);
    if (m_scaleImage.IsOk())
        dc.DrawBitmap(wxBitmap(m_scaleImage), 0, 0, true);
}

Quor2DHistogramWidget::Quor2DHistogramWidget(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                             long style, const wxString& name)
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, name)
{
    m_canvas.Create(800, 400);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &Quor2DHistogramWidget::OnPaint, this);
    Bind(EVT_UPDATE_VIEWER, &Quor2DHistogramWidget::OnUpdateValue, this);
    Bind(wxEVT_MIDDLE_DOWN, &Quor2DHistogramWidget::onoffZoomFunction, this);
    Bind(wxEVT_MOTION, &Quor2DHistogramWidget::getMouseCoordinates, this);
    Bind(wxEVT_MOUSEWHEEL, &Quor2DHistogramWidget::setzoom, this);
    Bind(wxEVT_RIGHT_DOWN, &Quor2DHistogramWidget::zoomWindow, this);
}

Quor2DHistogramWidget::~Quor2DHistogramWidget()
{
    leaveManager();
}

// Scales count to 0..767 against the largest count, running from pale yellow through yellow and
// red to black. Count 50 of max 100 gives q = 383 and the colour (255, 128, 0); count equal to max
// gives 767 and black. Small shares get one fixed pale yellow, distinct from the white of an empty
// cell. A max of 0 is taken as 1 to avoid dividing by zero.
wxColour Quor2DHistogramWidget::colorGradient(uint16_t count, uint16_t max)
{
    if (count == 0)
        return wxColour(255, 255, 255);
    const uint16_t q = static_cast<uint16_t>((767u * count) / (max ? max : 1));
    if (q <= 55)
        return wxColour(255, 255, 200);
    if (q <= 255)
        return wxColour(255, 255, static_cast<unsigned char>(255 - q));
    if (q <= 511)
        return wxColour(255, static_cast<unsigned char>(511 - q), 0);
    return wxColour(static_cast<unsigned char>(255 - q % 256), 0, 0);
}

void Quor2DHistogramWidget::refresh(DoubleHash* table)
{
    if (!table)
        return;
    // The two values travel inside the event, so the GUI thread never reads the consumer thread's
    // table.
    UpdateViewerEvent event(0);
    wxVariantHash values;
    values["phase"] = (*table)["phase"];
    values["ampl"] = (*table)["ampl"];
    event.SetValues(values);
    AddPendingEvent(event);
}

void Quor2DHistogramWidget::OnUpdateValue(UpdateViewerEvent& event)
{
    const wxVariantHash values = event.GetValues();
    const auto read = [&values](const char* key) {
        const auto it = values.find(key);
        return it == values.end() || it->second.IsNull() ? uint16_t(0) : as16(it->second.GetDouble());
    };
    uint16_t p = read("phase");
    const uint16_t a = read("ampl");
    // Drops amplitudes above 255, and with them negative ones such as -1, which as16 turns into
    // 65535. A phase that is too large is instead moved to the last column, 719.
    if (a > 255 || !hasHistogram())
        return;
    if (p > 719)
        p = 719;
    uint16_t count;
    uint16_t largest;
    {
        // Taking count and maximum from one copy makes them belong to the same moment, so the
        // colour fits.
        const std::unique_ptr<Histogram> copy = copyHistogram();
        count = copy->cell(a, p);
        largest = copy->maxCount();
    }
    // The same mapping as for the cells in OnPaint: phase 360 with amplitude 100 lands at (395,
    // 165).
    m_markerX = p + 35;
    m_markerY = 265 - a;
    m_markerColour = colorGradient(count, largest);
    m_haveMarker = true;
    Refresh(false);
}

// The line counts suit a step of 10: 35 + 72 * 10 = 755 is the right edge, and 265 - 25 * 10 = 15
// is the topmost line.
void Quor2DHistogramWidget::paintGrid(wxDC& dc, int, int, int step)
{
    dc.SetPen(wxPen(wxColour(240, 240, 240), 1));
    for (int k = 1; k <= 72; ++k)
        dc.DrawLine(35 + k * step, 9, 35 + k * step, 270);
    for (int k = 1; k <= 25; ++k)
        dc.DrawLine(35, 265 - k * step, 755, 265 - k * step);
}

void Quor2DHistogramWidget::PaintBackGround()
{
    Logger::logf(LOG_MESSAGE, ">>>> Quor2DHistogramWidget::PaintBackGround()1");
    wxMemoryDC dc(m_canvas);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(*wxSMALL_FONT);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("720", 745, 270);
    dc.DrawText("65536", 0, 0);
    dc.DrawText("32768", 0, 10);
    dc.DrawText("0", 25, 270);
    paintGrid(dc, 10, 10, 10);
    for (int v = 0; v <= 600; v += 100)
        dc.DrawText(wxString::Format("%d", v), v + 25, 270);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(35, 0, 35, 295);
    dc.DrawLine(0, 266, 764, 266);
    dc.DrawLine(30, 9, 40, 9);
    dc.DrawLine(755, 260, 755, 270);
    for (int x = 45; x <= 755; x += 10)
        dc.DrawLine(x, 266, x, 270);
    Logger::logf(LOG_MESSAGE, ">>>> Quor2DHistogramWidget::PaintBackGround() END");
}

// The picture accumulates: the old canvas is copied into a new bitmap, the new points are added,
// and that bitmap becomes the canvas. The lens is drawn on the window alone, so it leaves no trace
// in the canvas.
void Quor2DHistogramWidget::OnPaint(wxPaintEvent&)
{
    wxBitmap buffer(m_canvas.GetWidth(), m_canvas.GetHeight());
    {
        wxMemoryDC dc(buffer);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        if (m_backgroundPending)
        {
            PaintBackGround();
            m_backgroundPending = false;
        }
        dc.DrawBitmap(m_canvas, 0, 0);
        if (m_cellsPending)
        {
            // Without a histogram the flag stays set and the next paint tries again. Once the
            // cells have been drawn, later paints add just the latest marker instead of going
            // through the whole histogram.
            if (const std::unique_ptr<Histogram> copy = copyHistogram())
            {
                const uint16_t largest = copy->maxCount();
                for (int a = 0; a < Histogram::AMPLITUDES; ++a)
                    for (int p = 0; p < Histogram::PHASES; ++p)
                        if (const uint16_t c = copy->cell(a, p))
                        {
                            dc.SetPen(wxPen(colorGradient(c, largest)));
                            dc.DrawPoint(p + 35, 265 - a);
                        }
                m_cellsPending = false;
            }
        }
        else if (m_haveMarker)
        {
            dc.SetPen(wxPen(m_markerColour));
            dc.DrawPoint(m_markerX, m_markerY);
        }
    }
    // The memory context ended with the block above, so the bitmap is no longer selected when it
    // is taken over and drawn.
    m_canvas = buffer;
    wxPaintDC window(this);
    window.DrawBitmap(m_canvas, 0, 0);
    if (m_zoomMode != 1)
        return;
    Logger::logf(LOG_MESSAGE, "Quor2DHistogramWidget::OnPaint state = 1");
    // With zoom 4 the picture is 4 * 25 = 100 pixels wide and high, centred on the mouse, and is
    // filled from the 50 by 50 canvas pixels around it.
    const int W = m_zoom * m_lensHalfWidth;
    const int H = m_zoom * m_lensHalfHeight;
    const int L = m_mouseX - W / 2;
    const int T = m_mouseY - H / 2;
    window.DrawRectangle(L - 2, T - 2, W + 4, H + 4);
    const wxRect region(m_mouseX - m_lensHalfWidth, m_mouseY - m_lensHalfHeight, 2 * m_lensHalfWidth,
                        2 * m_lensHalfHeight);
    // GetSubBitmap needs a region wholly inside the bitmap. With the mouse at x = 10 the region
    // would start at -15, so the frame is drawn but stays empty.
    if (wxRect(0, 0, m_canvas.GetWidth(), m_canvas.GetHeight()).Contains(region))
    {
        const wxImage lens = m_canvas.GetSubBitmap(region).ConvertToImage().Scale(W, H);
        window.DrawBitmap(wxBitmap(lens), L, T);
    }
    int d = 20;
    wxString label = "8XZOOM";
    if (m_zoom == 4)
    {
        window.SetFont(*wxSMALL_FONT);
        label = "4XZOOM";
        d = 15;
    }
    // Takes the plot's left margin off again: the mouse at x = 395 reads as phase 360.
    window.DrawText(wxString::Format("Sparkphase =%d", m_mouseX - 35), L - 2, T - 2);
    window.DrawText(label, L - d, T - d);
}

void Quor2DHistogramWidget::onoffZoomFunction(wxMouseEvent& event)
{
    if (m_zoomMode == 0)
        m_zoomMode = 1;
    else if (m_zoomMode == 1)
        m_zoomMode = 0;
    // Taking the position here opens the lens at the pointer without waiting for a mouse move.
    m_mouseX = event.GetX();
    m_mouseY = event.GetY();
    Refresh(false);
}

void Quor2DHistogramWidget::getMouseCoordinates(wxMouseEvent& event)
{
    if (m_zoomMode != 1)
        return;
    Logger::logf(LOG_MESSAGE, "Quor2DHistogramWidget::makeZoomFrame");
    m_mouseX = event.GetX();
    m_mouseY = event.GetY();
    Refresh(false);
}

void Quor2DHistogramWidget::setzoom(wxMouseEvent&)
{
    if (m_zoomMode != 1)
        return;
    // Any wheel turn, in either direction, switches between 4 and 8; OnPaint relies on there being
    // just these two when it picks the label.
    m_zoom = m_zoom == 4 ? 8 : m_zoom / 2;
    Refresh(false);
}

void Quor2DHistogramWidget::zoomWindow(wxMouseEvent&)
{
    // The widget is the frame's parent, and wx destroys the frame when it is closed, so no pointer
    // is kept.
    auto* frame = new wxFrame(this, wxID_ANY, "new widget test", wxPoint(400, 400), wxSize(320, 120));
    frame->Show();
}
