/*
 * Draws a table of texts, some holding realtime references, with conditional rows, links, texts
 * and colours. A descriptor found by the grid's name becomes cells, whose measured texts give a
 * minimum size that calculateSize scales to the window. Two inputs then change the cells: refresh
 * fills references from the realtime table, and update evaluates the configuration conditions.
 * Painting keeps a bitmap of the whole grid and draws just the variable cells over it, so a change
 * to anything else has to set m_fullRedraw. Switching grids must unregister the old symbols before
 * the cells and names are cleared and rebuilt.
 */
#include "widgets/multi/ExpressionGridWidget.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "drawing/WidgetThemes.h"
#include "firmware/ui/UserDialogBase.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "widgets/WindowTipper.h"
#include "widgets/multi/ExpressionGridHelper.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(QuorExpressionGridWidget, QuorWidgetBase);

namespace {
/// The point size the measured widths stand for, and the smallest the cells get.
constexpr int BasePointSize = 8;
constexpr int HelpTipMs = 1000;

wxFont cellFontAt(int points)
{
    return wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
}

// Descriptor numbers use -1 for "not given", so a given 0, such as 0 decimals, is kept.
int defaulted(int value, int fallback)
{
    return value == -1 ? fallback : value;
}
} // namespace

// Gives the text used to measure column widths. References become a run of zeros, one for each
// digit plus one for the point: 5 integer digits and 1 decimal give "0000000", about as wide as
// "12345.6". The columns therefore do not depend on the values of the moment.
wxString GridCell::getDefaultText() const
{
    if (!hasVariables())
        return m_text;
    wxString text = m_templateText;
    const wxString zeros(wxUniChar('0'), static_cast<size_t>(std::max(0, m_intDigits + m_decimals + 1)));
    for (const wxString& name : m_variables)
        text.Replace("${" + name + "}", zeros, true);
    return text;
}

// Needed by the wx dynamic class macro, which creates objects without arguments. It builds no
// cells.
QuorExpressionGridWidget::QuorExpressionGridWidget() = default;

QuorExpressionGridWidget::QuorExpressionGridWidget(wxWindow* parent, int id,
                                                   GaugeGroupManagerIF* groupManager,
                                                   GaugeDescManager* descStore, GaugeProperties& record)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style; the system then does not erase the
    // background before a paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    CreateWidget(parent, id, groupManager, descStore, record);
    Logger::log(LOG_MESSAGE, "QuorExpressionGridWidget::Constructor() - BEGIN");
    // The symbol name is a grid name, chosen only through "Change To".
    m_symbolMenuFlag = false;
    m_noDesc = true;
    SetWindowStyle(wxBORDER_NONE);
    m_cellFont = cellFontAt(BasePointSize);
    m_titleFont = wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    createGrid();
    // Width divided by height of the minimum size, or -1 when there is no height to divide by.
    m_sideRatioRestriction = m_minHeight > 0 ? double(m_minWidth) / m_minHeight : -1;
    // A record with neither width nor height gets the minimum size of the grid; otherwise the
    // contents are scaled to the size the window already has.
    calculateSize(record.m_width == -1 && record.m_height == -1);
    m_fullRedraw = true;
    Logger::log(LOG_MESSAGE, "QuorExpressionGridWidget::Constructor() - END");
    m_tipper = new WindowTipper(this, -1, wxDefaultPosition);
    const wxString icons = DirHelper::GetPath(DH_ICONS, true);
    // The order from small to large matters: getHelpBmp searches the list from its end and takes
    // the first icon that fits.
    for (const char* name : {"ul-info-s.png", "ul-info-m.png", "ul-info-l.png", "ul-info-xl.png"})
    {
        wxBitmap icon;
        if (wxFileExists(icons + name))
            icon.LoadFile(icons + name, wxBITMAP_TYPE_PNG);
        // An icon that does not load is never drawn; the smaller ones still are.
        if (icon.IsOk())
            m_infoIcons.push_back(icon);
    }
    Bind(wxEVT_PAINT, &QuorExpressionGridWidget::OnPaint, this);
    // Bound after the base's handlers, so these run first and pass on with Skip().
    Bind(wxEVT_SIZE, &QuorExpressionGridWidget::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &QuorExpressionGridWidget::OnLeftDown, this);
    Bind(wxEVT_MOTION, &QuorExpressionGridWidget::OnMouseMove, this);
}

QuorExpressionGridWidget::~QuorExpressionGridWidget()
{
    unregisterViewer();
}

MTConfigData* QuorExpressionGridWidget::Description()
{
    return MTConfigHelper::getMTConfigData();
}

// ---- Building ----

void QuorExpressionGridWidget::createGrid()
{
    MTConfigData* description = Description();
    // The descriptor is looked up by the grid's name, so m_symbolName has to be set before this
    // runs. A null result is kept and marks the grid as missing for refresh, update and drawTitle.
    m_descriptor =
        description ? description->getExpressionGridDescriptor(m_gaugeProperties.m_symbolName) : nullptr;
    if (m_descriptor)
        createGridFromDesc();
    else
        createDefaultGrid();
    // These three run in this order because the minimum size adds the decoration to the measured
    // text widths and heights.
    calculateDecorationSize();
    findColsLongestText();
    calculateMinSize();
}

