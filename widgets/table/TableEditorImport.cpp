// Filling a grid from a configuration file. Everything the file offers is fetched and checked first;
// only a complete, in-limit set of values reaches the grid, so a bad file changes nothing.
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/QuorMatrixHelper.h"
#include "data/STDataIOMSQReader.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "widgets/table/STViewerTable.h"
#include "widgets/table/TableEditorController.h"
#include "widgets/table/TableEditorIF.h"
#include "widgets/table/UserConfigGaugeBase.h"

#include <wx/filename.h>

#include <initializer_list>
#include <memory>

namespace {
using Matrix = std::unique_ptr<QuorMatrix<double>>;

bool fail(wxString* error, const wxString& text)
{
    if (error)
        *error = text;
    Logger::log(1, text);
    return false;
}

/// Empty when every element lies within [lo, hi], else what is wrong with the first that does not.
wxString outsideLimits(const QuorMatrix<double>& m, double lo, double hi, const wxString& what)
{
    for (unsigned i = 0; i < m.size(); ++i)
    {
        const double v = m.get(i);
        if (!(v >= lo && v <= hi))
            return wxString::Format("%s value %g is outside %g..%g", what, v, lo, hi);
    }
    return wxString();
}

/// The entries of `leftOut` whose line is of one of the tables shown (by its configuration-text name or
/// the description's), joined: "j[0] (line 3): the file gives 4 of the 8 rows of table j, which is not
/// taken".
wxString leftOutOf(const wxArrayString& leftOut, std::initializer_list<const Symbol*> shown)
{
    wxString text;
    for (const wxString& entry : leftOut)
    {
        const wxString table = entry.BeforeFirst(' ').BeforeFirst('[');
        for (const Symbol* symbol : shown)
            if (symbol && !table.empty() && (table == symbol->m_alias || table == symbol->getName()))
            {
                text += (text.empty() ? "" : "; ") + entry;
                break;
            }
    }
    return text;
}

/// The same values laid out as one row (axis tables come in either shape).
Matrix asRow(const QuorMatrix<double>& m)
{
    Matrix row(new QuorMatrix<double>(1, m.size() ? m.size() : 1, 0.0));
    for (unsigned i = 0; i < m.size(); ++i)
        row->set(0, i, m.get(i));
    return row;
}
} // namespace

bool TableEditorController::importFromFile(const wxString& path, wxString* error)
{
    const wxString file = wxFileName(path).GetFullName();
    if (wxFileName(path).GetExt().Lower() == "msq")
        return importFromMsq(path, error);
    wxString cause;
    MTConfigData description;
    FirmwareConfigLoader loader;
    wxArrayString files;
    files.Add(path);
    if (auto* info = dynamic_cast<FirmwareInfo*>(QuorContextHelper::getObject("FirmwareInfo")))
    {
        Logger::log(0, "TableEditor::importFromFile() setDestinationFwInfo");
        loader.setDestinationFwInfo(info);
    }
    loader.setMTConfigData(&description);
    // A file that cannot be read, a line with other cells than what it names, or a 16- or 32-bit table the
    // file does not hold whole, is named with its reason, not as a missing one; a fitted map would lose the
    // cells past its row without a word.
    loader.parse(files);
    const wxString reasons = loader.judge();
    if (!reasons.empty())
        return fail(error, file + ": " + reasons);
    // A table of the file the fitting took nothing of (given in fewer rows than it has, an axis without
    // its map) is told by its line and why, not as a table the file has not.
    loader.tellTablesNotTaken();
    if (!loadTable(loader, &cause))
    {
        const wxString told =
            leftOutOf(loader.getLeftOut(), {m_cellViewer ? &m_cellViewer->m_symbol : nullptr,
                                            m_rowViewer ? &m_rowViewer->m_symbol : nullptr,
                                            m_colViewer ? &m_colViewer->m_symbol : nullptr});
        return fail(error, file + ": " + (told.empty() ? cause : told));
    }
    refreshViewers();
    return true;
}

