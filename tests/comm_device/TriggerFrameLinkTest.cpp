// The trigger-frame link end to end: the real controller, link client, worker and serial transport
// over a pty, with the simulated trigger-frame ECU on the device side: firmware details, page sync,
// realtime, writes and burn applied to the ECU's image, errors injected mid-write, and silence.
#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFramePageStore.h"
#include "comm/device/tframe/TriggerFrameToVezaLogConverter.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/packets/QuorLogReader.h"
#include "config/SerialConfig.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using Bytes = SimTriggerFrameEcu::Bytes;

Bytes pageImage(int size, int fill)
{
    Bytes bytes(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(fill + i);
    return bytes;
}

struct LinkFixture : ::testing::Test
{
    LinkFixture()
    {
        describeEcu(descriptor, true);
        ecu.setPage(5, pageImage(8, 0x10));
        ecu.setPage(6, pageImage(8, 0x40));
        ecu.setEeprom(pageImage(64, 0x80));
        serial.setPortName(pty.slavePath());
        serial.setBaudRate(115200);
        port.open();
        startLink();
    }
    ~LinkFixture() override { worker.stop(); }

    void startLink()
    {
        worker.stop();
        client = std::make_unique<TriggerFrameCommunicationClient>(controller.getQueue(), &port);
        worker.registerClient(client.get());
        worker.start(50);
    }

    size_t count(const wxString& name)
    {
        const std::vector<wxString> names = owner.names();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    bool waitFor(const wxString& name, size_t n = 1, int ms = 8000)
    {
        return runEventLoopUntil([&] { return count(name) >= n; }, ms);
    }

    SimPty pty;
    SimTriggerFrameEcu ecu{pty.masterFd()};
    SerialConfig serial;
    SerialPortHandlerSFile port{&serial};
    VEZADescriptor descriptor;
    TriggerFramePageStore config;
    EventRecorder owner;
    TriggerFrameController controller{&owner, &descriptor, &config, &port};
    std::unique_ptr<TriggerFrameCommunicationClient> client;
    CommunicationController2 worker{&owner, nullptr, &port};
};
} // namespace

TEST_F(LinkFixture, FetchesDetailsSyncsPagesWritesBurnsAndPollsRealtime)
{
    controller.fetchFirmwareInfo();
    ASSERT_TRUE(waitFor("FirmwareInfoFetched"));
    const auto fetched = owner.ofType(wxEVT_GENERAL);
    auto* info = wxDynamicCast(fetched.back().object, FirmwareInfo);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getFirmwareVersionText(), "1.1.98");
    EXPECT_EQ(info->getCompilationTime(), "2011-11-24 15:15");

    controller.sync();
    ASSERT_TRUE(waitFor("FirmwareDataSynced"));
    EXPECT_EQ(count("DevicePageSynced"), 3u);
    EXPECT_EQ(static_cast<int>(config.pages.size()), 4);
    EXPECT_EQ(config.pageSizes[1], 8);

    owner.take();
    controller.request(std::make_unique<WritePageCommand>(1, 2, 0x99));
    controller.request(std::make_unique<WritePageCommand>(30, 5, 0x77));
    controller.request(std::make_unique<BurnCommand>());
    ASSERT_TRUE(
        runEventLoopUntil([&] { return ecu.burnCount() == 1 && ecu.countRequests(0xEF) >= 3; }, 20000));
    EXPECT_EQ(ecu.page(5)[2], 0x99);
    EXPECT_EQ(ecu.eeprom()[192 + 5], 0x77);

    controller.enableRealtime();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            const std::vector<int> types = owner.packetTypes();
            return std::count(types.begin(), types.end(), 7) >= 5;
        },
        20000));
    controller.disableRealtime();
    EXPECT_EQ(count("TIMEOUT"), 0u);
}

TEST_F(LinkFixture, AWriteOfPageThirtyIsReadBackFromTheEepromItWentTo)
{
    Bytes eeprom(4096, 0);
    for (size_t i = 0; i < 64; ++i)
        eeprom[192 + i] = static_cast<uint8_t>(0x4A + 3 * i);
    ecu.setEeprom(eeprom);
    ecu.setEepromAnswer(SimEepromAnswer::BLOCK);
    controller.request(std::make_unique<WritePageCommand>(30, 5, 0x77));
    // The write's frame, then the page's read at its EEPROM block.
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.countRequests(0xF5) == 1; }, 20000));
    const std::vector<Bytes> requests = ecu.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2], Bytes({0x77, 0x00, 0xC5, 0xF9}));
    EXPECT_EQ(requests.back(), Bytes({0x0C, 0xF5}));
    // What the program is told the page holds is the EEPROM's block with the byte written.
    std::vector<int> told;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (const auto& r : owner.deliver())
                if (r.type == wxEVT_INPUT && r.packetType == 5 && r.payload.size() == 65 &&
                    r.payload[0] == 30)
                    told = r.payload;
            return !told.empty();
        },
        20000));
    EXPECT_EQ(told[1], 0x4A);
    EXPECT_EQ(told[1 + 5], 0x77);
    EXPECT_EQ(told[1 + 6], 0x4A + 18);
}

