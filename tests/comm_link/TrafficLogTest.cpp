// The traffic log file and the logging decorator: header lines, write and read rows, gathering of
// received bytes into rows of 16, disabling and re-enabling.
#include "comm/link/BufferedCommFileLogger.h"
#include "comm/link/CommunicationLogger.h"
#include "tests/comm_link/LinkTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/tokenzr.h>

namespace {

// Splits the raw bytes at CR LF and keeps empty lines as empty strings. A last piece without its
// CR LF is not returned; it fails the check below instead, because start then stops short of the
// file size.
std::vector<wxString> linesOf(const wxString& path)
{
    const std::string bytes = TempDir::read(path);
    std::vector<wxString> lines;
    size_t start = 0;
    // For "a\r\n\r\n" start goes 0, 3, 5 and the result is "a" and "".
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(wxString::FromUTF8(bytes.substr(start, end - start)));
    EXPECT_EQ(start, bytes.size()) << "every line ends in CR LF";
    return lines;
}

/// The part of a log line after its timestamp.
wxString body(const wxString& line)
{
    // The cut is by position, and the blank after the 12 characters stays, so expected bodies
    // begin with a space.
    return line.Mid(12);
}

// The expected text comes from the logger's own formatter, so these tests check direction, order
// and row splitting, not the byte layout itself.
wxString row(const Bytes& bytes)
{
    return BufferedCommLoggerBase::formatData(bytes.data(), static_cast<unsigned>(bytes.size()), 16);
}

// Values run on across calls: counting(0, 10) followed by counting(10, 10) holds the same bytes as
// counting(0, 20).
Bytes counting(unsigned from, unsigned count)
{
    Bytes bytes(count);
    for (unsigned i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(from + i);
    return bytes;
}

} // namespace

TEST(BufferedCommFileLogger, FileLayout)
{
    TempDir dir;
    const wxString path = dir.file("comm-20260101_120000.log");
    {
        BufferedCommFileLogger logger(path, false);
        const Bytes abc = {0x41, 0x42, 0x43};
        logger.add(true, abc.data(), 3);
        // A write is not cut at 16: these 20 bytes are expected on one line.
        const Bytes twenty = counting(0x30, 20);
        logger.add(true, twenty.data(), 20);
        const Bytes first = counting(0, 10), second = counting(10, 10);
        // Received bytes gather across calls: 10 and 10 make one row of 16 and one of 4.
        logger.add(false, first.data(), 10);
        EXPECT_EQ(logger.isBufferEmpty(), false);
        logger.add(false, second.data(), 10);
        // A null pointer, a zero length and an empty text must each leave no line; the count of
        // nine below depends on it.
        logger.add(false, nullptr, 4);
        logger.add(true, abc.data(), 0);
        logger.add("");
        logger.add("[INFO] Port open");
        const Bytes five = counting(0x61, 5);
        logger.add(false, five.data(), 5);
        // The five bytes still gathered have to reach the file ahead of the closing line, and the
        // destructor must not add a second one.
        logger.disableLogging();
        EXPECT_TRUE(logger.isBufferEmpty());
        logger.add("after disable");
    }
    const std::vector<wxString> lines = linesOf(path);
    // Two header lines, two writes, two rows of the 20 received bytes, the text, the last five
    // bytes and the closing line.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "-------------------");
    EXPECT_EQ(lines[1], "Logging started on " + wxDateTime::Now().Format("%Y-%m-%d"));
    EXPECT_EQ(body(lines[2]), " [ W ] " + row({0x41, 0x42, 0x43}));
    EXPECT_EQ(body(lines[3]), " [ W ] " + row(counting(0x30, 20)));
    EXPECT_EQ(body(lines[4]), " [ R ] " + row(counting(0, 16)));
    EXPECT_EQ(body(lines[5]), " [ R ] " + row(counting(16, 4)));
    // Rows cut from one run of received bytes carry the same timestamp.
    EXPECT_EQ(lines[4].Left(12), lines[5].Left(12));
    EXPECT_EQ(body(lines[6]), " [INFO] Port open");
    EXPECT_EQ(body(lines[7]), " [ R ] " + row(counting(0x61, 5)));
    EXPECT_EQ(body(lines[8]), " [INFO] Logging disabled ");
    EXPECT_EQ(lines[2][2], ':');
}

TEST(BufferedCommFileLogger, AStateLineEndsTheGatheredRow)
{
    // The bytes of a pulled port stay on the closed connection's side of the log.
    TempDir dir;
    const wxString path = dir.file("replug.log");
    {
        BufferedCommFileLogger logger(path, false);
        // Without the break at the state lines, 9 of the fresh bytes would fill the old 7 up to a
        // row of 16. With it, 11 and 5 make a full row of their own.
        const Bytes old = counting(0x10, 7), fresh = counting(0x51, 11), more = counting(0x70, 5);
        logger.add(false, old.data(), 7);
        logger.add("[INFO] Port closed");
        logger.add("[INFO] Port open");
        logger.add(false, fresh.data(), 11);
        logger.add(false, more.data(), 5);
    }
    const std::vector<wxString> lines = linesOf(path);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(body(lines[2]), " [ R ] " + row(counting(0x10, 7)));
    EXPECT_EQ(body(lines[3]), " [INFO] Port closed");
    EXPECT_EQ(body(lines[4]), " [INFO] Port open");
    Bytes next = counting(0x51, 11);
    const Bytes more = counting(0x70, 5);
    next.insert(next.end(), more.begin(), more.end());
    EXPECT_EQ(body(lines[5]), " [ R ] " + row(next));
    // Nothing disabled the logger here, so this line comes from its destructor.
    EXPECT_EQ(body(lines[6]), " [INFO] Logging disabled ");
}

TEST(BufferedCommFileLogger, ReEnableAppendsOrOverwrites)
{
    TempDir dir;
    const wxString path = dir.file("traffic.log");
    {
        BufferedCommFileLogger logger(path, false);
        logger.add("one");
        logger.disableLogging();
        logger.enableLogging();
        logger.add("two");
    }
    std::vector<wxString> lines = linesOf(path);
    // Each enabling writes its own two header lines and each disabling its closing line, so both
    // sessions take four lines.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "-------------------");
    EXPECT_EQ(body(lines[6]), " two");
    {
        // With true the earlier eight lines are replaced; the header and the closing line remain.
        BufferedCommFileLogger logger(path, true);
    }
    lines = linesOf(path);
    ASSERT_EQ(lines.size(), 3u);

    // wxDateTime takes the day first: this is 5 March 2026, 07:08:09, with every field padded to
    // two digits.
    EXPECT_EQ(BufferedCommFileLogger::makeFileName(wxDateTime(5, wxDateTime::Mar, 2026, 7, 8, 9)),
              "comm-20260305_070809.log");
}

TEST(BufferedCommFileLogger, UnwritableFileLogsNothingAndCrashesNot)
{
    TempDir dir;
    BufferedCommFileLogger logger(dir.file("missing-folder/comm.log"), false);
    // The logger reports itself enabled although the folder was not created, so isEnabled() does
    // not tell whether the file could be opened.
    EXPECT_TRUE(logger.isEnabled());
    const Bytes abc = {1, 2, 3};
    logger.add(true, abc.data(), 3);
    EXPECT_TRUE(logger.isBufferEmpty());
}

TEST(BufferedCommFileLogger, OnATransport)
{
    TempDir dir;
    const wxString path = dir.file("t.log");
    // The test owns the logger and hands the transport a plain pointer, so the logger has to
    // outlive the transport.
    auto logger = std::make_unique<BufferedCommFileLogger>(path, false);
    {
        RecordingTransport transport;
        transport.registerCommLogger(logger.get());
        const Bytes data = {0x10, 0x20};
        transport.log(true, data.data(), 2);
    }
    // The end of the transport alone disables the logger and completes the file, which is read
    // while the logger still exists.
    EXPECT_TRUE(logger->isCommControllerDestroyed());
    EXPECT_FALSE(logger->isEnabled());
    EXPECT_EQ(linesOf(path).size(), 4u);
}

TEST(CommunicationLogger, RecordsReadsAndWrites)
{
    TempDir dir;
    const wxString path = dir.file("decorator.log");
    // The test never deletes inner and uses it only while the decorator lives, since the decorator
    // takes it over.
    auto* inner = new RecordingTransport;
    inner->feed({'O', 'K', 0x0D});
    {
        CommunicationLogger logger(inner, path);
        unsigned char buffer[16];
        EXPECT_EQ(logger.Read(buffer, 16), 3);
        const Bytes request = {'A', 0x01};
        EXPECT_EQ(logger.SendString(request.data(), 2), 2);
        EXPECT_EQ(inner->writes.size(), 1u);
        inner->feed(Bytes(130, 'x'));
        EXPECT_EQ(logger.Read(buffer, 16), 16);
        logger.close();
        EXPECT_EQ(inner->closes, 1);
    }
    const std::vector<wxString> lines = linesOf(path);
    ASSERT_GE(lines.size(), 5u);
    // Printable bytes stand as they are and others as hex in angle brackets, so 0x0D becomes <0D>.
    // An empty line follows each read or write record, which puts the write at index 2.
    EXPECT_EQ(lines[0], "[R] - OK<0D>");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "[W] - A<01>");
    // The 16-byte read made before close() has no record ahead of this line.
    EXPECT_EQ(lines[4], "[CLOSED]");
}

