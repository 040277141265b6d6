// The ECU link settings panel on a real settings file: what it stores and what it keeps, the values it
// refuses, the order and progress of a port scan, and a detection that finds the simulated ECU behind a
// pseudo-terminal, stores its port and ends the "ECU Communication" dialog.
#include "dialogs/device/ECUConfigPanel.h"

#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "config/CommunicationConfig.h"
#include "config/ConfigHelper2.h"
#include "controls/ControlNullEx.h"
#include "controls/ProgressBar.h"
#include "dialogs/device/DeviceBoxes.h"
#include "dialogs/device/ECULinkHost.h"
#include "firstwindows/WiflyDetectDialog.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/CutControls.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolkitWindows.h"
#include "tests/support/WindowDeletion.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include <memory>
#include <vector>

namespace {

/// The program's links as the panel sees them, recording what the panel asks.
class RecordingHost : public ECULinkHost
{
public:
    void takeLinksOffline() override { ++offline; }
    void requestLinkRestart() override { ++restarts; }
    bool isECUOnline() override { return online; }
    // The counts are fixed whatever the link state, and the return value follows the online flag,
    // so a test can tell a panel that shows live traffic from one that has no link to show.
    bool linkByteCounts(unsigned& received, unsigned& sent) override
    {
        received = 120;
        sent = 34;
        return online;
    }
    wxString currentBaudRate() override { return "57600"; }
    // Each hand-over appends its port, so comparing the whole list also proves how often the panel
    // handed a link over.
    void applyDisabledLink(const CommunicationConfig& record) override { disabled.push_back(record.port); }
    void setSupportedBaudrates(const std::vector<int>& list) override { rates = list; }

    int offline = 0;
    int restarts = 0;
    bool online = false;
    std::vector<wxString> disabled;
    std::vector<int> rates;
};

/// Every box the panel shows, as "caption: text"; answered OK.
struct PanelBoxes
{
    // SetShower gives back the shower it replaces, which the destructor puts back. The installed
    // function captures this object's address, so the object must stay where it is for as long as
    // it is installed.
    PanelBoxes()
    {
        previous =
            DeviceBoxes::SetShower([this](const wxString& text, const wxString& caption, long, wxWindow*) {
                shown.push_back(caption + ": " + text);
                return wxOK;
            });
    }
    ~PanelBoxes() { DeviceBoxes::SetShower(previous); }
    DeviceBoxes::Shower previous;
    std::vector<wxString> shown;
};

/// The main settings file of a temp configuration folder, and a frame for the panel.
class LinkSettings : public ::testing::Test
{
protected:
    // The folder, its registered path and the file must exist before ConfigHelper2::init(), and
    // the registry must be filled before the panel is built from it. A test may call this again,
    // but only after it has destroyed the earlier frame, because the pointer is simply
    // overwritten.
    void open(const std::string& settings, bool inDialog = false)
    {
        wxFileName::Mkdir(m_temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, m_temp.file("config"));
        m_temp.write("config/v7azu.cfg", settings);
        ConfigHelper2::init();
        // The frame is the parent of the panel, so destroying the frame takes the panel with it
        // and neither pointer needs a delete.
        frame = new wxFrame(nullptr, wxID_ANY, "settings");
        panel = new ECUConfigPanel(frame, host, inDialog);
        frame->Show();
        deliverPendingEvents();
    }
    ~LinkSettings() override
    {
        // The panel's port scan and link restarts end with it, before the settings folder.
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame));
    }

    // The registry is set up again before loading, so a test looks at the stored settings and not
    // at the state of the panel's controls. Keys that load does not fill keep the defaults of the
    // new record.
    CommunicationConfig stored()
    {
        ConfigHelper2::init();
        CommunicationConfig record;
        ConfigMgrCommunication(ConfigHelper2::getConfig(0)).load(&record);
        return record;
    }
    // The raw text of the file, for checks that a refused or needless Save left it exactly as it
    // was.
    wxString file() const { return wxString::FromUTF8(TempDir::read(m_temp.file("config/v7azu.cfg"))); }

    /// What a user's typing does: the new text, the modified mark and its notice to the panel.
    static void type(wxTextCtrlNullEx* text, const wxString& value)
    {
        // SetValue of a wx text control sends a text event, unlike ChangeValue, and delivering
        // what is pending lets the panel react before the test goes on.
        text->SetValue(value);
        deliverPendingEvents();
    }

    // Members are destroyed in reverse order: the box shower is put back first, the registry and
    // directory scopes follow, and the temp folder goes last. Anything that works on the settings
    // folder must therefore be declared after m_temp.
    TempDir m_temp;
    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_registry;
    // Shared with the panel or dialog under test, so the counters can still be read after the
    // window is gone, as the detection test does for the restart.
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    PanelBoxes boxes;
    wxFrame* frame = nullptr;
    ECUConfigPanel* panel = nullptr;
};

