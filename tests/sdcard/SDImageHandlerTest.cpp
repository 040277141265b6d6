// The card image reader on real image files made by the simulated card: the stop index, the log list,
// summaries, downloads with the next-log test, aborts, and damaged or short images.
#include "sdcard/SDImageHandler.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "tests/sdcard/SDCardEventRecorder.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {
// Takes a simulated card through to a checked result: the card is written to a raw file, a reader
// opens that file, and the recorder collects the reader's events for comparison with the card's
// own sectors and logs. Tests flush the recorder after an operation and before they look up its
// last event. The reader is given a pointer to the recorder, so it has to go before the fixture
// does; the tests ensure this by declaring it after the fixture. Every download or summary is
// preceded by a search on the same reader.
struct ImageFixture
{
    TempDir dir;
    SDCardEventRecorder recorder;

    std::unique_ptr<SDImageHandler> open(const SimSdCard& card, unsigned tail = 16)
    {
        const wxString path = dir.file("card.raw");
        EXPECT_TRUE(card.writeImage(path.ToStdString(), tail));
        auto reader = std::make_unique<SDImageHandler>(path);
        reader->setEvtHandler(&recorder);
        return reader;
    }
    std::unique_ptr<SDImageHandler> openBytes(const std::string& bytes)
    {
        auto reader = std::make_unique<SDImageHandler>(dir.write("bytes.raw", bytes));
        reader->setEvtHandler(&recorder);
        return reader;
    }
    // Checks the result code and hands back the list the finishing event carried. GoogleTest's
    // ASSERT macros need a function returning void, hence EXPECT with an explicit test for null;
    // with no finishing event the list comes back empty.
    MMCFilesDescA search(SDImageHandler& reader, int expected = 0)
    {
        reader.searchFiles();
        recorder.flush();
        const SDCardEvent* done = recorder.last(SDCardEvent::SEARCHING_FINISHED);
        EXPECT_NE(done, nullptr);
        if (!done)
            return MMCFilesDescA();
        EXPECT_EQ(done->GetInt(), expected);
        return done->GetFiles();
    }
};
} // namespace

TEST(SDImageHandler, StopIndex)
{
    ImageFixture f;
    struct Case
    {
        unsigned written; // sectors of the data area written from 256 on; 0 none
        unsigned stop;
    };
    // The stop index is the last written sector itself, not the one after it: 745 sectors from 256
    // on end at 256 + 745 - 1 = 1000. Nothing written and one sector written both give 256, so the
    // index alone cannot tell an empty card from a card with one sector.
    for (const Case& c : {Case{0, 256}, Case{1, 256}, Case{2, 257}, Case{745, 1000}, Case{4000, 4255}})
    {
        SimSdCard card;
        if (c.written)
            card.addBlockLog(c.written);
        auto reader = f.open(card, 300);
        EXPECT_EQ(reader->getStopIdx(), c.stop) << c.written;
    }
    // An image of exactly 256 sectors has an empty data area.
    SimSdCard card;
    card.addBlockLog(10);
    const SimSdCard::Bytes bytes = card.image();
    // Cutting at 256 * 512 = 131072 bytes drops the ten written data sectors and keeps just what
    // lies before the data area.
    auto reader = f.openBytes(std::string(bytes.begin(), bytes.begin() + 256 * 512));
    EXPECT_EQ(reader->getStopIdx(), 256u);
    // Sector 300 lies past the end of this image, and such a sector has to count as empty.
    EXPECT_TRUE(reader->CheckSectorIsEmpty(300));
}

TEST(SDImageHandler, ListsTheLogsOfEveryInodeVersion)
{
    for (int inode : {1, 2, 3})
    {
        ImageFixture f;
        SimSdCard card(inode);
        card.addBlockLog(100);
        // The version 1 card gets block logs only, so it lists two logs where the other versions
        // list three.
        if (inode > 1)
            card.addTriggerLog(200);
        card.addBlockLog(50);
        auto reader = f.open(card);
        const MMCFilesDescA files = f.search(*reader);
        ASSERT_EQ(files.size(), card.logs().size()) << inode;
        for (size_t i = 0; i < files.size(); ++i)
        {
            const SimSdCard::Log log = card.logs()[i];
            EXPECT_EQ(files[i].m_startIdx, log.start);
            EXPECT_EQ(files[i].m_endIdx, log.end);
            EXPECT_EQ(files[i].m_stopIdx, card.stopIndex());
            // Version 1 is expected to report type 1 for each log, whatever the simulated log
            // says. Record size 69 goes with type 1 and 0 with the other type. Firmware word and
            // serial are known from version 3 alone, cut to their low 16 bits; -1 stands for not
            // known.
            EXPECT_EQ(files[i].m_dataType, inode == 1 ? 1 : log.dataType);
            EXPECT_EQ(files[i].m_dataSize, files[i].m_dataType == 1 ? 69 : 0);
            EXPECT_EQ(files[i].m_fwWord, inode == 3 ? log.fwWord & 0xFFFF : -1);
            EXPECT_EQ(files[i].m_serial, inode == 3 ? log.serial & 0xFFFF : -1);
        }
        EXPECT_EQ(files[0].m_timeLength, SDCardFile::CalcLogTimeLength(100, 69));
        EXPECT_EQ(f.recorder.count(SDCardEvent::SEARCHING_PROGRESS), 0u);
        // The search also fills this static list, which outlives the reader. The passes find 2, 3
        // and 3 logs, so a list that was appended to instead of replaced would hold 5 at the
        // second pass.
        EXPECT_EQ(SDStaticInfo::m_mmcdescarr.size(), files.size());
    }
}

