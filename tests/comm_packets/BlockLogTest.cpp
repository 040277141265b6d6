// Block logs written by VEZAFileLogger and read back by QuorLogReader: layout, header, versions,
// failures of the file and damaged logs.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>

#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAFileLogger.h"
#include "tests/comm_packets/LogFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace logfixtures;

namespace {
std::string block(const std::string& file, size_t index)
{
    return file.substr(index * 512, 512);
}

std::string headerBlock(const std::string& text)
{
    std::string bytes = text;
    bytes.resize(512, '\0');
    bytes[511] = '\n';
    return bytes;
}

std::string frameBytes(const VEZAPacket& packet)
{
    return std::string(reinterpret_cast<const char*>(packet.frame()), packet.frameSize());
}
} // namespace

TEST(VEZAFileLogger, FramesNeverSpanBlocks)
{
    TempDir dir;
    const std::vector<VEZAPacket> frames = {makePacket(1, 7, Bytes(194, 1)), makePacket(2, 7, Bytes(194, 2)),
                                            makePacket(3, 7, Bytes(194, 3))};
    ASSERT_TRUE(writeLog(dir.file("three.quorlog"), frames));
    const std::string file = TempDir::read(dir.file("three.quorlog"));
    ASSERT_EQ(file.size(), 3u * 512);
    EXPECT_EQ(block(file, 0), headerBlock(testHeader().ToStdString()));
    const std::string first = block(file, 1);
    EXPECT_EQ(first.substr(0, 200), frameBytes(frames[0]));
    EXPECT_EQ(first.substr(200, 200), frameBytes(frames[1]));
    EXPECT_EQ(first.substr(400, 111), std::string(111, '\0'));
    EXPECT_EQ(first[511], '\n');
    EXPECT_EQ(block(file, 2).substr(0, 200), frameBytes(frames[2]));
    EXPECT_EQ(readLog(dir.file("three.quorlog")),
              (std::vector<Bytes>{frameOf(frames[0]), frameOf(frames[1]), frameOf(frames[2])}));

    // 251 + 261 bytes end exactly at offset 511: the CRC high byte replaces the block's 0x0A.
    const std::vector<VEZAPacket> exact = {makePacket(0, 160, Bytes(245, 0x0A)),
                                           makePacket(1, 160, Bytes(255, 7))};
    ASSERT_TRUE(writeLog(dir.file("exact.quorlog"), exact));
    const std::string full = TempDir::read(dir.file("exact.quorlog"));
    ASSERT_EQ(full.size(), 2u * 512);
    EXPECT_EQ(block(full, 1), frameBytes(exact[0]) + frameBytes(exact[1]));
    EXPECT_EQ(readLog(dir.file("exact.quorlog")), (std::vector<Bytes>{frameOf(exact[0]), frameOf(exact[1])}));
}

TEST(VEZAFileLogger, FileLifecycle)
{
    TempDir dir;
    const wxString path = dir.file("life.quorlog");
    VEZAFileLogger logger(512);
    logger.setFile(path);
    logger.setHeader(testHeader());
    EXPECT_TRUE(logger.process(makePacket(0, 1, {})));
    EXPECT_FALSE(wxFileExists(path)) << "a packet while logging is off writes nothing";

    logger.enableLog(true);
    EXPECT_FALSE(wxFileExists(path)) << "nothing is opened before the first packet";
    EXPECT_TRUE(logger.process(makePacket(0, 1, {})));
    EXPECT_EQ(TempDir::read(path).size(), 512u) << "block 0 is on disk at once";

    // A second enableLog(true) closes the open file with its partial block at the next packet.
    const wxString second = dir.file("second.quorlog");
    logger.setFile(second);
    logger.enableLog(true);
    EXPECT_TRUE(logger.process(makePacket(0, 2, {})));
    EXPECT_EQ(TempDir::read(path).size(), 1024u);
    EXPECT_EQ(TempDir::read(second).size(), 512u);
    logger.enableLog(false);
    EXPECT_EQ(TempDir::read(second).size(), 1024u);
    logger.enableLog(false);
    EXPECT_EQ(TempDir::read(second).size(), 1024u) << "an empty block is not written";
}

