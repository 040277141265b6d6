// The sample log of the first start, as the first-run script writes it into a fresh root, read back through
// the log reader: its header names the description's firmware; every channel that the shipped gauge
// descriptors show moves inside its gauge's scale; its configuration pages carry the k7's tables over their
// axes, shaped as an engine's (VE rising with load, the lambda target falling, advance falling).
#include "app/SampleLog.h"
#include "comm/packets/QuorLogReader.h"
#include "common/DirHelper.h"
#include "data/RTDataMgr.h"
#include "data/STDataModel.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wxsqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

class ChannelViewer : public RTDataViewerBase
{
public:
    explicit ChannelViewer(std::vector<wxString> channels) : m_channels(std::move(channels)) {}
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override
    {
        ++records;
        for (const wxString& name : m_channels)
        {
            const double value = (*values)[name];
            auto [low, high] = range.emplace(name, std::make_pair(value, value)).first->second;
            range[name] = {std::min(low, value), std::max(high, value)};
        }
    }
    void require() override
    {
        for (const wxString& name : m_channels)
            m_mgr->registerSymbol(name);
    }
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}

    std::vector<wxString> m_channels;
    size_t records = 0;
    /// Channel to its lowest and highest value in the log.
    std::map<wxString, std::pair<double, double>> range;
};

wxString sampleDescription()
{
    // The test data folder is tests/app/data of the repository.
    return QUOR_TEST_DATA_DIR "/../../../resources/sample/quorDesk-k7-1.1.90.ini";
}

std::unique_ptr<MTConfigData> parsed(const wxString& file)
{
    auto description = std::make_unique<MTConfigData>();
    K7iniParser parser(description.get(), nullptr);
    parser.parse(file, true);
    return description;
}

/// The first-run script's output: the sample log's path; empty when it failed.
wxString firstRun(const wxString& root)
{
    const wxString command = wxString("bash '") + QUOR_SOURCE_DIR + "/scripts/first-run.sh' '" + root +
                             "' '" + QUORDESK_SAMPLE_LOG_TOOL + "'";
    FILE* pipe = ::popen(command.utf8_str(), "r");
    if (!pipe)
        return wxString();
    std::string out;
    char buffer[512];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, got);
    if (::pclose(pipe) != 0)
        return wxString();
    return wxString::FromUTF8(out).Trim();
}

TEST(SampleLog, TheFirstStartsLogMovesEveryGaugedChannelInsideItsGaugesScale)
{
    DirHelper::Scope scope;
    TempDir dir;
    const wxString root = dir.path() + "/root";
    const wxString log = firstRun(root);
    ASSERT_TRUE(wxFileExists(log)) << log;
    const wxString config = root + "/config/";

    QuorLogReader reader;
    reader.SetInputFile(log);
    ASSERT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
    EXPECT_EQ(reader.getHeaderValue("Version"), "1.1.90");
    EXPECT_EQ(reader.getHeaderValue("Signature"), "QK7 1.1.90");

    // The descriptors as the program loads them from the root.
    DirHelper::SetPath(DH_CONFIG, config);
    GaugeDescManagerSQL store(nullptr);
    ASSERT_TRUE(store.LoadDescriptors(config + "k7desc.db"));
    std::vector<wxString> gauged;
    {
        wxSQLite3Database db;
        db.Open(config + "k7desc.db", wxString(), WXSQLITE_OPEN_READONLY);
        wxSQLite3ResultSet rows = db.ExecuteQuery("select name from symbols");
        while (rows.NextRow())
            gauged.push_back(rows.GetAsString(0));
    }
    ASSERT_GE(gauged.size(), 10u);

    std::unique_ptr<MTConfigData> description = parsed(config + "quorDesk-k7-1.1.90.ini");
    RTDataMgrFacade mgr(&description->getSymbolMgr());
    RTDataInputVEZA input(&description->getSymbolMgr(), nullptr);
    mgr.SetInput(&input);
    ChannelViewer viewer(gauged);
    viewer.m_mgr = &mgr;
    mgr.RegisterViewer(&viewer);
    VEZAPacket packet;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
        if (packet.getType() == 7 && mgr.process(packet))
            mgr.notifyViewers();
    EXPECT_EQ(reader.getCRCErrorCount(), 0u);
    ASSERT_EQ(viewer.records, static_cast<size_t>(SampleLog::SECONDS * SampleLog::PACKETS_PER_SECOND));

    for (const wxString& name : gauged)
    {
        SCOPED_TRACE(name);
        ASSERT_NE(description->getSymbol(name), nullptr) << "a gauged channel the description lacks";
        const wxString type = store.GetGaugeSymbolType(name);
        const QUORGaugeDesc* scale = nullptr;
        for (QUORGaugeDesc* desc : store.m_gaugeDescs)
            if (desc->GetType() == type)
                scale = desc;
        ASSERT_NE(scale, nullptr) << "no descriptor of type " << type;
        const auto [low, high] = viewer.range[name];
        EXPECT_GE(low, scale->GetMinValue());
        EXPECT_LE(high, scale->GetMaxValue());
        EXPECT_LT(low, high) << "the needle never moves";
    }
    // The drive: idle, a pull to high speed under boost, below the pressure gauge's red range.
    EXPECT_LT(viewer.range["rpm"].first, 1000);
    EXPECT_GT(viewer.range["rpm"].second, 6000);
    EXPECT_LT(viewer.range["map"].first, 40);
    EXPECT_GT(viewer.range["map"].second, 150);
    EXPECT_LT(viewer.range["map"].second, 200);
}

