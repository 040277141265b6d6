// The upload manager against a recording device controller: the requests of each pair of table types,
// the acknowledgement counts behind its events, page 0, the burn of the display, the read-back that only
// its own read ends, the retry and its failure, time-outs and a lost link, filters and verify-only.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "data/QuorCommand.h"
#include "data/STDataModel.h"
#include "firmware/config/FirmwareConfigCreator.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "tests/firmware/UploadTestSupport.h"
#include "tests/support/EventLoop.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <wx/app.h>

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
        const STDataModelSerial& image = manager.getCreator()->m_model;
        int changed = 0;
        for (int page = 1; page < STDataModelSerial::PAGE_COUNT; ++page)
            for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
                if (image.isDataDirty(page, offset))
                {
                    const unsigned char value = image.getRawData(page, offset);
                    device.setRawData(changed++ < differing ? value ^ 0xFF : value, page, offset, 0);
                }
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
    EXPECT_EQ(wxArrayString(1, wxString("2 byte(s) outside the ECU's pages (page 0 byte 4, ...)")),
              manager.getLeftOutItems());
}

// A name that neither the firmware's header nor the ECU's description knows is named once, and counted once.
TEST_F(ManagerFixture, ANameNeitherTheHeaderNorTheEcuKnowsIsNamedOnce)
{
    prepare(-1, 2, partialFile() + "rpm_limitX=11\n", 0);
    manager.createUploadData();
    const wxArrayString items = manager.getLeftOutItems();
    EXPECT_EQ(1, std::count_if(items.begin(), items.end(),
                               [](const wxString& item) { return item.Contains("rpm_limitX"); }))
        << wxJoin(items, '|');
    EXPECT_NE(wxNOT_FOUND, items.Index("rpm_limitX: the ECU has no value of that name"))
        << wxJoin(items, '|');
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
