// The Man-mode SD-card controller on a real worker over a pty against the simulated ECU: the mode switch
// really runs, its report starts the card client, and a silent ECU ends the operation with a time-out.
#include "comm/device/SDCardControllerManMode.h"
#include "comm/device/sdcard/SDCardManClients.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OwnSettings.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

class PtyController : public BareDeviceController
{
public:
    explicit PtyController(const std::string& path)
    {
        m_deviceInfo.m_serialConfig.setPortName(path);
        m_deviceInfo.m_serialConfig.setBaudRate(115200);
        m_port = std::make_unique<SerialPortHandlerSFile>(&m_deviceInfo.m_serialConfig);
        m_commBase = m_port.get();
        m_worker = std::make_unique<CommunicationController2>(nullptr, nullptr, m_port.get());
        m_commController = m_worker.get();
        m_supportedBaudrates = {115200};
        m_timeout = 300;
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.setDeviceMode(ECUInfo::MODE_MEGATUNE);
    }
    ~PtyController() override
    {
        m_worker->stop();
        registerClient(nullptr, OperationUnit::linksOwn());
        deleteRetiredClients();
        // The worker and the port are members and go before the base's destructor runs.
        m_commController = nullptr;
        m_commBase = nullptr;
    }

private:
    std::unique_ptr<SerialPortHandlerSFile> m_port;
    std::unique_ptr<CommunicationController2> m_worker;
};

class EventSink : public wxEvtHandler
{
public:
    EventSink()
    {
        Bind(wxEVT_SDCARD, [this](SDCardEvent& e) {
            types.push_back(e.GetType());
            events.emplace_back(static_cast<SDCardEvent*>(e.Clone()));
        });
    }
    bool has(unsigned type) const { return std::find(types.begin(), types.end(), type) != types.end(); }
    const SDCardEvent* last(unsigned type) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if ((*it)->GetType() == type)
                return it->get();
        return nullptr;
    }
    std::vector<int> ints(unsigned type) const
    {
        std::vector<int> out;
        for (const auto& e : events)
            if (e->GetType() == type)
                out.push_back(e->GetInt());
        return out;
    }
    std::vector<unsigned> types;
    std::vector<std::unique_ptr<SDCardEvent>> events;
};

} // namespace

TEST(SDCardManModeLink, SearchSwitchesTheEcuToManModeThenRunsTheCardClient)
{
    OwnSettings settings;
    SimSdCard card;
    card.addBlockLog(20);
    SimSdCardMenu menu(card);
    SimK7Ecu ecu;
    ecu.setBaudRate(115200);
    ecu.setSdCard(&menu);
    ASSERT_TRUE(ecu.startPty());
    PtyController device(ecu.slavePath());
    EventSink sink;
    SDCardControllerManMode controller(&device, &sink);
    SDStaticInfo::setDirty(true);

    controller.search();
    // The card client's own report comes through the controller; nothing reports a time-out.
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.has(SDCardEvent::SEARCHING_FINISHED); }, 30000));
    EXPECT_EQ(ecu.mode(), SimK7Ecu::MAN);
    EXPECT_FALSE(sink.has(SDCardEvent::TIMEOUT));
}

TEST(SDCardManModeLink, SilentEcuEndsTheOperationWithATimeOut)
{
    OwnSettings settings;
    SimK7Ecu ecu;
    ecu.setBaudRate(115200);
    ecu.faults().silent = true;
    ASSERT_TRUE(ecu.startPty());
    PtyController device(ecu.slavePath());
    EventSink sink;
    SDCardControllerManMode controller(&device, &sink);

    controller.erase();
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.types.empty(); }, 30000));
    EXPECT_EQ(sink.types, std::vector<unsigned>({SDCardEvent::TIMEOUT}));
}

