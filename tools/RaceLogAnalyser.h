// Acceleration runs ("races") in a folder of text logs: finds the stretches in which the engine speed
// keeps rising, sorts their rows into engine-speed bins and measures each bin (rate of rise, means, engine
// torque with the gear chosen per race) into a table of texts, also written to "races.csv".
#pragma once

#include "tools/CarParameters.h"
#include "tools/RacesCache.h"

#include <wx/arrstr.h>

#include <map>
#include <memory>
#include <vector>

class QUORDataLogDesc;

/// Rows of texts; the race window shows them in its grid.
using ArrayOfArrayString = std::vector<wxArrayString>;

class RaceLogAnalyser
{
public:
    using Rows = std::vector<int>;
    /// Per bin, the rows of one race in it.
    using RaceBins = std::vector<Rows>;

    static constexpr int BinCount = 13;

    RaceLogAnalyser();
    virtual ~RaceLogAnalyser();
    RaceLogAnalyser(const RaceLogAnalyser&) = delete;
    RaceLogAnalyser& operator=(const RaceLogAnalyser&) = delete;

    /// The log to analyse; it must outlive the analyser.
    void setQuorDataLogDesc(QUORDataLogDesc* log) { m_log = log; }
    /// Finds the races and the rows at which each source file starts.
    void print();
    /// Sorts the rows of every race into the engine-speed bins.
    void analyzeRaces();
    /// Writes the table to "races.csv" in the device's working folder; false when it cannot be written.
    bool printRacesBins();
    /// The table, rebuilt from the bins at every call.
    ArrayOfArrayString getRacesTable();
    /// Stores the gear of a race; `gridRow` is the race's title row in the window's grid (table row - 1).
    void setGearNo(int gridRow, int race, int gear);
    /// Writes the chosen gears; false with `error` when the file cannot be written.
    bool saveGears(wxString* error = nullptr) { return m_racesCache.save(error); }

    const std::vector<Rows>& races() const { return m_races; }
    const std::vector<RaceBins>& raceBins() const { return m_raceBins; }
    const std::vector<int>& fileStarts() const { return m_fileStarts; }
    const std::vector<int>& getBinArray() const { return m_bins; }

    /// The bin of an engine speed (truncated toward zero, strictly inside a bin); -1 for none.
    int getBinIndex(double rpm) const;
    /// RPM of the last row minus RPM of the first, each truncated; -9999 for two rows or fewer.
    double getDeltaRPM(const Rows& rows) const;
    /// The least-squares slope of the column over evenly spaced times from the bin's first to its last row,
    /// widened by one row before and after when asked.
    double getFilteredDeltaValue(int column, const Rows& rows, bool before, bool after) const;
    /// The mean of a column over the rows; NaN for a missing column.
    double getavgValue(int column, const Rows& rows) const;
    /// The name of the source file that holds the row.
    wxString getFileName(int row) const;
    double getEngineToruqe(const wxString& file, int race, double rate);

    /// Column index of a raw column name; -1 when the log has none.
    int column(const wxString& name) const;

private:
    double torqueWithGear(int gear, int race, double rate);
    double value(int row, int column) const;
    bool isBinValid(const RaceBins& bins, int bin, size_t minimum) const;
    void initDisplayedValueTable(ArrayOfArrayString& table) const;
    static void setEmptyValues(ArrayOfArrayString& table);

    QUORDataLogDesc* m_log = nullptr;
    std::vector<Rows> m_races;
    std::vector<int> m_bins;
    wxArrayString m_labels;
    std::vector<int> m_fileStarts;
    std::unique_ptr<CarParameters> m_car;
    std::map<int, std::unique_ptr<CarParameters>> m_raceCars;
    RacesCache m_racesCache;
    std::map<int, wxString> m_rowFiles;
    std::vector<RaceBins> m_raceBins;
};
