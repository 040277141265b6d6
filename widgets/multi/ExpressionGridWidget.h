// The expression grid gauge: one "ExpressionGrid" table of the ECU description, chosen by the gauge
// record's symbol name. Cell texts carry references to realtime values that every refresh fills in;
// row enables, conditional texts, colours and links follow the configuration; a click on a link opens
// its data-defined dialog and one on a "note" cell shows its help. The context menu's "Change To" shows
// another grid of the description. Realtime refreshes redraw only the cells with references over a
// cached picture of the rest.
#pragma once

#include "common/Containers.h"
#include "data/STDataMgr.h"
#include "parsers/ExpressionGridDescriptor.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/bitmap.h>
#include <wx/font.h>

#include <memory>
#include <utility>
#include <vector>

class MTConfigData;

/// One shown cell of the grid.
class GridCell
{
public:
    /// The widest text the cell can show: references as runs of "0" (integer digits + decimals + 1).
    wxString getDefaultText() const;
    bool hasVariables() const { return !m_variables.empty(); }
    bool hasLinks() const { return !m_links.empty(); }

    wxRect m_rect;
    wxString m_text;
    wxString m_templateText;
    wxString m_activeTemplate;
    int m_intDigits = 5;
    int m_decimals = 1;
    int m_align = 512;
    StringSet m_variables;
    ExpressionCellLinkArray m_links;
    ExprCellTextArray m_texts;
    ExprCellColorArray m_colors;
    wxColour m_background;
    wxColour m_foreground;
    bool m_disabled = false;
    bool m_linkEnabled = true;
    wxString m_linkDialog;
    wxString m_help;
    StringSet m_linkParams;
};

class QuorExpressionGridWidget : public QuorWidgetBase, public STDataViewerBase
{
public:
    QuorExpressionGridWidget();
    QuorExpressionGridWidget(wxWindow* parent, int id, GaugeGroupManagerIF* groupManager,
                             GaugeDescManager* descStore, GaugeProperties& record);
    ~QuorExpressionGridWidget() override;

    // Gauge operations.
    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override {}
    void setSize(int, int) override {}
    void require() override;
    void unregisterSymbols() override;
    void refresh(DoubleHash* values) override;
    void createWidgetMenu(wxMenu& menu) override;
    wxRegion GetShape() override { return wxRegion(0, 0, GetSize().x, GetSize().y); }
    wxRegion GetBorderRegion() override { return wxRegion(0, 0, 1, 1); }
    void SetValue(double) override {}
    // Configuration viewer.
    void update() override;
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}

    // Building.
    void createGrid();
    void createGridFromDesc();
    void createDefaultGrid();
    void clear();

    // Conditions and colours.
    bool setActiveTexts();
    bool setActiveText(GridCell& cell);
    bool setLinksEnabled();
    bool setActiveLink(GridCell& cell);
    void setDisabledRows();
    void setActiveColor(GridCell& cell);
    /// "0x" + at least six hexadecimal digits: red bits 16-23, green 8-15, blue 0-7; else unchanged.
    static bool getColorFromStr(const wxString& text, wxColour& colour);
    void setCellText(unsigned row, unsigned col, const wxString& text);

    // Layout and painting.
    void calculateDecorationSize();
    void findColsLongestText();
    void calculateMinSize();
    void calculateSize(bool fit);
    void caluclateGridsPositions();
    /// Everything a paint shows, on any device context (the paint handler passes its buffered one).
    void PaintTo(wxDC& dc);
    void drawBorder(wxDC& dc);
    void drawTitle(wxDC& dc);
    void drawGrids(wxDC& dc);
    void drawTable(wxDC& dc);
    void drawVariableCellsOnly(wxDC& dc);
    /// The largest info icon that fits the rectangle; null when none does.
    const wxBitmap* getHelpBmp(const wxRect& rect) const;

    // Mouse and menu.
    /// The cell under the point, (-1, -1) when none.
    std::pair<int, int> getCellPosition(const wxPoint& point) const;
    void showLink(std::pair<int, int> position);
    void OnLeftDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnPopupMenuChangeGrid(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    // What the tests look at.
    unsigned GetRowCount() const { return m_rowCount; }
    unsigned GetColCount() const { return m_colCount; }
    GridCell& Cell(unsigned row, unsigned col) { return m_cells[row][col]; }
    const ExpressionGridDescriptor* GetDescriptor() const { return m_descriptor; }
    const StringSet& GetAllVariables() const { return m_allVariables; }
    bool IsFullRedrawPending() const { return m_fullRedraw; }
    bool AreSymbolsRegistered() const { return m_symbolsRegistered; }
    int GetMinWidth() const { return m_minWidth; }
    int GetMinHeight() const { return m_minHeight; }
    int GetDecoWidth() const { return m_decoWidth; }
    int GetTextWidthSum() const { return m_textWidthSum; }
    const std::vector<int>& GetColWidths() const { return m_colWidth; }
    const std::vector<int>& GetColLines() const { return m_colLineX; }
    const wxFont& GetCellFont() const { return m_cellFont; }
    const Int2StringHash& GetMenuGrids() const { return m_menuGrids; }
    const std::vector<int>& GetRowEnabled() const { return m_rowEnabled; }
    WindowTipper* GetHelpTipper() const { return m_tipper; }
    /// How many cells the last paint drew (all of them on a full redraw, else the cells with references).
    int GetLastPaintedCells() const { return m_lastPaintedCells; }

private:
    static MTConfigData* Description();
    wxColour themeColour(wxColour WidgetThemeTable::*field) const;
    void drawCell(wxDC& dc, GridCell& cell, bool withNote);
    double calculate(const wxString& condition);
    /// Scales the running sum of `minimum` by `scale` into `scaled`, so the parts add up to the whole.
    static void scaleRunningSum(const std::vector<int>& minimum, double scale, std::vector<int>& scaled);

    std::vector<std::vector<GridCell>> m_cells;
    unsigned m_colCount = 0;
    unsigned m_rowCount = 0;
    int m_disableCol = -1;
    bool m_symbolsRegistered = false;
    std::unique_ptr<wxBitmap> m_staticImage;
    std::vector<int> m_colLineX;
    std::vector<int> m_rowLineY;
    std::vector<int> m_rowEnabled;
    bool m_fullRedraw = true;
    Int2StringHash m_menuGrids;
    int m_titleHeight = 20;
    std::vector<int> m_minColWidth;
    std::vector<int> m_longestRow;
    std::vector<int> m_colWidth;
    std::vector<int> m_minRowHeight;
    std::vector<int> m_rowHeight;
    int m_decoWidth = 0;
    int m_decoHeight = 0;
    int m_textWidthSum = 0;
    int m_textHeightSum = 0;
    int m_minWidth = 0;
    int m_minHeight = 0;
    double m_minRatio = 0;
    double m_sideRatioRestriction = -1;
    ExpressionGridDescriptor* m_descriptor = nullptr;
    std::vector<StringSet> m_variableSets;
    std::vector<std::pair<unsigned, unsigned>> m_variableCells;
    StringSet m_allVariables;
    wxFont m_cellFont;
    wxFont m_titleFont;
    int m_borderWidth = 2;
    int m_cellPadding = 1;
    int m_gridLineWidth = 1;
    std::vector<wxBitmap> m_infoIcons;
    WindowTipper* m_tipper = nullptr;
    /// Menu ids of the "Change To" entries, bound once and reused by every later menu.
    std::vector<int> m_changeIds;
    int m_lastPaintedCells = 0;

    wxDECLARE_DYNAMIC_CLASS(QuorExpressionGridWidget);
};
