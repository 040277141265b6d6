// The card layout: empty sectors, index entries of every inode version, the rules that build the log
// list, lengths, firmware words, the stop-index search against a simulated card, the trigger-frame
// totals of a summary and the firmware mismatch test.
#include "comm/device/sdcard/SDCardFile.h"
#include "common/QuorContext.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/SimTriggerFrameEcu.h"

#include <gtest/gtest.h>

namespace {
using Bytes = std::vector<unsigned char>;

// Builds a 512-byte index sector: the signature in bytes 0 to 3, the version high byte first in 4
// and 5, the inode version in 7 and the entries from byte 8 on. The default 10196 is stored as 27
// D4. The entries must fit in the 504 bytes left, as the copy does not check its end.
Bytes indexSector(unsigned char inode, std::initializer_list<unsigned char> entries, unsigned version = 10196)
{
    Bytes s(512, 0);
    s[0] = 'Q', s[1] = 'U', s[2] = 'O', s[3] = 'R';
    s[4] = static_cast<unsigned char>(version >> 8);
    s[5] = static_cast<unsigned char>(version);
    s[7] = inode;
    std::copy(entries.begin(), entries.end(), s.begin() + 8);
    return s;
}

// Frames the bodies with SimTriggerFrameEcu::wire and joins them in order, so a test can hand
// parseTriggerFrame one buffer with several frames.
Bytes streamOf(const std::vector<Bytes>& bodies)
{
    Bytes out;
    for (const Bytes& body : bodies)
    {
        const Bytes wire = SimTriggerFrameEcu::wire(body);
        out.insert(out.end(), wire.begin(), wire.end());
    }
    return out;
}

// The manifold value goes in four times as large, high byte first: 100 becomes 400, bytes 01 90. A
// length below 48 leaves out all values, since the flags at byte 47 would lie past the end. The
// closing byte comes on top of `length`, so the default body is 61 bytes; it is 32 here and 48 in
// gpsBody.
Bytes realtimeBody(unsigned rpm, unsigned map, unsigned char flags, size_t length = 60)
{
    Bytes body(length, 0);
    if (length >= 48)
    {
        body[4] = static_cast<unsigned char>(map * 4 >> 8), body[5] = static_cast<unsigned char>(map * 4);
        body[14] = static_cast<unsigned char>(rpm >> 8), body[15] = static_cast<unsigned char>(rpm);
        body[47] = flags;
    }
    body.push_back(32);
    return body;
}

Bytes gpsBody(unsigned date, unsigned time, size_t length = 17)
{
    // A body too short for the date and time (a cut frame) stays zeros: its frame is one the reader ignores.
    Bytes body(length < 17 ? 17 : length, 0);
    body[13] = static_cast<unsigned char>(date >> 8), body[14] = static_cast<unsigned char>(date);
    body[15] = static_cast<unsigned char>(time >> 8), body[16] = static_cast<unsigned char>(time);
    // Cuts a short body only after the fixed offsets were written into at least 17 bytes; with a
    // length of 10 both the date and the time are gone again.
    body.resize(length);
    body.push_back(48);
    return body;
}
} // namespace

TEST(SDCardLayout, EmptyAndValidSectors)
{
    const Bytes zeros(512, 0), ones(512, 0xFF);
    Bytes almost(512, 0);
    // The one byte that differs is the last, so a check that stops early would take the sector for
    // empty.
    almost[511] = 1;
    EXPECT_TRUE(SDCardFile::checkSectorIsEmpty(zeros.data(), 512));
    EXPECT_TRUE(SDCardFile::checkSectorIsEmpty(ones.data(), 512));
    EXPECT_FALSE(SDCardFile::checkSectorIsEmpty(almost.data(), 512));
    EXPECT_TRUE(SDCardFile::isDataValid(almost.data(), 512));
    // With a length of zero there is nothing that speaks against emptiness: the sector counts as
    // empty and its data as not valid.
    EXPECT_TRUE(SDCardFile::checkSectorIsEmpty(zeros.data(), 0));
    EXPECT_FALSE(SDCardFile::isDataValid(zeros.data(), 0));
    EXPECT_FALSE(SDCardFile::isDataValid(ones.data(), 512));
}

