// The upload manager with the real device controller and MegaTune client over a pseudo-terminal to the
// simulated ECU with its stored tables A and B: uploads into both tables, a dropped write retried or
// failing, an upload into the other table that loads the active one back, a pulled cable, and
// verification of a matching and a changed file.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "data/QuorCommand.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "tests/firmware/UploadTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/GivenRequests.h"
#include "tests/support/SimK7Ecu.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {
enum : int
{
    TABLEDATA = 5,
    READ_SENSORS = 7,
    MARKER = 146
};

/// The application around the manager: the central controller's handling of the link's packets (pages
/// into the device model, realtime counted), the dispatcher that hands link events to the manager, and
/// the driver that starts the read-back on FCM_CONFIG_BURNT.
class App : public wxEvtHandler
{
public:
    App(STDataModelSerial& device, FirmwareConfigManager*& manager) : m_device(device), m_manager(manager)
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            events.push_back(e.GetId());
            if (m_manager)
                m_manager->ProcessEvent(e);
        });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) {
            if (m_manager)
                m_manager->ProcessEvent(e);
        });
        Bind(FCM_CONFIG_BURNT, [this](wxThreadEvent&) {
            ++burnt;
            m_manager->verifyConfig(false);
        });
        Bind(FCM_VERIFY_CONFIG_SUCCESFULL, [this](wxThreadEvent&) { ++succeeded; });
        Bind(FCM_VERIFY_CONFIG_FAILED, [this](wxThreadEvent&) { ++failed; });
    }
    void listenTo(wxEvtHandler& controller)
    {
        controller.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            const VEZAPacket& packet = e.GetPacket();
            if (packet.getType() == READ_SENSORS)
                ++realtime;
            else if (packet.getType() == MARKER && packet.size() > 0 && packet.data()[0] == 3)
                ++readsEnded;
            m_device.process(packet, nullptr);
            e.Skip();
        });
    }
    bool has(int event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    int finished() const { return succeeded + failed; }

    std::vector<int> events;
    int realtime = 0;
    int readsEnded = 0;
    int burnt = 0;
    int succeeded = 0;
    int failed = 0;

private:
    STDataModelSerial& m_device;
    FirmwareConfigManager*& m_manager;
};

class UploadEndToEnd : public ::testing::Test
{
protected:
    UploadEndToEnd() : m_device(m_symbols, m_descriptor.get()), m_app(m_device, m_managerRef)
    {
        prepareUploadLink(m_ecu, m_config, m_dir.file("ecu"));
    }
    ~UploadEndToEnd() override
    {
        m_managerRef = nullptr;
        m_manager.reset();
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
    }

    void link()
    {
        const wxString path = m_dir.file("ecu");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(m_ecu.slavePath().c_str(), path.c_str()), 0);
    }

    /// Connects, streams realtime and reads every page into the device model, as the program does.
    void connect()
    {
        m_ecu.setBaudRate(9600);
        ASSERT_TRUE(m_ecu.startPty());
        link();
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_app);
        m_app.listenTo(*m_controller);
        m_controller->start(m_config, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return m_app.has(QDC_EVENT_DEVICE_CONNECTED); }, 60000));
        m_controller->enableRealtime();
        refresh();
        m_manager = std::make_unique<FirmwareConfigManager>(m_controller.get(), &m_device);
        m_manager->AddEvtHandler(&m_app);
        m_managerRef = m_manager.get();
    }

    void refresh()
    {
        const int before = m_app.readsEnded;
        m_controller->request(linksOwnRequest<ReadAllPageCommand>());
        ASSERT_TRUE(runEventLoopUntil([&] { return m_app.readsEnded > before; }, 20000));
    }

    /// Runs an upload of the files read together (one, or those the project roads choose) to its end;
    /// false with a failure when it did not end.
    bool uploadFiles(const wxArrayString& files, int current = -1, int target = 2)
    {
        const int before = m_app.finished();
        EXPECT_EQ(FirmwareConfigManager::INIT_READY, m_manager->init(current, target));
        m_manager->createUploadConfig(files);
        EXPECT_FALSE(m_manager->isConfigRefused()) << m_manager->getRefusalReason();
        m_manager->createUploadConfigData();
        m_manager->uploadConfigToECU();
        const bool ended = runEventLoopUntil([&] { return m_app.finished() > before; }, 60000);
        EXPECT_TRUE(ended);
        return ended;
    }

    /// Runs a verify of the files read together (Verify Config Files) to its end; false with a failure when
    /// it was refused or did not end.
    bool verifyFiles(const wxArrayString& files)
    {
        const int before = m_app.finished();
        EXPECT_EQ(FirmwareConfigManager::INIT_READY, m_manager->init(-1, 2));
        m_manager->createUploadConfig(files);
        EXPECT_FALSE(m_manager->isConfigRefused()) << m_manager->getRefusalReason();
        m_manager->verifyConfigFromECU();
        const bool ended = runEventLoopUntil([&] { return m_app.finished() > before; }, 60000);
        EXPECT_TRUE(ended);
        return ended && !m_manager->isConfigRefused();
    }

    /// Runs an upload of `text` to its end; returns whether it verified.
    bool upload(int current, int target, const std::string& text)
    {
        const int before = m_app.finished();
        uploadFiles(wxArrayString(1, m_dir.write("upload.quorcfg", text)), current, target);
        return m_app.succeeded > 0 && m_app.finished() == before + 1 && m_app.failed == 0;
    }

    bool verifyOnly(const std::string& text)
    {
        const int before = m_app.finished();
        EXPECT_EQ(FirmwareConfigManager::INIT_READY, m_manager->init(-1, 2));
        m_manager->createUploadConfig(m_dir.write("verify.quorcfg", text));
        m_manager->verifyConfigFromECU();
        EXPECT_TRUE(runEventLoopUntil([&] { return m_app.finished() > before; }, 60000));
        return m_manager->getConfigVerifyResult();
    }

    unsigned char ecuScalar(const std::string& name, int table = -1) const
    {
        const std::vector<unsigned char> page =
            table < 0 ? m_ecu.pageRam(UploadEcuScalarIndex)
                      : m_ecu.storedTable(SimK7Ecu::Table(table), UploadEcuScalarIndex);
        return page[static_cast<size_t>(uploadScalarOffset(name))];
    }

    // Three scalars that differ from what the ECU holds; the map is the ECU's own.
    static std::string threeChanges()
    {
        return uploadConfigText(SimK7Ecu::SerialText,
                                {{"rpm_limit", 0x55}, {"kpa_conf", 0x56}, {"cal_010", 0x57}}, false, true);
    }

    UploadFolders m_folders;
    TempDir m_dir;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = uploadDescriptor();
    DescriptionHookScope m_descriptionHook{m_descriptor.get()};
    SymbolTable m_symbols;
    STDataModelSerial m_device;
    FirmwareConfigManager* m_managerRef = nullptr;
    App m_app;
    CommunicationConfig m_config;
    std::unique_ptr<QuorDeviceController> m_controller;
    std::unique_ptr<FirmwareConfigManager> m_manager;
};
} // namespace