// The telnet and Hub4Com keys have no control on the panel. They are set here so that a Save which
// wrote a fresh record instead of the stored one would show.
const char* const TelnetSettings = "comm_enabled=1\nport=/dev/ttyUSB3\ntimeout=25\npreferredBaudrate=57600\n"
                                   "[communication]\nmode=SERIAL\n"
                                   "[communication/serial]\nbaudrate=57600\nuseFixedBaudrate=0\n"
                                   "[communication/tcp]\nip=10.0.0.5:2000\nuseTelnet=1\nuseHub4Com=1\n"
                                   "telnetPreferredBaudrate=115200\n";

} // namespace

TEST_F(LinkSettings, SavingStoresTheControlsAndKeepsTheKeysWithoutOne)
{
    open(TelnetSettings);
    EXPECT_EQ(panel->timeoutText()->GetValue(), "25");
    EXPECT_EQ(panel->tcpAddressText()->GetValue(), "10.0.0.5:2000");

    // Nothing changed: nothing is stored and the links are left alone.
    const wxString before = file();
    EXPECT_FALSE(panel->Save());
    EXPECT_EQ(file(), before);
    EXPECT_EQ(host->offline, 0);

    type(panel->timeoutText(), "40ms");
    type(panel->tcpAddressText(), "192.168.1.7:2000");
    ASSERT_TRUE(panel->Save());
    // Two fields were changed, yet one Save takes the links offline once.
    EXPECT_EQ(host->offline, 1);
    const CommunicationConfig record = stored();
    EXPECT_EQ(record.timeout, 40) << "the leading number of the text";
    EXPECT_EQ(record.tcpIp, "192.168.1.7:2000");
    EXPECT_EQ(record.port, "/dev/ttyUSB3") << "a port the system does not list keeps its name and case";
    EXPECT_EQ(record.preferredBaudrate, 57600);
    // The keys the panel has no control for are the stored ones, not the record's defaults.
    EXPECT_TRUE(record.useTelnet);
    EXPECT_TRUE(record.useHub4Com);
    EXPECT_EQ(record.telnetPreferredBaudrate, 115200);
    EXPECT_EQ(record.serialBaudrate, 57600);
    EXPECT_TRUE(boxes.shown.empty());

    // The links come back once the panel stops, asked once.
    panel->Stop();
    panel->Stop();
    EXPECT_EQ(host->restarts, 1);
}

TEST_F(LinkSettings, AValueTheLinkCannotUseIsRefusedNamingItsField)
{
    // "abc" has no leading number and is read as 0, so it is refused for the same reason as "0".
    // The third case has a usable timeout, so the box must name the SD card rate and not the first
    // field of the panel.
    const struct
    {
        const char* name;
        const char* timeout;
        const char* sdRate;
        const char* field;
    } cases[] = {
        {"letters only", "abc", "115200", "Timeout (ms):"},
        {"zero", "0", "115200", "Timeout (ms):"},
        {"a rate no line takes", "10", "12345", "SD Card baud rate:"},
    };
    open(TelnetSettings);
    const wxString before = file();
    // All cases run on one panel, so each round sets both fields again and empties the list of
    // boxes. Otherwise the value or message of the round before would decide the result.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        type(panel->timeoutText(), c.timeout);
        panel->sdRateList()->SetValue(c.sdRate);
        deliverPendingEvents();
        EXPECT_FALSE(panel->Save());
        // Save also returns false when nothing has changed, so this flag is what tells a refusal
        // from an idle Save.
        EXPECT_TRUE(panel->saveRefused());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].Contains(c.field)) << boxes.shown[0];
        EXPECT_EQ(file(), before) << "nothing stored";
    }
    // A rate a serial line takes is stored though the list does not offer it.
    type(panel->timeoutText(), "12");
    panel->sdRateList()->SetValue("38400");
    deliverPendingEvents();
    EXPECT_TRUE(panel->Save());
    EXPECT_EQ(stored().sdcardBaudrate, 38400);
}