bool TableEditorController::importFromMsq(const wxString& path, wxString* error)
{
    // An MSQ file names each constant as the description does: the table and its axes are taken by their
    // own names, in the units the grid shows.
    const wxString file = wxFileName(path).GetFullName();
    if (!m_grid || !m_cellViewer || !m_rowViewer || !m_colViewer)
        return fail(error, file + ": no table is shown");
    STDataIOMSQReader reader;
    if (!reader.read(path))
        return fail(error, reader.getError());
    wxString why;
    Matrix cells = reader.valuesFor(m_cellViewer->m_symbol, &why);
    if (!cells)
        return fail(error, file + ": " + why);
    // An axis the file does not hold keeps the grid's; one it holds otherwise refuses the import.
    Matrix rowLabels, colLabels;
    if (reader.find(m_rowViewer->m_symbol.getName()))
    {
        rowLabels = reader.valuesFor(m_rowViewer->m_symbol, &why);
        if (!rowLabels)
            return fail(error, file + ": " + why);
    }
    if (reader.find(m_colViewer->m_symbol.getName()))
    {
        colLabels = reader.valuesFor(m_colViewer->m_symbol, &why);
        if (!colLabels)
            return fail(error, file + ": " + why);
    }
    // The file holds the ECU's own numbers: each must fit its element, whatever limits the description
    // gives the grid (some give an axis's limits in raw numbers).
    const std::pair<const Symbol*, const QuorMatrix<double>*> parts[] = {
        {&m_cellViewer->m_symbol, cells.get()},
        {&m_rowViewer->m_symbol, rowLabels.get()},
        {&m_colViewer->m_symbol, colLabels.get()}};
    for (const auto& part : parts)
    {
        if (!part.second)
            continue;
        std::vector<double> numbers;
        for (unsigned i = 0; i < part.second->size(); ++i)
            numbers.push_back(part.second->get(i));
        why = STDataIOMSQReader::misfit(*part.first, numbers);
        if (!why.empty())
            return fail(error, file + ": " + part.first->getName() + ": " + why);
    }
    TableEditorBatchUpdater batch(m_grid, 14);
    if (!fillGrid(std::move(cells), std::move(rowLabels), std::move(colLabels), &why, false))
        return fail(error, file + ": " + why);
    refreshViewers();
    return true;
}

bool TableEditorController::loadTable(FirmwareConfigLoader& loader, wxString* error)
{
    if (!m_grid || !m_cellViewer || !m_rowViewer || !m_colViewer)
        return fail(error, "no table is shown");
    TableEditorBatchUpdater batch(m_grid, 14);
    // Only a configuration-text name tells the common axes; a table without one is named by the description.
    const wxString& colAlias = m_colViewer->m_symbol.m_alias;
    if (!colAlias.empty() && FirmwareConfigLoader::hasCommonAxis(colAlias))
        return loadTableWithoutHeaders(loader, error);
    return loadTableWithHeaders(loader, error);
}

