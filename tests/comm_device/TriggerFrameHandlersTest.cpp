// The trigger-frame handlers on the GUI side: memory reads matched by address, lost writes reported,
// realtime packets, firmware details, page synchronisation, the command translator, SD-card answers and
// the controller's routing, baud changes and SRAM section timer.
#include "comm/device/tframe/FirmwareInfoHandler.h"
#include "comm/device/tframe/QuorCommandTranslator.h"
#include "comm/device/tframe/RealtimeHandler.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameFirmwareInfoFetcher.h"
#include "comm/device/tframe/TriggerFrameMemoryHandler.h"
#include "comm/device/tframe/TriggerFramePageStore.h"
#include "comm/device/tframe/TriggerFrameSDCardHandler.h"
#include "comm/device/tframe/TriggerFrameSyncer.h"
#include "comm/link/MulticastManager.h"
#include "comm/packets/VEZAPacketFactory.h"
#include "common/Math.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/comm_link/LinkTestSupport.h"

#include "comm/device/DeviceLinkConstants.h"

#include <gtest/gtest.h>

namespace {
/// Everything the queue would send, in order, without a link.
std::vector<Body> drain(TriggerFrameCommunicationController& queue)
{
    std::vector<Body> sent;
    TriggerFrameExPtr frame;
    while (queue.poll(frame))
    {
        sent.push_back(bodyOf(*frame));
        queue.timeout();
    }
    return sent;
}

Body pageAnswer(int ecuId, int size, int fill)
{
    Body body;
    for (int i = 0; i < size; ++i)
        body.push_back((fill + i) & 0xFF);
    body.push_back(0xFF);
    body.push_back(ecuId);
    body.push_back(0x74);
    return body;
}

/// The ECU's answer to the EEPROM read of block 12: its bytes from byte 192, then that byte address.
Body eepromAnswer(int fill)
{
    Body body(64, fill);
    body.push_back(0x00);
    body.push_back(0xC0);
    body.push_back(0x75);
    return body;
}

struct MemoryFixture : ::testing::Test
{
    MemoryFixture()
    {
        describeEcu(descriptor, true);
        handler.setVezaPacketFactory(&vezaFactory);
        handler.setTriggerFrameFactory(&tfFactory);
        queue.setEventHandler(nullptr);
    }

    VEZADescriptor descriptor;
    EventRecorder owner;
    TriggerFrameCommunicationController queue{nullptr};
    TriggerFrameMemoryHandler handler{&owner, &queue, &descriptor};
    VEZAPacketFactory vezaFactory{&descriptor};
    TriggerFrameCommandFactory tfFactory{&descriptor};
};
} // namespace

TEST_F(MemoryFixture, ReadAllPostsOneStartAndOneStopMarkerAndEveryPageInOrder)
{
    handler.setSyncing(true);
    handler.request(std::make_unique<ReadAllPageCommand>());
    EXPECT_EQ(drain(queue), std::vector<Body>({{0xFF, 5, 0xF4}, {0xFF, 6, 0xF4}, {12, 0xF5}}));
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(5, 8, 0x10)));
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(6, 8, 0x20)));
    handler.onReceiveTriggerFrame(frameOf(eepromAnswer(0x33)));
    EXPECT_EQ(owner.packetTypes(), std::vector<int>({146, 5, 5, 13, 5, 146}));
    const auto syncing = owner.ofType(wxEVT_TRIGGER_FRAME_SYNCING);
    ASSERT_EQ(syncing.size(), 3u);
    EXPECT_EQ(syncing[0].value, 1);
    EXPECT_EQ(syncing[1].value, 2);
    EXPECT_EQ(syncing[2].value, 30);
    EXPECT_EQ(handler.pendingReadCount(), 0u);
}