namespace {

// An ECU in Man mode with a card: a v3 card holding a block-record log and a trigger-frame log.
struct CardLink
{
    explicit CardLink(bool paced = false)
    {
        card.addBlockLog(30, 69, 0, 1248, 4321);
        card.addTriggerLog(120);
        ecu.setBaudRate(115200);
        ecu.setPaced(paced);
        ecu.setMode(SimK7Ecu::MAN);
        ecu.setSdCard(&menu);
        EXPECT_TRUE(ecu.startPty());
        device = std::make_unique<PtyController>(ecu.slavePath());
        device->SetDeviceMode(ECUInfo::MODE_MAN);
        controller = std::make_unique<SDCardControllerManMode>(device.get(), &sink);
        SDStaticInfo::setDirty(true);
    }
    ~CardLink() { controller->setEventHandler(nullptr); }

    MMCFilesDescA search()
    {
        controller->search();
        EXPECT_TRUE(runEventLoopUntil(
            [&] { return sink.has(SDCardEvent::SEARCHING_FINISHED) || sink.has(SDCardEvent::TIMEOUT); },
            60000));
        const SDCardEvent* done = sink.last(SDCardEvent::SEARCHING_FINISHED);
        return done ? done->GetFiles() : MMCFilesDescA();
    }
    /// Runs a client of our own on the link (one whose limits a test shortens) until it reports `last`.
    void run(CommunicationControllerClient* client, unsigned last, int timeoutMs = 30000)
    {
        device->registerClient(client, OperationUnit::linksOwn());
        device->startCommControllerNow();
        EXPECT_TRUE(
            runEventLoopUntil([&] { return sink.has(last) || sink.has(SDCardEvent::TIMEOUT); }, timeoutMs));
    }
    SimSdCard::Bytes sectors(const SimSdCard::Log& log) const
    {
        SimSdCard::Bytes out;
        for (unsigned s = log.start; s <= log.end; ++s)
        {
            const SimSdCard::Bytes one = card.sector(s);
            out.insert(out.end(), one.begin(), one.end());
        }
        return out;
    }

    OwnSettings settings;
    SimSdCard card;
    SimSdCardMenu menu{card};
    SimK7Ecu ecu;
    EventSink sink;
    std::unique_ptr<PtyController> device;
    std::unique_ptr<SDCardControllerManMode> controller;
};

} // namespace

TEST(SDCardManClients, SearchListsTheCardAndThenAnswersFromTheCache)
{
    CardLink link;
    link.menu.logging = true; // the search stops card logging first
    link.menu.busyPolls = 2;
    const MMCFilesDescA files = link.search();
    ASSERT_EQ(link.sink.last(SDCardEvent::SEARCHING_FINISHED)->GetInt(), 0);
    ASSERT_EQ(files.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(files[i].m_startIdx, link.card.logs()[i].start);
        EXPECT_EQ(files[i].m_endIdx, link.card.logs()[i].end);
        EXPECT_EQ(files[i].m_stopIdx, link.card.stopIndex());
        EXPECT_EQ(files[i].m_dataType, link.card.logs()[i].dataType);
        EXPECT_EQ(files[i].m_dataSize, 69);
    }
    EXPECT_EQ(files[1].m_fwWord, 1248);
    EXPECT_EQ(files[1].m_serial, 12345);
    EXPECT_FALSE(link.menu.logging);
    EXPECT_FALSE(SDStaticInfo::m_dirty);
    EXPECT_GT(link.sink.types.size(), 3u); // progress per sector read
    // Index and data-size requests in lower case, stop-index probes in upper case.
    const std::vector<std::string> commands = link.menu.commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "msg000000"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(),
                        "msg" + SDCardManClient::sectorText(link.card.logs().back().start + 4096, true)),
              commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "msd"), commands.end());

    const size_t asked = link.menu.commands().size();
    link.sink.types.clear();
    link.sink.events.clear();
    const MMCFilesDescA cached = link.search();
    EXPECT_EQ(cached.size(), 2u);
    EXPECT_EQ(link.menu.commands().size(), asked) << "a clean cache answers without the card";
    EXPECT_EQ(SDCardManClient::sectorText(10, false), "00000a");
    EXPECT_EQ(SDCardManClient::sectorText(10, true), "00000A");
    EXPECT_EQ(SDCardManClient::sectorText(0x12345678u, true), "345678");
}

