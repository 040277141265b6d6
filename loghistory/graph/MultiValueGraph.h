// The log graph gauge (gauge type 7): stacked lanes of a log history over time with cursor, selection,
// zoom, value boxes and summary bar, driven by hot keys, the mouse and its toolbar's commands. The
// navigation and text rules it applies are the plain functions beside it; this class holds the state,
// fetches records, builds the layers and paints them.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"
#include "common/GeneralEvent.h"
#include "common/Section.h"
#include "controls/AggToolTip.h"
#include "controls/BubbleStatusBar.h"
#include "descriptors/MultiGraphDescManager.h"
#include "firmware/id/FirmwareInfo.h"
#include "loghistory/graph/GraphText.h"
#include "loghistory/graph/HelpPanelText.h"
#include "loghistory/graph/LaneComposer.h"
#include "loghistory/graph/LogGraphGeometry.h"
#include "loghistory/graph/LogGraphStatistics.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/scrolbar.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The graph's own tooltip value: the x of the summary bar the pointer shows, −2000 when none.
enum
{
    TTP_GRAPH_ANCHOR_X = 4200
};

class LogHistoryBase;
class MultiValueGraph;
class MVG_ToolbarPanel;
class bcLabel;
class SearchDialog;
class wxHotKeyManager;
class wxMenu;

// The log graph's profile editors as the graph sees them: opened (or, when one is open, focused) on a
// profile, at a lane and a symbol entry (0: none). Until a program installs its editors nothing opens.
class MVG_EditorsIF
{
public:
    virtual ~MVG_EditorsIF() = default;
    virtual void OpenDescEditor(MultiValueGraph& graph, unsigned profileId, long nodeId, long entryId) = 0;
    virtual void OpenThemeEditor(MultiValueGraph& graph, unsigned themeId) = 0;
    // The profiles editor over the graph's store; a program without one opens nothing.
    virtual void OpenProfilesEditor(MultiValueGraph& /*graph*/) {}
};

class MultiValueGraph : public QuorWidgetBase
{
public:
    static constexpr double SCROLL_KEY_SPEED_UP_HOLDING_TIME_IN_MS = 2000.0;
    static constexpr double MAGNIFY_PLUS_FAST = 2.0;
    static constexpr double MAGNIFY_MINUS_FAST = 0.5;
    static constexpr int kToolbarHeight = 28;
    /// The graph's page in the help book.
    static constexpr const char* HelpPage = "Log graph";

    enum ChangeFlags
    {
        CHANGED_SYMBOL_DESC = 1,
        CHANGED_SYMBOL = 2,
        CHANGED_DESC_PROFILE = 4,
        CHANGED_THEME = 8,
        CHANGED_SELECTION = 16,
        CHANGED_CURSOR = 32,
        CHANGED_HELP_PANEL = 64,
        CHANGED_SHOWN_RECORD = 128 // the program's record, which the titles show, is another
    };
    /// The key list takes up to this many columns where the graph is too low for it.
    static constexpr int kHelpColumnsMax = 4;

    MultiValueGraph(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                    GaugeProperties& record, LogHistoryBase* history, MultiGraphDescManager* profiles);
    // Saves the gauge's settings first.
    ~MultiValueGraph() override;

    // Widget framework.
    void UpdateSize() override;
    void setSize(int, int) override {}
    void require() override;
    void unregisterSymbols() override;
    // Has the graph's manager collect the symbols again, so that its history decodes the profile's.
    void RegisterSymbols();
    // After the profile was edited: the symbols of the old profile out, those of the new one in.
    void RefreshRTSymbols();
    void refresh(DoubleHash*) override {}
    void SetValue(double) override {}
    void InitGauge() override;
    void RedrawWidget() override;
    wxRegion GetShape() override { return wxRegion(wxRect(GetSize())); }
    wxRegion GetBorderRegion() override { return wxRegion(); }

