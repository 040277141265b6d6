// The mixture over text logs: mean measured lambda, mean lambda target and sample count per cell of
// engine speed (500 rpm wide) against manifold pressure (10 kPa wide), and the colour of how far apart
// the two means are.
#pragma once

#include <wx/arrstr.h>

#include <vector>

class QUORDataLogDesc;

class MixtureTable
{
public:
    static constexpr int RpmBins = 100;
    static constexpr int MapBins = 250;
    /// The shown part: engine-speed bins 0-16 (columns), pressure bins 0-25 (rows).
    static constexpr int ShownRpmBins = 17;
    static constexpr int ShownMapBins = 26;

    /// A cell colour as red, green, blue.
    struct Rgb
    {
        unsigned char red, green, blue;
        bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
    };

    struct Cell
    {
        unsigned count = 0;
        double sumLambda = 0;
        double sumTarget = 0;
    };

    /// Counts every row of the log whose four columns hold finite numbers inside the table; rows with
    /// "nan" or infinite cells are skipped. A log without one of the columns counts nothing and names it
    /// in missingColumns().
    explicit MixtureTable(QUORDataLogDesc& log);

    const Cell& cell(int rpmBin, int mapBin) const { return m_cells[size_t(rpmBin) * MapBins + mapBin]; }
    /// The columns "RPM", "lambda", "lambdaTarget" or "MAP" the log lacks.
    const wxArrayString& missingColumns() const { return m_missing; }

    /// "lambda=%3.2f\nCollected=%u\nlambda_Target=%3.2f" of a cell with samples; empty without.
    static wxString CellText(const Cell& cell);
    /// Green below 0.05 apart, blue below 0.1, red otherwise (also when the difference is no number).
    static Rgb CellColour(const Cell& cell);

private:
    std::vector<Cell> m_cells;
    wxArrayString m_missing;
};