TEST(SDCardManClients, DownloadAndSummaryOfBothLogs)
{
    CardLink link;
    MMCFilesDescA files = link.search();
    ASSERT_EQ(files.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        link.sink.types.clear();
        link.controller->download(files[i]);
        ASSERT_TRUE(
            runEventLoopUntil([&] { return link.sink.has(SDCardEvent::DOWNLOADING_FINISHED); }, 30000));
        const SDCardEvent* done = link.sink.last(SDCardEvent::DOWNLOADING_FINISHED);
        ASSERT_TRUE(done->GetData());
        EXPECT_EQ(*done->GetData(), link.sectors(link.card.logs()[i])) << i;
        EXPECT_EQ(done->GetInt(), static_cast<int>(done->GetData()->size()));
        EXPECT_EQ(done->GetDataType(), files[i].m_dataType);
        EXPECT_EQ(link.menu.count("msG"), i + 1) << "60 sectors a request";
    }

    // Bad CRCs: the summary repeats the block and still completes.
    link.menu.badCrcs = 2;
    files[1].m_readBlockCount = 5;
    link.sink.types.clear();
    const size_t before = link.menu.count("msg");
    link.controller->createSummary(files[1]);
    ASSERT_TRUE(runEventLoopUntil([&] { return link.sink.has(SDCardEvent::SUMMARY_FINISHED); }, 30000));
    wxVariantHash summary(*link.sink.last(SDCardEvent::SUMMARY_FINISHED)->GetSummary());
    const unsigned span = files[1].m_endIdx - files[1].m_startIdx;
    const unsigned reads = span / (span / 5) + 1;
    EXPECT_EQ(link.menu.count("msg") - before, reads + 2);
    EXPECT_GT(summary["Sample count"].GetLong(), 0);
    EXPECT_EQ(summary["FW version"].GetString(), "1.1.96 (0)");
    EXPECT_EQ(summary["Serial #"].GetString(), "012345");
    EXPECT_TRUE(link.sink.has(SDCardEvent::SUMMARY_PROGRESS));
}

TEST(SDCardManClients, LoggingCommands)
{
    // The logger's pauses between status polls (seconds on a real card) are cut to a few milliseconds:
    // the polls, their answers and the events stay the same. Restored after the link has gone.
    struct ShortPauses
    {
        ShortPauses()
        {
            CommunicationClock::install(nullptr, [](unsigned ms) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 5u)));
            });
        }
        ~ShortPauses() { CommunicationClock::install(nullptr, nullptr); }
    } pauses;
    CardLink link;
    struct Case
    {
        const char* what;
        SDLogCommand command;
        int busy;
        bool startFails;
        std::vector<unsigned> events;
    };
    const std::vector<Case> cases = {
        {"start after two busy answers",
         SD_LOG_START,
         2,
         false,
         {SDCardEvent::STARTLOG_WAITING, SDCardEvent::STARTLOG_WAITING, SDCardEvent::LOGGING_STARTED}},
        {"stop", SD_LOG_STOP, 0, false, {SDCardEvent::LOGGING_STOPPED}},
        {"start that does not start", SD_LOG_START, 0, true, {SDCardEvent::COMM_FAILED}},
        {"firmware version", SD_LOG_FW_VERSION, 0, false, {SDCardEvent::FIRMWARE_VERSION}},
    };
    for (const Case& c : cases)
    {
        link.sink.types.clear();
        link.sink.events.clear();
        link.menu.busyPolls = c.busy;
        link.menu.startFails = c.startFails;
        SDStaticInfo::m_dirty = false;
        link.run(new SDCardK7Logger(c.command, link.controller.get()), c.events.back());
        EXPECT_EQ(link.sink.types, c.events) << c.what;
        if (c.command != SD_LOG_FW_VERSION)
        {
            EXPECT_TRUE(SDStaticInfo::m_dirty) << c.what;
        }
        if (c.busy == 2)
        {
            EXPECT_EQ(link.sink.ints(SDCardEvent::STARTLOG_WAITING), std::vector<int>({0, 0}));
        }
    }
    EXPECT_EQ(link.sink.last(SDCardEvent::FIRMWARE_VERSION)->GetString(), "1.1.96");
    EXPECT_EQ(link.sink.last(SDCardEvent::FIRMWARE_VERSION)->GetInt(), 10196);
}