TEST_F(LinkSettings, TheTabIsTheModeAndTheFixedRateTakesEffectAtOnce)
{
    open("comm_enabled=0\nport=/dev/ttyUSB3\npreferredBaudrate=57600\n");
    // The link switched off: the settings cannot be used until it is switched on.
    EXPECT_FALSE(panel->notebook()->IsEnabled());
    EXPECT_FALSE(panel->detectButton()->IsEnabled());
    EXPECT_FALSE(panel->modeList()->IsEnabled());

    // SetSelection of a wx notebook sends the page change events even while the control is
    // disabled, so the panel follows as it would for a click. Tab 1 selects entry 1 of the mode
    // list and is stored as "TCP".
    panel->notebook()->SetSelection(1);
    deliverPendingEvents();
    EXPECT_EQ(panel->modeList()->GetSelection(), 1);
    EXPECT_EQ(panel->detectButton()->GetLabel(), "Check");
    ASSERT_TRUE(panel->Save()) << "choosing the tab alone is a change";
    EXPECT_EQ(stored().mode, "TCP");
    EXPECT_EQ(host->disabled, std::vector<wxString>{"/dev/ttyUSB3"})
        << "the switched-off link is handed over";

    // Counted from zero again, so that the single call expected below belongs to the fixed rate
    // and not to the Save above.
    host->offline = 0;
    panel->fixedRateList()->SetSelection(1);
    // Selecting an entry of a wx combo box from code sends no event, so the choice is announced by
    // hand. ProcessEvent returns after the handlers have run, which is why the stored value can be
    // read straight away.
    wxCommandEvent chosen(wxEVT_COMBOBOX, ECUConfigPanel::ID_FIXED_RATE);
    chosen.SetEventObject(panel->fixedRateList());
    panel->fixedRateList()->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_TRUE(stored().useFixedBaudrate) << "written without Save";
    EXPECT_FALSE(panel->firmwareRateList()->IsEnabled());
    EXPECT_FALSE(panel->sdRateList()->IsEnabled());
    EXPECT_EQ(host->offline, 1);
    EXPECT_EQ(host->rates, std::vector<int>{57600}) << "only the preferred rate is tried from now on";
    // The link stays off: no restart is asked for a link the user switched off.
    panel->Stop();
    EXPECT_EQ(host->restarts, 0);
}