TEST(SDImageHandler, DamagedAndForeignImages)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int result;
    };
    SimSdCard card;
    card.addBlockLog(20);
    const SimSdCard::Bytes good = card.image();
    std::string foreign(good.begin(), good.end());
    // A changed first byte makes the card foreign, result -2; the other failures in the table give
    // -1.
    foreign[0] = 'X';
    std::string badInode(good.begin(), good.end());
    badInode[7] = 9;
    std::string noEntries(good.begin(), good.end());
    // Bytes 0 to 7 stay, so the signature and the inode version still pass and the search fails
    // for want of entries.
    std::fill(noEntries.begin() + 8, noEntries.begin() + 512, '\0');
    const std::vector<Case> cases = {
        {"empty file", "", -1},          {"half a sector", std::string(good.begin(), good.begin() + 300), -1},
        {"not a log card", foreign, -2}, {"unknown inode version", badInode, -1},
        {"no entries", noEntries, -1},   {"odd length", std::string(good.begin(), good.end() - 7), 0},
    };
    for (const Case& c : cases)
    {
        ImageFixture f;
        auto reader = f.openBytes(c.bytes);
        f.search(*reader, c.result);
        // A failed search must also finish with exactly one event, or whoever waits for the end
        // would wait on or be told twice.
        EXPECT_EQ(f.recorder.count(SDCardEvent::SEARCHING_FINISHED), 1u) << c.what;
    }
    ImageFixture f;
    SDImageHandler missing(f.dir.file("no-such.raw"));
    missing.setEvtHandler(&f.recorder);
    EXPECT_EQ(missing.getFileSize(), -1);
    f.search(missing, -1);
}

TEST(SDImageHandler, DownloadKeepsWholeSectorsAndStartsAfreshAtAnotherLog)
{
    ImageFixture f;
    SimSdCard card;
    card.addBlockLog(6, 69, 5);
    // Sequence bytes 5, 5, 6, 7, 0x20, 0x21: the last two sectors are another log.
    const unsigned seq[] = {5, 5, 6, 7, 0x20, 0x21};
    for (unsigned i = 0; i < 6; ++i)
    {
        // Only byte 0 is replaced; the rest of the sector stays as the card generated it.
        SimSdCard::Bytes sector = card.sector(256 + i);
        sector[0] = static_cast<uint8_t>(seq[i]);
        card.setSector(256 + i, sector);
    }
    auto reader = f.open(card);
    const MMCFilesDescA files = f.search(*reader);
    // The index still describes one log; the jump from 7 to 0x20 is noticed by the download, not
    // by the search.
    ASSERT_EQ(files.size(), 1u);
    reader->downloadSDFile(files[0]);
    f.recorder.flush();
    const SDCardEvent* done = f.recorder.last(SDCardEvent::DOWNLOADING_FINISHED);
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(done->GetData());
    // What was gathered before the jump is thrown away, leaving sectors 260 and 261, 1024 bytes
    // with their sequence bytes included. Progress still counts all six sectors read.
    EXPECT_EQ(done->GetInt(), 2 * 512);
    EXPECT_EQ(done->GetDataType(), 1u);
    const SimSdCard::Bytes s4 = card.sector(260), s5 = card.sector(261);
    SimSdCard::Bytes expected(s4);
    expected.insert(expected.end(), s5.begin(), s5.end());
    EXPECT_EQ(*done->GetData(), expected);
    EXPECT_EQ(f.recorder.count(SDCardEvent::DOWNLOADING_PROGRESS), 6u);
}

TEST(SDImageHandler, TriggerLogsSkipTheNextLogTestAndEmptyLookingSectors)
{
    ImageFixture f;
    SimSdCard card;
    card.addTriggerLog(100);
    const SimSdCard::Log log = card.logs()[0];
    // A sector whose first 496 bytes are 0xFF is left out, however its last bytes look.
    SimSdCard::Bytes holed(512, 0xFF);
    std::fill(holed.begin() + 496, holed.end(), 0x11);
    card.setSector(log.start + 3, holed);
    auto reader = f.open(card);
    const MMCFilesDescA files = f.search(*reader);
    ASSERT_EQ(files.size(), 1u);
    reader->downloadSDFile(files[0]);
    f.recorder.flush();
    const SDCardEvent* done = f.recorder.last(SDCardEvent::DOWNLOADING_FINISHED);
    ASSERT_NE(done, nullptr);
    SimSdCard::Bytes expected;
    // The end index is inclusive. Comparing everything but the holed sector also shows that the
    // download never started afresh within the log, since that would lose the leading sectors.
    for (unsigned s = log.start; s <= log.end; ++s)
        if (s != log.start + 3)
        {
            const SimSdCard::Bytes one = card.sector(s);
            expected.insert(expected.end(), one.begin(), one.end());
        }
    EXPECT_EQ(*done->GetData(), expected);
    EXPECT_EQ(done->GetDataType(), 2u);
}