TEST(SDCardLayout, BlockCrcIsXmodemHighByteFirst)
{
    SimSdCard card;
    card.addBlockLog(3);
    // A block is the 512 data bytes followed by the two CRC bytes, hence the length of 514 below.
    Bytes block = card.block(257);
    EXPECT_TRUE(SDCardFile::isCRCValid(block.data(), 514));
    EXPECT_EQ(getCRC(block.data(), 512), block[512] << 8 | block[513]);
    // One flipped data bit is enough, since a CRC detects any single-bit error.
    block[100] ^= 1;
    EXPECT_FALSE(SDCardFile::isCRCValid(block.data(), 514));
}

TEST(SDCardLayout, IndexEntriesOfEveryInodeVersion)
{
    struct Case
    {
        unsigned char inode;
        Bytes entries;
        std::vector<SDIndexEntry> expected;
    };
    // An entry starts with three bytes, high byte first, whose value is twice the start sector: 00
    // 02 58 is 600, so sector 300, and FF FF FF gives 0x7FFFFF with the low bit dropped. 00 00 01
    // halves to sector 0 and ends the list, even with another entry behind it. Version 2 adds a
    // data type byte; version 3 also a firmware word (04 E0 is 1248) and a serial number (30 39 is
    // 12345). What a version does not carry reads as -1, except the data type, which is 1.
    const std::vector<Case> cases = {
        {1, {0x00, 0x02, 0x00, 0x00, 0x02, 0x58}, {{256, 1, -1, -1}, {300, 1, -1, -1}}},
        {1, {0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x58}, {{256, 1, -1, -1}}}, // 00 00 01 ends
        {1, {0xFF, 0xFF, 0xFF}, {{0x7FFFFF, 1, -1, -1}}},
        {2, {0x00, 0x02, 0x00, 0x02}, {{256, 2, -1, -1}}},
        {3, {0x00, 0x02, 0x00, 0x02, 0x04, 0xE0, 0x30, 0x39}, {{256, 2, 1248, 12345}}},
    };
    for (const Case& c : cases)
    {
        Bytes sector = indexSector(c.inode, {});
        // The entries are copied in afterwards because indexSector takes an initializer list,
        // which cannot be made from the vector in the case.
        std::copy(c.entries.begin(), c.entries.end(), sector.begin() + 8);
        std::vector<SDIndexEntry> got;
        ASSERT_TRUE(SDCardFile::readIndexEntries(sector.data(), c.inode, got));
        ASSERT_EQ(got.size(), c.expected.size()) << int(c.inode);
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].m_start, c.expected[i].m_start);
            EXPECT_EQ(got[i].m_dataType, c.expected[i].m_dataType);
            EXPECT_EQ(got[i].m_fwWord, c.expected[i].m_fwWord);
            EXPECT_EQ(got[i].m_serial, c.expected[i].m_serial);
        }
    }
    std::vector<SDIndexEntry> none;
    // An inode version past 3 is refused through the return value.
    EXPECT_FALSE(SDCardFile::readIndexEntries(indexSector(4, {}).data(), 4, none));

    // A full sector of version 1 holds 168 entries, of version 3 63.
    for (const auto& [inode, size, count] : {std::tuple<int, int, size_t>{1, 3, 168}, {3, 8, 63}})
    {
        Bytes sector = indexSector(static_cast<unsigned char>(inode), {});
        // Gives each entry the start bytes 00 10 00, sector 2048, because a zero start would end
        // the list. From byte 8 there is room for 504 / 3 = 168 or 504 / 8 = 63 entries, and the
        // last one ends exactly at the sector's edge.
        for (int at = 8; at + size <= 512; at += size)
            sector[at + 1] = 0x10;
        std::vector<SDIndexEntry> entries;
        SDCardFile::readIndexEntries(sector.data(), static_cast<unsigned char>(inode), entries);
        EXPECT_EQ(entries.size(), count);
    }
}

