// The two-dimensional map grid: integer axis labels, colour-graded cells with current and accepted values,
// locks, selection, cursor, a live load marker with its trail, keyboard and mouse editing, and the value
// dialog. Every change is reported to the parent window as a TableEditorEvent.
#pragma once

#include "common/Containers.h"
#include "common/QuorMatrix.h"
#include "widgets/table/TableEditorIF.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/dynarray.h>
#include <wx/font.h>
#include <wx/hashmap.h>
#include <wx/pen.h>
#include <wx/region.h>
#include <wx/timer.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class FocusParentSinkerBase;
class SelectableWidgetBase;
class wxHotKeyManager;
class wxTextCtrl;
struct HotKeyBinding;

WX_DECLARE_OBJARRAY(wxColour, GradientColorArray);
WX_DECLARE_OBJARRAY(wxPoint, PointArray);

class QUORTableEditor : public TableEditorControlBase
{
public:
    /// The largest grid; the value matrices hold no more.
    static constexpr int MaxSize = 32;
    static constexpr int FunctionCount = 36;

    QUORTableEditor();
    /// The style argument is not used: the grid has no border and takes every key.
    QUORTableEditor(wxWindow* parent, EditManagerIF* editManager, int id, const wxPoint& pos,
                    const wxSize& size, int style);
    ~QUORTableEditor() override;

    bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, int style) override;

    /// The default profile of the grid's built-in keys, indexed by function code.
    static const std::vector<HotKeyBinding>& DefaultKeyProfile();
    /// Registers the grid's shipped hot-key profile (target "2D table editor").
    static void RegisterHotKeys();

    // TableEditorIF
    bool SetValuePrecision(int width, int decimals) override;
    bool SetSmallStepValue(double step) override;
    bool SetLargeStepValue(double step) override;
    void SetCellsMinValue(double value) override { m_rules.setLimits(value, m_rules.hi()); }
    double GetCellsMinValue() const override { return m_rules.lo(); }
    void SetCellsMaxValue(double value) override { m_rules.setLimits(m_rules.lo(), value); }
    double GetCellsMaxValue() const override { return m_rules.hi(); }
    void SetCellStep(CellRules::Step step) override;
    /// The rules the cells' values follow: their limits and the field's step.
    const CellRules& GetCellRules() const { return m_rules; }
    void SetValueName(const wxString& name) override { m_valueName = name; }
    const wxString& GetValueName() const { return m_valueName; }
    bool SetCellValue(int row, int col, double value) override;
    double GetCellValue(int row, int col) override;
    void SetColHeaderMinValue(double value) override { m_colHeaderMinValue = value; }
    double GetColHeaderMinValue() const override { return m_colHeaderMinValue; }
    void SetColHeaderMaxValue(double value) override { m_colHeaderMaxValue = value; }
    double GetColHeaderMaxValue() const override { return m_colHeaderMaxValue; }
    bool WasColLabelModified(int col) override;
    QuorMatrix<double>* GetColLabels() override;
    bool SetColLabelValue(int col, double value) override;
    void AcceptModifiedColLabelValue(int col) override;
    double GetColLabelValue(int col) override;
    void SetRowHeaderMinValue(double value) override { m_rowHeaderMinValue = value; }
    double GetRowHeaderMinValue() const override { return m_rowHeaderMinValue; }
    void SetRowHeaderMaxValue(double value) override { m_rowHeaderMaxValue = value; }
    double GetRowHeaderMaxValue() const override { return m_rowHeaderMaxValue; }
    bool WasRowLabelModified(int row) override;
    QuorMatrix<double>* GetRowLabels() override;
    bool SetRowLabelValue(int row, double value) override;
    void AcceptModifiedRowLabelValue(int row) override;
    double GetRowLabelValue(int row) override;
    void LoadFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    void LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    void LoadColHeaderFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    int GetNumberRows() const override { return m_numberRows; }
    int GetNumberCols() const override { return m_numberCols; }
    void MoveCursorToPosition(wxPoint const& p) override;
    void AutoFollowLoad() override;
    void SetCurrentLoad(double rowValue, double colValue) override;
    bool ShowsLoadItself() const override { return true; }
    void ClearCurrentLoad() override;
    bool WasCellModified(int row, int col) const override;
    bool AreCellsModified() const override;
    void AcceptAllModifiedCells() override;
    void AcceptSingleModifiedCell(int row, int col) override;
    /// Accepting a cell takes its value as the RAM's too; a later call tells the RAM's value apart.
    void SetCellDeviceValue(int row, int col, double value) override;
    bool CreateCells(int rows, int cols) override;
    void ResizeCells(int rows, int cols) override;
    void UseTargetMarker(bool) override {}
    void SetRowNumberDigits(unsigned int digits) override { m_rowDigits = int(digits); }
    void SetColNumberDigits(unsigned int digits) override { m_colDigits = int(digits); }
    void SetRowLabelStep(CellRules::Step step) override { m_rowLabelRules.setStep(std::move(step)); }
    void SetColLabelStep(CellRules::Step step) override { m_colLabelRules.setStep(std::move(step)); }
    void SetTableNumberDigits(unsigned int) override {}
    void SetDimension(unsigned int, unsigned int) override {}
    void SetMarkedPosition(double, double) override {}
    void SetTargetPosition(double) override {}
    void SetFocusParentSinker(FocusParentSinkerBase* sinker) override { m_focusParentSinker = sinker; }

    // Cells and labels
    void DeleteAllCells();
    /// The shown value is not what the ECU's RAM holds: it waits to be sent.
    bool IsCellUnsent(int row, int col) const;
    /// The ECU's RAM holds the shown value but its flash another (the accepted value).
    bool IsCellUnburnt(int row, int col) const;
    /// The digits the grid shows cannot show the cell's value; the cell is marked and its value box shows
    /// the value whole.
    bool IsCellCut(int row, int col) const;
    void UndoCellModification(int row, int col);
    void UndoAllCellsModification();
    void UndoHighlightedCellsModification();
    void GetValuePrecision(int* width, int* decimals) const;
    const wxString& GetValueFormatMask() const;
    float GetSmallStepValue() const { return static_cast<float>(m_smallStepValue); }
    float GetLargeStepValue() const { return static_cast<float>(m_largeStepValue); }

    // Locks (positions outside the grid are ignored, and read as unlocked)
    void LockCell(int row, int col);
    void UnlockCell(int row, int col);
    bool IsCellLocked(int row, int col) const;
    void LockAllCells();
    void UnlockAllCells();
    void LockHighlightedCells();
    void LockUnlockCells();

    // Selection
    void HighlightCell(int row, int col);
    void UnhighlightCell(int row, int col);
    bool IsCellHighlighted(int row, int col) const;
    void HighlightRow(int row);
    void HighlightColumn(int col);
    void UnhighlightRow(int row);
    void UnhighlightColumn(int col);
    bool IsRowHighlighted(int row) const;
    bool IsColumnHighlighted(int col) const;
    bool HighlightRectangularAreaOfCells(int row1, int col1, int row2, int col2);
    void HighlightFrom(int row, int col);
    void HighlightAllCells();
    void UnhighlightAllCells();
    bool AreCellsHighlighted() const;
    bool AreAllCellsHighlighted() const;
    void ResetHighlightOrigin();
    wxPoint GetHighlightOrigin() const { return wxPoint(m_highlightOriginRow, m_highlightOriginCol); }

    // Cursor: x row, y column
    bool isCursorPositionValid() const;
    bool MoveCursorIsPossible(int direction);
    /// The directions and modes of MoveCursor.
    enum CursorDirection
    {
        MOVE_LEFT = 0,
        MOVE_RIGHT = 1,
        MOVE_UP = 2,
        MOVE_DOWN = 3
    };
    enum CursorMoveMode
    {
        MOVE_ONLY = 0,
        MOVE_AND_COPY = 1,
        MOVE_AND_SELECT = 2
    };
    void MoveCursor(int direction, int mode);
    void CopyFrom(int row, int col);
    wxPoint GetCursor() const { return wxPoint(m_cursorRow, m_cursorCol); }
    void CalculateGridValueLimits();
    void GetGridValueLimits(double* colMin, double* colMax, double* rowMin, double* rowMax) const;

    // Appearance
    wxFont GetCellFont() const { return m_cellFont; }
    wxFont GetLabelFont() const { return m_labelFont; }
    wxFont GetZoomboxFont() const { return m_zoomboxFont; }
    bool SetCellFont(const wxFont& font);
    bool SetLabelFont(const wxFont& font);
    bool SetZoomboxFont(const wxFont& font);
    void SetCellTextColor(const wxColour& c) { m_cellTextColor = c; }
    wxColour GetCellTextColor() const { return m_cellTextColor; }
    void SetLabelTextColor(const wxColour& c) { m_labelTextColor = c; }
    wxColour GetLabelTextColor() const { return m_labelTextColor; }
    void SetZoomboxTextColor(const wxColour& c) { m_zoomboxTextColor = c; }
    wxColour GetZoomboxTextColor() const { return m_zoomboxTextColor; }
    void SetLockedCellBackgroundColor(const wxColour& c) { m_lockedCellBackgroundColor = c; }
    wxColour GetLockedCellBackgroundColor() const { return m_lockedCellBackgroundColor; }
    void SetModifiedCellTextColor(const wxColour& c) { m_modifiedCellTextColor = c; }
    wxColour GetModifiedCellTextColor() const { return m_modifiedCellTextColor; }
    void SetUnburntCellTextColor(const wxColour& c) { m_unburntCellTextColor = c; }
    wxColour GetUnburntCellTextColor() const { return m_unburntCellTextColor; }
    void SetGridLinesColor(const wxColour& c) { m_gridLinesColor = c; }
    wxColour GetGridLinesColor() const { return m_gridLinesColor; }
    void SetCurrentLoadMarkerColor(const wxColour& c) { m_currentLoadMarkerColor = c; }
    wxColour GetCurrentLoadMarkerColor() const { return m_currentLoadMarkerColor; }
    void SetWidgetBackgroundColor(const wxColour& c) { m_widgetBackgroundColor = c; }
    wxColour GetWidgetBackgroundColor() const { return m_widgetBackgroundColor; }
    void SetCursorColor(const wxColour& c) { m_cursorColor = c; }
    wxColour GetCursorColor() const { return m_cursorColor; }
    wxColour GetHighlightedCellBackgroundColor() const { return m_highlightedCellBackgroundColor; }
    wxColour GetHighlightedCellTextColor() const { return m_highlightedCellTextColor; }
    void SetLabel3DColors(const wxColour& light, const wxColour& dark);
    void GetLabel3DColors(wxColour* light, wxColour* dark) const;
    void SetCellBackgroundColor(const wxColour& colour);
    wxColour GetCellBackgroundColor() const;
    void SetCellBackgroundColorGradient(const wxColour& low, const wxColour& high);
    void AddCellBackgroundColorGradient(const wxColour& colour);
    bool GetCellBackgroundColorGradient(wxColour* low, wxColour* high) const;
    const GradientColorArray& GetGradient() const { return m_cellBackgroundGradient; }
    wxColour GetTrailColor() const { return m_trailColor; }

    // Layout and painting
    wxSize GetBestSize() const { return m_bestSize; }
    void RecalcSizes();
    void CalcWidgetSize(const wxSize& size);
    double GetSideRatio() const;
    static void NormalizeFont(wxFont& font, int smallLimit, int largeLimit);
    void UpdateSize();
    wxRect GetCellRectPix(int row, int col) const;
    wxRect GetCellRectVal(int row, int col) const { return wxRect(0, 0, 0, 0); }
    wxRect GetLabelRowRect(int row) const;
    wxRect GetLabelColRect(int col) const;
    bool HitTestCell(const wxPoint& p, int* row, int* col) const;
    bool HitTestLabelRow(const wxPoint& p, int* row) const;
    bool HitTestLabelCol(const wxPoint& p, int* col) const;
    bool HitTestLeftTopCorner(const wxPoint& p) const;
    bool IsScrollNeededToViewCell(int row, int col, int* firstRow, int* firstCol) const;
    /// The part of the client area the screen shows: the client area cut by the client areas of the
    /// windows around the grid, in client coordinates (the whole client area when none cuts it).
    wxRect VisibleClientRect() const;
    bool EnsureCellVisible(int row, int col);
    bool EnsureCellVisible(int direction);
    wxColour CalculateCellBgColor(const wxPoint& cell);
    static bool SearchInPointArray(const PointArray& array, const wxPoint& p);
    bool AddNewRefreshCell(short row, short col);
    bool AddNewRefreshCell(const wxPoint& cell) { return AddNewRefreshCell(cell.x, cell.y); }
    bool AddOldRefreshCell(short row, short col);
    bool AddOldRefreshCell(const wxPoint& cell) { return AddOldRefreshCell(cell.x, cell.y); }
    bool AddNewRefreshRowLabelIndex(short row);
    bool AddNewRefreshColLabelIndex(short col);
    void ClearRefreshArrays();
    /// Steps of one paint into the kept picture; the paint handler then copies the picture to the window.
    void PaintPicture(const wxSize& clientSize);
    /// The picture the window shows; null before the first paint.
    const wxBitmap* GetBufferBitmap() const
    {
        return m_trailEnabled && m_shownPicture.IsOk() ? &m_shownPicture : m_bufferBitmap.get();
    }
    /// Paints done so far, full redraws among them; for waiting on a paint.
    unsigned GetPaintCount() const { return m_paintCount; }
    unsigned GetFullPaintCount() const { return m_fullPaintCount; }
    /// Paints that drew something into the picture; a paint that only shows the kept picture again (the
    /// window uncovered by another one) draws nothing.
    unsigned GetDrawCount() const { return m_drawCount; }
    void RequestFullRedraw();
    /// Asks the window to show again what the next paint changes: the queued cells and labels, or all.
    void RefreshPending();
    /// The part of the picture the next partial paint draws.
    wxRegion PendingDamage() const;
    wxRect GetCellsRect() const { return m_cellsRect; }
    wxSize GetCellSize() const { return wxSize(int(m_cellWidth), int(m_cellHeight)); }
    int GetCellFontSize() const { return m_cellFontSize; }
    int GetLabelFontSize() const { return m_labelFontSize; }
    wxPoint GetFirstVisible() const { return wxPoint(m_firstVisibleRow, m_firstVisibleCol); }

    // Load cursor and trail
    void SelectLoad();
    void CalculateLoadCellPoints();
    void SetLoadMarkerRadius(double r);
    double GetLoadMarkerRadius() const { return m_loadMarkerRadius; }
    bool AddNewRefreshCellforLoad(short row, short col);
    bool AddNewRefreshCellforLoad(const wxPoint& cell) { return AddNewRefreshCellforLoad(cell.x, cell.y); }
    void addCurrentLoadToTrail();
    bool IsCurrentLoadSet() const { return m_currentLoadSet; }
    wxPoint GetLoadCell() const { return m_loadCell; }
    wxPoint GetLoadMarkerPos() const { return m_loadMarkerPos; }
    const std::deque<wxPoint>& GetLoadTrail() const { return m_loadTrail; }
    void SetTrail(bool enabled, int length, int sensitivity, int lineWidth, const wxColour& colour);
    bool IsTrailEnabled() const { return m_trailEnabled; }
    /// Whether a move of the marker inside its cell, or of its trail, waits for the next repaint tick.
    bool IsLoadRepaintDue() const { return m_loadRepaintTimer.IsRunning(); }
    /// The shortest time between two repaints for a marker that stays in its cell: the gauges beside the
    /// table repaint at this rate too, while records come at up to 145 a second.
    static constexpr int LoadRepaintMs = 50;
    bool IsAutoFollowLoad() const { return m_autoFollowLoad; }
    double GetCurrentLoadRowValue() const { return m_currentLoadRowValue; }
    double GetCurrentLoadColValue() const { return m_currentLoadColValue; }

    // Keys
    bool SetKey(unsigned function, int keyCode, int modifiers);
    int GetKeycode(unsigned function) const;
    int GetKeyModifiers(unsigned function) const;
    int GetFunctionByKey(int keyCode, int modifiers);
    static bool IsKeycodesEqual(int a, int b);
    static bool IsKeyModifiersEqual(int a, int b);
    wxString GetKeyTextualForFunction(int function) const;
    /// Runs one key function by its code (its row in DefaultKeyProfile), as its key does.
    void RunKeyFunction(int code);
    /// Runs the action of a hot-key symbol, as its key does; false when the symbol is not the grid's.
    bool RunKeyAction(const wxString& symbol);
    using KeyAction = void (*)(QUORTableEditor&);
    /// The grid's key actions by hot-key symbol.
    static const std::unordered_map<wxString, KeyAction, wxStringHash, wxStringEqual>& KeyActions();
    static double getHelpTextHeight(int height, unsigned count, double margin, double lineFactor);
    void createHelpPanel(int height);
    bool IsHelpShown() const { return m_showHelp; }
    const wxBitmap* GetHelpPanel() const { return m_helpPanel.get(); }
    wxHotKeyManager* GetHotKeyManager() const { return m_hotKeyManager.get(); }

    // Mouse and menu
    /// The cell menu a right click on (row, col) would show; the cursor moves there as with the click.
    wxMenu* BuildCellMenu(int row, int col);
    /// The label menu; a row label when isRow, else a column label.
    wxMenu* BuildLabelMenu(bool isRow, int index);
    void AppendPopupMenu(wxMenu& menu, int id, const wxString& symbol, const wxString& suffix);
    SelectableWidgetBase* GetSelectableWidgetBase();
    int GetSelectedRowLabel() const { return m_selectedRowLabel; }
    int GetSelectedColLabel() const { return m_selectedColLabel; }
    void SelectRowLabel(int row);
    void SelectColLabel(int col);

    // Value operations
    bool ChangeCellValue(int row, int col, double delta);
    void ChangeCells(int row1, int col1, int row2, int col2, double delta);
    void ChangeSelectedCells(double delta, bool readAfterWrite);
    void IncCellSmall();
    void IncCellLarge();
    void DecCellSmall();
    void DecCellLarge();
    void InterpolateCell(int row, int col);
    void InterpolateSelection();
    void MultiplyCell(int row, int col, double factor);
    void MultiplySelection(double factor);
    void DivideCell(int row, int col, double divisor);
    void DivideSelection(double divisor);
    void ShowMultiplyDialog();
    void ShowDivideDialog();
    void changeSelection(double value);
    void showChangeValueDialog(const wxString& typed);
    void RequestValueForCursorCell(const wxString& typed);
    void ShowRowHeaderDialog(int mode);
    void ShowColHeaderDialog(int mode);
    /// Applies a header value as the header dialog does on OK; false when the mode cannot apply it.
    bool ApplyRowHeader(int mode, int row, double value);
    bool ApplyColHeader(int mode, int col, double value);
    void Send(int kind, int row, int col, double value, bool readAfterWrite = false);

