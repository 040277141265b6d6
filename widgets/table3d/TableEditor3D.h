// The 3-D view of an ECU table: the table as a wire-frame surface drawn by the software pipeline onto an
// ordinary device context, turned, zoomed and edited from the keyboard, with the live load point, the
// target, the trail, two value lines and a key help panel. The table controller drives it through the
// grid interface; it answers with table-editor events posted to its parent. Rows are shown rows: row 0
// carries the largest row-axis value.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"
#include "common/QuorMatrix.h"
#include "widgets/table/TableEditorIF.h"
#include "widgets/table3d/Objects3D.h"

#include <wx/bitmap.h>

#include <functional>
#include <memory>
#include <vector>

class FocusParentSinkerBase;
class GaugeDescManager;
class SelectableWidgetBase;
class UserConfigGaugeBase;
class wxHotKeyManager;
struct HotKeyBinding;

class TableEditor3D : public TableEditorControlBase, public BitmapCanvasParentBase
{
public:
    /// The largest table the view holds on either axis, as the value matrices do.
    static constexpr unsigned MaxSize = 32;
    /// The view's full turn in radians.
    static constexpr double FullTurn = 6.2831853;

    enum CursorMove
    {
        MOVE_LEFT = 0,
        MOVE_RIGHT = 1,
        MOVE_UP = 2,
        MOVE_DOWN = 3
    };

    /// No window: for creation by class name.
    TableEditor3D();
    /// The style argument is not used: the view has no border and takes every key.
    TableEditor3D(wxWindow* parent, EditManagerIF* editManager, GaugeDescManager* descMgr, int gaugeId,
                  const wxString& name, int id, const wxPoint& pos, const wxSize& size, int style);
    /// Saves the view parameters.
    ~TableEditor3D() override;

    /// The view made for a table widget as the table controller asks for it.
    static TableEditorControlBase* CreateFor(UserConfigGaugeBase* owner, GaugeDescManager* descs);
    /// The shipped key profile of the hot-key target "TableEditor3D".
    static const std::vector<HotKeyBinding>& DefaultKeyProfile();
    static void RegisterHotKeys();

    // TableEditorIF
    bool SetValuePrecision(int, int) override { return true; }
    bool SetSmallStepValue(double step) override;
    bool SetLargeStepValue(double step) override;
    void SetCellsMinValue(double value) override;
    double GetCellsMinValue() const override { return m_cellsMin; }
    void SetCellsMaxValue(double value) override;
    double GetCellsMaxValue() const override { return m_cellsMax; }
    bool SetCellValue(int row, int col, double value) override;
    double GetCellValue(int row, int col) override;
    void SetColHeaderMinValue(double value) override { m_colHeaderMin = value; }
    double GetColHeaderMinValue() const override { return m_colHeaderMin; }
    void SetColHeaderMaxValue(double value) override { m_colHeaderMax = value; }
    double GetColHeaderMaxValue() const override { return m_colHeaderMax; }
    bool WasColLabelModified(int) override { return true; }
    QuorMatrix<double>* GetColLabels() override { return &m_colLabels; }
    bool SetColLabelValue(int col, double value) override;
    void AcceptModifiedColLabelValue(int) override {}
    double GetColLabelValue(int col) override { return m_colLabels.get(unsigned(col)); }
    void SetRowHeaderMinValue(double value) override { m_rowHeaderMin = value; }
    double GetRowHeaderMinValue() const override { return m_rowHeaderMin; }
    void SetRowHeaderMaxValue(double value) override { m_rowHeaderMax = value; }
    double GetRowHeaderMaxValue() const override { return m_rowHeaderMax; }
    bool WasRowLabelModified(int) override { return true; }
    QuorMatrix<double>* GetRowLabels() override { return &m_rowLabels; }
    bool SetRowLabelValue(int row, double value) override;
    void AcceptModifiedRowLabelValue(int) override {}
    double GetRowLabelValue(int row) override { return m_rowLabels.get(unsigned(row)); }
    void LoadFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    void LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    void LoadColHeaderFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    int GetNumberRows() const override { return int(m_rows); }
    int GetNumberCols() const override { return int(m_cols); }
    void MoveCursorToPosition(wxPoint const& p) override;
    void AutoFollowLoad() override;
    void SetCurrentLoad(double, double) override {}
    void ClearCurrentLoad() override {}
    /// True where the cell holds another value than the one last accepted (the burnt one, as the table
    /// controller shows it first).
    bool WasCellModified(int row, int col) const override;
    bool AreCellsModified() const override;
    void AcceptAllModifiedCells() override;
    void AcceptSingleModifiedCell(int row, int col) override;
    /// True where a modified cell holds a value the digits shown cannot show: its point is ringed and the
    /// value line shows it whole.
    bool IsCellMarked(int row, int col) const;
    bool CreateCells(int, int) override { return true; }
    void UseTargetMarker(bool use) override { m_useTargetMarker = use; }
    void SetRowNumberDigits(unsigned int digits) override { m_rowDigits = digits; }
    void SetColNumberDigits(unsigned int digits) override { m_colDigits = digits; }
    void SetTableNumberDigits(unsigned int digits) override { m_tableDigits = digits; }
    /// Dimensions above 32 on either axis are refused (logged): the matrices hold no more.
    void SetDimension(unsigned int rows, unsigned int cols) override;
    /// Keeps the load point inside the table's labels.
    void SetMarkedPosition(double colAxisValue, double rowAxisValue) override;
    void SetTargetPosition(double value) override { m_targetValue = value; }
    void SetFocusParentSinker(FocusParentSinkerBase* sink) override { m_focusSink = sink; }