TEST(LinkScan, TheScanStartsAtThePortShownAndGoesOnInListOrder)
{
    const auto list = [](std::initializer_list<const char*> names) {
        wxArrayString out;
        for (const char* name : names)
            out.Add(name);
        return out;
    };
    // The port shown comes first, then the ports after it, then the list from its start: with
    // COM1, COM3, COM7 and COM3 shown, the order is COM3, COM7, COM1. The description after " - "
    // is dropped. A port that is not listed goes ahead of the whole list, with a COM name put in
    // upper case. An empty list gives an empty order even if a port is shown.
    const struct
    {
        const char* name;
        wxArrayString listed;
        const char* current;
        wxArrayString order;
    } cases[] = {
        {"from the middle", list({"COM1", "COM3 - FTDI USB Serial", "COM7"}), "COM3",
         list({"COM3", "COM7", "COM1"})},
        {"typed in lower case, not listed", list({"COM1", "COM3"}), "com9", list({"COM9", "COM1", "COM3"})},
        {"device paths keep their case", list({"/dev/ttyS0 - Native", "/dev/ttyUSB0 - FTDI"}), "/dev/ttyACM0",
         list({"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0"})},
        {"a listed device path", list({"/dev/ttyS0 - Native", "/dev/ttyUSB0 - FTDI"}), "/dev/ttyUSB0",
         list({"/dev/ttyUSB0", "/dev/ttyS0"})},
        {"no port", list({}), "COM3", list({})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ECUConfigPanel::scanOrder(c.listed, c.current), c.order) << c.name;
}

TEST(LinkScan, ProgressRisesByPairAndAPortThatCannotOpenJumpsToItsEnd)
{
    // p and b are the zero-based port and rate, P and B their counts. A tried pair gives 100 * (p
    // * B + b + 1) / (P * B): the first of 2 ports with 4 rates is 1 of 8 pairs, 12.5, and its
    // last rate is 4 of 8, 50. A port that cannot open skips its remaining rates, so the first of
    // 2 ports goes straight to 50.
    const struct
    {
        int p, b, P, B;
        bool cannotOpen;
        double progress;
    } cases[] = {
        {0, 0, 2, 4, false, 12.5}, {0, 3, 2, 4, false, 50.0},  {1, 3, 2, 4, false, 100.0},
        {0, 0, 2, 4, true, 50.0},  {2, 0, 3, 1, false, 100.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ECUConfigPanel::scanProgress(c.p, c.b, c.P, c.B, c.cannotOpen), c.progress)
            << c.p << "/" << c.b;
    // Leading blanks are skipped and reading ends at the first character that is not a digit. Text
    // without a leading number gives 0, and a number too large is held at 999999999, so a long
    // entry cannot overflow.
    const struct
    {
        const char* text;
        long value;
    } numbers[] = {{"25", 25}, {"40ms", 40}, {"abc", 0}, {"", 0}, {" 7", 7}, {"99999999999999", 999999999}};
    for (const auto& n : numbers)
        EXPECT_EQ(ECUConfigPanel::leadingNumber(n.text), n.value) << n.text;
}

TEST_F(LinkSettings, DetectionFindsTheEcuOnItsPortStoresItAndEndsTheDialog)
{
    SimK7Ecu ecu;
    ecu.setBaudRate(19200);
    ASSERT_TRUE(ecu.startPty());
    // The settings are prepared here and not through open(), because the panel has to sit in its
    // dialog. The fixture's frame stays null. The file names COM2, so the port found later can
    // only come from the one typed below.
    wxFileName::Mkdir(m_temp.file("config"));
    DirHelper::SetPath(DH_CONFIG, m_temp.file("config"));
    m_temp.write("config/v7azu.cfg", "comm_enabled=1\nport=COM2\ntimeout=100\n");
    ConfigHelper2::init();
    auto* dialog = new ECUConfigDialog(nullptr, host);
    ECUConfigPanel* linkPanel = dialog->panel();
    // The port typed by hand, as a user does for a line the system does not list.
    linkPanel->portList()->SetValue(ecu.slavePath());
    int result = -1;
    // ShowModal blocks until the dialog ends, so Detect is queued first and runs inside the modal
    // loop. The lambda may capture locals by reference because this function does not return
    // before the loop has ended.
    dialog->CallAfter([&] { linkPanel->Detect(); });
    result = dialog->ShowModal();
    EXPECT_EQ(result, wxID_OK) << "the modal run ends with the success";
    // Asserted, because back() on an empty list is undefined.
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back(), "ECU found: ECU (k7) connected on " + ecu.slavePath());
    EXPECT_EQ(stored().port, ecu.slavePath());
    EXPECT_GE(host->offline, 1) << "the ports were freed for the scan";
    EXPECT_NE(linkPanel->sentLabel()->GetLabel(), "") << "the counters are shown";
    EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(dialog)) << "the dialog is gone before the ECU";
    // The restart is waited for and not read at once, since it may come only while the event loop
    // runs after the dialog's deletion.
    EXPECT_TRUE(runEventLoopUntil([&] { return host->restarts == 1; }, 20000))
        << "the links come back with the found port";
}

