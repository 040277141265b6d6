// The in-memory packet store: classes, seconds and realtime times, GPS and memory-read associations,
// and whole logs loaded from files, intact, truncated and damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <utility>

#include <unistd.h>

#include "comm/packets/QUORLogBuffer.h"
#include "tests/comm_packets/LogFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace logfixtures;

TEST(QUORLogBuffer, SecondsCounterTimes)
{
    QUORLogBuffer store;
    for (int s : {5, 5, 6, 6, 6, 6})
        store.addPacket(secondsPacket(static_cast<unsigned char>(s)));
    for (unsigned n = 0; n < 6; ++n)
        EXPECT_EQ(store.getPacketTime(n), 0.0) << n;
    EXPECT_EQ(store.addPacket(secondsPacket(7)), 6);
    const double expected[] = {0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5};
    for (unsigned n = 0; n < 7; ++n)
        EXPECT_DOUBLE_EQ(store.getPacketTime(n), expected[n]) << n;

    // The running second continues at the last rate and is spread evenly once it is complete.
    store.addPacket(secondsPacket(7));
    EXPECT_DOUBLE_EQ(store.getPacketTime(7), 1.75);
    store.addPacket(secondsPacket(8));
    EXPECT_DOUBLE_EQ(store.getPacketTime(6), 1.75);
    EXPECT_DOUBLE_EQ(store.getPacketTime(7), 2.25);
    EXPECT_DOUBLE_EQ(store.getPacketTime(8), 2.75);
    EXPECT_EQ(store.getPacketTime(9), -1);
}

TEST(QUORLogBuffer, RealtimeTimesAcrossACounterRestart)
{
    QUORLogBuffer store;
    for (uint32_t raw : {1000u, 1500u, 200u, 700u})
        store.addPacket(rtTimePacket(raw));
    const double expected[] = {0, 0.5, 0.7, 1.2};
    for (unsigned n = 0; n < 4; ++n)
        EXPECT_DOUBLE_EQ(store.getPacketTime(n), expected[n]);
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_RT_TIME), 4u);

    // Counts above 2^31 ms stay unsigned.
    QUORLogBuffer big;
    big.addPacket(rtTimePacket(0xFFFFF000u));
    big.addPacket(rtTimePacket(0xFFFFF3E8u));
    EXPECT_DOUBLE_EQ(big.getPacketTime(1), 1.0);
}

TEST(QUORLogBuffer, ShortPacketsAreKeptButNotRead)
{
    QUORLogBuffer store;
    EXPECT_EQ(store.addPacket(makePacket(0, 7, {0, 0, 1})), 0);
    EXPECT_EQ(store.addPacket(makePacket(0, 65, {1, 2})), 0);
    EXPECT_EQ(store.addPacket(makePacket(0, 147, {1, 2, 3})), 0);
    EXPECT_EQ(store.addPacket(makePacket(0, 7, {0, 0, 32, 1, 2, 3, 4, 5, 6, 7})), 0);
    EXPECT_EQ(store.addPacket(makePacket(0, 7, {0, 0})), 0) << "no subtype: other realtime";
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_ALL), 4u)
        << "only the unreadable GPS fix is dropped";
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_REALTIME | QUORLogBuffer::CLASS_RT_TIME), 0u);
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_OTHER_REALTIME), 1u);
    EXPECT_EQ(store.getPacketTime(0), -1);
}

