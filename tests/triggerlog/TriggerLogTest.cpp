// The trigger log's byte decoding and its ".triggerlog" file, over streams of the simulated wheel.
#include "triggerlog/TriggerLog.h"

#include "comm/packets/PacketEvents.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimTriggerWheel.h"
#include "tests/support/TempDir.h"

#include <wx/file.h>

#include <gtest/gtest.h>

namespace {
IntArray ints(std::initializer_list<int> values)
{
    IntArray out;
    for (int v : values)
        out.push_back(v);
    return out;
}

// Widening from uint8_t keeps the values in 0 to 255, so a byte such as 0x7E or 0xC8 compares
// equal to the int the decoder works with.
IntArray ints(const std::vector<uint8_t>& values)
{
    IntArray out;
    for (int v : values)
        out.push_back(v);
    return out;
}

// Builds a header block of exactly 512 bytes: longer text is cut, shorter text is padded with zero
// bytes. The part replaced and the text put in have the same length, so the block never grows or
// shrinks.
std::string header(const std::string& text)
{
    std::string block(512, '\0');
    block.replace(0, std::min<size_t>(text.size(), 512), text.substr(0, 512));
    return block;
}

// Collects the frames a live log posts.
class FrameSink : public wxEvtHandler
{
public:
    FrameSink()
    {
        // Keeps the frame types in the order they arrive. The sink has to outlive the log that
        // posts to it, or be detached with notify(0) first.
        Bind(wxEVT_TRIGGERLOG, [this](TriggerLogEvent& e) { types.push_back(e.GetFrame().m_type); });
    }
    std::vector<int> types;
};
} // namespace

TEST(TriggerLogDecoding, UnescapingTable)
{
    struct Case
    {
        const char* name;
        IntArray in;
        IntArray out;
        // Counts completed escapes only. A 0x7D followed by a wrong byte goes into errors instead,
        // as the "escape error" row shows with 0 and 1.
        int escapes;
        int errors;
    } cases[] = {
        {"escaped frame end", ints({0x01, 0x02, 0x7D, 0x5E, 0x7E}), ints({0x01, 0x02, 0x7E, 0x7E}), 1, 0},
        {"escaped escape", ints({0x7D, 0x5D}), ints({0x7D}), 1, 0},
        {"escape error", ints({0x7D, 0x41}), ints({}), 0, 1},
        {"two ends", ints({0x7E, 0x7E}), ints({0x7E, 0x7E}), 0, 0},
        {"escape last", ints({0x33, 0x7D}), ints({0x33}), 0, 0},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // The unescaper remembers a pending 0x7D between calls and adds up its counts, so each row
        // needs a fresh one.
        Unescaper u;
        IntArray out;
        unsigned char b = 0;
        // parse returns true when it has a byte to hand out. For 7D 5E the first call gives
        // nothing and the second gives 7E. For 33 7D the trailing escape stays pending: neither a
        // byte nor an error comes of it.
        for (int v : c.in)
            if (u.parse(static_cast<unsigned char>(v), b))
                out.push_back(b);
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(u.m_escapeCount, c.escapes) << c.name;
        EXPECT_EQ(u.m_errorCount, c.errors) << c.name;
        if (c.errors)
        {
            EXPECT_EQ(log.count("Unescaper::parse(() Escaping error 1, v: 41"), 1) << log.text();
        }
        IntArray viaLog;
        // The whole-array version must report the same number of escapes as the byte-by-byte one;
        // its output is not compared here.
        EXPECT_EQ(TriggerLog::unescape(c.in, viaLog), c.escapes) << c.name;
    }
    // The frame of 01 02 7D 5E 7E is 01 02 7E.
    const IntArray stream = ints({0x01, 0x02, 0x7D, 0x5E, 0x7E});
    // Ends are looked for in the raw bytes, before unescaping: index 4 is the real 0x7E.
    // Unescaping first would turn 7D 5E into a second 0x7E that looks like a frame end.
    const IntArray ends = TriggerLog::getFramesIdx(stream);
    ASSERT_EQ(ends, ints({4}));
    IntArray frame;
    // The closing 0x7E is not part of the frame, so the 7E in the result is the one made from 7D
    // 5E.
    EXPECT_EQ(TriggerLog::unescape(TriggerLog::getFrame(stream, ends, 0), frame), 1);
    EXPECT_EQ(frame, ints({0x01, 0x02, 0x7E}));
}

