// The configuration-data viewers of a table grid: cells, row labels and column labels carried between
// the configuration image and the grid. The grid shows the last data row on top; these viewers own that
// flip (shown row s holds data row n-1-s); columns are never flipped.
#pragma once

#include "common/QuorMatrix.h"
#include "data/HeldElements.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <vector>

class TableEditorControlBase;

/// The cells, from the table's z symbol.
class STViewerTable : public STDataViewerBase
{
public:
    explicit STViewerTable(TableEditorControlBase* grid) : m_grid(grid) {}

    /// Accepted = burnt (flash) value, RAM = device value, current = edited value. A value the grid refuses
    /// (outside the cell limits) leaves the cell as it was; such a cell is never copied back until the user
    /// changes it.
    void update() override;
    /// Moves the grid cursor whatever the table name.
    void updateTable(const wxString& table, wxPoint cell) override;
    void requestRead() override;
    /// Copies into the edited copy only the cells whose grid value is not what the last update put there;
    /// an untouched cell keeps the raw number it held then, whatever digits the grid shows of it.
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override;

    /// An import's cells (shown rows, as the grid was given them) into the edited copy with the digits the
    /// file gives, not the grid's: a cell the file gives as the edited copy holds it keeps its number.
    void takeValues(const QuorMatrix<double>& values);
    /// Copies the value the grid shows at a shown position into the edited copy (an undo's cells).
    void updateSingleData(int row, int col);
    /// The user's edit of a shown cell: the value the grid's event carries goes into the edited copy
    /// and, on line, to the ECU, in one call to the manager.
    void editCell(int row, int col, double value);

    /// Accept All Changes: what the grid holds goes into the edited copy and to the ECU, and stays the
    /// cells' accepted value over later updates while the ECU's flash holds what it held now.
    void acceptAll();
    /// An undone cell back into the edited copy: the value accepted last, the burnt one where none was.
    void takeAcceptedValue(int row, int col);

    /// Cells whose configuration value the grid refused at the last update (shown positions).
    bool wasRefused(int row, int col) const;

    TableEditorControlBase* m_grid;
    Symbol m_symbol;

private:
    /// A value the user accepted, and the burnt value it stands over.
    struct Accepted
    {
        bool kept = false;
        double value = 0.0;
        double burnt = 0.0;
    };
    /// The accepted value of data cell (row, col) where the burnt one is still `burnt`; a burn, an upload
    /// or another ECU that changed the flash ends it.
    const Accepted* acceptedOver(unsigned row, unsigned col, double burnt);

    HeldElements m_held;
    std::vector<char> m_refused;
    int m_shownCols = 0;
    /// Data cells (row * columns + column); empty until the first Accept All Changes.
    std::vector<Accepted> m_accepted;
    int m_acceptedCols = 0;
};

/// Common part of the two label viewers; labels are integers in the grid.
class STViewerTableHeaderBase : public STDataViewerBase
{
public:
    explicit STViewerTableHeaderBase(TableEditorControlBase* grid) : m_grid(grid) {}

    void requestRead() override;
    /// Copies only the labels the grid shows otherwise than the last update gave them; an untouched
    /// label keeps the bin's number, so no bin is rounded behind the user's back.
    void updateModel() override;
    void requestWrite() override;
    /// A label the grid's event carries, as the grid keeps it (a whole number), into the edited copy.
    void takeLabel(int position, double value);
    /// The user's edit of a label: as takeLabel, and on line the label goes to the ECU at once.
    void editLabel(int position, double value);

    TableEditorControlBase* m_grid;
    Symbol m_symbol;

protected:
    /// Notes what the grid shows of each label after an update, with the bin's number behind it.
    void holdLabels();
    virtual int count() const = 0;
    /// Element index of the axis symbol for a grid position.
    virtual int element(int position) const = 0;
    virtual double gridLabel(int position) = 0;

private:
    HeldElements m_held;
};

/// The row labels, from the y axis symbol (shown label s is element n-1-s).
class STViewerTableRowHeader : public STViewerTableHeaderBase
{
public:
    using STViewerTableHeaderBase::STViewerTableHeaderBase;

    void update() override;
    wxString toString() override;

protected:
    int count() const override;
    int element(int position) const override;
    double gridLabel(int position) override;
};

/// The column labels, from the x axis symbol.
class STViewerTableColHeader : public STViewerTableHeaderBase
{
public:
    using STViewerTableHeaderBase::STViewerTableHeaderBase;

    void update() override;
    wxString toString() override;

protected:
    int count() const override;
    int element(int position) const override { return position; }
    double gridLabel(int position) override;
};
