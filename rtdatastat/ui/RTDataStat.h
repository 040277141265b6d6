// RTDataStat: the log statistics window. It evaluates an expression over every record of a private copy
// of the log history, on a worker, and shows per cell of an ECU table (VE, ignition or boost reference)
// the statistics of the values that fell into it, with a cell card and the cell's distribution; the VE
// and boost windows write chosen cell means back into the ECU table. The engine is RTDataStatModel.
#pragma once

#include "common/Containers.h"
#include "common/GeneralEvent.h"
#include "common/Observable.h"
#include "data/RTDataMgr.h"
#include "rtdatastat/RTDataStatExporter.h"
#include "rtdatastat/RTDataStatModel.h"

#include <wx/frame.h>

#include <atomic>
#include <functional>
#include <memory>

class GaugeDescManager;
class LogHistoryBase;
class LogHistoryProcessFilterThread;
class QuorTableDesc;
class RTCellInfo;
class RTDataStatTable;
class STDataMgrBase;
class Symbol;
class SymbolMgr;
class wxButton;
class wxComboBox;
class wxMenu;
class wxProgressDialog;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

/// Posted to the parent when a statistics window has closed.
wxDECLARE_EVENT(RTDataStatClosedEvent, wxCommandEvent);

class RTDataStat : public wxFrame,
                   public RTDataViewerBase,
                   public ObserverBase,
                   public Observable,
                   public RTDataStatExportSource
{
public:
    enum Flags
    {
        FlagExpression = 0x01,
        FlagFilter = 0x02,
        FlagEditButton = 0x04,
        FlagTuneButton = 0x08,
        FlagSelectAll = 0x10,
        FlagRatio = 0x20,
        FlagFix = 0x40,
        FlagExport = 0x80
    };

    /// Why a table cannot be shown (unknown axis symbols, more than 32 rows or columns); empty when it can.
    static wxString checkTable(const QuorTableDesc* table, SymbolMgr* symbols);

    /// Takes the log history copy; the caller shows the window.
    RTDataStat(wxWindow* parent, const wxString& title, LogHistoryBase* logHistory, Observable* observable,
               QuorTableDesc* tableDesc, int flags);
    ~RTDataStat() override;

    void setStatType(const wxString& kind);
    bool checkFilterAndExpression(wxString& error) const;
    /// The window owns the exporter from now on.
    void setDataExporter(RTDataStatExporterBase* exporter);
    void fixSelectedCells();
    void SetColors();
    void SetColors(const int& type);
    void enableControls(bool enable);
    /// Starts a run with the symbol as the expression, as the symbol menu does; false while one runs.
    bool evaluateSymbol(const wxString& symbol);

    // RTDataViewerBase
    void SetValue(double) override {}
    void refresh(DoubleHash*) override {}
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}

    // ObserverBase: progress and end from the worker (any thread), and the table view's notifications.
    void notify(int percent) override;
    void notify(int code, int value) override;
    void notify(const wxString& text) override;
    void notify(int code, void* sender) override;

    RTDataStatSnapshot exportSnapshot() const override;

    bool busy() const { return m_busy; }
    /// What the progress dialog's Cancel does: asks the worker to stop; the run ends on its report.
    void cancelRun();
    /// The ECU description the window shows is about to go (another ECU, another log): a run stops and
    /// its worker ends, the window lets go of the table and the symbols at once and closes.
    void closeForNewDescription();
    /// Whether closeForNewDescription has run: the window only waits to be deleted.
    bool releasedDescription() const { return m_released; }
    /// Runs completed since the window opened.
    int completedRuns() const { return m_completedRuns; }
    RTDataStatModel& model() { return m_model; }
    RTDataStatTable* table() const { return m_table; }
    RTCellInfo* cellInfo() const { return m_cellInfo; }
    AccSetMatrix* ratioStats() const { return m_ratioStats.get(); }

    /// Shows a message to the user (a message box; tests record them).
    std::function<void(const wxString& text, const wxString& caption, long style)> m_messageBox;
    STDataMgrBase* m_ecuConfigMgr = nullptr;
    /// Controls; null when the flags leave one out.
    wxComboBox* m_expressionCombo = nullptr;
    wxComboBox* m_filterCombo = nullptr;
    wxComboBox* m_lambdaDelay = nullptr;
    wxTextCtrl* m_varianceMultiplierText = nullptr;
    wxTextCtrl* m_infoText = nullptr;
    wxButton* m_evalButton = nullptr;
    wxButton* m_exprButton = nullptr;
    wxButton* m_tuneButton = nullptr;
    wxButton* m_selectAllButton = nullptr;
    wxButton* m_exportButton = nullptr;
    wxSpinCtrl* m_minCountSpin = nullptr;
    wxSpinCtrl* m_maxVarianceSpin = nullptr;
    wxToggleButton* m_ratioToggle = nullptr;

    cell m_currentCell = invalid_cell;
    cell m_selStart = invalid_cell;
    cell m_selEnd = invalid_cell;
    int m_minCount = 15;
    int m_maxCount = 9000000;
    unsigned m_maxVariance = 5;