TEST(SDImageHandler, SummaryOfBothDataTypes)
{
    ImageFixture f;
    SimSdCard card;
    card.addBlockLog(10);
    card.addTriggerLog(300);
    auto reader = f.open(card);
    MMCFilesDescA files = f.search(*reader);
    ASSERT_EQ(files.size(), 2u);

    files[0].m_readBlockCount = 100; // more than the log has: every sector but the last
    reader->Abort();                 // a summary runs to its end
    reader->createSDSummary(files[0]);
    f.recorder.flush();
    const SDCardEvent* done = f.recorder.last(SDCardEvent::SUMMARY_FINISHED);
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(done->GetSummary());
    wxVariantHash summary(*done->GetSummary());
    // One sample is taken per sector: of the sectors 256 to 265 the last is left out, which gives
    // 9, and the requested 100 is cut down to that.
    EXPECT_EQ(summary["Sample count"].GetLong(), 9);
    EXPECT_EQ(f.recorder.count(SDCardEvent::SUMMARY_PROGRESS), 9u);
    long maxRpm = 0;
    for (unsigned s = 0; s < 9; ++s)
    {
        const SimSdCard::Bytes sector = card.sector(256 + s);
        // The speed is stored high byte first, so bytes 0x0B and 0xB8 would read as 3000. The loop
        // covers the same nine sectors as the summary; including the tenth could raise the
        // expected maximum.
        maxRpm = std::max<long>(maxRpm, sector[14] << 8 | sector[15]);
    }
    EXPECT_EQ(summary["Max RPM"].GetLong(), maxRpm);
    EXPECT_EQ(summary["GPS DateTime"].GetString(), "not present");

    files[1].m_readBlockCount = 1000;
    reader->createSDSummary(files[1]);
    f.recorder.flush();
    wxVariantHash tf(*f.recorder.last(SDCardEvent::SUMMARY_FINISHED)->GetSummary());
    EXPECT_GT(tf["Sample count"].GetLong(), 250);
    EXPECT_EQ(tf["GPS DateTime"].GetString(), "13/12/2011\n12:34:50");
    EXPECT_EQ(tf["FW version"].GetString(), "1.1.96 (0)");
    EXPECT_EQ(tf["Serial #"].GetString(), "012345");
}

TEST(SDImageHandler, AbortDuringADownloadInterrupts)
{
    ImageFixture f;
    SimSdCard card;
    card.addBlockLog(50);
    auto reader = f.open(card);
    const MMCFilesDescA files = f.search(*reader);
    int progress = 0;
    SDImageHandler* raw = reader.get();
    f.recorder.Bind(wxEVT_SDCARD, [&](SDCardEvent& event) {
        // The abort comes from inside the handling of the fifth progress event, with most of the
        // 50 sectors still unread. A count that stays at 5 shows that no further sector was
        // reported.
        if (event.GetType() == SDCardEvent::DOWNLOADING_PROGRESS && ++progress == 5)
            raw->Abort();
        // Skip lets wxWidgets go on to the other handlers; without it the event would end here.
        event.Skip();
    });
    reader->downloadSDFile(files[0]);
    f.recorder.flush();
    EXPECT_EQ(f.recorder.count(SDCardEvent::INTERRUPTED), 1u);
    EXPECT_EQ(f.recorder.count(SDCardEvent::DOWNLOADING_FINISHED), 0u);
    EXPECT_EQ(progress, 5);
}

TEST(SDImageHandler, ADamagedIndexAllocatesNoMoreThanTheImageHolds)
{
    ImageFixture f;
    SimSdCard card;
    card.addBlockLog(10);
    auto reader = f.open(card);
    MMCFilesDesc file;
    file.m_startIdx = 256;
    // The end index claims 0x7FFFFF - 256 + 1 = 8388352 sectors, nearly 4 GiB, while the card
    // holds ten. The descriptor is made by hand, and the list the search returns is not used.
    file.m_endIdx = 0x7FFFFF;
    file.m_dataType = 1;
    f.search(*reader);
    reader->downloadSDFile(file);
    f.recorder.flush();
    const SDCardEvent* done = f.recorder.last(SDCardEvent::DOWNLOADING_FINISHED);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->GetInt(), 10 * 512);
    // Checks the memory reserved and not just the size: 5120 bytes of data may take a buffer of at
    // most 10240, which leaves room for growth but not for a reservation by the claimed length.
    EXPECT_LE(done->GetData()->capacity(), 20u * 512u);
}