TEST(SDCardManClients, EraseChecksTheIndexSector)
{
    CardLink link;
    for (bool keep : {true, false})
    {
        link.sink.types.clear();
        link.sink.events.clear();
        link.menu.keepSector0 = keep;
        auto* logger = new SDCardK7Logger(SD_LOG_ERASE, link.controller.get());
        logger->m_eraseWaitMs = 50;
        link.run(logger, keep ? SDCardEvent::ERASE_FAILED : SDCardEvent::ERASE_SUCCESS);
        if (keep)
        {
            EXPECT_EQ(link.sink.ints(SDCardEvent::ERASE_NOTEMPTY), std::vector<int>({20, 40, 60, 80}));
            EXPECT_EQ(link.menu.count("msc"), 5u);
        }
        else
        {
            EXPECT_EQ(link.sink.types,
                      std::vector<unsigned>({SDCardEvent::ERASE_WAITING, SDCardEvent::ERASE_SUCCESS}));
        }
    }
    EXPECT_TRUE(link.card.logs().empty());
}

/// The other ECU the cable goes over to, and its card with a log of its own.
constexpr const char* OtherEcu = "v1.1_u777001";

TEST(SDCardManClients, AnEraseRepeatedAfterItsWaitGoesOnlyToTheEcuItWasGivenFor)
{
    const struct
    {
        const char* what;
        /// The serial text of the ECU the cable goes over to; empty: it stays.
        const char* otherEcu;
        /// The first card keeps its index sector through an erase.
        bool firstKeeps;
        unsigned last;
        size_t firstErases;
    } cases[] = {
        {"the same ECU is erased again up to the limit", "", true, SDCardEvent::ERASE_FAILED, 5},
        {"another ECU's card is never erased", OtherEcu, false, SDCardEvent::COMM_FAILED, 1},
    };
    const unsigned waitBefore = SDCardK7Logger::defaultEraseWaitMs();
    SDCardK7Logger::defaultEraseWaitMs() = 50;
    for (const auto& c : cases)
    {
        SimSdCard otherCard;
        otherCard.addBlockLog(12, 69, 0, 1248, 777001);
        SimSdCardMenu otherMenu{otherCard};
        CardLink link;
        CableMovesAtACommand cable(link.ecu, link.menu, otherMenu, c.otherEcu, "msc", true);
        link.ecu.setSdCard(&cable);
        // The ECU answers from its own card again before the cable goes, whatever ends the case.
        const std::unique_ptr<SimSdCardMenu, std::function<void(SimSdCardMenu*)>> plugged(
            &link.menu, [&link](SimSdCardMenu* menu) { link.ecu.setSdCard(menu); });
        link.menu.keepSector0 = c.firstKeeps;
        link.controller->setUnit(SimK7Ecu::SerialText);
        link.controller->erase();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return link.sink.has(c.last) || link.sink.has(SDCardEvent::TIMEOUT) ||
                       link.sink.has(SDCardEvent::ERASE_SUCCESS);
            },
            60000))
            << c.what;
        EXPECT_TRUE(link.sink.has(c.last)) << c.what;
        EXPECT_FALSE(link.sink.has(SDCardEvent::ERASE_SUCCESS)) << c.what;
        EXPECT_EQ(link.menu.count("msc"), c.firstErases) << c.what;
        EXPECT_EQ(otherMenu.count("msc"), 0u) << c.what;
        EXPECT_EQ(otherCard.logs().size(), 1u) << c.what;
        if (c.last == SDCardEvent::COMM_FAILED)
        {
            const wxString why = link.sink.last(SDCardEvent::COMM_FAILED)->GetVariant().GetString();
            EXPECT_NE(why.Find(OtherEcu), wxNOT_FOUND) << why;
            EXPECT_NE(why.Find(SimK7Ecu::SerialText), wxNOT_FOUND) << why;
        }
    }
    SDCardK7Logger::defaultEraseWaitMs() = waitBefore;
}