TEST(SDCardLayout, HeaderVersionsAndFirmwareWords)
{
    const Bytes sector = indexSector(3, {}, 10187);
    EXPECT_EQ(SDCardFile::getFwVersion(sector.data()), FirmwareVersion(1, 1, 87));
    EXPECT_EQ(SDCardFile::getFWVersionAsInt(sector.data()), 10187);
    int major, minor, patch, fourth;
    // The word is packed in bits, unlike the decimal 10187 of the header: 1248 is 1 << 10 | 1 << 7
    // | 96, which gives 1, 1 and 96 with nothing left for the fourth part.
    SDCardFile::getFWVersion_New(1248, major, minor, patch, fourth);
    EXPECT_EQ(FirmwareVersion(major, minor, patch), FirmwareVersion(1, 1, 96));
    EXPECT_EQ(fourth, 0);
    // -1 has all bits set, so the parts come out at their largest values: three bits give 7, the
    // seven bits of the patch give 127.
    SDCardFile::getFWVersion_New(-1, major, minor, patch, fourth);
    EXPECT_EQ(FirmwareVersion(major, minor, patch), FirmwareVersion(7, 7, 127));
    EXPECT_EQ(fourth, 7);
}

TEST(SDCardLayout, LogLengths)
{
    // Seven whole records of 69 bytes fit in a 512-byte sector, and a record counts as a tenth of
    // a second: 10 sectors are 70 records, so 7 seconds.
    EXPECT_EQ(SDCardFile::CalcLogTimeLength(10, 69), 7u);
    EXPECT_EQ(SDCardFile::CalcLogTimeLength(100, 69), 70u);
    // An index claiming four billion sectors of short records: the length saturates.
    EXPECT_EQ(SDCardFile::CalcLogTimeLength(0xFFFFFFFFu, 2), 0xFFFFFFFFu);
    struct Case
    {
        unsigned sectors, seconds;
    };
    // The seconds are lower than the 7, 70 and 700 of CalcLogTimeLength because a trigger log's
    // length is also divided by a factor slightly above 7/6. 700 / 1.166667 is just under 600 and
    // is cut to 599; an exact 7/6 would give 600.
    for (const Case& c : {Case{10, 5}, Case{100, 59}, Case{1000, 599}})
    {
        std::vector<SDIndexEntry> entries = {{256, 2, 1000, -1}}; // a firmware before 1.1.96
        MMCFilesDescA files;
        SDCardFile::buildFileList(entries, 256 + c.sectors - 1, 69, 69, 0, files);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].m_timeLength, c.seconds) << c.sectors;
        EXPECT_TRUE(files[0].m_isTriggerLog);
    }
    EXPECT_EQ(SDCardFile::CalcLogTimeLength(0x7FFFFF), 0x7FFFFFull * 7 / 10);
}