private:
    void buildGUI(wxWindow* parent, const wxString& title);
    /// On a screen too low for the window at its usual size the table gives up height, down to cells as
    /// high as the digits they show; asked again once the window shows, when its controls have the sizes
    /// the toolkit gives them on the screen.
    void fitTableToScreen();
    void buildAxes();
    void startRun(const wxString& expression, const wxString& filter);
    void load();
    void backToIdle();
    void showCell();
    const Symbol* valueSymbol() const;

    void OnEvaluate(wxCommandEvent& event);
    void OnSymbolSelect(wxCommandEvent& event);
    void OnNotifyEvtHandler(GeneralEvent& event);
    void OnRefreshTables(wxCommandEvent& event);
    void OnShowVEcorrRation(wxCommandEvent& event);
    void OnRightClick(wxMouseEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnSpinCtrl(wxSpinEvent& event);
    void OnExportButton(wxCommandEvent& event);
    void OnExprButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    RTDataStatModel m_model;
    std::unique_ptr<RTDataStatExporterBase> m_exporter;
    int m_flags;
    bool m_fixEnabled;
    bool m_busy = false;
    bool m_observing = false;
    bool m_collecting = false;
    bool m_released = false;
    int m_completedRuns = 0;
    std::unique_ptr<LogHistoryBase> m_logHistory;
    Observable* m_observable;
    STDataMgrBase* m_configMgr;
    SymbolMgr* m_symbolMgr;
    QuorTableDesc* m_tableDesc;
    Symbol* m_xChannel = nullptr;
    Symbol* m_yChannel = nullptr;
    Symbol* m_xAxisSymbol = nullptr;
    Symbol* m_yAxisSymbol = nullptr;
    unsigned m_rows = 0, m_cols = 0;
    GaugeDescManager* m_gaugeDescMgr;
    double m_varianceMultiplier = 0;
    RTDataStatTable* m_table = nullptr;
    wxSize m_tableMinSize; ///< the table's least size where the screen leaves room for it
    RTCellInfo* m_cellInfo = nullptr;
    wxMenu* m_symbolMenu = nullptr;
    wxString m_statSymbol = "lambda";
    Int2StringHash m_menuSymbols;
    std::unique_ptr<LogHistoryProcessFilterThread> m_filterThread;
    /// The run the worker's reports belong to. A report of an earlier worker, posted while it was being
    /// ended, finds another number here and is dropped.
    std::atomic<long> m_run{0};
    /// Ends the worker of the current run, if any, and starts a new run number. Destroying the worker waits
    /// until it has left its code; its list of observers goes with it, so nothing here changes that list
    /// while the worker may still be reading it.
    void endFilterThread();
    std::unique_ptr<AccSetMatrix> m_ratioStats;
    wxProgressDialog* m_progress = nullptr;
    StringHashSet m_requiredSymbols;
};
