// The "rts_" export: entries, escaping, the table value modes, the dated line and the file it is added to.
#include "tests/rtdatastat/StatTestWorld.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "config/LogDirManager.h"
#include "rtdatastat/AccSetMatrix.h"
#include "rtdatastat/RTDataStatExporter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <wx/filename.h>

#include <limits>
#include <sstream>

using stattest::StatWorld;

namespace {
// Checks how the exporter turns a snapshot of statistics into JSON text, using a subclass that
// pins the clock, the kind and the table mode. Cells builds small matrices and hands out a
// snapshot that points into them. exportData collects from that snapshot, after which getData
// returns the dated entry as text and writeToFile adds it to a file as one line. The tests parse
// the result back with parseLine and compare values, and look at the raw text where spacing or
// escaping matters.
class ModeExporter : public RTDataStatExporterBase
{
public:
    ModeExporter(int mode, SymbolMgr* symbols, STDataMgrBase* st, const wxString& kind = "ve")
        : RTDataStatExporterBase("drive \"1\".quorlog", symbols, st, "veTable"), m_mode(mode), m_k(kind)
    {
        // The fixed time makes the entry key date_2015_03_13_10_20_30 and the default file name
        // predictable, and puts repeated exports into the same second.
        m_clock = [] { return wxDateTime(13, wxDateTime::Mar, 2015, 10, 20, 30); };
    }

protected:
    void setupConstants() override
    {
        m_kind = m_k;
        m_tableValueMode = m_mode;
    }

private:
    int m_mode;
    wxString m_k;
};

// Only cell 1 has samples; cell 0 stays empty so that both forms appear in the output. The samples
// 10 with weight 1 and 20 with weight 3 average to (10 + 60) / 4 = 17.5.
struct Cells
{
    Cells() : stats(2, 2), dropped(2, 2), outliers(2, 2)
    {
        accset::add(*stats.getData(1), 10, 1);
        accset::add(*stats.getData(1), 20, 3);
        dropped[1] = 4;
        outliers[1] = 2;
    }
    // The snapshot points at this object's matrices, so the Cells object has to outlive each use
    // of it.
    RTDataStatSnapshot snapshot() const
    {
        RTDataStatSnapshot s;
        s.expression = "lambda * \\ \"x\"\x01\n";
        s.filter = "rpm > 1000";
        s.lambdaDelay = "250ms";
        s.filterInfo = "Total: 4\nDropped: 2 (Filter+outliers)\nOut of Range: 0";
        s.maxVarianceSpin = 5;
        s.minCount = 15;
        s.maxVariance = 5;
        s.colValues = wxArrayInt();
        s.colValues.Add(1000);
        s.colValues.Add(2000);
        s.rowValues.Add(200);
        s.rowValues.Add(100);
        s.stats = &stats;
        s.filteredOut = &dropped;
        s.outliers = &outliers;
        return s;
    }
    AccSetMatrix stats;
    SimpleIntMatrix dropped, outliers;
};

nlohmann::json parseLine(const std::string& line)
{
    return nlohmann::json::parse(line);
}
} // namespace

