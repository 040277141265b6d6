// The run counters' summary, and a log shown in a frame of its own: its private registry, the status
// texts from the log header, a refused unreadable log, and the context released with its frame.
#include "app/QuorDeskCore.h"
#include "app/QuorDeskInfo.h"

#include "comm/packets/VEZAFileLogger.h"
#include "common/QuorContext.h"
#include "data/RTDataMgr.h"
#include "data/RawLogHelper.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolkitWindows.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

namespace {

// The average divides by whole elapsed seconds: 2900 ms counts as 2 s, so 10 packets give 5, while
// 999 ms counts as 0 s and must give 0 for 40 packets instead of dividing by zero.
TEST(QuorDeskInfoTest, SummaryAveragesOverWholeSeconds)
{
    struct Case
    {
        long ms;
        int packets;
        const char* elapsed;
        int average;
    } cases[] = {
        {90000, 450, "00:01:30", 5}, {2900, 10, "00:00:02", 5},      {999, 40, "00:00:00", 0},
        {0, 0, "00:00:00", 0},       {3723000, 7446, "01:02:03", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ms);
        QuorDeskInfo info;
        for (int i = 0; i < c.packets; ++i)
            info.receiveRtPacket();
        // One CRC error against two time-outs, so a summary that swapped the two counters would
        // not match.
        info.receiveRtCRCError();
        info.receiveRtTimeout();
        info.receiveRtTimeout();
        const wxString expected = wxString::Format("Elapsed time: %s\nReceived RT packets: %d \n"
                                                   "Average update frequency: %d\nRT CRC errors: 1\n"
                                                   "RT timedout packets: 2\n",
                                                   c.elapsed, c.packets, c.average);
        EXPECT_EQ(info.toString(wxTimeSpan::Milliseconds(c.ms)), expected);
    }
    // Called without a time span, on counters that took nothing, the summary must still report an
    // average of 0.
    QuorDeskInfo fresh;
    EXPECT_TRUE(fresh.toString().Contains("Average update frequency: 0\n"));
}

// Writes a log of 20 identical packets whose header carries `version`, the text the frame's status
// bar is later expected to show. Returns the log's path inside `temp`, so the file lives no longer
// than that directory.
wxString writeLog(const TempDir& temp, const wxString& version)
{
    FirmwareInfo info;
    info.setDevice(1);
    info.m_serialNumber = "K7_12";
    info.setFirmwareVersion(version);
    const wxString path = temp.file("run.quorlog");
    VEZAFileLogger logger;
    logger.setHeader(RawLogHelper::getQuorlogHeader(info, 2, false));
    logger.setFile(path);
    logger.enableLog(true);
    const unsigned char payload[3] = {0, 0, 1};
    for (int i = 0; i < 20; ++i)
        logger.process(VEZAPacket(0, 7, 3, payload, 0));
    // Logging is switched off before the path is handed out, so a core does not read a log that is
    // still being written.
    logger.enableLog(false);
    return path;
}

class QuorDeskCoreTest : public ::testing::Test
{
protected:
    // The builder is static and the test's lambda refers to a local of its body, so it must be
    // taken out before another test builds a log view. `parent` is null here when the test has
    // already destroyed it.
    ~QuorDeskCoreTest() override
    {
        QuorDeskCore::SetLogViewBuilder(nullptr);
        if (parent)
            parent->Destroy();
    }
    // An empty `log` leaves the "logfile" key out altogether, which is how the case without a
    // named log is made.
    wxVariantHash params(const wxString& log)
    {
        wxVariantHash hash;
        hash["parent"] = wxVariant(static_cast<wxObject*>(parent));
        if (!log.empty())
            hash["logfile"] = log;
        return hash;
    }

    TempDir temp;
    // Freed through Destroy(), not by the fixture's members; a test that destroys it must null the
    // pointer.
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "main");
};

