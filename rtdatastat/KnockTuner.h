// The knock gain proposal of a recorded log, apart from its window: the knock readings of every cylinder
// and the reference noise collected over the knock table's axes, gains that bring the cylinders to one
// level snapped to the ECU's selectable gains, and the accept step that writes gains and noise table.
#pragma once
#include "common/Containers.h"
#include "data/LogFilter.h"
#include "data/symbols/Symbol.h"
#include "rtdatastat/KnockStatTables.h"

#include <wx/string.h>

#include <atomic>
#include <vector>

class LogHistoryBase;
class QuorTableDesc;
class STDataMgrBase;
class SymbolMgr;

class KnockTuner : public LogFilter
{
public:
    static const wxString PROPOSED_KNOCK_NOISE_SYMBOL_NAME;
    /// Layer keys beside the knock entries' 0 .. n - 1.
    enum SpecialLayer
    {
        LAYER_AVERAGE = -1,
        LAYER_KNOCK_TABLE = -2,
        LAYER_PROPOSED_TABLE = -3,
        LAYER_DIFFERENCE = -4
    };

    /// `tune` receives the accepted gains and table (not owned).
    explicit KnockTuner(STDataMgrBase* tune);

    /// Checks the inputs, resolves the table's and gains' symbols over the history's registry and reads
    /// the log's configuration; on success the tuner is ready for a run. On failure lastError() says why.
    bool prepare(LogHistoryBase* history, QuorTableDesc* tableDesc);
    /// The same over the registry and the log configuration's manager directly.
    bool prepare(SymbolMgr* symbols, STDataMgrBase* logConfig, QuorTableDesc* tableDesc);
    bool isValid() const { return m_valid; }
    const wxString& lastError() const { return m_error; }

    /// GUI thread, before the filter run starts: the run collects into a copy of the layers.
    void beginRun();
    /// One log record, on the filter run's thread; only the run's copy is touched.
    void processData(const DoubleHash& values, bool passed) override;
    /// GUI thread, after the run's finish arrived: the run's layers take over, then the average layer,
    /// the gains and the proposal follow. Without a completed run nothing changes.
    void finishRun(bool completed);
    bool isRunning() const { return m_running; }
    bool isEvaluated() const { return m_evaluated; }

    /// Writes the proposed gains and the proposed noise table into the tuned configuration. Refused
    /// (false) before an evaluation; cells without noise samples keep their values.
    bool accept();

    /// The selectable gain next to `calculated` on the side of `current` (see the tests for the rules);
    /// a calculated gain that is not a number keeps the current gain.
    double getProposedGainValue(double current, double calculated) const;

    const quor::quordesk::LayeredStatTableWithHeaders<int>& table() const { return m_statTable; }
    const std::vector<int>& knockEntries() const { return m_knockEntries; }
    const std::vector<double>& gainSteps() const { return m_gainSteps; }
    const std::vector<double>& currentGains() const { return m_currentGains; }
    const std::vector<double>& calculatedGains() const { return m_calculatedGains; }
    const std::vector<double>& proposedGains() const { return m_proposedGains; }
    /// The value names one record must supply.
    wxArrayString requiredNames() const;

    // Steps of prepare and of the end of a run, public for the window and the tests.
    void fillAvrgLayer();
    void calculateGains();
    void setProposedGains();
    /// The position of the proposed gain i among the steps, the steps' count when it is none.
    unsigned getKnockGainBitIdx(unsigned i) const;

    /// For tests of the snapping rules alone.
    void setGainSteps(const std::vector<double>& steps) { m_gainSteps = steps; }

private:
    bool fail(const wxString& message, bool log = true);
    bool validate(SymbolMgr* symbols, QuorTableDesc* tableDesc);
    void registerProposedKnockNoiseSymbol(SymbolMgr* symbols);
    void initTables();
    void updateTableFromConfig();
    bool updateGainsFromConfig();
    void acceptProposedGains();
    void acceptProposedKnockNoiseTable();
    Symbol* role(const wxString& name) const;

    bool m_valid = false;
    wxString m_error;
    STDataMgrBase* m_stDataMgr = nullptr;
    STDataMgrBase* mStDataMgrTune;
    StringHash m_symbolRoles;
    DoubleHash m_requiredValues;
    SymbolTable m_symbols;
    std::vector<int> m_knockEntries;
    std::vector<double> m_gainSteps;
    quor::quordesk::LayeredStatTableWithHeaders<int> m_statTable;
    /// The layers a run fills; handed over at its end.
    quor::quordesk::LayeredStatTableWithHeaders<int> m_runTable;
    std::vector<double> m_currentGains;
    std::vector<double> m_calculatedGains;
    std::vector<double> m_proposedGains;
    std::atomic<bool> m_running{false};
    bool m_evaluated = false;
};
