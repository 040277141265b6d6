// Synthetic logs end to end: a log generated from expressions is read back from disk, its configuration
// pages restore the image and its realtime packets, decoded by the realtime manager, give back the
// generated values packet by packet; plus the refused calls and the header texts.
#include "data/QuorLogGenerator.h"
#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/RTDataMgr.h"
#include "data/RawLogHelper.h"
#include "data/STDataModel.h"
#include "data/STDataModelWriter.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/dir.h>

#include <cmath>
#include <csignal>

#include <sys/resource.h>

namespace {
// Records a copy of the channel values at each refresh, so the whole replay can be compared
// afterwards. `require()` works through `m_mgr`, so that pointer has to be set before the viewer
// is registered.
class ValuesViewer : public RTDataViewerBase
{
public:
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override { seen.push_back(*values); }
    void require() override
    {
        m_mgr->registerSymbol("rpm");
        m_mgr->registerSymbol("clt");
    }
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    std::vector<DoubleHash> seen;
};

// Holds what a log is generated from: two realtime channels, a configuration page of 40 bytes, a
// table of 16 bytes at offset 8 of page 2, and the firmware identity. `configSymbols` and `layout`
// are declared before `image` because the image is constructed from them.
class QuorLogGeneratorTest : public ::testing::Test
{
protected:
    QuorLogGeneratorTest() : image(configSymbols, &layout)
    {
        // `rpm` fills bytes 0 and 1 unsigned; `clt` is one signed byte at offset 2, where a raw
        // step is worth 0.5.
        channel("rpm", 0, 2, false, 1);
        channel("clt", 2, 1, true, 0.5);
        layout.addPage(1, "r1", "w1", "VEZA_GET_CONFIG_1", 0);
        layout.addVEZAConfig("VEZA_GET_CONFIG_1", 0, 40, "cfg");
        layout.addPage(2, "r2", "w2", "VEZA_GET_TABLEDATA", 0);
        layout.addVEZATable("VEZA_TABLE_RPM", 8, 16, "rpm");
        layout.addVEZATableToPage(2, "VEZA_TABLE_RPM");
        // The bytes differ from one offset to the next, so a page restored at a shifted position
        // does not match. Page 1 runs from 0 to 117, the table from 200 down to 185.
        for (int i = 0; i < 40; ++i)
            image.setRawData(static_cast<unsigned char>(i * 3), 1, i, ECU);
        for (int i = 0; i < 16; ++i)
            image.setRawData(static_cast<unsigned char>(200 - i), 2, 8 + i, ECU);
        info.setFirmwareVersion("1.2.23");
        info.setSerialNumber("A1.2_B123456");
        info.setCompilationTime("Jan 1 2026");
        info.setSignature("Quor k7 sig");
    }
    ~QuorLogGeneratorTest() override
    {
        registry.m_graph.clear();
        registry.clear();
    }
    void channel(const wxString& name, int offset, int size, bool isSigned, double scale)
    {
        auto* s = new Symbol;
        s->setBasic(name, "", false, 0, offset);
        s->setType(isSigned, size, false);
        s->setFormat(scale, 0, 0, 0, 0);
        s->m_source = 1;
        registry.addSymbol(s);
    }
    wxVariantHash params(const wxString& file, long seconds, long perSecond)
    {
        wxVariantHash p;
        p["fileName"] = file;
        p["logLengthInSec"] = seconds;
        p["packetPerSecond"] = perSecond;
        return p;
    }

    TempDir dir;
    SymbolMgr registry;
    SymbolTable configSymbols;
    VEZADescriptor layout;
    STDataModelSerial image;
    FirmwareInfo info;
};
} // namespace

