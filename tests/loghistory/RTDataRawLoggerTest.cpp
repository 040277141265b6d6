// The raw record logger's block file read back byte by byte: header block, whole records per block,
// the GPS fix in the block tail with its record mark, and what does not fit refused; a logger on a
// worker's thread leaves nothing of the window library's behind.
#include "loghistory/RTDataRawLogger.h"
#include "common/ProcessBase.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {
std::string record(int n, int size = 56)
{
    return std::string(size, static_cast<char>('A' + n));
}

std::string block(const std::string& file, int n)
{
    return file.substr(static_cast<size_t>(n) * 512, 512);
}
} // namespace

TEST(RTDataRawLoggerTest, HeaderBlockInInsertionOrder)
{
    TempDir dir;
    FirmwareInfo info;
    info.setFirmwareVersion("1.2.23");
    info.setSerialNumber("v1_2");
    info.setCompilationTime("Jan 1");
    info.setSignature("sig");
    RawGPSData gps(20);
    RTDataRawLogger logger(&info, &gps);
    logger.SetFile(dir.file("raw.bin"));
    logger.SetBlockSize(512);
    logger.AddHeaderItem("Zeta", "1");
    logger.AddHeaderItem("Alpha", "2");
    logger.AddHeaderItem("Zeta", "3");
    logger.SetGPSInBlocks(true);
    ASSERT_TRUE(logger.WriteHeader());
    ASSERT_TRUE(logger.Close());
    const std::string file = TempDir::read(dir.file("raw.bin"));
    ASSERT_EQ(file.size(), 512u);
    const std::string text =
        "# Quor Log Header, 512 byte\nZeta=3\nAlpha=2\nVersion=1.2.23\nCompilationTime=Jan 1\n"
        "SerialNumber=v1_2\nSignature=sig\nGPSDataLength=20\n";
    EXPECT_EQ(file.substr(0, text.size()), text);
    EXPECT_EQ(file.find_first_not_of('\0', text.size()), 511u);
    EXPECT_EQ(file[511], '\n');
}

TEST(RTDataRawLoggerTest, RecordsFillWholeBlocks)
{
    struct Case
    {
        const char* name;
        bool gps;
        int gpsLength;
        int records;
        int perBlock;
        int gpsOffset;
    } cases[] = {
        {"nine records per block", false, 20, 10, 9, -1},
        {"eight with a 20-byte fix after them", true, 20, 10, 8, 448},
        {"short fix fits after nine", true, 8, 10, 9, 504},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RawGPSData gps(c.gpsLength);
        RTDataRawLogger logger(nullptr, &gps);
        logger.SetFile(dir.file("raw.bin"));
        logger.SetBlockSize(512);
        logger.SetLog(true);
        logger.SetGPSInBlocks(c.gps);
        EXPECT_EQ(logger.getRecordCountInBlock(), c.perBlock);
        ASSERT_TRUE(logger.WriteHeader());
        std::vector<unsigned char> fix(c.gpsLength);
        for (int i = 0; i < c.gpsLength; ++i)
            fix[i] = static_cast<unsigned char>(0xC0 + i);
        for (int n = 0; n < c.records; ++n)
        {
            ASSERT_TRUE(logger.Write(record(n).data()));
            if (n == 2)
            {
                logger.captureEcuBlock();
                gps.set(fix.data());
            }
        }
        EXPECT_EQ(gps.getRecordMark(), RawGPSData::NO_RECORD) << "a flushed block clears the mark";
        ASSERT_TRUE(logger.Close());
        const std::string file = TempDir::read(dir.file("raw.bin"));
        ASSERT_EQ(file.size(), 3u * 512);
        const std::string first = block(file, 1);
        for (int n = 0; n < c.perBlock; ++n)
            EXPECT_EQ(first.substr(n * 56, 56), record(n)) << n;
        const std::string second = block(file, 2);
        const int left = c.records - c.perBlock;
        for (int n = 0; n < left; ++n)
            EXPECT_EQ(second.substr(n * 56, 56), record(c.perBlock + n));
        EXPECT_EQ(second.substr(left * 56, 511 - left * 56), std::string(511 - left * 56, '\0'))
            << "Close writes no fix";
        if (c.gpsOffset + c.gpsLength < 512)
        {
            EXPECT_EQ(first[511], '\n');
        }
        EXPECT_EQ(second[511], '\n');
        if (c.gpsOffset < 0)
            continue;
        std::vector<unsigned char> expected = fix;
        if (c.gpsLength > RawGPSData::MARK_BYTE)
            expected[RawGPSData::MARK_BYTE] = 3; // captured after the third record of the block
        EXPECT_EQ(first.substr(c.gpsOffset, c.gpsLength), std::string(expected.begin(), expected.end()));
    }
}

