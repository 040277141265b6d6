// The upload manager against a recording device controller: the requests of each pair of table types,
// the acknowledgement counts behind its events, page 0, the burn of the display, the read-back that only
// its own read ends, the retry and its failure, time-outs and a lost link, filters and verify-only; the MSQ
// export of every shipped description read back and verified against the configuration it came from.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "data/QuorCommand.h"
#include "data/STDataIOMSQ.h"
#include "data/STDataIOMSQReader.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/config/FirmwareConfigCreator.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/firmware/UploadTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <wx/app.h>

#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace upload_manager_tests {

namespace {
/// A device controller that records the requests it is given and is connected while the test says so.
class RecordingController : public QuorDeviceControllerBase
{
public:
    RecordingController()
    {
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.m_firmwareInfo.setSerialNumber("v1.1_u482913");
        m_deviceInfo.m_firmwareInfo.setFirmwareVersion("1.1.90");
    }
    void start(int) override {}
    void stop(int) override {}
    void resume(int) override {}
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return connected; }
    void changeBaudRate(unsigned) override {}
    void request(std::unique_ptr<QuorCommand> command) override { requests.push_back(std::move(command)); }

    /// One line per request: "W p o v", "B", "S text sleep", "R".
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& command : requests)
        {
            if (auto* write = dynamic_cast<WritePageCommand*>(command.get()))
                out.push_back("W " + std::to_string(write->page) + " " + std::to_string(write->offset) + " " +
                              std::to_string(write->value));
            else if (dynamic_cast<BurnCommand*>(command.get()))
                out.push_back("B");
            else if (auto* text = dynamic_cast<StringCommand*>(command.get()))
                out.push_back("S " + text->text.ToStdString() + " " + std::to_string(text->sleepAfterWrite) +
                              (text->sendAck ? "" : " noack"));
            else if (dynamic_cast<ReadAllPageCommand*>(command.get()))
                out.push_back("R");
        }
        return out;
    }
    std::vector<std::string> notWrites() const
    {
        std::vector<std::string> out;
        for (const std::string& line : lines())
            if (line[0] != 'W')
                out.push_back(line);
        return out;
    }
    int writes() const { return static_cast<int>(lines().size() - notWrites().size()); }

    /// Hands a packet to the handlers of the controller's input events as the link does; true when
    /// it went on to the handlers behind the first.
    bool deliver(unsigned char type, std::vector<unsigned char> payload = {})
    {
        InputEvent event(0);
        event.SetPacket(VEZAPacket(0, type, static_cast<unsigned char>(payload.size()), payload.data(), 0));
        passed = false;
        ProcessEvent(event);
        return passed;
    }

    bool connected = true;
    bool passed = false;
    std::vector<std::unique_ptr<QuorCommand>> requests;
};

/// The handler behind the manager's: what the central controller would see.
struct Behind : public wxEvtHandler
{
    explicit Behind(RecordingController& controller)
    {
        controller.Bind(wxEVT_INPUT, [&controller](InputEvent& event) {
            controller.passed = true;
            event.Skip();
        });
    }
};

/// Records the manager's events in order, each with the acknowledgements delivered before it.
struct EventSink : public wxEvtHandler
{
    EventSink()
    {
        for (const auto& entry : std::vector<std::pair<wxEventTypeTag<wxThreadEvent>, std::string>>{
                 {FCM_CONFIG_SENT, "sent"},
                 {FCM_CONFIG_BURNT, "burnt"},
                 {FCM_VERIFY_CONFIG_SUCCESFULL, "ok"},
                 {FCM_VERIFY_CONFIG_FAILED, "failed"}})
        {
            const std::string name = entry.second;
            Bind(entry.first,
                 [this, name](wxThreadEvent&) { events.push_back(name + "@" + std::to_string(acks)); });
        }
    }
    /// Runs the events posted so far.
    void flush()
    {
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
    }
    bool has(const std::string& name) const
    {
        for (const std::string& event : events)
            if (event.compare(0, name.size() + 1, name + "@") == 0)
                return true;
        return false;
    }
    std::vector<std::string> events;
    int acks = 0;
};

enum : unsigned char
{
    ACK = 1,
    TABLEDATA = 5,
    REALTIME = 7,
    MARKER = 146
};

/// Makes `device` hold the bytes the upload `image` writes except `differing` of them (counted from the first
/// byte it writes), which it holds inverted.
void holdTheUploadBut(const STDataModelSerial& image, STDataModelSerial& device, int differing)
{
    int changed = 0;
    for (int page = 1; page < STDataModelSerial::PAGE_COUNT; ++page)
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
            if (image.isDataDirty(page, offset))
            {
                const unsigned char value = image.getRawData(page, offset);
                device.setRawData(changed++ < differing ? value ^ 0xFF : value, page, offset, 0);
            }
}

struct ManagerFixture : public ::testing::Test
{
    ManagerFixture() : behind(controller), device(symbols, nullptr), manager(&controller, &device)
    {
        manager.AddEvtHandler(&sink);
    }

    /// Creates the upload of `text` for the types and makes the device hold the upload's bytes except
    /// `differing` of them (counted from the first defined byte).
    void prepare(int current, int upload, const std::string& text, int differing)
    {
        ASSERT_EQ(FirmwareConfigManager::INIT_READY, manager.init(current, upload));
        manager.createUploadConfig(work.write("upload.quorcfg", text));
        ASSERT_FALSE(manager.isConfigRefused()) << manager.getRefusalReason();
        ASSERT_TRUE(manager.getCreator()->updateModel());
        holdTheUploadBut(manager.getCreator()->m_model, device, differing);
    }
    void ack(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            ++sink.acks;
            EXPECT_FALSE(controller.deliver(ACK));
            sink.flush();
        }
    }
    /// A whole read of all pages as the link reports it, the device's pages unchanged.
    void readAll()
    {
        controller.deliver(MARKER, {2});
        controller.deliver(TABLEDATA, {1, 0});
        controller.deliver(MARKER, {3});
        sink.flush();
    }

    UploadFolders folders;
    TempDir work;
    RecordingController controller;
    Behind behind;
    SymbolTable symbols;
    STDataModelSerial device;
    EventSink sink;
    FirmwareConfigManager manager;
};

// A partial file of eight scalars and the map: 8 + 80 defined bytes.
std::string partialFile()
{
    return uploadConfigText("v1.1_u482913",
                            {{"rpm_limit", 0x40},
                             {"kpa_conf", 0x41},
                             {"ign_out[0]", 1},
                             {"ign_out[1]", 2},
                             {"ign_out[2]", 3},
                             {"ign_out[3]", 4},
                             {"cal_010", 5},
                             {"cal_011", 6}},
                            false, true);
}
constexpr int PartialBytes = 8 + UploadMapBytes;
} // namespace

