// Zip jobs: archive round trip through the worker jobs, progress order, write failures, and hostile
// archives (names leaving the target, lying sizes, a wrong entry count).
#include "common/ZipJobs.h"
#include "common/FileHelper.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {
// Records every bag it is told, from whichever thread tells it.
class Recorder : public ObserverBase
{
public:
    // The bag is copied under the lock, so the caller may change or reuse its own hash afterwards.
    void notify(wxVariantHash& values) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bags.push_back(values);
        m_changed.notify_all();
    }

    // The condition is tested before the first wait, so bags that came earlier count. It runs with
    // the lock held and must not call bags() or notify(), which would lock the same mutex again.
    // After 20 seconds the result is whatever the condition then gives.
    bool waitFor(const std::function<bool(const std::vector<wxVariantHash>&)>& done)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return done(m_bags); });
    }

    // Returns a copy, so the caller can walk it without the lock while more bags arrive.
    std::vector<wxVariantHash> bags()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_bags;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<wxVariantHash> m_bags;
};

// Collects, on the test's thread, the progress events a creator posts.
class ProgressRecorder : public wxEvtHandler
{
public:
    // A total or written of -1 means the event did not carry that value, which keeps it apart from
    // a real 0.
    struct Step
    {
        long total;
        long written;
        bool finished;
        wxString path;
        long code;
    };

    ProgressRecorder()
    {
        // Runs where the event loop runs, on the test's thread, so the vectors need no lock.
        // Nothing arrives until the test lets the loop turn.
        Bind(wxEVT_PROGRESS, [this](ProgressEvent& e) {
            steps.push_back({e.GetValue(ProgressEvent::KEY_TOTAL, -1L).GetLong(),
                             e.GetValue(ProgressEvent::KEY_DONE, -1L).GetLong(),
                             e.GetValue(ProgressEvent::KEY_FINISHED, false).GetBool(),
                             e.GetValue(ProgressEvent::KEY_RESULT_TEXT, wxString()).GetString(),
                             e.GetValue(ProgressEvent::KEY_RESULT_CODE, 0L).GetLong()});
        });
        // Percent first, then the file's path: the same order as the pairs the round trip builds
        // from the observer's bags, so the two lists can be compared directly.
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) { extracted.emplace_back(e.GetInt(), e.GetString()); });
    }

    // Looks at the latest step only. The test for emptiness must come first, since back() on an
    // empty vector is undefined.
    bool finished() const { return !steps.empty() && steps.back().finished; }

    std::vector<Step> steps;
    std::vector<std::pair<long, wxString>> extracted;
};

// Tells a missing key from one with an empty value.
bool has(const wxVariantHash& bag, const char* key)
{
    return bag.find(key) != bag.end();
}

// Relative path -> digest of every file below a folder.
std::map<wxString, wxString> treeDigests(const wxString& folder)
{
    std::map<wxString, wxString> out;
    wxArrayString files;
    // Subfolders and hidden files are included, so a stray file anywhere below the folder is
    // found. Folders themselves are not listed: a tree of empty folders gives an empty map.
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    // The extra 1 drops the separator after the folder, so the folder must be given without a
    // trailing slash: for "/t", the file "/t/data/a" becomes "data/a".
    for (const wxString& f : files)
        out[f.Mid(folder.length() + 1)] = FileHelper::GetMD5File(f);
    return out;
}

