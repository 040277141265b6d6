// The spark tester's table viewers and its data file: the time grid of phase, speed and dwell per update,
// the signal grid of the histogram's occupied cells, and the tab-separated data file writer. Each reads
// the value table in refresh (on the consumer thread) and changes its window or file only in
// OnUpdateValue, on the GUI thread.
#pragma once

#include "audio/ui/SparkTester.h"
#include "common/ExclusiveFile.h"
#include "common/GeneralEvent.h"

#include <wx/frame.h>
#include <wx/grid.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class GridByTime : public wxFrame, public RTSignalViewerBase
{
public:
    /// Rows kept below the grid's first, empty row; the oldest go first.
    static constexpr int MAX_ROWS = 10000;

    GridByTime(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE,
               const wxString& name = wxFrameNameStr);
    ~GridByTime() override;

    void refresh(DoubleHash* table) override;
    void OnUpdateValue(UpdateViewerEvent& event);
    wxGrid* grid() const { return m_grid; }

private:
    wxGrid* m_grid;
    int m_phase = 0;
    bool m_havePhase = false;
};

class QuorSignalGridWidget : public wxFrame, public RTSignalViewerBase
{
public:
    static constexpr int ROWS = 40;
    /// One written grid row: a value row (4 cells) or a summary row of empty cells (3 cells).
    struct Row
    {
        bool summary = false;
        std::array<wxString, 4> cells;
    };

    QuorSignalGridWidget(wxWindow* parent, int id, const wxString& title,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);
    ~QuorSignalGridWidget() override;

    void refresh(DoubleHash* table) override;
    void OnUpdateValue(UpdateViewerEvent& event);
    /// The rows one scan of the histogram writes, at most 40.
    static std::vector<Row> scan(const Histogram& histogram);
    wxGrid* grid() const { return m_grid; }

private:
    wxGrid* m_grid;
};

/// Appends one row per update, after 100 updates of warm-up, to a new file in the logs folder.
class WriteInFileByTime : public wxEvtHandler, public RTSignalViewerBase
{
public:
    static const char* const COLUMNS[16];

    /// Creates "test-<date>-<time>.txt" (a counter added while the name is taken) in `folder` (the
    /// program's logs folder when empty), exclusively, and writes the two header lines.
    explicit WriteInFileByTime(const wxString& folder = wxString());
    ~WriteInFileByTime() override;

    void refresh(DoubleHash* table) override;
    void OnUpdateValue(UpdateViewerEvent& event);

    bool isOpen() const { return m_file.isOpen(); }
    const wxString& path() const { return m_file.path(); }
    const wxString& error() const { return m_error; }
    /// "phase" folded toward 130 to 230.
    static int foldPhase(int phase);

    int updateInputModel() { return 0; }
    void sendInputEvent(int, int) {}
    bool isExist(const wxString&) { return true; }
    int updateViewerModel() { return 0; }
    double getValue(const wxString&) { return 0.0; }

private:
    ExclusiveFile m_file;
    wxString m_error;
    int32_t m_missingCount = 0;
    int32_t m_missingCount2 = 0;
    int32_t m_refreshCount = 0;
    // Written by refresh on the consumer thread, read with the row on the GUI thread.
    std::atomic<uint8_t> m_missingRatio{0};
    std::atomic<uint8_t> m_missingRatio2{0};
    uint8_t m_missingHistory[50] = {};
    uint8_t m_missingHistory2[50] = {};
    uint16_t m_missingHistoryIdx = 0;
};