private:
    void Init();
    void SetDefaults();
    void loadSettings();
    void RecordCreationContext(wxWindow* parent);
    void ResetCellStore(int rows, int cols);
    bool InGrid(int row, int col) const;
    bool CellChangedFrom(int row, int col, double before);
    void FullRepaint();
    void ClearQueuedCells(bool fresh, bool old);
    bool RepaintsEverything() const;
    void ScaleSelection(double factor, bool divide);
    void ShowScaleDialog(bool divide);
    wxRect ScreenRectOf(const wxRect& clientRect) const;
    void ChangeCursorCellByMenu(double step, bool up);
    void UndoCellOrSelection();
    void UndoAllWithEvent();
    void MoveCursorToCorner(bool topLeft);
    /// The interpolate key: the selection, or the cursor cell from its neighbours where it has them all.
    void InterpolateByKey();

    /// The text of one cell value in the cell font: its size, and its pictures by colour.
    struct CellText
    {
        wxString text;
        wxSize extent;
        /// The text does not show the value whole.
        bool cut = false;
        std::vector<std::pair<wxUint32, wxBitmap>> drawn;
    };
    /// An axis label's text in the label font, with the size of its block as a label lays it out.
    struct LabelText
    {
        CellText line;
        wxSize block;
    };

    wxRect CellBackgroundRect(int row, int col) const;
    wxColour CellBackgroundColour(int row, int col);
    void DrawBackgroundCustomCells(wxDC& dc, const wxPoint& cell);
    /// The part of the picture a cell's text and cursor frame cover.
    wxRect CellTextRect(wxDC& dc, int row, int col);
    void PrepareCellTextDC(wxDC& dc);
    void DrawCellLabel(wxDC& dc, const wxPoint& cell);
    void DrawLabelText(wxDC& dc, double value, int digits, const wxColour& colour, const wxRect& rect);
    void DrawColLabel(wxDC& dc, int col);
    void DrawRowLabel(wxDC& dc, int row);
    void Draw3DBorder(wxDC& dc, const wxRect& rect);
    void DrawLabelBackgrounds(wxDC& dc);
    void DrawCurrentLoadMarker(wxDC& dc, const wxRect& area);
    void drawLoadTrail(wxDC& dc);
    /// The part of the picture the trail's lines cover; empty with fewer than two points.
    wxRect TrailBox() const;
    /// Copies the changed part of the grid's picture to the shown one and draws the trail over it.
    void PaintTrailOver();
    void drawHelpPanel(wxDC& dc);
    /// The text of a value, formatted and measured once (the DC holds the cell font).
    CellText& CellTextFor(wxDC& dc, double value);
    /// The text drawn in the cell font and colour on a transparent bitmap of its extent; invalid when
    /// the extent is empty.
    const wxBitmap& CellTextBitmap(CellText& text, const wxColour& colour, const wxFont& font);

    /// Copies the picture, and the selection frame over it, to the window.
    void ShowPicture(wxDC& paintDc, const wxSize& client);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseLeftClick(wxMouseEvent& event);
    void OnMouseLeftDoubleClick(wxMouseEvent& event);
    void OnMouseRightClick(wxMouseEvent& event);
    void OnPopupMenu(wxCommandEvent& event);

    std::unique_ptr<wxHotKeyManager> m_hotKeyManager;
    int m_cellFontSize = 0;
    int m_labelFontSize = 0;
    int m_numberRows = 0;
    int m_numberCols = 0;
    int m_cursorRow = 0;
    int m_cursorCol = 0;
    int m_selectedRowLabel = -1;
    int m_selectedColLabel = -1;
    bool m_currentLoadSet = false;
    double m_currentLoadRowValue = 0.0;
    double m_currentLoadColValue = 0.0;
    int m_firstVisibleRow = 0;
    int m_firstVisibleCol = 0;
    int m_highlightOriginRow = -1;
    int m_highlightOriginCol = -1;
    CellRules m_rules;
    wxString m_valueName;
    double m_rowHeaderMinValue = 0.0;
    double m_rowHeaderMaxValue = 0.0;
    double m_colHeaderMinValue = 0.0;
    double m_colHeaderMaxValue = 0.0;
    double m_smallStepValue = 0.0;
    double m_largeStepValue = 0.0;
    QuorMatrix<double> m_rowLabels;
    QuorMatrix<double> m_rowLabelsOriginal;
    QuorMatrix<double> m_colLabels;
    QuorMatrix<double> m_colLabelsOriginal;
    // Each axis's bins at their field's step, drawn with the description's digits.
    CellRules m_rowLabelRules;
    CellRules m_colLabelRules;
    int m_rowDigits = 0;
    int m_colDigits = 0;
    QuorMatrix<double> m_cellValues;
    QuorMatrix<double> m_cellValuesOriginal;
    QuorMatrix<double> m_cellValuesDevice;
    // Sized with the value matrices, so every grid they can hold has its flags.
    bool m_lockedCells[MaxSize][MaxSize] = {};
    bool m_highlightedCells[MaxSize][MaxSize] = {};
    int m_valueWidth = 3;
    int m_valueDecimals = 1;
    // The printf mask of the two above, made again only when one of them changed (every cell paint and
    // comparison formats with it).
    mutable wxString m_valueMask;
    mutable int m_valueMaskWidth = -1;
    mutable int m_valueMaskDecimals = -1;
    /// A value as a cell keeps it (at the field's step), by the value's bits: a whole table of a few
    /// hundred distinct values is set on every update, and a step of the description's formulas is slow.
    std::unordered_map<std::uint64_t, double> m_keptValues;
    /// The value at the field's step.
    double KeptValue(double value);
    /// The cells of a moved or inserted label, each at the field's step.
    void KeepCells(QuorMatrix<double>& cells);
    struct KeyBinding
    {
        int keyCode;
        int modifiers;
    };
    KeyBinding m_keyBindings[FunctionCount] = {};
    wxFont m_cellFont, m_labelFont, m_zoomboxFont;
    wxColour m_cellTextColor, m_highlightedCellBackgroundColor;
    GradientColorArray m_cellBackgroundGradient;
    wxColour m_labelTextColor, m_labelBackgroundColor, m_zoomboxTextColor, m_modifiedCellTextColor,
        m_lockedCellBackgroundColor, m_gridLinesColor, m_highlightedCellTextColor, m_currentLoadMarkerColor,
        m_widgetBackgroundColor, m_cursorColor, m_label3DLightColor, m_label3DDarkColor,
        m_unburntCellTextColor;
    double m_cellWidth = 0.0;
    double m_cellHeight = 0.0;
    wxRect m_cellsRect;
    wxRect m_loadMarkerRect;
    double m_rowLabelWidth = 0.0;
    double m_colLabelHeight = 0.0;
    wxSize m_bestSize;
    PointArray m_newRefreshCells, m_oldRefreshCells;
    // The cells in the two lists above.
    bool m_newQueued[MaxSize][MaxSize] = {};
    bool m_oldQueued[MaxSize][MaxSize] = {};
    PointArray m_newRefreshLoadCells, m_oldRefreshLoadCells;
    bool m_redrawAll = true;
    bool m_refreshCellsPending = true;
    bool m_refreshLoadCellsPending = true;
    bool m_sizeChanged = false;
    // The grid's picture: cells, borders, labels and the load marker, kept between paints and repainted
    // only where something changed. The trail moves with nearly every record, so it is not drawn into
    // it but over a copy of it, the picture shown while the trail runs.
    std::unique_ptr<wxBitmap> m_bufferBitmap;
    wxBitmap m_shownPicture;
    // Where the shown picture holds the trail; the next paint covers it to take the old lines away.
    wxRect m_shownTrailBox;
    wxPoint m_loadMarkerPos;
    wxPoint m_loadCell{-1, -1};
    double m_gridColValueMin = 0.0;
    double m_gridColValueMax = 0.0;
    double m_gridRowValueMax = 0.0;
    double m_gridRowValueMin = 0.0;
    double m_loadMarkerRadius = 0.0;
    double m_clientAspectRatio = 0.0;
    double m_parentAspectRatio = 0.0;
    wxArrayInt m_newRefreshRowLabels, m_oldRefreshRowLabels, m_newRefreshColLabels, m_oldRefreshColLabels;
    wxWindow* m_parentWindow = nullptr;
    wxSize m_parentSize;
    bool m_autoFollowLoad = false;
    std::unique_ptr<wxBitmap> m_helpPanel;
    bool m_showHelp = false;
    bool m_helpPanelStale = false;
    FocusParentSinkerBase* m_focusParentSinker = nullptr;
    std::deque<wxPoint> m_loadTrail;
    // Runs while a move of the marker inside its cell (and of its trail) waits to be shown.
    wxTimer m_loadRepaintTimer;
    int m_trailLength = 0;
    bool m_eraseTrailPending = false;
    bool m_trailEnabled = false;
    int m_trailSensitivity = 0;
    int m_trailLineWidth = 1;
    wxColour m_trailColor;
    // The cell texts by value (the bits of the double) in the cell font and value mask: a map repeats few
    // values, and formatting, measuring and shaping a text cost more than blending its picture. Each
    // picture holds the text's coverage as alpha and is blended onto its cell like the text itself.
    std::unordered_map<std::uint64_t, CellText> m_cellTexts;
    wxFont m_cellTextsFont;
    wxString m_cellTextsMask;
    // The axis label texts by value with their sizes in the label font.
    std::unordered_map<std::string, LabelText> m_labelTexts;
    wxFont m_labelTextsFont;
    wxPen m_labelShadowPen;
    // What the last paint drew into the picture, so the window shows it all.
    bool m_paintedAll = false;
    wxRegion m_paintedDamage;
    // Where the load marker was drawn last; the next partial paint covers it.
    wxRect m_markerBox;
    unsigned m_paintCount = 0;
    unsigned m_fullPaintCount = 0;
    unsigned m_drawCount = 0;

    wxDECLARE_DYNAMIC_CLASS(QUORTableEditor);
    wxDECLARE_EVENT_TABLE();
};

/// The small modal dialog every typed value passes through; OK accepts a number within the limits.
class QUORCellEditorDialog : public wxDialog
{
public:
    static constexpr int OkId = 5100;
    static constexpr int CancelId = 5101;
    /// Long enough for any value the limits allow at the grid's precision.
    static constexpr int MaxTextLength = 24;

    QUORCellEditorDialog(wxWindow* parent, double value, double minimum, double maximum,
                         const wxRect& cellRect, const wxFont& font, const wxColour& colour,
                         const wxString& format, const wxString& typed);

    bool IsValueAccepted() const { return m_accepted; }
    double GetResultValue() const { return m_result; }
    wxTextCtrl* GetTextBox() const { return m_text; }
    void OnButton(wxCommandEvent& event);

private:
    wxTextCtrl* m_text = nullptr;
    double m_minimum;
    double m_maximum;
    double m_result = 0.0;
    bool m_accepted = false;

    wxDECLARE_EVENT_TABLE();
};