TEST_F(QuorDeskCoreTest, ShowsTheLogInItsOwnFrameWithItsOwnManagers)
{
    long builtType = -1;
    // Stands in for the real gauge view and notes only the type asked for, so each Init() has to
    // be checked before the next one overwrites `builtType`.
    QuorDeskCore::SetLogViewBuilder([&](QuorDeskCore&, wxFrame&, long type) { builtType = type; });
    const wxString log = writeLog(temp, "1.1.85");
    wxVariantHash first = params(log);
    wxVariantHash second = params(log);
    // Each core gets one option the other lacks, so the defaults (not floating,
    // DEFAULT_GAUGE_TYPE) are checked along with the given values.
    first["floating"] = true;
    second["gaugetype"] = 12L;
    // Neither core is deleted here: each goes with its frame, which the weak references below
    // observe.
    auto* a = new QuorDeskCore(first);
    auto* b = new QuorDeskCore(second);
    ASSERT_TRUE(a->Init());
    EXPECT_EQ(builtType, QuorDeskCore::DEFAULT_GAUGE_TYPE);
    ASSERT_TRUE(b->Init());
    EXPECT_EQ(builtType, 12);

    for (QuorDeskCore* core : {a, b})
    {
        ASSERT_NE(core->getFrame(), nullptr);
        EXPECT_EQ(core->getFrame()->GetParent(), parent);
        EXPECT_EQ(core->getFrame()->GetTitle(), log);
        wxStatusBar* status = core->getFrame()->GetStatusBar();
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->GetFieldsCount(), 3);
        EXPECT_EQ(status->GetStatusText(0), "");
        EXPECT_EQ(status->GetStatusText(1), "Firmware version: 1.1.85");
        EXPECT_TRUE(status->GetStatusText(2).StartsWith("Config version: "));
        EXPECT_EQ(core->getFirmwareInfo().getFirmwareVersionText(), "1.1.85");
        // The managers are registered in the frame's own context, apart from the one the helper
        // returns, and no controller is found there.
        EXPECT_NE(core->getContext(), QuorContextHelper::getContext());
        EXPECT_EQ(core->getContext()->getObject("RTDataMgrBase"), core->getRTDataMgr());
        EXPECT_NE(core->getContext()->getObject("STDataMgrBase"), nullptr);
        EXPECT_EQ(core->getContext()->getObject("QuorDeskController"), nullptr);
    }
    EXPECT_NE(a->getRTDataMgr(), b->getRTDataMgr());

    // A floating frame is kept above its parent from the start (the toolkit takes that only then).
    EXPECT_TRUE(quor_test::keptAbove(*a->getFrame(), *parent));
    EXPECT_FALSE(quor_test::keptAbove(*b->getFrame(), *parent));
    // Bringing the frame to the front must not cost it its place above the parent.
    a->setToForeground();
    EXPECT_TRUE(quor_test::keptAbove(*a->getFrame(), *parent));

    // Closing a frame releases its context; the other one lives on.
    wxWeakRef<QuorDeskCore> weakA(a), weakB(b);
    a->getFrame()->Close(true);
    // The frame's end is completed by the event loop, hence the wait. Once it succeeds `a` dangles
    // and must not be used.
    ASSERT_TRUE(runEventLoopUntil([&] { return !weakA; }, 20000));
    EXPECT_TRUE(weakB);
    EXPECT_NE(b->getContext()->getObject("RTDataMgrBase"), nullptr);
    // The parent's end takes the other frame and its context.
    parent->Destroy();
    // Keeps the fixture's destructor from destroying the frame a second time.
    parent = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return !weakB; }, 20000));
}

TEST_F(QuorDeskCoreTest, RefusesWhatItCannotShow)
{
    struct Case
    {
        const char* what;
        bool withParent;
        wxString log;
        // Whether a context exists after the failed Init(): a core with a parent has one even when
        // its log is refused, one without a parent has none.
        bool registry;
    } cases[] = {
        {"no parent", false, writeLog(temp, "1.1.85"), false},
        {"no log named", true, "", true},
        {"missing log", true, temp.file("none.quorlog"), true},
        {"not a log", true, temp.write("junk.quorlog", std::string(600, 'x')), true},
        {"empty log", true, temp.write("empty.quorlog", ""), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxVariantHash hash = params(c.log);
        if (!c.withParent)
            hash.erase("parent");
        // On the stack, unlike the shown cores: a refused one has no frame to end its life.
        QuorDeskCore core(hash);
        EXPECT_FALSE(core.Init());
        EXPECT_EQ(core.getFrame(), nullptr);
        EXPECT_EQ(core.getContext() != nullptr, c.registry);
        EXPECT_EQ(core.getRTDataMgr(), nullptr);
        // Must do nothing harmful without a frame.
        core.setToForeground();
    }
    // No refused case may leave a half-built window under the parent.
    EXPECT_TRUE(parent->GetChildren().empty());
}

} // namespace
