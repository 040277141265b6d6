// The rows of the trigger-log results: primary and secondary events merged by time, the spacing of the
// primary teeth, its ratio to the spacing before and a note where teeth are missing; and their CSV text.
#pragma once

#include "common/Containers.h"

#include <wx/string.h>

#include <array>
#include <vector>

class TriggerLog;

class TriggerLogResultTable
{
public:
    static constexpr int COLUMNS = 6;
    struct Row
    {
        std::array<wxString, COLUMNS> cells;
        bool missingTooth = false;
    };

    static const char* columnLabel(int column);
    /// Merges the two time lists (on equal times the secondary event first).
    static std::vector<Row> build(const DoubleArray& primary, const DoubleArray& secondary);
    static std::vector<Row> build(const TriggerLog& log);
    /// The CSV text of the rows under the log's header info, lines ended by CR LF.
    static std::string csv(const std::vector<Row>& rows, const TriggerLog& log);
    /// The proposed CSV name of a log file: its base name with ".csv".
    static wxString csvName(const wxString& logFile);
};