TEST(VEZAFileLogger, HeldPagesInSDCardMode)
{
    TempDir dir;
    VEZAFileLogger logger(512);
    logger.setSaveSDCard(true);
    const VEZAPacket page = makePacket(0, 5, {3, 1, 2});
    const VEZAPacket config = makePacket(0, 13, Bytes(10, 4));
    const VEZAPacket realtime = secondsPacket(1);
    logger.setHeader(testHeader());
    logger.setFile(dir.file("a.quorlog"));
    logger.enableLog(true);
    logger.process(page);
    logger.process(config);
    EXPECT_FALSE(wxFileExists(dir.file("a.quorlog"))) << "page packets never start a file";
    logger.process(realtime);
    logger.setFile(dir.file("b.quorlog"));
    logger.enableLog(true);
    logger.process(realtime);
    logger.enableLog(false);
    const std::vector<Bytes> expected = {frameOf(page), frameOf(config), frameOf(realtime)};
    EXPECT_EQ(readLog(dir.file("a.quorlog")), expected);
    EXPECT_EQ(readLog(dir.file("b.quorlog")), expected);
}

TEST(VEZAFileLogger, HeaderLinesAndLimits)
{
    QuorlogHeaderFields fields;
    fields.creator = "QuorDesk 0.1";
    fields.version = "1.2.23";
    fields.serialNumber = "A1.2_B123456";
    fields.compilationTime = "Jan 1 2026";
    fields.signature = "k7";
    const wxDateTime when(5, wxDateTime::Mar, 2026, 14, 7, 9);
    EXPECT_EQ(fields.toText(2, false, when),
              "# Quor Log Header, 512 byte\nBlockSize=512\nLogVersion=2\nCurrentTime: 2026-03-05 14:07:09\n"
              "Creator=QuorDesk 0.1\nVersion=1.2.23\nSerialNumber=A1.2_B123456\nCompilationTime=Jan 1 2026\n"
              "Signature=k7\n");
    fields.compileOptions = "O1";
    EXPECT_TRUE(fields.toText(2, true, when).StartsWith("# Quor Trigger Log Header, 512 byte\n"));
    EXPECT_TRUE(fields.toText(2, true, when).EndsWith("Signature=k7\nCompileOptions=O1\n"));

    TempDir dir;
    // Exactly one block of header: no trailing 0x0A.
    std::string exact = testHeader().ToStdString() + "Creator=";
    exact += std::string(511 - exact.size(), 'x') + "\n";
    ASSERT_TRUE(writeLog(dir.file("exact.quorlog"), {secondsPacket(1)}, exact));
    EXPECT_EQ(block(TempDir::read(dir.file("exact.quorlog")), 0), exact);

    // One byte more: the last line is dropped and the log stays readable.
    LogCapture log;
    const std::string tooLong = testHeader().ToStdString() + "Creator=" + std::string(600, 'y') + "\n";
    ASSERT_TRUE(writeLog(dir.file("long.quorlog"), {secondsPacket(1)}, tooLong));
    EXPECT_EQ(block(TempDir::read(dir.file("long.quorlog")), 0), headerBlock(testHeader().ToStdString()));
    EXPECT_EQ(readLog(dir.file("long.quorlog")).size(), 1u);
    EXPECT_EQ(log.count("VEZAFileLogger::writeHeader() - header data too long!!"), 1);
}

TEST(VEZAFileLogger, FailuresAreReported)
{
    TempDir dir;
    VEZAFileLogger missingFolder(512);
    missingFolder.setFile(dir.file("no/such/folder.quorlog"));
    missingFolder.setHeader(testHeader());
    missingFolder.enableLog(true);
    EXPECT_FALSE(missingFolder.process(secondsPacket(1)));
    EXPECT_TRUE(missingFolder.hasError());
    EXPECT_TRUE(missingFolder.getLastError().Contains("folder.quorlog"));
    EXPECT_FALSE(missingFolder.process(secondsPacket(1)));

    VEZAFileLogger fullDisk(512);
    fullDisk.setFile("/dev/full");
    fullDisk.setHeader(testHeader());
    fullDisk.enableLog(true);
    EXPECT_FALSE(fullDisk.process(secondsPacket(1)));
    EXPECT_TRUE(fullDisk.hasError());
}