TEST(QUORLogBuffer, GPSChecks)
{
    struct Case
    {
        const char* name;
        int latitude, longitude;
        bool accepted;
    };
    // Coordinates are DDMM.mmmm / 100 scaled by 10^6.
    const Case cases[] = {
        {"no fix", 0, 0, false},
        {"equator", 0, 14500000, true},
        {"zero meridian", 51283000, 0, true},
        {"half a degree south-west", -300000, -300000, true},
        {"latitude out of range", 91000000, 14500000, false},
        {"longitude out of range", 46000000, 181000000, false},
    };
    for (const Case& c : cases)
    {
        QUORLogBuffer store;
        store.addPacket(gpsPacket(c.latitude, c.longitude));
        EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_ALL), c.accepted ? 1u : 0u) << c.name;
    }

    // 0.01 minute of latitude is about 18.5 m; 65 minutes about 120 km.
    QUORLogBuffer store;
    EXPECT_EQ(store.addPacket(gpsPacket(46300000, 14500000)), 0);
    EXPECT_EQ(store.addPacket(gpsPacket(46300100, 14500000)), 1);
    EXPECT_EQ(store.addPacket(gpsPacket(47350000, 14500000)), 0) << "a jump is dropped";
    EXPECT_EQ(store.addPacket(gpsPacket(47350100, 14500000)), 2) << "but is the next reference";
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_GPS), 3u);
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_ALL), 3u);

    // South of the equator the minutes count away from zero like in the north.
    QUORLogBuffer south;
    south.addPacket(gpsPacket(-33520000, 151120000));
    EXPECT_EQ(south.addPacket(gpsPacket(-33520100, 151120000)), 1);
}

TEST(QUORLogBuffer, AssociationsAndLookups)
{
    QUORLogBuffer store;
    store.addPacket(secondsPacket(1));                 // 0: rt 0
    store.addPacket(makePacket(0, 5, {4, 1, 2}));      // 1: table 4
    store.addPacket(gpsPacket(46300000, 14500000));    // 2: gps 0
    store.addPacket(makePacket(0, 63, {1}));           // 3: memory read 0
    store.addPacket(makePacket(0, 63, {2}));           // 4: memory read 1
    store.addPacket(secondsPacket(1));                 // 5: rt 1
    store.addPacket(makePacket(0, 13, {9, 9}));        // 6: config 13
    store.addPacket(makePacket(0, 145, {5, 3, 0xE8})); // 7: AIM, no class
    store.addPacket(makePacket(0, 5, {4, 3, 4}));      // 8: table 4 again
    store.addPacket(secondsPacket(2));                 // 9: rt 2
    store.addPacket(makePacket(0, 63, {3}));           // 10: memory read 2
    store.addPacket(makePacket(0, 7, {0, 0, 3, 1}));   // 11: rt 3, subtype 3

    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_ALL), 12u);
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_MEMORY_READ), 0u);
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_REALTIME | QUORLogBuffer::CLASS_CONFIG), 7u);

    int gps = 7;
    EXPECT_EQ(store.getGPSData(0, &gps), nullptr);
    EXPECT_EQ(gps, -1);
    EXPECT_EQ(store.getGPSData(1, &gps), store.getPacket(2));
    EXPECT_EQ(gps, 0);
    EXPECT_EQ(store.getGPSData(3, &gps), store.getPacket(2));
    EXPECT_EQ(store.getGPSData(9, &gps), nullptr);

    EXPECT_TRUE(store.getSRAMReadPackets(0).empty());
    EXPECT_EQ(store.getSRAMReadPackets(1),
              (std::vector<VEZAPacket*>{store.getPacket(3), store.getPacket(4)}));
    EXPECT_EQ(store.getSRAMReadPackets(2), store.getSRAMReadPackets(1)) << "no new reads: the last set again";

    EXPECT_EQ(store.getSTIndexByRTIdx(0), 0);
    EXPECT_EQ(store.getSTIndexByRTIdx(1), 1);
    EXPECT_EQ(store.getSTIndexByRTIdx(2), 8);
    EXPECT_EQ(store.getSTIndexByRTIdx(9), 0);
    std::vector<VEZAPacket*> pages;
    store.getSTData(2, pages);
    EXPECT_EQ(pages, (std::vector<VEZAPacket*>{store.getPacket(6), store.getPacket(8)}));
    pages.clear();
    store.getSTData(0, pages);
    EXPECT_TRUE(pages.empty());

    EXPECT_EQ(store.getIdxByDIdx(2, QUORLogBuffer::CLASS_REALTIME), 9);
    EXPECT_EQ(store.getIdxByDIdx(4, QUORLogBuffer::CLASS_REALTIME), -1);
    EXPECT_EQ(store.getIdxByDIdx(0, 256), -1);
    EXPECT_EQ(store.getPacketByType(1, QUORLogBuffer::CLASS_CONFIG), store.getPacket(6));
    EXPECT_EQ(store.findRTidxByIdx(9, 0), 2);
    EXPECT_EQ(store.findRTidxByIdx(9, 3), -1);
    EXPECT_EQ(store.findRTidxByIdx(8, 0), -1);
    EXPECT_EQ(store.getNextRTidxByIdx(6), 2);
    EXPECT_EQ(store.getNextRTidxByIdx(10), 3);
    EXPECT_EQ(store.getNextRTidxByIdx(12), -1);
    EXPECT_EQ(store.getNextRTidxByIdx(-1), -1);
    EXPECT_EQ(store.getPacket(12), nullptr);

    store.clearBuffer();
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_ALL), 0u);
    EXPECT_EQ(store.getPacket(0), nullptr);
}

