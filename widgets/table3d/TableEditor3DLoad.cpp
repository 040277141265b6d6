// The load point of the 3-D table view, its markers and trail, the two value lines and the key help.
#include "widgets/table3d/TableEditor3D.h"

#include "common/Logger.h"
#include "common/Math.h"
#include "data/CellRules.h"
#include "drawing/wxAgg.h"
#include "hotkeys/HotKeyManager.h"

#include <wx/dc.h>

#include <algorithm>

void TableEditor3D::SetMarkedPosition(double x, double y)
{
    // Without cells there are no labels to compare with, so the position is kept as given.
    // updateLoadMarker passes it through here again at each draw, which brings it into range once
    // the table has labels.
    if (m_cols == 0 || m_rows == 0)
    {
        m_markedX = x;
        m_markedY = y;
        return;
    }
    const double firstCol = m_colLabels.get(0);
    const double lastCol = m_colLabels.get(m_cols - 1);
    const double firstRow = m_rowLabels.get(0);
    const double lastRow = m_rowLabels.get(m_rows - 1);
    m_markedX = x < firstCol ? firstCol : x > lastCol ? lastCol - 1.0 : x;
    // Row labels fall from the first row to the last, so the first is the upper limit. With rows
    // from 100 down to 20, 120 becomes 100 and 5 becomes 20.
    m_markedY = y > firstRow ? firstRow : y < lastRow ? lastRow : y;
}

void TableEditor3D::AutoFollowLoad()
{
    if (m_autoFollow)
        SelectLoad();
}

// Finds the two columns and two rows around a point. The table must have cells, as m_cols - 1
// would wrap at zero; both callers check this first. With a single column or row, both indexes of
// the pair are 0.
void TableEditor3D::bracket(double x, double y, unsigned& c0, unsigned& c1, unsigned& r0, unsigned& r1) const
{
    c1 = m_cols - 1;
    // Takes the first label above x as the right neighbour. For columns 500, 1000, 1500 and x =
    // 1200 that gives c1 = 2 and c0 = 1. At x = 1500 no label is larger, and c1 keeps the last
    // column.
    for (unsigned c = 0; c < m_cols; ++c)
        if (m_colLabels.get(c) > x)
        {
            c1 = c;
            break;
        }
    c0 = c1 > 0 ? c1 - 1 : 0;
    r0 = 0;
    // Searches upward from the last row because row labels fall. For rows 100, 60, 20 and y = 40,
    // 60 is the first label above it, so r0 = 1 and r1 = 2. At y = 100 none is larger and r0 stays
    // 0.
    for (unsigned i = m_rows; i-- > 0;)
        if (m_rowLabels.get(i) > y)
        {
            r0 = i;
            break;
        }
    r1 = std::min(r0 + 1, m_rows - 1);
}

void TableEditor3D::calculateMarkedPosition()
{
    if (m_cols == 0 || m_rows == 0)
        return;
    const double firstCol = m_colLabels.get(0);
    const double lastCol = m_colLabels.get(m_cols - 1);
    const double firstRow = m_rowLabels.get(0);
    const double lastRow = m_rowLabels.get(m_rows - 1);
    // A position outside the labels leaves m_markedPoint at its former value.
    if (m_markedX < firstCol || m_markedX > lastCol || m_markedY < lastRow || m_markedY > firstRow)
        return;
    unsigned c0, c1, r0, r1;
    bracket(m_markedX, m_markedY, c0, c1, r0, r1);
    auto corner = [this](unsigned r, unsigned c) {
        return Math::Point3D{m_colLabels.get(c), m_rowLabels.get(r), m_values.get(r, c)};
    };
    Math::Point3D p{m_markedX, m_markedY, 0.0};
    // The interpolation writes its result into p.z. If it reports failure, the point is given
    // height 0.
    const double value =
        Math::linearInterpolation3D(corner(r0, c0), corner(r0, c1), corner(r1, c0), corner(r1, c1), p) ? p.z
                                                                                                       : 0.0;
    // The horizontal coordinates are taken relative to the largest labels, while the height stays
    // in cell units, so it can be printed as the load value and compared with m_targetValue.
    m_markedPoint = Point3D(safeRatio(m_markedX, lastCol), value, safeRatio(m_markedY, firstRow));
}