TEST(VEZAFileLogger, FileSizeLimitKeepsWholeBlocks)
{
    // The system refuses writes beyond 2.5 blocks: the log keeps its whole blocks and stays readable.
    TempDir dir;
    const wxString path = dir.file("limited.quorlog");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = 512 * 2 + 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::vector<VEZAPacket> packets(12, secondsPacket(1, 100));
    const bool written = writeLog(path, packets);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(TempDir::read(path).size(), 1024u);
    EXPECT_EQ(readLog(path).size(), 4u);
}

TEST(QuorLogReader, HeaderResults)
{
    TempDir dir;
    const std::string data = block(headerBlock("BlockSize=512\nLogVersion=2\n"), 0) +
                             frameBytes(secondsPacket(1)) + std::string(512 - 46, '\0');
    struct Case
    {
        const char* name;
        std::string bytes;
        int result;
    };
    const Case cases[] = {
        {"shorter than a block", "BlockSize=512\n", -1},
        {"no key at all", std::string(1024, '\0'), -1},
        {"garbage", std::string(2048, '\xA7'), -1},
        {"no BlockSize", headerBlock("LogVersion=2\n"), -10},
        {"BlockSize only in a comment", headerBlock("# BlockSize=512\nLogVersion=2\n"), -10},
        {"BlockSize not a number", headerBlock("BlockSize=big\nLogVersion=2\n"), -10},
        {"version 7 without DataLength", headerBlock("BlockSize=512\nLogVersion=7\n"), -11},
        {"DataLength 0", headerBlock("BlockSize=512\nDataLength=0\n"), -12},
        {"DataLength too long for a packet", headerBlock("BlockSize=512\nDataLength=253\n"), -12},
        {"version 2", data, 0},
    };
    for (const Case& c : cases)
    {
        int result = 1;
        readLog(dir.write("case.quorlog", c.bytes), &result);
        EXPECT_EQ(result, c.result) << c.name;
    }
    int result = 1;
    readLog(dir.file("absent.quorlog"), &result);
    EXPECT_EQ(result, -1);

    QuorLogReader unparsed;
    VEZAPacket packet;
    EXPECT_EQ(unparsed.getNext(packet), -1);
}

TEST(QuorLogReader, HeaderValues)
{
    TempDir dir;
    const wxString path =
        dir.write("h.quorlog",
                  headerBlock("# Quor Log Header, 512 byte\n# Creator=comment\nBlockSize=512\nLogVersion=2\n"
                              "CurrentTime: 2026-01-01 10:00:00\nSignature=a=b=c\nEmpty=\nVersion=1\n"
                              "Version=2\nTrailing=x=\n"));
    QuorLogReader reader;
    reader.SetInputFile(path);
    ASSERT_EQ(reader.ParseHeader(), 0);
    EXPECT_EQ(reader.getHeaderValue("Signature"), "a=b=c");
    EXPECT_EQ(reader.getHeaderValue("Version"), "2");
    EXPECT_EQ(reader.getHeaderValue("Trailing"), "x");
    EXPECT_EQ(reader.getHeaderValue("Creator"), "");
    EXPECT_TRUE(reader.getHeader().find("Empty") == reader.getHeader().end());
    EXPECT_EQ(reader.getHeader().size(), 5u);
    VEZAPacket packet;
    EXPECT_EQ(reader.getNext(packet), -2);
    EXPECT_EQ(reader.getNext(packet), -2);
}

TEST(QuorLogReader, Version2And3Damage)
{
    TempDir dir;
    const VEZAPacket a = makePacket(0, 7, Bytes(30, 1));
    const VEZAPacket b = makePacket(0, 7, Bytes(30, 2));
    const VEZAPacket c = makePacket(0, 7, Bytes(30, 3));
    const VEZAPacket d = makePacket(0, 147, {0, 0, 0, 4});
    const VEZAPacket e = makePacket(0, 146, {});
    std::string block1 = frameBytes(a) + frameBytes(b) + frameBytes(c);
    block1.resize(512, '\0');
    block1[511] = '\n';
    std::string block2 = frameBytes(d) + frameBytes(e);
    block2.resize(512, '\0');
    block2[511] = '\n';
    std::string damaged = block1;
    damaged[36 + 10] ^= 0x01;
    LogCapture log;

    for (int version : {2, 3})
    {
        SCOPED_TRACE(version);
        const std::string header = headerBlock("BlockSize=512\nLogVersion=" + std::to_string(version) + "\n");
        EXPECT_EQ(readLog(dir.write("good.quorlog", header + block1 + block2)),
                  (std::vector<Bytes>{frameOf(a), frameOf(b), frameOf(c), frameOf(d), frameOf(e)}));
        const std::vector<Bytes> expected =
            version == 2 ? std::vector<Bytes>{frameOf(a), frameOf(c), frameOf(d), frameOf(e)}
                         : std::vector<Bytes>{frameOf(a), frameOf(d), frameOf(e)};
        EXPECT_EQ(readLog(dir.write("bad.quorlog", header + damaged + block2)), expected);
        EXPECT_EQ(log.count("QuorLogReader::ParseHeader() version:" + std::to_string(version)), 2);
    }
    EXPECT_EQ(log.count("QuorLogReader::getNextVersion2() CRC_ER m_blockIdx:36"), 2);
}