// A hand-made archive, so that names and sizes can be anything, including what no writer would produce.
class RawZip
{
public:
    // `declaredSize` replaces the real uncompressed size in both headers when not negative;
    // `deflate` compresses the data.
    void add(const std::string& name, const std::string& data, long long declaredSize = -1,
             bool deflate = false)
    {
        // Each entry is written twice: a local header with name and data goes to the body, a
        // record with the same values to the central directory.
        std::string stored = data;
        if (deflate)
            stored = compress(data);
        // Zip takes the checksum over the uncompressed data, so this uses `data` and not `stored`.
        const uint32_t crc =
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // Only the uncompressed size can lie; checksum and compressed size stay true. The
        // parameter is a long long so that it can hold both -1 and sizes up to the full 32 bits,
        // such as 0xFFFFFFF0.
        const uint32_t size = declaredSize >= 0 ? static_cast<uint32_t>(declaredSize) : data.size();
        // Must be taken before the body grows, since it is where this entry's local header starts.
        // The fixed part of that header is 30 bytes, so after an entry "a.txt" holding "a" the
        // next offset is 30 + 5 + 1 = 36.
        const uint32_t offset = static_cast<uint32_t>(m_body.size());
        std::string local;
        // From here on the order and width of the fields are those of the zip format; swapping or
        // dropping one shifts everything after it.
        u32(local, 0x04034b50);
        u16(local, 20);
        u16(local, 0);
        // Method 8 is deflate, 0 is stored as is. The central record has to name the same method.
        u16(local, deflate ? 8 : 0);
        u16(local, 0);
        u16(local, 0);
        u32(local, crc);
        u32(local, static_cast<uint32_t>(stored.size()));
        u32(local, size);
        // The length counts bytes, and the name is written as given, so malformed UTF-8 and
        // backslashes reach the reader unchanged.
        u16(local, static_cast<uint16_t>(name.size()));
        u16(local, 0);
        m_body += local + name + stored;

        std::string central;
        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 20);
        u16(central, 0);
        u16(central, deflate ? 8 : 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, crc);
        u32(central, static_cast<uint32_t>(stored.size()));
        u32(central, size);
        u16(central, static_cast<uint16_t>(name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        // Leads from the directory to the local header, so it must be the offset taken before the
        // body was extended.
        u32(central, offset);
        m_central += central + name;
        ++m_count;
    }

    /// `claimedDirectorySize` replaces the central directory's real size in the end record when not negative.
    std::string bytes(int claimedCount = -1, long long claimedDirectorySize = -1) const
    {
        // Builds the end record anew on each call and leaves the members alone, so one archive can
        // be rendered several times with different claims.
        std::string end;
        const uint16_t count = static_cast<uint16_t>(claimedCount >= 0 ? claimedCount : m_count);
        u32(end, 0x06054b50);
        u16(end, 0);
        u16(end, 0);
        // The format has two counts, entries on this disk and entries in total. Both get the same
        // value, so a false count is at least consistent.
        u16(end, count);
        u16(end, count);
        u32(end, static_cast<uint32_t>(claimedDirectorySize >= 0 ? claimedDirectorySize : m_central.size()));
        // The directory follows the body directly, so the body's length is the directory's offset.
        // This stays true even when its size is misstated.
        u32(end, static_cast<uint32_t>(m_body.size()));
        u16(end, 0);
        return m_body + m_central + end;
    }

private:
    static void u16(std::string& s, uint16_t v)
    {
        // Low byte first, as zip wants it, whatever the byte order of the machine: 0x1234 becomes
        // 34 12.
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    }
    static void u32(std::string& s, uint32_t v)
    {
        // Low half first, so 0x04034b50 comes out as 50 4B 03 04.
        u16(s, static_cast<uint16_t>(v & 0xFFFF));
        u16(s, static_cast<uint16_t>(v >> 16));
    }
    static std::string compress(const std::string& data)
    {
        z_stream z{};
        // Negative window bits give raw deflate data without zlib's own header and checksum, which
        // is the form a zip entry holds.
        deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the largest possible result, so the single call with Z_FINISH has
        // room to complete.
        std::string out(deflateBound(&z, data.size()), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(&out[0]);
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        // Cuts the buffer from that upper bound to what was really produced.
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }

    std::string m_body;
    std::string m_central;
    int m_count = 0;
};

// A bag without the key gives -1, so a missing percent cannot pass for 0.
long bagLong(const wxVariantHash& bag, const char* key)
{
    auto it = bag.find(key);
    return it == bag.end() ? -1 : it->second.GetLong();
}
} // namespace

TEST(ZipJobs, EntryPaths)
{
    TempDir dir;
    const wxString file = dir.write("report.txt", "x");
    // The second argument is a folder inside the archive. An empty one gives the bare file name,
    // without a leading slash. For a text entry further down, the second argument is the whole
    // path.
    EXPECT_EQ(wxZipDataEntryFile(file, "").GetEntryPath(), "report.txt");
    EXPECT_EQ(wxZipDataEntryFile(file, "logs").GetEntryPath(), "logs/report.txt");
    // A missing file is no error at construction; the entry just reports itself as not ok and
    // reads as empty.
    wxZipDataEntryFile missing(dir.file("missing.txt"), "logs");
    EXPECT_FALSE(missing.IsOk());
    char buffer[4];
    EXPECT_EQ(missing.Read(buffer, 4), 0u);
    wxZipDataEntryString text("abc", "notes/a.txt");
    EXPECT_TRUE(text.IsOk());
    EXPECT_EQ(text.GetFullSize(), 3);
    EXPECT_EQ(text.GetEntryPath(), "notes/a.txt");
}

TEST(ZipJobs, RoundTripThroughTheWorkerJobs)
{
    TempDir source;
    // More than two pieces of 10240 bytes, so that progress within one file can be seen.
    const std::string big(25000, 'q');
    const wxString bigFile = source.write("big.bin", big);
    const wxString smallFile = source.write("small.txt", "12345");

    TempDir work;
    const wxString archive = work.file("out.zip");
    wxZipDataEntryBasePtrArray entries;
    entries.Add(new wxZipDataEntryFile(bigFile, "data"));
    entries.Add(new wxZipDataEntryFile(smallFile, ""));
    // Never written to disk. It adds nothing to the total and must not stop the entries after it.
    entries.Add(new wxZipDataEntryFile(source.file("gone.txt"), "data"));
    // Four letters but six bytes in UTF-8, two of them taking two bytes each. Sizes count bytes,
    // hence the 6 in the total of 25000 + 5 + 6 = 25011.
    entries.Add(new wxZipDataEntryString(wxString::FromUTF8("gr\xC3\xBC\xC3\x9F"), "notes/hello.txt"));

    ProgressRecorder events;
    {
        wxZipArchiveCreator creator(archive, entries, &events);
        EXPECT_EQ(creator.GetTotalSize(), 25000 + 5 + 6);
        creator.start(50);
        // The creator's events are only delivered while this thread turns its loop.
        ASSERT_TRUE(runEventLoopUntil([&] { return events.finished(); }, 20000));
        EXPECT_TRUE(creator.GetError().empty());
    }
    ASSERT_GE(events.steps.size(), 2u);
    EXPECT_EQ(events.steps.front().total, 25011);
    // The first event just announces the total and carries no written count.
    EXPECT_EQ(events.steps.front().written, -1);
    std::vector<long> written;
    for (const auto& step : events.steps)
    {
        if (step.written >= 0)
        {
            written.push_back(step.written);
            EXPECT_EQ(step.total, 25011);
        }
    }
    // Counts run on over all entries. The big file goes in pieces of 10240, 10240 and 4520 bytes,
    // then 5 and 6 bytes follow for the small ones. The missing file has no step.
    EXPECT_EQ(written, (std::vector<long>{10240, 20480, 25000, 25005, 25011}));
    EXPECT_EQ(events.steps.back().path, archive);
    EXPECT_EQ(events.steps.back().code, 0);

    TempDir target;
    Recorder extractorLog;
    {
        wxZipArchiveExtractor extractor(archive, target.path(), &events);
        EXPECT_TRUE(extractor.GetTargetFolder().EndsWith("/"));
        // Added before start, so that not even the first bag can be missed.
        extractor.m_observers.Add(&extractorLog);
        extractor.start(50);
        // The closing bag is the one without a file name; waiting for it means all files have been
        // reported.
        ASSERT_TRUE(extractorLog.waitFor([](const std::vector<wxVariantHash>& bags) {
            return !bags.empty() && !has(bags.back(), "filename");
        }));
        // The observer may be done before this thread has handled the events, so they need a wait
        // of their own: three files and the closing report.
        ASSERT_TRUE(runEventLoopUntil([&] { return events.extracted.size() == 4; }, 20000));
    }
    std::vector<std::pair<long, wxString>> reports;
    for (const wxVariantHash& bag : extractorLog.bags())
    {
        auto name = bag.find("filename");
        reports.emplace_back(bagLong(bag, "percent"),
                             name == bag.end() ? wxString() : name->second.GetString());
    }
    const wxString t = target.path() + "/";
    // Percent counts entries, not bytes, and rounds down: 1 of 3 is 33, 2 of 3 is 66. The big file
    // holds nearly all the bytes and still only moves it to 33.
    EXPECT_EQ(reports,
              (std::vector<std::pair<long, wxString>>{
                  {33, t + "data/big.bin"}, {66, t + "small.txt"}, {100, t + "notes/hello.txt"}, {100, ""}}));
    EXPECT_EQ(events.extracted, reports);

    std::map<wxString, wxString> expected = {
        {"data/big.bin", FileHelper::GetMD5File(bigFile)},
        {"small.txt", FileHelper::GetMD5File(smallFile)},
        {"notes/hello.txt", "0c2a4da6a6a1e7a4c37e81a0b3a2c0cf"},
    };
    std::map<wxString, wxString> found = treeDigests(target.path());
    // Indexing adds an empty digest for a file that is not there, which then fails the comparison.
    EXPECT_EQ(found["data/big.bin"], expected["data/big.bin"]);
    EXPECT_EQ(found["small.txt"], expected["small.txt"]);
    EXPECT_EQ(TempDir::read(target.file("notes/hello.txt")), "gr\xC3\xBC\xC3\x9F");
    // No fourth file: the missing source left nothing behind in the archive, not even an empty
    // entry.
    EXPECT_EQ(found.size(), 3u);
}

TEST(ZipJobs, EmptyEntryListGivesAValidEmptyArchive)
{
    TempDir work;
    const wxString archive = work.file("empty.zip");
    ProgressRecorder events;
    wxZipArchiveCreator creator(archive, wxZipDataEntryBasePtrArray(), &events);
    EXPECT_EQ(creator.GetTotalSize(), 0);
    // Called by hand on this thread instead of through start(). With no entries there is no
    // further work, so the first call already returns false.
    EXPECT_FALSE(creator.process());
    creator.finished();
    ASSERT_TRUE(runEventLoopUntil([&] { return events.finished(); }, 20000));
    // Just the announcement with total 0 and the final event; no step in between.
    ASSERT_EQ(events.steps.size(), 2u);
    EXPECT_EQ(events.steps.front().total, 0);
    EXPECT_EQ(events.steps.back().path, archive);
    wxFFileInputStream in(archive);
    wxZipInputStream zip(in);
    // The file must be a readable zip without entries, not merely exist.
    EXPECT_TRUE(zip.IsOk());
    EXPECT_EQ(zip.GetTotalEntries(), 0);
}

TEST(ZipJobs, AnArchiveThatCannotBeWrittenIsReportedAsFailed)
{
    // Two ways to fail: in a folder that does not exist the file cannot be created, while
    // /dev/full is a Linux device that can be opened but refuses writes for lack of space.
    const std::vector<wxString> places = {"/nonexistent-folder-of-quor/x.zip", "/dev/full"};
    for (const wxString& place : places)
    {
        // The device is tried only where FileExists reports it.
        if (place == "/dev/full" && !wxFileName::FileExists(place))
            continue;
        wxZipDataEntryBasePtrArray entries;
        entries.Add(new wxZipDataEntryString(wxString('x', 200000), "a.txt"));
        ProgressRecorder events;
        wxZipArchiveCreator creator(place, entries, &events);
        // process() returns false at a failure as well as at the normal end, so the loop ends
        // either way. Only the final event's code and the error text tell which it was.
        while (creator.process())
        {
        }
        creator.finished();
        ASSERT_TRUE(runEventLoopUntil([&] { return events.finished(); }, 20000)) << place;
        EXPECT_EQ(events.steps.back().code, -1) << place;
        EXPECT_FALSE(creator.GetError().empty());
    }
}

TEST(ZipJobs, HostileNamesNeverLeaveTheTarget)
{
    // The target lies one level below the watched folder, so a file that climbs out by one level
    // still lands where the listing at the end finds it.
    TempDir outer;
    const wxString target = outer.file("target");
    wxFileName::Mkdir(target);
    RawZip zip;
    zip.add("../escape.txt", "bad");
    zip.add("/tmp/quor-absolute.txt", "bad");
    zip.add("C:/quor.txt", "bad");
    // The first ".." would only return to the target; the second one leaves it.
    zip.add("sub/../../escape2.txt", "bad");
    zip.add("..\\escape3.txt", "bad");
    // A folder entry takes up an index but is neither counted nor reported as an extracted file.
    zip.add("folder/", "");
    // The toolkit decodes these to a code beyond U+10FFFF and a lone surrogate, which no file name holds:
    // naming a file with them raised an assertion.
    zip.add("ok/beyond\xF4\x90\x80\x80.txt", "bad");
    zip.add("ok/half\xED\xA0\x80.txt", "bad");
    zip.add("ok/inside.txt", "good");
    const std::string bytes = zip.bytes();
    wxMemoryInputStream in(bytes.data(), bytes.size());
    std::vector<ZipExtractedFile> files;
    // The target is passed with its trailing slash. The result is the number of files written, so
    // the refused entries and the folder do not count.
    EXPECT_EQ(ExtractZipStream(in, target + "/", [&](const ZipExtractedFile& f) { files.push_back(f); }), 1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].target, target + "/ok/inside.txt");
    // The index starts at 1 and counts refused entries too: this is the ninth of nine, hence also
    // 100 percent.
    EXPECT_EQ(files[0].index, 9);
    EXPECT_EQ(files[0].percent, 100);
    // An absolute name would land outside the watched folder, so it needs its own check.
    EXPECT_FALSE(wxFileName::FileExists("/tmp/quor-absolute.txt"));
    std::map<wxString, wxString> everything = treeDigests(outer.path());
    EXPECT_EQ(everything.size(), 1u);
    EXPECT_EQ(everything.count("target/ok/inside.txt"), 1u);

