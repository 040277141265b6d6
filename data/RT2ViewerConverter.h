// The realtime packet decoder: decodes the plain symbols of an ECU packet's data, computes the expressions
// the value table needs in dependency order and fills the table; also the prepared form for whole logs.
#pragma once
#include "common/Containers.h"
#include "common/RPNParser.h"
#include "common/VariableData.h"
#include "common/dag/Graph.h"
#include "data/symbols/Symbol.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class SymbolMgr;
class VEZAPacket;

class RT2ViewerConverter
{
public:
    /// The registry is not owned; without a variable table the converter makes and owns one.
    RT2ViewerConverter(SymbolMgr* registry, DoubleHash* variables);
    virtual ~RT2ViewerConverter();
    RT2ViewerConverter(const RT2ViewerConverter&) = delete;
    RT2ViewerConverter& operator=(const RT2ViewerConverter&) = delete;

    /// The seven per-record values derived by the log history ("dt", "drpm" ...).
    static const StringSet& getVirtualSymbolNames();
    static bool isVirtualVariable(const wxString& name);

    /// Decodes one packet into the table; packets of other kinds are ignored.
    void convert(const VEZAPacket& packet, DoubleHash& table);
    /// Decodes a data block as the data of one data stream.
    void convert(const unsigned char* data, int length, DoubleHash& table, int stream);
    void convertAIM(const unsigned char* data, DoubleHash& table);
    void convertVezaReadMemory(DoubleHash& table);
    /// Recomputes the dependency levels of the table's expression names; call before convert whenever
    /// the table's names may have changed. Kept as they are while neither the table's names nor the
    /// description changed since the last call: records then cost no look-up and no allocation.
    void refreshDependency(const DoubleHash& table);

    /// The value of one symbol: expressions evaluated, plain symbols and bit fields from the variables.
    bool getValue(const wxString& name, double& value);
    /// One raw big-endian number of the current data; false when it does not lie inside.
    bool getValue(int size, bool isSigned, int offset, int& raw) const;
    bool getValue(int size, bool isSigned, int offset, double scale, double trans, double& value) const;

    /// On (the default), "isEGO" is smoothed over the evaluations as the live display shows it; off, it is
    /// the record's own bit.
    void setEgoSmoothing(bool on) { m_egoSmoothing = on; }

    /// Empties the variable table and the evaluator's cache.
    void resetHash();

    /// Whether the record being converted has a GPS fix (the default). Without one, the GPS channels and
    /// every formula that reads them, directly or through other formulas, are not computed: their
    /// variables and table entries keep what they held, rather than a value made from a fix that never
    /// came.
    void setGpsFix(bool present) { m_gpsFix = present; }
    /// Whether the named symbol is a GPS channel or a formula that reads one.
    bool readsGps(const wxString& name);

    /// Prepares the bulk conversion for the names of `table`: every symbol and table entry is looked up
    /// here once. The same table, keeping its entries, is passed to every record until
    /// cleanupBulkOperation.
    void initBulkOperation(DoubleHash& table);
    void convertInBulkOperation(const VEZAPacket& packet, DoubleHash& table);
    const wxArrayString& getUsedVirtualSymbolNames() const { return m_usedVirtualNames; }
    void cleanupBulkOperation();

    /// Formulas of the bulk operation that a whole-range pass may compute after the records, on threads
    /// of its own: numbers, variables and + - * / only (nothing that raises an error or keeps state), read
    /// by nothing that the conversion or the caller computes itself.
    struct DeferredFormulas
    {
        std::vector<wxString> inputs; // the variables they read and do not compute themselves
        std::vector<wxString> names;  // in the order of evaluation: a formula after those it reads
        std::vector<wxString> texts;
    };
    /// Picks the deferred formulas of the prepared bulk operation; `readBack` names the values the caller
    /// reads from the table between records. From now on (while deferring is on) the bulk conversion
    /// skips them and appends the inputs of each record it converts to `rows` (in the inputs' order),
    /// leaving their variables and table entries as they were.
    /// `table` is the table of the bulk operation.
    const DeferredFormulas& deferFormulas(const DoubleHash& table, const StringSet& readBack,
                                          std::vector<double>* rows);
    /// Off, the bulk conversion computes every formula again (a record the deferred formulas cannot be
    /// computed apart for); on, it skips them again.
    void setDeferring(bool on) { m_deferring = on && m_deferredRows; }
    /// Whether convertInBulkOperation computes the formulas for `packet` (a packet it can place, no AIM
    /// data); changes nothing.
    bool convertsInBulk(const VEZAPacket& packet);
    /// Gives the deferred formulas' variables and table entries `values` (in the names' order), as the
    /// last converted record would have left them.
    void settleDeferred(const double* values);

    void printViewerModel() const;
    DoubleHash& getVariables() { return *m_variables; }
    long long getMemoryAddress() const { return m_memoryAddress; }

private:
    struct Block
    {
        const unsigned char* data = nullptr;
        int length = 0;
        int stream = -1;
        bool sram = false;
        bool aim = false;
        bool valid = false;
    };
    /// One step of the per-record evaluation, its variable resolved once: a record costs no name lookup.
    struct EvalEntry
    {
        enum Kind
        {
            SKIP,
            PLAIN,
            EXPRESSION,
            EGO_EXPRESSION
        };
        const Symbol* symbol;
        Kind kind;
        double* variable;
        RPNFormula formula; // the symbol's expression, evaluated without looking its text up
        bool gps;           // a GPS channel or a formula reading one: left alone for a record without a fix
        const SymbolTable* stream; // a plain symbol's data stream: it is read from that stream's data only
    };
    /// A table entry and the evaluation step whose variable it shows.
    struct CopyEntry
    {
        double* tableEntry;
        size_t eval;
    };
    /// A value the caller's table hands in ("time", another record's value) and the variable it sets.
    struct InputEntry
    {
        const double* tableEntry;
        double* variable;
    };

