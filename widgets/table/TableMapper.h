// The table mapper: editors of the new y and x axis bins of tables that share both axes, and the remap
// command that checks the new bins and resamples the tables onto them in the edited configuration.
#pragma once

#include "common/QuorMatrix.h"
#include "data/CellRules.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "parsers/EditorDescs.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/panel.h>

#include <vector>

class wxTextCtrl;
using wxTextCtrlArray = std::vector<wxTextCtrl*>;

/// One axis: the bins as last read (read-only, at the description's digits) beside an editable value box
/// per bin, which shows the bin whole where those digits cannot; a bin typed there is taken to the
/// field's step.
class STArrayViewerPanel : public wxPanel, public STDataViewerBase
{
public:
    STArrayViewerPanel(wxWindow* parent, const Symbol& symbol, const wxString& title);

    void update() override;
    void requestRead() override {}
    /// Stores the bins the user changed; an untouched bin keeps its exact value in the edited copy.
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "STArrayViewerPanel - " + m_symbol.getName(); }

    /// Checks the new bins: each a number, non-decreasing, within the symbol's limits. The first bad
    /// bin is reported in a message box, takes back its old text and gets the focus.
    bool verify();
    /// The bins as the model holds them, not as their fields show them.
    void getOldValues(QuorMatrix<double>& values) const;
    /// The new bins: a field the user left alone is its bin's model value, a typed one at the step.
    void getNewValues(QuorMatrix<double>& values) const;
    /// Whether the description's digits cannot show the bin as the model holds it (its fields are marked).
    bool IsBinCut(size_t bin) const;

    const wxTextCtrlArray& GetOldFields() const { return m_oldValues; }
    const wxTextCtrlArray& GetNewFields() const { return m_newValues; }
    bool IsVector() const { return m_isVector; }
    const Symbol& GetSymbol() const { return m_symbol; }

private:
    void init();
    void sized(QuorMatrix<double>& values) const;
    void fail(size_t bin, const wxString& message);
    /// True while the bin's value box holds the text it was given.
    bool untouched(size_t bin) const;
    /// The bin a value box stands for: the model's where untouched, else the typed number (given back in
    /// `typed` as typed) at the step; false for a box that holds no number.
    bool newBin(size_t bin, double& value, double* typed = nullptr) const;

    wxTextCtrlArray m_oldValues;
    wxTextCtrlArray m_newValues;
    /// The model's bins as last read, behind the digits the old fields show.
    std::vector<double> m_oldBins;
    /// What each value box was given at the last read.
    std::vector<wxString> m_givenTexts;
    wxString m_boxTitle;
    Symbol m_symbol;
    int m_digits = 0;
    CellRules m_rules;
    bool m_isVector = false;
};

/// The invisible holder of one table's cells while its axes move.
class STMapperViewer : public STDataViewerBase
{
public:
    explicit STMapperViewer(const Symbol& symbol);

    void update() override;
    void requestRead() override {}
    /// Stores the cells that differ from the edited copy.
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "STMapperViewer - " + m_symbol.getName(); }

    bool remap(const QuorMatrix<double>& xOld, const QuorMatrix<double>& yOld, const QuorMatrix<double>& xNew,
               const QuorMatrix<double>& yNew);
    const QuorMatrix<double>& GetCells() const { return m_cells; }

private:
    QuorMatrix<double> m_cells{0.0};
    Symbol m_symbol;
    bool m_isArray = false;
};

/// The mapper panel; its viewers controller part carries the two axis editors and the table viewers, so
/// the dialog's button panel reads, sends and burns them like any other dialog's viewers.
class TableMapper : public wxPanel, public StaticViewersController
{
public:
    TableMapper(wxWindow* parent, const TblMapDesc& descriptor, STDataMgrBase* manager, SymbolTable* symbols);
    /// Unregisters its viewers; the axis editors are child windows, the table viewers are its own.
    ~TableMapper() override;

    /// Checks both axes (y first) and, when they pass, puts the new bins and the resampled tables into
    /// the edited configuration. Nothing is written to the ECU here.
    void remap() override;

    /// Entry 0 the y editor, 1 the x editor, then one table viewer per known table.
    STArrayViewerPanel* GetYEditor() const;
    STArrayViewerPanel* GetXEditor() const;
    const wxString& GetTableNames() const { return m_tableNames; }

private:
    void init(const TblMapDesc& descriptor);
    void buildGUI(const TblMapDesc& descriptor);

    SymbolTable* m_symbolTable;
    Symbol* m_yAxisSymbol = nullptr;
    Symbol* m_xAxisSymbol = nullptr;
    /// An axis the description does not know, kept so that its editor can say so.
    Symbol m_missingY;
    Symbol m_missingX;
    std::vector<STMapperViewer*> m_ownedViewers;
    wxString m_tableNames;
};