TEST_F(UploadEndToEnd, IntoBothTablesWritesOnlyTheDifferences)
{
    connect();
    const int writesBefore = m_ecu.writesApplied();
    ASSERT_TRUE(upload(-1, 2, threeChanges())) << m_manager->getFailureReason();
    EXPECT_EQ(3, m_ecu.writesApplied() - writesBefore);
    EXPECT_EQ((std::vector<std::string>{"S0", "S1"}), m_ecu.tableCommands());
    for (int table : {SimK7Ecu::TABLE_A, SimK7Ecu::TABLE_B})
    {
        EXPECT_EQ(0x55, ecuScalar("rpm_limit", table));
        EXPECT_EQ(0x57, ecuScalar("cal_010", table));
    }
    EXPECT_EQ(0x56, m_device.getRawData(UploadScalarPage, uploadScalarOffset("kpa_conf")));
    EXPECT_TRUE(m_manager->getMismatchLines().empty());
    // The realtime stream goes on once the manager has let go of the link.
    const int realtime = m_app.realtime;
    EXPECT_TRUE(runEventLoopUntil([&] { return m_app.realtime > realtime + 3; }, 20000));
}

TEST_F(UploadEndToEnd, DroppedWriteIsRetriedOnceAndFailsWhenItIsAlwaysDropped)
{
    connect();
    struct Case
    {
        int drops; // -1: always
        bool verified;
        size_t mismatchLines;
    };
    const Case cases[] = {{1, true, 1}, {-1, false, 2}};
    int value = 0x70;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drops);
        m_ecu.faults().dropWritePage = UploadEcuScalarIndex;
        m_ecu.faults().dropWriteOffset = uploadScalarOffset("rpm_limit");
        m_ecu.faults().dropWrites = c.drops;
        const bool verified =
            upload(-1, 2, uploadConfigText(SimK7Ecu::SerialText, {{"rpm_limit", ++value}}, false, false));
        EXPECT_EQ(c.verified, verified);
        EXPECT_EQ(c.verified ? 1 : 0, m_app.succeeded);
        EXPECT_TRUE(m_manager->getFailureReason().empty()) << m_manager->getFailureReason();
        ASSERT_EQ(c.mismatchLines, m_manager->getMismatchLines().size());
        EXPECT_TRUE(m_manager->getMismatchLines()[0].StartsWith(
            wxString::Format("pageNo: 5, pageOffset: 0, uploadValue: %d, deviceValue: ", value)));
        EXPECT_EQ(c.verified ? value : value - 1, ecuScalar("rpm_limit"))
            << "the last value that got through";
        m_app.succeeded = m_app.failed = 0;
    }
    m_ecu.faults().dropWrites = 0;
}