TEST_F(MemoryFixture, AWriteOfPageThirtyIsReadBackWithoutTheMarkersOfAReadOfPages)
{
    // A writer that reads all pages after its writes waits for that read's stop marker: the read back of
    // the written page must not post one before the read of all pages has even begun.
    handler.request(std::make_unique<WritePageCommand>(30, 5, 0x77));
    handler.request(std::make_unique<ReadAllPageCommand>());
    EXPECT_EQ(drain(queue),
              std::vector<Body>(
                  {{0x77, 0x00, 0xC5, 0xF9}, {12, 0xF5}, {0xFF, 5, 0xF4}, {0xFF, 6, 0xF4}, {12, 0xF5}}));
    handler.onReceiveTriggerFrame(frameOf(eepromAnswer(0x77)));
    EXPECT_EQ(owner.packetTypes(), std::vector<int>({1, 5}));
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(5, 8, 0x10)));
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(6, 8, 0x20)));
    handler.onReceiveTriggerFrame(frameOf(eepromAnswer(0x33)));
    EXPECT_EQ(owner.packetTypes(), std::vector<int>({1, 5, 146, 5, 5, 13, 5, 146}));
    EXPECT_EQ(handler.pendingReadCount(), 0u);
}

TEST_F(MemoryFixture, AnAnswerAfterALostPageIsNotTakenForIt)
{
    handler.request(std::make_unique<ReadAllPageCommand>());
    // The ECU refused page 1 with an error answer; the next answer is page 2's and is used as such.
    handler.onRequestDropped(frameOf({0xFF, 5, 0xF4}));
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(6, 8, 0x20)));
    const auto inputs = owner.ofType(wxEVT_INPUT);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[1].packetType, 13);
    EXPECT_EQ(inputs[1].payload[0], 0x20);
    // Page 1 was asked for again, after the pages already queued.
    const std::vector<Body> sent = drain(queue);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent.back(), Body({0xFF, 5, 0xF4}));
    handler.onReceiveTriggerFrame(frameOf(eepromAnswer(1)));
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(5, 8, 0x10)));
    EXPECT_EQ(owner.packetTypes().back(), 146);
    EXPECT_EQ(handler.pendingReadCount(), 0u);

    // Without the report, an answer for a later page still skips the one that never came.
    owner.take();
    handler.request(std::make_unique<ReadAllPageCommand>());
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(6, 8, 0x20)));
    EXPECT_EQ(owner.packetTypes(), std::vector<int>({146, 13}));
}

// An answer that comes late, to a request sent before (one the ECU took twice, or one of a read of the
// pages that a newer read replaced), is not taken for a page asked after it: neither by the link's worker,
// which holds one request in flight, nor by the reads that wait.
TEST_F(MemoryFixture, ALateAnswerToARequestFromBeforeIsNotTakenForAPageAskedAfter)
{
    // The worker: page 2 (SRAM page 6) in flight, the ECU's second answer to page 1 (SRAM page 5) comes.
    SynchronousHandler worker;
    worker.add(TriggerFrameRequest(frameOf({0xFF, 6, 0xF4})));
    TriggerFrameExPtr sent;
    ASSERT_TRUE(worker.poll(sent, 0));
    EXPECT_FALSE(worker.onReceiveTriggerFrame(frameOf(pageAnswer(5, 8, 0x10))));
    EXPECT_TRUE(worker.onReceiveTriggerFrame(frameOf(pageAnswer(6, 8, 0x20))));
    EXPECT_EQ(worker.lastAnswered(), sent);

    // The reads: a read of all pages replaced by another while the worker has its first request on the
    // line. Its requests still queued are not sent, the answer to the one sent is dropped, and the new read
    // takes the answers to its own requests, all of them.
    handler.setSyncing(true);
    handler.request(std::make_unique<ReadAllPageCommand>());
    TriggerFrameExPtr first;
    ASSERT_TRUE(queue.poll(first));
    handler.request(std::make_unique<ReadAllPageCommand>());
    const TriggerFrameExPtr late = frameOf(pageAnswer(5, 8, 0x10));
    queue.onReceiveTriggerFrame(late);
    handler.onReceiveTriggerFrame(late, first);
    EXPECT_TRUE(owner.ofType(wxEVT_TRIGGER_FRAME_SYNCING).empty()) << "the late answer was taken for a page";
    EXPECT_EQ(drain(queue), std::vector<Body>({{0xFF, 5, 0xF4}, {0xFF, 6, 0xF4}, {12, 0xF5}}));
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(5, 8, 0x11)));
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(6, 8, 0x21)));
    handler.onReceiveTriggerFrame(frameOf(eepromAnswer(0x33)));
    EXPECT_EQ(owner.ofType(wxEVT_TRIGGER_FRAME_SYNCING).size(), 3u);
    EXPECT_EQ(handler.pendingReadCount(), 0u);
    for (const auto& input : owner.ofType(wxEVT_INPUT))
        EXPECT_TRUE(input.payload.empty() || input.payload[0] != 0x10) << "page 1 shows the late answer";
}