TEST(RTDataStatExporter, OneLineOfValidJsonWithEveryEntry)
{
    StatWorld w;
    Symbol* ve = w.array("veTable", 2, 2, 60);
    w.fill(ve, {10, 20, 30, 40}); // ECU rows: (10, 20) bottom, (30, 40) top
    Cells cells;
    ModeExporter exporter(1, &w.registry, &w.st);
    exporter.exportData(cells.snapshot());
    const wxString path = exporter.writeToFile(w.dir.file("out.json"));
    ASSERT_EQ(path, w.dir.file("out.json"));
    const std::string text = TempDir::read(path);
    // The expression and the filter info contain line feeds, so a single one in the output, at its
    // end, means that theirs were escaped.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(text.substr(0, 2), "{\"");
    EXPECT_EQ(text.substr(text.size() - 4), "} }\n");
    const nlohmann::json j = parseLine(text);
    const nlohmann::json& d = j.at("date_2015_03_13_10_20_30");
    EXPECT_EQ(d.at("type"), "ve");
    EXPECT_EQ(d.at("logname"), "drive \"1\".quorlog");
    EXPECT_EQ(d.at("expression"), "lambda * \\ \"x\"\x01\n");
    EXPECT_EQ(d.at("filterinfo"), cells.snapshot().filterInfo.ToStdString());
    EXPECT_EQ(d.at("lambdadelay"), 250.0);
    EXPECT_EQ(d.at("variance_multiplier"), 5);
    EXPECT_EQ(d.at("mindata"), 15);
    EXPECT_EQ(d.at("x_axis"), nlohmann::json({1000, 2000}));
    EXPECT_EQ(d.at("y_axis"), nlohmann::json({200, 100}));
    EXPECT_EQ(d.at("tabledata"), nlohmann::json({30, 40, 10, 20})) << "the top row first";
    ASSERT_EQ(d.at("statistics").size(), 4u);
    EXPECT_TRUE(d.at("statistics")[0].empty());
    const nlohmann::json& s = d.at("statistics")[1];
    EXPECT_EQ(s.at("num"), 2.0);
    EXPECT_EQ(s.at("calculated"), 17.5);
    // Cell 1 pairs with the second value of the exported order 30, 40, 10, 20, not with element 1
    // of the ECU's order, which is 20.
    EXPECT_EQ(s.at("current"), 40.0);
    EXPECT_EQ(s.at("dropped"), 4.0);
    EXPECT_EQ(s.at("outliers"), 2.0);
    // The weighted variance is (1 * 7.5^2 + 3 * 2.5^2) / 4 = 18.75; its root 4.3301 is written
    // with two decimals.
    EXPECT_EQ(s.at("variance"), 4.33) << "the spread, under its old name";
    EXPECT_NE(text.find("[{},{"), std::string::npos) << "an empty cell is {} after compacting";
}

TEST(RTDataStatExporter, TableValueModes)
{
    StatWorld w;
    Symbol* ve = w.array("veTable", 2, 1, 60, 2.0);
    w.fill(ve, {300.7, 8});
    struct Case
    {
        int mode;
        nlohmann::json table;
    };
    Cells cells;
    // 300.7 is held as 300 (raw 150 at scale 2): mode 1 keeps the low byte of 300.
    for (const Case& c : {Case{1, {44, 8}}, Case{2, {300, 8}}, Case{3, {300.0, 8.0}}})
    {
        ModeExporter exporter(c.mode, &w.registry, &w.st);
        exporter.exportData(cells.snapshot());
        // getData returns the key and its object without outer braces, so they are added here to
        // make a complete document.
        const nlohmann::json j = parseLine(("{" + exporter.getData(true) + " }").ToStdString(wxConvUTF8));
        // Mode 1 gives 300 - 256 = 44. The JSON library compares integers and floating numbers by
        // value, so 300 and 300.0 match each other here.
        EXPECT_EQ(j.begin()->at("tabledata"), c.table) << c.mode;
    }
    // Mode 0 or no kind: nothing is collected.
    for (ModeExporter* exporter :
         {new ModeExporter(0, &w.registry, &w.st), new ModeExporter(1, &w.registry, &w.st, "")})
    {
        exporter->exportData(cells.snapshot());
        // EXPECT does not leave the loop on a failure, so the delete below is still reached.
        EXPECT_EQ(exporter->getData(true), "\"date_2015_03_13_10_20_30\":{}");
        delete exporter;
    }
    // A missing table leaves the list empty and the cells without "current".
    ModeExporter missing(1, &w.registry, nullptr);
    missing.exportData(cells.snapshot());
    const nlohmann::json j = parseLine(("{" + missing.getData(true) + " }").ToStdString(wxConvUTF8));
    EXPECT_TRUE(j.begin()->at("tabledata").empty());
    EXPECT_FALSE(j.begin()->at("statistics")[1].contains("current"));
}