TEST_F(UploadEndToEnd, TheVerifyOfAnUploadIsTrueToEveryValueOfTheFile)
{
    connect();
    // A map cell written as 0x6A (row 1, column 1: cell 9) that the ECU does not take: the read-back
    // finds it and names it.
    std::string mapCell = uploadConfigText(SimK7Ecu::SerialText, {}, false, true);
    mapCell.replace(mapCell.find("j[1]=61 61") + std::string("j[1]=61 ").size(), 2, "6A");
    // Items this ECU has none of: no byte can hold them, so the upload cannot have carried them. The bytes it
    // carried verified: the result says so, and names the items apart as not uploaded.
    const std::string alien =
        uploadConfigText(SimK7Ecu::SerialText, {{"rpm_limit", 0x44}}, false, false) + "no_such_item=11\n";
    struct Case
    {
        const char* what;
        std::string text;
        int dropOffset; ///< a byte of the map page the ECU never takes (-1: none)
        bool verified;
        std::vector<const char*> said; ///< in the result text
    };
    const Case cases[] = {
        {"three changes",
         threeChanges(),
         -1,
         true,
         {"Verify config was successful!\n3 value byte(s) written."}},
        {"the same again", threeChanges(), -1, true, {"nothing had to be written"}},
        {"a cell the ECU keeps from the file",
         mapCell,
         9,
         false,
         {"Verify config failed!\n", "j[9] (row 2, column 2): the file 106, the ECU 97"}},
        {"an item the ECU has not",
         alien,
         -1,
         true,
         {"Verify config was successful for the part the file gives!\n",
          "\n1 item(s) of the file were not uploaded:\n  no_such_item (line 4): firmware 1.1.90 has no value "
          "of "
          "that name\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_ecu.faults().dropWritePage = c.dropOffset < 0 ? -1 : UploadEcuMapIndex;
        m_ecu.faults().dropWriteOffset = c.dropOffset;
        m_ecu.faults().dropWrites = c.dropOffset < 0 ? 0 : -1;
        m_app.succeeded = m_app.failed = 0;
        EXPECT_EQ(c.verified, upload(-1, 2, c.text));
        EXPECT_EQ(c.verified, m_manager->getConfigVerifyResult());
        const wxString said = m_manager->getConfigVerifyResultString();
        for (const char* part : c.said)
            EXPECT_TRUE(said.Contains(part)) << said;
        EXPECT_EQ(c.verified, said.StartsWith("Verify config was successful")) << said;
        EXPECT_EQ(!c.verified, said.Contains("failed")) << said;
        // What the ECU's RAM holds is what the program read back.
        const std::vector<unsigned char> map = m_ecu.pageRam(UploadEcuMapIndex);
        for (size_t i = 0; i < map.size(); ++i)
            ASSERT_EQ(map[i], m_device.getRawData(UploadMapPage, static_cast<int>(i))) << i;
    }
    m_ecu.faults().dropWrites = 0;
    EXPECT_EQ(0x44, ecuScalar("rpm_limit")) << "what the ECU can hold of a file with alien items is written";
}

// A map of the ECU's 64 cells given as 4 rows of 16, on its own axes of 16 rpm and 4 load bins, was written
// row across row, with the first 8 of its 16 rpm bins and its 4 load bins beside 4 the ECU kept: the map
// is fitted onto the ECU's 8 x 8 and its bins made of the file's, in RAM and in both stored tables, and the
// read-back verifies it.
TEST_F(UploadEndToEnd, AMapOfTheEcusCellsInAnotherShapeIsFittedOntoTheEcusRowsAndBins)
{
    connect();
    const auto row = [](int count, int base, int step) {
        std::string cells;
        char cell[8];
        for (int i = 0; i < count; ++i)
        {
            snprintf(cell, sizeof cell, "%s%02X", i ? " " : "", (base + i * step) & 0xFF);
            cells += cell;
        }
        return cells;
    };
    std::string text = uploadConfigText(SimK7Ecu::SerialText, {}, false, false);
    for (int r = 0; r < 4; ++r)
        text += "j[" + std::to_string(r) + "]=" + row(16, r * 16, 1) + "\n";
    text += "j[r]=" + row(16, 0x0A, 5) + "\nj[k]=" + row(4, 0x14, 0x14) + "\n";
    std::vector<unsigned char> expected(UploadMapBytes);
    for (int r = 0; r < 8; ++r)
    {
        for (int c = 0; c < 8; ++c)
            expected[static_cast<size_t>(r * 8 + c)] =
                static_cast<unsigned char>(std::min(r, 3) * 16 + 2 * c);
        expected[static_cast<size_t>(64 + r)] = static_cast<unsigned char>(0x0A + 5 * 2 * r);
        expected[static_cast<size_t>(72 + r)] = static_cast<unsigned char>(0x14 * (std::min(r, 3) + 1));
    }
    ASSERT_TRUE(upload(-1, 2, text)) << m_manager->getFailureReason() << "\n"
                                     << m_manager->getConfigVerifyResultString();
    EXPECT_EQ(expected, m_ecu.pageRam(UploadEcuMapIndex));
    for (int table : {SimK7Ecu::TABLE_A, SimK7Ecu::TABLE_B})
        EXPECT_EQ(expected, m_ecu.storedTable(SimK7Ecu::Table(table), UploadEcuMapIndex))
            << "table " << table;
}

TEST_F(UploadEndToEnd, IntoTheOtherTableLoadsTheActiveOneBack)
{
    connect();
    const int reads = m_app.readsEnded;
    ASSERT_TRUE(upload(0, 1, threeChanges())) << m_manager->getFailureReason();
    // The load command and one more read of all pages follow the verification.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return m_ecu.tableCommands().size() == 2u &&
                   (m_app.readsEnded >= reads + 2 || m_app.has(QDC_EVENT_DEVICE_DISCONNECTED));
        },
        60000));
    if (m_app.has(QDC_EVENT_DEVICE_DISCONNECTED))
    {
        // On a starved machine the menu's answer to the load command, which waits for nothing, can still
        // be on the line when the read starts: the page fails its check and the link starts over.
        ASSERT_TRUE(runEventLoopUntil([&] { return m_app.has(QDC_EVENT_DEVICE_RECONNECTED); }, 60000));
        refresh();
    }
    EXPECT_EQ((std::vector<std::string>{"S1", "L0"}), m_ecu.tableCommands());
    EXPECT_EQ(0x55, ecuScalar("rpm_limit", SimK7Ecu::TABLE_B));
    EXPECT_EQ(0x20, ecuScalar("rpm_limit", SimK7Ecu::TABLE_A));
    EXPECT_EQ(0x20, ecuScalar("rpm_limit"));
    EXPECT_EQ(0x20, m_device.getRawData(UploadScalarPage, uploadScalarOffset("rpm_limit")));
    // Every defined byte went into table B, not only the differing ones.
    EXPECT_EQ(3 + UploadMapBytes, m_manager->getConfigByteCount());
}