namespace {
// Frames built from the format alone, not with the program's packet class: start sign, header, type,
// length, payload, then CRC-16/MODBUS of header to payload, low byte first.
std::string handFrame(unsigned char header, unsigned char type, const std::string& payload)
{
    std::string frame = {'\x0A', static_cast<char>(header), static_cast<char>(type),
                         static_cast<char>(payload.size())};
    frame += payload;
    unsigned crc = 0xFFFF;
    for (size_t i = 1; i < frame.size(); ++i)
    {
        crc ^= static_cast<unsigned char>(frame[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    frame += static_cast<char>(crc & 0xFF);
    frame += static_cast<char>(crc >> 8);
    return frame;
}

// A data block as the writer leaves it: the bytes, zeros, and 0x0A in the last byte.
std::string fullBlock(const std::string& bytes)
{
    std::string data = bytes;
    data.resize(511, '\0');
    return data + '\x0A';
}

Bytes asBytes(const std::string& frame)
{
    return Bytes(frame.begin(), frame.end());
}

std::string withDamagedCRC(std::string frame)
{
    frame.back() = static_cast<char>(frame.back() ^ 0x40);
    return frame;
}
} // namespace

TEST(QuorLogReader, HandBuiltFilesFollowTheFramingRules)
{
    ASSERT_EQ(asBytes(handFrame(0, 1, "")), (Bytes{0x0A, 0x00, 0x01, 0x00, 0x70, 0x50}));
    const std::string a = handFrame(1, 7, std::string("\x00\x00\x01\x0A\x0A\x22", 6));
    const std::string b = handFrame(2, 147, std::string("\x00\x00\x10\x0A", 4));
    const std::string c = handFrame(3, 146, "");
    const std::string d = handFrame(4, 5, std::string(40, '\x33'));
    const std::string e = handFrame(5, 63, std::string(200, '\x0A'));
    // A damaged frame whose payload carries a start sign and a whole frame with a good CRC.
    const std::string hidden = handFrame(9, 7, std::string("\x00\x00\x01\x44", 4));
    const std::string carrier = withDamagedCRC(handFrame(6, 5, std::string("\x01\x0A", 2) + hidden + "\x7E"));
    // A raised length byte swallows the start of the next frame; its claimed end lies inside `d`,
    // whose remaining bytes hold no start sign, so the search resumes at `e`.
    std::string raised = b;
    raised[3] = static_cast<char>(raised[3] + 10);
    ASSERT_EQ(d.find('\x0A', 10), std::string::npos) << "no start sign behind the claimed end of `raised`";
    // A length byte raised so far that the frame would run past the end of its block (it starts at 264).
    std::string runaway = c;
    runaway[3] = '\xFF';

    const std::string stray = std::string("\x55\xAA\x00\x0B", 4);
    struct Case
    {
        const char* name;
        std::vector<std::string> blocks; // a block shorter than 512 bytes is the file's cut end
        std::vector<std::string> version2;
        std::vector<std::string> version3;
        int crcErrors;
    };
    const Case cases[] = {
        {"stray bytes before, between and after frames",
         {fullBlock(stray + a + "\x01" + b + stray + stray + c + "\xFF\x0B" + d + "\x0B"),
          fullBlock("\x33" + e + stray)},
         {a, b, c, d, e},
         {a, b, c, d, e},
         0},
        {"frames inside the payload of a damaged frame are never delivered",
         {fullBlock(a + carrier + b), fullBlock(hidden + c)},
         {a, b, hidden, c},
         {a, hidden, c},
         1},
        {"a raised length byte costs the frames it claims, not the ones behind them",
         {fullBlock(a + raised + d + e), fullBlock(c)},
         {a, e, c},
         {a, c},
         1},
        {"a length running past the block end costs the rest of that block only",
         {fullBlock(a + d + e + runaway + b), fullBlock(c)},
         {a, d, e, c},
         {a, d, e, c},
         0},
        {"the whole frames of a cut last block are delivered",
         {fullBlock(a + b), c + d + e.substr(0, 100)},
         {a, b, c, d},
         {a, b, c, d},
         0},
        {"a last block cut inside its first frame yields nothing more",
         {fullBlock(a), e.substr(0, 50)},
         {a},
         {a},
         0},
    };

    TempDir dir;
    for (const Case& testCase : cases)
        for (int version : {2, 3})
        {
            SCOPED_TRACE(std::string(testCase.name) + ", version " + std::to_string(version));
            std::string file = headerBlock("BlockSize=512\nLogVersion=" + std::to_string(version) + "\n");
            for (const std::string& data : testCase.blocks)
                file += data;
            const bool cut = testCase.blocks.back().size() < 512;
            std::vector<Bytes> expected;
            for (const std::string& frame : version == 2 ? testCase.version2 : testCase.version3)
                expected.push_back(asBytes(frame));
            LogCapture log;
            QuorLogReader reader;
            reader.SetInputFile(dir.write("hand.quorlog", file));
            ASSERT_EQ(reader.ParseHeader(), 0);
            reader.reset();
            std::vector<Bytes> got;
            VEZAPacket packet;
            int result = 0;
            while ((result = reader.getNext(packet)) == 0)
                got.push_back(frameOf(packet));
            EXPECT_EQ(result, -2);
            EXPECT_EQ(got, expected);
            EXPECT_EQ(reader.getCRCErrorCount(), static_cast<unsigned>(testCase.crcErrors));
            EXPECT_EQ(log.count("is cut short"), cut ? 1 : 0);
        }
}

TEST(QuorLogReader, GoodFramesAmongStrayBytesAreAllDelivered)
{
    // Frames of every length with payloads full of start signs, laid out as the writer does (never
    // across a block), with a few stray bytes in front of some of them.
    std::mt19937 rng(124);
    std::vector<std::string> frames;
    std::string file = headerBlock("BlockSize=512\nLogVersion=2\n");
    std::string current;
    for (int i = 0; i < 124; ++i)
    {
        std::string payload(rng() % 256, '\0');
        for (char& byte : payload)
            byte = rng() % 3 == 0 ? '\x0A' : static_cast<char>(rng());
        std::string stray(i % 4 == 1 ? 1 + rng() % 5 : 0, '\0');
        for (char& byte : stray)
            do
                byte = static_cast<char>(rng());
            while (byte == '\x0A');
        const std::string frame =
            handFrame(static_cast<unsigned char>(i), static_cast<unsigned char>(rng()), payload);
        if (current.size() + stray.size() + frame.size() > 512)
        {
            file += fullBlock(current);
            current.clear();
        }
        current += stray + frame;
        frames.push_back(frame);
    }
    file += fullBlock(current);

    TempDir dir;
    std::vector<Bytes> expected;
    for (const std::string& frame : frames)
        expected.push_back(asBytes(frame));
    EXPECT_EQ(firstDifference(readLog(dir.write("stray.quorlog", file)), expected), "");
}

TEST(QuorLogReader, Version1Records)
{
    TempDir dir;
    auto records = [&](const std::string& header, const std::string& data) {
        std::vector<Bytes> frames = readLog(dir.write("v1.quorlog", headerBlock(header) + data));
        return frames;
    };
    std::string data(1024, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i / 40);
    const std::vector<Bytes> plain = records("BlockSize=512\nDataLength=40\n", data);
    ASSERT_EQ(plain.size(), 24u);
    for (const Bytes& frame : plain)
    {
        EXPECT_EQ(frame.size(), 49u);
        EXPECT_EQ(frame[3], 43);
        EXPECT_EQ(Bytes(frame.begin() + 4, frame.begin() + 7), (Bytes{0, 0, 1}));
    }
    EXPECT_EQ(plain[11][7], 11) << "the 12th record starts at offset 440";
    EXPECT_EQ(plain[12][7], 12);

    // D = 50, G = 14: the GPS record is at 450, 9 records a block; byte 13 = 2 marks the third record.
    std::string gpsBlock(512, '\0');
    for (int k = 0; k < 10; ++k)
        gpsBlock[k * 50] = static_cast<char>(0x40 + k);
    for (int i = 0; i < 13; ++i)
        gpsBlock[450 + i] = static_cast<char>(0x70 + i);
    gpsBlock[450 + 13] = 2;
    const std::vector<Bytes> withGps =
        records("BlockSize=512\nLogVersion=1\nDataLength=50\nGPSDataLength=14\n", gpsBlock);
    ASSERT_EQ(withGps.size(), 10u);
    EXPECT_EQ(withGps[2][6], 32);
    EXPECT_EQ(withGps[2][7], 0x70);
    EXPECT_EQ(withGps[2][7 + 13], 2);
    EXPECT_EQ(withGps[2][3], 53);
    EXPECT_EQ(withGps[3][6], 1);
    EXPECT_EQ(withGps[3][7], 0x42);
    EXPECT_EQ(withGps[9][7], 0x48);

    // A tiny record with a GPS length whose offset would reach past the block reads no GPS record.
    EXPECT_EQ(records("BlockSize=512\nDataLength=5\nGPSDataLength=14\n", std::string(512, '\x01')).size(),
              99u);
}

namespace {
struct ProgressRecorder : ObserverBase
{
    void notify(int current, int total) override { calls.emplace_back(current, total); }
    std::vector<std::pair<int, int>> calls;
};
} // namespace

TEST(QuorLogReader, ObserversFollowTheBlocks)
{
    TempDir dir;
    const wxString path = dir.file("progress.quorlog");
    ASSERT_TRUE(writeLog(path, std::vector<VEZAPacket>(10, makePacket(0, 7, Bytes(194, 1)))));
    QuorLogReader reader;
    ProgressRecorder recorder;
    reader.m_observers.Add(&recorder);
    reader.SetInputFile(path);
    ASSERT_EQ(reader.ParseHeader(), 0);
    reader.reset();
    VEZAPacket packet;
    while (reader.getNext(packet) == 0)
        continue;
    const int size = 6 * 512;
    ASSERT_GE(recorder.calls.size(), 6u);
    EXPECT_EQ(recorder.calls.front(), std::make_pair(1024, size));
    EXPECT_EQ(recorder.calls[recorder.calls.size() - 2], std::make_pair(size, size));
    EXPECT_EQ(reader.GetFileSize(), size);
}

TEST(QuorLogReader, SeeksAndRewind)
{
    TempDir dir;
    std::vector<VEZAPacket> packets;
    for (int i = 0; i < 40; ++i)
        packets.push_back(
            makePacket(static_cast<unsigned char>(i), 7, Bytes(94, static_cast<unsigned char>(i))));
    const wxString path = dir.file("seek.quorlog");
    ASSERT_TRUE(writeLog(path, packets));
    QuorLogReader reader;
    reader.SetInputFile(path);
    ASSERT_EQ(reader.ParseHeader(), 0);
    VEZAPacket packet;
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(reader.getNext(packet), 0);
    EXPECT_EQ(packet.getHeader(), 6);
    reader.reset();
    ASSERT_EQ(reader.getNext(packet), 0);
    EXPECT_EQ(packet.getHeader(), 0);

    // Five frames a block, nine blocks with the header: 0.5 seeks to block 4, which starts with frame 15,
    // once the frames left in the current block are delivered.
    reader.SetFilePos(0.5);
    for (int i = 1; i <= 4; ++i)
    {
        ASSERT_EQ(reader.getNext(packet), 0);
        EXPECT_EQ(packet.getHeader(), i);
    }
    ASSERT_EQ(reader.getNext(packet), 0);
    EXPECT_EQ(packet.getHeader(), 15);
    reader.SetFilePos(0.0);
    while (reader.getNext(packet) == 0 && packet.getHeader() >= 15)
        continue;
    EXPECT_EQ(packet.getHeader(), 0) << "a seek to the start never lands on the header block";
}