TEST_F(LinkSettings, AFullDetectionThatFindsNothingSaysSoAtTheEnd)
{
    SimK7Ecu ecu;
    // The simulated ECU's port opens but nothing answers on it, so the scan has to run into its
    // timeouts.
    ecu.faults().silent = true;
    ASSERT_TRUE(ecu.startPty());
    // With the fixed rate switched on, only the preferred 19200 is tried, which leaves one attempt
    // for each port and keeps the scan short.
    open("comm_enabled=1\nport=COM2\ntimeout=20\npreferredBaudrate=19200\n"
         "[communication/serial]\nuseFixedBaudrate=1\n");
    // The system's own ports are replaced by two that fail in different ways: one opens and stays
    // silent, the other does not exist. The result then does not depend on the machine running the
    // test.
    panel->portList()->Clear();
    panel->portList()->Append(ecu.slavePath());
    panel->portList()->Append(m_temp.file("no-such-port"));
    // The silent port is the one shown, so the scan starts there and ends with the port that
    // cannot open.
    panel->portList()->ChangeValueEx(ecu.slavePath(), false);
    panel->Detect();
    EXPECT_FALSE(panel->notebook()->IsEnabled()) << "the settings wait while the scan runs";
    ASSERT_TRUE(runEventLoopUntil([&] { return !boxes.shown.empty(); }, 60000));
    // The whole list is compared, so the port that cannot open must not raise a box of its own.
    EXPECT_EQ(boxes.shown, std::vector<wxString>{"Information: Could not find ECU"});
    EXPECT_EQ(panel->detectText()->GetLabel(), "ECU not found");
    // The last port jumps to its end when it fails to open, and with 2 ports that end is 100.
    EXPECT_DOUBLE_EQ(panel->progressBar()->GetValue(), 100.0);
    EXPECT_TRUE(panel->notebook()->IsEnabled());
    EXPECT_FALSE(panel->isScanning());
}

TEST_F(LinkSettings, ALiveLinkShowsItsTrafficWhileNoScanRuns)
{
    // Set before the panel is built, so the link is already live the first time the panel asks.
    host->online = true;
    open(TelnetSettings);
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->receivedLabel()->GetLabel() == "120"; }, 20000));
    EXPECT_EQ(panel->sentLabel()->GetLabel(), "34");
}

TEST_F(LinkSettings, AModuleTakenFromTheWiFiListFillsTheAddressAndTheDiscoveryEnds)
{
    // The cancelled round comes first and must leave the address from the file. Each round opens a
    // new panel on freshly written settings.
    for (bool taken : {false, true})
    {
        SCOPED_TRACE(taken ? "taken" : "cancelled");
        open(TelnetSettings);
        panel->DetectWiFlyModule();
        WiflyDetectDialog* list = panel->wiflyDialog();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->IsShown());
        panel->DetectWiFlyModule();
        EXPECT_EQ(panel->wiflyDialog(), list) << "a second press shows the same list";
        // Stands in for the answer of the list: the client object says which list is speaking, the
        // integer is 1 for a module taken and 0 for a cancel, and the string carries the address.
        GeneralEvent answer(0);
        answer.SetClientObject(list);
        answer.SetInt(taken ? 1 : 0);
        answer.SetString(taken ? "10.1.2.3:2000" : "");
        panel->GetEventHandler()->ProcessEvent(answer);
        // From here on the list pointer must not be used, because the panel has let go of the
        // window.
        EXPECT_EQ(panel->wiflyDialog(), nullptr) << "the list and its discovery are gone";
        EXPECT_EQ(panel->tcpAddressText()->GetValue(), taken ? "10.1.2.3:2000" : "10.0.0.5:2000");
        deliverPendingEvents();
        EXPECT_EQ(panel->Save(), taken) << "a taken module is a change to store";
        if (taken)
        {
            EXPECT_EQ(stored().tcpIp, "10.1.2.3:2000");
        }
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame));
        // Cleared so that the fixture's destructor does not delete the same window a second time.
        frame = nullptr;
    }
    // The panel stopping with the list still open ends the discovery too: it reports to nothing left.
    open(TelnetSettings);
    panel->DetectWiFlyModule();
    ASSERT_NE(panel->wiflyDialog(), nullptr);
    panel->Stop();
    EXPECT_EQ(panel->wiflyDialog(), nullptr);
}

TEST_F(LinkSettings, TheDeviceManagerButtonListsThePortsAndWhoMayOpenThem)
{
    open(TelnetSettings);
    // The event carries the button's id and goes straight to the panel, so no click has to be
    // simulated.
    wxCommandEvent press(wxEVT_BUTTON, ECUConfigPanel::ID_DEVICE_MANAGER);
    panel->GetEventHandler()->ProcessEvent(press);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].StartsWith("Serial ports: Serial ports of this system:")) << boxes.shown[0];
    // On many Linux systems "dialout" is the group whose members may open serial ports.
    EXPECT_TRUE(boxes.shown[0].Contains("\"dialout\"")) << boxes.shown[0];
}

