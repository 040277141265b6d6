// Saving a log history into a new block log over a history of a generated log: the whole history, record
// ranges behind their configuration pages, the made-up names, an empty history, a folder that takes no
// file and packets appended while the save runs.
#include "tools/LogBufferSaver.h"

#include "tests/support/LogWorld.h"
#include "tests/tools_core/ToolsRoot.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/regex.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace lhtest;
using logbuffer::SaveLogBuffer;
using logbuffer::SaveResult;

namespace {

using Frame = std::vector<unsigned char>;

// Copies the packet into a local object first, so the bytes returned are a copy of their own and
// later changes to the history do not touch them. A negative result of `copyPacket` is recorded as
// a failure with the index, and the test then runs on.
Frame frameOf(LogHistoryMgr& history, unsigned index)
{
    VEZAPacket p;
    EXPECT_GE(history.copyPacket(index, p), 0) << index;
    return Frame(p.frame(), p.frame() + p.frameSize());
}

// The third byte of the frame decides. The size is tested first, so a frame of two bytes or fewer
// is no page and is not read past its end.
bool isConfigPage(const Frame& frame)
{
    return frame.size() > 2 && (frame[2] == 5 || frame[2] == 13 || frame[2] == 14);
}

// Gives bare names without the folder, and leaves subfolders out. The names are sorted because
// wxDir promises no order.
std::vector<wxString> filesIn(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    // Without `wxDIR_HIDDEN` names that begin with a dot would be passed over, and the check for
    // leftover temporary files could not fail.
    for (bool more = dir.GetFirst(&name, "", wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own folders and a history loaded from the ramp log. A failed ASSERT in
// `SetUp` keeps the test body from running, so no test works on a history that was not loaded.
struct SaverTest : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(history.loadHistoryFromLog(world.rampLog())); }

    ToolsRoot root;
    LogWorld world;
    // Takes addresses of members of `world`, so it has to stay declared below it: members are
    // built from top to bottom and destroyed in reverse.
    LogHistoryMgr history{&world.rt, &world.st, &world.registry};
};

} // namespace

// An empty path lets the saver make the name, and -1 for both ends asks for the whole history.
TEST_F(SaverTest, WholeSaveWritesEveryPacketUnderANameOfSerialDateAndTime)
{
    const unsigned total = history.getHistoryCount(767);
    ASSERT_GT(total, 100u);
    unsigned lastDone = 0, lastTotal = 0;
    // The callback keeps just the figures of its last call, so the checks below prove that
    // progress ends at the full count, not how often it is reported.
    const SaveResult saved = SaveLogBuffer(history, world.info, "", -1, -1, [&](unsigned done, unsigned all) {
        lastDone = done;
        lastTotal = all;
    });
    ASSERT_EQ(saved.state, SaveResult::Saved) << saved.error;
    EXPECT_EQ(lastDone, total);
    EXPECT_EQ(lastTotal, total);

    const wxFileName name(saved.fileName);
    EXPECT_EQ(name.GetPath(wxPATH_GET_SEPARATOR), root.temp.path() + "/");
    // Anchored at both ends, so a counter before the extension would not match: the first save
    // into a fresh folder has to get the plain name.
    const wxRegEx stamped("^" + world.info.getSerialNumber() +
                              "-[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}-[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}\\.quorlog$",
                          wxRE_EXTENDED);
    EXPECT_TRUE(stamped.Matches(name.GetFullName())) << name.GetFullName();

    StringHash header;
    const auto frames = LogWorld::framesOf(saved.fileName, &header);
    EXPECT_EQ(header["LogVersion"], "2");
    ASSERT_EQ(frames.size(), total);
    EXPECT_EQ(saved.packets, total);
    bool pages = false;
    for (unsigned i = 0; i < total; ++i)
    {
        EXPECT_EQ(frames[i], frameOf(history, i)) << i;
        // Remembers whether a page was seen at all. Without one in the history, the comparison
        // frame by frame would say nothing about pages staying in place.
        pages = pages || isConfigPage(frames[i]);
    }
    EXPECT_TRUE(pages) << "a whole save keeps the configuration pages where they were";
    // Nothing but the log is left in the folder: no temporary file.
    for (const wxString& file : filesIn(root.temp.path()))
        EXPECT_FALSE(file.StartsWith(".")) << file;
}

// The time is handed in, so the saves share one stamp however long they take. Each save leaves its
// file behind, which is what makes the next one count on.
TEST_F(SaverTest, SavesInTheSameSecondCountOnBeforeTheExtension)
{
    const wxDateTime second(17, wxDateTime::Jan, 2026, 17, 1, 1);
    const wxString a = SaveLogBuffer(history, world.info, "", 0, 0, {}, second).fileName;
    const wxString b = SaveLogBuffer(history, world.info, "", 0, 0, {}, second).fileName;
    const wxString c = SaveLogBuffer(history, world.info, "", 0, 0, {}, second).fileName;
    EXPECT_TRUE(a.EndsWith("-2026.01.17-17.01.01.quorlog")) << a;
    // Cuts at the last dot only; the dots inside the date and time stay in the stem.
    const wxString stem = a.BeforeLast('.');
    EXPECT_EQ(b, stem + "-0.quorlog");
    EXPECT_EQ(c, stem + "-1.quorlog");
    // First and last both 0 give the whole history here, unlike the empty range 12 to 12 in the
    // range test.
    EXPECT_EQ(LogWorld::framesOf(c).size(), history.getHistoryCount(767));
    const wxString next =
        SaveLogBuffer(history, world.info, "", 0, 0, {}, second + wxTimeSpan::Second()).fileName;
    EXPECT_TRUE(next.EndsWith("-2026.01.17-17.01.02.quorlog"))
        << "a new second starts without a counter: " << next;
}

// The range is half open: 10 to 30 holds records 10 to 29, and 30 to 10 is turned round to the
// same. 12 to 12 holds no record, just the pages, and a range wholly behind the last record gives
// all records.
TEST_F(SaverTest, RangeSaveHoldsTheConfigurationPagesThenTheRecordsFromFirstUpToLast)
{
    const int records = static_cast<int>(history.getHistoryCount(LOG_CLASS_REALTIME));
    ASSERT_GT(records, 40);
    std::vector<VEZAPacket*> pages;
    history.getSTData(30, pages);
    // The expected lists below start with pages, so a log without them would leave that half of
    // the rule untested.
    ASSERT_FALSE(pages.empty());

    const struct
    {
        int first, last;
        int from, to; // the records expected in the file, `to` left out; -1: from the start, to the end
    } cases[] = {{10, 30, 10, 30}, {30, 10, 10, 30}, {12, 12, 12, 12}, {records + 50, records + 60, -1, -1}};
    for (const auto& c : cases)
    {
        // Both numbers are in the name, so 10 to 30 and 30 to 10 go to separate files.
        const wxString path = world.dir.file(wxString::Format("range_%i_%i.quorlog", c.first, c.last));
        const SaveResult saved = SaveLogBuffer(history, world.info, path, c.first, c.last);
        ASSERT_EQ(saved.state, SaveResult::Saved) << saved.error;
        EXPECT_EQ(saved.fileName, path);

        std::vector<Frame> expected;
        std::vector<VEZAPacket*> before;
        // Asks for the pages as they stand at the end of the range. For the whole history that is
        // a record number past the last one.
        history.getSTData(c.to < 0 ? unsigned(records + 60) : unsigned(c.to), before);
        for (VEZAPacket* page : before)
            expected.emplace_back(page->frame(), page->frame() + page->frameSize());
        // Record numbers are turned into packet indexes, because the history also holds pages
        // between the records.
        const unsigned from = c.from < 0 ? 0u : unsigned(history.getIdxByRTIdx(c.from));
        const unsigned to = c.to < 0 ? history.getHistoryCount(767) : unsigned(history.getIdxByRTIdx(c.to));
        for (unsigned i = from; i < to; ++i)
        {
            Frame frame = frameOf(history, i);
            // Pages inside the range are left out, since they already stand in front. So even a
            // range that ends up covering everything differs in order from a whole save, which
            // keeps pages in place.
            if (!isConfigPage(frame))
                expected.push_back(frame);
        }
        EXPECT_EQ(LogWorld::framesOf(path), expected) << c.first << ".." << c.last;
        // Skips the empty range, which has no first record in the file, and the whole history,
        // where `to` is the packet count and no packet has that index.
        if (c.from != c.to && c.to >= 0)
        {
            const auto frames = LogWorld::framesOf(path);
            EXPECT_NE(std::find(frames.begin(), frames.end(), frameOf(history, from)), frames.end())
                << "the record `first` is in";
            EXPECT_EQ(std::find(frames.begin(), frames.end(), frameOf(history, to)), frames.end())
                << "the record `last` is out";
        }
    }
}

// Tries -1 to 2 and 5 to 8, so a negative start and a plain range both meet the empty history.
TEST_F(SaverTest, AnEmptyHistoryHasNothingToSaveAndMakesNoFile)
{
    LogHistoryMgr empty(&world.rt, &world.st, &world.registry);
    for (int first : {-1, 5})
    {
        const SaveResult saved = SaveLogBuffer(empty, world.info, "", first, first + 3);
        EXPECT_EQ(saved.state, SaveResult::NothingToSave);
    }
    for (const wxString& file : filesIn(root.temp.path()))
        EXPECT_FALSE(file.EndsWith(".quorlog")) << file;
}

TEST_F(SaverTest, AFolderThatTakesNoFileFailsWithAReasonAndLeavesNothing)
{
    // A folder that is a plain file stops every user; a read-only one stops all but the super-user.
    const wxString notAFolder = world.dir.file("plain");
    world.dir.write("plain", "x");
    // The path goes through a plain file as if it were a folder, so creating the target fails
    // whatever the user's rights are.
    std::vector<wxString> targets = {notAFolder + "/saved.quorlog"};
    const wxString locked = world.dir.file("locked");
    ASSERT_TRUE(wxFileName::Mkdir(locked));
    if (::geteuid() != 0)
    {
        // 0555 lets the folder be read and entered but takes no new file. The super-user is not
        // held back by it, hence the test of the user id.
        ASSERT_EQ(::chmod(locked.fn_str(), 0555), 0);
        targets.push_back(locked + "/saved.quorlog");
    }
    for (const wxString& target : targets)
    {
        const SaveResult saved = SaveLogBuffer(history, world.info, target, -1, -1);
        EXPECT_EQ(saved.state, SaveResult::Failed) << target;
        EXPECT_FALSE(saved.error.empty());
        EXPECT_FALSE(wxFileName::Exists(target));
    }
    ::chmod(locked.fn_str(), 0755);
    EXPECT_TRUE(filesIn(locked).empty());
}

TEST_F(SaverTest, PacketsAppendedDuringTheSaveLeaveTheSavedOnesIntact)
{
    // A live history: packets keep coming while a copy of it is saved.
    LogHistoryMgr live(&world.rt, &world.st, &world.registry);
    for (int i = 0; i < 2000; ++i)
        live.process(world.record({{"rpm", double(i)}}), -1);
    LogHistoryMgr copy(live);
    // Atomic because this thread sets it while the writer reads it. The writer's limit of 200000
    // packets ends its loop even if the flag comes late.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; !done && i < 200000; ++i)
            live.process(world.record({{"rpm", double(i % 7000)}}), -1);
    });
    const SaveResult saved = SaveLogBuffer(copy, world.info, world.dir.file("live.quorlog"), -1, -1);
    done = true;
    // Joined before the next ASSERT: leaving the test with a joinable thread would end the whole
    // program. It also means that `live` no longer changes while the frames are compared.
    writer.join();
    ASSERT_EQ(saved.state, SaveResult::Saved) << saved.error;
    const auto frames = LogWorld::framesOf(saved.fileName);
    ASSERT_GE(frames.size(), 2000u);
    // New packets go behind the old ones, so the saved frames must still match `live` at the same
    // indexes.
    for (unsigned i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], frameOf(live, i)) << i;
}

