/*
 * Turns a log into a table of acceleration runs in three steps that have to follow each other:
 * print() finds the runs, analyzeRaces() sorts their rows into speed bins, and getRacesTable()
 * measures the bins. Runs and bins hold only row indexes into the log, so they are valid just for
 * the log they were found in. A value that cannot be read travels as NaN through the sums and ends
 * as "--" in a cell. getRacesTable() also notes the source file of each title row, which
 * setGearNo() needs to store a gear under the right file.
 */
#include "tools/RaceLogAnalyser.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "loghistory/QUORLogParser.h"

#include <cmath>
#include <cstdio>

namespace {
/// A figure of a cell; "--" where the bin gives no number (one row, equal times, a missing column).
wxString cell(double value)
{
    if (!std::isfinite(value))
        return "--";
    // snprintf in the C locale: the table is rebuilt at every gear click, wxString::Format costs a third of
    // it.
    char text[64];
    // snprintf returns the length the whole text needs, so a huge value that would be cut off at
    // 64 bytes shows "--" instead of wrong digits.
    const int n = snprintf(text, sizeof text, "%.3f", value);
    return n > 0 && size_t(n) < sizeof text ? wxString::FromAscii(text) : wxString("--");
}

wxString number(int value)
{
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return wxString::FromAscii(text);
}

const double NaN = std::nan("");
} // namespace

// The bins need BinCount + 1 edges, because getBinIndex() reads the edge after the last bin: 14
// edges make 13 bins. The labels stand in the order in which getRacesTable() fills values[0] to
// values[8]; a change to one needs the same change in the other.
RaceLogAnalyser::RaceLogAnalyser()
    : m_bins{0, 1250, 1750, 2250, 2750, 3250, 3750, 4250, 4750, 5250, 5750, 6250, 6750, 7250},
      m_car(CarConfigHelper::getCarParams())
{
    for (const char* label : {"Sample count:", "(filtered) drmp/dt:", "avg map:", "drmp/dt/avgmap:",
                              "lambda:", "EGT:", "Spark:", "Engine torque:", "raw drmp/dt:"})
        m_labels.Add(label);
    m_racesCache.initConfig();
}

RaceLogAnalyser::~RaceLogAnalyser()
{
    // Gears set since the last saveGears() are written here too. No error text is asked for, so a
    // failure shows only in the log.
    m_racesCache.save();
}

int RaceLogAnalyser::column(const wxString& name) const
{
    return m_log ? m_log->m_logHeader.Index(name) : -1;
}

// Gives NaN for a missing log, column or row and for a row too short for the column, so callers
// can pass an index of -1 from column() unchecked.
double RaceLogAnalyser::value(int row, int column) const
{
    if (!m_log || column < 0 || row < 0 || size_t(row) >= m_log->m_dataLog.size())
        return NaN;
    const DoubleArray* values = m_log->m_dataLog[row];
    return values && size_t(column) < values->size() ? (*values)[column] : NaN;
}