    // "a/../b" would end up inside the target and is refused all the same: a single ".." part is
    // enough. A leading slash or backslash, a drive prefix and an empty name are refused as well.
    for (const char* name : {"a/../b", "../a", "/a", "\\a", "c:x", "..", ""})
        EXPECT_FALSE(IsSafeZipEntryName(name)) << name;
    // 0x110000 is one past the last Unicode code point.
    EXPECT_FALSE(IsSafeZipEntryName(wxString("a") + wxUniChar(0x110000)));
    // Only a part that is exactly ".." counts; dots within a longer part, or three of them, are
    // ordinary names.
    for (const char* name : {"a", "a/b.txt", "a..b", "..a/b", "a/.../b"})
        EXPECT_TRUE(IsSafeZipEntryName(name)) << name;
    // A NUL ends the name the system sees: these would be checked as one name and used as another.
    for (const std::string& name :
         {std::string("..\0x", 4), std::string("a/..\0/b", 7), std::string("ok\0", 3)})
    {
        // The explicit length keeps the NUL and what follows it; without it the name would end at
        // the NUL.
        const wxString held(name.data(), wxConvUTF8, name.size());
        // Makes sure the NUL survived the conversion, or the check below would be about a
        // different name.
        ASSERT_EQ(held.length(), name.size());
        EXPECT_FALSE(IsSafeZipEntryName(held)) << held;
    }
}