TEST_F(ManagerFixture, RequestsAndAcknowledgementsOfEachPairOfTypes)
{
    struct Case
    {
        int current, upload, differing;
        int writes;
        std::vector<std::string> stores; // after the writes
        std::vector<std::string> events; // name@acknowledgements
    };
    const Case cases[] = {
        {-1, 2, 7, 7, {"S ManmcS0mbye 70", "S ManmcS1mbye 0"}, {"sent@7", "burnt@9"}},
        {-1, 2, 0, 0, {"S ManmcS0mbye 10", "S ManmcS1mbye 0"}, {"burnt@2"}},
        {0, 0, 3, 3, {"S ManmcS0mbye 0"}, {"sent@3", "burnt@4"}},
        {1, 1, 3, 3, {"S ManmcS1mbye 0"}, {"sent@3", "burnt@4"}},
        {1, 2, 2, 2, {"S ManmcS1mbye 20", "S ManmcS0mbye 0"}, {"sent@2", "burnt@4"}},
        // Into the table that is not active: every defined byte, and the store waits 10 ms a byte.
        {0,
         1,
         0,
         PartialBytes,
         {"S ManmcS1mbye " + std::to_string(10 * PartialBytes)},
         {"sent@88", "burnt@89"}},
        {1,
         0,
         5,
         PartialBytes,
         {"S ManmcS0mbye " + std::to_string(10 * PartialBytes)},
         {"sent@88", "burnt@89"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.upload));
        controller.requests.clear();
        sink.events.clear();
        sink.acks = 0;
        device.clear();
        prepare(c.current, c.upload, partialFile(), c.differing);
        EXPECT_EQ(c.writes > 0, manager.createUploadConfigData());
        EXPECT_EQ(PartialBytes, manager.getConfigByteCount());
        EXPECT_EQ(c.writes + static_cast<int>(c.stores.size()), manager.getExpectedAckCount());
        manager.uploadConfigToECU();
        EXPECT_EQ(c.writes, controller.writes());
        EXPECT_EQ(c.stores, controller.notWrites());
        ack(manager.getExpectedAckCount());
        EXPECT_EQ(c.events, sink.events);
        EXPECT_TRUE(manager.isRunning()) << "the read-back is still to come";
        manager.reset();
    }
}

TEST_F(ManagerFixture, PageZeroIsNeverWrittenAndTheDisplayBurns)
{
    prepare(-1, 2, partialFile(), PartialBytes);
    manager.getCreator()->m_model.setRawData(0x5A, 0, 3, 1);
    manager.createUploadData();
    for (const ConfigDataPos& pos : manager.getUploadData())
        EXPECT_NE(0, pos.pageNo);
    EXPECT_EQ(PartialBytes, static_cast<int>(manager.getUploadData().size()));

    controller.m_deviceInfo.setDevice(ECUInfo::DEVICE_ZELTA);
    // The display stores by one burn: the table types do not concern it.
    EXPECT_EQ(FirmwareConfigManager::INIT_READY, manager.init(-1, 1));
    EXPECT_EQ(1, manager.getUploadRequestCount());
    controller.requests.clear();
    manager.burnConfigToECU();
    EXPECT_EQ(std::vector<std::string>{"B"}, controller.lines());
}

// A description that declares its pages bounds the upload by them: page 0 is written when it declares
// one, and a byte where it declares no page, or past a page's end, is never written but named, so the
// upload cannot pass for whole.
TEST_F(ManagerFixture, TheDeclaredPagesBoundTheUploadFromPageZeroOnAndTheRestIsNamed)
{
    prepare(-1, 2, partialFile(), PartialBytes);
    manager.createUploadData();
    const int defined = manager.getConfigByteCount();
    ASSERT_EQ(PartialBytes, defined);
    std::vector<std::pair<int, int>> filePlaces;
    for (const ConfigDataPos& pos : manager.getDefinedData())
        filePlaces.emplace_back(pos.pageNo, pos.pageOffset);
    std::set<int> filePages;
    for (const auto& place : filePlaces)
        filePages.insert(place.first);
    ASSERT_FALSE(filePages.empty());
    ASSERT_EQ(0u, filePages.count(0));
    ASSERT_EQ(0u, filePages.count(31));
    ASSERT_LE(filePages.size(), 3u);
    VEZADescriptor& layout = manager.getCreator()->getDescription()->getVEZADescriptor();
    layout.clear();
    layout.addPage(0, "v", "V", "VEZA_GET_TABLEDATA", 0);
    layout.addVEZATable("VEZA_TABLE_VE", 0, 4, "ve");
    layout.addVEZATableToPage(0, "VEZA_TABLE_VE");
    const char* const tables[] = {"VEZA_TABLE_IGN", "VEZA_TABLE_LAMBDA", "VEZA_TABLE_H"};
    size_t table = 0;
    for (int page : filePages)
    {
        layout.addPage(page, "r", "w", "VEZA_GET_TABLEDATA", 0);
        layout.addVEZATable(tables[table], 0, 256, "t");
        layout.addVEZATableToPage(page, tables[table++]);
    }
    STDataModelSerial& image = manager.getCreator()->m_model;
    image.setRawData(0x5A, 0, 3, 1);  // the last byte of page 0
    image.setRawData(0x5B, 0, 4, 1);  // one past it
    image.setRawData(0x5C, 31, 0, 1); // a page the description has not
    manager.createUploadData();

    std::vector<std::pair<int, int>> written;
    for (const ConfigDataPos& pos : manager.getUploadData())
        written.emplace_back(pos.pageNo, pos.pageOffset);
    std::vector<std::pair<int, int>> expected{{0, 3}};
    expected.insert(expected.end(), filePlaces.begin(), filePlaces.end());
    EXPECT_EQ(expected, written);
    EXPECT_EQ(defined + 1, manager.getConfigByteCount());
    // Each is named: the line named the first and "...".
    EXPECT_EQ(wxArrayString(1, wxString("2 byte(s) outside the ECU's pages (page 0 byte 4, page 31 byte 0)")),
              manager.getLeftOutItems());
}

// A name that neither the firmware's header nor the ECU's description knows is named once, and counted once,
// by its line as the load tells it (it was told by its name alone, where the upload's summary named its
// line).
TEST_F(ManagerFixture, ANameNeitherTheHeaderNorTheEcuKnowsIsNamedOnce)
{
    const std::string file = partialFile();
    const int line = static_cast<int>(std::count(file.begin(), file.end(), '\n')) + 1;
    prepare(-1, 2, file + "rpm_limitX=11\n", 0);
    manager.createUploadData();
    const wxArrayString items = manager.getLeftOutItems();
    EXPECT_EQ(1, std::count_if(items.begin(), items.end(),
                               [](const wxString& item) { return item.Contains("rpm_limitX"); }))
        << wxJoin(items, '|');
    EXPECT_NE(wxNOT_FOUND, items.Index(wxString::Format(
                               "rpm_limitX (line %d): firmware 1.1.90 has no value of that name", line)))
        << wxJoin(items, '|');
}

