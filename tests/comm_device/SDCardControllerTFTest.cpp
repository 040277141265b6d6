// The SD-card controller over trigger frames: the real trigger-frame controller, link client, worker and
// serial transport over a pty paced at the line rate, with the simulated ECU serving a simulated card;
// and, for answers the link cannot produce (unknown codes, blocks that pass on a bad CRC), the controller
// fed its answers directly.
#include "comm/device/SDCardControllerTF.h"
#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFramePageStore.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "config/SerialConfig.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/sdcard/SDCardEventRecorder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/SimTriggerFrameEcu.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using Bytes = SimSdCard::Bytes;

// A request the ECU recorded carries its type in the last byte, so the helpers below match on
// back(): this one for card commands, the next for block reads.
constexpr uint8_t SdCommandType = 0xFA;
constexpr uint8_t BlockReadType = 0xF3;

// Fixture with the whole link running. The members hold pointers to each other, so their
// declaration order is also the order in which they may be built and, reversed, torn down.
struct CardLink : ::testing::Test
{
    CardLink()
    {
        // The dirty flag is static and outlives a controller. Left clean by an earlier test, it
        // would let search() answer from the kept list without asking this test's card.
        SDStaticInfo::setDirty(true);
        ecu.setSdCard(&card);
        ecu.setPaced(true, 115200);
        serial.setPortName(pty.slavePath());
        serial.setBaudRate(115200);
        port.open();
        // The client takes the link's queue and the port, and the worker only gets a raw pointer
        // to it, so the client has to exist before registration and outlive the running worker.
        client = std::make_unique<TriggerFrameCommunicationClient>(link.getQueue(), &port);
        worker.registerClient(client.get());
        worker.start(50);
    }
    ~CardLink() override
    {
        // The controller goes first, while the link it points to still exists; then the worker
        // stops, before member destruction frees the client it was given.
        sd.reset();
        worker.stop();
        SDStaticInfo::setDirty(true);
    }

    // Runs the event loop until the recorder holds at least n events of the type, or returns false
    // after ms. The count covers everything since owner.events was last cleared, so waiting for a
    // second event of a type means passing 2, not 1.
    bool waitFor(unsigned type, size_t n = 1, int ms = 20000)
    {
        return runEventLoopUntil([&] { return owner.count(type) >= n; }, ms);
    }
    /// The block numbers of the block reads the ECU received, in order.
    std::vector<unsigned> blockReads() const
    {
        // The block number is three bytes, high byte first, after the leading byte: 0x00 0x11 0x00
        // gives 0x001100 = 4352. The size check keeps other requests out before r[1] to r[3] are
        // read.
        std::vector<unsigned> out;
        for (const Bytes& r : ecu.requests())
            if (r.size() == 5 && r.back() == BlockReadType)
                out.push_back(static_cast<unsigned>(r[1]) << 16 | static_cast<unsigned>(r[2]) << 8 | r[3]);
        return out;
    }
    // Counts the two-byte card commands with this code since the ECU was made. The tests see code
    // 2 for a start of logging, 3 for the stop and 4 for an erase.
    size_t sdCommands(uint8_t code) const
    {
        size_t n = 0;
        for (const Bytes& r : ecu.requests())
            n += r.size() == 2 && r.back() == SdCommandType && r[0] == code;
        return n;
    }
    // The card's own content from first to last, both included, as the expected value of a
    // download; empty if first is above last.
    Bytes sectors(unsigned first, unsigned last) const
    {
        Bytes out;
        for (unsigned s = first; s <= last; ++s)
        {
            const Bytes sector = card.sector(s);
            out.insert(out.end(), sector.begin(), sector.end());
        }
        return out;
    }
    // Searches and returns the list found, or an empty one if no result came; it uses EXPECT
    // because ASSERT cannot return from a function with a value. A finished event left from an
    // earlier search would end the wait at once, so clear owner.events before calling it a second
    // time in a test.
    MMCFilesDescA searchCard()
    {
        sd->search();
        EXPECT_TRUE(waitFor(SDCardEvent::SEARCHING_FINISHED));
        const SDCardEvent* done = owner.last(SDCardEvent::SEARCHING_FINISHED);
        return done ? done->GetFiles() : MMCFilesDescA();
    }