namespace {
void expectSameStore(QUORLogBuffer& a, QUORLogBuffer& b)
{
    const unsigned count = a.getHistoryCount(QUORLogBuffer::CLASS_ALL);
    ASSERT_EQ(count, b.getHistoryCount(QUORLogBuffer::CLASS_ALL));
    for (unsigned i = 0; i < count; ++i)
        ASSERT_EQ(frameOf(*a.getPacket(i)), frameOf(*b.getPacket(i))) << "packet " << i;
    for (unsigned bit : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 128u, 512u})
    {
        for (unsigned n = 0;; ++n)
        {
            const int index = a.getIdxByDIdx(n, bit);
            ASSERT_EQ(index, b.getIdxByDIdx(n, bit)) << "class " << bit << " entry " << n;
            if (index < 0)
                break;
        }
    }
    const unsigned realtime = a.getHistoryCount(QUORLogBuffer::CLASS_REALTIME);
    for (unsigned n = 0; n <= realtime; ++n)
        ASSERT_EQ(a.getPacketTime(n), b.getPacketTime(n)) << "time " << n;
}
} // namespace

TEST(QUORLogBuffer, RoundTripOfALargeLog)
{
    TempDir dir;
    const std::vector<VEZAPacket> packets = mixedPackets(100000, 7);
    const wxString path = dir.file("large.quorlog");
    ASSERT_TRUE(writeLog(path, packets));

    QUORLogBuffer direct;
    for (const VEZAPacket& packet : packets)
        direct.addPacket(packet);
    QUORLogBuffer loaded;
    StringHash header;
    long version = -1;
    ASSERT_TRUE(loaded.loadLogFromFile(path, header, version));
    EXPECT_EQ(version, 2);
    EXPECT_EQ(header["Version"], "1.2.23");
    EXPECT_GT(direct.getHistoryCount(QUORLogBuffer::CLASS_GPS), 100u);
    expectSameStore(direct, loaded);

    // The reader itself gives back exactly what was written.
    const std::vector<Bytes> frames = readLog(path);
    ASSERT_EQ(frames.size(), packets.size());
    for (size_t i = 0; i < packets.size(); ++i)
        ASSERT_EQ(frames[i], frameOf(packets[i])) << i;
}