    /// One value of the per-record conversion at its fixed place: the symbol and formula of its name
    /// found once, its variable and table entry addresses taken once (the variable on its first write,
    /// when the record's conversion makes it).
    struct LiveSlot
    {
        enum Kind
        {
            UNKNOWN, // no symbol of the name: getValue gives nothing
            FORMULA,
            ARRAY, // an array without a formula: getValue gives nothing
            VARIABLE
        };
        const wxString* name; // the key in the table, level set or scalar table it was made from
        const Symbol* symbol;
        Kind kind;
        bool time;
        bool ego;
        RPNFormula formula;
        double* variable = nullptr;
        double* tableEntry = nullptr;
    };
    /// The per-record conversion's places: made when the description, the table's names or the
    /// dependency levels change; the variables' addresses are taken again after they were emptied.
    struct LivePlan
    {
        uint64_t symbols = 0;
        uint64_t levels = 0;
        const DoubleHash* table = nullptr;
        uint64_t tableGeneration = 0;
        size_t tableSize = 0;
        uint64_t variables = 0;
        std::vector<LiveSlot> inputs;    // copyTableInputs, in the table's order
        std::vector<LiveSlot> dependent; // fillDependentValues, level after level
        std::vector<LiveSlot> entries;   // fillTableValues, in the table's order
        // fillScalarValues: the scalars of each stream's table, in that table's order.
        std::unordered_map<const SymbolTable*, std::vector<LiveSlot>> scalars;
    };

    /// Where a packet's data lies and which stream it carries; sets the memory address.
    Block locate(const VEZAPacket& packet);
    void setCurrentData(const unsigned char* data, int length);
    void copyTableInputs(const DoubleHash& table);
    void fillScalarValues(int stream);
    void fillDependentValues();
    void fillTableValues(DoubleHash& table);
    /// The live plan for `table`, made again where it is out of date.
    void preparePlan(DoubleHash& table);
    LiveSlot makeSlot(const wxString& name);
    /// getValue(name, value) of a prepared slot, the same steps without looking the name up.
    bool slotValue(LiveSlot& slot, double& value);
    double& variableOf(LiveSlot& slot);
    void fillSramScalarValues();
    bool readPlain(const Symbol& symbol, int stream, double& value) const;
    double smoothEgo(double value);
    void logRed(const char* function, int line, const wxString& text);

    void extractDependenciesAndValidateSymbols(const DoubleHash& table);
    void calculateDependencyTree();
    void mapViewerModelToSymbolsAndRequiredSymbols(DoubleHash& table);
    void fillValuesInBulkOperation(int stream, DoubleHash& table);
    /// copyTableInputs for the table a bulk operation is handed record after record.
    void copyBulkInputs(const DoubleHash& table);
    void resolveBulkVariables();

    SymbolMgr* m_symbols;
    DoubleHash* m_variables;
    bool m_ownsVariables;
    const unsigned char* m_data = nullptr;
    int m_length = 0;
    GraphNodeSetArray* m_levels = nullptr;
    // What the levels were worked out for: the table (its names) and the description (its symbols and
    // their graph); each new set of levels has its own number.
    const DoubleHash* m_levelsTable = nullptr;
    uint64_t m_levelsTableGeneration = 0;
    size_t m_levelsTableSize = 0;
    uint64_t m_levelsSymbols = 0;
    uint64_t m_levelsGraph = 0;
    uint64_t m_levelsNumber = 0;
    LivePlan m_plan;
    VariableDataDH m_source;
    RPNParser m_parser;
    wxArrayString m_usedVirtualNames;
    // 64 bits: a 32-bit memory reply may name any address, and symbol offsets are subtracted from it.
    long long m_memoryAddress = 0;
    bool m_egoSmoothing = true;
    bool m_gpsFix = true;
    // readsGps of the names asked so far: 1 reads, 0 does not, 2 while its formula is being walked.
    std::unordered_map<wxString, char, wxStringHash, wxStringEqual> m_readsGps;
    double m_egoSmoothed = 0.0;
    double m_egoState = 0.0;

    // Bulk conversion: owned copies of the requested symbols, their levels, and the prepared lists.
    std::vector<std::unique_ptr<Symbol>> m_requested;
    GraphNodeSetArray* m_bulkLevels = nullptr;
    std::vector<EvalEntry> m_evalList;
    std::vector<CopyEntry> m_copyList;
    // The inputs of the bulk table, found again when the table or its size changes.
    std::vector<InputEntry> m_bulkInputs;
    const DoubleHash* m_bulkInputTable = nullptr;
    size_t m_bulkInputSize = 0;
    // Deferred formulas: the plan, which evaluation steps they are, and where each record's inputs go.
    DeferredFormulas m_deferred;
    std::vector<char> m_isDeferred; // per evaluation step
    std::vector<size_t> m_deferredSteps;
    std::vector<const double*> m_deferredInputs;
    std::vector<double>* m_deferredRows = nullptr;
    bool m_deferring = false;
};