TEST_F(MemoryFixture, APageRefusedTwiceEndsTheReadWithItsReport)
{
    handler.request(std::make_unique<ReadAllPageCommand>());
    handler.onRequestDropped(frameOf({0xFF, 5, 0xF4}));
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(6, 8, 0x20)));
    handler.onReceiveTriggerFrame(frameOf(eepromAnswer(1)));
    EXPECT_EQ(handler.pendingReadCount(), 1u);
    handler.onRequestDropped(frameOf({0xFF, 5, 0xF4}));
    EXPECT_EQ(handler.pendingReadCount(), 0u);
    const auto events = owner.ofType(wxEVT_GENERAL);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, TriggerFramePagesLost);
    EXPECT_EQ(events[0].value, 1);
    EXPECT_EQ(owner.packetTypes().back(), 146);
}

TEST_F(MemoryFixture, TimeoutDuringReadAllPostsTheStopMarker)
{
    handler.request(std::make_unique<ReadAllPageCommand>());
    handler.onReceiveTriggerFrame(frameOf(pageAnswer(5, 8, 0x10)));
    handler.cleanup();
    EXPECT_EQ(owner.packetTypes(), std::vector<int>({146, 5, 5, 146}));
    EXPECT_EQ(owner.deliver().back().payload, std::vector<int>({3}));
}

TEST_F(MemoryFixture, WritesAreAcknowledgedAndSectionsAssembled)
{
    handler.request(std::make_unique<WritePageCommand>(1, 300, 0xAB));
    handler.request(std::make_unique<WritePageCommand>(99, 1, 0xAB));
    handler.request(std::make_unique<BurnCommand>());
    EXPECT_EQ(owner.packetTypes(), std::vector<int>({1, 1}));
    EXPECT_EQ(drain(queue), std::vector<Body>({{0xAB, 0x2C, 0x7F, 5, 0xFB}, {0x04, 0xEF}, {0x03, 0xEF}}));
    owner.take();

    handler.readSramSection({{0x0120, 4}, {0x0200, 2}});
    EXPECT_EQ(drain(queue), std::vector<Body>({{4, 0x01, 0x20, 0xF4}, {2, 0x02, 0x00, 0xF4}}));
    handler.onReceiveTriggerFrame(frameOf({9, 8, 7, 6, 0x01, 0x20, 0x74}));
    handler.onReceiveTriggerFrame(frameOf({5, 4, 0x02, 0x00, 0x74}));
    const auto inputs = owner.ofType(wxEVT_INPUT);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].packetType, 63);
    EXPECT_EQ(inputs[0].payload, std::vector<int>({0x01, 0x20, 9, 8, 7, 6, 5, 4}));

    std::vector<SramReadPart> tooLong = {{0x0100, 200}, {0x0300, 100}};
    handler.readSramSection(tooLong);
    EXPECT_TRUE(drain(queue).empty());
}

