// The upload front end end to end: the real device controller and MegaTune client over a pseudo-terminal
// to the simulated ECU with its stored tables, the user's answers given by the prompter, under a real
// display with the progress dialog open while the upload runs.
#include "firmware/ui/FirmwareConfigUIManager.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "common/Observable.h"
#include "data/QuorCommand.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "tests/firmware/UploadTestSupport.h"
#include "tests/firmware_ui/FirmwareUiTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/GivenRequests.h"
#include "tests/support/SimK7Ecu.h"

#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/progdlg.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

constexpr int kMarker = 146;

wxString uploadData(const wxString& relative)
{
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/').BeforeLast('/') + "/firmware/data/upload/" + relative;
}

class RecordingObserver : public ObserverBase
{
public:
    void notify(const wxString& text) override { reports.push_back(text); }
    std::vector<wxString> reports;
};

// The main window as far as the upload sees it: its dispatcher hands the link's events to the front end
// and the manager, the central controller files the pages into the device image, and it counts the
// notices of verified uploads.
class MainWindow : public wxFrame
{
public:
    MainWindow(STDataModelSerial& device) : wxFrame(nullptr, wxID_ANY, "main"), m_device(device)
    {
        Bind(QUOR_FIRMWARE_CONFIG_UPLOADED, [this](wxThreadEvent&) { ++uploaded; });
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            events.push_back(e.GetId());
            dispatch(e);
        });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) { dispatch(e); });
    }
    void listenTo(wxEvtHandler& controller)
    {
        controller.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            const VEZAPacket& packet = e.GetPacket();
            if (packet.getType() == kMarker && packet.size() > 0 && packet.data()[0] == 3)
                ++readsEnded;
            m_device.process(packet, nullptr);
            e.Skip();
        });
    }
    bool has(int event) const { return std::find(events.begin(), events.end(), event) != events.end(); }

    std::vector<wxEvtHandler*> dispatcher;
    std::vector<int> events;
    int readsEnded = 0;
    int uploaded = 0;

private:
    void dispatch(wxEvent& event)
    {
        for (wxEvtHandler* handler : dispatcher)
            handler->ProcessEvent(event);
    }
    STDataModelSerial& m_device;
};

class FrontEndOverTheLink : public ::testing::Test
{
protected:
    FrontEndOverTheLink() : m_device(m_symbols, m_descriptor.get())
    {
        DirHelper::SetPath(DH_CONFIG, uploadData("config"));
        DirHelper::SetPath(DH_PROJECTS, uploadData("projects"));
        DirHelper::SetPath(DH_FW_DESC, uploadData("projects"));
        DirHelper::SetPath(DH_DEFAULT_FW_CONFIGS, uploadData("defaultfirmwareconfigs"));
        DirHelper::SetPath(DH_WORKDIR, m_dir.path());
        prepareUploadLink(m_ecu, m_config, m_dir.file("ecu"));
    }
    ~FrontEndOverTheLink() override
    {
        m_main->dispatcher.clear();
        m_frontEnd.reset();
        m_manager.reset();
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        m_main->Destroy();
    }

    void connect()
    {
        m_ecu.setBaudRate(9600);
        ASSERT_TRUE(m_ecu.startPty());
        const wxString path = m_dir.file("ecu");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(m_ecu.slavePath().c_str(), path.c_str()), 0);
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(m_main);
        m_main->listenTo(*m_controller);
        m_controller->start(m_config, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return m_main->has(QDC_EVENT_DEVICE_CONNECTED); }, 30000));
        m_controller->enableRealtime();
        const int before = m_main->readsEnded;
        m_controller->request(linksOwnRequest<ReadAllPageCommand>());
        ASSERT_TRUE(runEventLoopUntil([&] { return m_main->readsEnded > before; }, 20000));
        m_manager = std::make_unique<FirmwareConfigManager>(m_controller.get(), &m_device);
        m_frontEnd = std::make_unique<FirmwareConfigUIManager>(m_manager.get(), &m_observer, m_main);
        m_main->dispatcher = {m_frontEnd.get(), m_manager.get()};
    }

    unsigned char stored(const std::string& name, SimK7Ecu::Table table) const
    {
        return m_ecu.storedTable(table, UploadEcuScalarIndex)[size_t(uploadScalarOffset(name))];
    }

    // The program's main loop: the progress dialog runs inside it.
    std::unique_ptr<wxEventLoopBase> m_loop{wxApp::GetTraitsIfExists()->CreateEventLoop()};
    wxEventLoopActivator m_activeLoop{m_loop.get()};
    DirHelper::Scope m_dirs;
    TempDir m_dir;
    ScriptedPrompter m_prompter;
    RecordingObserver m_observer;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = uploadDescriptor();
    DescriptionHookScope m_descriptionHook{m_descriptor.get()};
    SymbolTable m_symbols;
    STDataModelSerial m_device;
    MainWindow* m_main = new MainWindow(m_device);
    CommunicationConfig m_config;
    std::unique_ptr<QuorDeviceController> m_controller;
    std::unique_ptr<FirmwareConfigManager> m_manager;
    std::unique_ptr<FirmwareConfigUIManager> m_frontEnd;
};

} // namespace