TEST(QUORLogBuffer, DamagedCopiesKeepEveryUndamagedPacket)
{
    TempDir dir;
    const std::vector<VEZAPacket> packets = mixedPackets(20000, 11);
    const wxString path = dir.file("source.quorlog");
    ASSERT_TRUE(writeLog(path, packets));
    const std::string file = TempDir::read(path);
    const std::vector<size_t> ends = frameEnds(packets);

    // Cut in the middle of a block: every frame that ends before the cut comes back.
    const size_t cut = file.size() / 2 + 300;
    std::vector<Bytes> expected;
    for (size_t i = 0; i < packets.size() && ends[i] <= cut; ++i)
        expected.push_back(frameOf(packets[i]));
    EXPECT_EQ(firstDifference(readLog(dir.write("cut.quorlog", file.substr(0, cut))), expected), "");

    // One flipped byte per data block. The damage stays inside its block: every frame in front of the
    // flip comes back. Behind it a damaged length or start sign may claim further frames of the block,
    // which are then lost, but whatever comes back is a frame as written, undamaged and in order.
    std::string flipped = file;
    std::mt19937 rng(3);
    std::vector<size_t> flips(file.size() / 512, 0);
    for (size_t block = 1; block < flips.size(); ++block)
    {
        const size_t at = block * 512 + rng() % 512;
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (rng() % 8)));
        flips[block] = at;
    }
    std::vector<std::vector<Bytes>> before(flips.size());
    std::vector<std::vector<Bytes>> behind(flips.size());
    size_t certain = 0;
    for (size_t i = 0; i < packets.size(); ++i)
    {
        const size_t block = (ends[i] - 1) / 512;
        const size_t start = ends[i] - packets[i].frameSize();
        if (ends[i] <= flips[block])
        {
            before[block].push_back(frameOf(packets[i]));
            ++certain;
        }
        else if (start > flips[block])
            behind[block].push_back(frameOf(packets[i]));
    }
    const wxString damaged = dir.write("flipped.quorlog", flipped);
    QuorLogReader reader;
    reader.SetInputFile(damaged);
    ASSERT_EQ(reader.ParseHeader(), 0);
    reader.reset();
    std::vector<std::vector<Bytes>> got(flips.size());
    size_t delivered = 0;
    size_t chance = 0;
    VEZAPacket packet;
    while (reader.getNext(packet) == 0)
    {
        const size_t block = static_cast<size_t>(reader.GetFilePos() / 512 - 1);
        ASSERT_LT(block, got.size());
        got[block].push_back(frameOf(packet));
        ++delivered;
    }
    for (size_t block = 1; block < flips.size(); ++block)
    {
        SCOPED_TRACE("block " + std::to_string(block));
        const std::vector<Bytes>& frames = got[block];
        ASSERT_GE(frames.size(), before[block].size());
        EXPECT_EQ(firstDifference(std::vector<Bytes>(frames.begin(), frames.begin() + before[block].size()),
                                  before[block]),
                  "");
        size_t next = 0;
        for (size_t i = before[block].size(); i < frames.size(); ++i)
        {
            size_t match = next;
            while (match < behind[block].size() && behind[block][match] != frames[i])
                ++match;
            if (match < behind[block].size())
            {
                next = match + 1;
                continue;
            }
            // Damaged bytes that pass their CRC by chance (1 in 65,536) form a good frame of the input.
            const std::string bytes(frames[i].begin(), frames[i].end());
            const size_t at = flipped.find(bytes, block * 512);
            EXPECT_TRUE(
                at != std::string::npos && at + bytes.size() <= (block + 1) * 512 &&
                makePacket(frames[i][1], frames[i][2], Bytes(frames[i].begin() + 4, frames[i].end() - 2))
                        .getCRC() == (frames[i][frames[i].size() - 2] | frames[i].back() << 8))
                << "frame " << i << " is not a whole good frame of its block";
            ++chance;
        }
    }
    EXPECT_LE(chance, 2u);
    EXPECT_GT(certain, packets.size() * 4 / 10);

    QUORLogBuffer store;
    StringHash header;
    long version = 0;
    EXPECT_TRUE(store.loadLogFromFile(damaged, header, version));
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_ALL), delivered);
}

