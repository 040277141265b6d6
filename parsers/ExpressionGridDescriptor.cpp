/*
 * Resizes expression grids and maps alignment words to numbers.
 */
#include "parsers/ExpressionGridDescriptor.h"

void ExpressionGridDescriptor::resize(int rows, int cols)
{
    m_cols = cols;
    m_cells.resize(size_t(rows));
    // Old rows may have another width and new rows start empty.
    for (auto& row : m_cells)
        row.resize(size_t(cols));
}

int ExpressionGridDescHelper::parseAlign(const wxString& text)
{
    if (text.CmpNoCase("LEFT") == 0)
        return 0;
    if (text.CmpNoCase("CENTER") == 0)
        return 256;
    return 512;
}
