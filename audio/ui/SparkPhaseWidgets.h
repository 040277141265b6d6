// The spark tester's pictures: the strip chart of spark and dwell phases, dwell, pulse width, missing
// sparks and rpm (min/max per column, one column about a second), and the amplitude-by-phase point map of
// the analyser's histogram with its magnifier lens.
#pragma once

#include "audio/ui/SparkTester.h"
#include "common/GeneralEvent.h"

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/image.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

struct statisticsdata_t
{
    uint16_t min = 0;
    uint16_t max = 0;
    int16_t count = 0;
};

class ShowSparkPhaseWidget : public wxControl, public RTSignalViewerBase
{
public:
    enum Quantity
    {
        PW1,
        PW2,
        PHASE1,
        PHASE2,
        DPHASE1,
        DPHASE2,
        RPM,
        DWELL1,
        DWELL2,
        QUANTITIES
    };
    enum Box
    {
        BOX_RPM,
        BOX_DWELL1,
        BOX_SPARK1,
        BOX_MISSING1,
        BOX_PW1,
        BOX_DWELL2,
        BOX_SPARK2,
        BOX_MISSING2,
        BOX_PW2,
        BOX_DPHASE1,
        BOX_DPHASE2,
        BOXES
    };
    static constexpr int CHART = 800;

    ShowSparkPhaseWidget(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = 0,
                         const wxString& name = "sparkphase");
    ~ShowSparkPhaseWidget() override;

    void refresh(DoubleHash* table) override;
    void OnUpdateValue(UpdateViewerEvent& event);
    void OnPaint(wxPaintEvent& event);

    static void storeminmax(unsigned short value, statisticsdata_t& record);
    static void CopyStData(const statisticsdata_t& from, statisticsdata_t& to) { to = from; }

    /// For tests: the clock in milliseconds (wxDateTime::UNow by default).
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    /// A consistent copy of the statistics being gathered.
    statisticsdata_t currentStats(int quantity) const;
    uint16_t column() const { return m_column; }
    /// A column is asked for and not painted yet.
    bool columnPending() const { return m_newData; }
    uint16_t passCount() const { return m_passCount; }
    uint8_t missingRatio() const { return m_missingRatio; }
    uint8_t missingRatio2() const { return m_missingRatio2; }
    uint16_t missingCount() const { return m_missingCount; }
    wxCheckBox* box(int which) const { return m_boxes[which]; }
    /// The chart strip (curves only), for pixel probes.
    const wxBitmap& chart() const { return m_chartBitmap; }

private:
    void PaintBackGround();
    void drawColumn(int c);
    int64_t now() const { return m_clock(); }

    std::function<int64_t()> m_clock;
    // Shared with refresh on the consumer thread: everything below up to m_curStats, under m_statsLock.
    mutable std::mutex m_statsLock;
    uint8_t m_missingRatio = 100;
    uint8_t m_missingRatio2 = 100;
    uint8_t m_prevMissingRatio = 0;
    uint8_t m_prevMissingRatio2 = 0;
    uint16_t m_prevMissingCount = 0;
    uint16_t m_prevMissingCount2 = 0;
    uint16_t m_missingCount = 0;
    uint16_t m_missingCount2 = 0;
    statisticsdata_t m_prevStats[QUANTITIES];
    statisticsdata_t m_curStats[QUANTITIES];
    // Consumer thread only.
    uint8_t m_missingHistory[50] = {};
    uint8_t m_missingHistory2[50] = {};
    uint16_t m_missingHistoryIdx = 0;
    int64_t m_lastPostTime = -1;
    int64_t m_postInterval = 1000;
    // GUI thread only.
    uint16_t m_column = 0;
    uint16_t m_passCount = 0;
    bool m_scalePending = true;
    bool m_newData = false;
    int64_t m_nextRepaintTime = 0;
    wxImage m_scaleImage;
    wxBitmap m_chartBitmap;
    wxCheckBox* m_boxes[BOXES] = {};
    /// The boxes' states as refresh reads them.
    std::atomic<bool> m_checked[BOXES];
};

class Quor2DHistogramWidget : public wxControl, public RTSignalViewerBase
{
public:
    Quor2DHistogramWidget(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxDefaultSize, long style = 0,
                          const wxString& name = "hist2d");
    ~Quor2DHistogramWidget() override;

    void refresh(DoubleHash* table) override;
    void OnUpdateValue(UpdateViewerEvent& event);
    void OnPaint(wxPaintEvent& event);
    void onoffZoomFunction(wxMouseEvent& event);
    void getMouseCoordinates(wxMouseEvent& event);
    void setzoom(wxMouseEvent& event);
    void zoomWindow(wxMouseEvent& event);

    static wxColour colorGradient(uint16_t count, uint16_t max);
    const wxBitmap& canvas() const { return m_canvas; }
    int markerX() const { return m_markerX; }
    int markerY() const { return m_markerY; }
    int zoom() const { return m_zoom; }
    int zoomMode() const { return m_zoomMode; }

private:
    void PaintBackGround();
    void paintGrid(wxDC& dc, int, int, int step);

    int m_markerX = -1;
    int m_markerY = -1;
    int m_mouseX = 0;
    int m_mouseY = 0;
    wxBitmap m_canvas;
    wxColour m_markerColour;
    bool m_haveMarker = false;
    bool m_cellsPending = true;
    bool m_backgroundPending = true;
    int m_lensHalfHeight = 25;
    int m_lensHalfWidth = 25;
    int m_zoom = 4;
    int m_zoomMode = 0;
};