TEST(RTDataRawLoggerTest, WhatDoesNotFitIsRefused)
{
    TempDir dir;
    RawGPSData gps(20);
    {
        RTDataRawLogger logger(nullptr, &gps);
        logger.SetFile(dir.file("none.bin"));
        logger.SetBlockSize(512);
        EXPECT_FALSE(logger.Write(record(0).data())) << "no file yet";
        logger.AddHeaderItem("Long", wxString('x', 500));
        EXPECT_FALSE(logger.WriteHeader());
        EXPECT_FALSE(wxFileExists(dir.file("none.bin")));
    }
    {
        RTDataRawLogger logger(nullptr, &gps);
        logger.SetFile(dir.file("raw.bin"));
        logger.SetBlockSize(512);
        ASSERT_TRUE(logger.WriteHeader());
        EXPECT_FALSE(logger.Write(record(0, 57).data(), 57));
        EXPECT_TRUE(logger.Write(record(1, 20).data(), 20));
        ASSERT_TRUE(logger.Close());
        const std::string file = TempDir::read(dir.file("raw.bin"));
        ASSERT_EQ(file.size(), 1024u);
        EXPECT_EQ(block(file, 1).substr(0, 21), record(1, 20) + '\0');
    }
    {
        // A fix larger than the block leaves room for no record at all.
        RawGPSData huge(600);
        RTDataRawLogger logger(nullptr, &huge);
        logger.SetFile(dir.file("gps.bin"));
        logger.SetBlockSize(512);
        logger.SetGPSInBlocks(true);
        EXPECT_EQ(logger.getRecordCountInBlock(), 0);
        ASSERT_TRUE(logger.WriteHeader());
        EXPECT_FALSE(logger.Write(record(0).data()));
    }
    {
        RTDataRawLogger logger(nullptr, &gps);
        logger.SetFile("/dev/full");
        logger.SetBlockSize(512);
        EXPECT_FALSE(logger.WriteHeader());
    }
}

namespace {
/// A recording's steps as the logging worker takes them: the header block written and the file closed
/// on the worker's own thread, then the job ends.
class RawLogOnAWorker : public ProcessBase
{
public:
    explicit RawLogOnAWorker(const wxString& path) : m_path(path) {}
    ~RawLogOnAWorker() override { stopForDestruction(); }
    bool process() override
    {
        RawGPSData gps(20);
        RTDataRawLogger logger(nullptr, &gps);
        logger.SetFile(m_path);
        logger.SetBlockSize(512);
        logger.AddHeaderItem("Run", "1");
        written = logger.WriteHeader() && logger.Close();
        return false;
    }
    std::atomic<bool> written{false};

private:
    wxString m_path;
};
} // namespace

// The window library keeps about 1.5 KB of log state for each thread that silences its log, and frees it
// only for threads it made itself: the logger silenced it on the recording's worker, so every recording
// left that much behind for good.
TEST(RTDataRawLoggerTest, AWorkerThatWritesALogLeavesNothingBehind)
{
    TempDir dir;
    const wxString path = dir.file("raw.bin");
    auto runWorkers = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            RawLogOnAWorker job(path);
            job.start(50);
            for (int wait = 0; wait < 20000 && !job.hasEnded(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(job.hasEnded());
            ASSERT_TRUE(job.written) << "run " << i;
            ASSERT_EQ(TempDir::read(path).size(), 512u) << "run " << i;
        }
    };
    // The first runs make what lives as long as the program (the library's own tables).
    runWorkers(20);
    const size_t before = mallinfo2().uordblks;
    runWorkers(200);
    const size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes over 200 workers";
}