// An earlier traffic log holding bytes that are no UTF-8 is appended to, and its records are written back
// byte for byte with the correct "café" among them: a stray byte left the whole log unopened (nothing more
// was recorded), and a code beyond U+10FFFF was written back as U+FFFD.
TEST(CommunicationLogger, AnEarlierLogWithBytesThatAreNoUtf8IsAppendedToAndKeptByteForByte)
{
    // In turn: a byte UTF-8 never uses, a code just past U+10FFFF, an encoded surrogate, and a
    // lead byte whose continuation is missing because "z" follows it.
    for (const std::string bad : {"\xFF", "\xF4\x90\x80\x80", "\xED\xA0\x80", "\xC3"})
    {
        SCOPED_TRACE(testing::PrintToString(bad));
        TempDir dir;
        const std::string before = "[R] - caf\xC3\xA9\r\n\r\n[W] - a" + bad + "z\r\n\r\n[CLOSED]\r\n";
        const wxString path = dir.write("decorator.log", before);
        auto* inner = new RecordingTransport;
        {
            CommunicationLogger logger(inner, path);
            const Bytes request = {'B'};
            EXPECT_EQ(logger.SendString(request.data(), 1), 1);
            logger.close();
        }
        // The comparison works on raw bytes, as wxString::FromUTF8 would give an empty string for
        // such a line.
        const std::string after = TempDir::read(path);
        EXPECT_EQ(after.substr(0, before.size()), before);
        // The min keeps substr from throwing when the log came out shorter than before, so that
        // case shows as a failed comparison.
        EXPECT_EQ(after.substr(std::min(before.size(), after.size())), "[W] - B\r\n\r\n[CLOSED]\r\n");
    }
}