// Turns the descriptor into cells, leaving out columns that are empty in all rows. It appends to
// the variable lists without emptying them, so clear has to run before a second build.
void QuorExpressionGridWidget::createGridFromDesc()
{
    ExpressionGridDescriptor& desc = *m_descriptor;
    m_disableCol = desc.m_disableCol;
    const int rows = desc.rows();
    std::vector<int> shown;
    for (int col = 0; col < desc.cols(); ++col)
    {
        bool anyText = false;
        for (int row = 0; row < rows && !anyText; ++row)
            anyText = !desc.cell(row, col).m_text.empty();
        // The list maps grid columns to descriptor columns. With 4 columns of which column 2 is
        // empty it holds 0, 1, 3, so grid column 2 reads descriptor column 3.
        if (anyText)
            shown.push_back(col);
    }
    m_rowCount = static_cast<unsigned>(rows);
    m_colCount = static_cast<unsigned>(shown.size());
    m_rowEnabled.assign(m_rowCount, 1);
    m_cells.assign(m_rowCount, std::vector<GridCell>(m_colCount));
    for (unsigned r = 0; r < m_rowCount; ++r)
        for (unsigned k = 0; k < m_colCount; ++k)
        {
            const ExpressionCellDescriptor& d = desc.cell(int(r), shown[k]);
            GridCell& cell = m_cells[r][k];
            StringSet names;
            QuorExpressionGridWidgetHelper::getVariablesFromString(d.m_text, names);
            for (const wxString& name : names)
                m_allVariables.insert(name);
            cell.m_templateText = d.m_text;
            if (!names.empty())
            {
                // Both lists grow together: entry i of m_variableSets holds the names for the cell
                // at entry i of m_variableCells, and refresh relies on that pairing.
                m_variableSets.push_back(names);
                m_variableCells.emplace_back(r, k);
                // Shown until the first refresh. The text with its references stays in the two
                // templates, of which setActiveText may replace the active one, while
                // m_templateText remains the fallback.
                cell.m_text = "N/A";
                cell.m_variables = names;
                cell.m_activeTemplate = d.m_text;
            }
            else
                cell.m_text = d.m_text;
            cell.m_intDigits = defaulted(d.m_intDigits, 5);
            cell.m_decimals = defaulted(d.m_decimals, 1);
            cell.m_align = defaulted(d.m_align, 512);
            cell.m_links = d.m_links;
            cell.m_texts = d.m_texts;
            cell.m_colors = d.m_colors;
            cell.m_disabled = false;
            cell.m_help = d.m_help;
            // A link counts as enabled until update has evaluated its conditions through
            // setActiveLink.
            cell.m_linkEnabled = true;
        }
}

// Gives one "N/A" cell when the name has no descriptor, so that layout and painting still have
// something to work on. With the descriptor null, refresh and update return at once and the title
// shows the missing name in red.
void QuorExpressionGridWidget::createDefaultGrid()
{
    m_descriptor = nullptr;
    m_disableCol = -1;
    m_rowCount = m_colCount = 1;
    m_rowEnabled.assign(1, 1);
    m_cells.assign(1, std::vector<GridCell>(1));
    GridCell& cell = m_cells[0][0];
    cell.m_text = "N/A";
    cell.m_intDigits = 5;
    cell.m_decimals = 1;
    cell.m_align = 512;
}

// Empties the grid before another one is built. The variable cells must go together with m_cells:
// a position left from a larger grid would index outside the new one at the next refresh.
void QuorExpressionGridWidget::clear()
{
    m_cells.clear();
    m_rowCount = m_colCount = 0;
    m_disableCol = -1;
    for (std::vector<int>* list : {&m_colLineX, &m_rowLineY, &m_minColWidth, &m_longestRow, &m_colWidth,
                                   &m_minRowHeight, &m_rowHeight, &m_rowEnabled})
        list->clear();
    m_allVariables.clear();
    m_variableCells.clear();
    m_variableSets.clear();
    m_descriptor = nullptr;
    m_cellFont = cellFontAt(BasePointSize);
}

// ---- Realtime side ----

void QuorExpressionGridWidget::require()
{
    // Without this guard a repeated call would register the same names again.
    if (m_symbolsRegistered)
        return;
    if (m_mgr)
        for (const wxString& name : m_allVariables)
            m_mgr->registerSymbol(name);
    m_symbolsRegistered = true;
}

void QuorExpressionGridWidget::unregisterSymbols()
{
    if (!m_symbolsRegistered)
        return;
    if (m_mgr)
        for (const wxString& name : m_allVariables)
            m_mgr->unregisterSymbol(name);
}