TEST_F(UploadEndToEnd, PulledCableEndsTheUploadAndRealtimeFlowsAfterReconnection)
{
    connect();
    // Every cell of the map differs: enough writes to pull the cable in the middle.
    const std::string text = uploadConfigText(SimK7Ecu::SerialText, {{"rpm_limit", 0x31}}, false, true, 0x90);
    ASSERT_EQ(FirmwareConfigManager::INIT_READY, m_manager->init(-1, 2));
    m_manager->createUploadConfig(m_dir.write("big.quorcfg", text));
    ASSERT_TRUE(m_manager->createUploadConfigData());
    const int writesBefore = m_ecu.writesApplied();
    m_manager->uploadConfigToECU();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.writesApplied() > writesBefore; }, 20000));
    m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.failed > 0; }, 30000));
    EXPECT_EQ(0, m_app.succeeded);
    EXPECT_FALSE(m_manager->getFailureReason().empty());
    EXPECT_FALSE(m_manager->isRunning());

    ASSERT_TRUE(m_ecu.plugCable());
    link();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.has(QDC_EVENT_DEVICE_RECONNECTED); }, 60000));
    m_controller->enableRealtime();
    const int realtime = m_app.realtime;
    EXPECT_TRUE(runEventLoopUntil([&] { return m_app.realtime > realtime + 3; }, 20000));
    EXPECT_EQ(1, m_app.failed) << "one operation, one outcome";
}

TEST_F(UploadEndToEnd, VerifyOnlyOfAMatchingAndAChangedFile)
{
    connect();
    const int writes = m_ecu.writesApplied();
    EXPECT_TRUE(verifyOnly(uploadConfigText(SimK7Ecu::SerialText, {})))
        << m_manager->getConfigVerifyResultString() << m_manager->getRefusalReason();
    EXPECT_FALSE(verifyOnly(uploadConfigText(SimK7Ecu::SerialText, {{"rpm_limit", 0x21}})));
    EXPECT_TRUE(m_manager->getConfigVerifyResultString().Contains("Verify config failed!"));
    EXPECT_TRUE(m_manager->getConfigVerifyResultHtml().Contains("rpm_limit"));
    EXPECT_EQ(writes, m_ecu.writesApplied()) << "verification writes nothing";
}