TEST(SaverOnlineTest, AWholeSaveOnlineHoldsTheRecordsMemoryDroppedOrSaysWhichItLacks)
{
    struct Case
    {
        const char* what;
        bool spill; // whether the history can make its spill file
    } cases[] = {{"with the spill file", true}, {"without a folder for the spill file", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ToolsRoot root;
        LogWorld world;
        world.watch({"rpm"});
        // A live session of 1500 records, never logged, with memory keeping at most 400.
        LogHistoryMgr history(&world.rt, &world.st, &world.registry);
        history.setLiveRecordLimit(400);
        history.setSpillFolder(c.spill ? world.dir.path() : wxString());
        const int fed = 1500;
        for (int i = 0; i < fed; ++i)
        {
            world.feedTimedRecord(history, i);
        }
        const unsigned long dropped = history.getDroppedLiveRecords();
        // With 1500 records fed and at most 400 kept, 1100 or more must have left memory;
        // otherwise the save would not need the spill file.
        ASSERT_GE(dropped, 1100u);

        const wxString path = world.dir.file("whole.quorlog");
        const SaveResult saved = SaveLogBuffer(history, world.info, path, -1, -1);
        ASSERT_EQ(saved.state, SaveResult::Saved) << saved.error;
        // Counted from 0, while the message counts from 1: with 1100 records dropped, the file
        // starts at index 1100, which the text calls record 1101.
        const unsigned long first = c.spill ? 0 : dropped;
        // A fatal failure inside the helper returns only from the helper; the wrapper makes it end
        // this test too.
        ASSERT_NO_FATAL_FAILURE(world.expectRecordsFrom(path, fed, first));
        if (c.spill)
            EXPECT_TRUE(saved.lacking.empty()) << saved.lacking;
        else
            EXPECT_EQ(
                saved.lacking,
                wxString::Format("The file starts with record %lu of the session: the %lu records before it "
                                 "could not be read back (not written to a log file, and no folder for the "
                                 "session spill file).",
                                 dropped + 1, dropped));
    }
}
