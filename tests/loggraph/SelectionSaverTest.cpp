#include "loghistory/graph/SelectionSaver.h"
#include "comm/packets/QuorLogReader.h"
#include "tests/support/LogWorld.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <vector>

using namespace lhtest;
using namespace loggraph;

namespace {

std::vector<std::vector<unsigned char>> readBack(const wxString& path, StringHash* header = nullptr)
{
    QuorLogReader reader;
    reader.SetInputFile(path);
    EXPECT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK) << path;
    if (header)
        *header = reader.getHeader();
    std::vector<std::vector<unsigned char>> frames;
    VEZAPacket p;
    while (reader.getNext(p) == QuorLogReader::NEXT_OK)
        frames.emplace_back(p.frame(), p.frame() + p.frameSize());
    return frames;
}

wxString fileText(const wxString& path)
{
    wxFFile f(path, "rb");
    wxString s;
    f.ReadAll(&s, wxConvISO8859_1);
    return s;
}

} // namespace

TEST(SelectionSaver, NamesAndChecks)
{
    const struct
    {
        int anchor, cursor;
        bool ok;
    } sel[] = {{5, 9, true}, {9, 5, true}, {0, 9, false}, {9, 0, false}, {7, 7, false}, {-1, 7, false}};
    for (const auto& c : sel)
        EXPECT_EQ(IsSavableSelection(c.anchor, c.cursor), c.ok) << c.anchor << "," << c.cursor;

    EXPECT_EQ(FinalLogPath("/a/b/run.txt"), "/a/b/run.quorlog");
    EXPECT_EQ(FinalLogPath("/a/b/run"), "/a/b/run.quorlog");
    EXPECT_EQ(FinalLogPath("/a/b/run.quorlog"), "/a/b/run.quorlog");

    TempDir dir;
    const wxString viewed = dir.file("viewed.quorlog");
    const wxString other = dir.file("other.quorlog");
    wxFFile(viewed, "wb").Write("x", 1);
    wxFFile(other, "wb").Write("y", 1);
    EXPECT_EQ(CheckSaveTarget(viewed, viewed), SaveTargetCheck::ViewedLog);
    EXPECT_EQ(CheckSaveTarget(dir.file("sub/../viewed.quorlog"), viewed), SaveTargetCheck::ViewedLog);
    EXPECT_EQ(CheckSaveTarget(other, viewed), SaveTargetCheck::AskOverwrite);
    EXPECT_EQ(CheckSaveTarget(dir.file("new.quorlog"), viewed), SaveTargetCheck::Ok);
}

TEST(SelectionSaver, SavedRangeHoldsExactlyItsPacketsBehindAValidHeader)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    const int records = static_cast<int>(history.getHistoryCount(LOG_CLASS_REALTIME));
    ASSERT_GT(records, 40);

    const struct
    {
        int anchor, cursor;
    } ranges[] = {{10, 30}, {30, 10}, {1, records - 1}};
    for (const auto& r : ranges)
    {
        const wxString out = w.dir.file(wxString::Format("sel_%i_%i.txt", r.anchor, r.cursor));
        wxString error;
        ASSERT_TRUE(SaveSelectedRange(history, w.info, out, r.anchor, r.cursor, {}, error)) << error;
        const wxString saved = FinalLogPath(out);
        EXPECT_FALSE(wxFileName::Exists(out));

        StringHash header;
        const auto frames = readBack(saved, &header);
        EXPECT_EQ(header["LogVersion"], "2");
        EXPECT_EQ(header["BlockSize"], "512");
        const int lo = std::min(r.anchor, r.cursor), hi = std::max(r.anchor, r.cursor);
        const int first = history.getIdxByRTIdx(lo), last = history.getIdxByRTIdx(hi);
        ASSERT_EQ(frames.size(), static_cast<size_t>(last - first + 1));
        for (int i = first; i <= last; ++i)
        {
            VEZAPacket p;
            ASSERT_GE(history.copyPacket(i, p), 0);
            EXPECT_EQ(frames[i - first], std::vector<unsigned char>(p.frame(), p.frame() + p.frameSize()))
                << i;
        }

        LogHistoryMgr back(&w.rt, &w.st, &w.registry);
        ASSERT_TRUE(back.loadHistoryFromLog(saved));
        EXPECT_EQ(back.getHistoryCount(LOG_CLASS_REALTIME), static_cast<unsigned>(hi - lo + 1));
    }
}

TEST(SelectionSaver, AsksOnceOnTheFinalNameAndNeverReplacesTheViewedLog)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    const wxString viewed = w.rampLog();
    ASSERT_TRUE(history.loadHistoryFromLog(viewed));
    const wxString before = fileText(viewed);

    // The user typed another extension: the question is about the file that would really be replaced.
    const wxString existing = w.dir.file("keep.quorlog");
    wxFFile(existing, "wb").Write("old contents", 12);
    std::vector<wxString> asked;
    wxString error;
    EXPECT_FALSE(SaveSelectedRange(
        history, w.info, w.dir.file("keep.csv"), 5, 20,
        [&](const wxString& p) {
            asked.push_back(p);
            return false;
        },
        error));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], existing);
    EXPECT_EQ(fileText(existing), "old contents");

    EXPECT_TRUE(SaveSelectedRange(
        history, w.info, existing, 5, 20,
        [&](const wxString& p) {
            asked.push_back(p);
            return true;
        },
        error))
        << error;
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(readBack(existing).size(),
              static_cast<size_t>(history.getIdxByRTIdx(20) - history.getIdxByRTIdx(5) + 1));

    // The viewed log is refused without a question, whatever extension was typed.
    wxFileName typed(viewed);
    typed.SetExt("log");
    EXPECT_FALSE(SaveSelectedRange(
        history, w.info, typed.GetFullPath(), 5, 20,
        [&](const wxString& p) {
            asked.push_back(p);
            return true;
        },
        error));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(fileText(viewed), before);

    // No selection: nothing is asked or written; no temporary file is left behind.
    EXPECT_FALSE(SaveSelectedRange(history, w.info, w.dir.file("none.quorlog"), 0, 20, {}, error));
    EXPECT_EQ(error, "There is no area selected.");
    wxArrayString files;
    wxDir::GetAllFiles(w.dir.path(), &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 2u) << "only the viewed log and the one saved file";
}