    // State.
    bool IsSlimData();
    /// What the face says while the graph is too short to draw (empty once it draws).
    wxString GetSlimText();
    /// The face text of the last paint while too short to draw.
    const wxString& GetSlimTextPainted() const { return m_slimTextShown; }
    /// The caption's info label of the last paint: the time and index of the record the titles show.
    const wxString& GetInfoTextPainted() const { return m_infoTextShown; }
    /// The values of the record the titles showed at the last paint (empty when they showed none).
    const DoubleHash& GetTitleValuesPainted() const { return m_titleValuesShown; }
    /// Whether the user has put the cursor on a record of his own choice: the titles show it then, and
    /// otherwise the record the rest of the program shows.
    bool IsCursorChosen() const { return m_cursorChosen; }
    bool IsInitialised() const { return m_initialised; }
    int getHistoryLen();
    int GetCursorIdx() const { return m_cursor; }
    int GetAnchor() const { return m_anchor; }
    int GetLeftIdx() const { return m_lanes.GetLeftIdx(); }
    int GetRightIdx() const { return m_lanes.GetRightIdx(); }
    loggraph::Zoom GetZoom() const { return m_zoom; }
    const loggraph::ZoomHistory& GetZoomHistory() const { return m_zoomHistory; }
    // (min(A, C), max(A, C)), or (-1, -1) without a selection.
    std::pair<int, int> GetSelection() const;
    int getStep() const { return m_lanes.GetStep(); }
    int getScreenDataCount() const;
    int getScreenDataMaxLen() const { return getScreenDataCount() * m_zoom.resolution; }
    unsigned GetDescProfileId() const { return m_descId; }
    unsigned GetThemeProfileId() const { return m_themeId; }
    // The profile store the graph draws from.
    MultiGraphDescManager* Profiles() const { return m_profiles; }
    const MultiGraphDesc& Desc() const;
    const MultiGraphTheme& Theme() const;
    MVG_ToolbarPanel& Toolbar() { return *m_toolbar; }
    const loggraph::LaneComposer& Lanes() const { return m_lanes; }
    wxHotKeyManager& HotKeys() { return *m_hotKeys; }
    const wxString& GetBubble(const wxString& name) const;
    const BubbleStatusBar& StatusBar() const { return m_statusBar; }
    // The hot-key list over the middle of the graph, toggled by the help key.
    bool IsHelpShown() const { return m_helpShown; }
    wxRect GetHelpPanelRect() const;
    /// Where the key list may lie: below the caption and the toolbar, above a scroll bar at the bottom.
    wxRect GetHelpPanelRoom() const;
    /// The key list's text height in pixels and its number of columns, as last fitted.
    double GetHelpTextHeight() const { return m_helpTextHeight; }
    int GetHelpColumns() const { return m_helpColumns; }
    /// Where the graph is too small for the whole list: the first line shown and how many are shown.
    bool IsHelpScrolled() const { return m_helpVisibleLines < static_cast<int>(HelpLineCount()); }
    int GetHelpFirstLine() const { return m_helpFirstLine; }
    int GetHelpVisibleLines() const { return m_helpVisibleLines; }
    size_t HelpLineCount() const { return wxSplit(m_helpText.titles, '\n', '\0').size(); }
    /// Moves a scrolled list by that many lines (kept within the list); false when it did not move.
    bool ScrollHelpPanel(int lines);
    const loggraph::HelpPanelText& HelpText() const { return m_helpText; }
    bool IsCursorKeysEnabled() const { return m_cursorKeysEnabled; }
    int GetCursorStateFlags() const { return m_cursorState; }

    // Layout.
    int GetHeaderSize() const;
    /// The height of the toolbar strip at the graph's width: a row, or two where the zoom goes below.
    int ToolbarHeight() const;
    int GetFooterSize() const;
    wxRect GetLanesArea() const { return m_lanesArea; }
    wxRect GetSummaryBarRect() const;
    // The x of a record's screen position (its column's right edge), or -1 off screen.
    int RecordX(int index) const;
    // The record of the column under x, or -1.
    int RecordAtX(int x) const;

    // Navigation.
    bool MoveCursor(int steps, bool keepSelection);
    void MoveCursorTo(int index);
    bool MoveScreenTo(int left);
    bool MagnifyGraphTo(int magnify, int resolution, bool remember);
    bool MagnifyGraphTo(loggraph::Zoom zoom, bool remember)
    {
        return MagnifyGraphTo(zoom.magnify, zoom.resolution, remember);
    }
    bool MagnifyGraph(double factor);
    bool MagnifyGraph(long delta);
    bool MagnifyGraphBetween(int a, int b);
    loggraph::Zoom GetMaxZoom();
    int getCursorDelta(int dir);

