// The expression grids of the ECU description: cells with texts, conditional texts and colours, links to
// dialogs and help, plus per-row enable conditions.
#pragma once

#include "common/Containers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

class ExpressionCellLink
{
public:
    wxString m_dialog;
    wxArrayString m_extraArgs;
    wxString m_condition;
    wxArrayString m_params;
};

class ExprCellText
{
public:
    wxString m_text;
    wxString m_condition;
};

class ExprCellColor
{
public:
    wxString m_background;
    wxString m_foreground;
    wxString m_condition;
};

using ExpressionCellLinkArray = std::vector<ExpressionCellLink>;
using ExprCellTextArray = std::vector<ExprCellText>;
using ExprCellColorArray = std::vector<ExprCellColor>;

class ExpressionCellDescriptor
{
public:
    ExpressionCellLinkArray m_links;
    ExprCellTextArray m_texts;
    ExprCellColorArray m_colors;
    wxString m_text;
    int m_intDigits = 0;
    int m_decimals = 0;
    int m_align = 0;
    wxString m_help;
};

class ExpressionGridDescriptor
{
public:
    /// Most rows or columns, and most cells, a grid may grow to; rows beyond are refused.
    static constexpr int MaxExtent = 1000;
    static constexpr int MaxCells = 10000;

    int rows() const { return int(m_cells.size()); }
    int cols() const { return m_cols; }
    bool inside(int row, int col) const { return row >= 0 && row < rows() && col >= 0 && col < m_cols; }
    /// Grows to rows x cols keeping every cell in place; new cells are empty with numbers 0.
    void resize(int rows, int cols);
    ExpressionCellDescriptor& cell(int row, int col) { return m_cells[size_t(row)][size_t(col)]; }

    std::vector<std::vector<ExpressionCellDescriptor>> m_cells;
    Int2StringHash m_lineEnable;
    wxString m_name;
    wxString m_title;
    int m_disableCol = -1;

private:
    int m_cols = 0;
};

class ExpressionGridDescHelper
{
public:
    /// "LEFT" 0, "CENTER" 256, anything else 512 (right), compared in any case.
    static int parseAlign(const wxString& text);
};