TEST(TriggerLogDecoding, StreamsOfTheWheelDecodeToTheTimesSent)
{
    SimTriggerWheel wheel;
    wheel.rpm = 3000;
    wheel.spark = wheel.ignition = wheel.dataEvent = wheel.realtime = true;
    // Puts one damaged frame in the stream. It must be counted under 259 and must not shift the
    // times of the frames around it.
    wheel.badCrcOnce = true;
    const auto bytes = wheel.stream(6);
    // Without escaped bytes in the stream the test would pass without touching the unescaping, so
    // their presence is required first.
    ASSERT_GT(wheel.escapes, 0) << "the stamps must hold 0x7D or 0x7E bytes";

    TriggerLog log;
    log.m_rawData = ints(bytes);
    log.fillTriggerData();

    const DoubleArray& teeth = log.getNthTimeLine(1);
    // The sizes are asserted before the loop because it indexes both lists with the same i.
    ASSERT_EQ(teeth.size(), wheel.teethMs.size());
    for (size_t i = 0; i < teeth.size(); ++i)
        ASSERT_DOUBLE_EQ(teeth[i], wheel.teethMs[i]) << "tooth " << i;
    for (int kind : {2, 8, 64, 80})
    {
        const DoubleArray& events = log.getNthTimeLine(kind);
        ASSERT_EQ(events.size(), wheel.eventsMs[kind].size()) << kind;
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_DOUBLE_EQ(events[i], wheel.eventsMs[kind][i]) << kind << " " << i;
    }
    // A kind the stream does not contain gives an empty list, not an error.
    EXPECT_TRUE(log.getNthTimeLine(5).empty());
    for (const auto& sent : wheel.frameCounts)
        EXPECT_EQ(log.m_resultCounts[sent.first], sent.second) << sent.first;
    // Everything but the bad CRC is stored, the realtime answers too.
    size_t stored = 0;
    for (const auto& sent : wheel.frameCounts)
        if (sent.first != 259)
            stored += static_cast<size_t>(sent.second);
    EXPECT_EQ(log.m_frames.size(), stored);
}

TEST(TriggerLogDecoding, BadFramesAndEmptyFramesAreCountedApart)
{
    TriggerLog log;
    // Two ends in a row enclose nothing. Such empty frames are skipped without being counted,
    // unlike the three faulty ones that follow, each of which lands in its own counter.
    std::vector<uint8_t> bytes{0x7E, 0x7E};
    const auto bad = SimTriggerWheel::wire({0x01, 0x02, 0x01}, true);
    bytes.insert(bytes.end(), bad.begin(), bad.end());
    const auto unknown = SimTriggerWheel::wire({0x01, 0x02, 0x03, 0x04, 200});
    bytes.insert(bytes.end(), unknown.begin(), unknown.end());
    // Two bytes before the end are too few for a frame: it counts as 258, neither a CRC error
    // (259) nor an unsupported type (257).
    const auto shortOne = std::vector<uint8_t>{0x01, 0x02, 0x7E};
    bytes.insert(bytes.end(), shortOne.begin(), shortOne.end());
    bytes.push_back(0x11); // after the last end: belongs to no frame
    log.m_rawData = ints(bytes);
    log.fillTriggerData();
    EXPECT_TRUE(log.m_frames.empty());
    // Asked with count(), because operator[] would insert the very entry that must be absent.
    EXPECT_EQ(log.m_resultCounts.count(TriggerFrame::EMPTY), 0u);
    EXPECT_EQ(log.m_resultCounts[259], 1);
    EXPECT_EQ(log.m_resultCounts[257], 1);
    EXPECT_EQ(log.m_resultCounts[258], 1);

    LogCapture capture;
    TriggerLog none;
    // There is no raw 0x7E here, so there is no frame to store, yet the escape pair is still
    // decoded and reported as 1.
    none.m_rawData = ints({0x7D, 0x5E, 0x01});
    none.fillTriggerData();
    EXPECT_TRUE(none.m_frames.empty());
    EXPECT_EQ(capture.count("TriggerLog::fillTRDataArray() unescape OK!: 1"), 1) << capture.text();
}