TEST(ZipJobs, LyingSizesAndCountsStayBounded)
{
    // Claims 4 GB but holds 100 kB of zeros: unpacking streams what is really there, finds the
    // length wrong at the end, removes the half-trusted file and stops.
    RawZip liar;
    liar.add("first.txt", "fine");
    // The zeros deflate to very little, while both headers claim 4294967280 bytes.
    liar.add("huge.bin", std::string(100000, '\0'), 0xFFFFFFF0LL, true);
    liar.add("after.txt", "never reached");
    // An honest archive whose end record claims fewer entries, or none, than it holds.
    RawZip miscounted;
    miscounted.add("a.txt", "a");
    miscounted.add("b.txt", "b");
    struct Case
    {
        // Refers to the archives above, which therefore have to outlive the list of cases.
        const RawZip& zip;
        int claimedCount;
        std::vector<wxString> written;
        std::vector<int> percents;
    };
    // In the first archive one of three entries succeeds: 33 percent, then the stop. With a
    // claimed count of 1, the second file would come to 200 percent and is held at 100. With a
    // claimed count of 0 nothing is unpacked, although two entries are there.
    const std::vector<Case> cases = {
        {liar, -1, {"first.txt"}, {33}},
        {miscounted, 1, {"a.txt", "b.txt"}, {100, 100}},
        {miscounted, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        TempDir target;
        const std::string bytes = c.zip.bytes(c.claimedCount);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        std::vector<wxString> written;
        std::vector<int> percents;
        ExtractZipStream(in, target.path() + "/", [&](const ZipExtractedFile& f) {
            written.push_back(wxFileName(f.target).GetFullName());
            percents.push_back(f.percent);
        });
        EXPECT_EQ(written, c.written) << c.claimedCount;
        EXPECT_EQ(percents, c.percents) << c.claimedCount;
        // Counts what is on disk and not just what was reported, so a partly written huge.bin left
        // behind would show.
        EXPECT_EQ(treeDigests(target.path()).size(), c.written.size()) << c.claimedCount;
    }
}

TEST(ZipJobs, AnArchiveListingItsEntriesInAnEmptyDirectoryIsRefusedWhole)
{
    RawZip zip;
    zip.add("v7azu.cfg", "settings");
    zip.add("quor.hex", ":00000001FF\n");
    // The count stays at the true 2 and only the directory's size is given as 0, so the end record
    // contradicts itself.
    const std::string bytes = zip.bytes(-1, 0);
    TempDir target;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    EXPECT_EQ(ZipArchiveRefusal(in), "its central directory is empty although it holds entries");
    // The check puts the stream back to its start, so the same stream can be handed on to the
    // extraction.
    EXPECT_EQ(in.TellI(), 0);
    wxString error;
    int called = 0;
    // Extraction makes the same check itself: callers who skip the separate check still get the
    // reason, no callback and no files.
    EXPECT_EQ(ExtractZipStream(
                  in, target.path() + "/", [&](const ZipExtractedFile&) { ++called; }, &error),
              0);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(error, "its central directory is empty although it holds entries");
    EXPECT_TRUE(treeDigests(target.path()).empty());

    // The archive with its true directory size unpacks; an archive without entries is no refusal.
    const std::string sound = zip.bytes();
    wxMemoryInputStream soundIn(sound.data(), sound.size());
    EXPECT_EQ(ZipArchiveRefusal(soundIn), "");
    // The callback is optional; the files are written and counted without it.
    EXPECT_EQ(ExtractZipStream(soundIn, target.path() + "/", nullptr), 2);
    // Just the 22 bytes of the end record. Its directory size is 0 here too, but so is its count,
    // which is what makes the difference.
    const std::string empty = RawZip().bytes();
    wxMemoryInputStream emptyIn(empty.data(), empty.size());
    EXPECT_EQ(ZipArchiveRefusal(emptyIn), "");
}

TEST(ZipJobs, ExtractorWithoutAnArchiveWritesNothing)
{
    TempDir target;
    Recorder log;
    wxZipArchiveExtractor extractor(target.file("missing.zip"), target.path());
    extractor.m_observers.Add(&log);
    // The first call already returns false, and the observer hears nothing, not even a closing
    // bag.
    EXPECT_FALSE(extractor.process());
    EXPECT_TRUE(log.bags().empty());
    EXPECT_TRUE(treeDigests(target.path()).empty());
}