// Puts the cursor on the cell nearest to the load. For x = 1200 between columns 1000 and 1500 the
// middle is 1250, so column 1000 wins; a point exactly in the middle goes to the lower label, for
// rows as well.
void TableEditor3D::SelectLoad()
{
    if (m_cols == 0 || m_rows == 0)
        return;
    unsigned c0, c1, r0, r1;
    bracket(m_markedX, m_markedY, c0, c1, r0, r1);
    const unsigned col = m_markedX > (m_colLabels.get(c0) + m_colLabels.get(c1)) / 2 ? c1 : c0;
    const unsigned row = m_markedY > (m_rowLabels.get(r0) + m_rowLabels.get(r1)) / 2 ? r0 : r1;
    // The old origin must go before the cursor jumps, or the next edit would cover the area
    // between the two.
    clearHighlight();
    m_cursorRow = int(row);
    m_cursorCol = int(col);
}

void TableEditor3D::updateHighlightedPoints(wxDC& dc, const wxSize& size)
{
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c)
            if (m_highlight.get(r, c))
            {
                const Point4D* p = m_surface->getPoint(r, c);
                Marker3D marker(*p, m_minCorner, 3, Marker3D::MARKER_CROSS, m_highlightColour, false);
                marker.render(dc, size.x, size.y, &m_fullTransform);
            }
    // The rings and the cursor cross look up surface points by table row and column, so they need
    // a cursor inside the table and a surface with as many points as the table has cells.
    if (!inTable(m_cursorRow, m_cursorCol) || m_rows * m_cols != m_surface->getRows() * m_surface->getCols())
    {
        Logger::logf(0, "-----TableEditor3D::updateHighlightedPoints() - boundary check failed");
        return;
    }
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c)
            if (IsCellMarked(int(r), int(c)))
            {
                Marker3D ring(*m_surface->getPoint(r, c), m_minCorner, 4, Marker3D::MARKER_CIRCLE,
                              m_markedColour, false);
                ring.render(dc, size.x, size.y, &m_fullTransform);
            }
    // Drawn last so that the cursor stays visible on top of highlight crosses and rings.
    const Point4D* p = m_surface->getPoint(unsigned(m_cursorRow), unsigned(m_cursorCol));
    Marker3D marker(*p, m_minCorner, 5, Marker3D::MARKER_CROSS, m_cursorColour, true);
    marker.render(dc, size.x, size.y, &m_fullTransform);
}

void TableEditor3D::updateLoadMarker(wxDC& dc, const wxSize& size)
{
    // The order matters: the position is first brought into the label range, then turned into a
    // point, and only then used by the target marker, the load marker and the trail.
    SetMarkedPosition(m_markedX, m_markedY);
    calculateMarkedPosition();
    if (m_useTargetMarker)
    {
        // The target shares the load's place in the table and differs only in height, so the two
        // circles stand above each other.
        m_targetPoint = Point3D(m_markedPoint.x, m_targetValue, m_markedPoint.z);
        Marker3D target(m_targetPoint, m_minCorner, 5, Marker3D::MARKER_CIRCLE, m_targetColour, true);
        target.render(dc, size.x, size.y, &m_fullTransform);
    }
    Marker3D load(m_markedPoint, m_minCorner, 5, Marker3D::MARKER_CIRCLE, m_loadColour, true);
    load.render(dc, size.x, size.y, &m_fullTransform);
    // The trail gains one point per draw while it is enabled.
    if (m_trail.enabled)
        m_trail.addTrailPoint(m_markedPoint);
    m_trail.render(dc, size.x, size.y, &m_fullTransform);
}

wxString TableEditor3D::cellText(int row, int col) const
{
    const double value = inTable(row, col) ? m_values.get(unsigned(row), unsigned(col)) : 0.0;
    // At least two digits are requested: a setting of 0 gives 2, a setting of 3 stays 3. A cell
    // outside the table reads as 0.
    return CellRules::wholeText(value, std::max(2, int(m_tableDigits)));
}