TEST(TriggerFrameTranslator, TextAndRawCommands)
{
    QuorCommandTranslator translator;
    const struct
    {
        const char* text;
        int result;
        Body body;
    } cases[] = {
        {"xxmdh0A", 1, {0x0A, 0x01, 0xF7}},
        {"mde40", 1, {0x40, 0x03, 0xF7}},
        {"md40", 0, {}},
        {"mdz40", 0, {}},
        {"mcB08", 4, {0x08, 0xFC}},
        {"mcBzz", 0, {}},
        {"Manmc"
         "S1"
         "mbye",
         3,
         {0x06, 0xEF}},
        {"Manmc"
         "L0"
         "mbye",
         3,
         {0x01, 0xEF}},
        {"mdh0AmcB08", 1, {0x0A, 0x01, 0xF7}},
    };
    for (const auto& c : cases)
    {
        TriggerFrameExPtr frame;
        EXPECT_EQ(translator.createTriggerFrame(StringCommand(c.text, 0, false), frame), c.result) << c.text;
        EXPECT_EQ(frame ? bodyOf(*frame) : Body(), c.body) << c.text;
    }
    const unsigned char raw[] = {0x58, 0x12, 0x34};
    TriggerFrameExPtr frame;
    EXPECT_EQ(translator.createTriggerFrame(RawCommand(TxData(raw, 3)), frame), 1);
    EXPECT_EQ(bodyOf(*frame), Body({0x12, 0x34, 0x07, 0xF7}));
    EXPECT_EQ(translator.createTriggerFrame(RawCommand(TxData(raw, 2)), frame), 0);
}

TEST(TriggerFrameRealtime, PacketsAndRefill)
{
    EventRecorder owner;
    TriggerFrameCommunicationController queue(nullptr);
    long long now = 5'000'250; // a quarter second into a second: the whole first part stays inside it
    RealtimeHandler handler(&owner, &queue, [&now] { return now; });
    handler.disableDelayedMode();
    EXPECT_EQ(handler.outstanding(), 3u);
    EXPECT_EQ(queue.queuedCount(), 3u);
    handler.onReceiveTriggerFrame(frameOf({0x11, 0x22, 0x20}));
    EXPECT_EQ(handler.outstanding(), 2u + 2u);
    handler.onReceiveTriggerFrame(frameOf({0x20}));
    EXPECT_EQ(handler.outstanding(), 3u);
    const auto inputs = owner.ofType(wxEVT_INPUT);
    ASSERT_GE(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].packetType, 147);
    EXPECT_EQ(inputs[1].packetType, 7);
    EXPECT_EQ(inputs[1].payload, std::vector<int>({0, 0, 1, 0x11, 0x22}));
    EXPECT_EQ(inputs[3].packetType, 7);
    EXPECT_EQ(inputs[3].payload, std::vector<int>({0, 0, 1}));
    EXPECT_EQ(owner.packetTypes(), std::vector<int>({147, 7, 147, 7}))
        << "no frequency packet within a second";

    // The first answer of the next second reports how many came in the one before.
    owner.take();
    now += 1000;
    handler.onReceiveTriggerFrame(frameOf({0x20}));
    EXPECT_EQ(owner.packetTypes(), std::vector<int>({147, 7, 148}));

    // A record too long for one packet is refused rather than cut.
    owner.take();
    handler.onReceiveTriggerFrame(frameOf(Body(300, 1)));
    EXPECT_EQ(owner.packetTypes(), std::vector<int>({147}));
}

// The controller the handler answers to puts a record onto the record's road itself; a second queue
// before it would only make every record wait one more turn of the event loop.
TEST(TriggerFrameRealtime, ARecordReachesItsOwnerAtOnceNotThroughAQueueOfItsOwn)
{
    struct Owner : wxEvtHandler
    {
        Owner()
        {
            Bind(wxEVT_INPUT, [this](InputEvent&) { ++records; });
        }
        int records = 0;
    } owner;
    TriggerFrameCommunicationController queue(nullptr);
    long long now = 5'000'250;
    RealtimeHandler handler(&owner, &queue, [&now] { return now; });
    handler.disableDelayedMode();
    handler.onReceiveTriggerFrame(frameOf({0x11, 0x22, 0x20}));
    EXPECT_EQ(owner.records, 2) << "the time and the record, handled as the answer is";
}