TEST(SampleLog, ConfigurationPagesCarryTheK7TablesOverTheirAxes)
{
    TempDir dir;
    const wxString log = dir.file("sample.quorlog");
    wxString error;
    ASSERT_TRUE(SampleLog::Write(sampleDescription(), log, 1, &error)) << error.utf8_str().data();

    std::unique_ptr<MTConfigData> description = parsed(sampleDescription());
    STDataModelSerial model(description->getSymbolTable(), &description->getVEZADescriptor());
    QuorLogReader reader;
    reader.SetInputFile(log);
    ASSERT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
    VEZAPacket packet;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
        model.process(packet, nullptr);

    // The k7's sizes; the load's direction: +1 the cells grow with load, -1 they shrink.
    const struct
    {
        const char* table;
        const char* rpms;
        const char* loads;
        int page;
        unsigned rows;
        unsigned columns;
        int withLoad;
    } cases[] = {
        {"veTable", "rpmBinsVE", "mapBinsVE", 2, 14, 16, +1},
        {"lambdaTable", "rpmBinsLambda", "mapBinsLambda", 3, 8, 8, -1},
        {"sparkTable", "rpmBinsSpark", "mapBinsSpark", 4, 12, 12, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.table);
        QuorMatrix<double> cells(0.0), rpms(0.0), loads(0.0);
        ASSERT_TRUE(model.getValue(c.table, cells));
        ASSERT_TRUE(model.getValue(c.rpms, rpms));
        ASSERT_TRUE(model.getValue(c.loads, loads));
        EXPECT_EQ(description->getSymbol(c.table)->m_pageNo, c.page);
        ASSERT_EQ(cells.getRowCount(), c.rows);
        ASSERT_EQ(cells.getColCount(), c.columns);
        ASSERT_EQ(rpms.size(), c.columns);
        ASSERT_EQ(loads.size(), c.rows);
        for (unsigned i = 1; i < c.columns; ++i)
            EXPECT_GT(rpms.get(i), rpms.get(i - 1)) << "engine-speed bin " << i;
        EXPECT_GE(rpms.get(0), 500);
        EXPECT_LE(rpms.get(c.columns - 1), 8000);
        for (unsigned i = 1; i < c.rows; ++i)
            EXPECT_GT(loads.get(i), loads.get(i - 1)) << "load bin " << i;
        EXPECT_LE(loads.get(c.rows - 1), 250) << "inside the pressure gauge";
        double lowest = std::numeric_limits<double>::max(), highest = std::numeric_limits<double>::lowest();
        for (unsigned column = 0; column < c.columns; ++column)
        {
            for (unsigned row = 0; row < c.rows; ++row)
            {
                lowest = std::min(lowest, cells.get(row, column));
                highest = std::max(highest, cells.get(row, column));
                if (row > 0)
                {
                    EXPECT_GE(c.withLoad * (cells.get(row, column) - cells.get(row - 1, column)), 0)
                        << "row " << row << ", column " << column;
                }
            }
            EXPECT_GT(c.withLoad * (cells.get(c.rows - 1, column) - cells.get(0, column)), 0)
                << "column " << column << " does not follow the load";
        }
        EXPECT_LT(lowest, highest);
    }
    // Plausible figures: VE in percent, lambda about stoichiometric, advance in degrees before top centre.
    QuorMatrix<double> ve(0.0), lambda(0.0), advance(0.0);
    model.getValue("veTable", ve);
    model.getValue("lambdaTable", lambda);
    model.getValue("sparkTable", advance);
    for (unsigned i = 0; i < ve.size(); ++i)
        EXPECT_TRUE(ve.get(i) >= 20 && ve.get(i) <= 120) << ve.get(i);
    for (unsigned i = 0; i < lambda.size(); ++i)
        EXPECT_TRUE(lambda.get(i) >= 0.75 && lambda.get(i) <= 1.05) << lambda.get(i);
    for (unsigned i = 0; i < advance.size(); ++i)
        EXPECT_TRUE(advance.get(i) >= 5 && advance.get(i) <= 50) << advance.get(i);
}

