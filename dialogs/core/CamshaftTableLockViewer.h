// Keeps the exhaust camshaft angle table locked to the inlet table, a fixed difference apart, while the
// lock preference is on: a change of either table in the edited configuration is copied into the other
// and written to the ECU. An invisible configuration viewer.
#pragma once

#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <set>
#include <utility>
#include <vector>

class SymbolMgr;

class CamshaftTableLockViewer : public STDataViewerBase
{
public:
    static const char* const InletTable;
    static const char* const ExhaustTable;
    static const char* const EnabledKey;
    static const char* const DifferenceKey;
    /// The largest table the lock keeps: rows and columns.
    static constexpr int MaxSide = 32;

    /// `symbols` null: the registry of the loaded ECU description.
    explicit CamshaftTableLockViewer(SymbolMgr* symbols = nullptr) : m_symbols(symbols) {}

    void update() override;
    void requestRead() override {}
    /// Changes nothing: the lock has no cell of its own to edit, and a snapshot put back would undo a change
    /// made since it was taken.
    void updateModel() override;
    /// Asks for every cell of the inlet, then of the exhaust table to be written (those equal to the
    /// ECU's are not sent).
    void requestWrite() override;
    wxString toString() override { return "CamshaftTableLockViewer"; }
    std::vector<Symbol*> getSymbols() override;
    bool isCamshaftLockViewer() const override { return true; }

    static bool isEnabled();
    bool isInitialized() const { return m_initialized; }

private:
    using Cell = std::pair<int, int>;
    struct Table
    {
        Symbol symbol;
        std::vector<double> snapshot;
        std::vector<Cell> changes;
        std::set<Cell> echoes;
        int rows() const { return symbol.m_shape[1]; }
        int cols() const { return symbol.m_shape[0]; }
    };

    void initialize();
    void takeSnapshot(Table& table);
    bool hasChanged(Table& table);
    /// Copies the changes of `from` into `to`, `to` = `from` + `offset`, clamped to `to`'s limits.
    void copyChanges(Table& from, Table& to, double offset);
    double cell(const Table& table, int row, int col);

    SymbolMgr* m_symbols;
    bool m_initialized = false;
    bool m_refused = false;
    Table m_inlet;
    Table m_exhaust;
    double m_difference = 0.0;
};