    SimSdCard card;
    SimPty pty;
    // Talks on the master end of the pty, so pty has to be declared before it.
    SimTriggerFrameEcu ecu{pty.masterFd()};
    SerialConfig serial;
    SerialPortHandlerSFile port{&serial};
    VEZADescriptor descriptor;
    TriggerFramePageStore config;
    EventRecorder linkOwner;
    // Takes the addresses of the recorder, descriptor, page store and port, all of which are
    // declared above it and so outlive it.
    TriggerFrameController link{&linkOwner, &descriptor, &config, &port};
    std::unique_ptr<TriggerFrameCommunicationClient> client;
    CommunicationController2 worker{&linkOwner, nullptr, &port};
    SDCardEventRecorder owner;
    // Held by pointer so that the destructor can drop it before it stops the worker.
    std::unique_ptr<SDCardControllerTF> sd = std::make_unique<SDCardControllerTF>(&owner, &link);
};

// One pass through a session with the card: search, two downloads, a summary, a search answered
// from the kept list, and resume. The steps build on each other's events and files, so their order
// matters.
TEST_F(CardLink, SearchesTheCardAtTheCardRateThenDownloadsAndSummarisesEachLog)
{
    const size_t blockLog = card.addBlockLog(10);
    const size_t triggerLog = card.addTriggerLog(60);
    link.enableRealtime();
    // The fixture starts the ECU at 115200, the card rate itself. Starting from 19200 makes the
    // rate change of the search visible, and gives resume() a different rate to return to.
    ecu.setPaced(true, 19200);

    const MMCFilesDescA files = searchCard();
    ASSERT_EQ(owner.last(SDCardEvent::SEARCHING_FINISHED)->GetInt(), 0);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].m_startIdx, card.logs()[blockLog].start);
    EXPECT_EQ(files[1].m_startIdx, card.logs()[triggerLog].start);
    EXPECT_EQ(files[1].m_dataType, 2);
    EXPECT_EQ(files[1].m_stopIdx, card.stopIndex());
    EXPECT_GT(owner.count(SDCardEvent::SEARCHING_PROGRESS), 10u);
    // Card logging went off first, the link to the card rate; realtime polling stays off.
    EXPECT_EQ(sdCommands(3), 1u);
    EXPECT_EQ(ecu.baudRate(), 115200);
    EXPECT_FALSE(link.isRealTimeEnabled());
    EXPECT_FALSE(sd->isBusy());

    sd->download(files[0]);
    ASSERT_TRUE(waitFor(SDCardEvent::DOWNLOADING_FINISHED));
    const SDCardEvent* got = owner.last(SDCardEvent::DOWNLOADING_FINISHED);
    const SimSdCard::Log log = card.logs()[blockLog];
    ASSERT_TRUE(got->GetData());
    EXPECT_EQ(*got->GetData(), sectors(log.start, log.end));
    // Only the data of each block is counted: 10 blocks of 512 bytes make 5120.
    EXPECT_EQ(got->GetInt(), 10 * 512);
    EXPECT_EQ(got->GetDataType(), 1u);
    // Progress: (block - start + 1) * 100 / (end - start), once before each block.
    std::vector<double> progress;
    for (const SDCardEvent* e : owner.events)
        if (e->GetType() == SDCardEvent::DOWNLOADING_PROGRESS)
            progress.push_back(e->GetVariant().GetDouble());
    ASSERT_EQ(progress.size(), 10u);
    EXPECT_NEAR(progress.front(), 100.0 / 9, 0.01);
    EXPECT_NEAR(progress.back(), 1000.0 / 9, 0.01);

    // A second log by the same controller carries a buffer of its own.
    sd->download(files[1]);
    ASSERT_TRUE(waitFor(SDCardEvent::DOWNLOADING_FINISHED, 2));
    const SDCardEvent* second = owner.last(SDCardEvent::DOWNLOADING_FINISHED);
    // The first event is still held by the recorder, so an equal pointer would mean the second
    // download had written over data already handed out.
    EXPECT_NE(second->GetData(), got->GetData());
    // The last log on the card can have an end beyond the point where writing stopped; the
    // download is expected to run to the smaller of the two.
    EXPECT_EQ(*second->GetData(),
              sectors(files[1].m_startIdx, std::min(files[1].m_endIdx, files[1].m_stopIdx)));
    EXPECT_EQ(second->GetDataType(), 2u);

    // Asks for 100 blocks of a log that has 10, on a copy so that files[0] stays as it was found.
    MMCFilesDesc summaryOf = files[0];
    summaryOf.m_readBlockCount = 100;
    const size_t readsBefore = blockReads().size();
    sd->createSummary(summaryOf);
    ASSERT_TRUE(waitFor(SDCardEvent::SUMMARY_FINISHED));
    wxVariantHash summary = *owner.last(SDCardEvent::SUMMARY_FINISHED)->GetSummary();
    // Stride 1: every block from the start is read, the start itself not sampled.
    EXPECT_EQ(blockReads().size() - readsBefore, 10u);
    // Ten blocks read less the unsampled start leave 9 samples. The next check uses find() because
    // operator[] would itself add a missing key.
    EXPECT_EQ(summary["SampleCount"].GetLong(), 9);
    EXPECT_TRUE(summary.find("FW version") != summary.end());

    // The list found is kept: the next search asks the ECU nothing.
    const size_t requests = ecu.requests().size();
    // With the old events gone, the count of 1 below belongs to this search alone. There is no
    // wait on the event loop: the result has to be there after a flush.
    owner.events.clear();
    sd->search();
    owner.flush();
    ASSERT_EQ(owner.count(SDCardEvent::SEARCHING_FINISHED), 1u);
    EXPECT_EQ(owner.last(SDCardEvent::SEARCHING_FINISHED)->GetFiles().size(), 2u);
    EXPECT_FALSE(sd->isBusy());
    EXPECT_EQ(ecu.requests().size(), requests);

    // Resuming takes the link back to its own rate.
    sd->resume();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.baudRate() == 19200; }, 10000));
}