TEST(SDCardManClients, ASectorAskedAgainAfterASilenceGoesOnlyToTheEcuItWasGivenFor)
{
    // The cable goes over as the first sector request leaves: its answer is lost, and the request is asked
    // again with (or after) the "msd" that stops the logging of whichever card answers.
    enum class Road
    {
        Download,
        Search,
        FirmwareVersion
    };
    const struct
    {
        const char* what;
        const char* at;
        Road road;
        unsigned finished;
    } cases[] = {
        {"the download (Download)", "msG", Road::Download, SDCardEvent::DOWNLOADING_FINISHED},
        {"the search (Rescan)", "msg", Road::Search, SDCardEvent::SEARCHING_FINISHED},
        {"the card's firmware version before a start", "msg", Road::FirmwareVersion,
         SDCardEvent::FIRMWARE_VERSION},
    };
    for (const auto& c : cases)
    {
        SimSdCard otherCard;
        otherCard.addBlockLog(12, 69, 0, 1248, 777001);
        SimSdCardMenu otherMenu{otherCard};
        otherMenu.logging = true;
        CardLink link;
        link.controller->setUnit(SimK7Ecu::SerialText);
        const MMCFilesDescA files = c.road == Road::Download ? link.search() : MMCFilesDescA();
        ASSERT_TRUE(c.road != Road::Download || !files.empty()) << c.what;
        CableMovesAtACommand cable(link.ecu, link.menu, otherMenu, OtherEcu, c.at, false);
        link.ecu.setSdCard(&cable);
        const std::unique_ptr<SimSdCardMenu, std::function<void(SimSdCardMenu*)>> plugged(
            &link.menu, [&link](SimSdCardMenu* menu) { link.ecu.setSdCard(menu); });
        link.sink.types.clear();
        link.sink.events.clear();
        SDStaticInfo::setDirty(true);
        if (c.road == Road::Download)
            link.controller->download(files[0]);
        else if (c.road == Road::Search)
            link.controller->search();
        else
            link.controller->getFwVersion();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return link.sink.has(SDCardEvent::COMM_FAILED) || link.sink.has(SDCardEvent::TIMEOUT) ||
                       link.sink.has(c.finished);
            },
            60000))
            << c.what;
        EXPECT_TRUE(link.sink.has(SDCardEvent::COMM_FAILED)) << c.what;
        EXPECT_FALSE(link.sink.has(c.finished)) << c.what;
        EXPECT_EQ(otherMenu.count("ms"), 0u) << c.what;
        EXPECT_TRUE(otherMenu.logging) << c.what;
    }
}