TEST_F(FrontEndOverTheLink, TheUserUploadsAFileIntoBothTables)
{
    connect();
    m_prompter.files.push_back(m_dir.write(
        "upload.quorcfg",
        uploadConfigText(SimK7Ecu::SerialText, {{"rpm_limit", 0x55}, {"cal_010", 0x57}}, false, true)));
    m_frontEnd->easyUploadConfig(-1, 2);
    ASSERT_NE(nullptr, m_frontEnd->getProgressDialog());
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_frontEnd->isBusy(); }, 60000));
    ASSERT_TRUE(runEventLoopUntil([&] { return m_main->uploaded > 0; }, 20000));
    ASSERT_EQ(2u, m_prompter.boxes.size());
    EXPECT_EQ("Upload config", m_prompter.boxes[0].caption);
    EXPECT_TRUE(m_prompter.boxes[1].text.StartsWith("Verify config was successful!\n"))
        << m_prompter.boxes[1].text << m_manager->getFailureReason();
    EXPECT_EQ((std::vector<std::string>{"S0", "S1"}), m_ecu.tableCommands());
    for (SimK7Ecu::Table table : {SimK7Ecu::TABLE_A, SimK7Ecu::TABLE_B})
    {
        EXPECT_EQ(0x55, stored("rpm_limit", table));
        EXPECT_EQ(0x57, stored("cal_010", table));
    }
    EXPECT_EQ(nullptr, m_frontEnd->getProgressDialog());
    EXPECT_EQ(1, m_main->uploaded);
}

TEST_F(FrontEndOverTheLink, APulledCableEndsTheUploadWithAnError)
{
    connect();
    // Every cell of the map differs: enough writes to pull the cable in the middle.
    const int writes = m_ecu.writesApplied();
    m_frontEnd->uploadConfigFile(
        m_dir.write("big.quorcfg",
                    uploadConfigText(SimK7Ecu::SerialText, {{"rpm_limit", 0x31}}, false, true, 0x90)),
        -1, 2);
    ASSERT_TRUE(m_frontEnd->isBusy());
    ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.writesApplied() > writes; }, 20000));
    m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !m_frontEnd->isBusy(); }, 60000));
    runEventLoopFor(200);
    ASSERT_EQ(2u, m_prompter.boxes.size()) << "the report, then one outcome";
    const auto& outcome = m_prompter.boxes[1];
    EXPECT_TRUE(
        outcome.text.StartsWith("The configuration's upload was not finished: the link to the ECU was lost"))
        << outcome.text;
    EXPECT_NE(FirmwareUiPrompter::BOX_PLAIN_NOT_CENTRED, outcome.style);
    EXPECT_EQ(nullptr, m_frontEnd->getProgressDialog());
    EXPECT_EQ(0, m_main->uploaded);
    EXPECT_FALSE(m_manager->isRunning());
}