bool TableEditor3D::IsCellMarked(int row, int col) const
{
    // Unmodified cells drop out before their value is read. A modified one is marked when
    // CellRules::shows answers no for its value at the table's digits.
    return WasCellModified(row, col) &&
           !CellRules::shows(m_values.get(unsigned(row), unsigned(col)), int(m_tableDigits));
}

wxString TableEditor3D::ValueLineText(int line) const
{
    if (line == 0)
        return wxString::Format("selected ( %.2f,  %.2f ) =  ", m_colLabels.get(unsigned(m_cursorCol)),
                                m_rowLabels.get(unsigned(m_cursorRow))) +
               cellText(m_cursorRow, m_cursorCol);
    wxString text = wxString::Format("marked ( %.2f,  %.2f ) =  %.2f", m_markedX, m_markedY, m_markedPoint.y);
    if (m_useTargetMarker)
        text += wxString::Format(" ( %.2f )", m_targetValue);
    return text;
}

void TableEditor3D::renderText(wxDC& dc)
{
    const int h = dc.GetTextExtent("(TEST)").y;
    const wxColour axisX = m_axes.getAxisColour(Axis3D::AXIS_X);
    const wxColour axisY = m_axes.getAxisColour(Axis3D::AXIS_Y);
    const wxColour axisZ = m_axes.getAxisColour(Axis3D::AXIS_Z);
    // The colours follow the title, column label, row label and value. Row labels run along the Z
    // axis and values along Y, hence the order X, Z, Y.
    displayValues(dc, wxPoint(10, 5), "selected (",
                  {m_colLabels.get(unsigned(m_cursorCol)), m_rowLabels.get(unsigned(m_cursorRow)),
                   m_values.get(unsigned(m_cursorRow), unsigned(m_cursorCol))},
                  {m_cursorColour, axisX, axisZ, axisY}, cellText(m_cursorRow, m_cursorCol));
    std::vector<double> marked = {m_markedX, m_markedY, m_markedPoint.y};
    std::vector<wxColour> colours = {m_loadColour, axisX, axisZ, axisY};
    if (m_useTargetMarker)
    {
        // Value and colour are added together, because displayValues shows the fourth value only
        // if a fifth colour comes with it.
        marked.push_back(m_targetValue);
        colours.push_back(m_targetColour);
    }
    displayValues(dc, wxPoint(10, 5 + h), "marked (", marked, colours);
}

void TableEditor3D::displayValues(wxDC& dc, const wxPoint& pos, const wxString& title,
                                  const std::vector<double>& values, const std::vector<wxColour>& colours,
                                  const wxString& valueText)
{
    // Three values and four colours are the least the pieces below index; with fewer, nothing is
    // drawn.
    if (values.size() < 3 || colours.size() < 4)
        return;
    struct Piece
    {
        wxString text;
        size_t colour;
    };
    std::vector<Piece> pieces = {
        {title, 0},
        {wxString::Format(" %.2f, ", values[0]), 1},
        {wxString::Format(" %.2f", values[1]), 2},
        {" ) = ", 0},
        {valueText.empty() ? wxString::Format(" %.2f", values[2]) : " " + valueText, 3}};
    if (values.size() >= 4 && colours.size() >= 5)
        pieces.push_back({wxString::Format(" ( %.2f )", values[3]), 4});
    int x = pos.x;
    // Each piece may have its own colour, so the line is drawn piecewise: a piece 60 pixels wide
    // starting at 10 puts the next one at 70.
    for (const Piece& piece : pieces)
    {
        dc.SetTextForeground(colours[piece.colour]);
        dc.DrawText(piece.text, x, pos.y);
        x += dc.GetTextExtent(piece.text).x;
    }
}