    /// Moves the cursor to the cell nearest the load point and ends the highlight.
    void SelectLoad();
    /// Runs the command of a hot-key symbol (what a bound key does); false for an unknown symbol.
    bool RunCommand(const wxString& symbol);
    /// Renders everything the paint handler draws into dc at the given size.
    void Render(wxDC& dc, const wxSize& size);
    /// Rebuilds the cached surface image for the client size (what a paint does when it is flagged).
    void RebuildBackground(const wxSize& size);
    /// Draws the layers over the cached image (markers, load, trail, axes, texts).
    void PaintOverlay(wxDC& dc, const wxSize& size);

    void saveParams();

    // State for the tests and the host.
    wxPoint GetCursor() const { return wxPoint(m_cursorCol, m_cursorRow); }
    bool IsHighlighted(int row, int col) const { return m_highlight.get(unsigned(row), unsigned(col)) != 0; }
    bool AnythingHighlighted() const { return m_anythingHighlighted; }
    wxPoint GetHighlightOrigin() const { return wxPoint(m_originCol, m_originRow); }
    double GetRotationX() const { return m_rotationX; }
    double GetRotationY() const { return m_rotationY; }
    void SetRotation(double x, double y);
    double GetZoom() const { return m_zoom; }
    Point3D GetEye() const { return Point3D(m_eyeX, m_eyeY, m_eyeZ); }
    double GetRangeMin() const { return m_rangeMin; }
    double GetRangeMax() const { return m_rangeMax; }
    void setMinRangeY(double v);
    void setMaxRangeY(double v);
    Point3D GetMarkedPosition() const { return Point3D(m_markedX, m_markedY, 0); }
    const Point3D& GetMarkedPoint() const { return m_markedPoint; }
    const Point3D& GetMinCorner() const { return m_minCorner; }
    const Point3D& GetScale() const { return m_scale; }
    const Matrix& GetFullTransform() const { return m_fullTransform; }
    /// A surface point after the normalisation of the full transform's first steps.
    Point3D NormalisedPoint(int row, int col) const;
    Surface3D* GetSurface() const { return m_surface.get(); }
    Axis3D& GetAxes() { return m_axes; }
    Trail3D& GetTrail() { return m_trail; }
    bool IsAutoFollow() const { return m_autoFollow; }
    bool IsHelpShown() const { return m_helpShown; }
    bool NeedsBackgroundRebuild() const { return m_rebuildBackground; }
    int GetCursorMovingMode() const { return m_cursorMovingMode; }
    void SetCursorMovingMode(int mode) { m_cursorMovingMode = mode; }
    int GetHelpAlign() const;
    wxHotKeyManager* GetHotKeyManager() const { return m_hotKeys.get(); }
    int GetGaugeId() const { return m_gaugeId; }
    const wxString& GetViewName() const { return m_name; }
    /// Texts of the two value lines as they are drawn.
    wxString ValueLineText(int line) const;
    /// Answers of the two range prompts for tests; null uses the framework's text prompt.
    using TextPrompt = std::function<wxString(const wxString& caption)>;
    static void SetTextPrompt(TextPrompt prompt);

private:
    void Init();
    void setDefault();
    void loadParams();
    /// value / divisor, 0 when the divisor is 0.
    static double safeRatio(double value, double divisor) { return divisor != 0.0 ? value / divisor : 0.0; }
    bool inTable(int row, int col) const
    {
        return row >= 0 && col >= 0 && unsigned(row) < m_rows && unsigned(col) < m_cols;
    }

    // Surface and transform.
    void createSurfacePoint(unsigned row, unsigned col);
    void setRangeY();
    void updateSurface(wxDC& dc, const wxSize& size);
    void updateBackBuffer(const wxSize& size);
    void updateAxes(wxDC& dc, const wxSize& size);