TEST(SampleLog, TheDefaultConfigurationIsTheOneTheProgramFindsForTheSamplesFirmware)
{
    TempDir dir;
    const wxString description = sampleDescription();
    const wxString name = SampleLog::DefaultConfigName(description);
    EXPECT_EQ(name, "config_1.1.90.quorcfg");
    wxString error;
    ASSERT_TRUE(SampleLog::WriteDefaultConfig(description, dir.file(name), &error)) << error;

    FirmwareConfigData read(dir.file(name));
    FirmwareConfigParser parser(&read);
    EXPECT_GE(parser.parse(dir.file(name), true), 0);
    EXPECT_EQ(read.m_header["Version"].Strip(wxString::both), "1.1.90");
    EXPECT_EQ(read.m_header["Signature"].Strip(wxString::both), "QK7 1.1.90");

    // The program's default configurations folder: found for its own firmware and the nearest older one.
    DirHelper::Scope folders;
    DirHelper::SetPath(DH_DEFAULT_FW_CONFIGS, dir.path());
    FirmwareInfo info;
    info.setDevice(ECUInfo::DEVICE_K7);
    info.setFirmwareVersion("1.1.90");
    EXPECT_EQ(wxFileName(info.geDefaultConfigFile()).GetFullName(), name);

    // A description the tool cannot use writes nothing.
    EXPECT_FALSE(
        SampleLog::WriteDefaultConfig(dir.write("other.ini", "[MegaTune]\n"), dir.file("x.quorcfg"), &error));
    EXPECT_FALSE(wxFileExists(dir.file("x.quorcfg")));
}

TEST(SampleLog, RefusesWhatItCannotUseAndKeepsAnExistingLog)
{
    TempDir dir;
    const wxString existing = dir.write("old.quorlog", "user's log");
    const wxString other = dir.write("other.ini", "[MegaTune]\n");
    const struct
    {
        wxString description;
        wxString log;
    } cases[] = {
        {sampleDescription(), existing},
        {other, dir.file("a.quorlog")},
        {dir.file("quorDesk-k7-9.9.9.ini"), dir.file("b.quorlog")},
    };
    for (const auto& c : cases)
    {
        wxString error;
        EXPECT_FALSE(SampleLog::Write(c.description, c.log, 1, &error)) << c.description;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(TempDir::read(existing), "user's log");
    EXPECT_FALSE(wxFileExists(dir.file("a.quorlog")));
    EXPECT_FALSE(wxFileExists(dir.file("b.quorlog")));
}

} // namespace