TEST(SDCardLayout, ListRules)
{
    struct Case
    {
        const char* what;
        std::vector<SDIndexEntry> entries;
        unsigned stop;
        std::vector<std::pair<unsigned, unsigned>> ranges;
        std::vector<unsigned> seconds;
    };
    // A log ends one sector before the next one starts, and the last ends at the stop index. In
    // "start equals end" the first log would run from 256 to 256 and is dropped. A trigger log
    // from 1.1.96 on needs more than nine sectors after its start: a stop at 265 drops it, 266
    // keeps it. A data type other than 1 or 2 is listed with a length of 0.
    const std::vector<Case> cases = {
        {"two logs", {{256, 1, -1, -1}, {300, 1, -1, -1}}, 400, {{256, 299}, {300, 400}}, {30, 70}},
        {"start equals end", {{256, 1, -1, -1}, {257, 1, -1, -1}}, 400, {{257, 400}}, {100}},
        {"1.1.96, nine after start", {{256, 2, 1248, 1}}, 265, {}, {}},
        {"1.1.96, ten after start", {{256, 2, 1248, 1}}, 266, {{256, 266}}, {0}},
        {"unknown word passes 1.1.96", {{256, 2, -1, -1}}, 300, {{256, 300}}, {(44 - 8) * 7 / 10 * 6 / 7}},
        {"other data type", {{256, 5, -1, -1}}, 300, {{256, 300}}, {0}},
    };
    for (const Case& c : cases)
    {
        MMCFilesDescA files;
        SDCardFile::buildFileList(c.entries, c.stop, 69, 69, 0, files);
        ASSERT_EQ(files.size(), c.ranges.size()) << c.what;
        for (size_t i = 0; i < files.size(); ++i)
        {
            EXPECT_EQ(files[i].m_startIdx, c.ranges[i].first) << c.what;
            EXPECT_EQ(files[i].m_endIdx, c.ranges[i].second) << c.what;
            // The stop index is that of the whole card and the same in all files of a list, while
            // m_endIdx belongs to the single log.
            EXPECT_EQ(files[i].m_stopIdx, c.stop) << c.what;
            EXPECT_EQ(files[i].m_spare, -1);
            EXPECT_EQ(files[i].m_readBlockCount, 0u);
            // Trigger logs are left out here; their estimate is compared below with the exact
            // factor.
            if (c.entries[0].m_dataType != 2)
            {
                EXPECT_EQ(files[i].m_timeLength, c.seconds[i]) << c.what;
            }
        }
    }
    // The estimate for a trigger log of a firmware from 1.1.96 on leaves out its nine header sectors.
    MMCFilesDescA files;
    SDCardFile::buildFileList({{256, 2, -1, -1}}, 300, 69, 69, 0, files);
    // Sectors 256 to 300 are 45, less nine is 36, written here as 44 - 8. That makes 25 seconds,
    // and 25 / 1.166667 is 21.4, cut to 21.
    EXPECT_EQ(files[0].m_timeLength,
              static_cast<unsigned>(SDCardFile::CalcLogTimeLength(44 - 8) / 1.1666669845581055));
}

TEST(SDCardLayout, DataSizeByte)
{
    struct Case
    {
        unsigned char byte;
        int dataSize, recordSize;
    };
    // Byte 510 holds the data size. 0 and 255, as in a blank sector, give -2 and the record size
    // falls back to 69. 80 is returned as read, yet the record size falls back as well, while 64
    // and 75 are used as they are.
    for (const Case& c :
         {Case{0, -2, 69}, Case{255, -2, 69}, Case{80, 80, 69}, Case{64, 64, 64}, Case{75, 75, 75}})
    {
        // The other bytes hold 1, which is none of the sizes in the cases, so a read at the wrong
        // offset shows.
        Bytes sector(512, 1);
        sector[510] = c.byte;
        EXPECT_EQ(SDCardFile::dataSizeOf(sector.data()), c.dataSize) << int(c.byte);
        EXPECT_EQ(SDCardFile::recordSizeFor(SDCardFile::dataSizeOf(sector.data())), c.recordSize);
    }
}