// Rebuilds the text of the variable cells from their active template, not from the text shown
// last, since that no longer contains the references. With "${rpm} rpm", 1 decimal and a value of
// 812.34 the cell shows "812.3 rpm". A name missing from the table leaves its reference visible.
void QuorExpressionGridWidget::refresh(DoubleHash* values)
{
    if (!m_descriptor || !values)
        return;
    for (size_t i = 0; i < m_variableCells.size(); ++i)
    {
        GridCell& cell = m_cells[m_variableCells[i].first][m_variableCells[i].second];
        wxString text = cell.m_activeTemplate;
        QuorExpressionGridWidgetHelper::replaceRTVariables(*values, m_variableSets[i], &text,
                                                           cell.m_decimals);
        cell.m_text = text;
    }
    setDisabledRows();
    // m_fullRedraw stays as it is, so a refresh alone costs just a repaint of the variable cells.
    Refresh(false);
}

// In the column m_disableCol, a variable cell that shows the same text as the cell above it is
// marked disabled. Texts of 12.0, 12.0 and 14.5 disable row 1 and leave row 2 active. Row 0 has
// nothing above it and is not checked, and an index outside the grid turns the comparison off.
void QuorExpressionGridWidget::setDisabledRows()
{
    if (m_disableCol < 0 || unsigned(m_disableCol) >= m_colCount)
        return;
    const unsigned col = unsigned(m_disableCol);
    for (unsigned r = 1; r < m_rowCount; ++r)
    {
        // The row was switched off by update, and comparing its text here could switch this cell
        // back on.
        if (m_rowEnabled[r] == 0)
            continue;
        GridCell& cell = m_cells[r][col];
        if (cell.hasVariables())
            cell.m_disabled = cell.m_text == m_cells[r - 1][col].m_text;
    }
}

// ---- Configuration side ----

double QuorExpressionGridWidget::calculate(const wxString& condition)
{
    // Without a data manager a condition counts as false, so rows with a condition are disabled
    // and conditional texts and colours do not apply.
    return m_dataMgr ? m_dataMgr->calculate(condition) : 0.0;
}

// Evaluates the conditions for rows, links and texts again and asks for a full repaint if one of
// them changed what is shown. Rows without an entry in m_lineEnable stay enabled.
void QuorExpressionGridWidget::update()
{
    if (!m_descriptor)
        return;
    bool changed = false;
    for (const auto& entry : m_descriptor->m_lineEnable)
    {
        const int row = entry.first;
        if (row < 0 || unsigned(row) >= m_rowCount)
        {
            Logger::logf(LOG_MESSAGE, "INVALID LINE IDX: %d", row);
            continue;
        }
        const int enabled = calculate(entry.second) != 0 ? 1 : 0;
        // Leaving an unchanged row alone also keeps the marks that setDisabledRows has set in it.
        if (enabled == m_rowEnabled[size_t(row)])
            continue;
        m_rowEnabled[size_t(row)] = enabled;
        for (GridCell& cell : m_cells[size_t(row)])
            cell.m_disabled = enabled == 0;
        changed = true;
    }
    // Both results are stored first because the calls change the cells. Written directly into the
    // condition below, the second would be skipped whenever the first returned true.
    const bool links = setLinksEnabled();
    const bool texts = setActiveTexts();
    if (changed || links || texts)
    {
        // Plain cells and links are part of the cached bitmap, which has to be rebuilt to show the
        // change.
        m_fullRedraw = true;
        Refresh(false);
    }
}

bool QuorExpressionGridWidget::setLinksEnabled()
{
    bool changed = false;
    for (auto& row : m_cells)
        for (GridCell& cell : row)
            changed = setActiveLink(cell) || changed;
    return changed;
}

// Takes the first link whose condition is empty or true, and copies its dialog and parameters for
// showLink. If none holds, the cell ends up disabled with no dialog. A cell without links keeps
// its state. The result reports a change between enabled and disabled alone: another dialog looks
// the same on screen and is read at the click.
bool QuorExpressionGridWidget::setActiveLink(GridCell& cell)
{
    const bool before = cell.m_linkEnabled;
    for (const ExpressionCellLink& link : cell.m_links)
    {
        if (link.m_condition.empty() || calculate(link.m_condition) != 0)
        {
            cell.m_linkDialog = link.m_dialog;
            cell.m_linkEnabled = true;
            cell.m_linkParams.clear();
            for (const wxString& name : link.m_params)
                cell.m_linkParams.insert(name);
            break;
        }
        cell.m_linkDialog.clear();
        cell.m_linkEnabled = false;
        cell.m_linkParams.clear();
    }
    return before != cell.m_linkEnabled;
}

bool QuorExpressionGridWidget::setActiveTexts()
{
    bool changed = false;
    for (auto& row : m_cells)
        for (GridCell& cell : row)
            changed = setActiveText(cell) || changed;
    return changed;
}

