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
        const bool primaryNext =
            k < primary.GetCount() && (j >= secondary.GetCount() || primary[k] < secondary[j]);
        if (primaryNext)
        {
            const double time = primary[k];
            const double diff = time - previousPrimary;
            const double ratio = previousDiff == 0 ? 1.0 : diff / previousDiff;
            row.cells[0] = wxString::Format("%.3f, (%i)", time, static_cast<int>(k));
            row.cells[1] = wxString::Format("%.3f", diff);
            row.cells[2] = wxString::Format("%.2f", ratio);
            if (ratio > 1.5)
            {
                row.cells[5] = wxString::Format("MISSING TOOTH: %d, cycle=%d",
                                                static_cast<int>(std::floor(ratio + 0.5)) - 1, cycle);
                row.missingTooth = true;
                cycle = 1;
            }
            else
            {
                ++cycle;
            }
            previousDiff = diff;
            previousPrimary = time;
            ++k;
        }
        else
        {
            const double time = secondary[j];
            row.cells[3] = wxString::Format("%.3f, (%i)", time, static_cast<int>(j));
            row.cells[4] = wxString::Format("%.3f", time - previousSecondary);
            previousSecondary = time;
            ++j;
        }
        rows.push_back(std::move(row));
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
    text += "id,Primary Time (ms),Primary Diff (ms),Primary Diff Ratio,Secondary Time (ms),Secondary Diff "
            "(ms),Comment\r\n";
    std::string out(text.utf8_str());
    for (size_t r = 0; r < rows.size(); ++r)
    {
        wxString line = wxString::Format("%d", static_cast<int>(r));
        for (const wxString& cell : rows[r].cells)
            line += cell.Contains(",") ? ",\"" + cell + "\"" : "," + cell;
        line += "\r\n";
        out += line.utf8_str();
    }
    return out;
}

wxString TriggerLogResultTable::csvName(const wxString& logFile)
{
    return wxFileName(logFile).GetName() + ".csv";
}