TEST_F(LinkSettings, ModbusModeIsOfferedAndStoredAloneKeepingTheOtherModbusKeys)
{
    // The device id and parity are given in the file so that the test can see them survive a Save
    // that changes the mode alone.
    open("comm_enabled=1\nport=/dev/ttyUSB3\n[communication/modbus]\nModbusDeviceId=9\nModbusParity=E\n");
    ASSERT_TRUE(panel->modbusList());
    EXPECT_EQ(panel->modbusList()->GetSelection(), 0) << "off when the file does not switch it on";
    EXPECT_FALSE(stored().modbusEnabled);

    panel->modbusList()->SetSelection(1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, ECUConfigPanel::ID_MODBUS);
    chosen.SetEventObject(panel->modbusList());
    panel->modbusList()->GetEventHandler()->ProcessEvent(chosen);
    deliverPendingEvents();
    ASSERT_TRUE(panel->Save()) << "choosing Modbus mode is a change";
    CommunicationConfig record = stored();
    EXPECT_TRUE(record.modbusEnabled);
    EXPECT_EQ(record.modbusDeviceId, 9);
    EXPECT_EQ(record.modbusParity, "E");
    EXPECT_EQ(record.port, "/dev/ttyUSB3");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame));
    frame = nullptr;

    // Opened again, the panel shows the stored mode; switched off, the flag is stored off.
    open(std::string(file().utf8_str()));
    EXPECT_EQ(panel->modbusList()->GetSelection(), 1);
    panel->modbusList()->SetSelection(0);
    wxCommandEvent off(wxEVT_COMBOBOX, ECUConfigPanel::ID_MODBUS);
    off.SetEventObject(panel->modbusList());
    panel->modbusList()->GetEventHandler()->ProcessEvent(off);
    deliverPendingEvents();
    ASSERT_TRUE(panel->Save());
    record = stored();
    EXPECT_FALSE(record.modbusEnabled);
    EXPECT_EQ(record.modbusDeviceId, 9);
}

TEST_F(LinkSettings, TheDialogOpensWideEnoughForEveryRowWithoutAScrollBarAcross)
{
    // The suite's screen and, on a display of its own, the smallest one (test_dialogs_device_1024x768).
    wxFileName::Mkdir(m_temp.file("config"));
    DirHelper::SetPath(DH_CONFIG, m_temp.file("config"));
    m_temp.write("config/v7azu.cfg", "comm_enabled=1\nport=COM2\ntimeout=100\n");
    ConfigHelper2::init();
    auto* dialog = new ECUConfigDialog(nullptr, host);
    ECUConfigPanel* linkPanel = dialog->panel();
    // The cast gives null if the panel's parent is not a scrolled window, and the checks below
    // need that window to compare widths.
    auto* area = wxDynamicCast(linkPanel->GetParent(), wxScrolledWindow);
    ASSERT_NE(area, nullptr);
    // Shown without a modal loop, so the test keeps control and can run the event loop until the
    // layout has settled.
    dialog->Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return dialog->IsShownOnScreen(); }, 20000));
    // The toolkit hides a bar the contents no longer need once it has laid the window out anew.
    EXPECT_TRUE(runEventLoopUntil([&] { return !quor_test::horizontalBarShown(*area); }, 10000))
        << "a scroll bar across: " << area->GetVirtualSize().x << " wide in " << area->GetClientSize().x;
    // The panel's width as its controls ask for it now that they show in the theme's fonts and frames.
    EXPECT_GE(area->GetClientSize().x, linkPanel->GetSizer()->GetMinSize().x);
    EXPECT_EQ(quor_test::controlsCutAtTheRight(linkPanel, area), "")
        << "cut at the right of " << area->GetClientSize().x;
    // The client rectangle of the display leaves out areas such as task bars, so the whole dialog,
    // borders included, has to fit in what remains.
    EXPECT_TRUE(wxGetClientDisplayRect().Contains(dialog->GetScreenRect()))
        << dialog->GetScreenRect().x << "+" << dialog->GetScreenRect().width;
    dialog->Destroy();
}