// The project roads ("Upload Config Files", "Verify Config Files") read the files chosen together: a base
// configuration and a file of changes. The later file's line replaces the earlier one's, the ECU takes the
// later value and the summary names both lines with their files; a byte given twice within one file is
// still refused and nothing is written. The two files were refused as giving one byte twice.
TEST_F(UploadEndToEnd, TheProjectRoadsTakeALaterFilesLineOverAnEarlierOnesAndNameWhatItReplaced)
{
    connect();
    const std::string header = "#Version: 1.1.90\n#SerialNumber: " + std::string(SimK7Ecu::SerialText) + "\n";
    const wxString base =
        m_dir.write("base.quorcfg", uploadConfigText(SimK7Ecu::SerialText, {{"rpm_limit", 0x55}}));
    const wxString changes = m_dir.write("changes.quorcfg", header + "kpa_conf=56\nrpm_limit=66\n");
    // The line of a value in the base file: after the two header lines, in the header's order.
    const std::vector<std::string> names = uploadScalarNames();
    const auto replacedLine = [&](const std::string& name, int line) {
        const int baseLine =
            3 + static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
        return wxString::Format(
            "value line \"%s\" (line %d of %s) replaces value line \"%s\" (line %d of %s)", name, line,
            changes, name, baseLine, base);
    };
    const wxString replaced = replacedLine("kpa_conf", 3) + "\n    " + replacedLine("rpm_limit", 4);
    wxArrayString files;
    files.Add(base);
    files.Add(changes);

    // Upload Config Files.
    const int before = m_app.finished();
    ASSERT_EQ(FirmwareConfigManager::INIT_READY, m_manager->init(-1, 2));
    m_manager->createUploadConfig(files);
    ASSERT_FALSE(m_manager->isConfigRefused()) << m_manager->getRefusalReason();
    const wxString summary = m_manager->getCreateConfigResult();
    EXPECT_TRUE(summary.Contains("Lines a later file replaces:\n    " + replaced + "\n")) << summary;
    m_manager->createUploadConfigData();
    m_manager->uploadConfigToECU();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.finished() > before; }, 60000));
    EXPECT_TRUE(m_manager->getConfigVerifyResult()) << m_manager->getConfigVerifyResultString();
    EXPECT_TRUE(m_manager->getConfigVerifyResultString().Contains(replaced))
        << m_manager->getConfigVerifyResultString();
    EXPECT_EQ(0x66, ecuScalar("rpm_limit")) << "the later file's value reaches the ECU";
    EXPECT_EQ(0x56, ecuScalar("kpa_conf"));

    // Verify Config Files: the ECU holds what the two files give together.
    const int writes = m_ecu.writesApplied();
    ASSERT_TRUE(verifyFiles(files));
    EXPECT_TRUE(m_manager->getConfigVerifyResult()) << m_manager->getConfigVerifyResultString();
    EXPECT_TRUE(m_manager->getConfigVerifyResultString().Contains(replaced))
        << m_manager->getConfigVerifyResultString();
    EXPECT_EQ(writes, m_ecu.writesApplied()) << "verification writes nothing";

    // Within one file a byte given twice stays refused, whatever the other file gives.
    wxArrayString twice;
    twice.Add(base);
    twice.Add(m_dir.write("twice.quorcfg", header + "rpm_limit=66\nrpm_limit=67\n"));
    ASSERT_EQ(FirmwareConfigManager::INIT_READY, m_manager->init(-1, 2));
    m_manager->createUploadConfig(twice);
    EXPECT_TRUE(m_manager->isConfigRefused());
    EXPECT_TRUE(m_manager->getRefusalReason().Contains(twice[1] +
                                                       ":4: given twice: cell 1 \"67\" of value line "
                                                       "\"rpm_limit\" gives page "))
        << m_manager->getRefusalReason();
    EXPECT_EQ(0x66, ecuScalar("rpm_limit"));
}