// Chooses a corner for the help hint that neither value label uses, preferring the top right. With
// the labels at top right and top left, the hint goes to the bottom left.
int TableEditor3D::GetHelpAlign() const
{
    const int corners[] = {0, wxALIGN_RIGHT, wxALIGN_BOTTOM, wxALIGN_BOTTOM | wxALIGN_RIGHT};
    // Keeps only the right and bottom bits; left and top are 0 in wxWidgets, so 0 stands for the
    // top left corner.
    auto cornerOf = [](int align) { return align & (wxALIGN_RIGHT | wxALIGN_BOTTOM); };
    const int taken[] = {cornerOf(m_cursorLabelAlign), cornerOf(m_markedLabelAlign)};
    auto isTaken = [&taken](int corner) { return taken[0] == corner || taken[1] == corner; };
    if (!isTaken(wxALIGN_RIGHT))
        return wxALIGN_RIGHT;
    for (int corner : corners)
        if (!isTaken(corner))
            return corner;
    // Two labels can take at most two of the four corners, so the loop above has already returned
    // a free one.
    return wxALIGN_RIGHT;
}

void TableEditor3D::renderHelp(wxDC& dc, const wxSize& size)
{
    dc.SetTextForeground(*wxWHITE);
    wxString text;
    // Without a hot key manager the hint stays empty, but the panel can still be drawn.
    if (m_hotKeys)
        text = m_hotKeys->GetHotKeyTitleBySymbol("TABLE_EDITOR_3D_KEY_DISPLAY_HELP") + ": " +
               m_hotKeys->GetHotKeyStringBySymbol("TABLE_EDITOR_3D_KEY_DISPLAY_HELP");
    dc.DrawLabel(text, wxRect(wxPoint(0, 0), size).Deflate(5), GetHelpAlign());
    if (m_helpShown)
        drawHelpPanel(dc, size);
}

void TableEditor3D::createHelpPanel(int height)
{
    HotKeyDescArray list;
    if (m_hotKeys)
        m_hotKeys->GetHotKeyList(list, nullptr);
    const size_t n = list.GetCount();
    // Picks a text size that lets n lines fit the height, between 5 and 9.5. For a height of 502
    // and 40 keys, 480 / 40 / 1.6 = 7.5, so the pitch is 12 and the panel is again 502 high. An
    // empty list must not reach the division.
    const double t = n ? std::clamp((height - 20 - 2) / double(n) / 1.6, 5.0, 9.5) : 5.0;
    const double pitch = 1.6 * t;
    double tw = 0, kw = 0;
    // The widest title decides where the key column starts, so all entries are measured before the
    // canvas is created.
    for (size_t i = 0; i < n; ++i)
    {
        tw = std::max(tw, wxAgg::getTextWidth(list[i].m_title, t));
        kw = std::max(kw, wxAgg::getTextWidth(list[i].m_keystring, t));
    }
    const double width = tw + 20 + 20 + kw;
    const double panelHeight = pitch * double(n) + 20 + 2;
    wxAgg canvas{unsigned(width), unsigned(panelHeight)};
    // Starts fully transparent so that nothing shows outside the rounded corners.
    canvas.clear(wxColour(0, 0, 0, 0));
    canvas.setPen(wxColour(0, 0, 0, 255));
    canvas.setBrush(wxColour(255, 255, 255, 200));
    canvas.drawFilledRoundedRectangle(1, 1, width - 4, panelHeight - 4, 10, 2);
    canvas.setPen(wxColour(0, 0, 0, 255));
    for (size_t i = 0; i < n; ++i)
    {
        const double y = double(i + 1) * pitch + 10;
        canvas.drawText(list[i].m_title, 10, y, 0, t, 1);
        canvas.drawText(list[i].m_keystring, tw + 20, y, 0, t, 1);
    }
    m_helpImage.reset(canvas.renderToBitmap());
}

void TableEditor3D::drawHelpPanel(wxDC& dc, const wxSize& size)
{
    // The panel is kept as a bitmap between draws, as measuring and drawing all entries each time
    // would be wasted work.
    if (!m_helpImage || m_helpImageStale)
        createHelpPanel(size.y);
    if (!m_helpImage || !m_helpImage->IsOk())
        return;
    // Centred in the view; a panel larger than the view gets a negative offset and is cut equally
    // on both sides.
    dc.DrawBitmap(*m_helpImage, (size.x - m_helpImage->GetWidth()) / 2,
                  (size.y - m_helpImage->GetHeight()) / 2, false);
}