// Starts from the original text and lets each true condition overwrite it, so the last match wins,
// unlike the links, where the first one does. When no condition holds, the original text returns.
bool QuorExpressionGridWidget::setActiveText(GridCell& cell)
{
    if (cell.m_texts.empty())
        return false;
    // In a cell with variables the choice replaces the template, and the visible text follows at
    // the next refresh. In a plain cell it is the visible text itself.
    wxString& target = cell.hasVariables() ? cell.m_activeTemplate : cell.m_text;
    const wxString before = target;
    target = cell.m_templateText;
    for (const ExprCellText& text : cell.m_texts)
        if (calculate(text.m_condition) != 0)
            target = text.m_text;
    Logger::log(LOG_MESSAGE, target + ", " + cell.m_templateText);
    return target != before;
}

// Positions outside the grid are ignored. No repaint is requested, and a variable cell loses the
// text at the next refresh, which rebuilds it from the template.
void QuorExpressionGridWidget::setCellText(unsigned row, unsigned col, const wxString& text)
{
    if (row >= m_rowCount || col >= m_colCount)
        return;
    m_cells[row][col].m_text = text;
}

// ---- Colours ----

wxColour QuorExpressionGridWidget::themeColour(wxColour WidgetThemeTable::*field) const
{
    // The check is made for the single colour asked for, so a theme that leaves one colour unset
    // still supplies the others.
    if (m_theme && (m_theme->*field).IsOk())
        return m_theme->*field;
    // Without a theme the grid still reads: light lines and text on black.
    if (field == &WidgetThemeTable::background)
        return *wxBLACK;
    if (field == &WidgetThemeTable::variableBackground)
        return wxColour(20, 20, 60);
    if (field == &WidgetThemeTable::inactiveBackground)
        return wxColour(60, 60, 60);
    if (field == &WidgetThemeTable::link)
        return wxColour(80, 160, 255);
    if (field == &WidgetThemeTable::inactive)
        return wxColour(128, 128, 128);
    return *wxWHITE;
}

// Chooses the colours in rising priority: first the theme's, where disabled goes before variable
// and variable before plain, and then the cell's own conditional colours. It runs whenever a cell
// is drawn, so colour conditions are evaluated at paint time and not in update.
void QuorExpressionGridWidget::setActiveColor(GridCell& cell)
{
    if (cell.m_disabled)
        cell.m_background = themeColour(&WidgetThemeTable::inactiveBackground);
    else if (cell.hasVariables())
        cell.m_background = themeColour(&WidgetThemeTable::variableBackground);
    else
        cell.m_background = themeColour(&WidgetThemeTable::background);
    // The link colour goes to cells without variables; a variable cell with a link keeps the
    // normal text colour unless its link is disabled.
    cell.m_foreground = cell.hasLinks() && !cell.hasVariables() ? themeColour(&WidgetThemeTable::link)
                                                                : themeColour(&WidgetThemeTable::border);
    if (cell.hasLinks() && !cell.m_linkEnabled)
        cell.m_foreground = themeColour(&WidgetThemeTable::inactive);
    for (const ExprCellColor& colour : cell.m_colors)
        if (calculate(colour.m_condition) != 0)
        {
            // When several conditions hold, the last one wins. A text that is no colour leaves the
            // current value, so an entry can set the background or the foreground alone.
            getColorFromStr(colour.m_background, cell.m_background);
            getColorFromStr(colour.m_foreground, cell.m_foreground);
        }
}