TEST(RTDataStatExporter, EscapesAndNumbersThatAreNoNumbers)
{
    EXPECT_EQ(RTDataStatExporterBase::escape("a\\b\"c\nd\te\x01"), "a\\\\b\\\"c\\nd\\te\\u0001");
    EXPECT_EQ(RTDataStatExporterBase::number(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(RTDataStatExporterBase::number(std::numeric_limits<double>::infinity()), "null");
    // The double nearest to -1.005 is slightly closer to zero than that, so two decimals give
    // -1.00 and not -1.01.
    EXPECT_EQ(RTDataStatExporterBase::number(-1.005), "-1.00");
    ModeExporter exporter(1, nullptr, nullptr);
    exporter.addHashValue("text", wxString("with  blanks \"quoted\""));
    exporter.addHashValue("nan", std::numeric_limits<double>::quiet_NaN());
    DoubleArray list;
    list.Add(1.5);
    list.Add(std::numeric_limits<double>::infinity());
    exporter.addHashValue("list", list);
    const nlohmann::json j = parseLine(("{" + exporter.getData(true) + " }").ToStdString(wxConvUTF8));
    const nlohmann::json& d = j.begin().value();
    EXPECT_EQ(d.at("text"), "with  blanks \"quoted\"") << "blanks inside a text survive compacting";
    EXPECT_TRUE(d.at("nan").is_null());
    EXPECT_EQ(d.at("list"), nlohmann::json::parse("[1.5, null]"));
}

TEST(RTDataStatExporter, TheFileKeepsItsLinesAndASameSecondExportAddsOne)
{
    TempDir dir;
    DirHelper::Scope folders;
    LogDirManager::Scope state;
    LogDirManager::SetDbPath(dir.file(""));
    DirHelper::SetPath(DH_WORKDIR_BASE, dir.file("work"));
    ASSERT_TRUE(wxFileName::Mkdir(dir.file("work/car-1234"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(LogDirManager::insertSerialNumber("1234", "car", 1000));

    Cells cells;
    ModeExporter exporter(1, nullptr, nullptr);
    exporter.exportData(cells.snapshot());
    const wxString path = exporter.writeToFile("");
    // With an empty path the exporter builds its own: the working folder, then name and serial
    // number joined as car-1234, then the kind and the clock's time.
    EXPECT_EQ(path, dir.file("work/car-1234/rts_ve_2015_03_13_10_20_30.json"));
    exporter.exportData(cells.snapshot());
    EXPECT_EQ(exporter.writeToFile(""), path);
    std::istringstream lines(TempDir::read(path));
    std::string line;
    int n = 0;
    // Each line is a JSON document of its own, so the file is parsed line by line and not as a
    // whole.
    while (std::getline(lines, line))
    {
        ++n;
        EXPECT_EQ(parseLine(line).begin()->at("mindata"), 15);
    }
    EXPECT_EQ(n, 2);

    // A failed write leaves the file as it was and says so.
    const std::string before = TempDir::read(path);
    {
        // The fault hits the rename stage alone and ends with this block.
        AtomicFile::ScopedFault fault([](AtomicFile::Stage s) { return s == AtomicFile::STAGE_RENAME; });
        wxString error;
        EXPECT_EQ(exporter.writeToFile("", &error), "");
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(TempDir::read(path), before);

    // An ECU name that would leave the working folder writes nothing.
    ASSERT_TRUE(LogDirManager::insertSerialNumber("1", "x/../../escape", 2000));
    // Below the working folder, x/../../escape climbs out of x and then out of work itself, so the
    // target would lie beside it.
    wxString error;
    EXPECT_EQ(exporter.writeToFile("", &error), "");
    EXPECT_TRUE(error.Contains("leaves the working folder")) << error;
    EXPECT_FALSE(wxFileName::Exists(dir.file("rts_ve_2015_03_13_10_20_30.json")));
}
