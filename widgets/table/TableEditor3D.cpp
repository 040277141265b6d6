/*
 * Keeps a copy of a table's cells and labels and draws the cells as a wire mesh. CreateCells()
 * fixes the size and has to come before the setters and Load methods, which drop whatever lies
 * outside it. A changed cell asks for a repaint, and Render() then works out the height scale
 * afresh from the stored cells.
 */
#include "widgets/table/TableEditor3D.h"

#include <GL/gl.h>

#include <algorithm>

TableEditor3D::TableEditor3D(wxWindow* parent, EditManagerIF* editManager, GaugeDescManager* descMgr,
                             int gaugeId, const wxString& name, int id, const wxPoint& pos,
                             const wxSize& size, int style)
    : GLCanvas3D(parent, id, pos, size, style, "GLCanvas3D"), m_editManager(editManager), m_descMgr(descMgr),
      m_gaugeId(gaugeId), m_name(name)
{
    // Placeholders: m_rows and m_cols are still 0, so the accessors refuse every index until
    // CreateCells() succeeds.
    m_rowLabels.setSize(1, 1);
    m_colLabels.setSize(1, 1);
    m_cells.setSize(1, 1);
}

bool TableEditor3D::CreateCells(int rows, int cols)
{
    if (rows < 1 || cols < 1)
        return false;
    // At most 32 by 32 cells are kept: a request for 40 by 20 becomes 32 by 20 and still returns
    // true.
    m_rows = std::min(rows, 32);
    m_cols = std::min(cols, 32);
    m_cells.setSize(m_rows, m_cols);
    m_cells.fill(0.0);
    m_rowLabels.setSize(1, m_rows);
    m_colLabels.setSize(1, m_cols);
    Refresh(false);
    return true;
}

bool TableEditor3D::SetCellValue(int row, int col, double value)
{
    if (!inTable(row, col))
        return false;
    m_cells.set(row, col, value);
    Refresh(false);
    return true;
}

double TableEditor3D::GetCellValue(int row, int col)
{
    return inTable(row, col) ? m_cells.get(row, col) : 0.0;
}

bool TableEditor3D::SetColLabelValue(int col, double value)
{
    if (col < 0 || col >= m_cols)
        return false;
    m_colLabels.set(0, col, value);
    return true;
}

int TableEditor3D::GetColLabelValue(int col)
{
    // The cast drops the fraction, so a label of 2.75 reads as 2; GetColLabels() gives access to
    // the exact values.
    return col >= 0 && col < m_cols ? static_cast<int>(m_colLabels.get(0, col)) : 0;
}

bool TableEditor3D::SetRowLabelValue(int row, double value)
{
    if (row < 0 || row >= m_rows)
        return false;
    m_rowLabels.set(0, row, value);
    return true;
}

int TableEditor3D::GetRowLabelValue(int row)
{
    return row >= 0 && row < m_rows ? static_cast<int>(m_rowLabels.get(0, row)) : 0;
}

void TableEditor3D::LoadFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    for (unsigned r = 0; r < matrix.getRowCount(); ++r)
        for (unsigned c = 0; c < matrix.getColCount(); ++c)
            SetCellValue(static_cast<int>(r), static_cast<int>(c), matrix.get(r, c));
}

void TableEditor3D::LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    // Row labels, too, come as one matrix row with a column for each label.
    for (unsigned i = 0; i < matrix.getColCount(); ++i)
        SetRowLabelValue(static_cast<int>(i), matrix.get(0, i));
}

void TableEditor3D::LoadColHeaderFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    for (unsigned i = 0; i < matrix.getColCount(); ++i)
        SetColLabelValue(static_cast<int>(i), matrix.get(0, i));
}

void TableEditor3D::Render()
{
    // With a single row or column, a divisor in the vertex formula below would be 0.
    if (m_rows < 2 || m_cols < 2)
        return;
    setupView();
    double lo = m_cells.get(0, 0);
    double hi = lo;
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
        {
            lo = std::min(lo, m_cells.get(r, c));
            hi = std::max(hi, m_cells.get(r, c));
        }
    // A flat table has no range; 1.0 avoids 0 / 0 and puts the mesh at height 0.
    const double span = hi > lo ? hi - lo : 1.0;
    // A wire mesh over the unit square, heights scaled to the table's own range.
    auto vertex = [&](int r, int c) {
        // With 5 columns, column 0 lies at -0.5, column 2 at 0 and column 4 at 0.5. In a range of
        // 10 to 50 the value 30 gets height 20 / 40 * 0.5 = 0.25.
        glVertex3d(double(c) / (m_cols - 1) - 0.5, double(r) / (m_rows - 1) - 0.5,
                   (m_cells.get(r, c) - lo) / span * 0.5);
    };
    // The vertices carry no normals, so the lines are drawn unlit; lighting is switched on again
    // at the end.
    glDisable(GL_LIGHTING);
    glColor3d(0.2, 0.9, 0.3);
    for (int r = 0; r < m_rows; ++r)
    {
        glBegin(GL_LINE_STRIP);
        for (int c = 0; c < m_cols; ++c)
            vertex(r, c);
        glEnd();
    }
    for (int c = 0; c < m_cols; ++c)
    {
        glBegin(GL_LINE_STRIP);
        for (int r = 0; r < m_rows; ++r)
            vertex(r, c);
        glEnd();
    }
    glEnable(GL_LIGHTING);
}