    // Markers: kind 1 the user's, put into the log while logging; kind 2 the static ones, where a
    // configuration page was recorded. Each kind is drawn as a line across the lanes and as ticks on the
    // summary bar while shown, and only shown kinds are jumped to.
    static constexpr int kUserMarker = 1;
    static constexpr int kStaticMarker = 2;
    struct MarkerKind
    {
        wxString title;
        wxString color, width, graphColor, graphWidth; // theme names of the ticks and of the line
        bool show = true;
        std::vector<int> indices; // ascending record indices, read from the history by InitGauge
    };
    const std::map<int, MarkerKind>& Markers() const { return m_markers; }
    void ShowMarkers(int kind, bool show);
    // The cursor to the next (previous) shown marker after (before) it, wrapping round the log; the
    // selection ends. Nothing without shown markers.
    void JumpCursorToMarker(bool next);

    // The marker settings dialog over the graph; `answer` shows it and returns its end code (the
    // program shows it modally; tests answer it themselves). OK writes the boxes back, Cancel keeps all.
    void SetMarkerDialogAnswer(std::function<int(wxDialog&)> answer)
    {
        m_markerDialogAnswer = std::move(answer);
    }
    void OpenMarkerSettingsDialog();
    // Builds the tooltip of the summary-bar marker at record `index` (its record number and time), or
    // removes it (-1). A record that cannot be fetched or has no time leaves the tooltip as it was.
    void DrawMarkerToolTip(int index);
    int GetHoverMarker() const { return m_hoverMarker; }
    const AggToolTip& MarkerToolTip() const { return m_toolTip; }
    bool HasMarkerToolTip() const { return m_toolTipLayer.IsOk(); }

    // Commands: a hot-key symbol as the key map runs it (false when the symbol is not the graph's), and
    // the toolbar panel's commands.
    bool RunHotKeySymbol(const wxString& symbol, bool selecting);
    /// What a key action sees of the graph when its key comes: whether it selects, the zoom's resolution,
    /// the history's length, the shown range and the cursor.
    /// What a key's action works from, taken as the key is pressed.
    struct KeyState
    {
        /// The select modifier is held: a cursor move widens the selection.
        bool selecting;
        /// Records a screen column stands for (at least 1).
        int resolution;
        /// Records in the history.
        int records;
        /// The first and the last record on screen.
        int screenLeft, screenRight;
        /// The cursor's record.
        int cursor;
    };
    /// Runs a key's action; true when the graph is to be painted again.
    using KeyAction = bool (*)(MultiValueGraph&, const KeyState&);
    /// The graph's key actions by hot-key symbol (the symbols of its profile that are its own).
    static const std::unordered_map<wxString, KeyAction, wxStringHash, wxStringEqual>& KeyActions();
    bool SendToolBarCommand(const wxString& name, const wxVariant& value);
    void KlappeToolbar();

    // Symbol titles and the choosers of the popup menu. The symbol whose title covers p, or empty.
    wxString GetHoverSymbolByPos(const wxPoint& p) const;
    const wxString& GetPopupSymbol() const { return m_popupSymbol; }
    // The first entry of the current profile showing `name`; false when none does.
    bool SearchSymbolByName(const wxString& name, wxVariantHash& entry) const;
    // Mode 0: the current profile; 1: at the hovered symbol's lane; 2: at its lane and entry.
    void OpenDescEditor(long mode);
    void OpenThemeEditor();
    void OpenProfilesEditor();
    static void SetEditors(MVG_EditorsIF* editors);
    // Answers the graph's yes/no questions (the program asks the user; tests answer themselves).
    void SetQuestionHook(std::function<bool(const wxString& text, const wxString& caption)> ask)
    {
        m_ask = std::move(ask);
    }

    // The expression search over the graph's history, preset with `symbol` and the selection; `run` shows
    // the dialog and returns its end code (the program runs it modally). Found stretches are marked on the
    // summary bar and listed in a result window whose lines select and zoom to their stretch.
    void SetSearchDialogHook(std::function<int(SearchDialog&)> run) { m_searchRun = std::move(run); }
    // Shows the right-click menu the graph built (the program pops it up at the pointer; tests pick an item
    // through the graph's own handlers and return).
    void SetPopupHook(std::function<void(wxMenu&)> run) { m_popupRun = std::move(run); }
    void SearchDlg(const wxString& symbol);
    const SectionArray& GetSearchResults() const { return m_searchResults; }
    wxWindow* GetLastSearchResultWindow() const { return m_lastResultWindow; }