// Files of other firmwares and of other units read together on the project roads ("Upload Config Files"
// lists every configuration file of the project): each file's page lines are placed only when its own header
// names the ECU's firmware, and told by their file when it names another, as the result names the file of
// another firmware by its name; a calibration of another unit's file is kept from the ECU whichever file
// comes last. The header of all of them was the last file's: a
// 1.1.89 file's page lines were written by place into the 1.1.90 ECU when a 1.1.90 file followed it, the
// 1.1.90 file's own dropped in the other order, and another unit's calibration went in when a file of the
// ECU's own came after it.
TEST_F(UploadEndToEnd, TheProjectRoadsPlaceEachFilesLinesByItsOwnHeader)
{
    connect();
    const std::string serial = SimK7Ecu::SerialText;
    const auto pageLine = [](int offset, int value) {
        std::string line = wxString::Format("page1[%X]=", offset).ToStdString();
        for (int i = 0; i < 16; ++i)
            line += wxString::Format(i ? " %02X" : "%02X", value).ToStdString();
        return line + "\n";
    };
    const auto own = [&](const char* name, int value) {
        return m_dir.write(name, "#Version: 1.1.90\n#SerialNumber: " + serial + "\nrpm_limit=55\n" +
                                     pageLine(0, value));
    };
    const wxString older = m_dir.write("older.quorcfg", "#Version: 1.1.89\n#SerialNumber: " + serial + "\n" +
                                                            pageLine(16, 0x7A));
    const wxString told = "16 bytes of page lines: written for firmware 1.1.89, not 1.1.90 (" + older + ")";
    const std::vector<unsigned char> map = m_ecu.pageRam(UploadEcuMapIndex);
    struct Case
    {
        const char* what;
        std::vector<wxString> files;
        int ownValue;
    };
    const Case cases[] = {
        {"1.1.89 then 1.1.90", {older, own("own1.quorcfg", 0x70)}, 0x70},
        {"1.1.90 then 1.1.89", {own("own2.quorcfg", 0x71), older}, 0x71},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxArrayString files;
        for (const wxString& file : c.files)
            files.Add(file);
        ASSERT_TRUE(uploadFiles(files));
        const wxString result = m_manager->getConfigVerifyResultString();
        EXPECT_TRUE(result.Contains(told)) << result;
        // The firmware of each file by its own header, in either order; the header of all of them named the
        // last file's for the pair.
        EXPECT_TRUE(
            result.Contains("\nolder.quorcfg was written for firmware 1.1.89; the ECU runs 1.1.90.\n"))
            << result;
        EXPECT_FALSE(result.Contains("The file was written for firmware")) << result;
        for (const bool flash : {false, true})
        {
            const std::vector<unsigned char> now =
                flash ? m_ecu.pageFlash(UploadEcuMapIndex) : m_ecu.pageRam(UploadEcuMapIndex);
            for (size_t i = 0; i < 16; ++i)
                EXPECT_EQ(c.ownValue, now[i]) << (flash ? "flash" : "RAM") << " byte " << i
                                              << ": the 1.1.90 file's page line is not in the ECU";
            for (size_t i = 16; i < 32; ++i)
                EXPECT_EQ(map[i], now[i]) << (flash ? "flash" : "RAM") << " byte " << i
                                          << ": the 1.1.89 file's page line was placed by 1.1.90's layout";
        }
        // Verify Config Files of the same files tells the 1.1.89 file's lines alike.
        ASSERT_TRUE(verifyFiles(files));
        EXPECT_FALSE(m_manager->getConfigVerifyResult());
        EXPECT_TRUE(m_manager->getConfigVerifyResultString().Contains(told))
            << m_manager->getConfigVerifyResultString();
    }

    // A whole configuration of the ECU after another unit's calibration: the calibration is not uploaded.
    const unsigned char calibration = ecuScalar("cal_002");
    const wxString otherUnit =
        m_dir.write("otherunit.quorcfg", "#Version: 1.1.90\n#SerialNumber: v1.1_u111111\ncal_002=77\n");
    wxArrayString files;
    files.Add(otherUnit);
    files.Add(m_dir.write("whole.quorcfg", uploadConfigText(serial, {{"cal_002", -1}})));
    ASSERT_TRUE(uploadFiles(files));
    EXPECT_EQ(calibration, ecuScalar("cal_002")) << "another unit's calibration reached the ECU";
    EXPECT_EQ(calibration, m_ecu.pageFlash(UploadEcuScalarIndex)[size_t(uploadScalarOffset("cal_002"))]);
}