// The box that ends an upload says what the ECU was sent, checked against the writes the simulated ECU
// saw: how many value bytes went out, or that none did and why (another ECU's calibrations, page lines of
// another firmware, names the ECU has none of, every one named); "already held" only when the ECU held every
// byte the file gives, and the words about what was written into the RAM only after a write.
TEST_F(FrontEndOverTheLink, TheResultBoxSaysWhatTheEcuSawWrittenAndWhyNothingWas)
{
    connect();
    const std::string ownSerial = SimK7Ecu::SerialText;
    const std::string otherEcu = "v1.1_u100001";
    struct Case
    {
        const char* what;
        std::string text;
        int dropOffset; ///< a byte of the scalar page the ECU never takes (-1: none)
        int written;    ///< the value bytes the box counts as written by the first pass (0: none)
        int seen;       ///< the page writes that reached the ECU, both passes, taken or dropped
        bool verified;
        bool alreadyHeld;
        std::vector<const char*> said;
    };
    // Thirty names the ECU has none of: the box names every one it did not upload (it named 20 and "... and
    // 10 more").
    std::string unknown = "#Version: 1.1.90\n#SerialNumber: " + ownSerial + "\n";
    std::vector<std::string> unknownSaid;
    for (int i = 1; i <= 30; ++i)
    {
        unknown += wxString::Format("extra_%02d=%02X\n", i, i).ToStdString();
        unknownSaid.push_back(
            wxString::Format("\n  extra_%02d (line %d): firmware 1.1.90 has no value of that name", i, i + 2)
                .ToStdString());
    }
    std::vector<const char*> unknownParts{"Nothing was written: the file gives no value the ECU can take.",
                                          "30 item(s) of the file were not uploaded:\n"};
    for (const std::string& part : unknownSaid)
        unknownParts.push_back(part.c_str());
    const Case cases[] = {
        {"the ECU's own values", uploadConfigText(ownSerial, {}), -1, 0, 0, true, true, {}},
        {"another ECU's calibration",
         uploadConfigText(otherEcu, {{"cal_001", 0x77}}),
         -1,
         0,
         0,
         true,
         false,
         {"Nothing was written: the ECU held the ", "1 calibration value(s) of the file differ",
          "serial number is another ECU's", "cal_001: the file 119, the ECU 43"}},
        {"page lines of another firmware",
         "#Version: 1.1.91\n#SerialNumber: " + ownSerial + "\npage5[0]=11 12 13\n",
         -1,
         0,
         0,
         false,
         false,
         {"Nothing was written: the file gives no value the ECU can take.",
          "written for firmware 1.1.91; the ECU runs 1.1.90", "3 bytes of page lines"}},
        {"another ECU's names",
         "#Version: 1.1.90\n#SerialNumber: " + otherEcu + "\nboost_target=11\nlaunch_rpm=22\n",
         -1,
         0,
         0,
         false,
         false,
         {"Nothing was written: the file gives no value the ECU can take.",
          "boost_target (line 3): firmware 1.1.90 has no value of that name"}},
        {"thirty names the ECU has none of", unknown, -1, 0, 0, false, false, unknownParts},
        {"one of two bytes never taken",
         uploadConfigText(ownSerial, {{"rpm_limit", 0x45}, {"kpa_conf", 0x46}}, false, false),
         uploadScalarOffset("rpm_limit"),
         2,
         3,
         false,
         false,
         {"1 of them written again after the read-back.", "page 5, offset 0: the file 69, the ECU 32",
          "What was written is burnt into the ECU's flash (table A and table B as sent)"}},
        {"three bytes taken",
         uploadConfigText(ownSerial, {{"rpm_limit", 0x55}, {"kpa_conf", 0x56}, {"cal_010", 0x57}}, false,
                          true),
         -1,
         3,
         3,
         true,
         false,
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_ecu.faults().dropWritePage = c.dropOffset < 0 ? -1 : UploadEcuScalarIndex;
        m_ecu.faults().dropWriteOffset = c.dropOffset;
        m_ecu.faults().dropWrites = c.dropOffset < 0 ? 0 : -1;
        m_prompter.boxes.clear();
        const int seen = m_ecu.writesApplied(), dropped = m_ecu.writesDropped();
        m_frontEnd->uploadConfigFile(m_dir.write("upload.quorcfg", c.text), -1, 2);
        ASSERT_TRUE(runEventLoopUntil([&] { return !m_frontEnd->isBusy(); }, 60000));
        ASSERT_FALSE(m_prompter.boxes.empty());
        const wxString said = m_prompter.boxes.back().text;
        EXPECT_EQ(c.seen, m_ecu.writesApplied() - seen) << said;
        EXPECT_EQ(c.dropOffset >= 0, m_ecu.writesDropped() > dropped) << said;
        EXPECT_EQ(c.verified, said.StartsWith("Verify config was successful!\n")) << said;
        if (c.written > 0)
            EXPECT_TRUE(said.Contains(wxString::Format("\n%d value byte(s) written.\n", c.written))) << said;
        else
        {
            EXPECT_FALSE(said.Contains("value byte(s) written")) << said;
            EXPECT_FALSE(said.Contains("What was written")) << said;
        }
        EXPECT_EQ(c.alreadyHeld, said.Contains("already held")) << said;
        for (const char* part : c.said)
            EXPECT_TRUE(said.Contains(part)) << part << " not in:\n" << said;
        EXPECT_FALSE(said.Contains(" more\n")) << said;
    }
    m_ecu.faults().dropWrites = 0;
}