TEST_F(LinkFixture, ErrorsMidWriteLoseNoWriteAndMisplaceNone)
{
    // A spoilt answer is sent again; a refused write is reported and its page read back.
    ecu.injectCrcErrors(1);
    controller.request(std::make_unique<WritePageCommand>(1, 0, 0x01));
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.countRequests(0xFB) >= 2; }, 20000));
    ecu.injectErrorAnswer(0xFB, 522);
    controller.request(std::make_unique<WritePageCommand>(1, 1, 0x02));
    controller.request(std::make_unique<WritePageCommand>(2, 3, 0x03));
    controller.request(std::make_unique<ReadPageCommand>(2));
    ASSERT_TRUE(waitFor(TriggerFrameWriteLost));
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.countRequests(0xF4) >= 2; }, 20000));
    // Done when the ECU holds both writes and the two read-backs and the read of page 2 are posted.
    const auto inputsOf = [&](int packetType) {
        size_t n = 0;
        for (const auto& r : owner.deliver())
            n += r.type == wxEVT_INPUT && r.packetType == packetType;
        return n;
    };
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            return ecu.page(5)[1] == 0x11 && ecu.page(6)[3] == 0x03 && inputsOf(13) >= 1 && inputsOf(5) >= 2;
        },
        20000));
    runEventLoopFor(50);

    const Bytes page5 = ecu.page(5);
    EXPECT_EQ(page5[0], 0x01);
    EXPECT_EQ(page5[1], 0x11);
    EXPECT_EQ(ecu.page(6)[3], 0x03);
    const auto lost = owner.ofType(wxEVT_GENERAL);
    const auto it = std::find_if(lost.begin(), lost.end(), [](const EventRecorder::Record& r) {
        return r.text == TriggerFrameWriteLost;
    });
    ASSERT_NE(it, lost.end());
    EXPECT_EQ(it->values.find("page")->second.GetLong(), 1);
    EXPECT_EQ(it->values.find("offset")->second.GetLong(), 1);

    // The read of page 2 brought page 2's bytes, and page 1 was read back after the lost write.
    std::vector<std::vector<int>> configPackets;
    std::vector<std::vector<int>> tablePackets;
    for (const auto& r : owner.deliver())
    {
        if (r.type == wxEVT_INPUT && r.packetType == 13)
            configPackets.push_back(r.payload);
        if (r.type == wxEVT_INPUT && r.packetType == 5)
            tablePackets.push_back(r.payload);
    }
    ASSERT_EQ(configPackets.size(), 1u);
    EXPECT_EQ(configPackets[0], std::vector<int>({0x40, 0x41, 0x42, 0x03, 0x44, 0x45, 0x46, 0x47}));
    ASSERT_EQ(tablePackets.size(), 2u);
    EXPECT_EQ(tablePackets[0], std::vector<int>({1, 0x01, 0x11, 0x12, 0x13}));
    EXPECT_EQ(count("TIMEOUT"), 0u);
}

TEST_F(LinkFixture, SilenceIsResentThenReportedAsTimeout)
{
    ecu.setSilent(true);
    controller.request(std::make_unique<ReadPageCommand>(1));
    ASSERT_TRUE(waitFor("TIMEOUT", 1, 8000));
    EXPECT_EQ(ecu.countRequests(0xF4), 3u);
    EXPECT_TRUE(runEventLoopUntil([&] { return worker.hasEnded(); }, 20000));
    EXPECT_TRUE(owner.ofType(wxEVT_COMMUNICATION).empty());

    // A write queued while the link was down goes out once the link runs again.
    controller.request(std::make_unique<WritePageCommand>(1, 4, 0x55));
    ecu.setSilent(false);
    startLink();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.page(5)[4] == 0x55; }, 20000));
}

TEST_F(LinkFixture, RecordedAnswerStreamConvertsToTheSameRealtimePackets)
{
    controller.fetchFirmwareInfo();
    ASSERT_TRUE(waitFor("FirmwareInfoFetched"));
    controller.getQueue()->request(TriggerFrameRequest(
        std::make_shared<TriggerFrameEx>(TriggerFrameEx::GET_PAGE_LEN_CRC_STUFFED_TYPE_COMMAND, nullptr, 0)));
    controller.sync();
    ASSERT_TRUE(waitFor("FirmwareDataSynced"));
    owner.take();
    controller.enableRealtime();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            const std::vector<int> types = owner.packetTypes();
            return std::count(types.begin(), types.end(), 7) >= 5;
        },
        20000));
    controller.disableRealtime();
    worker.stop();
    std::vector<std::vector<int>> live;
    for (const auto& r : owner.deliver())
        if (r.type == wxEVT_INPUT && r.packetType == 7)
            live.push_back(r.payload);

    TempDir dir;
    const Bytes stream = ecu.answerStream();
    const wxString input = dir.write("session.bin", std::string(stream.begin(), stream.end()));
    wxString output;
    {
        TriggerFrameToVezaLogConverter converter(
            [](const FirmwareInfo&, MTConfigData& data) { describeEcu(data.getVEZADescriptor(), true); });
        output = converter.convert(input);
    }
    ASSERT_FALSE(output.empty());
    QuorLogReader reader;
    reader.SetInputFile(output);
    ASSERT_EQ(reader.ParseHeader(), 0);
    std::vector<std::vector<int>> replayed;
    std::vector<std::vector<int>> pages;
    VEZAPacket packet;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
    {
        std::vector<int> payload(packet.data(), packet.data() + packet.size());
        if (packet.getType() == 7)
            replayed.push_back(payload);
        else
            pages.push_back(payload);
    }
    // Answers still under way when polling stopped are in the recording but were not shown live.
    ASSERT_GE(replayed.size(), live.size());
    EXPECT_EQ(
        std::vector<std::vector<int>>(replayed.begin(), replayed.begin() + static_cast<long>(live.size())),
        live);
    EXPECT_EQ(pages, std::vector<std::vector<int>>({{1, 0x10, 0x11, 0x12, 0x13},
                                                    {2, 0x14, 0x15, 0x16, 0x17},
                                                    {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47}}));
}