bool TableEditorController::loadTableWithHeaders(FirmwareConfigLoader& loader, wxString* error)
{
    const Symbol& z = m_cellViewer->m_symbol;
    const Symbol& y = m_rowViewer->m_symbol;
    const Symbol& x = m_colViewer->m_symbol;
    // A table of the description without a configuration-text alias is named by its own name.
    const wxString zName = z.m_alias.empty() ? z.getName() : z.m_alias;
    const wxString xName = x.m_alias.empty() ? x.getName() : x.m_alias;
    // A table wider or taller than a matrix would come back as its first part: refused with its reason.
    for (const Symbol* part : {&z, &y, &x})
    {
        const wxString misfit = FirmwareConfigLoader::matrixMisfit(*part);
        if (!misfit.empty())
            return fail(error, misfit);
    }
    Matrix cells(loader.getUserTable(zName));
    Matrix rowLabels(loader.getUserTable(&y));
    Matrix colLabels(loader.getUserTable(xName));
    // A table the file does not name may be in its page lines, where the program saves every item of a
    // description whose tables have no configuration-text name.
    wxString why;
    bool byPlace = false;
    for (auto part :
         {std::make_pair(&cells, &z), std::make_pair(&rowLabels, &y), std::make_pair(&colLabels, &x)})
        if (!*part.first)
        {
            part.first->reset(loader.getPageLineTable(*part.second, part.second == &z ? &why : nullptr));
            byPlace = byPlace || *part.first;
        }
    // Axes without the table's cells would take part of an import the user asked of the table, and show
    // the cells as they were under an import told as done.
    if (!cells)
        return fail(error, "the file has no table '" + zName + "'" + (why.empty() ? wxString() : "; " + why));
    // Bytes by place are the ECU's own numbers and fit their elements; the grid's limits are not always in
    // the units it shows (some descriptions give an axis's in raw numbers), so they do not judge them.
    return fillGrid(std::move(cells), std::move(rowLabels), std::move(colLabels), error, !byPlace);
}

bool TableEditorController::fillGrid(std::unique_ptr<QuorMatrix<double>> cells,
                                     std::unique_ptr<QuorMatrix<double>> rowLabels,
                                     std::unique_ptr<QuorMatrix<double>> colLabels, wxString* error,
                                     bool gridLimits)
{
    const Symbol& z = m_cellViewer->m_symbol;
    const Symbol& y = m_rowViewer->m_symbol;
    const Symbol& x = m_colViewer->m_symbol;
    const unsigned rows = unsigned(m_grid->GetNumberRows());
    const unsigned cols = unsigned(m_grid->GetNumberCols());
    if (cells && (cells->getRowCount() != rows || cells->getColCount() != cols))
        return fail(error, wxString::Format("table '%s' is %ux%u in the file, %ux%u here", z.getName(),
                                            cells->getRowCount(), cells->getColCount(), rows, cols));
    if (rowLabels && rowLabels->size() != rows)
        return fail(error, "axis '" + y.getName() + "' has another number of bins");
    if (colLabels && colLabels->size() != cols)
        return fail(error, "axis '" + x.getName() + "' has another number of bins");
    wxString bad;
    if (cells && gridLimits)
        bad = outsideLimits(*cells, m_grid->GetCellsMinValue(), m_grid->GetCellsMaxValue(), "cell");
    if (bad.empty() && rowLabels && gridLimits)
        bad = outsideLimits(*rowLabels, m_grid->GetRowHeaderMinValue(), m_grid->GetRowHeaderMaxValue(),
                            "row bin");
    if (bad.empty() && colLabels && gridLimits)
        bad = outsideLimits(*colLabels, m_grid->GetColHeaderMinValue(), m_grid->GetColHeaderMaxValue(),
                            "column bin");
    if (!bad.empty())
        return fail(error, bad);

    if (cells)
    {
        cells->flip(0);
        m_grid->LoadFromQuorMatrix(*cells);
        QuorMatrixHelper::print(*cells);
        m_cellViewer->takeValues(*cells);
    }
    if (rowLabels)
    {
        Matrix row = asRow(*rowLabels);
        row->flip(1);
        m_grid->LoadRowHeaderFromQuorMatrix(*row);
        m_rowViewer->updateModel();
    }
    if (colLabels)
    {
        m_grid->LoadColHeaderFromQuorMatrix(*asRow(*colLabels));
        m_colViewer->updateModel();
    }
    return true;
}