// An upload that writes and whose every byte reads back equal is verified though the file also has names the
// firmware has no value or table of: they give no byte, and the result names them apart as not uploaded.
// What the file gives and the upload does not carry (a table given in part), an upload of such a file that
// writes nothing (the ECU holds its bytes already), or a file of nothing the ECU can take, still fails.
TEST_F(ManagerFixture, AnUploadWhoseBytesReadBackEqualFailsOnlyOverWhatTheFirmwareHasANameFor)
{
    // Each upload writes its two scalars, the ECU holding what the one before wrote.
    const auto scalars = [](int value) {
        return uploadConfigText("v1.1_u482913", {{"rpm_limit", value}, {"kpa_conf", value + 1}}, false,
                                false);
    };
    const std::string header = "#Version: 1.1.90\n#SerialNumber: v1.1_u482913\n";
    struct Row
    {
        const char* what;
        std::string text;
        bool verified;
        std::vector<const char*> said;
    };
    const Row rows[] = {
        {"a value name the firmware has not",
         scalars(0x40) + "rpm_limitX=11\n",
         true,
         {"Verify config was successful", "\n2 value byte(s) written.\n",
          "\n1 item(s) of the file were not uploaded:\n"
          "  rpm_limitX (line 5): firmware 1.1.90 has no value of that name\n"}},
        {"a table the firmware has not",
         scalars(0x42) + "q[0]=01 02 03 04\n",
         true,
         {"Verify config was successful", "\n2 value byte(s) written.\n",
          "\n1 item(s) of the file were not uploaded:\n"
          "  q[0] (line 5): firmware 1.1.90 has no table of that name\n"}},
        {"a name the firmware has not, the ECU holding every byte",
         scalars(0x42) + "rpm_limitX=11\n",
         false,
         {"Verify config failed!\nNothing was written: the ECU held the 2 byte(s) the upload carries.\n",
          "  rpm_limitX (line 5): firmware 1.1.90 has no value of that name\n"}},
        {"a table given in part beside a name the firmware has not",
         scalars(0x44) + "rpm_limitX=11\nj[1]=71 72 73 74 75 76 77 78\n",
         false,
         {"Verify config failed!\n", "\n2 item(s) of the file were not uploaded:\n",
          "  rpm_limitX (line 5): firmware 1.1.90 has no value of that name\n", "  j[1] (line 6): "}},
        {"nothing but a name the firmware has not",
         header + "rpm_limitX=11\n",
         false,
         {"Verify config failed!\nNothing was written: the file gives no value the ECU can take.\n"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(FirmwareConfigManager::INIT_READY, manager.init(-1, 2));
        manager.createUploadConfig(work.write("upload.quorcfg", row.text));
        ASSERT_FALSE(manager.isConfigRefused()) << manager.getRefusalReason();
        manager.createUploadConfigData();
        sink.events.clear();
        manager.uploadConfigToECU();
        ack(manager.getExpectedAckCount());
        manager.verifyConfig(false);
        // The ECU took every write: it holds what the upload carries.
        holdTheUploadBut(manager.getCreator()->m_model, device, 0);
        readAll();
        EXPECT_EQ(row.verified, sink.has("ok")) << wxJoin(manager.getLeftOutItems(), '|');
        EXPECT_EQ(!row.verified, sink.has("failed"));
        EXPECT_EQ(row.verified, manager.getConfigVerifyResult());
        const wxString said = manager.getConfigVerifyResultString();
        EXPECT_TRUE(said.StartsWith(row.said.front())) << said;
        for (const char* part : row.said)
            EXPECT_TRUE(said.Contains(part)) << part << "\nin\n" << said;
        controller.requests.clear();
    }
}

TEST_F(ManagerFixture, UploadIntoTheOtherTableLoadsTheActiveOneAfterTheReadBack)
{
    prepare(0, 1, partialFile(), 0);
    manager.createUploadConfigData();
    manager.uploadConfigToECU();
    ack(manager.getExpectedAckCount());
    controller.requests.clear();
    manager.verifyConfig(false);
    EXPECT_EQ(std::vector<std::string>{"R"}, controller.lines());
    readAll();
    EXPECT_EQ((std::vector<std::string>{"sent@88", "burnt@89", "ok@89"}), sink.events);
    EXPECT_EQ((std::vector<std::string>{"R", "S ManmcL0mbye 0", "R"}), controller.lines());
    EXPECT_FALSE(manager.isRunning());
}

TEST_F(ManagerFixture, OnlyTheReadItRequestedEndsTheReadBack)
{
    prepare(-1, 2, partialFile(), 1);
    manager.createUploadConfigData();
    manager.uploadConfigToECU();
    // A read that began before the request ends while the manager waits: not its read.
    controller.deliver(MARKER, {2});
    ack(manager.getExpectedAckCount());
    manager.verifyConfig(false);
    // Page packets and markers pass on to the handlers behind; a realtime packet does not.
    EXPECT_TRUE(controller.deliver(MARKER, {3}));
    EXPECT_TRUE(controller.deliver(MARKER, {}));
    EXPECT_TRUE(controller.deliver(TABLEDATA, {1, 0}));
    EXPECT_FALSE(controller.deliver(REALTIME, {0, 0, 0}));
    sink.flush();
    EXPECT_FALSE(sink.has("ok") || sink.has("failed"));
    EXPECT_TRUE(manager.isRunning());
    // The device still holds the old byte: its own read finds the mismatch and the retry goes out.
    controller.requests.clear();
    readAll();
    EXPECT_EQ(1, controller.writes());
    EXPECT_EQ(1u, manager.getMismatchLines().size());
    EXPECT_TRUE(controller.deliver(MARKER, {2}));
    EXPECT_TRUE(manager.isRunning());
    // Once finished, realtime packets reach the handlers behind again.
    manager.reset();
    EXPECT_TRUE(controller.deliver(REALTIME, {0, 0, 0}));
}

TEST_F(ManagerFixture, MismatchIsRetriedOnceThenFails)
{
    prepare(-1, 2, partialFile(), 2);
    manager.createUploadConfigData();
    manager.uploadConfigToECU();
    ack(4);
    manager.verifyConfig(false);
    controller.requests.clear();
    readAll(); // the device took nothing
    EXPECT_EQ(2, controller.writes());
    EXPECT_EQ((std::vector<std::string>{"S ManmcS0mbye 20", "S ManmcS1mbye 0"}), controller.notWrites());
    sink.events.clear();
    sink.acks = 0;
    ack(4);
    EXPECT_EQ((std::vector<std::string>{"sent@2", "burnt@4"}), sink.events);
    manager.verifyConfig(false);
    readAll();
    EXPECT_TRUE(sink.has("failed"));
    EXPECT_TRUE(manager.getFailureReason().empty()) << "a mismatch, not a broken operation";
    ASSERT_EQ(4u, manager.getMismatchLines().size());
    EXPECT_EQ(manager.getMismatchLines()[0], manager.getMismatchLines()[2]);
    EXPECT_TRUE(manager.getMismatchLines()[0].StartsWith(
        "pageNo: 1, pageOffset: 0, uploadValue: 96, deviceValue: 159"))
        << manager.getMismatchLines()[0];
    EXPECT_FALSE(manager.isRunning());
}

TEST_F(ManagerFixture, SilenceAndALostLinkEndTheOperation)
{
    struct Case
    {
        const char* what;
        int lose; // 0: silence, 1: the controller reports disconnection, 2: it just is not connected
        const char* reason;
    };
    const Case cases[] = {
        {"no acknowledgement", 0, "in time"},
        {"disconnected event", 1, "disconnected"},
        {"link gone", 2, "lost"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sink.events.clear();
        controller.connected = true;
        prepare(-1, 2, partialFile(), 3);
        manager.createUploadConfigData();
        manager.setStageTimeout(c.lose == 0 ? 300 : 60000);
        manager.uploadConfigToECU();
        ack(1);
        if (c.lose == 1)
        {
            QuorDeviceControllerEvent event(QDC_EVENT_DEVICE_DISCONNECTED);
            manager.ProcessEvent(event);
        }
        else if (c.lose == 2)
            controller.connected = false;
        ASSERT_TRUE(runEventLoopUntil([&] { return sink.has("failed"); }, 20000));
        EXPECT_TRUE(manager.getFailureReason().Contains(c.reason)) << manager.getFailureReason();
        EXPECT_FALSE(manager.isRunning());
        EXPECT_TRUE(controller.deliver(REALTIME, {0}));
        manager.setStageTimeout(30000);
    }
}

namespace {
/// A link that sends the manager's requests one by one as the ECU takes them: the test says how many the ECU
/// took; the rest wait in its queue until taken or taken back.
class QueueingController : public RecordingController
{
public:
    OperationWrites queuedOperationWrites() override { return waiting(false); }
    OperationWrites withdrawOperationWrites() override
    {
        ++withdrawals;
        return waiting(true);
    }
    /// The requests the ECU took, in order; the rest are queued.
    size_t taken = 0;
    int withdrawals = 0;
    /// Requests taken back (never sent).
    std::set<size_t> withdrawn;

private:
    OperationWrites waiting(bool takeBack)
    {
        OperationWrites counts;
        for (size_t i = taken; i < requests.size(); ++i)
        {
            // As the link counts and takes back: the writes and stores, never the read-back that follows.
            if (!requests[i]->dropOnLinkLoss || withdrawn.count(i) ||
                dynamic_cast<ReadAllPageCommand*>(requests[i].get()))
                continue;
            if (dynamic_cast<WritePageCommand*>(requests[i].get()))
                ++counts.ram;
            else
                ++counts.stores;
            if (takeBack)
                withdrawn.insert(i);
        }
        return counts;
    }
};
} // namespace

// The stage's limit runs from the ECU's last answer: an ECU that takes one request after another, each well
// within the limit, takes the whole upload however long it lasts. Once it stops, the upload is told ended
// after the limit, what still waits in the link's queue is taken back, and the box's words count what the
// ECU took, its stores among it.
TEST(UploadLimit, AnUploadEndsOnlyWhenTheEcuStopsAndTellsWhatItTook)
{
    struct Row
    {
        const char* what;
        size_t stopAfter; ///< of the 7 writes and the 2 stores
        const char* told;
    };
    const Row rows[] = {
        {"midway through the writes", 3,
         "The upload of 7 value byte(s) did not end. The ECU took 3 of them: what it took is in its RAM, not "
         "burnt into its flash; no store or burn was sent. The other 4 were taken back unsent and are not "
         "sent "
         "again by themselves."},
        {"between the stores", 8,
         "The upload of 7 value byte(s) did not end. The ECU took all 7 of them and 1 of the 2 store(s) "
         "after "
         "them, which burn its RAM into its flash: what it took is burnt into its flash."},
        {"in the read-back", 9,
         "The upload of 7 value byte(s) did not end. The ECU took all 7 of them and 2 of the 2 store(s) "
         "after "
         "them, which burn its RAM into its flash: what it took is burnt into its flash."},
    };
    constexpr int LimitMs = 1500;
    constexpr int AnswerEveryMs = 400;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        UploadFolders folders;
        TempDir work;
        QueueingController controller;
        SymbolTable symbols;
        STDataModelSerial device(symbols, nullptr);
        EventSink sink;
        FirmwareConfigManager manager(&controller, &device);
        manager.AddEvtHandler(&sink);
        ASSERT_EQ(FirmwareConfigManager::INIT_READY, manager.init(-1, FirmwareConfigManager::CONFIG_BOTH));
        manager.createUploadConfig(work.write("upload.quorcfg", partialFile()));
        ASSERT_TRUE(manager.getCreator()->updateModel());
        holdTheUploadBut(manager.getCreator()->m_model, device, 7);
        ASSERT_TRUE(manager.createUploadConfigData());
        manager.setStageTimeout(LimitMs);
        manager.uploadConfigToECU();
        // The link's own acknowledgements come as the requests are queued, and the front end asks for the
        // read-back at once.
        for (int i = 0; i < manager.getExpectedAckCount(); ++i)
            controller.deliver(ACK);
        sink.flush();
        ASSERT_TRUE(sink.has("burnt"));
        manager.verifyConfig(false);
        ASSERT_EQ(10u, controller.requests.size()) << "seven writes, two stores and the read-back";
        // Longer in all than the limit, each answer well within it.
        while (controller.taken < row.stopAfter)
        {
            runEventLoopFor(AnswerEveryMs);
            ++controller.taken;
            ASSERT_FALSE(sink.has("failed"))
                << "told ended while the ECU answered, after " << controller.taken;
        }
        ASSERT_TRUE(runEventLoopUntil([&] { return sink.has("failed"); }, 20000));
        EXPECT_EQ(1, controller.withdrawals);
        EXPECT_EQ(9 - row.stopAfter, controller.withdrawn.size()) << "what waited was not all taken back";
        EXPECT_EQ(row.told, manager.getUnfinishedUploadText());
        manager.RemoveEvtHandler(&sink);
    }
}

TEST_F(ManagerFixture, SingleTableUploadNeedsTheActiveTable)
{
    for (int upload : {0, 1})
        EXPECT_EQ(FirmwareConfigManager::INIT_TABLE_UNDETERMINED, manager.init(-1, upload));
    EXPECT_EQ(FirmwareConfigManager::INIT_READY, manager.init(-1, 2));
    controller.connected = false;
    EXPECT_EQ(FirmwareConfigManager::INIT_DEVICE_NOT_USABLE, manager.init(-1, 2));
}

TEST_F(ManagerFixture, FilterFiles)
{
    const wxString config = work.write("full.quorcfg", uploadConfigText("v1.1_u482913", {}));
    struct Case
    {
        const char* what;
        std::string filter; // "-": no file
        int result;
        size_t scalars;
        const char* log;
    };
    const Case cases[] = {
        {"same key three ways", "rpm_limit=3\nrpm_limit\nrpm_limit =4\n",
         FirmwareConfigManager::FILTER_SOME_KEYS_MISSING, 1, "rpm_limit <br>"},
        {"all keys present", "rpm_limit=1\nj\n", FirmwareConfigManager::FILTER_OK, 1, ""},
        {"no key present", "nosuch\nother=1\n", FirmwareConfigManager::FILTER_ALL_KEYS_MISSING, 0,
         "All filter keys missing!<br>"},
        // No key keeps nothing of the file: it is no filter whose every key the file gives.
        {"empty file", "", FirmwareConfigManager::FILTER_ALL_KEYS_MISSING, 0, "All filter keys missing!<br>"},
        {"comments and blank lines", "# mine\n\n  \n", FirmwareConfigManager::FILTER_ALL_KEYS_MISSING, 0,
         "line 1: \"# mine\" (a comment)<br>"},
        {"unreadable file", "-", FirmwareConfigManager::FILTER_REFUSED, 0, "refused"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(FirmwareConfigManager::INIT_READY, manager.init(-1, 2));
        const wxString filter =
            c.filter == "-" ? work.file("absent.txt") : work.write("filter.txt", c.filter);
        EXPECT_EQ(c.result, manager.applyFilter(config, filter));
        EXPECT_TRUE(manager.getApplyFilterHtmlLog().Contains(c.log)) << manager.getApplyFilterHtmlLog();
        if (c.result == FirmwareConfigManager::FILTER_REFUSED)
        {
            EXPECT_TRUE(manager.isConfigRefused());
            EXPECT_FALSE(manager.createUploadConfigData());
            controller.requests.clear();
            manager.uploadConfigToECU();
            EXPECT_TRUE(controller.requests.empty());
            sink.flush();
            EXPECT_TRUE(sink.has("failed"));
        }
        else
        {
            EXPECT_EQ(c.scalars, manager.getCreator()->m_config->getScalarNames().size());
        }
    }
}

TEST_F(ManagerFixture, VerifyOnlyComparesTheDevicesImageWithTheFile)
{
    for (bool changed : {false, true})
    {
        SCOPED_TRACE(changed ? "changed" : "matching");
        sink.events.clear();
        device.clear();
        // Full file of the whole firmware: the device's image written out must equal it.
        prepare(-1, 2, uploadConfigText("v1.1_u482913", {}), changed ? 1 : 0);
        controller.requests.clear();
        manager.verifyConfigFromECU();
        EXPECT_TRUE(manager.isVerifyOnly());
        EXPECT_EQ(std::vector<std::string>{"R"}, controller.lines());
        readAll();
        EXPECT_EQ(!changed, sink.has("ok"));
        EXPECT_EQ(changed, sink.has("failed"));
        EXPECT_EQ(!changed, manager.getConfigVerifyResult());
        EXPECT_TRUE(manager.getConfigVerifyResultString().StartsWith(
            changed ? "Verify config failed!\n" : "Verify config was successful!\n"));
    }
}

} // namespace upload_manager_tests

namespace upload_manager_tests {
namespace {

/// A description the program ships, loaded with one set of its flags.
struct ShippedDescription
{
    const char* name;
    /// Under the source tree's root.
    const char* file;
    const char* version;
    std::vector<std::pair<const char*, bool>> flags;
};

/// The first start's description and the sample's, with the flags that choose other conversions of the
/// same bytes (the raw lambda tables are converted by formulas).
const ShippedDescription ShippedDescriptions[] = {
    {"sample 1.1.90", "resources/sample/quorDesk-k7-1.1.90.ini", "1.1.90", {}},
    {"first start 1.2.23", "compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini", "1.2.23", {}},
    {"first start 1.2.23, high boost",
     "compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini",
     "1.2.23",
     {{"HIGHBOOST", true}}},
    {"first start 1.2.23, raw lambda table in AFR",
     "compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini",
     "1.2.23",
     {{"USE_RAW_LAMBDA_TABLE", true}, {"USEAFR147", true}}},
    {"first start 1.2.23, raw lambda table in lambda",
     "compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini",
     "1.2.23",
     {{"USE_RAW_LAMBDA_TABLE", true}, {"USEAFR147", false}}},
};

/// Every constant of the description that holds bytes of its own.
/// The shipped description parsed into `description`, every flag it asks given, off unless the row sets it.
void loadShipped(const ShippedDescription& shipped, MTConfigData& description)
{
    const wxString file = QUOR_TEST_DATA_DIR "/../../../" + wxString(shipped.file);
    BoolHash flags;
    for (const wxString& line : wxSplit(wxString::FromUTF8(TempDir::read(file)), '\n', 0))
        if (line.StartsWith("#if "))
            flags[line.Mid(4).Trim()] = false;
    for (const auto& flag : shipped.flags)
        flags[flag.first] = flag.second;
    K7iniParser parser(&description, &flags);
    parser.parse(file, true);
    ASSERT_TRUE(parser.getProblems().empty()) << parser.getProblems()[0];
    description.m_iniVersion = shipped.version;
    description.m_valid = true;
}

std::vector<const Symbol*> pageConstants(MTConfigData& description)
{
    std::vector<const Symbol*> constants;
    for (auto& page : description.getSymbolMgr().getTheSymbolOrder())
        if (page.second)
            for (const Symbol* symbol : *page.second)
                if (symbol && symbol->isConst() && symbol->m_expr.empty() && symbol->m_offset >= 0)
                    constants.push_back(symbol);
    return constants;
}

/// Gives every element of every constant a raw number other than 0 and other than its neighbour's, in
/// page order (a constant over the bytes of an earlier one gives them its own numbers).
void giveEveryConstantARaw(const std::vector<const Symbol*>& constants, STDataModelSerial& model)
{
    int seed = 0;
    for (const Symbol* symbol : constants)
    {
        const bool array = symbol->m_order != 0;
        const unsigned rows = array ? unsigned(std::max(1, symbol->m_shape[1])) : 1u;
        const unsigned cols = array ? unsigned(std::max(1, symbol->m_shape[0])) : 1u;
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned c = 0; c < cols; ++c)
            {
                ++seed;
                if (symbol->m_bitLo != -1)
                {
                    const int top = (1 << std::min(8, symbol->m_bitHi - symbol->m_bitLo + 1)) - 1;
                    model.setModelData(*symbol, r, c, 1 + seed % top);
                    continue;
                }
                if (symbol->m_float)
                {
                    model.setModelData(*symbol, r, c, 1.5 + seed % 100);
                    continue;
                }
                double lo = 0, hi = 0;
                symbol->rawRange(lo, hi);
                const int64_t raw = 1 + seed % static_cast<int64_t>(std::min(hi, 250.0));
                ASSERT_TRUE(model.setRawModelData(*symbol, r, c, symbol->m_signed && seed % 2 ? -raw : raw))
                    << symbol->getName();
            }
    }
}

/// The bytes of the constants where `now` differs from `want`, named; empty when none.
std::string differingBytes(const std::vector<const Symbol*>& constants, STDataModelSerial& want,
                           STDataModelSerial& now)
{
    std::string text;
    std::set<std::pair<int, int>> told;
    for (const Symbol* symbol : constants)
        for (long i = 0; i < symbol->pageBytes(); ++i)
        {
            const int page = symbol->m_pageNo, offset = symbol->m_offset + static_cast<int>(i);
            if (want.getRawData(page, offset) == now.getRawData(page, offset) ||
                !told.insert({page, offset}).second)
                continue;
            if (told.size() <= 12)
                text += wxString::Format(" %s (page %d byte %d): %d, not %d;", symbol->getName(), page,
                                         offset, now.getRawData(page, offset), want.getRawData(page, offset))
                            .ToStdString();
        }
    return told.empty() ? text : std::to_string(told.size()) + " bytes differ:" + text;
}

} // namespace

TEST(ShippedDescriptionsMsq, EveryConstantComesBackFromTheExportByteForByteAndVerifiesAgainstItsSource)
{
    UploadFolders folders;
    TempDir work;
    MTConfigData* const shown = MTConfigHelper::s_mtConfigData;
    for (const ShippedDescription& shipped : ShippedDescriptions)
    {
        SCOPED_TRACE(shipped.name);
        MTConfigData description;
        ASSERT_NO_FATAL_FAILURE(loadShipped(shipped, description));
        const std::vector<const Symbol*> constants = pageConstants(description);
        ASSERT_FALSE(constants.empty());

        // The ECU's configuration as the program holds it, every constant other than 0.
        STDataModelSerial source(description.getSymbolTable(), &description.getVEZADescriptor());
        giveEveryConstantARaw(constants, source);
        const wxString path = work.file(wxString(shipped.name) + ".msq");
        STDataIOMSQ writer(&description.getSymbolMgr(), &description.getVEZADescriptor(),
                           wxArrayString(1, &path));
        writer.setModel(&source);
        ASSERT_TRUE(writer.writeAllData()) << writer.getError();
        EXPECT_TRUE(writer.getUncomputed().empty()) << writer.getUncomputed()[0];

        // Read back into a fresh image: every byte of every constant is the source's.
        STDataIOMSQReader reader;
        ASSERT_TRUE(reader.read(path)) << reader.getError();
        STDataModelSerial fresh(description.getSymbolTable(), &description.getVEZADescriptor());
        const STDataIOMSQReader::Applied applied = reader.applyTo(description.getSymbolMgr(), fresh);
        EXPECT_EQ(applied.notApplied, 0u) << applied.leftOut[0];
        EXPECT_EQ(applied.symbols.size(), constants.size());
        EXPECT_EQ(differingBytes(constants, source, fresh), "");

        // Config Verify of the export against the ECU it came from.
        MTConfigHelper::s_mtConfigData = &description;
        RecordingController controller;
        controller.m_deviceInfo.m_firmwareInfo.setFirmwareVersion(shipped.version);
        STDataModelSerial device(source);
        EventSink sink;
        FirmwareConfigManager manager(&controller, &device);
        manager.AddEvtHandler(&sink);
        ASSERT_EQ(FirmwareConfigManager::INIT_READY, manager.init(-1, FirmwareConfigManager::CONFIG_BOTH));
        manager.createUploadConfig(path);
        EXPECT_FALSE(manager.isConfigRefused()) << manager.getRefusalReason();
        manager.verifyConfigFromECU();
        EXPECT_EQ(std::vector<std::string>{"R"}, controller.lines());
        controller.deliver(MARKER, {2});
        controller.deliver(TABLEDATA, {1, 0});
        controller.deliver(MARKER, {3});
        sink.flush();
        EXPECT_TRUE(sink.has("ok"));
        EXPECT_TRUE(manager.getConfigVerifyResultString().StartsWith("Verify config was successful!\n"))
            << manager.getConfigVerifyResultString();
        MTConfigHelper::s_mtConfigData = shown;
    }
}

} // namespace upload_manager_tests

namespace upload_manager_tests {
namespace {

/// The bits of each byte (page, offset) the constant's values are stored in.
std::map<std::pair<int, int>, unsigned> bitsOf(const Symbol& symbol)
{
    std::map<std::pair<int, int>, unsigned> bits;
    if (symbol.m_bitLo == -1)
    {
        for (long i = 0; i < symbol.pageBytes(); ++i)
            bits[{symbol.m_pageNo, symbol.m_offset + static_cast<int>(i)}] = 0xFF;
        return bits;
    }
    const int size = std::max(1, std::min(4, symbol.m_sizeOf));
    const uint64_t mask = ((uint64_t(1) << (symbol.m_bitHi - symbol.m_bitLo + 1)) - 1) << symbol.m_bitLo;
    for (int i = 0; i < size; ++i)
        if (const unsigned byte = unsigned(mask >> (8 * (size - 1 - i))) & 0xFF)
            bits[{symbol.m_pageNo, symbol.m_offset + i}] = byte;
    return bits;
}

/// The sets of two or more constants whose bits overlap, each in the order of the MSQ file.
std::vector<std::vector<const Symbol*>> sharedBytes(const std::vector<const Symbol*>& constants,
                                                    const STDataIOMSQReader& file)
{
    std::vector<size_t> parent(constants.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    const auto root = [&parent](size_t i) {
        while (parent[i] != i)
            i = parent[i];
        return i;
    };
    std::map<std::pair<int, int>, std::vector<std::pair<size_t, unsigned>>> owners;
    for (size_t i = 0; i < constants.size(); ++i)
        for (const auto& byte : bitsOf(*constants[i]))
        {
            for (const auto& other : owners[byte.first])
                if (other.second & byte.second)
                    parent[root(other.first)] = root(i);
            owners[byte.first].push_back({i, byte.second});
        }
    std::map<wxString, size_t> order;
    for (size_t i = 0; i < file.constants().size(); ++i)
        order.emplace(file.constants()[i].name, i);
    std::map<size_t, std::vector<const Symbol*>> sets;
    for (size_t i = 0; i < constants.size(); ++i)
        sets[root(i)].push_back(constants[i]);
    std::vector<std::vector<const Symbol*>> shared;
    for (auto& set : sets)
    {
        if (set.second.size() < 2)
            continue;
        std::sort(set.second.begin(), set.second.end(), [&order](const Symbol* a, const Symbol* b) {
            return order.at(a->getName()) < order.at(b->getName());
        });
        shared.push_back(set.second);
    }
    return shared;
}

/// Moves the first value of the constant by `step`: a bit setting to another option, a number to another raw
/// number of its range.
void stepFirstValue(STDataModelSerial& model, const Symbol& symbol, int step)
{
    if (symbol.m_bitLo != -1)
    {
        const unsigned options = 1u << (symbol.m_bitHi - symbol.m_bitLo + 1);
        model.setModelData(symbol, 0, 0, double((model.getBits(symbol) + unsigned(step)) % options));
        return;
    }
    if (symbol.m_float)
    {
        model.setModelData(symbol, 0, 0, model.getViewerData(symbol, 0, 0) + step);
        return;
    }
    double lo = 0, hi = 0;
    symbol.rawRange(lo, hi);
    const int64_t raw = model.getRawModelData(symbol, 0, 0);
    ASSERT_TRUE(model.setRawModelData(symbol, 0, 0, raw + step <= hi ? raw + step : raw - step))
        << symbol.getName();
}

/// The element of the constant in an MSQ text, "<constant ...>...</constant>".
std::string constantElement(const std::string& text, const wxString& name)
{
    const size_t at = text.find(" name=\"" + name.ToStdString() + "\"");
    const size_t start = at == std::string::npos ? at : text.rfind("<constant", at);
    const size_t end = start == std::string::npos ? start : text.find("</constant>", start);
    return end == std::string::npos ? std::string() : text.substr(start, end + 11 - start);
}

/// The text with the element of `name` replaced by `element`.
std::string withElement(std::string text, const wxString& name, const std::string& element)
{
    const std::string old = constantElement(text, name);
    const size_t at = text.find(old);
    return old.empty() ? std::string() : text.replace(at, old.size(), element);
}

/// The bits of the constant's first value (of a table its first element).
std::map<std::pair<int, int>, unsigned> firstValueBits(const Symbol& symbol)
{
    std::map<std::pair<int, int>, unsigned> bits = bitsOf(symbol);
    if (symbol.m_order != 0)
        bits.erase(bits.lower_bound({symbol.m_pageNo, symbol.m_offset + symbol.elementSize()}), bits.end());
    return bits;
}

/// Whether the two models give the bits both constants' first values take different values.
bool disagree(const Symbol& a, const Symbol& b, const STDataModelBase& one, const STDataModelBase& two)
{
    const auto bitsOfB = firstValueBits(b);
    for (const auto& byte : firstValueBits(a))
    {
        const auto both = bitsOfB.find(byte.first);
        if (both == bitsOfB.end())
            continue;
        const unsigned common = byte.second & both->second;
        if ((one.getRawData(byte.first.first, byte.first.second) ^
             two.getRawData(byte.first.first, byte.first.second)) &
            common)
            return true;
    }
    return false;
}

/// Where the bytes of the constants' bits differ, named; empty when none.
std::string differingBits(const std::vector<const Symbol*>& constants, const STDataModelBase& want,
                          const STDataModelBase& now)
{
    std::string text;
    for (const Symbol* symbol : constants)
        for (const auto& byte : bitsOf(*symbol))
        {
            const unsigned a = want.getRawData(byte.first.first, byte.first.second) & byte.second;
            const unsigned b = now.getRawData(byte.first.first, byte.first.second) & byte.second;
            if (a != b)
                text += wxString::Format(" %s (page %d byte %d): %u, not %u;", symbol->getName(),
                                         byte.first.first, byte.first.second, b, a)
                            .ToStdString();
        }
    return text;
}

} // namespace

// Constants that share a byte are each written by the MSQ export. Of every such set in every shipped
// description the first, a middle and the last in the file's order is edited alone, edited beside another
// alias that gives the byte another value, and refused beside another's edit; each file is opened offline,
// verified against the ECU it came from and uploaded to it. The byte is the edit, or a box names the
// constants whose values disagree and nothing calls a value not taken applied or successful; a refused
// alias leaves its byte.
TEST(ShippedDescriptionsMsq, AnEditOfAConstantThatSharesItsByteIsTakenOrEveryAliasIsNamed)
{
    UploadFolders folders;
    TempDir work;
    MTConfigData* const shown = MTConfigHelper::s_mtConfigData;
    size_t edits = 0, conflicts = 0, refusals = 0;
    std::set<std::string> files;
    for (const ShippedDescription& shipped : ShippedDescriptions)
    {
        // The flags choose other conversions, not other bytes: each file's aliases are taken once.
        if (!files.insert(shipped.file).second)
            continue;
        SCOPED_TRACE(shipped.name);
        MTConfigData description;
        ASSERT_NO_FATAL_FAILURE(loadShipped(shipped, description));
        MTConfigHelper::s_mtConfigData = &description;
        const std::vector<const Symbol*> constants = pageConstants(description);
        STDataModelSerial source(description.getSymbolTable(), &description.getVEZADescriptor());
        giveEveryConstantARaw(constants, source);
        const auto exported = [&](STDataModelSerial& model, const wxString& name) {
            const wxString path = work.file(name);
            STDataIOMSQ writer(&description.getSymbolMgr(), &description.getVEZADescriptor(),
                               wxArrayString(1, &path));
            writer.setModel(&model);
            EXPECT_TRUE(writer.writeAllData()) << writer.getError();
            return TempDir::read(path);
        };
        const std::string original = exported(source, "source.msq");
        STDataIOMSQReader sourceFile;
        ASSERT_TRUE(sourceFile.read(work.file("source.msq")));
        const std::vector<std::vector<const Symbol*>> shared = sharedBytes(constants, sourceFile);

        for (const std::vector<const Symbol*>& aliases : shared)
            for (const size_t at : std::set<size_t>{0, aliases.size() / 2, aliases.size() - 1})
            {
                const Symbol& edited = *aliases[at];
                const Symbol& other = *aliases[(at + 1) % aliases.size()];
                STDataModelSerial alone(source);
                stepFirstValue(alone, edited, 1);
                const std::string editText = constantElement(exported(alone, "alone.msq"), edited.getName());
                // The other alias's edit of its first value, where that gives the bits it shares with the
                // edited value another value than this edit.
                std::string otherText;
                for (int step = 1; step < 4 && otherText.empty(); ++step)
                {
                    STDataModelSerial beside(source);
                    stepFirstValue(beside, other, step);
                    if (!differingBits({&other}, source, beside).empty() &&
                        disagree(edited, other, alone, beside))
                        otherText = constantElement(exported(beside, "beside.msq"), other.getName());
                }
                enum Kind
                {
                    ALONE,
                    DISAGREE,
                    REFUSED
                };
                for (const Kind kind : {ALONE, DISAGREE, REFUSED})
                {
                    // An edit beside another alias's is tried at the set's first alias.
                    if (kind != ALONE && (otherText.empty() || at != 0))
                        continue;
                    SCOPED_TRACE(edited.getName() + " of " + wxString::Format("%zu", aliases.size()) +
                                 (kind == ALONE      ? " alone"
                                  : kind == DISAGREE ? " beside "
                                                     : " refused beside ") +
                                 (kind == ALONE ? wxString() : other.getName()));
                    std::string text = original;
                    if (kind == REFUSED)
                    {
                        const std::string element = constantElement(text, edited.getName());
                        const size_t open = element.find('>');
                        text = withElement(text, edited.getName(),
                                           element.substr(0, open + 1) + "1e308</constant>");
                    }
                    else
                        text = withElement(text, edited.getName(), editText);
                    if (kind != ALONE)
                        text = withElement(text, other.getName(), otherText);
                    ASSERT_FALSE(text.empty());
                    const wxString path = work.write("edited.msq", text);
                    (kind == ALONE ? edits : kind == DISAGREE ? conflicts : refusals) += 1;
                    // The bytes the program and the ECU must end with, and the aliases whose values of the
                    // file they no longer hold.
                    const STDataModelSerial& want = kind == ALONE ? alone : source;
                    std::vector<wxString> yielded;
                    for (const Symbol* alias : aliases)
                        if (kind == ALONE && alias != &edited &&
                            !differingBits({alias}, source, alone).empty())
                            yielded.push_back(alias->getName());
                    const auto namesTheDisagreement = [&](const wxString& said) {
                        return kind == ALONE || (said.Contains(edited.getName() + ": ") &&
                                                 said.Contains(other.getName() + ": "));
                    };

                    // Opened offline over the configuration the file came from.
                    STDataModelSerial shownCopy(source), deviceCopy(source);
                    STDataMgrFacade mgr;
                    mgr.setModel(&shownCopy);
                    mgr.setDeviceModel(&deviceCopy);
                    STDataIOMSQReader reader;
                    ASSERT_TRUE(reader.read(path));
                    const STDataIOMSQReader::Applied applied =
                        reader.applyTo(description.getSymbolMgr(), mgr);
                    EXPECT_EQ(differingBits(aliases, want, shownCopy), "");
                    const wxString leftOut = wxJoin(applied.leftOut, '\n');
                    EXPECT_TRUE(namesTheDisagreement(leftOut)) << leftOut;
                    EXPECT_EQ(applied.notApplied == 0, kind == ALONE) << leftOut;
                    const wxString lines = " " + wxJoin(applied.aliases, '\n');
                    // An alias is applied unless a value of it was not taken, and named beside the edit
                    // where the file's value of it is no longer what the bytes hold.
                    for (const Symbol* alias : aliases)
                    {
                        const bool named =
                            std::find(yielded.begin(), yielded.end(), alias->getName()) != yielded.end();
                        const bool taken = std::find(applied.symbols.begin(), applied.symbols.end(), alias) !=
                                           applied.symbols.end();
                        if (kind == ALONE)
                            EXPECT_EQ(taken, !named) << alias->getName();
                        else if (alias == &edited || alias == &other)
                            EXPECT_FALSE(taken) << alias->getName();
                        const bool inLines = lines.Contains(" " + alias->getName() + " ") ||
                                             lines.Contains(" " + alias->getName() + "[");
                        EXPECT_EQ(inLines, named || (!yielded.empty() && alias == &edited))
                            << alias->getName() << " in " << lines;
                    }

                    // Config Verify against the ECU that holds what the file came from, once for each set:
                    // it compares the bytes the upload's read-back compares.
                    RecordingController controller;
                    controller.m_deviceInfo.m_firmwareInfo.setFirmwareVersion(shipped.version);
                    STDataModelSerial ecu(source);
                    EventSink sink;
                    if (at == 0)
                    {
                        FirmwareConfigManager manager(&controller, &ecu);
                        manager.AddEvtHandler(&sink);
                        ASSERT_EQ(FirmwareConfigManager::INIT_READY,
                                  manager.init(-1, FirmwareConfigManager::CONFIG_BOTH));
                        manager.createUploadConfig(path);
                        manager.verifyConfigFromECU();
                        controller.deliver(MARKER, {2});
                        controller.deliver(TABLEDATA, {1, 0});
                        controller.deliver(MARKER, {3});
                        sink.flush();
                        const wxString said = manager.getConfigVerifyResultString();
                        EXPECT_TRUE(said.StartsWith("Verify config failed!\n")) << said;
                        EXPECT_TRUE(namesTheDisagreement(said)) << said;
                    }

                    // Config upload to it: what it writes, and what the box says of it.
                    controller.requests.clear();
                    sink.events.clear();
                    FirmwareConfigManager manager(&controller, &ecu);
                    manager.AddEvtHandler(&sink);
                    ASSERT_EQ(FirmwareConfigManager::INIT_READY,
                              manager.init(-1, FirmwareConfigManager::CONFIG_BOTH));
                    manager.createUploadConfig(path);
                    EXPECT_EQ(manager.createUploadConfigData(), kind == ALONE);
                    const wxString summary = manager.getCreateConfigResult();
                    EXPECT_TRUE(namesTheDisagreement(summary)) << summary;
                    manager.uploadConfigToECU();
                    for (const auto& command : controller.requests)
                        if (auto* write = dynamic_cast<WritePageCommand*>(command.get()))
                            ecu.setRawData(write->value, int(write->page), int(write->offset), ECU);
                    for (int i = 0; i < manager.getExpectedAckCount(); ++i)
                        controller.deliver(ACK);
                    sink.flush();
                    ASSERT_TRUE(sink.has("burnt"));
                    // The read-back the upload window asks for once the ECU has burnt.
                    manager.verifyConfig(false);
                    controller.deliver(MARKER, {2});
                    controller.deliver(TABLEDATA, {1, 0});
                    controller.deliver(MARKER, {3});
                    sink.flush();
                    EXPECT_EQ(differingBits(aliases, want, ecu), "");
                    const wxString said = manager.getConfigVerifyResultString();
                    EXPECT_TRUE(said.StartsWith(kind == ALONE ? "Verify config was successful!\n"
                                                              : "Verify config failed!\n"))
                        << said;
                    EXPECT_TRUE(namesTheDisagreement(said)) << said;
                    EXPECT_FALSE(said.Contains("already held")) << said;
                    for (const wxString& name : yielded)
                        EXPECT_TRUE(said.Contains(" " + name + " ") || said.Contains(" " + name + "["))
                            << name << " not named in " << said;
                }
            }
    }
    MTConfigHelper::s_mtConfigData = shown;
    std::cout << edits << " edits alone, " << conflicts << " beside a disagreeing alias, " << refusals
              << " refused beside an edit\n";
    EXPECT_GT(edits, 0u);
    EXPECT_GT(conflicts, 0u);
    EXPECT_GT(refusals, 0u);
}

} // namespace upload_manager_tests
