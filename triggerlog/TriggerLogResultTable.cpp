/*
 * Merges the two event lists of a trigger log into one time-ordered row list and turns the rows
 * into text for display and CSV. The building step stores numbers only; the text of a cell is
 * formed on request, and the CSV export goes through the same cell function, so file and display
 * cannot differ in a value. Both lists must be in ascending time order, since the merge only
 * compares their heads.
 */
#include "triggerlog/TriggerLogResultTable.h"

#include "common/Logger.h"
#include "triggerlog/TriggerLog.h"

#include <wx/filename.h>

#include <cmath>

const char* TriggerLogResultTable::columnLabel(int column)
{
    static const char* const labels[COLUMNS] = {"Primary Time (ms)",   "Primary Diff (ms)",
                                                "Primary Diff Ratio",  "Secondary Time (ms)",
                                                "Secondary Diff (ms)", "Comment"};
    return column >= 0 && column < COLUMNS ? labels[column] : "";
}

// A primary row fills columns 0 to 2 and the comment, a secondary row columns 3 and 4; other cells
// stay empty. The 1.5 limit for the note must match the one in build(), which sets missingTeeth
// and cycle only above it.
wxString TriggerLogResultTable::cell(const Row& row, int column)
{
    if (row.primary)
    {
        switch (column)
        {
        case 0:
            return wxString::Format("%.3f, (%i)", row.time, row.index);
        case 1:
            return wxString::Format("%.3f", row.diff);
        case 2:
            return wxString::Format("%.2f", row.ratio);
        case 5:
            return row.ratio > 1.5
                       ? wxString::Format("MISSING TOOTH: %d, cycle=%d", row.missingTeeth, row.cycle)
                       : wxString();
        default:
            return wxString();
        }
    }
    switch (column)
    {
    case 3:
        return wxString::Format("%.3f, (%i)", row.time, row.index);
    case 4:
        return wxString::Format("%.3f", row.diff);
    default:
        return wxString();
    }
}

std::vector<TriggerLogResultTable::Row> TriggerLogResultTable::build(const DoubleArray& primary,
                                                                     const DoubleArray& secondary)
{
    std::vector<Row> rows;
    rows.reserve(primary.GetCount() + secondary.GetCount());
    size_t k = 0;
    size_t j = 0;
    double previousPrimary = 0;
    double previousDiff = 0;
    double previousSecondary = 0;
    int cycle = 0;
    while (k < primary.GetCount() || j < secondary.GetCount())
    {
        Row row;
        // The index checks come first, so neither list is read past its end; once one list is used
        // up, the other supplies the remaining rows.
        row.primary = k < primary.GetCount() && (j >= secondary.GetCount() || primary[k] < secondary[j]);
        if (row.primary)
        {
            row.time = primary[k];
            row.index = static_cast<int>(k);
            // The first tooth has no predecessor, so its spacing counts from time 0.
            row.diff = row.time - previousPrimary;
            // A ratio of 1.0 stands in where there is no earlier spacing to divide by, as at the
            // first tooth.
            row.ratio = previousDiff == 0 ? 1.0 : row.diff / previousDiff;
            if (row.ratio > 1.5)
            {
                // Rounds the ratio to whole tooth spacings and takes off the tooth that did
                // arrive: primaries at 10, 11, 12 and 15 ms end with spacings 1 and 3, ratio 3.0,
                // so 2 teeth are missing.
                row.missingTeeth = static_cast<int>(std::floor(row.ratio + 0.5)) - 1;
                // Holds the teeth counted since the last gap, or since the start of the log; the
                // tooth that ends a gap is number 1 of the next count.
                row.cycle = cycle;
                cycle = 1;
            }
            else
            {
                ++cycle;
            }
            previousDiff = row.diff;
            previousPrimary = row.time;
            ++k;
        }
        else
        {
            row.time = secondary[j];
            row.index = static_cast<int>(j);
            row.diff = row.time - previousSecondary;
            previousSecondary = row.time;
            ++j;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<TriggerLogResultTable::Row> TriggerLogResultTable::build(const TriggerLog& log)
{
    const DoubleArray& primary = log.getNthTimeLine(1);
    const DoubleArray& secondary = log.getNthTimeLine(2);
    Logger::log(LOG_MESSAGE, wxString::Format("TriggerLogResults::addTimeLineGrid(): prCount: %i",
                                              static_cast<int>(primary.GetCount())));
    Logger::log(LOG_MESSAGE, wxString::Format("TriggerLogResults::addTimeLineGrid(): secCount: %i",
                                              static_cast<int>(secondary.GetCount())));
    return build(primary, secondary);
}

std::string TriggerLogResultTable::csv(const std::vector<Row>& rows, const TriggerLog& log)
{
    wxString version, created, serial;
    log.getHeaderInfo(version, created, serial);
    Logger::log(LOG_MESSAGE, created + serial + version);
    wxString text = "; This is a csv-formatted version of a quor trigger log file\r\n";
    text += "; Created on: " + (created.empty() ? wxString("(unknown)") : created) +
            " - Serial number: " + serial + " - Firmware version: " + version + "\r\n";
    // Must follow the labels and order of columnLabel() by hand, with the row id in front.
    text += "id,Primary Time (ms),Primary Diff (ms),Primary Diff Ratio,Secondary Time (ms),Secondary Diff "
            "(ms),Comment\r\n";
    std::string out(text.utf8_str());
    for (size_t r = 0; r < rows.size(); ++r)
    {
        wxString line = wxString::Format("%d", static_cast<int>(r));
        for (int column = 0; column < COLUMNS; ++column)
        {
            const wxString text = cell(rows[r], column);
            // Time cells such as "12.000, (3)" contain a comma and need quotes to stay one CSV
            // field.
            line += text.Contains(",") ? ",\"" + text + "\"" : "," + text;
        }
        line += "\r\n";
        out += line.utf8_str();
    }
    return out;
}

wxString TriggerLogResultTable::csvName(const wxString& logFile)
{
    // Folder and last extension are dropped: "logs/a_2.triggerlog" gives "a_2.csv".
    return wxFileName(logFile).GetName() + ".csv";
}