TEST(TriggerFrameFirmwareInfo, DetailsFillTheIdentityAndTheSignatureCompletesIt)
{
    EventRecorder owner;
    TriggerFrameCommunicationController queue(nullptr);
    FirmwareInfoHandler handler(&queue, &owner);
    handler.fetchFirmwareInfo();
    EXPECT_EQ(drain(queue), std::vector<Body>({{3, 0xF2}, {2, 0xF2}, {5, 0xF2}, {4, 0xF2}}));
    auto detail = [](const std::string& text, int code) {
        Body body(text.begin(), text.end());
        body.push_back(code);
        body.push_back(0x72);
        return frameOf(body);
    };
    handler.onReceiveTriggerFrame(frameOf({0x72}));
    handler.onReceiveTriggerFrame(detail("2011-11-24 15:15", 2));
    EXPECT_TRUE(owner.names().empty());
    // A signature before the serial number (an earlier read's answer) completes nothing.
    handler.onReceiveTriggerFrame(detail("QuorK7 board, 1.2.38\xE9", 4));
    EXPECT_TRUE(owner.ofType(wxEVT_GENERAL).empty()) << "an identity without its serial number";
    handler.onReceiveTriggerFrame(detail("v1.1_u482913", 3));
    handler.onReceiveTriggerFrame(detail("QuorK7 board, 1.2.38\xE9", 4));
    handler.onReceiveTriggerFrame(detail("QUOR v1.1.98", 5));
    const auto events = owner.ofType(wxEVT_GENERAL);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "FirmwareInfoFetched");
    auto* info = wxDynamicCast(events[0].object, FirmwareInfo);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getFirmwareVersionText(), "1.2.38");
    EXPECT_EQ(info->getCompilationTime(), "2011-11-24 15:15");
    EXPECT_EQ(info->getSerialNumber(), "v1.1_u482913");
    EXPECT_EQ(FirmwareInfoHandler::getDataAsString(*detail("\xE9", 4)), wxString(wxUniChar(0xE9)));
}

TEST(TriggerFrameSyncer, ProgressAndCompletion)
{
    VEZADescriptor descriptor;
    describeEcu(descriptor, false);
    VEZAPacketFactory factory(&descriptor);
    for (int mode : {TriggerFrameSyncer::SYNCING, TriggerFrameSyncer::READING_ALL})
    {
        EventRecorder owner;
        TriggerFramePageStore config;
        struct : CommandRequestBase
        {
            int reads = 0;
            void request(std::unique_ptr<QuorCommand> c) override
            {
                reads += dynamic_cast<ReadAllPageCommand*>(c.get()) != nullptr;
            }
        } requester;
        TriggerFrameSyncer syncer(&requester, &owner, &config, 0);
        syncer.setVezaPacketFactory(&factory);
        if (mode == TriggerFrameSyncer::SYNCING)
            syncer.sync(3);
        else
            syncer.getAllPages(3);
        EXPECT_EQ(requester.reads, 1);
        for (int page : {1, 2, 2})
        {
            TriggerFrameSyncingEvent e(0);
            e.SetFrame(frameOf(pageAnswer(page + 4, 8, page)));
            e.SetPageIndex(page);
            syncer.onSyncingEvent(e);
        }
        const std::vector<wxString> names = owner.names();
        if (mode == TriggerFrameSyncer::SYNCING)
        {
            EXPECT_EQ(names, std::vector<wxString>({"DevicePageSynced", "DevicePageSynced",
                                                    "DevicePageSynced", "FirmwareDataSynced"}));
            EXPECT_EQ(owner.deliver()[2].values.find("pageIdx")->second.GetLong(), 3);
            EXPECT_EQ(owner.deliver()[2].values.find("pageCount")->second.GetLong(), 3);
        }
        else
        {
            EXPECT_EQ(names, std::vector<wxString>({"AllPagesReceived"}));
        }
        EXPECT_EQ(static_cast<int>(config.pages.size()), 4);
        EXPECT_EQ(config.pageSizes[2], 8);
        EXPECT_EQ(syncer.getMode(), TriggerFrameSyncer::IDLE);
    }
}