    // Load, markers and text.
    void calculateMarkedPosition();
    void bracket(double x, double y, unsigned& c0, unsigned& c1, unsigned& r0, unsigned& r1) const;
    void updateHighlightedPoints(wxDC& dc, const wxSize& size);
    void updateLoadMarker(wxDC& dc, const wxSize& size);
    void renderText(wxDC& dc);
    /// `valueText`, where given, stands for the third value (a cell's value as cellText shows it).
    void displayValues(wxDC& dc, const wxPoint& pos, const wxString& title, const std::vector<double>& values,
                       const std::vector<wxColour>& colours, const wxString& valueText = wxString());
    void renderHelp(wxDC& dc, const wxSize& size);
    void createHelpPanel(int height);
    void drawHelpPanel(wxDC& dc, const wxSize& size);
    SelectableWidgetBase* GetSelectableWidgetBase();

    // Keys and editing.
    bool moveSelected(CursorMove direction);
    bool moveSelectedAbsolute(CursorMove direction);
    bool moveSelectedRelative(CursorMove direction);
    void clearHighlight();
    void moveAndUnhighlight(CursorMove direction);
    void moveAndCopy(CursorMove direction);
    void moveAndHighlightSelected(CursorMove direction);
    void highlightArea(int row1, int col1, int row2, int col2);
    void highlightAll();
    void increaseSelectedCells(double delta);
    /// Every cell back to its accepted value, then the table controller told to bring the ECU's back.
    void undoAllCells();
    /// The cell's value as the value line shows it: to two decimals or the table's digits, more where
    /// those cannot show it.
    wxString cellText(int row, int col) const;
    void increaseCellValue(int row, int col, double delta);
    void interpolateHighlighted();
    void showDialogRangeY(bool minimum);
    void sendQUORTableEditorEvent(int kind, int row, int col, double value);
    bool inEditMode() const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseRightClick(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    // Table.
    unsigned m_rows = 0;
    unsigned m_cols = 0;
    QuorMatrix<double> m_values{0, 0, 0.0};
    /// What each cell held when it was last accepted; an undo goes back to it.
    QuorMatrix<double> m_accepted{0, 0, 0.0};
    QuorMatrix<double> m_colLabels{1, 0, 0.0};
    QuorMatrix<double> m_rowLabels{1, 0, 0.0};
    QuorMatrix<unsigned char> m_highlight{0, 0, 0};
    double m_cellsMin = 0, m_cellsMax = 1;
    double m_rowHeaderMin = 0, m_rowHeaderMax = 1, m_colHeaderMin = 0, m_colHeaderMax = 1;
    double m_rangeMin = 0, m_rangeMax = 1;
    double m_smallStep = 1.0, m_largeStep = 10.0;
    unsigned m_rowDigits = 0, m_colDigits = 0, m_tableDigits = 0;

    // View.
    double m_rotationX = 0, m_rotationY = 0;
    double m_eyeX = 0, m_eyeY = 0, m_eyeZ = 1.5;
    double m_zoom = 1.0;
    Basic3D::Camera3D m_camera;
    Matrix m_centring;
    Matrix m_fullTransform;
    Point3D m_minCorner{0, 0, 0};
    Point3D m_axisMax{1, 1, 1};
    Point3D m_scale{1, 1, 1};
    bool m_helpShown = false;
    bool m_autoFollow = false;
    bool m_useTargetMarker = false;
    int m_cursorMovingMode = 0;
    int m_cursorLabelAlign = 0;
    int m_markedLabelAlign = 0;
    int m_fontSize = 14;

    // Editing.
    int m_cursorRow = 0, m_cursorCol = 0;
    int m_originRow = -1, m_originCol = -1;
    bool m_anythingHighlighted = false;

    // Load.
    double m_markedX = 0, m_markedY = 0;
    Point3D m_markedPoint;
    double m_targetValue = 0;
    Point3D m_targetPoint;

    // Scene.
    std::unique_ptr<Surface3D> m_surface;
    Axis3D m_axes;
    Trail3D m_trail;
    wxColour m_cursorColour{255, 0, 0};
    wxColour m_highlightColour{255, 255, 0};
    wxColour m_loadColour{0, 255, 0};
    wxColour m_targetColour{255, 255, 255};
    wxColour m_markedColour{0, 255, 255};

    // Drawing.
    std::unique_ptr<wxBitmap> m_background;
    bool m_rebuildBackground = true;
    std::unique_ptr<wxBitmap> m_helpImage;
    bool m_helpImageStale = false;

    // Host.
    GaugeDescManager* m_descMgr = nullptr;
    int m_gaugeId = -1;
    wxString m_name;
    FocusParentSinkerBase* m_focusSink = nullptr;
    std::unique_ptr<wxHotKeyManager> m_hotKeys;
    bool m_hasWindow = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(TableEditor3D);
    wxDECLARE_EVENT_TABLE();
};