TEST(QUORLogBuffer, LoadFailuresKeepOrClearTheStore)
{
    TempDir dir;
    LogCapture log;
    QUORLogBuffer store;
    store.addPacket(secondsPacket(1));
    StringHash header;
    long version = 0;
    EXPECT_FALSE(store.loadLogFromFile(dir.file("missing.quorlog"), header, version));
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_ALL), 1u) << "a missing file changes nothing";
    EXPECT_FALSE(store.loadLogFromFile(dir.write("bad.quorlog", std::string(1024, 'x')), header, version));
    EXPECT_EQ(store.getHistoryCount(QUORLogBuffer::CLASS_ALL), 0u);
    EXPECT_EQ(log.count("QUORLogBuffer::loadLogFromFile - file doesnot exists"), 1);
    EXPECT_EQ(log.count("QUORLogBuffer::loadLogFromFile - logreader->ParseHeader() failed"), 1);
    EXPECT_EQ(log.count("clearbuffer()"), 1);

    ASSERT_TRUE(writeLog(dir.file("two.quorlog"), {secondsPacket(1), rtTimePacket(5)}));
    EXPECT_TRUE(store.loadLogFromFile(dir.file("two.quorlog"), header, version));
    EXPECT_EQ(log.count("QUORLogBuffer::loadLogFromFile - 2 packet added"), 1);
    EXPECT_EQ(log.count("rt count=1"), 1);
}

namespace {
// The frames of each data block as a byte-by-byte parse finds them, the parser restarted at every block
// and, in version 3, the rest of a block dropped after a bad CRC: what a frame log holds.
std::vector<Bytes> referenceFrames(const std::string& file, size_t blockSize, bool version3)
{
    std::vector<Bytes> frames;
    for (size_t start = 512; start < file.size(); start += blockSize)
    {
        VEZAParser parser;
        for (size_t i = start; i < std::min(file.size(), start + blockSize); ++i)
        {
            const char result = parser.feed(static_cast<unsigned char>(file[i]));
            if (result == VEZAParser::FRAME_OK)
                frames.push_back(frameOf(parser.toPacket()));
            else if (result == VEZAParser::FRAME_BAD_CRC && version3)
                break;
        }
    }
    return frames;
}

std::string withHeaderLine(std::string file, const std::string& from, const std::string& to)
{
    // The header block keeps its 512 bytes: its last padding bytes make room for a longer line.
    const size_t at = file.find(from);
    if (at != std::string::npos && at < 512 && to.size() >= from.size())
    {
        file.replace(at, from.size(), to);
        file.erase(512, to.size() - from.size());
    }
    return file;
}

/// Cuts the file to `size` bytes or appends `more` once the reader has loaded `block` data blocks.
class FileChanger : public ObserverBase
{
public:
    FileChanger(const wxString& path, int block, long size, std::string more)
        : m_path(path), m_block(block), m_size(size), m_more(std::move(more))
    {
    }
    void notify(int, int) override
    {
        if (++m_seen != m_block)
            return;
        if (m_size >= 0)
        {
            ASSERT_EQ(::truncate(m_path.fn_str(), m_size), 0);
        }
        std::ofstream(m_path.ToStdString(), std::ios::binary | std::ios::app) << m_more;
    }

private:
    wxString m_path;
    int m_block;
    long m_size;
    std::string m_more;
    int m_seen = 0;
};
} // namespace