// A project of two units on "Upload Config Files": a file of another unit (a value line, a page line, a
// table row) and one of the ECU's own, in both orders. Each file's unit is named and judged by that file: the
// summary names the other unit and its file and tells that the serial numbers differ, whichever comes last,
// and the ECU's RAM and flash end the same in both orders. The summary quoted the header of all of them, the
// last file's: with the ECU's own file last it said "the same. Calibration data will be written." and named
// the other unit nowhere.
TEST_F(UploadEndToEnd, AProjectOfTwoUnitsNamesAndJudgesEachFileByItsOwnUnitInEitherOrder)
{
    connect();
    const std::string serial = SimK7Ecu::SerialText;
    const std::string whole = uploadConfigText(serial, {});
    std::string pageLine = "page5[80]=";
    for (int i = 0; i < 16; ++i)
        pageLine += wxString::Format(i ? " %02X" : "%02X", 0x40 + i).ToStdString();
    const wxString other =
        m_dir.write("otherunit.quorcfg", "#Version: 1.1.90\n#SerialNumber: v1.1_u009999\n"
                                         "kpa_conf=56\n" +
                                             pageLine + "\nj[1]=71 72 73 74 75 76 77 78\n");
    const wxString own =
        m_dir.write("ownunit.quorcfg", "#Version: 1.1.90\n#SerialNumber: " + serial + "\nrpm_limit=57\n");
    const std::vector<std::vector<wxString>> orders = {{other, own}, {own, other}};
    std::vector<std::vector<std::vector<unsigned char>>> ends;
    for (const std::vector<wxString>& order : orders)
    {
        SCOPED_TRACE(wxFileName(order.back()).GetName() + " last");
        // The ECU back at its own whole configuration first, so that each order writes its own bytes.
        ASSERT_TRUE(uploadFiles(wxArrayString(1, m_dir.write("whole.quorcfg", whole))));
        ASSERT_TRUE(m_manager->getConfigVerifyResult()) << m_manager->getConfigVerifyResultString();
        wxArrayString files;
        for (const wxString& file : order)
            files.Add(file);
        const int before = m_app.finished();
        ASSERT_EQ(FirmwareConfigManager::INIT_READY, m_manager->init(-1, 2));
        m_manager->createUploadConfig(files);
        ASSERT_FALSE(m_manager->isConfigRefused()) << m_manager->getRefusalReason();
        const wxString summary = m_manager->getCreateConfigResult();
        EXPECT_TRUE(summary.Contains("\nConfig serial number: ")) << summary;
        EXPECT_TRUE(summary.Contains("v1.1_u009999 (otherunit.quorcfg)")) << summary;
        EXPECT_TRUE(summary.Contains(serial + " (ownunit.quorcfg)")) << summary;
        EXPECT_TRUE(summary.Contains("The config and the ECU serial number are different.\n"
                                     "Of another ECU: otherunit.quorcfg (v1.1_u009999).\n"))
            << summary;
        EXPECT_FALSE(summary.Contains("are the same")) << summary;
        // Of another unit the calibration rule holds as for that file alone: a partial file's are written.
        EXPECT_TRUE(summary.Contains("Calibration data the partial config holds will be written."))
            << summary;
        m_manager->createUploadConfigData();
        m_manager->uploadConfigToECU();
        ASSERT_TRUE(runEventLoopUntil([&] { return m_app.finished() > before; }, 60000));
        // The row of a map given in one of its rows is told, in both orders alike, and nothing else is.
        const wxString result = m_manager->getConfigVerifyResultString();
        EXPECT_TRUE(result.Contains("\n18 value byte(s) written.\n1 item(s) of the file were not uploaded:\n"
                                    "  j[1] (line 5 of " +
                                    other + "): "))
            << result;
        EXPECT_EQ(0x57, ecuScalar("rpm_limit"));
        EXPECT_EQ(0x56, ecuScalar("kpa_conf"));
        EXPECT_EQ(0x40, m_ecu.pageRam(UploadEcuScalarIndex)[0x80]) << "the page line did not land";
        ends.push_back({m_ecu.pageRam(UploadEcuMapIndex), m_ecu.pageRam(UploadEcuScalarIndex),
                        m_ecu.pageFlash(UploadEcuMapIndex), m_ecu.pageFlash(UploadEcuScalarIndex)});
    }
    ASSERT_EQ(2u, ends.size());
    EXPECT_TRUE(ends[0] == ends[1]) << "the two orders left other bytes in the ECU";
}

// The summary's serial and calibration lines say what the upload then does to the calibration values, for
// each way a configuration is another ECU's: a file without header lines (alone or beside the ECU's own, in
// either order), a file of another unit, and the ECU's own file. A headerless file read "the same.
// Calibration data will be written." while its calibration values were held back.
TEST_F(UploadEndToEnd, TheSummarysSerialAndCalibrationLinesSayWhatTheUploadDoesToTheCalibrationValues)
{
    connect();
    const std::string serial = SimK7Ecu::SerialText;
    const std::string whole = uploadConfigText(serial, {});
    const std::map<std::string, int> changed = {{"rpm_limit", 0x58}, {"cal_001", 0x5A}};
    const auto withoutHeader = [](const std::string& text) {
        std::string body = text.substr(text.find('\n') + 1);
        return body.substr(body.find('\n') + 1);
    };
    const std::string own = uploadConfigText(serial, changed);
    const std::string ownPart = "#Version: 1.1.90\n#SerialNumber: " + serial + "\nkpa_conf=59\n";
    const std::string bare = withoutHeader(own);
    const std::string barePart = "rpm_limit=58\ncal_001=5A\n";
    const std::string other = uploadConfigText("v1.1_u009999", changed);
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // file name, text
        const char* identity;                                   // the line after the serial numbers
    };
    const std::vector<Case> cases = {
        {"the ECU's own file",
         {{"own.quorcfg", own}},
         "The config and the ECU serial number are the same.\n"},
        {"a file without header lines",
         {{"bare.quorcfg", bare}},
         "The config names no ECU serial number: it is taken as another ECU's.\n"},
        {"a file of another unit",
         {{"other.quorcfg", other}},
         "The config and the ECU serial number are different.\n"},
        {"a headerless file after the ECU's own",
         {{"ownpart.quorcfg", ownPart}, {"barepart.quorcfg", barePart}},
         "The config names no ECU serial number: it is taken as another ECU's.\nWithout header lines: "
         "barepart.quorcfg.\n"},
        {"a headerless file before the ECU's own",
         {{"barepart.quorcfg", barePart}, {"ownpart.quorcfg", ownPart}},
         "The config names no ECU serial number: it is taken as another ECU's.\nWithout header lines: "
         "barepart.quorcfg.\n"},
    };
    const unsigned char ecuCalibration =
        uploadInitialScalars()[static_cast<size_t>(uploadScalarOffset("cal_001"))];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(uploadFiles(wxArrayString(1, m_dir.write("whole.quorcfg", whole))));
        ASSERT_EQ(ecuCalibration, ecuScalar("cal_001"));
        wxArrayString files;
        for (const auto& file : c.files)
            files.Add(m_dir.write(file.first, file.second));
        const int before = m_app.finished();
        ASSERT_EQ(FirmwareConfigManager::INIT_READY, m_manager->init(-1, 2));
        m_manager->createUploadConfig(files);
        ASSERT_FALSE(m_manager->isConfigRefused()) << m_manager->getRefusalReason();
        const wxString summary = m_manager->getCreateConfigResult();
        EXPECT_TRUE(summary.Contains(wxString("\n\n") + c.identity)) << summary;
        const bool headerless = std::string(c.name).find("header") != std::string::npos;
        EXPECT_EQ(headerless && c.files.size() == 1,
                  summary.Contains("Config serial number: none (no header lines)\n"))
            << summary;
        const bool saysWritten =
            summary.Contains("Calibration data will be written.") ||
            summary.Contains("Calibration data the partial config holds will be written.") ||
            summary.Contains("Calibration data the config holds will be written");
        const bool saysKept = summary.Contains("Calibration data will not be overwritten");
        ASSERT_NE(saysWritten, saysKept) << summary;
        m_manager->createUploadConfigData();
        m_manager->uploadConfigToECU();
        ASSERT_TRUE(runEventLoopUntil([&] { return m_app.finished() > before; }, 60000));
        EXPECT_EQ(0x58, ecuScalar("rpm_limit")) << "the file's other values were not written";
        // The words and the ECU's RAM and flash agree.
        const unsigned char expected = saysWritten ? 0x5A : ecuCalibration;
        EXPECT_EQ(expected, ecuScalar("cal_001")) << summary;
        EXPECT_EQ(expected,
                  m_ecu.pageFlash(UploadEcuScalarIndex)[static_cast<size_t>(uploadScalarOffset("cal_001"))])
            << summary;
    }
}