bool TableEditorController::loadTableWithoutHeaders(FirmwareConfigLoader& loader, wxString* error)
{
    const Symbol& z = m_cellViewer->m_symbol;
    Logger::log(0, z.getName());
    if (z.getName() == "camshaft_angle1_table" || z.getName() == "camshaft_angle2_table")
        return loadCamshaft(loader, error);
    if (!m_tableDesc)
        return fail(error, "the table has no descriptor");
    Matrix zf(loader.getUserTable(z.m_alias));
    Matrix yf(loader.getUserTable(m_rowViewer->m_symbol.m_alias));
    Matrix xf(loader.getUserTable(m_colViewer->m_symbol.m_alias));
    Matrix yg(m_grid->GetRowLabels());
    Matrix xg(m_grid->GetColLabels());
    if (!zf)
        return fail(error, "the file has no table '" + z.m_alias + "'");
    if (!yf)
        return fail(error, "the file has no axis '" + m_rowViewer->m_symbol.m_alias + "'");
    if (!xf)
        return fail(error, "the file has no axis '" + m_colViewer->m_symbol.m_alias + "'");
    if (!yg || !xg)
        return fail(error, "the grid has no axes");
    yg->flip(1);
    QuorMatrixHelper::print(*yg);
    QuorMatrixHelper::print(*xg);
    Matrix yfRow = asRow(*yf);
    Matrix xfRow = asRow(*xf);
    if (!QuorMatrixHelper::resample2D(*xfRow, *yfRow, *xg, *yg, zf.get()))
        return fail(error, "table '" + z.m_alias + "' does not fit its axes in the file");
    const wxString bad = outsideLimits(*zf, m_grid->GetCellsMinValue(), m_grid->GetCellsMaxValue(), "cell");
    if (!bad.empty())
        return fail(error, bad);
    zf->flip(0);
    m_grid->LoadFromQuorMatrix(*zf);
    m_cellViewer->takeValues(*zf);
    return true;
}

bool TableEditorController::loadCamshaft(FirmwareConfigLoader& loader, wxString* error)
{
    if (!m_tableDesc || m_tableDesc->is3D)
        return fail(error, "the camshaft tables import into the 2-D grid only");
    Matrix z(loader.getUserTable(wxString("z")));
    if (!z)
        return fail(error, "the file has no camshaft table 'z'");
    // Both tables live in one 128-element table; a shorter one would fill them with zeros.
    if (z->size() != 128)
        return fail(error,
                    wxString::Format("the camshaft table 'z' has %u elements, 128 expected", z->size()));
    const unsigned offset = m_cellViewer->m_symbol.getName() == "camshaft_angle2_table" ? 64 : 0;
    QuorMatrix<double> cells(8, 8, 0.0);
    for (unsigned k = 0; k < 64; ++k)
        cells.set(k, z->get(k + offset));
    wxString bad = outsideLimits(cells, m_grid->GetCellsMinValue(), m_grid->GetCellsMaxValue(), "cell");
    Matrix a(loader.getUserTable(wxString("z_r")));
    QuorMatrix<double> colLabels(1, 8, 0.0), rowLabels(1, 8, 0.0);
    if (a)
    {
        for (unsigned k = 0; k < 8; ++k)
        {
            colLabels.set(0, k, a->get(k) * 100);
            rowLabels.set(0, k, a->get(k + 8) * 2);
        }
        if (bad.empty())
            bad = outsideLimits(colLabels, m_grid->GetColHeaderMinValue(), m_grid->GetColHeaderMaxValue(),
                                "column bin");
        if (bad.empty())
            bad = outsideLimits(rowLabels, m_grid->GetRowHeaderMinValue(), m_grid->GetRowHeaderMaxValue(),
                                "row bin");
    }
    if (!bad.empty())
        return fail(error, bad);
    cells.flip(0);
    m_grid->LoadFromQuorMatrix(cells);
    m_cellViewer->takeValues(cells);
    if (!a)
        return true;
    rowLabels.flip(1);
    m_grid->LoadRowHeaderFromQuorMatrix(rowLabels);
    m_grid->LoadColHeaderFromQuorMatrix(colLabels);
    m_colViewer->updateModel();
    m_rowViewer->updateModel();
    return true;
}
