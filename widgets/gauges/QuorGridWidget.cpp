/*
 * Shows realtime values in the first column of a grid, where the row number is both the row's
 * label and the name of its symbol. The manager is asked for those names in require, refresh
 * writes what arrives, and one flag keeps repeated register and unregister calls from doing the
 * work twice.
 */
#include "widgets/gauges/QuorGridWidget.h"

#include <wx/grid.h>
#include <wx/sizer.h>

const long QuorGridWidget::ID_GRID = wxNewId();

QuorGridWidget::QuorGridWidget(wxWindow* parent, int id) : wxFrame(parent, id, "gridwidget")
{
    m_grid = new wxGrid(this, ID_GRID, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    m_grid->CreateGrid(Rows, 2, wxGrid::wxGridSelectCells);
    for (int row = 0; row < Rows; ++row)
        m_grid->SetRowLabelValue(row, wxString::Format("%i", row));
    // The value column keeps its default width; the narrow one is the spare second column.
    m_grid->SetColSize(1, 20);
    // The cell must exist first, so this follows CreateGrid. During construction the virtual call
    // runs this class's version, not an override.
    addNewVAlue(1, 1, 1);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_grid, 0, 0, 0);
    SetSizer(row);
    row->Fit(this);
    row->SetSizeHints(this);
}

QuorGridWidget::~QuorGridWidget()
{
    if (m_mgr)
        m_mgr->UnRegisterViewer(this);
    onUnRegisterviewer();
}

void QuorGridWidget::require()
{
    if (m_namesRegistered || !m_mgr)
        return;
    for (int i = 0; i < Rows; ++i)
        m_mgr->registerSymbol(wxString::Format("%i", i));
    m_namesRegistered = true;
}

void QuorGridWidget::unregisterSymbols()
{
    if (!m_namesRegistered)
        return;
    if (m_mgr)
        for (int i = 0; i < Rows; ++i)
            m_mgr->unregisterSymbol(wxString::Format("%i", i));
    m_namesRegistered = false;
}

void QuorGridWidget::refresh(DoubleHash* values)
{
    if (!values)
        return;
    for (int i = 0; i < Rows; ++i)
    {
        // A row whose name is not in the table keeps its last text. A value of 3.14159 under "7"
        // shows as 3.1 in row 7.
        const auto it = values->find(wxString::Format("%i", i));
        if (it != values->end())
            m_grid->SetCellValue(i, 0, wxString::Format("%.1f", it->second));
    }
}

void QuorGridWidget::addNewVAlue(int row, int col, int value)
{
    m_grid->SetCellValue(row, col, wxString::Format("%d", value));
}

void QuorGridWidget::test()
{
    m_grid->SetCellValue(1, 1, "test");
}