TEST(TriggerFrameSDCard, StatesBlocksAndSequences)
{
    const struct
    {
        int status;
        int state;
    } states[] = {{0x08, 5}, {0x07, 0}, {0xC1, 6}, {0xC0, 0}, {0xDD, 4},
                  {0xDC, 6}, {0x00, 2}, {0xFF, 1}, {0xFD, 3}};
    for (const auto& s : states)
        EXPECT_EQ(TriggerFrameSDCardHandler::getECUState(static_cast<unsigned char>(s.status)), s.state)
            << s.status;

    EventRecorder owner;
    TriggerFrameCommunicationController queue(nullptr);
    TriggerFrameSDCardHandler handler(&owner, &queue);
    handler.startLog();
    handler.onReceiveTriggerFrame(frameOf({0x00, 0x7A}));
    handler.onReceiveTriggerFrame(frameOf({0x00, 0x7A}));
    EXPECT_EQ(drain(queue), std::vector<Body>({{0x02, 0xFA}, {0x01, 0xFA}}));
    handler.getBlock(74565);
    EXPECT_EQ(drain(queue), std::vector<Body>({{0x00, 0x01, 0x23, 0x45, 0xF3}}));
    Body block(512, 0x5A);
    unsigned short crc = 0;
    for (int b : block)
        crc = Math::crc16(crc, static_cast<unsigned char>(b));
    block.push_back(crc >> 8);
    block.push_back(crc & 0xFF);
    Body answer = block;
    answer.insert(answer.end(), {0, 0, 0, 0x73});
    handler.onReceiveTriggerFrame(frameOf(answer));
    handler.getBlock(1);
    answer[0] ^= 1;
    handler.onReceiveTriggerFrame(frameOf(answer));
    handler.getBlock(2);
    handler.onReceiveTriggerFrame(frameOf({0x01, 0x73}));
    const auto events = owner.ofType(wxEVT_TRIGGERFRAMEFSDCARD);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].value, 4);
    EXPECT_EQ(events[0].packetType, 2);
    EXPECT_EQ(events[1].value, 2);
    EXPECT_EQ(events[2].value, 3);
    EXPECT_EQ(events[3].value, 3);
}

TEST(TriggerFrameSDCard, EachAnswerBelongsToTheOldestWaitingRequestOfItsKind)
{
    EventRecorder owner;
    TriggerFrameCommunicationController queue(nullptr);
    TriggerFrameSDCardHandler handler(&owner, &queue);
    Body answer(512, 0x33);
    unsigned short crc = 0;
    for (int b : answer)
        crc = Math::crc16(crc, static_cast<unsigned char>(b));
    answer.push_back(crc >> 8);
    answer.push_back(crc & 0xFF);
    answer.insert(answer.end(), {0, 0, 5, 0x73});

    // A stop queued while a block read is out: the block is still taken, and the stop's
    // acknowledge still asks for the status.
    handler.getBlock(5);
    handler.stopLog();
    drain(queue);
    handler.onReceiveTriggerFrame(frameOf(answer));
    handler.onReceiveTriggerFrame(frameOf({0x00, 0x7A}));
    EXPECT_EQ(drain(queue), std::vector<Body>({{0x01, 0xFA}}));
    handler.onReceiveTriggerFrame(frameOf({0xFF, 0x7A}));

    // A block read that went unanswered without a report does not claim the next status answer.
    handler.getBlock(9);
    handler.getStatus();
    handler.onReceiveTriggerFrame(frameOf({0x00, 0x7A}));

    const auto events = owner.ofType(wxEVT_TRIGGERFRAMEFSDCARD);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].value, 2);
    EXPECT_EQ(events[1].value, 4);
    EXPECT_EQ(events[1].packetType, 1);
    EXPECT_EQ(events[2].value, 4);
    EXPECT_EQ(events[2].packetType, 2);
}

