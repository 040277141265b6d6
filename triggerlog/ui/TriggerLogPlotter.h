// TriggerLogPlotter: the timing graph of a trigger log on the statistics' plot engine. One lane of marks
// per event kind along a time axis in milliseconds whose divisions follow the zoom, a legend with an
// on/off switch (an eye) per kind, and the cursor. Names, colours, offsets and the display order of the
// kinds come from TriggerLogSettingsHelper on every draw.
#pragma once

#include "comm/packets/TriggerFrame.h"
#include "rtdatastat/ui/RTPlotter.h"

#include <wx/image.h>

#include <cstdint>
#include <map>

class TriggerLogPlotter : public RTPlotter
{
public:
    /// One entry of the time axis: a tick step of 10^n µs with a major division every 10^(n+1) µs.
    struct ResolutionProperties
    {
        wxString unit;
        wxString format;
        int power = 0;
    };
    static constexpr int RESOLUTIONS = 8;
    /// The narrowest view the graph zooms to, in ms: 10 µs, a few timer ticks of the ECU.
    static constexpr double MIN_SPAN_MS = 0.01;

    TriggerLogPlotter(wxDC* dc, wxWindow* window);

    void initResolutions();
    /// A transparent canvas of the viewport size for the next draw: the one there is, cleared, when its
    /// size still fits (loading the font again costs more than a whole graph), else a new one.
    void prepareCanvas();
    /// The power of ten (-1 to 7) of the tick step for a range in whole microseconds: the one that
    /// gives 2 to 20 steps; -1 for 0 and 1 µs.
    static int getResolution(unsigned long long micros);
    const ResolutionProperties& resolution(int n) const { return m_resolutions[n]; }
    /// The label of a division: the number in the entry's format, a space and its unit.
    wxString label(int n, double micros) const;

    void DrawFloatingAxes();
    void drawDivisionLine(wxRealPoint from, wxRealPoint to, double width);
    void drawMinorDivisionLine(wxRealPoint from, wxRealPoint to) { drawDivisionLine(from, to, 1); }
    void drawMajorDivisionLine(wxRealPoint from, wxRealPoint to) { drawDivisionLine(from, to, 2); }
    void drawMinorDivisionValue(wxRealPoint at, const wxString& text) { drawDivisionValue(at, text, 1); }
    void drawMajorDivisionValue(wxRealPoint at, const wxString& text) { drawDivisionValue(at, text, 2); }

    /// Draws the whole graph of `events` between `start` and `end` (ms) and renders it to the DC. With
    /// `follow` the latest secondary-trigger event stands at 80 % of the width (this draw only).
    void DrawTriggers(Int2DoubleArrayHash& events, std::map<int, bool>& hidden, double start, double end,
                      double cursor, bool follow);
    /// The index of the first of the ascending times that is not before `t`.
    static size_t firstAtOrAfter(const DoubleArray& times, double t);
    /// The kind whose legend switch holds the point, -1 when none does.
    int IsOnSwitch(const wxPoint& point) const;

    /// The range the last DrawTriggers drew (after follow mode), ms.
    double drawnStart() const { return m_drawnStart; }
    double drawnEnd() const { return m_drawnEnd; }
    /// Marks drawn by the last DrawTriggers, kind to their x on the canvas.
    const std::map<int, std::vector<double>>& markXs() const { return m_markXs; }
    /// The baseline y of the kind in the last draw.
    double baseline(int kind) const;

    double m_cursorPos = 0;
    wxImage m_eye;
    wxImage m_eyeDisabled;
    ResolutionProperties m_resolutions[RESOLUTIONS];
    std::map<int, wxRealRect> m_switches;

private:
    void drawDivisionValue(wxRealPoint at, const wxString& text, int line);

    double m_drawnStart = 0, m_drawnEnd = 0;
    std::map<int, std::vector<double>> m_markXs;
    std::map<int, double> m_baselines;
};