TEST_F(QuorLogGeneratorTest, GeneratedLogReplaysToTheGeneratedValues)
{
    const wxString file = dir.file("synthetic.quorlog");
    StringHash expressions;
    // `time` is in milliseconds. The last step, 1968.75, gives an `rpm` of 3937.5 and a `clt` of
    // -19.375, so the run also covers negative values, and both channels fit their sizes.
    expressions["rpm"] = "time * 2";
    expressions["clt"] = "20 - time / 50";
    QuorLogGenerator generator(&registry, &info, &image, &layout);
    ASSERT_EQ(generator.createQuorLog(params(file, 2, 32), expressions), file);

    QUORLogBuffer buffer;
    StringHash header;
    long version = 0;
    ASSERT_TRUE(buffer.loadLogFromFile(file, header, version));
    EXPECT_EQ(version, 2);
    EXPECT_EQ(header["Version"], "1.2.23");
    EXPECT_EQ(header["Signature"], "Quor k7 sig");

    RTDataMgrFacade mgr(&registry);
    RTDataInputVEZA input(&registry, nullptr);
    mgr.SetInput(&input);
    ValuesViewer viewer;
    viewer.m_mgr = &mgr;
    mgr.RegisterViewer(&viewer);

    // Starts without the image's bytes, so it can match only through the page packets read from
    // the log.
    STDataModelSerial restored(configSymbols, &layout);
    std::vector<long> times;
    const unsigned count = buffer.getHistoryCount(QUORLogBuffer::CLASS_ALL);
    for (unsigned i = 0; i < count; ++i)
    {
        VEZAPacket* packet = buffer.getPacket(i);
        ASSERT_NE(packet, nullptr);
        switch (packet->getType())
        {
        case 5:
        case 13:
            // The pages come before the first generated packet.
            EXPECT_TRUE(times.empty());
            restored.process(*packet, nullptr);
            break;
        case 147:
            // Four bytes, highest first: 1968 is stored as 0, 0, 7, 176, since 7 * 256 + 176 =
            // 1968.
            times.push_back(static_cast<long>((packet->data()[0] << 24) | (packet->data()[1] << 16) |
                                              (packet->data()[2] << 8) | packet->data()[3]));
            break;
        case 7:
            ASSERT_TRUE(mgr.process(*packet));
            // Notifying after each realtime packet adds one entry to `viewer.seen`, which lets the
            // entries be matched with `times` by index.
            mgr.notifyViewers();
            break;
        default:
            ADD_FAILURE() << "unexpected packet type " << packet->getType();
        }
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(restored.getRawData(1, i), image.getRawData(1, i)) << i;
    // Only offsets 8 to 23 are compared, the part of page 2 that the table covers.
    for (int i = 8; i < 24; ++i)
        EXPECT_EQ(restored.getRawData(2, i), image.getRawData(2, i)) << i;

    // 2 seconds at 32 packets each. Both sizes must hold before the loop indexes the two lists
    // together.
    ASSERT_EQ(times.size(), 64u);
    ASSERT_EQ(viewer.seen.size(), 64u);
    for (size_t step = 0; step < times.size(); ++step)
    {
        // The logged time is cut to whole milliseconds, but the expressions use the exact one.
        // Step 1 is 31.25 ms: the log says 31, while `rpm` is 62.5 and rounds to 63; from the cut
        // time it would be 62. `clt` is 19.375, or 38.75 raw steps, which rounds to 39 and reads
        // back as 19.5.
        const double time = static_cast<double>(step) * 1000.0 / 32;
        EXPECT_EQ(times[step], static_cast<long>(time));
        // Unsigned: halves go up; signed: halves away from zero; clt is stored in steps of 0.5.
        EXPECT_EQ(viewer.seen[step]["rpm"], std::floor(time * 2 + 0.5)) << step;
        EXPECT_EQ(viewer.seen[step]["clt"], 0.5 * std::round((20 - time / 50) / 0.5)) << step;
    }
}

TEST_F(QuorLogGeneratorTest, RefusedCallsWriteNothing)
{
    const wxString file = dir.file("refused.quorlog");
    struct Case
    {
        bool withName, withRegistry, withModel;
        const char* logged;
    };
    // The last case lacks both the registry and the model but expects the registry's message
    // alone: the registry is checked first and the first failure ends the call.
    for (const Case& c : {Case{false, true, true, "fileName parameter is missing!"},
                          Case{true, true, false, "mStaticData is null!"},
                          Case{true, false, false, "mSymbolManager is null!"}})
    {
        LogCapture log;
        QuorLogGenerator generator(c.withRegistry ? &registry : nullptr, &info,
                                   c.withModel ? &image : nullptr, &layout);
        wxVariantHash p = params(file, 1, 1);
        if (!c.withName)
            p.erase("fileName");
        EXPECT_TRUE(generator.createQuorLog(p, StringHash()).empty()) << c.logged;
        EXPECT_EQ(log.count(c.logged), 1) << c.logged;
        // Counts the null messages of either kind, so a second one after the expected one would
        // fail here.
        EXPECT_EQ(log.count("is null!"), c.withName ? 1 : 0) << c.logged;
        EXPECT_FALSE(wxFileExists(file));
    }
}

TEST_F(QuorLogGeneratorTest, FailedWriteIsReportedAndKeepsTheOldLog)
{
    QuorLogGenerator generator(&registry, &info, &image, &layout);
    // The folder "missing" does not exist and is not created for the caller, so the log cannot be
    // placed there.
    EXPECT_TRUE(generator.createQuorLog(params(dir.file("missing/x.quorlog"), 1, 1), StringHash()).empty());
    EXPECT_FALSE(generator.getLastError().empty());

    // A log that cannot take a whole block (a file size limit) is not returned as written, and the
    // older log of that name stays as it was.
    const wxString file = dir.write("old.quorlog", "older log");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Lowers the soft limit only. The hard limit stays, which is what allows an unprivileged
    // process to raise the soft one again below.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with an error instead, which the generator can report.
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    const wxString result = generator.createQuorLog(params(file, 2, 32), StringHash());
    // Signal handling and limit are put back before the results are checked: both apply to the
    // whole process, and later tests write files too.
    signal(SIGXFSZ, previous);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_TRUE(result.empty());
    EXPECT_NE(generator.getLastError().Find("cannot write"), wxNOT_FOUND) << generator.getLastError();
    EXPECT_EQ(TempDir::read(file), "older log");
    wxArrayString left;
    // The older log must be the one file left, so the failed attempt may not leave a partial or
    // temporary file beside it.
    EXPECT_EQ(wxDir::GetAllFiles(dir.path(), &left), 1u);
}

TEST_F(QuorLogGeneratorTest, PageLoggingReportsTheWritersFailure)
{
    VEZAFileLogger logger(512);
    // Called without a layout, and before the logger has a file; it must report failure.
    EXPECT_FALSE(STDataModelWriter::logPages(&image, &logger, nullptr));
    // On Linux this device opens normally but refuses written data as if the disk were full, so
    // the failure arises while writing, not while opening.
    logger.setFile("/dev/full");
    logger.setHeader("BlockSize=512\n");
    logger.enableLog(true);
    EXPECT_FALSE(STDataModelWriter::logPages(&image, &logger, &layout));
    // The logger keeps the failure as well, so it can still be asked for after `logPages` has
    // returned.
    EXPECT_TRUE(logger.hasError());
}
