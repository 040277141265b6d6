// The sample log of the first start, written over the shipped sample description and read back through
// the log reader: its header names the description's firmware, and its realtime packets decode, through
// the description's channels, to the synthetic log's expressions at 20 packets a second.
#include "app/SampleLog.h"
#include "comm/packets/QuorLogReader.h"
#include "data/RTDataMgr.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const char* const CHANNELS[] = {"rpmVHR", "mapADC", "rknock0", "rknock1", "rknock2", "rknock3"};

class ChannelViewer : public RTDataViewerBase
{
public:
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override { seen.push_back(*values); }
    void require() override
    {
        for (const char* name : CHANNELS)
            m_mgr->registerSymbol(name);
    }
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    std::vector<DoubleHash> seen;
};

wxString sampleDescription()
{
    // The test data folder is tests/app/data of the repository.
    return QUOR_TEST_DATA_DIR "/../../../resources/sample/quorDesk-k7-1.1.90.ini";
}

TEST(SampleLog, ReadsBackThroughTheLogReaderWithTheSampleChannels)
{
    TempDir dir;
    const wxString log = dir.file("sample.quorlog");
    wxString error;
    ASSERT_TRUE(SampleLog::Write(sampleDescription(), log, 10, &error)) << error.utf8_str().data();

    QuorLogReader reader;
    reader.SetInputFile(log);
    ASSERT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
    EXPECT_EQ(reader.getHeaderValue("Version"), "1.1.90");
    EXPECT_EQ(reader.getHeaderValue("Signature"), "QK7 1.1.90");

    MTConfigData description;
    K7iniParser parser(&description, nullptr);
    parser.parse(sampleDescription(), true);
    RTDataMgrFacade mgr(&description.getSymbolMgr());
    RTDataInputVEZA input(&description.getSymbolMgr(), nullptr);
    mgr.SetInput(&input);
    ChannelViewer viewer;
    viewer.m_mgr = &mgr;
    mgr.RegisterViewer(&viewer);

    VEZAPacket packet;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
        if (packet.getType() == 7 && mgr.process(packet))
            mgr.notifyViewers();
    EXPECT_EQ(reader.getCRCErrorCount(), 0u);
    ASSERT_EQ(viewer.seen.size(), 10u * SampleLog::PACKETS_PER_SECOND);
    for (size_t step = 0; step < viewer.seen.size(); step += 37)
    {
        SCOPED_TRACE(step);
        const double time = static_cast<double>(step) * 1000.0 / SampleLog::PACKETS_PER_SECOND;
        DoubleHash& values = viewer.seen[step];
        EXPECT_EQ(values["rpmVHR"], time - 8000 * std::floor(time / 8000) + 900);
        EXPECT_EQ(values["mapADC"], ((std::floor(time / 8000) + 1) * 125 - 10) * 4);
        for (int knock = 0; knock < 4; ++knock)
            EXPECT_EQ(values[wxString::Format("rknock%d", knock)], 100 * (knock + 1));
    }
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