// A card that is empty or whose sector 0 is not accepted still ends the search normally: a
// finished event with a negative result and no files, and the list counts as read.
TEST_F(CardLink, CardContentsEndTheSearchWithTheirResults)
{
    struct Case
    {
        const char* name;
        std::function<void(SimSdCard&)> setUp;
        int result;
    };
    const Case cases[] = {
        {"sector 0 empty", [](SimSdCard&) {}, -1},
        {"inode version 4",
         [](SimSdCard& c) {
             // A valid log is written first and then one byte of sector 0 is changed, so that byte
             // alone is the cause of the refusal.
             c.addBlockLog(3);
             Bytes s = c.sector(0);
             s[7] = 4;
             c.setSector(0, s);
         },
         -2},
        {"no signature",
         [](SimSdCard& c) {
             c.addBlockLog(3);
             Bytes s = c.sector(0);
             s[0] = 'X';
             c.setSector(0, s);
         },
         -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        card.clear();
        c.setUp(card);
        // The case before left the flag clean, and the search would then answer from its empty
        // list without reading the new card.
        SDStaticInfo::setDirty(true);
        owner.events.clear();
        // The ECU's record of requests runs on across the cases; this marks where the reads of
        // this one begin.
        const size_t before = blockReads().size();
        const MMCFilesDescA files = searchCard();
        ASSERT_TRUE(owner.last(SDCardEvent::SEARCHING_FINISHED));
        EXPECT_EQ(owner.last(SDCardEvent::SEARCHING_FINISHED)->GetInt(), c.result);
        EXPECT_TRUE(files.empty());
        // Counted as read: the next search answers from the (empty) list.
        EXPECT_FALSE(SDStaticInfo::m_dirty);
        if (c.result == -1)
        {
            // The first pass ends at once; the stop search probes from 256 + 4096.
            const std::vector<unsigned> all = blockReads();
            const std::vector<unsigned> reads(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
            // Sector 0, at least one probe for the stop and sector 0 again make three reads. The
            // ASSERT also guards the indexing below.
            ASSERT_GE(reads.size(), 3u);
            EXPECT_EQ(reads[0], 0u);
            EXPECT_EQ(reads[1], 4352u);
            EXPECT_EQ(reads.back(), 0u);
        }
    }
}

// Bad blocks are asked for again and leave no trace in the data, but the repeats are limited: a
// block that stays zero fails the download.
TEST_F(CardLink, DownloadAsksAgainForBadBlocksAndGivesUpOnAnEmptyOne)
{
    card.addBlockLog(4);
    const MMCFilesDescA files = searchCard();
    ASSERT_EQ(files.size(), 1u);

    // Wrong CRCs and blocks of zeros are asked again; the fourth zero block in a row is warned of.
    LogCapture log;
    ecu.sdBadCrcs = 2;
    ecu.sdZeroBlocks = 7; // the first two also fail their CRC
    sd->download(files[0]);
    ASSERT_TRUE(waitFor(SDCardEvent::DOWNLOADING_FINISHED));
    // Equal to the card's sectors byte for byte, so none of the rejected answers was added to the
    // buffer.
    EXPECT_EQ(*owner.last(SDCardEvent::DOWNLOADING_FINISHED)->GetData(),
              sectors(files[0].m_startIdx, files[0].m_endIdx));
    EXPECT_EQ(log.count("Too much CRC error for a block"), 2);

    // A block that never holds data ends the download instead of reading for ever.
    ecu.sdZeroBlocks = 1000;
    sd->download(files[0]);
    ASSERT_TRUE(waitFor(SDCardEvent::MSx_FAILED));
    // Still the one from the first download: a download that failed must not report a finish as
    // well.
    EXPECT_EQ(owner.count(SDCardEvent::DOWNLOADING_FINISHED), 1u);
    EXPECT_FALSE(sd->isBusy());
    ecu.sdZeroBlocks = 0;
}

// Both ways of breaking off a download report INTERRUPTED and no finished event; a stop adds its
// own answer after that.
TEST_F(CardLink, AbortAndStopEndADownloadWithoutItsResult)
{
    card.addBlockLog(40);
    const MMCFilesDescA files = searchCard();
    ASSERT_EQ(files.size(), 1u);

    sd->download(files[0]);
    ASSERT_TRUE(waitFor(SDCardEvent::DOWNLOADING_PROGRESS, 3));
    sd->abort();
    ASSERT_TRUE(waitFor(SDCardEvent::INTERRUPTED));

    // A stop during a download: the download is reported abandoned, then the stop's own answer.
    sd->download(files[0]);
    // Progress is counted over both downloads. At least 3 events came from the first, so this wait
    // needs at most 3 from the second and the stop falls early in its 40 blocks.
    ASSERT_TRUE(waitFor(SDCardEvent::DOWNLOADING_PROGRESS, 6));
    sd->stopLog();
    ASSERT_TRUE(waitFor(SDCardEvent::LOGGING_STOPPED));
    EXPECT_EQ(owner.count(SDCardEvent::INTERRUPTED), 2u);
    EXPECT_EQ(owner.count(SDCardEvent::DOWNLOADING_FINISHED), 0u);
    // The search had left the list clean; after the stop it is dirty again, so the next search
    // reads the card anew.
    EXPECT_TRUE(SDStaticInfo::m_dirty);
}

// An erase is checked by reading sector 0 back. While that stays written the erase is sent again,
// up to a limit, and live data is on again after failure and success alike.
TEST_F(CardLink, EraseRepeatsWhileSectorZeroStaysWrittenAndGivesRealtimeBack)
{
    card.addBlockLog(3);
    link.enableRealtime();
    ecu.sdKeepSector0 = true;
    ecu.sdBusyPolls = 2;
    sd->erase();
    ASSERT_TRUE(waitFor(SDCardEvent::ERASE_FAILED));
    std::vector<int> notEmpty;
    for (const SDCardEvent* e : owner.events)
        if (e->GetType() == SDCardEvent::ERASE_NOTEMPTY)
            notEmpty.push_back(e->GetInt());
    // Three repeats are told as 0, 33 and 66, thirds of a hundred rounded down. The first erase
    // and its three repeats make the 4 commands counted below, and with 2 busy polls each, at
    // least 4 * 2 = 8 waiting events.
    EXPECT_EQ(notEmpty, (std::vector<int>{0, 33, 66}));
    EXPECT_GE(owner.count(SDCardEvent::ERASE_WAITING), 8u);
    EXPECT_EQ(sdCommands(4), 4u);
    EXPECT_TRUE(link.isRealTimeEnabled());

    ecu.sdKeepSector0 = false;
    card.addBlockLog(3);
    sd->erase();
    ASSERT_TRUE(waitFor(SDCardEvent::ERASE_SUCCESS));
    // Erased means every byte is 0xFF, not zero.
    EXPECT_TRUE(card.sector(0) == Bytes(512, 0xFF));
    EXPECT_TRUE(link.isRealTimeEnabled());
}

// Takes the card through already running, stopped and started again, then reads the firmware
// version that sector 0 carries, which is why a log is written first.
TEST_F(CardLink, StartStatusAndFirmwareVersionOfTheCard)
{
    card.addBlockLog(3);
    // Already logging: said so, no start sent.
    ecu.setCardLogging(true);
    sd->startLog();
    ASSERT_TRUE(waitFor(SDCardEvent::LOGGING_ALREADYRUNNING));
    EXPECT_EQ(sdCommands(2), 0u);
    EXPECT_TRUE(SDStaticInfo::m_dirty);

    sd->getStatus();
    ASSERT_TRUE(waitFor(SDCardEvent::STATUS_RUNNING));

    sd->stopLog();
    ASSERT_TRUE(waitFor(SDCardEvent::LOGGING_STOPPED));
    EXPECT_FALSE(ecu.cardLogging());

    sd->startLog();
    ASSERT_TRUE(waitFor(SDCardEvent::LOGGING_STARTED));
    // Counted over the whole test, so the 1 also confirms that the first startLog() sent nothing.
    EXPECT_EQ(sdCommands(2), 1u);
    EXPECT_TRUE(ecu.cardLogging());

    sd->getFwVersion();
    ASSERT_TRUE(waitFor(SDCardEvent::FIRMWARE_VERSION));
    EXPECT_EQ(owner.last(SDCardEvent::FIRMWARE_VERSION)->GetString(), "1.1.96");
    EXPECT_EQ(owner.last(SDCardEvent::FIRMWARE_VERSION)->GetInt(),
              SDCardFile::getFWVersionAsInt(card.sector(0).data()));
}

TEST_F(CardLink, ACommandTheEcuRefusesEndsAtOnceWithItsReasonAndTheLiveDataBack)
{
    // A firmware without card logging answers every card command with the unknown-command error (1); a
    // card error (3) on the stop means the card did not stop. Neither may leave the operation waiting for
    // good with the live data switched off, nor pass for a stop that happened.
    struct Case
    {
        const char* name;
        // A pointer to the member function, so that one loop body can run every operation against
        // its refusal.
        void (SDCardControllerTF::*operation)();
        int errorCode;
        unsigned result;
        const char* reason; ///< the start of the reason the result carries; null: none
    };
    const Case cases[] = {
        {"firmware version of the card", &SDCardControllerTF::getFwVersion, 1, SDCardEvent::COMM_FAILED,
         "The ECU does not know the SD-card commands"},
        {"start", &SDCardControllerTF::startLog, 1, SDCardEvent::COMM_FAILED,
         "The ECU does not know the SD-card commands"},
        {"stop", &SDCardControllerTF::stopLog, 1, SDCardEvent::COMM_FAILED,
         "The ECU does not know the SD-card commands"},
        {"erase", &SDCardControllerTF::erase, 1, SDCardEvent::COMM_FAILED,
         "The ECU does not know the SD-card commands"},
        {"status", &SDCardControllerTF::getStatus, 517, SDCardEvent::COMM_FAILED,
         "The ECU refused the SD-card command (error SD_CMD | BAD_SUBTYPE)"},
        {"stop on a card error", &SDCardControllerTF::stopLog, 3, SDCardEvent::STOPLOG_FAILED, nullptr},
    };
    card.addBlockLog(3);
    link.enableRealtime();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Events are not cleared between the cases, and several share COMM_FAILED, so each case
        // waits for one more than it found.
        const size_t results = owner.count(c.result), stops = owner.count(SDCardEvent::LOGGING_STOPPED),
                     statuses = owner.count(SDCardEvent::STATUS_NOTRUNNING);
        // One refusal only: the getStatus() at the end of the loop body has to get a real answer.
        ecu.injectErrorAnswer(SdCommandType, c.errorCode, 1);
        (sd.get()->*c.operation)();
        ASSERT_TRUE(waitFor(c.result, results + 1));
        EXPECT_FALSE(sd->isBusy());
        // Matters most for the two stop cases: a refused stop must not be told as a stop.
        EXPECT_EQ(owner.count(SDCardEvent::LOGGING_STOPPED), stops);
        if (c.reason)
        {
            const wxString reason = owner.last(c.result)->GetVariant().GetString();
            EXPECT_TRUE(reason.StartsWith(c.reason)) << reason;
        }
        // Checked in every round, and needed by the next one, which starts with live data on from
        // the round before.
        EXPECT_TRUE(link.isRealTimeEnabled());
        // The link goes on: the next command is answered as ever.
        sd->getStatus();
        ASSERT_TRUE(waitFor(SDCardEvent::STATUS_NOTRUNNING, statuses + 1));
    }
}

// With no answer at all the erase ends by the link's timeout, which can take longer than the usual
// 20 seconds of waitFor, hence 30.
TEST_F(CardLink, ASilentEcuEndsTheOperationWithATimeout)
{
    card.addBlockLog(3);
    ecu.setSilent(true);
    sd->erase();
    ASSERT_TRUE(waitFor(SDCardEvent::TIMEOUT, 1, 30000));
    EXPECT_FALSE(sd->isBusy());
    // Live data was not enabled in this test, so the end of the operation must leave it off: the
    // earlier state comes back, not simply "on".
    EXPECT_FALSE(link.isRealTimeEnabled());
    // While idle a timeout is not its concern.
    GeneralEvent timeout(0);
    timeout.SetString("TIMEOUT");
    sd->ProcessEvent(timeout);
    owner.flush();
    EXPECT_EQ(owner.count(SDCardEvent::TIMEOUT), 1u);
}

// ------------------------------------------------------------------------------------------------
// Answers fed directly: the link's requests only queue, nothing is sent.

struct FedController : ::testing::Test
{
    FedController() { SDStaticInfo::setDirty(true); }
    ~FedController() override { SDStaticInfo::setDirty(true); }

    // Hands the controller one answer as the link would and flushes, so the recorder is up to date
    // when this returns. An empty block leaves the event without one; otherwise the event shares
    // ownership of a copy, independent of the caller's buffer.
    void answer(int response, int ecuState = 0, const Bytes& block = {})
    {
        TriggerFrameSDCardEvent event(0);
        event.setResponse(response);
        event.setECUState(ecuState);
        if (!block.empty())
            event.setBlock(std::make_shared<std::vector<unsigned char>>(block));
        sd.ProcessEvent(event);
        owner.flush();
    }

    VEZADescriptor descriptor;
    TriggerFramePageStore config;
    EventRecorder linkOwner;
    // Built without a port, and the fixture has no worker, so requests stay in the queue and the
    // test decides what is answered and when.
    TriggerFrameController link{&linkOwner, &descriptor, &config, nullptr};
    SDCardEventRecorder owner;
    SDCardControllerTF sd{&owner, &link};
};

// Unknown answers are counted over the whole search, not in a row. The loop feeds nine, codes 9 to
// 17, each followed by a good status; the search is still busy then, and the -1 is the tenth.
TEST_F(FedController, TheTenthUnknownAnswerOfASearchEndsItAndMarksTheListDirty)
{
    sd.search();
    for (int i = 0; i < 9; ++i)
    {
        answer(9 + i);
        answer(SDCardControllerTF::STATUS, 3); // a good answer between them resets nothing
    }
    EXPECT_TRUE(sd.isBusy());
    EXPECT_EQ(owner.count(SDCardEvent::SEARCHING_FINISHED), 0u);
    answer(-1);
    ASSERT_EQ(owner.count(SDCardEvent::SEARCHING_FINISHED), 1u);
    EXPECT_EQ(owner.last(SDCardEvent::SEARCHING_FINISHED)->GetInt(), -41);
    EXPECT_TRUE(SDStaticInfo::m_dirty);
    EXPECT_FALSE(sd.isBusy());
}

// Blocks with a bad CRC are passed over in a summary rather than asked for again: five answers for
// blocks 256 to 260 end it, although not one of them is good.
TEST_F(FedController, ASummaryWhoseSampledBlocksFailTheirCrcHasNoAverages)
{
    SimSdCard card;
    card.addBlockLog(5);
    MMCFilesDesc file;
    file.m_startIdx = 256;
    file.m_endIdx = 260;
    file.m_stopIdx = 260;
    file.m_dataType = 1;
    file.m_readBlockCount = 100;
    sd.createSummary(file);
    answer(SDCardControllerTF::STATUS, 1);
    for (unsigned s = 256; s <= 260; ++s)
    {
        Bytes block = card.block(s);
        // Byte 513 lies behind the 512 data bytes, so the data stays intact and only the check
        // fails; XOR with 0xFF changes the byte whatever its value.
        block[513] ^= 0xFF;
        answer(SDCardControllerTF::BLOCK_READ, 0, block);
    }
    ASSERT_EQ(owner.count(SDCardEvent::SUMMARY_FINISHED), 1u);
    wxVariantHash summary = *owner.last(SDCardEvent::SUMMARY_FINISHED)->GetSummary();
    // With no sample there is nothing to average over, so the values below are given as "--"
    // instead of a number.
    EXPECT_EQ(summary["SampleCount"].GetLong(), 0);
    for (const char* key : {"AVG RPM", "AVG MAP", "ALS On", "Launch On"})
        EXPECT_EQ(summary[key].GetString(), "--") << key;
}

// What may break into a running operation: an erase is refused during a download, a stop takes
// over from it, and an abort has no effect on an erase.
TEST_F(FedController, ASecondOperationWhileOneRunsIsRefusedAndAbortLeavesErasing)
{
    LogCapture log;
    MMCFilesDesc file;
    file.m_startIdx = 256;
    file.m_endIdx = 260;
    file.m_stopIdx = 260;
    sd.download(file);
    sd.erase();
    EXPECT_EQ(sd.getState(), SDCardControllerTF::DOWNLOAD);
    EXPECT_EQ(log.count("BusyDOWNLOAD"), 1);

    // Unlike the erase, the stop is accepted while the download runs; it abandons the download and
    // ends with one status answer.
    sd.stopLog();
    answer(SDCardControllerTF::STATUS, 1);
    ASSERT_EQ(owner.count(SDCardEvent::LOGGING_STOPPED), 1u);

    sd.erase();
    sd.abort();
    // The state is checked after a further answer too, so an abort that only took effect with the
    // next answer would also show.
    answer(SDCardControllerTF::STATUS, 1);
    EXPECT_EQ(sd.getState(), SDCardControllerTF::ERASE);
    EXPECT_EQ(owner.count(SDCardEvent::INTERRUPTED), 1u); // the download's, from the stop
    // A number that is no state gives an empty text.
    EXPECT_EQ(SDCardControllerTF::stateToString(9), "");
}

} // namespace
