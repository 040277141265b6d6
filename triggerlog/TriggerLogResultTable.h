// The rows of the trigger-log results: primary and secondary events merged by time, the spacing of the
// primary teeth, its ratio to the spacing before and a note where teeth are missing; and their CSV text.
#pragma once

#include "common/Containers.h"

#include <wx/string.h>

#include <vector>

class TriggerLog;

class TriggerLogResultTable
{
public:
    static constexpr int COLUMNS = 6;
    // One event; the texts are made when a cell is shown, so a log of millions of teeth stays small.
    struct Row
    {
        double time = 0;
        double diff = 0;
        double ratio = 0;
        int index = 0;
        int missingTeeth = 0; // 0: no note
        int cycle = 0;
        bool primary = false;
        bool missingTooth() const { return missingTeeth > 0 || (primary && ratio > 1.5); }
    };
    /// The text of one cell of a row.
    static wxString cell(const Row& row, int column);

    static const char* columnLabel(int column);
    /// Merges the two time lists (on equal times the secondary event first).
    static std::vector<Row> build(const DoubleArray& primary, const DoubleArray& secondary);
    static std::vector<Row> build(const TriggerLog& log);
    /// The CSV text of the rows under the log's header info, lines ended by CR LF.
    static std::string csv(const std::vector<Row>& rows, const TriggerLog& log);
    /// The proposed CSV name of a log file: its base name with ".csv".
    static wxString csvName(const wxString& logFile);
};