// The store reads a frame log into its own memory and keeps each frame where it lies there: whatever
// the damage, it holds exactly the frames the reader delivers one by one, which are those a byte-wise
// parse of every block finds.
TEST(QUORLogBuffer, DamagedFilesLoadAsTheReaderDeliversThem)
{
    TempDir dir;
    const std::string file = TempDir::read([&] {
        const wxString path = dir.file("source.quorlog");
        EXPECT_TRUE(writeLog(path, mixedPackets(12000, 5)));
        return path;
    }());
    ASSERT_GT(file.size(), 3u * 256 * 1024) << "the log spans several reads";
    std::string flipped = file;
    for (size_t at = 700; at < flipped.size(); at += 509)
        flipped[at] = static_cast<char>(flipped[at] ^ 0x24);
    std::string zeroed = file;
    std::fill(zeroed.begin() + 512 * 40, zeroed.begin() + 512 * 900, '\0');
    std::string stray = file;
    for (size_t at = 600; at < stray.size(); at += 1777)
        stray[at] = '\x0A';
    const size_t chunkEnd = 512 + 256 * 1024;
    const struct
    {
        const char* name;
        std::string bytes;
        bool version3;
        size_t blockSize;
    } cases[] = {
        {"as written", file, false, 512},
        {"cut inside a block", file.substr(0, file.size() / 2 + 301), false, 512},
        {"cut at a block's end", file.substr(0, 512 * 700), false, 512},
        {"cut one byte into a read", file.substr(0, chunkEnd + 1), false, 512},
        {"cut one byte before a read ends", file.substr(0, chunkEnd - 1), false, 512},
        {"header only", file.substr(0, 512), false, 512},
        {"header and a few bytes", file.substr(0, 520), false, 512},
        {"a flipped byte per block", flipped, false, 512},
        {"a flipped byte per block, version 3", withHeaderLine(flipped, "LogVersion=2", "LogVersion=3"), true,
         512},
        {"blocks of zeros", zeroed, false, 512},
        {"stray start signs", stray, false, 512},
        {"read with another block size", withHeaderLine(file, "BlockSize=512", "BlockSize=300"), false, 300},
        {"read with blocks larger than a read", withHeaderLine(file, "BlockSize=512", "BlockSize=300000"),
         false, 300000},
    };
    QUORLogBuffer loaded;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = dir.write("case.quorlog", c.bytes);
        const std::vector<Bytes> reference = referenceFrames(c.bytes, c.blockSize, c.version3);
        EXPECT_EQ(firstDifference(readLog(path), reference), "");

        QUORLogBuffer direct;
        for (const Bytes& frame : reference)
            direct.addPacket(makePacket(frame[1], frame[2], Bytes(frame.begin() + 4, frame.end() - 2)));
        // One store for every case: each open replaces the log before, in the memory it leaves.
        loaded.addPacket(secondsPacket(1));
        StringHash header;
        long version = 0;
        ASSERT_TRUE(loaded.loadLogFromFile(path, header, version));
        EXPECT_EQ(version, c.version3 ? 3 : 2);
        expectSameStore(direct, loaded);

        // However many threads read and check the blocks ahead, in pieces of whatever size, the store gets
        // the same frames in the same order, and the reader counts the same damage and finds the same end.
        unsigned alone = 0;
        QUORLogBuffer::Cut aloneCut;
        const struct
        {
            unsigned threads;
            size_t pieceBytes;
        } readings[] = {{1, 0}, {2, 0}, {5, 0}, {3, 4096}, {4, 512}};
        for (const auto& reading : readings)
        {
            const unsigned threads = reading.threads;
            SCOPED_TRACE(std::to_string(threads) + " threads, pieces of " +
                         std::to_string(reading.pieceBytes));
            QuorLogReader reader;
            reader.setReadThreads(threads);
            if (reading.pieceBytes)
                reader.setChunkBytes(reading.pieceBytes);
            reader.SetInputFile(path);
            QUORLogBuffer byThreads;
            ASSERT_TRUE(byThreads.loadLogFromReader(reader, header, version));
            expectSameStore(direct, byThreads);
            const QUORLogBuffer::Cut& cut = byThreads.getCut();
            if (threads == 1)
            {
                alone = reader.getCRCErrorCount();
                aloneCut = cut;
                continue;
            }
            EXPECT_EQ(reader.getCRCErrorCount(), alone);
            EXPECT_EQ(cut.cut, aloneCut.cut);
            EXPECT_EQ(cut.fileBytes, aloneCut.fileBytes);
            EXPECT_EQ(cut.lastWholeEnd, aloneCut.lastWholeEnd);
        }
    }
}