void RaceLogAnalyser::print()
{
    // The bins of an earlier call stay as they are until analyzeRaces() runs again.
    m_races.clear();
    m_fileStarts.clear();
    if (!m_log)
        return;
    for (const wxString& name : m_log->m_logHeader)
        Logger::log(LOG_MESSAGE, "ColumnName: " + name);
    const int time = column("Time");
    const int rpm = column("RPM");
    const int map = column("MAP");
    // Only these three columns are required; without lambda, EGT or spark the races are still
    // found and those cells show "--".
    if (time < 0 || rpm < 0 || map < 0)
        return;
    Logger::log(LOG_MESSAGE, wxString::Format("%d,%d,%d", time, rpm, map));

    Rows candidate;
    // A run survives one drop of at most 50 rpm; after it the threshold is 0 and the next drop of
    // any size ends the run. With 3000, 3100, 3060, 3200, 3190 the step of -40 is kept and the
    // step of -10 ends it.
    double threshold = -50;
    const ECULogItemArray& rows = m_log->m_dataLog;
    for (size_t j = 0; j < rows.size(); ++j)
    {
        if (!rows[j] || rows[j]->empty())
        {
            Logger::log(LOG_MESSAGE, "size == 0");
            continue;
        }
        if (j == 0)
        {
            m_fileStarts.push_back(0);
            continue;
        }
        // Time running backwards marks the first row of the next source file. Its speed is not
        // compared with the row before, which belongs to another recording.
        if (value(int(j), time) < value(int(j) - 1, time))
        {
            Logger::log(LOG_MESSAGE, "New LOG FILE:--------------");
            m_fileStarts.push_back(int(j));
            continue;
        }
        const double d = value(int(j), rpm) - value(int(j) - 1, rpm);
        if (d < threshold)
        {
            // Only a run that gained more than 1500 rpm counts as a race; the -9999 of a run too
            // short fails this test as well.
            if (getDeltaRPM(candidate) > 1500)
                m_races.push_back(candidate);
            candidate.clear();
            threshold = -50;
        }
        else if (d < 0)
            threshold = 0;
        // The row whose drop ended a run becomes the first of the next candidate. A step that is
        // NaN fails both comparisons above, so its row is added and the threshold stays.
        candidate.push_back(int(j));
    }
    Logger::log(LOG_MESSAGE, "RaceLogAnalyser::print() final result:");
    for (size_t i = 0; i < m_races.size(); ++i)
        Logger::log(LOG_MESSAGE,
                    wxString::Format("RaceNumber: %d, recordCount %d", int(i), int(m_races[i].size())));
}

double RaceLogAnalyser::getDeltaRPM(const Rows& rows) const
{
    if (rows.size() <= 2)
        return -9999;
    const int rpm = column("RPM");
    const double rise = std::trunc(value(rows.back(), rpm)) - std::trunc(value(rows.front(), rpm));
    // An end row without a readable speed is refused like a run that is too short.
    return std::isfinite(rise) ? rise : -9999;
}

int RaceLogAnalyser::getBinIndex(double rpm) const
{
    if (!std::isfinite(rpm))
        return -1;
    // Both edges are excluded after truncation: 1249.9 becomes 1249 and falls into bin 0, while
    // 1250.9 becomes 1250 and falls into none.
    const double speed = std::trunc(rpm);
    for (int b = 0; b < BinCount; ++b)
        if (m_bins[b] < speed && speed < m_bins[b + 1])
            return b;
    return -1;
}

// Every race gets all 13 bins, empty ones included, and keeps its index from m_races, which is
// also the race number its gear is stored under. Rows enter a bin in log order, so front() and
// back() are its earliest and latest.
void RaceLogAnalyser::analyzeRaces()
{
    m_raceBins.clear();
    const int rpm = column("RPM");
    for (const Rows& race : m_races)
    {
        RaceBins bins(BinCount);
        for (int row : race)
        {
            const int bin = getBinIndex(value(row, rpm));
            if (bin >= 0)
                bins[bin].push_back(row);
        }
        m_raceBins.push_back(std::move(bins));
    }
}

// Bins -1 and BinCount are simply not valid, so the neighbours of the first and last bin can be
// asked for without a check.
bool RaceLogAnalyser::isBinValid(const RaceBins& bins, int bin, size_t minimum) const
{
    return bin >= 0 && bin < BinCount && size_t(bin) < bins.size() && bins[bin].size() >= minimum;
}

double RaceLogAnalyser::getavgValue(int column, const Rows& rows) const
{
    if (column < 0 || rows.empty())
        return NaN;
    double sum = 0;
    // One row without a number makes the whole mean NaN.
    for (int row : rows)
        sum += value(row, column);
    return sum / double(rows.size());
}

