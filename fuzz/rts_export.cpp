// Random statistics snapshots (texts with control characters and quotes, cells holding any double,
// NaN and infinities included, empty cells) go through the "rts_" export onto a file that already holds
// random lines: the old lines stay as they were and the new last line parses as JSON.
#include "fuzz/FuzzFiles.h"
#include "rtdatastat/AccSetMatrix.h"
#include "rtdatastat/RTDataStatExporter.h"

#include <nlohmann/json.hpp>

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {
class Exporter : public RTDataStatExporterBase
{
public:
    Exporter(const wxString& log, int mode)
        : RTDataStatExporterBase(log, nullptr, nullptr, "veTable"), m_mode(mode)
    {
    }

protected:
    void setupConstants() override
    {
        m_kind = "ve";
        m_tableValueMode = m_mode;
    }

private:
    int m_mode;
};

wxString text(const std::string& bytes)
{
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 6);
    const std::string& cellBytes = parts[5];
    const unsigned cells = std::min<size_t>(cellBytes.size() / 9, 64);
    const unsigned cols = cells ? 1 + cells % 8 : 1;
    const unsigned rows = cells ? (cells + cols - 1) / cols : 1;
    AccSetMatrix stats(rows, cols);
    SimpleIntMatrix dropped(rows, cols), outliers(rows, cols);
    for (unsigned i = 0; i < cells && i < rows * cols; ++i)
    {
        double value;
        std::memcpy(&value, cellBytes.data() + 9 * i, sizeof value);
        const uint8_t count = static_cast<uint8_t>(cellBytes[9 * i + 8]) % 4;
        for (uint8_t k = 0; k < count; ++k)
            accset::add(*stats.getData(i), value, 1.0);
        dropped[i] = count;
    }
    RTDataStatSnapshot s;
    s.expression = text(parts[0]);
    s.filter = text(parts[1]);
    s.lambdaDelay = text(parts[2]);
    s.filterInfo = text(parts[3]);
    s.colValues.Add(static_cast<int>(size));
    s.stats = &stats;
    s.filteredOut = &dropped;
    s.outliers = &outliers;

    static const wxString path = fuzzfiles::folder("rts") + "/rts_fuzz.txt";
    fuzzfiles::put(path, parts[4]);
    Exporter exporter(text(parts[0]), 1 + static_cast<int>(size % 3));
    exporter.exportData(s);
    if (exporter.writeToFile(path).empty())
        abort();
    std::ifstream in(path.utf8_str().data(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string written = all.str();
    // The old content comes back unchanged (a line feed added when its last line had none).
    if (written.compare(0, parts[4].size(), parts[4]) != 0)
        abort();
    std::string line = written.substr(parts[4].size());
    if (!line.empty() && line.front() == '\n' && !parts[4].empty() && parts[4].back() != '\n')
        line.erase(0, 1);
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1)
        abort();
    if (!nlohmann::json::accept(line))
        abort();
    return 0;
}