    // Following the rest of the program: the record it shows (a replayed one, or the newest live one) comes
    // through the time observer; with the refresh toggle on the cursor moves there. Moving the graph's own
    // cursor shows its record to the rest of the program, and the echo of that is not followed.
    void refreshFromMainLogHistory(DoubleHash* values);
    void RefreshHistory();
    // Stops a running replay: the statistics jobs read the history that the replay feeds.
    static void DisableLogPlay();
    RTDataViewerBase* TimeObserver() const { return m_timeObserver.get(); }
    static constexpr int kCursorPositionEventId = 6;

    // The context menu, built afresh for every right click. One handler, bound once, serves every
    // build: the item ids of a build map to what they choose until the next build.
    // `at` is where the menu was asked for, in client pixels (default: the mouse's position); a symbol
    // title there adds the symbol's choosers, search and statistics.
    void CreatePopupMenu(wxMenu& menu, wxPoint at = wxDefaultPosition);
    static constexpr int ID_DESC_EDITOR_PROFILE = 7;
    static constexpr int ID_DESC_EDITOR_NODE = 8;
    static constexpr int ID_DESC_EDITOR_SYMBOL = 9;
    static constexpr int ID_THEME_EDITOR = 10;
    static constexpr int ID_SEARCH_SYMBOL = 11;
    static constexpr int ID_STAT_SELECTED = 12;
    static constexpr int ID_STAT_SCREEN = 13;
    static constexpr int ID_STAT_WHOLE = 14;
    static constexpr int ID_STAT_ALL = 15;
    static constexpr int ID_SCROLLBAR_CAPTION = 16;
    static constexpr int ID_SCROLLBAR_FOOTER = 17;

    // Statistics on a worker: one symbol over a range (shown beside its value), and every symbol over
    // the whole log (the value boxes gain Max/Min). A progress window is shown while a job runs and is
    // hidden when its end arrives, whatever the job found. A request while a job runs is dropped, and the
    // graph takes no input until the end: the worker reads the graph's history, which is not shared.
    bool startOverallStatisticsCalculationProcess();
    bool CalcStat(int start, int end, const wxString& symbol, const wxString& title);
    bool IsStatRunning() const { return static_cast<bool>(m_statJob); }
    wxWindow* GetStatProgressWindow() const { return m_statProgress; }
    const wxVariantHashHash& GetOverallStats() const { return m_overallStats; }
    const wxVariantHash& GetRangeStat() const { return m_rangeStat; }

    // Saves the selected records as a new log: the path comes from `choose` (empty: cancelled), an
    // existing file is replaced only when `askOverwrite` says so for the final name, the log being
    // viewed is refused. Windows answer both in the program; tests hand in their own.
    struct SaveHooks
    {
        std::function<wxString()> choose;
        std::function<bool(const wxString&)> askOverwrite;
        std::function<void(const wxString&)> report;
    };
    void SetSaveHooks(SaveHooks hooks) { m_saveHooks = std::move(hooks); }
    void SetFirmwareInfo(const FirmwareInfo& info) { m_firmwareInfo = info; }
    bool SaveSelectedArea();

    // Painting: the composed graph into any DC (the paint handler's buffer, or an image in tests).
    void PaintTo(wxDC& dc);
    // The sections of a paint, in their order: the lanes' picture and separators; the lanes' titles with
    // the shown record's values and the caption naming its moment; the selection, markers, older-records
    // note and cursor; the time ruler; the summary bar (its rectangle returned); the marker tooltip.
    void PaintLanes(wxDC& dc, const wxColour& bg);
    void PaintTitles(wxDC& dc, const wxColour& fg);
    void PaintSelectionAndCursor(wxDC& dc);
    void PaintTimeRuler(wxDC& dc, const wxColour& fg);
    wxRect PaintSummaryBar(wxDC& dc, const wxColour& fg);
    void PaintMarkerToolTip(wxDC& dc, const wxRect& bar);
    // One tick of the repaint pacer; true when it repainted.
    bool RefreshTick();
    bool IsRepaintNeeded() const { return m_needRepaint; }
    // The clock of the pacer and of the held-key acceleration, in milliseconds; tests hand in their own.
    void SetClock(std::function<int64_t()> clock);