TEST(SDCardLayout, StopIndexSearchFindsTheLastWrittenSector)
{
    // Written from 256 up to `last`, empty above, as a card the ECU filled in order.
    for (unsigned last : {256u, 257u, 1000u, 1001u, 1004u, 4352u, 4353u, 70000u, 0x7FFFF0u})
    {
        SDStopIndexSearch search(256);
        int reads = 0;
        while (true)
        {
            ++reads;
            // The caller reads the sector that probe() names and tells feed() whether it was
            // empty; feed() returns true once result() is final.
            if (search.feed(search.probe() > last))
                break;
            // Stops the test if the search never ends.
            ASSERT_LT(reads, 100);
        }
        EXPECT_EQ(search.result(), last);
        EXPECT_LT(reads, 60) << last;
    }
    // On the simulated card the written sectors are found by their bytes.
    SimSdCard card;
    // The log starts at sector 256, so 746 sectors put its last one at 1001.
    card.addBlockLog(1001 - 256 + 1);
    SDStopIndexSearch search(256);
    while (!search.feed(SDCardFile::checkSectorIsEmpty(card.sector(search.probe()).data(), 512)))
    {
    }
    EXPECT_EQ(search.result(), 1001u);
}

TEST(SDCardLayout, NextLogTest)
{
    const unsigned char sequence[] = {5, 5, 6, 7, 0x20, 0x21, 0xFF, 0x00};
    // A byte continues the log if it equals the one before or is one higher, also across the wrap
    // from 0xFF to 0x00. Any other step starts a new log, as from 7 to 0x20, and so does the first
    // byte here, since `previous` is -1.
    const bool next[] = {true, false, false, false, true, false, true, false};
    int previous = -1;
    // The loop never sets `previous`: isNextLog stores the byte there itself, so the calls must
    // follow the order of the sequence.
    for (size_t i = 0; i < sizeof(sequence); ++i)
        EXPECT_EQ(SDCardFile::isNextLog(sequence[i], previous), next[i]) << i;
}

TEST(SDCardLayout, GpsDateAndTime)
{
    // The date packs the day from bit 11, the month from bit 7 and the years since 2000 below:
    // 0x6E0B is 13 << 11 | 12 << 7 | 11. The time is decimal, its last digit tens of seconds:
    // 12345 is 12:34:50.
    EXPECT_EQ(SDCardFile::gpsDateTime(0x6E0B, 12345), "13/12/2011\n12:34:50");
    // The same day in 2010 gives an empty text: a year that early does not count as a valid date.
    EXPECT_EQ(SDCardFile::gpsDateTime(13 << 11 | 12 << 7 | 10, 12345), "");
}

TEST(SDCardLayout, TriggerFrameTotals)
{
    wxVariantHash totals;
    Bytes buffer = streamOf({realtimeBody(3000, 100, 0x80), realtimeBody(5000, 80, 0x40),
                             gpsBody(0x6E0B, 12345), realtimeBody(4000, 120, 0xC0),
                             realtimeBody(9999, 999, 0xC0, 40), // too short to hold a record
                             gpsBody(0x6E0B, 12345, 10), Bytes(300, 1)});
    EXPECT_TRUE(SDCardFile::parseTriggerFrame(buffer.data(), static_cast<unsigned>(buffer.size()), totals));
    // The 40-byte body carries none of its 9999 and 999, so this count is what shows that its
    // frame was skipped.
    EXPECT_EQ(totals["samples"].GetLong(), 3);
    EXPECT_EQ(totals["maxrpm"].GetLong(), 5000);
    EXPECT_EQ(totals["maxmap"].GetLong(), 120);
    // Despite the key's name this is a sum, 3000 + 5000 + 4000; so is avgmap, with 100 + 80 + 120.
    // Sums let later buffers add to the same totals.
    EXPECT_EQ(totals["avgrpm"].GetLong(), 12000);
    EXPECT_EQ(totals["avgmap"].GetLong(), 300);
    // Of the flags 0x80, 0x40 and 0xC0, the two top bits are each set in two records.
    EXPECT_EQ(totals["alson"].GetLong(), 2);
    EXPECT_EQ(totals["launchon"].GetLong(), 2);
    EXPECT_TRUE(totals["hasvalidGPS"].GetBool());
    EXPECT_EQ(totals["gpsdatetime"].GetString(), "13/12/2011\n12:34:50");

    // A later buffer adds its samples and keeps the first GPS time; 0xFF adds nothing.
    Bytes later = streamOf({realtimeBody(1000, 10, 0), gpsBody(1 << 11 | 1 << 7 | 20, 0)});
    SDCardFile::parseTriggerFrame(later.data(), static_cast<unsigned>(later.size()), totals);
    const Bytes ones(512, 0xFF);
    SDCardFile::parseTriggerFrame(ones.data(), 512, totals);
    EXPECT_EQ(totals["samples"].GetLong(), 4);
    EXPECT_EQ(totals["maxrpm"].GetLong(), 5000);
    EXPECT_EQ(totals["gpsdatetime"].GetString(), "13/12/2011\n12:34:50");

    // A GPS frame longer than 252 bytes is no card record; a frame cut by the buffer's end is lost.
    wxVariantHash fresh;
    Bytes longGps = streamOf({gpsBody(0x6E0B, 12345, 260)});
    SDCardFile::parseTriggerFrame(longGps.data(), static_cast<unsigned>(longGps.size()), fresh);
    EXPECT_FALSE(fresh["hasvalidGPS"].GetBool());
    Bytes cut = streamOf({realtimeBody(3000, 100, 0)});
    // The length given is one byte short, so the frame never completes and is not counted.
    SDCardFile::parseTriggerFrame(cut.data(), static_cast<unsigned>(cut.size() - 1), fresh);
    EXPECT_EQ(fresh["samples"].GetLong(), 0);
}