TEST(TriggerFrameControllerUnit, BaudChangesRefuseRatesThatDoNotFitOneByte)
{
    const struct
    {
        int rate;
        int divisor;
    } cases[] = {{9600, 104}, {19200, 52}, {115200, 8}, {250000, 3}, {3922, 253},  {3906, 255},
                 {3891, -1},  {300, -1},   {0, -1},     {500000, 1}, {1000000, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(DeviceLink::baudDivisor(c.rate), c.divisor) << c.rate;

    VEZADescriptor descriptor;
    EventRecorder owner;
    EventRecorder waiter;
    TriggerFramePageStore config;
    TriggerFrameController controller(&owner, &descriptor, &config, nullptr);
    EXPECT_FALSE(controller.changeBaudrate(2400, &waiter));
    EXPECT_TRUE(controller.changeBaudrate(19200, &waiter));
    EXPECT_EQ(drain(*controller.getQueue()), std::vector<Body>({{0x34, 0xFC}}));
}

TEST(TriggerFrameControllerUnit, SramTimerStopsWithRealtimeAndOnTimeout)
{
    VEZADescriptor descriptor;
    EventRecorder owner;
    TriggerFramePageStore config;
    SramSection section;
    section.readRealtimeEnabled = true;
    section.realtimeStructs.push_back(SramRealtimeStruct{"rt", 0, 0x100, 4, {{{0x100, 4}}}});
    TriggerFrameController controller(&owner, &descriptor, &config, nullptr);
    controller.setSramSection(&section);
    controller.enableRealtime();
    EXPECT_TRUE(controller.isSramTimerRunning());
    controller.disableRealtime();
    EXPECT_FALSE(controller.isSramTimerRunning());
    controller.enableRealtime();
    TriggerFrameEvent timeout(TriggerFrameEvent::FRAME_TIMEOUT);
    timeout.SetFrame(frameOf({0xA0}));
    controller.ProcessEvent(timeout);
    EXPECT_FALSE(controller.isSramTimerRunning());
    EXPECT_FALSE(controller.isRealTimeEnabled());
    EXPECT_EQ(owner.names(), std::vector<wxString>({"TIMEOUT"}));
}

TEST(TriggerFrameControllerUnit, LostWritesAreReportedAndTheirPagesReadAgain)
{
    VEZADescriptor descriptor;
    describeEcu(descriptor, false);
    EventRecorder owner;
    TriggerFramePageStore config;
    TriggerFrameController controller(&owner, &descriptor, &config, nullptr);
    TriggerFrameEvent dropped(TriggerFrameCommunicationController::EVENT_REQUEST_DROPPED);
    dropped.SetFrame(frameOf({0xAB, 0x2C, 0x7F, 6, 0xFB}));
    controller.ProcessEvent(dropped);
    TriggerFrameEvent timeout(TriggerFrameEvent::FRAME_TIMEOUT);
    timeout.SetFrame(frameOf({0x03, 0xEF}));
    controller.ProcessEvent(timeout);
    const auto events = owner.ofType(wxEVT_GENERAL);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].text, "WriteLost");
    EXPECT_EQ(events[0].values.find("page")->second.GetLong(), 2);
    EXPECT_EQ(events[0].values.find("offset")->second.GetLong(), 300);
    EXPECT_EQ(events[1].text, "BurnLost");
    EXPECT_EQ(events[2].text, "TIMEOUT");
    EXPECT_EQ(drain(*controller.getQueue()), std::vector<Body>({{0xFF, 6, 0xF4}}));
}