    // Installs the graph's creator in the realtime gauge factory and its default hot-key profile; the
    // profiles come from `profiles`, which outlives every graph.
    static void Register(MultiGraphDescManager* profiles);
    static void RegisterHotKeys();

private:
    // Resolves the profile and theme ids to loaded ones (or the built-in defaults), saying so once.
    void ResolveProfiles();
    void SetVariables();
    void SetThemeVars();
    void ConfigureLanes();
    void Init();
    /// Zoom, refresh timer and keys: the graph shows its history from now on.
    void BecomeLive();
    void RefreshGUILayout();
    void ShowRange(int from, int to);
    void NormalizeCursor();
    void AfterCursorMove();
    void RefreshSelectedTimeInfoBar();
    void SetZoomBox();
    void SetScrollBar();
    void SaveSettings();
    std::optional<int> RecordTimeMs(int index) const;
    void InitStatusBar();
    void SetStatusBarLayout();
    void SelectSymbolStep(int dir);
    /// The selected lane moved by `by` pixels; false when no lane is selected or the data is slim.
    bool ShiftSelectedLane(int by, const KeyState& state);
    void ResetLaneOffsets(bool all, const KeyState& state);
    void ToggleHelpPanel();
    void InitMarkerDesc(const wxVariantHash& stored, bool loadFailed);
    void ReadMarkers();
    void InitToolTipper();
    void DrawHelpPanel();
    void FitHelpPanel();
    // Lays the key list out at that text height in that many columns; the label's size then.
    // Lays the key list's lines [first, first + count) out at that text height in that many columns; the
    // label's size then.
    wxSize LayOutHelpPanel(double textHeight, int columns, int first, int count);
    void PaintHelpPanel(wxDC& dc);
    void PaintMarkers(wxDC& dc, int first, int last);
    void PaintOlderNote(wxDC& dc);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    /// The graph's help key (F1 unless the user bound another), before any menu accelerator.
    void OnCharHook(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMouseEnterLeave(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnScrollBar(wxScrollEvent& event);
    void OnMouseRightDown(wxMouseEvent& event);
    void OnPopupMenu(wxCommandEvent& event);
    // The descriptor chooser's own items: an id it did not map is logged and changes nothing.
    void OnPopupMenuSelectSymbolDesc(wxCommandEvent& event);
    void OnStatEvent(GeneralEvent& event);
    /// Moves the cursor to the newest record the program showed (m_followTarget).
    void FollowProgramRecord();
    /// The values of m_programIndex for the titles, or null while they cannot be read.
    const DoubleHash* ProgramValues();
    void OnSearchResultBox(GeneralEvent& event);
    wxMenu* GetSymbolChooserMenu();
    wxMenu* GetSymbolDescChooserMenu();
    void SelectSymbol(const wxString& name);
    void SelectSymbolDesc(long descId);
    void ShowStatProgress(bool show);

    LogHistoryBase* m_history = nullptr;
    MultiGraphDescManager* m_profiles = nullptr;
    unsigned m_descId = 1;
    unsigned m_themeId = 1;
    unsigned m_drawnDescId = 0; // the loaded profile drawn; 0: the built-in empty one
    unsigned m_drawnThemeId = 0;

    int m_historyLen = -1;
    int m_cursor = -1;
    int m_anchor = -1;
    loggraph::Zoom m_zoom;
    loggraph::ZoomHistory m_zoomHistory;
    loggraph::LaneComposer m_lanes;
    std::map<wxString, int> m_offsets;
    wxString m_selectedSymbol;

    // Theme variables.
    int m_cellSeparator = 1;
    int m_cursorSmallStep = 1;
    int m_cursorAccel = 10;
    int m_captionSize = 20;
    int m_timeRulerSize = 20;
    int m_scrollBarSize = 16;
    int m_statusBarSize = 20;
    int m_summaryBarSize = 20;
    double m_cursorWidth = 1;
    int m_maxMagnify = 10;
    int m_minDataSize = 1;
    int m_magnifySteps = 1;
    int m_scrollBarPos = 0;

    wxRect m_lanesArea;
    wxBitmap m_lanesPicture; // the lane layer over the background, rebuilt when the layer changes
    bool m_lanesPictureStale = true;
    wxSize m_lastClientSize;
    BubbleStatusBar m_statusBar;
    std::vector<wxString> m_titles;

    bool m_constructed = false;
    bool m_initialised = false;
    bool m_symbolsRegistered = false;
    bool m_needRepaint = false;
    int m_changeFlags = 0;
    bool m_pendingGaugeRefresh = false;
    bool m_cursorKeysEnabled = true;
    bool m_keyWatchRunning = false;
    bool m_keyAccelerated = false;
    int64_t m_keyWatchStart = 0;
    std::function<int64_t()> m_clock;
    std::unique_ptr<loggraph::RepaintPacer> m_pacer;

    int m_cursorState = 0;
    wxPoint m_mouseDown = wxDefaultPosition;
    int m_panLeft = -1;

    std::map<int, MarkerKind> m_markers;
    std::map<int, wxRect> m_summaryHits; // marker record -> its tick on the summary bar, from the last paint
    int m_hoverMarker = -1;
    SectionArray m_searchResults; // the newest search's stretches, marked on the summary bar
    AggToolTip m_toolTip;
    wxBitmap m_toolTipLayer;
    std::function<int(wxDialog&)> m_markerDialogAnswer;
    std::map<int, int> m_markerMenu; // popup item id -> marker kind, for the current build
    std::map<int, unsigned> m_profileMenu;
    // Symbol name to the number format and unit its gauge descriptor gives (ConfigureLanes).
    std::map<wxString, wxVariantHash> m_entryTexts;
    std::map<int, unsigned> m_themeMenu;
    std::map<int, wxString> m_symbolMenu;                  // emptied at every build of the symbol chooser
    std::map<int, long> m_gaugeDescMenu;                   // only grows: its ids never come again
    std::vector<std::pair<wxString, wxRect>> m_titleRects; // symbol titles on the lanes, from the last paint
    wxString m_popupSymbol;
    std::function<bool(const wxString&, const wxString&)> m_ask;
    std::function<int(SearchDialog&)> m_searchRun;
    std::function<void(wxMenu&)> m_popupRun;
    wxWindow* m_lastResultWindow = nullptr;
    bool m_searching = false;
    /// The newest record the program showed, and whether the move there is queued.
    int m_followTarget = 0;
    bool m_followPending = false;
    bool m_helpShown = false;
    wxSize m_helpPanelRoom; // the room the key list was last fitted to
    double m_helpTextHeight = 13;
    int m_helpColumns = 1;
    int m_helpFirstLine = 0;
    int m_helpVisibleLines = 0;
    wxString m_slimTextShown; // the face text of the last paint while too short to draw
    wxString m_infoTextShown; // the caption's info label of the last paint
    DoubleHash m_titleValuesShown;
    bool m_cursorChosen = false;
    int m_programIndex = -1; // the record the rest of the program shows, -1 before the first
    int m_programValuesIndex = -1;
    DoubleHash m_programValues; // the graph's symbols of m_programIndex, fetched when first painted
    loggraph::HelpPanelText m_helpText;
    loggraph::GraphText m_graphText{12.0}; // titles, value boxes, ruler labels
    // Canvas widgets drawn over the graph's picture; the graph routes its own input, so the host is
    // attached to no window. It owns (and deletes) its widgets.
    BitmapCanvasParentBase m_canvasHost;
    bcLabel* m_helpPanel = nullptr; // the key list, shown in the middle while m_helpShown
    bool m_followSkip = false;
    std::unique_ptr<RTDataViewerBase> m_timeObserver;

    std::unique_ptr<loggraph::StatisticsJob> m_statJob;
    wxWindow* m_statProgress = nullptr;
    wxVariantHashHash m_overallStats;
    wxVariantHash m_rangeStat;
    std::pair<int, int> m_pendingRange{-1, -1}; // a redraw asked for while statistics ran
    SaveHooks m_saveHooks;
    FirmwareInfo m_firmwareInfo;

    std::unique_ptr<wxHotKeyManager> m_hotKeys;
    /// A child window of the graph.
    MVG_ToolbarPanel* m_toolbar = nullptr;
    wxScrollBar* m_scrollBar = nullptr;
    wxTimer m_timer;
};