namespace {
/// Takes the frames a reader hands it into memory of its own, and changes the file when first asked for
/// room: after the reader has measured the file, before any of its blocks is read.
class ChangingSink : public QuorLogReader::FrameSink
{
public:
    ChangingSink(size_t bytes, std::function<void()> change) : m_memory(bytes), m_change(std::move(change)) {}
    unsigned char* room(size_t bytes) override
    {
        if (m_change)
            std::exchange(m_change, nullptr)();
        EXPECT_LE(m_used + bytes, m_memory.size());
        return m_memory.data() + std::min(m_used, m_memory.size() - bytes);
    }
    void use(size_t bytes) override { m_used += bytes; }
    void frame(unsigned char* frame) override
    {
        frames.emplace_back(frame, frame + frame[3] + VEZAPacket::VEZA_FRAME_SIZE);
    }
    std::vector<Bytes> frames;

private:
    std::vector<unsigned char> m_memory;
    size_t m_used = 0;
    std::function<void()> m_change;
};
} // namespace

// A log cut or grown between the reader's measuring it and reading its blocks (the threads reading ahead
// find fewer or more bytes than were there) gives the frames of the file as it is then, the cut block's
// whole frames included, and ends where that file ends.
TEST(QuorLogReader, AFileChangingBeforeItsBlocksAreReadGivesTheFramesItHoldsThen)
{
    TempDir dir;
    const std::string file = TempDir::read([&] {
        const wxString path = dir.file("source.quorlog");
        EXPECT_TRUE(writeLog(path, mixedPackets(12000, 21)));
        return path;
    }());
    const size_t piece = 256 * 1024;
    ASSERT_GT(file.size(), 512 + 3 * piece) << "the log spans several pieces";
    const std::string more = file.substr(512, 512 * 40);
    const struct
    {
        const char* name;
        size_t size;
        std::string more;
    } cases[] = {
        {"cut inside a block of a later piece", 512 + 2 * piece + 512 * 7 + 211, ""},
        {"cut at the end of a block", 512 + piece + 512 * 3, ""},
        {"cut at the end of a piece", 512 + piece, ""},
        {"cut inside the first block", 700, ""},
        {"cut to its header", 512, ""},
        {"grows by whole blocks", file.size(), more},
        {"grows by a cut block", file.size(), more.substr(0, 512 * 3 + 100)},
        {"cut and written on", 512 + piece + 512 * 2 + 90, more.substr(0, 512 * 5)},
    };
    for (const auto& c : cases)
    {
        const std::string then = file.substr(0, c.size) + c.more;
        const std::vector<Bytes> expected = referenceFrames(then, 512, false);
        size_t expectedEnd = 512;
        for (const Bytes& frame : expected)
        {
            const size_t at = then.find(std::string(frame.begin(), frame.end()), expectedEnd);
            ASSERT_NE(at, std::string::npos);
            expectedEnd = at + frame.size();
        }
        for (const size_t pieceBytes : {size_t(0), size_t(1), size_t(4096)})
        {
            // Pieces of 0 bytes: the reader's own; of 1 byte: a block each, read by one thread.
            const unsigned threads = pieceBytes == 1 ? 1 : 3;
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
            const wxString path = dir.write("case.quorlog", file);
            ChangingSink sink(then.size() + file.size() + 2 * piece, [&] {
                ASSERT_EQ(::truncate(path.fn_str(), static_cast<off_t>(c.size)), 0);
                std::ofstream(path.ToStdString(), std::ios::binary | std::ios::app) << c.more;
            });
            QuorLogReader reader;
            reader.setReadThreads(threads);
            if (pieceBytes)
                reader.setChunkBytes(pieceBytes);
            reader.SetInputFile(path);
            ASSERT_EQ(reader.ParseHeader(), 0);
            EXPECT_EQ(reader.readFrames(sink), static_cast<long>(expected.size()));
            EXPECT_EQ(firstDifference(sink.frames, expected), "");
            EXPECT_EQ(reader.isCutShort(), (then.size() - 512) % 512 != 0);
            EXPECT_EQ(reader.getLastWholeEnd(), expected.empty() ? -1 : static_cast<long>(expectedEnd));
        }
    }
}