// Reads "0x" and at least six hex digits as red, green and blue: "0xFF8000" gives 255, 128, 0, and
// "0x80FF8000" gives the same. On any other text it returns false and leaves the colour untouched.
bool QuorExpressionGridWidget::getColorFromStr(const wxString& text, wxColour& colour)
{
    if (text.length() < 8 || !(text.StartsWith("0x") || text.StartsWith("0X")))
        return false;
    unsigned long long value = 0;
    for (size_t i = 2; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = int(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = int(c - 'a') + 10;
        else if (c >= 'A' && c <= 'F')
            digit = int(c - 'A') + 10;
        else
            return false;
        // Higher bits fall off the top; only the low 24 count.
        value = (value << 4) | unsigned(digit);
    }
    colour = wxColour((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, 255);
    return true;
}

// ---- Layout ----

void QuorExpressionGridWidget::calculateDecorationSize()
{
    const int c = int(m_colCount), r = int(m_rowCount);
    // The decoration is the part that does not grow with the window: borders, title, padding on
    // both sides of a cell and the lines between cells. For 3 columns, a border of 2, padding of 3
    // and lines of 1, the width is 4 + 18 + 2 = 24.
    m_decoWidth = 2 * m_borderWidth + c * 2 * m_cellPadding + (c > 0 ? (c - 1) * m_gridLineWidth : 0);
    m_decoHeight =
        2 * m_borderWidth + m_titleHeight + r * 2 * m_cellPadding + (r > 0 ? (r - 1) * m_gridLineWidth : 0);
}

// Measures the default texts and remembers for each column the widest one and its row, which
// calculateSize later uses as the one cell to test. On equal widths the first row stays. All the
// layout lists are sized here to the current grid, so this has to run before any scaling.
void QuorExpressionGridWidget::findColsLongestText()
{
    m_minColWidth.assign(m_colCount, 0);
    m_longestRow.assign(m_colCount, 0);
    m_colWidth.assign(m_colCount, 0);
    m_colLineX.assign(m_colCount, 0);
    m_minRowHeight.assign(m_rowCount, 0);
    m_rowHeight.assign(m_rowCount, 0);
    m_rowLineY.assign(m_rowCount, 0);
    for (unsigned r = 0; r < m_rowCount; ++r)
        for (unsigned c = 0; c < m_colCount; ++c)
        {
            int width = 0, height = 0;
            GetTextExtent(m_cells[r][c].getDefaultText(), &width, &height);
            if (width > m_minColWidth[c])
            {
                m_minColWidth[c] = width;
                m_longestRow[c] = int(r);
            }
        }
    int zeroWidth = 0, zeroHeight = 0;
    GetTextExtent("0", &zeroWidth, &zeroHeight);
    // Rows share the height of a single "0", whatever their cells contain.
    std::fill(m_minRowHeight.begin(), m_minRowHeight.end(), zeroHeight);
}

void QuorExpressionGridWidget::calculateMinSize()
{
    m_textWidthSum = 0;
    for (int width : m_minColWidth)
        m_textWidthSum += width;
    m_textHeightSum = 0;
    for (int height : m_minRowHeight)
        m_textHeightSum += height;
    // The two text sums are kept apart from the decoration because calculateSize divides by them
    // to get its scales.
    m_minWidth = m_textWidthSum + m_decoWidth;
    m_minHeight = m_textHeightSum + m_decoHeight;
    m_minRatio = m_minHeight > 0 ? double(m_minWidth) / m_minHeight : 0;
}

// Scales the running total and takes differences, so rounding errors do not add up. Widths 10, 10,
// 10 at 1.25 end at 13, 25 and 38 and become 13, 12, 13, which is 38 in total; rounding them one
// by one would give 39.
void QuorExpressionGridWidget::scaleRunningSum(const std::vector<int>& minimum, double scale,
                                               std::vector<int>& scaled)
{
    scaled.assign(minimum.size(), 0);
    long long sum = 0;
    int previous = 0;
    for (size_t i = 0; i < minimum.size(); ++i)
    {
        sum += minimum[i];
        const int end = static_cast<int>(double(sum) * scale + 0.5);
        scaled[i] = end - previous;
        previous = end;
    }
}

// Scales columns and rows to the client area and finds the font that fits. With fit set, the
// window first takes the minimum size, and so does the client area of its parent when the gauge
// has the id -1.
void QuorExpressionGridWidget::calculateSize(bool fit)
{
    if (fit)
    {
        SetSize(GetPosition().x, GetPosition().y, m_minWidth, m_minHeight);
        if (m_gaugeProperties.m_id == -1 && GetParent())
        {
            Logger::logf(LOG_MESSAGE,
                         "QuorExpressionGridWidget::calculateSize() - set parent size: w: %d, h: %d",
                         m_minWidth, m_minHeight);
            GetParent()->SetClientSize(m_minWidth, m_minHeight);
        }
    }
    // A grid without rows or shown columns has nothing to scale: border and title only, 8 points.
    if (m_textWidthSum <= 0 || m_textHeightSum <= 0 || m_rowCount == 0 || m_colCount == 0)
        return;
    const wxSize client = GetClientSize();
    // The decoration is taken off first because it keeps its size. A client width of 424 with 24
    // of decoration and 200 of text gives a scale of 2.
    const double hScale = double(client.x - m_decoWidth) / m_textWidthSum;
    const double vScale = double(client.y - m_decoHeight) / m_textHeightSum;
    scaleRunningSum(m_minColWidth, hScale, m_colWidth);
    scaleRunningSum(m_minRowHeight, vScale, m_rowHeight);

    // The search starts at the size the width suggests and goes down one point at a time until the
    // remembered cell of each column fits in width and height. At a scale of 1.6 it starts at 12.
    // BasePointSize is the floor and is taken without a test, which also ends the loop.
    int points = static_cast<int>(BasePointSize * hScale);
    while (true)
    {
        if (points < BasePointSize)
        {
            points = BasePointSize;
            break;
        }
        const wxFont trial = cellFontAt(points);
        bool fits = true;
        for (unsigned c = 0; c < m_colCount && fits; ++c)
        {
            const int row = m_longestRow[c];
            int width = 0, height = 0;
            GetTextExtent(m_cells[size_t(row)][c].m_text, &width, &height, nullptr, nullptr, &trial);
            fits = width <= m_colWidth[c] && height <= m_rowHeight[size_t(row)];
        }
        if (fits)
            break;
        --points;
    }
    m_cellFont.SetPointSize(points);
    caluclateGridsPositions();
}

// Computes the separator lines and cell rectangles from the scaled sizes, so it has to run after
// scaleRunningSum. Painting and mouse handling both read these rectangles.
void QuorExpressionGridWidget::caluclateGridsPositions()
{
    const int b = m_borderWidth, p = m_cellPadding, g = m_gridLineWidth, t = m_titleHeight;
    const size_t cols = m_colCount, rows = m_rowCount;
    m_colLineX.assign(cols, 0);
    m_rowLineY.assign(rows, 0);
    if (cols > 1)
    {
        // A line lies in the gap between two cells. With a border of 2, padding of 3, line width
        // of 1 and a first column of 40, the line is at 48 and the second cell starts at 49.
        m_colLineX[0] = b + 2 * p + m_colWidth[0];
        // There is one line fewer than columns, so the last entry stays 0 and drawGrids stops
        // before it.
        for (size_t i = 1; i + 1 < cols; ++i)
            m_colLineX[i] = m_colLineX[i - 1] + 2 * p + g + m_colWidth[i];
    }
    if (rows > 1)
    {
        m_rowLineY[0] = b + t + 2 * p + m_rowHeight[0];
        for (size_t i = 1; i + 1 < rows; ++i)
            m_rowLineY[i] = m_rowLineY[i - 1] + 2 * p + g + m_rowHeight[i];
    }
    int y = t + b;
    for (size_t r = 0; r < rows; ++r)
    {
        int x = b;
        for (size_t c = 0; c < cols; ++c)
        {
            m_cells[r][c].m_rect = wxRect(x, y, m_colWidth[c] + 2 * p, m_rowHeight[r] + 2 * p);
            x += m_colWidth[c] + 2 * p + g;
        }
        y += m_rowHeight[r] + 2 * p + g;
    }
}

// ---- Painting ----

void QuorExpressionGridWidget::SetNewTheme(WidgetThemeTable* theme)
{
    // The pointer is kept and read at later paints, so the table has to stay valid. The cached
    // bitmap still has the old colours and must be rebuilt.
    m_theme = theme;
    m_fullRedraw = true;
    Refresh(false);
}

void QuorExpressionGridWidget::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

// Draws through one of two paths: a full one that lays out the grid and renders the bitmap again,
// and a short one that copies the bitmap and redraws the variable cells. It works on any device
// context.
void QuorExpressionGridWidget::PaintTo(wxDC& dc)
{
    const wxSize client = GetClientSize();
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (client.x <= 0 || client.y <= 0)
        return;
    // The size comparison catches a bitmap that no longer matches the client area, even if nobody
    // set the flag.
    if (m_fullRedraw || !m_staticImage || m_staticImage->GetSize() != client)
    {
        calculateSize(false);
        m_staticImage = std::make_unique<wxBitmap>(client.x, client.y);
        {
            // The inner block ends the life of this device context, which releases the bitmap
            // before it is drawn below.
            wxMemoryDC image(*m_staticImage);
            image.SetBackground(*wxBLACK_BRUSH);
            image.Clear();
            drawBorder(image);
            drawTitle(image);
            drawGrids(image);
            drawTable(image);
        }
        dc.DrawBitmap(*m_staticImage, 0, 0);
        m_lastPaintedCells = int(m_rowCount * m_colCount);
    }
    else
    {
        dc.DrawBitmap(*m_staticImage, 0, 0);
        // The bitmap holds the variable cells with the values of the last full paint; their filled
        // rectangles cover those old texts.
        drawVariableCellsOnly(dc);
        m_lastPaintedCells = int(m_variableCells.size());
    }
    m_fullRedraw = false;
    // Comes last so that the extra layer lies on top of the cells.
    DrawExtraLayer(dc);
}

void QuorExpressionGridWidget::drawBorder(wxDC& dc)
{
    const int b = m_borderWidth;
    // A pen of width 0 would still draw a thin line, so no border means no drawing at all.
    if (b <= 0)
        return;
    const wxPen previous = dc.GetPen();
    wxPen pen(themeColour(&WidgetThemeTable::border), b);
    pen.SetCap(wxCAP_BUTT);
    pen.SetJoin(wxJOIN_MITER);
    dc.SetPen(pen);
    const wxSize size = GetClientSize();
    // A wide line is centred on its coordinate, hence the half width. With a border of 3, the top
    // line at 1 covers rows 0 to 2, and the bottom one at height - 2 covers the last three rows.
    const int h = b / 2, w = size.x, hh = size.y;
    dc.DrawLine(0, h, w, h);
    dc.DrawLine(0, hh + h - b, w, hh + h - b);
    dc.DrawLine(h, 0, h, hh);
    dc.DrawLine(w + h - b, 0, w + h - b, hh);
    dc.SetPen(previous);
}

void QuorExpressionGridWidget::drawTitle(wxDC& dc)
{
    const wxPen previousPen = dc.GetPen();
    const wxFont previousFont = dc.GetFont();
    const wxColour border = themeColour(&WidgetThemeTable::border);
    dc.SetPen(wxPen(border, 2));
    dc.DrawLine(0, m_titleHeight, GetClientSize().x, m_titleHeight);
    dc.SetFont(m_titleFont);
    wxString title;
    if (m_descriptor)
    {
        dc.SetTextForeground(border);
        // A descriptor without a title is shown under its grid name.
        title = m_descriptor->m_title.empty() ? m_gaugeProperties.m_symbolName : m_descriptor->m_title;
    }
    else
    {
        dc.SetTextForeground(*wxRED);
        title = "Descriptor not found! ( " + m_gaugeProperties.m_symbolName + " )";
    }
    dc.DrawText(title, m_borderWidth + 1, m_borderWidth);
    dc.SetFont(previousFont);
    dc.SetPen(previousPen);
}

void QuorExpressionGridWidget::drawGrids(wxDC& dc)
{
    if (m_colCount == 0 || m_rowCount == 0)
        return;
    const wxPen previous = dc.GetPen();
    dc.SetPen(wxPen(themeColour(&WidgetThemeTable::border), 1));
    const wxSize size = GetClientSize();
    for (size_t i = 0; i + 1 < m_colCount; ++i)
        dc.DrawLine(m_colLineX[i], m_titleHeight, m_colLineX[i], size.y);
    for (size_t i = 0; i + 1 < m_rowCount; ++i)
        dc.DrawLine(0, m_rowLineY[i], size.x, m_rowLineY[i]);
    dc.SetPen(previous);
}

// Paints one cell completely, background included, so it can be drawn over an older state. The pen
// has the background's colour because DrawRectangle also draws an outline.
void QuorExpressionGridWidget::drawCell(wxDC& dc, GridCell& cell, bool withNote)
{
    setActiveColor(cell);
    dc.SetBrush(wxBrush(cell.m_background));
    dc.SetPen(wxPen(cell.m_background, 1));
    dc.SetTextForeground(cell.m_foreground);
    dc.DrawRectangle(cell.m_rect);
    if (cell.hasLinks())
    {
        // The underline is set on a copy, so m_cellFont stays plain for cells without links.
        wxFont underlined = m_cellFont;
        underlined.SetUnderlined(true);
        dc.SetFont(underlined);
    }
    else
        dc.SetFont(m_cellFont);
    const int align = cell.m_align | wxALIGN_CENTER_VERTICAL;
    // In a full paint the text "note" is a marker and is replaced by the info icon, centred, or by
    // the letter "i" if no icon fits. In the short path the text is printed as it is.
    if (!withNote || cell.m_text != "note")
    {
        dc.DrawLabel(cell.m_text, cell.m_rect, align);
        return;
    }
    if (const wxBitmap* icon = getHelpBmp(cell.m_rect))
        dc.DrawBitmap(*icon, cell.m_rect.x + (cell.m_rect.width - icon->GetWidth()) / 2,
                      cell.m_rect.y + (cell.m_rect.height - icon->GetHeight()) / 2, true);
    else
        dc.DrawLabel("i", cell.m_rect, align);
}

void QuorExpressionGridWidget::drawTable(wxDC& dc)
{
    const wxFont font = dc.GetFont();
    const wxPen pen = dc.GetPen();
    const wxBrush brush = dc.GetBrush();
    for (auto& row : m_cells)
        for (GridCell& cell : row)
            drawCell(dc, cell, true);
    dc.SetFont(font);
    dc.SetPen(pen);
    dc.SetBrush(brush);
}

void QuorExpressionGridWidget::drawVariableCellsOnly(wxDC& dc)
{
    const wxFont font = dc.GetFont();
    for (const auto& position : m_variableCells)
        drawCell(dc, m_cells[position.first][position.second], false);
    dc.SetFont(font);
}

// Returns the last, and so largest, loaded icon that fits the cell in both directions, or null.
// The pointer refers into m_infoIcons and is valid while that list is unchanged.
const wxBitmap* QuorExpressionGridWidget::getHelpBmp(const wxRect& rect) const
{
    for (auto icon = m_infoIcons.rbegin(); icon != m_infoIcons.rend(); ++icon)
        if (icon->GetWidth() <= rect.width && icon->GetHeight() <= rect.height)
            return &*icon;
    return nullptr;
}

void QuorExpressionGridWidget::OnSize(wxSizeEvent& event)
{
    Logger::log(LOG_MESSAGE, "QuorExpressionGridWidget::OnSize");
    Logger::logf(LOG_MESSAGE, "m_sideRatioRestriction: %.2f", m_sideRatioRestriction);
    // The layout itself is left to the next paint, where PaintTo calls calculateSize.
    m_fullRedraw = true;
    Refresh(false);
    event.Skip();
}

// ---- Mouse and menu ----

std::pair<int, int> QuorExpressionGridWidget::getCellPosition(const wxPoint& point) const
{
    // A point on the title, the border or a separator line belongs to no cell and gives -1, -1,
    // which callers test through the first number.
    for (unsigned r = 0; r < m_rowCount; ++r)
        for (unsigned c = 0; c < m_colCount; ++c)
            if (m_cells[r][c].m_rect.Contains(point))
                return {int(r), int(c)};
    return {-1, -1};
}

void QuorExpressionGridWidget::OnMouseMove(wxMouseEvent& event)
{
    if (IsEditMode())
    {
        SetCursor(wxNullCursor);
        event.Skip();
        return;
    }
    const auto position = getCellPosition(event.GetPosition());
    if (position.first < 0)
        return;
    const GridCell& cell = m_cells[size_t(position.first)][size_t(position.second)];
    // The hand appears for a disabled link too; a click on it just writes a log line.
    SetCursor(cell.hasLinks() ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
    event.Skip();
}

// Outside edit mode a click follows the link of the cell and opens or closes the note's help.
void QuorExpressionGridWidget::OnLeftDown(wxMouseEvent& event)
{
    if (IsEditMode())
    {
        Logger::log(LOG_MESSAGE, "It does not work in EDIT MODE!");
        event.Skip();
        return;
    }
    const wxPoint point = event.GetPosition();
    if (!GetShape().Contains(point))
        return;
    SetFocus();
    const auto position = getCellPosition(point);
    // The position may be -1, -1 here, since showLink checks the range itself.
    showLink(position);
    if (position.first < 0 || !m_tipper)
        return;
    const GridCell& cell = m_cells[size_t(position.first)][size_t(position.second)];
    // A click on a note opens its help at the pointer. While the tip is visible, a click on any
    // cell, the note included, hides it.
    if (cell.m_text == "note" && !m_tipper->IsShown())
    {
        m_tipper->Move(ClientToScreen(point));
        m_tipper->ShowMsg(cell.m_help, HelpTipMs, false);
    }
    else
        m_tipper->HideWin();
}

void QuorExpressionGridWidget::showLink(std::pair<int, int> position)
{
    if (position.first < 0 || unsigned(position.first) >= m_rowCount || position.second < 0 ||
        unsigned(position.second) >= m_colCount)
        return;
    const GridCell& cell = m_cells[size_t(position.first)][size_t(position.second)];
    if (!cell.hasLinks())
        return;
    if (!cell.m_linkEnabled)
    {
        Logger::log(LOG_MESSAGE, "Link is disabled!");
        return;
    }
    wxString params;
    // The names are joined with commas and no spaces, as in "a,b". They come from a set, so a name
    // given twice appears once.
    for (const wxString& name : cell.m_linkParams)
        params += (params.empty() ? "" : ",") + name;
    // The cast gives null both when the context has no such object and when it has another type,
    // and the click is then just logged.
    auto* dialogs = dynamic_cast<UserDialogBase*>(QuorContextHelper::getObject("UserDialogBase"));
    if (!dialogs)
    {
        Logger::log(
            LOG_MESSAGE,
            "QuorExpressionGridWidget::OnLeftDown() - UserDialogManager Object not found in QuorContext!");
        return;
    }
    dialogs->showDialog(cell.m_linkDialog, params);
}

// Adds the "Change To" submenu with the other grids of the description. The map from id to name is
// rebuilt at each opening, because the same id may stand for another grid next time.
void QuorExpressionGridWidget::createWidgetMenu(wxMenu& menu)
{
    Logger::log(LOG_MESSAGE, "QuorExpressionGridWidget::createWidgetMenu()");
    m_menuGrids.clear();
    auto* grids = new wxMenu;
    if (MTConfigData* description = Description())
    {
        size_t used = 0;
        for (const auto& grid : description->m_expressionGrids)
        {
            if (grid->m_name == m_gaugeProperties.m_symbolName)
                continue;
            // Ids are created and bound once and then reused. If 3 were needed before and 4 are
            // needed now, just one is added; binding an old id again would run the handler twice
            // for one choice.
            if (used == m_changeIds.size())
            {
                m_changeIds.push_back(wxNewId());
                Bind(wxEVT_MENU, &QuorExpressionGridWidget::OnPopupMenuChangeGrid, this, m_changeIds.back());
            }
            const int id = m_changeIds[used++];
            grids->Append(id, grid->m_name);
            m_menuGrids[id] = grid->m_name;
        }
    }
    // The parent menu takes over the submenu and deletes it.
    menu.AppendSubMenu(grids, "Change To");
}

// Switches to the chosen grid and stores its name. An id that the last opened menu did not assign
// is ignored.
void QuorExpressionGridWidget::OnPopupMenuChangeGrid(wxCommandEvent& event)
{
    const auto entry = m_menuGrids.find(event.GetId());
    if (entry == m_menuGrids.end())
        return;
    const wxString name = entry->second;
    m_gaugeProperties.m_symbolName = name;
    if (m_groupManager)
        m_groupManager->SaveSymbolname(m_gaugeProperties.m_id, name);
    // Has to come before clear, which empties the list of names that unregistering walks through.
    unregisterSymbols();
    clear();
    createGrid();
    calculateSize(true);
    // While this flag is set, require returns at once and the new grid's names would not be
    // registered, so it is reset before the manager is notified.
    m_symbolsRegistered = false;
    if (m_mgr)
        m_mgr->requireChanged();
    m_fullRedraw = true;
    // The new cells have no evaluated conditions yet. For a missing descriptor update returns
    // early, so the repaint is also requested directly below.
    update();
    Refresh(false);
}