TEST(TriggerFrameFirmwareInfoFetcher, DetailsFromNamedValues)
{
    EventRecorder listener;
    TriggerFrameFirmwareInfoFetcher fetcher(nullptr, &listener);
    GeneralEvent nothing(0);
    fetcher.ProcessEvent(nothing);
    EXPECT_TRUE(listener.names().empty());

    GeneralEvent all(0);
    wxVariantHash values;
    values["SERIAL_NUMBER"] = "v7.1_u012345";
    values["COMPILATION_TIME"] = "2011-11-24 15:15";
    values["SIGNATURE"] = "QuorK7 board, 1.2.3";
    values["MTCODEVER"] = "QUOR v1.1.98";
    all.SetValues(values);
    fetcher.ProcessEvent(all);
    EXPECT_EQ(listener.names(), std::vector<wxString>({"FirmwareInfoFetched"}));
    EXPECT_EQ(fetcher.getInfo().getFirmwareVersionText(), "");
    EXPECT_EQ(fetcher.getInfo().getSignature(), "QUOR v1.1.98");
    values["SIGNATURE"] = "QuorK7 board, 1.2.23";
    all.SetValues(values);
    fetcher.ProcessEvent(all);
    EXPECT_EQ(fetcher.getInfo().getFirmwareVersionText(), "1.2.23");
}

TEST(TriggerFrameControllerUnit, RoutingBaudChangeSyncAndTriggerLog)
{
    VEZADescriptor descriptor;
    describeEcu(descriptor, false);
    EventRecorder owner;
    EventRecorder waiter;
    TriggerFramePageStore config;
    RecordingTransport port;
    MulticastManager relay;
    TriggerFrameController controller(&owner, &descriptor, &config, &port);
    controller.setRelay(&relay);
    controller.registerForTimeoutEvent(&owner);
    auto deliver = [&controller](int id, const Body& body) {
        TriggerFrameEvent event(id);
        if (!body.empty())
            event.SetFrame(frameOf(body));
        controller.ProcessEvent(event);
    };

    // The baud change answer tells the one who asked, once; the port is left to the link's client, which
    // re-clocks it on the worker as the answer comes (the window thread never calls it).
    port.baudRate = 115200;
    ASSERT_TRUE(controller.changeBaudrate(19200, &waiter));
    EXPECT_EQ(controller.getQueue()->rateOnAnswer(), 19200);
    deliver(TriggerFrameEvent::FRAME_RECEIVED, {0x7C});
    deliver(TriggerFrameEvent::FRAME_RECEIVED, {0x7C});
    EXPECT_EQ(port.getBaudRate(), 115200);
    const auto told = waiter.take();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].text, "BaudRateChanged");
    EXPECT_EQ(told[0].value, 19200);
    EXPECT_EQ(told[1].type, wxEVT_TRIGGERFRAME);

    // Realtime answers without realtime polling are dropped and not relayed.
    deliver(TriggerFrameEvent::FRAME_RECEIVED, {1, 2, 0x20});
    EXPECT_EQ(relay.getResponse(*frameOf({0xA0})), nullptr);

    // Packets are held back while synchronising and flow again after it.
    controller.sync();
    InputEvent packet(0);
    controller.ProcessEvent(packet);
    EXPECT_TRUE(owner.packetTypes().empty());
    GeneralEvent synced(0);
    synced.SetString("FirmwareDataSynced");
    controller.ProcessEvent(synced);
    controller.ProcessEvent(packet);
    EXPECT_EQ(owner.packetTypes().size(), 1u);

    // In trigger-log mode a time-out sends the switch again and posts no "TIMEOUT"; outside it the
    // owner that is also a listener gets one.
    owner.take();
    controller.enableTriggerLog();
    deliver(TriggerFrameEvent::FRAME_TIMEOUT, {0x40, 0x03, 0xF7});
    // Baud change, two page reads, the switch and the switch again.
    EXPECT_EQ(controller.getQueue()->queuedCount(), 5u);
    controller.disableTriggerLog();
    deliver(TriggerFrameEvent::FRAME_TIMEOUT, {0xA0});
    EXPECT_EQ(owner.names(), std::vector<wxString>({"TIMEOUT"}));
}
