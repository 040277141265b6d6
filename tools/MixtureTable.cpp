/*
 * Sums measured lambda and its target per cell of engine speed and pressure in one pass, which the
 * constructor makes over the log. The cells keep sums and a count; CellText() and CellColour()
 * divide them into means only when a cell is shown.
 */
#include "tools/MixtureTable.h"

#include "loghistory/QUORLogParser.h"

#include <cmath>

MixtureTable::MixtureTable(QUORDataLogDesc& log) : m_cells(size_t(RpmBins) * MapBins)
{
    int columns[4];
    const char* const names[4] = {"RPM", "lambda", "lambdaTarget", "MAP"};
    for (int i = 0; i < 4; ++i)
    {
        columns[i] = log.m_logHeader.Index(names[i]);
        if (columns[i] < 0)
            m_missing.Add(names[i]);
    }
    // The cells are already allocated, so cell() can still be called and finds counts of zero.
    if (!m_missing.empty())
        return;
    for (const DoubleArray* row : log.m_dataLog)
    {
        if (!row)
            continue;
        double values[4];
        bool usable = true;
        for (int i = 0; i < 4 && usable; ++i)
        {
            // The size test comes first, so a short row is never read past its end.
            usable = size_t(columns[i]) < row->size() && std::isfinite((*row)[columns[i]]);
            if (usable)
                values[i] = (*row)[columns[i]];
        }
        if (!usable)
            continue;
        // The bins stay doubles until the range check has passed, since converting a huge value to
        // an integer is undefined. 3250 rpm at 95 kPa gives bins 6 and 9, so index 6 * 250 + 9 =
        // 1509.
        const double rpmBin = std::trunc(values[0] / 500);
        const double mapBin = std::trunc(values[3] / 10);
        if (rpmBin < 0 || rpmBin > RpmBins - 1 || mapBin < 0 || mapBin > MapBins - 1)
            continue;
        Cell& c = m_cells[size_t(rpmBin) * MapBins + size_t(mapBin)];
        ++c.count;
        c.sumLambda += values[1];
        c.sumTarget += values[2];
    }
}

wxString MixtureTable::CellText(const Cell& cell)
{
    if (cell.count == 0)
        return wxString();
    const float lambda = float(cell.sumLambda / cell.count);
    const float target = float(cell.sumTarget / cell.count);
    return wxString::Format("lambda=%3.2f\nCollected=%u\nlambda_Target=%3.2f", lambda, cell.count, target);
}

MixtureTable::Rgb MixtureTable::CellColour(const Cell& cell)
{
    // Means of 0.95 and 0.88 are 0.07 apart, which gives blue. A cell without samples divides zero
    // by zero, fails both comparisons and comes out red.
    const float lambda = float(cell.sumLambda / cell.count);
    const float target = float(cell.sumTarget / cell.count);
    const float apart = std::fabs(lambda - target);
    if (apart < 0.05f)
        return {0, 255, 0};
    if (apart < 0.1f)
        return {0, 0, 255};
    return {255, 0, 0};
}