TEST(SDCardLayout, SummaryTexts)
{
    MMCFilesDesc file;
    file.m_dataType = 2;
    file.m_fwWord = 1248;
    file.m_serial = 1234;
    std::unique_ptr<wxVariantHash> summary(SDCardFile::newSummary(file));
    wxVariantHash totals;
    // With no samples the average becomes "--" instead of a division by zero. The last argument is
    // the key under which the count is stored; the second half of the test passes another
    // spelling.
    SDCardFile::finishSummary(*summary, totals, file, 0, "Sample count");
    EXPECT_EQ((*summary)["FW version"].GetString(), "1.1.96 (0)");
    // The serial number is padded with zeros to six digits.
    EXPECT_EQ((*summary)["Serial #"].GetString(), "001234");
    EXPECT_EQ((*summary)["AVG RPM"].GetString(), "--");
    EXPECT_EQ((*summary)["Sample count"].GetLong(), 0);
    EXPECT_EQ((*summary)["GPS DateTime"].GetString(), "not present");

    MMCFilesDesc blocks;
    blocks.m_dataType = 1;
    std::unique_ptr<wxVariantHash> other(SDCardFile::newSummary(blocks));
    SimSdCard card;
    card.addBlockLog(2);
    // Takes the first record of the sector and keeps the running values in the summary itself, so
    // finishSummary gets empty totals below, with the number of records added.
    SDCardFile::addRecordToSummary(card.sector(256).data(), *other);
    SDCardFile::addRecordToSummary(card.sector(257).data(), *other);
    SDCardFile::finishSummary(*other, wxVariantHash(), blocks, 2, "SampleCount");
    const auto records = card.logs()[0].records;
    // A sector holds seven records, so the first one of sector 257 is record 7 of the log.
    const double rpm0 = records[0][14] << 8 | records[0][15], rpm7 = records[7][14] << 8 | records[7][15];
    EXPECT_DOUBLE_EQ((*other)["AVG RPM"].GetDouble(), (rpm0 + rpm7) / 2);
    EXPECT_EQ((*other)["SampleCount"].GetLong(), 2);
    // A description whose firmware word and serial number were not set gets these texts in place
    // of numbers.
    EXPECT_EQ((*other)["FW version"].GetString(), "unknown");
    EXPECT_EQ((*other)["Serial #"].GetString(), "not present");
}