TEST(TriggerLogDecoding, LiveLogPostsDecodedFramesUntilNotified)
{
    FrameSink sink;
    TriggerLogK7 log(&sink);
    log.m_version = "1.1.77";
    SimTriggerWheel wheel;
    wheel.badCrcOnce = true;
    for (uint8_t b : wheel.stream(1))
        log.parseTrigger(b);
    // The damaged frame is left out: it is counted in the log but never posted, so waiting for it
    // would run into the time-out.
    const size_t expected = static_cast<size_t>(wheel.frameCounts[1] + wheel.frameCounts[2]);
    EXPECT_TRUE(runEventLoopUntil([&] { return sink.types.size() >= expected; }, 20000));
    EXPECT_EQ(sink.types.size(), expected);
    EXPECT_EQ(log.m_resultCounts[259], 1);
    // A live log hands its frames to the handler and does not keep them, unlike fillTriggerData().
    EXPECT_TRUE(log.m_frames.empty());

    // Clearing drops the counts but keeps the version, which belongs to the device and not to the
    // recording.
    log.clearData();
    EXPECT_TRUE(log.m_resultCounts.empty());
    EXPECT_EQ(log.m_version, "1.1.77");
    // A null handler detaches the sink; bytes can still be parsed, but nothing is posted.
    log.notify(0);
    sink.types.clear();
    for (uint8_t b : SimTriggerWheel().stream(1))
        log.parseTrigger(b);
    // Whatever was posted before is handled by now; nothing new was.
    runEventLoopFor(50);
    EXPECT_TRUE(sink.types.empty());
}

TEST(TriggerLogFile, HeaderAndRawFilesOpen)
{
    TempDir dir;
    SimTriggerWheel wheel;
    const auto body = wheel.stream(2);
    const std::string bodyText(body.begin(), body.end());
    const std::string headed =
        "# Quor Trigger Log Header, 512 byte\nBlockSize=512\nLogVersion=2\n"
        "CurrentTime: 2026-12-19 09:05:07\nVersion=1.1.77\nSerialNumber=v7.1_u012345\n";
    struct Case
    {
        const char* name;
        std::string content;
        // How many bytes must be taken as wheel data: the file without its 512-byte block when
        // that holds a version, and the whole file otherwise. This is why the last row expects 512
        // more than the body.
        size_t rawBytes;
        const char* version;
        const char* serial;
        bool frames;
    } cases[] = {
        {"recorded", header(headed) + bodyText, body.size(), "1.1.77", "v7.1_u012345", true},
        {"no serial", header("Version=1.1.8\n") + bodyText, body.size(), "1.1.8", "", true},
        {"raw dump", bodyText, body.size(), "", "", true},
        {"short raw", std::string(100, '\x01'), 100, "", "", false},
        {"header only", header(headed), 0, "1.1.77", "v7.1_u012345", false},
        {"512 without version", header("Creator=x\n") + bodyText, 512 + body.size(), "", "", true},
    };
    for (const Case& c : cases)
    {
        const wxString path = dir.write(wxString(c.name) + ".triggerlog", c.content);
        TriggerLogImg log(path);
        EXPECT_TRUE(log.getError().empty()) << c.name;
        EXPECT_EQ(log.m_rawData.size(), c.rawBytes) << c.name;
        EXPECT_EQ(log.m_version, c.version) << c.name;
        EXPECT_EQ(log.m_serialNumber, c.serial) << c.name;
        EXPECT_EQ(!log.m_frames.empty(), c.frames) << c.name;
        if (*c.version)
        {
            // The time line carries no "=": the creation time is the file's modification time.
            wxString version, created, serial;
            log.getHeaderInfo(version, created, serial);
            EXPECT_EQ(created, wxFileName(path).GetModificationTime().Format("%Y-%m-%d %H:%M:%S")) << c.name;
        }
        // Teeth are compared only where the data begins with the stream itself. In the row without
        // a version, the 512 bytes in front count as data and may spoil the stream's first frame.
        if (c.frames && c.rawBytes == body.size())
        {
            EXPECT_EQ(log.getNthTimeLine(1).size(), wheel.teethMs.size()) << c.name;
        }
    }
    TriggerLogImg missing(dir.file("none.triggerlog"));
    EXPECT_TRUE(missing.m_rawData.empty());
    EXPECT_FALSE(missing.getError().empty());
}

TEST(TriggerLogFile, OversizedFileIsRefusedWithAMessage)
{
    TempDir dir;
    const wxString path = dir.file("huge.triggerlog");
    wxFile file;
    ASSERT_TRUE(file.Create(path));
    // Seeking to the limit and writing one byte gives a file of MAX_FILE_BYTES + 1, the smallest
    // that must be refused, without writing the bytes before it.
    ASSERT_NE(file.Seek(TriggerLogImg::MAX_FILE_BYTES), wxInvalidOffset);
    ASSERT_EQ(file.Write("x", 1), 1u);
    file.Close();
    TriggerLogImg log(path);
    EXPECT_TRUE(log.m_rawData.empty());
    EXPECT_NE(log.getError().find("more than"), wxString::npos) << log.getError();
}