// A file's axis row of a table the ECU has not ("q[r]", the rpm axis of a map q) on Config Verify: the row
// is told once, by its line, not again by the table's name without it.
TEST_F(UploadEndToEnd, AVerifyTellsAnAxisRowOfATableTheEcuHasNotOnceWithItsLine)
{
    connect();
    const std::string text = threeChanges() + "q[r]=01 02 03 04 05 06 07 08\n";
    EXPECT_FALSE(verifyOnly(text));
    const wxString result = m_manager->getConfigVerifyResultString();
    size_t told = 0;
    for (size_t at = result.find("q"); at != wxString::npos; at = result.find("q", at + 1))
        if (result.Mid(at, 4) == "q[r]" || result.Mid(at, 4) == "q_r:")
            ++told;
    EXPECT_EQ(1u, told) << result;
    EXPECT_TRUE(result.Contains("\n  q[r] (line ")) << result;
}

TEST(UploadSimulatedEcu, TableCommandsSwitchAndDroppedWritesInProcess)
{
    SimK7Ecu ecu;
    ecu.addPage(0xE1, 0xD1, std::vector<unsigned char>(4, 0x11));
    const std::vector<unsigned char> b(4, 0x22);
    ecu.setStoredTable(SimK7Ecu::TABLE_B, 0, b);
    ecu.setConfigSwitch(SimK7Ecu::TABLE_B);
    EXPECT_EQ(b, ecu.pageRam(0));
    EXPECT_EQ(SimK7Ecu::TABLE_B, ecu.configSwitch());

    auto send = [&ecu](const std::string& text) {
        ecu.receive(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    };
    send("ManmcS0mbye");
    EXPECT_EQ(SimK7Ecu::MEGATUNE, ecu.mode());
    EXPECT_EQ(b, ecu.storedTable(SimK7Ecu::TABLE_A, 0));

    ecu.faults().dropWritePage = 0;
    ecu.faults().dropWriteOffset = 2;
    ecu.faults().dropWrites = 1;
    const std::vector<unsigned char> write = {0xD1, 2, 0x99};
    for (int i = 0; i < 2; ++i)
    {
        ecu.receive(write.data(), write.size());
        EXPECT_EQ(i == 0 ? 0x22 : 0x99, ecu.pageRam(0)[2]) << "write " << i;
    }
    EXPECT_EQ(1, ecu.writesDropped());

    send("ManmcL1mbye");
    EXPECT_EQ(b, ecu.pageRam(0));
    send("ManmcS2mbye"); // no such table: nothing happens
    EXPECT_EQ((std::vector<std::string>{"S0", "L1"}), ecu.tableCommands());
    EXPECT_EQ(SimK7Ecu::MEGATUNE, ecu.mode());
}