// What the store holds is its own copy: the file cut, rewritten or removed after the open changes none
// of the packets.
TEST(QUORLogBuffer, ALoadedLogKeepsItsPacketsWhenTheFileChangesAfterwards)
{
    TempDir dir;
    const std::vector<VEZAPacket> packets = mixedPackets(8000, 9);
    const wxString path = dir.file("changing.quorlog");
    ASSERT_TRUE(writeLog(path, packets));
    QUORLogBuffer store;
    StringHash header;
    long version = 0;
    ASSERT_TRUE(store.loadLogFromFile(path, header, version));
    QUORLogBuffer direct;
    for (const VEZAPacket& packet : packets)
        direct.addPacket(packet);
    ASSERT_EQ(::truncate(path.fn_str(), 600), 0);
    std::ofstream(path.ToStdString(), std::ios::binary | std::ios::app) << std::string(100000, '\x0A');
    ASSERT_EQ(::truncate(path.fn_str(), 0), 0);
    expectSameStore(direct, store);
    // Live packets added after the load go on beside the log's.
    store.addPacket(secondsPacket(77));
    const unsigned count = store.getHistoryCount(QUORLogBuffer::CLASS_ALL);
    ASSERT_EQ(count, direct.getHistoryCount(QUORLogBuffer::CLASS_ALL) + 1);
    EXPECT_EQ(frameOf(*store.getPacket(count - 1)), frameOf(secondsPacket(77)));
    EXPECT_EQ(frameOf(*store.getPacket(0)), frameOf(*direct.getPacket(0)));
}

// A log that grows or is cut while it is read (a logger still writing it, a copy going on) gives the store
// the same packets as the reader delivering them one by one under the same change.
TEST(QUORLogBuffer, AFileChangingSizeWhileReadLoadsAsTheReaderDeliversIt)
{
    TempDir dir;
    const wxString source = dir.file("source.quorlog");
    ASSERT_TRUE(writeLog(source, mixedPackets(12000, 13)));
    const std::string file = TempDir::read(source);
    const std::string more = file.substr(512, 512 * 1500);
    const struct
    {
        const char* name;
        int block;
        long size;
        std::string more;
    } cases[] = {
        {"grows by whole blocks early", 3, -1, more},
        {"grows by a cut block late", 1400, -1, more.substr(0, 512 * 10 + 77)},
        {"is cut inside a block", 100, static_cast<long>(file.size() / 2 + 123), ""},
        {"is cut to its header", 2, 512, ""},
        {"is cut and written on", 600, 512 * 900 + 40, more.substr(0, 512 * 4)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = dir.write("case.quorlog", file);
        QuorLogReader oneByOne;
        FileChanger changeOne(path, c.block, c.size, c.more);
        oneByOne.m_observers.Add(&changeOne);
        oneByOne.SetInputFile(path);
        ASSERT_EQ(oneByOne.ParseHeader(), 0);
        oneByOne.reset();
        QUORLogBuffer direct;
        VEZAPacket packet;
        while (oneByOne.getNext(packet) == 0)
            direct.addPacket(packet);
        ASSERT_NE(TempDir::read(path), file) << "the file changed";

        dir.write("case.quorlog", file);
        QuorLogReader reader;
        FileChanger changeTwo(path, c.block, c.size, c.more);
        reader.m_observers.Add(&changeTwo);
        reader.SetInputFile(path);
        QUORLogBuffer loaded;
        StringHash header;
        long version = 0;
        ASSERT_TRUE(loaded.loadLogFromReader(reader, header, version));
        expectSameStore(direct, loaded);
    }
}