TEST(SDCardManClients, FaultsEndEveryJobWithItsReport)
{
    CardLink link;
    MMCFilesDescA files = link.search();
    ASSERT_EQ(files.size(), 2u);

    // A start that hears nothing ends within its wall-clock bound.
    link.menu.silent = true;
    link.sink.types.clear();
    auto* start = new SDCardK7Logger(SD_LOG_START, link.controller.get());
    start->m_startSilenceMs = 300;
    link.run(start, SDCardEvent::TIMEOUT, 20000);
    EXPECT_EQ(link.sink.types, std::vector<unsigned>({SDCardEvent::TIMEOUT}));

    link.menu.silent = false;

    // A silent card fails the search with a time-out. It runs on a link of its own: what the start before
    // left on this one (its end, the mode it left the ECU in) is no part of this case.
    {
        CardLink quiet;
        quiet.menu.silent = true;
        SDStaticInfo::setDirty(true);
        quiet.controller->search();
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return quiet.sink.has(SDCardEvent::TIMEOUT) ||
                       quiet.sink.has(SDCardEvent::SEARCHING_FINISHED);
            },
            60000));
        EXPECT_TRUE(quiet.sink.has(SDCardEvent::TIMEOUT));
        EXPECT_FALSE(quiet.sink.has(SDCardEvent::SEARCHING_FINISHED));
    }

    // Abort mid-download: INTERRUPTED, no data.
    link.sink.types.clear();
    link.controller->download(files[0]);
    ASSERT_TRUE(runEventLoopUntil([&] { return link.menu.count("msG") > 0; }, 20000));
    link.controller->abort();
    ASSERT_TRUE(runEventLoopUntil([&] { return link.sink.has(SDCardEvent::INTERRUPTED); }, 20000));
    EXPECT_FALSE(link.sink.has(SDCardEvent::DOWNLOADING_FINISHED));

    // Sectors that do not come: the download repeats its request, then times out.
    link.sink.types.clear();
    link.menu.silentBlocks = true;
    link.controller->download(files[0]);
    ASSERT_TRUE(runEventLoopUntil([&] { return link.sink.has(SDCardEvent::TIMEOUT); }, 60000));
    EXPECT_FALSE(link.sink.has(SDCardEvent::DOWNLOADING_FINISHED));
    EXPECT_GT(link.menu.count("msG"), 5u);
}

TEST(SDCardManClients, TheLateRestOfACancelledDownloadIsNeverTakenForTheNextOnesAnswer)
{
    CardLink link;
    const MMCFilesDescA files = link.search();
    ASSERT_EQ(files.size(), 2u);

    // The card sends the first 1000 bytes of its 60 sectors, then the line holds the rest; the download
    // is cancelled meanwhile.
    link.ecu.faults().stallMs = 0;
    link.ecu.faults().cardStallAfter = 1000;
    link.sink.types.clear();
    link.controller->download(files[1]);
    ASSERT_TRUE(runEventLoopUntil([&] { return link.ecu.faults().frozen.load(); }, 20000));
    link.controller->abort();
    ASSERT_TRUE(runEventLoopUntil([&] { return link.sink.has(SDCardEvent::INTERRUPTED); }, 20000));

    // The next download starts while the line is still held, long past any silence that ends an answer;
    // when the line goes on, the rest of the cancelled answer comes first.
    const size_t asked = link.menu.commands().size();
    link.controller->download(files[0]);
    runEventLoopUntil([&] { return link.menu.commands().size() > asked; }, 500);
    link.ecu.faults().frozen = false;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return link.sink.has(SDCardEvent::DOWNLOADING_FINISHED) || link.sink.has(SDCardEvent::TIMEOUT);
        },
        30000));
    const SDCardEvent* done = link.sink.last(SDCardEvent::DOWNLOADING_FINISHED);
    ASSERT_TRUE(done && done->GetData());
    EXPECT_TRUE(*done->GetData() == link.sectors(link.card.logs()[0]))
        << "the log's own sectors, nothing else";

    // A sector whose CRC fails is not saved: the whole answer is asked for again.
    link.sink.types.clear();
    link.sink.events.clear();
    const size_t requests = link.menu.count("msG");
    link.menu.badCrcs = 1;
    link.controller->download(files[0]);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return link.sink.has(SDCardEvent::DOWNLOADING_FINISHED) || link.sink.has(SDCardEvent::TIMEOUT);
        },
        30000));
    done = link.sink.last(SDCardEvent::DOWNLOADING_FINISHED);
    ASSERT_TRUE(done && done->GetData());
    EXPECT_TRUE(*done->GetData() == link.sectors(link.card.logs()[0]));
    // The bad answer and its repeat; on a slow machine a silence inside an answer may cost a repeat more,
    // each within the retry bound.
    EXPECT_GE(link.menu.count("msG") - requests, 2u);
    EXPECT_LE(link.menu.count("msG") - requests, 2u + SDCardFileDownloader::RetryLimit);
}