TEST(SDCardLayout, FirmwareMismatchComparesVersionNumbers)
{
    QuorContextHelper::Scope scope;
    FirmwareInfo info;
    QuorContextHelper::setObject("FirmwareInfo", &info);
    const Bytes sector = indexSector(3, {}, 10196);
    struct Case
    {
        const char* version;
        bool mismatch;
    };
    // The sector says 1.1.96 and all four versions differ from it, but 1.1.9 and 1.0.99 are too
    // old to be compared. The order must be numeric: as text, 1.1.9 would come after 1.1.87, and
    // 1.1.100 before it.
    for (const Case& c :
         {Case{"1.1.9", false}, Case{"1.1.87", true}, Case{"1.1.100", true}, Case{"1.0.99", false}})
    {
        info.setFirmwareVersion(c.version);
        wxString text;
        EXPECT_EQ(SDCardFile::firmwareMismatch(sector.data(), text), c.mismatch) << c.version;
        if (c.mismatch)
        {
            // The text names the firmware that wrote the card, not the one set in `info`.
            EXPECT_EQ(text, "1.1.96");
        }
    }
    // `info` lives on this stack frame, so its entry has to leave the context before the test
    // returns.
    QuorContextHelper::removeObject("FirmwareInfo");
}

namespace {
/// The card's shared record as the program starts with it, for one test; what earlier tests of the
/// process left in it (a refresh time, a listing, a serial number) comes back when the test ends.
class FreshStaticInfo
{
public:
    // The initializers save the old values before the body overwrites them.
    FreshStaticInfo()
        : m_listing(SDStaticInfo::m_mmcdescarr), m_dirty(SDStaticInfo::m_dirty),
          m_refreshTime(SDStaticInfo::m_lastRefreshTime), m_state(SDStaticInfo::m_state),
          m_serial(SDStaticInfo::m_ecuserialnum)
    {
        SDStaticInfo::m_mmcdescarr.Clear();
        // The fields are set directly, here and in the destructor, because setDirty(true) also
        // clears the listing and setState can reset the serial number.
        SDStaticInfo::m_dirty = true;
        SDStaticInfo::m_lastRefreshTime = -1;
        SDStaticInfo::m_state = 0;
        SDStaticInfo::m_ecuserialnum = -1;
    }
    // Runs on every way out of the test, also when a failed ASSERT returns early.
    ~FreshStaticInfo()
    {
        SDStaticInfo::m_mmcdescarr = m_listing;
        SDStaticInfo::m_dirty = m_dirty;
        SDStaticInfo::m_lastRefreshTime = m_refreshTime;
        SDStaticInfo::m_state = m_state;
        SDStaticInfo::m_ecuserialnum = m_serial;
    }

private:
    MMCFilesDescA m_listing;
    bool m_dirty;
    int m_refreshTime;
    unsigned char m_state;
    int m_serial;
};
} // namespace

TEST(SDCardLayout, StaticInfo)
{
    // Has to come before the first check: a refresh time left by an earlier test would not read as
    // "unknown".
    FreshStaticInfo fresh;
    EXPECT_EQ(SDStaticInfo::getLastRefreshTimeAsString(), "unknown");
    SDStaticInfo::m_ecuserialnum = 5;
    SDStaticInfo::setState(2);
    // A serial number read in the earlier state is forgotten when the state goes from 0 to 2.
    EXPECT_EQ(SDStaticInfo::m_ecuserialnum, -1);
    SDStaticInfo::m_mmcdescarr.Add(MMCFilesDesc(), 2);
    SDStaticInfo::setDirty(true);
    // Marking the record dirty also drops both listed files, so an outdated listing cannot be
    // served from it.
    EXPECT_TRUE(SDStaticInfo::m_mmcdescarr.empty());
    SDStaticInfo::setLastRefreshTime();
    EXPECT_NE(SDStaticInfo::getLastRefreshTimeAsString(), "unknown");
}
