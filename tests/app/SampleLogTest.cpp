// The sample log of the first start, as the first-run script writes it into a fresh root, read back through
// the log reader: its header names the description's firmware; every channel that the shipped gauge
// descriptors show moves inside its gauge's scale; its configuration pages carry the k7's tables over their
// axes, shaped as an engine's (VE rising with load, the lambda target falling, advance falling).
#include "app/SampleLog.h"
#include "comm/packets/QuorLogReader.h"
#include "common/DirHelper.h"
#include "data/RTDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "parsers/ParseHeader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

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

wxString k7Description()
{
    return QUOR_TEST_DATA_DIR "/../../../compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini";
}

/// The description parsed with `params` as its defines (none: nullptr).
std::unique_ptr<MTConfigData> parsed(const wxString& file, BoolHash* params = nullptr)
{
    auto description = std::make_unique<MTConfigData>();
    K7iniParser parser(description.get(), params);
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

/// The channels' lowest and highest values over every record of `log` decoded with `description`.
void replay(const wxString& log, MTConfigData& description, ChannelViewer& viewer,
            unsigned* crcErrors = nullptr)
{
    QuorLogReader reader;
    reader.SetInputFile(log);
    EXPECT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
    RTDataMgrFacade mgr(&description.getSymbolMgr());
    RTDataInputVEZA input(&description.getSymbolMgr(), nullptr);
    mgr.SetInput(&input);
    viewer.m_mgr = &mgr;
    mgr.RegisterViewer(&viewer);
    VEZAPacket packet;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
        if (packet.getType() == 7 && mgr.process(packet))
            mgr.notifyViewers();
    if (crcErrors)
        *crcErrors = reader.getCRCErrorCount();
    mgr.ReleaseAll();
}

TEST(SampleLog, TheFirstStartsLogMovesEveryGaugedChannelInsideItsGaugesScale)
{
    DirHelper::Scope scope;
    TempDir dir;
    const wxString root = dir.path() + "/root";
    const wxString firstStart = firstRun(root);
    ASSERT_TRUE(wxFileExists(firstStart)) << firstStart;
    const wxString config = root + "/config/";
    // The first start's drive is one of firmware 1.2.23, shown in degrees Celsius as its settings say; the
    // same drive over the older sample description moves the same gauges.
    const wxString older = dir.file("older.quorlog");
    wxString error;
    ASSERT_TRUE(SampleLog::Write(sampleDescription(), older, SampleLog::SECONDS, &error)) << error;
    EXPECT_NE(TempDir::read(config + "v7azu.cfg").find("[sessions/params]\nCELSIUS=1\n"), std::string::npos);
    const struct
    {
        wxString log;
        const char* version;
        const char* description;
        bool celsius;
    } drives[] = {{firstStart, "1.2.23", "quorDesk-k7-1.2.23.ini", true},
                  {older, "1.1.90", "quorDesk-k7-1.1.90.ini", false}};
    for (const auto& drive : drives)
    {
        SCOPED_TRACE(drive.version);
        const wxString log = drive.log;
        QuorLogReader reader;
        reader.SetInputFile(log);
        ASSERT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
        EXPECT_EQ(reader.getHeaderValue("Version"), drive.version);
        EXPECT_EQ(reader.getHeaderValue("Signature"), wxString("QK7 ") + drive.version);

        // The descriptors as the program loads them from the root.
        DirHelper::SetPath(DH_CONFIG, config);
        GaugeDescManagerSQL store(nullptr);
        ASSERT_TRUE(store.LoadDescriptors(config + "k7desc.db"));
        std::vector<wxString> gauged;
        {
            wxSQLite3Database db;
            db.Open(config + "k7desc.db", wxString(), WXSQLITE_OPEN_READONLY);
            // The calibration and lock windows' own readings are no channels of the drive.
            wxSQLite3ResultSet rows =
                db.ExecuteQuery("select name from symbols where group_id not in "
                                "(select id from symbolgroups where title = 'Calibration and locks')");
            while (rows.NextRow())
                gauged.push_back(rows.GetAsString(0));
        }
        ASSERT_GE(gauged.size(), 10u);

        BoolHash params;
        if (drive.celsius)
            params["CELSIUS"] = true;
        std::unique_ptr<MTConfigData> description = parsed(config + drive.description, &params);
        unsigned crcErrors = 0;
        ChannelViewer viewer(gauged);
        replay(log, *description, viewer, &crcErrors);
        EXPECT_EQ(crcErrors, 0u);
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
}

TEST(SampleLog, ConfigurationPagesCarryTheK7TablesOverTheirAxes)
{
    // The older sample firmware's description and the k7's own of 1.2.23 lay the tables out alike.
    for (const wxString& file : {sampleDescription(), k7Description()})
    {
        SCOPED_TRACE(file);
        TempDir dir;
        const wxString log = dir.file("sample.quorlog");
        const wxString descriptionFile = dir.write(wxFileName(file).GetFullName(), TempDir::read(file));
        wxString error;
        ASSERT_TRUE(SampleLog::Write(descriptionFile, log, 1, &error)) << error.utf8_str().data();

        // Read back under the flags the program opens the sample with.
        BoolHash flags = SampleLog::Flags();
        std::unique_ptr<MTConfigData> description = parsed(file, &flags);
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
            EXPECT_GE(loads.get(c.rows - 1), 175) << "over the pull's boost";
            double lowest = std::numeric_limits<double>::max(),
                   highest = std::numeric_limits<double>::lowest();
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
        // Plausible figures: VE in percent, lambda about stoichiometric, advance in degrees before top
        // centre.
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
}

TEST(SampleLog, TheK7DriveWarmsUpAndCarriesARoadCarsSettings)
{
    TempDir dir;
    const wxString file = dir.write("quorDesk-k7-1.2.23.ini", TempDir::read(k7Description()));
    const wxString log = dir.file("k7.quorlog");
    wxString error;
    ASSERT_TRUE(SampleLog::Write(file, log, SampleLog::SECONDS, &error)) << error.utf8_str().data();
    BoolHash params;
    params["CELSIUS"] = true;
    std::unique_ptr<MTConfigData> description = parsed(file, &params);

    // The channels the firmware sends besides the older sample's, every record.
    const std::vector<wxString> channels = {"warmupEnrich", "coolant",       "pulseWidth_raw", "INTspark",
                                            "dwell",        "iacTargetRpm",  "speed",          "gear",
                                            "rknock0",      "rpmdiff0_raw",  "rknock3",        "rpmdiff3_raw",
                                            "isEGO",        "baroCorrection"};
    struct Records : ChannelViewer
    {
        using ChannelViewer::ChannelViewer;
        void refresh(DoubleHash* values) override
        {
            ChannelViewer::refresh(values);
            // Two names of one byte (rknockN = 4 x raw, rpmdiffN_raw = 4 x (raw - 128)) agree on every
            // record: the byte is the drive's, whichever name wrote it.
            for (int n : {0, 3})
                if ((*values)[wxString::Format("rpmdiff%d_raw", n)] !=
                    (*values)[wxString::Format("rknock%d", n)] - 512)
                    ++disagreements;
            if ((*values)["coolant"] < 60)
                coldEnrichment = std::max(coldEnrichment, (*values)["warmupEnrich"]);
            if ((*values)["coolant"] >= 84)
                warmEnrichment = std::max(warmEnrichment, (*values)["warmupEnrich"]);
        }
        int disagreements = 0;
        double coldEnrichment = 0;
        double warmEnrichment = 0;
    } viewer(channels);
    replay(log, *description, viewer);
    ASSERT_EQ(viewer.records, static_cast<size_t>(SampleLog::SECONDS * SampleLog::PACKETS_PER_SECOND));
    EXPECT_EQ(viewer.disagreements, 0);
    // Warm-up: the coolant from 55 to 85 degrees, the enrichment from 140 % to none.
    EXPECT_NEAR(viewer.range["coolant"].first, 55, 1);
    EXPECT_NEAR(viewer.range["coolant"].second, 85, 1);
    EXPECT_GT(viewer.coldEnrichment, 130);
    EXPECT_LE(viewer.warmEnrichment, 102);
    // Driven: pulse widths of an injector between idle and boost, advance and speed of a road car.
    EXPECT_GT(viewer.range["pulseWidth_raw"].first, 1.2) << "no fuel beside the opening time";
    // The widest pulse fits the 9.2 ms of a turn at 6500 rpm.
    EXPECT_LT(viewer.range["pulseWidth_raw"].second, 9.2);
    // The advance the ECU sends (twice the degrees plus 64).
    EXPECT_GT(viewer.range["INTspark"].first / 2 - 64, 5);
    EXPECT_LT(viewer.range["INTspark"].second / 2 - 64, 50);
    EXPECT_NEAR(viewer.range["dwell"].first, 3.5, 0.1);
    EXPECT_EQ(viewer.range["speed"].first, 0);
    EXPECT_GT(viewer.range["speed"].second, 120);
    EXPECT_EQ(viewer.range["gear"].first, 1);
    EXPECT_EQ(viewer.range["gear"].second, 4);
    EXPECT_EQ(viewer.range["isEGO"].first, 0);
    EXPECT_EQ(viewer.range["isEGO"].second, 1);
    EXPECT_NEAR(viewer.range["baroCorrection"].first, 100, 0.5);

    // The first configuration block: the settings in the description's units.
    STDataModelSerial model(description->getSymbolTable(), &description->getVEZADescriptor());
    QuorLogReader reader;
    reader.SetInputFile(log);
    ASSERT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
    VEZAPacket packet;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
        model.process(packet, nullptr);
    const struct
    {
        const char* name;
        double value;
        double within;
    } settings[] = {{"req_fuel", 3.5, 0.05},      {"injopen", 992, 8},       {"rev_limit", 7000, 100},
                    {"cranking_thres", 400, 100}, {"fan_temp", 95, 0.5},     {"nCylinders", 4, 0},
                    {"iac_warm_rpm", 850, 5},     {"warmup_clt0", 180, 0.4}, {"warmup_clt9", 100, 0.4}};
    for (const auto& setting : settings)
    {
        SCOPED_TRACE(setting.name);
        const Symbol* symbol = description->getSymbol(setting.name);
        ASSERT_NE(symbol, nullptr);
        QuorMatrix<double> value(0.0);
        double read = 0;
        if (symbol->getType() == "BIT")
            read = (model.getRawData(symbol->m_pageNo, symbol->m_offset) >> symbol->m_bitLo &
                    ((1 << (symbol->m_bitHi - symbol->m_bitLo + 1)) - 1)) +
                   symbol->m_bitOfs;
        else
            read = symbol->rawToValue(model.getRawData(symbol->m_pageNo, symbol->m_offset));
        EXPECT_NEAR(read, setting.value, setting.within);
    }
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

TEST(SampleLog, TheToolWritesTheLengthAskedOrRefusesItWithAMessage)
{
    TempDir dir;
    const struct
    {
        long seconds;
        bool written;
    } cases[] = {
        {1, true},
        {300, true}, // beyond the two minutes the generator gives by default
        {SampleLog::MAX_SECONDS + 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        const wxString log = dir.file(wxString::Format("asked%ld.quorlog", c.seconds));
        const wxString messages = dir.file(wxString::Format("asked%ld.txt", c.seconds));
        const wxString command = wxString("'") + QUORDESK_SAMPLE_LOG_TOOL + "' '" + sampleDescription() +
                                 "' '" + log + "' " + wxString::Format("%ld", c.seconds) + " 2>'" + messages +
                                 "'";
        const int status = std::system(command.utf8_str());
        ASSERT_NE(status, -1);
        if (!c.written)
        {
            EXPECT_NE(WEXITSTATUS(status), 0);
            EXPECT_FALSE(wxFileExists(log));
            EXPECT_NE(TempDir::read(messages).find(std::to_string(SampleLog::MAX_SECONDS)), std::string::npos)
                << TempDir::read(messages);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << TempDir::read(messages);
        QuorLogReader reader;
        reader.SetInputFile(log);
        ASSERT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
        long records = 0;
        VEZAPacket packet;
        while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
            records += packet.getType() == 7;
        EXPECT_EQ(records, c.seconds * SampleLog::PACKETS_PER_SECOND);
    }
}

TEST(SampleLog, TheK7FirmwareHeaderNamesEveryConfigurationByteAsItsDescriptionPlacesIt)
{
    // The configuration structs the first start saves and validates configurations over.
    SymbolTable header;
    ParseHeader reader(header);
    ASSERT_EQ(
        reader.parse(QUOR_TEST_DATA_DIR "/../../../resources/sample/fw_desc/firmware_1.2.23/global.h", true),
        0);
    std::unique_ptr<MTConfigData> description = parsed(k7Description());
    // A few bytes of page 9 are described only for the builds with the wood-gas controller or the A340E
    // transmission.
    std::vector<std::unique_ptr<MTConfigData>> builds;
    for (const char* define : {"WOODGAS_CONTROLLER", "A340E"})
    {
        BoolHash defines;
        defines[define] = true;
        builds.push_back(parsed(k7Description(), &defines));
    }
    // Page 5 and page 9 as the configuration blocks travel (bytes 0-254 and 0-183 are described), page 16
    // as its table (33 bytes).
    std::map<int, std::set<int>> bytes;
    for (const wxString& name : reader.declared())
    {
        SCOPED_TRACE(name);
        const Symbol* byte = header[name];
        ASSERT_NE(byte, nullptr);
        EXPECT_TRUE(bytes[byte->m_pageNo].insert(byte->m_offset).second) << "a byte named twice";
        if (name.StartsWith("unused"))
        {
            EXPECT_EQ(name, wxString::Format("unused%d_%d", byte->m_pageNo, byte->m_offset));
            continue;
        }
        // A two-byte member names its bytes name[0] and name[1].
        wxString item = name;
        long part = 0;
        if (name.EndsWith("]"))
        {
            item = name.BeforeFirst('[');
            name.AfterFirst('[').BeforeFirst(']').ToLong(&part, 16);
        }
        const Symbol* described = description->getSymbol(item);
        for (const auto& build : builds)
            if (!described)
                described = build->getSymbol(item);
        ASSERT_NE(described, nullptr) << "the description has no such item";
        EXPECT_TRUE(described->isConst());
        EXPECT_EQ(described->m_pageNo, byte->m_pageNo);
        EXPECT_EQ(described->m_offset + part, byte->m_offset);
    }
    const std::pair<int, int> sizes[] = {{5, 255}, {9, 184}, {16, 33}};
    for (const auto& [page, size] : sizes)
    {
        SCOPED_TRACE(page);
        ASSERT_EQ(bytes[page].size(), static_cast<size_t>(size));
        EXPECT_EQ(*bytes[page].begin(), 0);
        EXPECT_EQ(*bytes[page].rbegin(), size - 1);
    }
    EXPECT_EQ(bytes.size(), 3u);
}

} // namespace