// The fit takes every log row from the first to the last, including rows between them that the bin
// does not list. Rows 10 to 12 widened both ways become 9 to 13; with times 1.0 to 1.4 the step is
// 0.1, and speeds 2000, 2050, 2100, 2150, 2200 give a slope of 500. A single row that is not
// widened divides zero by zero and gives NaN.
double RaceLogAnalyser::getFilteredDeltaValue(int column, const Rows& rows, bool before, bool after) const
{
    if (rows.empty() || column < 0 || !m_log)
        return NaN;
    const int time = this->column("Time");
    int first = rows.front();
    int last = rows.back();
    // Widening takes the adjacent log row, whichever bin it is in, and stops at the ends of the
    // log.
    if (before && first > 0)
        --first;
    if (after && size_t(last) + 1 < m_log->m_dataLog.size())
        ++last;
    const double t0 = value(first, time);
    const double h = (value(last, time) - t0) / double(last - first);
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int k = first, i = 0; k <= last; ++k, ++i)
    {
        const double x = t0 + i * h;
        const double y = value(k, column);
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

wxString RaceLogAnalyser::getFileName(int row) const
{
    const wxArrayString* files = m_log ? m_log->getFilesArray() : nullptr;
    if (!files || files->empty())
        return wxString();
    size_t file = 0;
    // The starts ascend, so the last one not above the row wins: with starts 0, 120 and 300, row
    // 150 belongs to file 1. Starts and file names are paired by position; a start beyond the
    // names falls back to the last name.
    for (size_t i = 0; i < m_fileStarts.size(); ++i)
        if (m_fileStarts[i] <= row)
            file = i;
    return file < files->size() ? (*files)[file] : files->Last();
}

// Looks the gear up at every call, while getRacesTable() reads it once per file and calls
// torqueWithGear() directly.
double RaceLogAnalyser::getEngineToruqe(const wxString& file, int race, double rate)
{
    return torqueWithGear(m_racesCache.getGearNumber(file, race), race, rate);
}

double RaceLogAnalyser::torqueWithGear(int gear, int race, double rate)
{
    // Each race has its own car, cloned at first use and kept for later tables. The gear is
    // selected at every call, as the files of one race may have different gears stored.
    std::unique_ptr<CarParameters>& car = m_raceCars[race];
    if (!car)
        car.reset(m_car->Clone());
    car->setCurrentDrivetrain(wxString::Format("%d", gear));
    return car->getTorque(rate);
}

void RaceLogAnalyser::initDisplayedValueTable(ArrayOfArrayString& table) const
{
    table.assign(m_labels.size(), wxArrayString());
    for (size_t i = 0; i < m_labels.size(); ++i)
        table[i].Add(m_labels[i]);
}

// One placeholder per row keeps the later bins under their headings.
void RaceLogAnalyser::setEmptyValues(ArrayOfArrayString& table)
{
    for (wxArrayString& row : table)
        row.Add("--");
}

// The first row holds the headings; each race then adds a title row and nine value rows, so the
// titles stand at table rows 1, 11, 21 and so on.
ArrayOfArrayString RaceLogAnalyser::getRacesTable()
{
    ArrayOfArrayString table;
    wxArrayString header;
    header.Add("Race nums");
    for (int b = 0; b < BinCount; ++b)
        header.Add(wxString::Format("(%d-%d)", m_bins[b], m_bins[b + 1]));
    table.push_back(header);
    Logger::log(LOG_MESSAGE, "RaceLogAnalyser::getRacesTable()");

    const int time = column("Time");
    const int rpm = column("RPM");
    const int map = column("MAP");
    const int lambda = column("lambda");
    const int egt = column("EGT #1");
    const int spark = column("Spark");
    for (size_t i = 0; i < m_raceBins.size(); ++i)
    {
        // The gear of each source file of this race, read once per table.
        std::map<wxString, int> gears;
        const auto gearOf = [&](const wxString& file) {
            auto found = gears.find(file);
            if (found == gears.end())
                found = gears.emplace(file, m_racesCache.getGearNumber(file, int(i))).first;
            return found->second;
        };
        const RaceBins& bins = m_raceBins[i];
        ArrayOfArrayString values;
        initDisplayedValueTable(values);
        double start = -1;
        int total = 0;
        int fileRow = 0;
        wxString counts;
        for (int b = 0; b < BinCount; ++b)
        {
            counts << wxString::Format(" %d ", int(bins[b].size()));
            if (!isBinValid(bins, b, 1))
            {
                setEmptyValues(values);
                continue;
            }
            const Rows& rows = bins[b];
            const int n = int(rows.size());
            total += n;
            const int r0 = rows.front();
            const int rN = rows.back();
            fileRow = r0;
            // The start shown is the time of the first row in the lowest filled bin. That can
            // differ from the race's first row, which may lie in no bin.
            if (start == -1)
                start = value(r0, time);
            // The fit is widened only towards a neighbouring bin in which this race has rows.
            const bool before = isBinValid(bins, b - 1, 1);
            const bool after = isBinValid(bins, b + 1, 1);
            const double slope = getFilteredDeltaValue(rpm, rows, before, after);
            const double avgMap = getavgValue(map, rows);
            // The raw rate uses just the two end rows, unlike the fitted slope; one row alone has
            // no rate.
            const double raw =
                n > 1 ? (value(rN, rpm) - value(r0, rpm)) / (value(rN, time) - value(r0, time)) : NaN;
            values[0].Add(number(n));
            values[1].Add(cell(slope));
            values[2].Add(cell(avgMap));
            // A mean pressure of zero gives infinity or NaN here, and cell() turns both into "--".
            values[3].Add(cell(slope / avgMap));
            values[4].Add(cell(getavgValue(lambda, rows)));
            values[5].Add(cell(getavgValue(egt, rows)));
            values[6].Add(cell(getavgValue(spark, rows)));
            values[7].Add(cell(torqueWithGear(gearOf(getFileName(r0)), int(i), slope)));
            values[8].Add(cell(raw));
        }
        const wxString file = getFileName(fileRow);
        // The total is appended to the label itself, as in "Sample count: 57", and counts only
        // rows that fell into a bin.
        values[0][0] << wxString::Format(" %d", total);
        Logger::log(LOG_MESSAGE,
                    wxString::Format("------------------------------temprow = %d", int(table.size())));
        // This must run before the title is pushed, while the table's size is still the title's
        // index.
        m_rowFiles[int(table.size())] = file;
        wxArrayString title;
        title.Add(wxString::Format("Race Number %d (Start: %0.3f sec)", int(i), start));
        title.Add(file);
        title.Add("Gear:");
        title.Add(number(gearOf(file)));
        table.push_back(title);
        for (wxArrayString& row : values)
            table.push_back(std::move(row));
        Logger::log(LOG_MESSAGE, wxString::Format("Race Number %d: (%d)", int(i), total) + counts);
    }
    return table;
}

// Stores the gear in the cache in memory; the file gets it from saveGears() or the destructor, and
// a table shows it once getRacesTable() is called again.
void RaceLogAnalyser::setGearNo(int gridRow, int race, int gear)
{
    Logger::log(LOG_MESSAGE, "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!RaceLogAnalyser::setGearNo");
    // The grid lacks the heading row: grid row 10 is table row 11, the title of race 1.
    const int row = gridRow + 1;
    Logger::log(LOG_MESSAGE, wxString::Format("rowIndex=%d", row));
    const wxString file = m_rowFiles[row];
    Logger::log(LOG_MESSAGE, "fileName" + file);
    m_racesCache.setGearNumber(file, race, gear);
    const wxString name = wxString::Format("%i", gear);
    m_car->setCurrentDrivetrain(name);
    std::unique_ptr<CarParameters>& car = m_raceCars[race];
    if (!car)
        car.reset(m_car->Clone());
    car->setCurrentDrivetrain(name);
}

// Rebuilds the table, so gears set just before are included. Each cell is followed by a semicolon,
// the last one of a line too, and the texts go out as UTF-8 without quoting.
bool RaceLogAnalyser::printRacesBins()
{
    std::string text;
    for (const wxArrayString& row : getRacesTable())
    {
        for (const wxString& c : row)
        {
            const wxScopedCharBuffer utf8 = c.utf8_str();
            text.append(utf8.data(), utf8.length());
            text += ';';
        }
        text += '\n';
    }
    wxString error;
    const wxString path = DirHelper::GetPath(DH_WORKDIR, true) + "races.csv";
    if (AtomicFile::write(path, text, &error, 0666))
        return true;
    Logger::log(LOG_ERROR, "RaceLogAnalyser::printRacesBins() " + error);
    return false;
}
