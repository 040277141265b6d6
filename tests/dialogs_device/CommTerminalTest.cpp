// The communication terminal: its pages on the transport as the tabs change, the logging and scrolling
// toggles, typed text and macros as raw commands of the controller, a transport that goes away; and end
// to end over a pty with the simulated ECU in realtime: typed text arrives whole between records and the
// link goes on without a CRC error, and a pulled cable leaves the terminal standing.
#include "dialogs/device/QuorCommTerminal.h"
#include "dialogs/device/TerminalPages.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "common/DirHelper.h"
#include "data/QuorCommand.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDeletion.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

/// A transport that keeps what it is given and reads nothing.
class QuietPort : public CommunicationBase
{
public:
    QuietPort() : CommunicationBase(PORT_KIND_OTHER) {}
    int SendString(const unsigned char* data, unsigned length) override
    {
        log(true, data, length);
        return int(length);
    }
    int Read(unsigned char*, unsigned) override { return 0; }
    int ReadString(unsigned char*, unsigned) override { return 0; }
    void setBaudRate(int) override {}
    int getBaudRate() override { return 115200; }
    void setPortName(const wxString&) override {}
    wxString getPortName() const override { return "quiet"; }
    int open() override { return 0; }
    void close() override {}
    int clear() override { return 0; }
    bool IsOpen() override { return true; }
};

/// A controller over a QuietPort that records the commands it is asked to carry out.
class RecordingController : public BareDeviceController
{
public:
    RecordingController() : port(std::make_unique<QuietPort>()) { m_commBase = port.get(); }
    void request(std::unique_ptr<QuorCommand> command) override
    {
        if (auto* raw = dynamic_cast<RawCommand*>(command.get()))
            sent.emplace_back(raw->bytes.data, raw->bytes.data + raw->bytes.size);
    }
    /// The transport goes as on a reconnect that replaces it.
    void dropPort() { port.reset(); }

    std::unique_ptr<QuietPort> port;
    std::vector<std::string> sent;
};

void click(wxWindow* button)
{
    wxCommandEvent event(dynamic_cast<wxToggleButton*>(button) ? wxEVT_TOGGLEBUTTON : wxEVT_BUTTON,
                         button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void toggle(wxToggleButton* button)
{
    button->SetValue(!button->GetValue());
    click(button);
}

class Terminal : public ::testing::Test
{
protected:
    Terminal()
    {
        DirHelper::SetPath(DH_WORKDIR_BASE, temp.path());
        terminal = new QuorCommTerminal(nullptr, &controller);
        terminal->Show();
    }
    ~Terminal() override
    {
        // The terminal logs the link's traffic: it is gone before the link and the simulated ECU.
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(terminal));
    }
    /// A written block through the transport: the loggers registered see it.
    void traffic(const char* text)
    {
        if (controller.port)
            static_cast<CommunicationBase*>(controller.port.get())->SendString(wxString(text));
    }

    DirHelper::Scope dirs;
    TempDir temp;
    RecordingController controller;
    QuorCommTerminal* terminal = nullptr;
};

} // namespace

TEST_F(Terminal, TheSelectedTabsPageIsTheOneOnTheTransport)
{
    EXPECT_EQ(terminal->GetTitle(), "QuorDesk communication terminal");
    ASSERT_EQ(terminal->currentLogger(), terminal->combinedPage()) << "registered without any user action";
    traffic("AB");
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return terminal->combinedPage()->view()->GetValue().Contains("41 42"); }, 20000));

    // Combined -> separated: the combined page is unregistered, stopped and emptied.
    terminal->notebook()->SetSelection(1);
    runEventLoopFor(0);
    EXPECT_EQ(terminal->currentLogger(), terminal->separatedPage());
    EXPECT_EQ(terminal->combinedPage()->view()->GetValue(), "");
    traffic("CD");
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return terminal->separatedPage()->outgoingView()->GetValue().Contains("43 44"); }, 20000));
    EXPECT_EQ(terminal->combinedPage()->view()->GetValue(), "") << "an unregistered page gathers nothing";

    // Logging off on the separated page; the trigger-frame page logs; back, the separated page is still off.
    toggle(terminal->loggingToggle());
    EXPECT_EQ(terminal->loggingToggle()->GetLabel(), "Logging disabled");
    EXPECT_FALSE(terminal->separatedPage()->isEnabled());
    terminal->notebook()->SetSelection(2);
    runEventLoopFor(0);
    EXPECT_TRUE(terminal->triggerFramePage()->isEnabled());
    EXPECT_EQ(terminal->loggingToggle()->GetLabel(), "Logging disabled") << "a tab change leaves the toggle";
    terminal->notebook()->SetSelection(1);
    runEventLoopFor(0);
    EXPECT_FALSE(terminal->separatedPage()->isEnabled());

    // Scrolling follows the toggle on the current page.
    toggle(terminal->scrollToggle());
    EXPECT_FALSE(terminal->separatedPage()->isScrolling());
}

TEST_F(Terminal, TypedTextAndMacrosGoAsRawCommandsOfTheController)
{
    terminal->input()->SetValue("AT");
    click(terminal->FindWindow(QuorCommTerminal::ID_SEND));
    click(terminal->FindWindow(QuorCommTerminal::ID_SEND));
    terminal->input()->SetValue("");
    click(terminal->FindWindow(QuorCommTerminal::ID_SEND));
    EXPECT_EQ(controller.sent, (std::vector<std::string>{"AT", "AT"}));
    EXPECT_EQ(terminal->input()->GetValue(), "");
    EXPECT_TRUE(terminal->history()->GetValue().StartsWith("AT\nAT\n"));

    // Latin-1: one byte per character.
    terminal->input()->SetValue(wxString::FromUTF8("\xC3\xA9"));
    click(terminal->FindWindow(QuorCommTerminal::ID_SEND));
    EXPECT_EQ(controller.sent.back(), std::string("\xE9"));

    // A macro of 0x41 0x0D is one command; the history shows "A" and a carriage return.
    wxArrayInt ar;
    ar.Add(0x41);
    ar.Add(0x0D);
    ASSERT_TRUE(terminal->macros().saveMacro(1, ar, "Go"));
    click(terminal->macroButtons()[1]); // macro 2 is empty: nothing
    click(terminal->macroButtons()[0]);
    EXPECT_EQ(controller.sent.back(), std::string("A\r"));
    EXPECT_EQ(controller.sent.size(), 4u);
    EXPECT_TRUE(terminal->history()->GetValue().StartsWith("A\r\n"));

    // "Set macros": the names saved in the dialog relabel their buttons.
    terminal->setMacroDialogRunner([](QCT_MacroDialog& dialog) {
        dialog.nameField(2)->SetValue("Reset");
        dialog.valueField(2)->SetValue("R");
        wxCommandEvent save(wxEVT_BUTTON, dialog.saveButton(2)->GetId());
        save.SetEventObject(dialog.saveButton(2));
        dialog.saveButton(2)->GetEventHandler()->ProcessEvent(save);
    });
    click(terminal->macroButtons()[6]);
    EXPECT_EQ(terminal->macroButtons()[1]->GetLabel(), "Reset");
    EXPECT_EQ(terminal->macroButtons()[0]->GetLabel(), "M1") << "macro 1's name was set outside the dialog";
}

TEST_F(Terminal, AfterTheTransportWentNothingTouchesIt)
{
    controller.dropPort();
    EXPECT_TRUE(terminal->combinedPage()->isCommControllerDestroyed());
    terminal->input()->SetValue("AT");
    click(terminal->FindWindow(QuorCommTerminal::ID_SEND));
    EXPECT_TRUE(controller.sent.empty());
    terminal->notebook()->SetSelection(1);
    runEventLoopFor(0);
    EXPECT_FALSE(terminal->separatedPage()->isCommControllerDestroyed());
    // Closing unregisters nothing (the freed transport would be used otherwise: the sanitizer build tells).
    terminal->Close(true);
    terminal = nullptr;
    runEventLoopFor(0);
}

namespace {

/// Keeps the written blocks the transport reports.
class WrittenBlocks : public BufferedCommLoggerBase
{
public:
    void add(bool written, const unsigned char* data, unsigned length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (written && data && length)
            m_blocks.emplace_back(data, data + length);
    }
    void add(const wxString&) override {}
    std::vector<std::string> blocks()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocks;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_blocks;
};

class TerminalOverTheLink : public ::testing::Test
{
protected:
    TerminalOverTheLink()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        DirHelper::SetPath(DH_WORKDIR_BASE, dir.path());
        DeviceControllerHooks hooks;
        VEZADescriptor* d = descriptor.get();
        hooks.description = [d](const FirmwareInfo&) { return d; };
        QuorDeviceController::setHooks(hooks);
        addTestPages(ecu);
        config.mode = "SERIAL";
        config.port = dir.file("ecu");
        config.serialBaudrate = 115200;
        config.preferredBaudrate = 115200;
        config.timeout = 1000;
        config.rterrorcount = 10;
        ecu.setBaudRate(115200);
        sink.Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
                  [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
    }
    ~TerminalOverTheLink() override
    {
        // The terminal logs the link's traffic: it is gone before the link and the simulated ECU.
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(terminal));
        if (controller)
        {
            if (CommunicationBase* port = controller->getCommunicationBase())
                port->unregisterCommLogger(&written);
            controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        }
        controller.reset();
        ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
    }
    bool has(int id) const { return std::find(events.begin(), events.end(), id) != events.end(); }
    void connect()
    {
        ASSERT_TRUE(ecu.startPty());
        ASSERT_TRUE(pointPortAt(config.port, ecu));
        controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(&sink);
        controller->start(config, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return has(QDC_EVENT_DEVICE_CONNECTED); }, 30000));
        controller->enableRealtime();
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.realtimeServed() > 3; }, 20000));
        ASSERT_NE(controller->getCommunicationBase(), nullptr);
        controller->getCommunicationBase()->registerCommLogger(&written);
        terminal = new QuorCommTerminal(nullptr, controller.get());
        terminal->Show();
    }

    DirHelper::Scope dirs;
    TempDir dir;
    LogCapture log;
    SimK7Ecu ecu;
    std::unique_ptr<VEZADescriptor> descriptor = makeTestDescriptor();
    CommunicationConfig config;
    wxEvtHandler sink;
    std::vector<int> events;
    std::unique_ptr<QuorDeviceController> controller;
    WrittenBlocks written;
    QuorCommTerminal* terminal = nullptr;
};

} // namespace

TEST_F(TerminalOverTheLink, TypedTextArrivesWholeBetweenRecordsAndRealtimeGoesOnWithoutACrcError)
{
    connect();
    // The realtime traffic fills the combined view.
    ASSERT_TRUE(
        runEventLoopUntil([&] { return !terminal->combinedPage()->view()->GetValue().empty(); }, 20000));
    terminal->input()->SetValue("AT");
    click(terminal->FindWindow(QuorCommTerminal::ID_SEND));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            const auto b = written.blocks();
            return std::find(b.begin(), b.end(), "AT") != b.end();
        },
        20000))
        << "the two bytes leave as one block of their own";
    const int served = ecu.realtimeServed();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.realtimeServed() > served + 5; }, 20000))
        << "realtime goes on after the command";
    EXPECT_EQ(log.count("CRC ERROR"), 0) << log.text();
    EXPECT_FALSE(has(QDC_EVENT_DEVICE_DISCONNECTED));
    // Realtime requests go on around it: no block carries "AT" inside another.
    for (const std::string& block : written.blocks())
        EXPECT_TRUE(block == "AT" || block.find("AT") == std::string::npos) << block;
}

TEST_F(TerminalOverTheLink, APulledCableLeavesTheTerminalStanding)
{
    connect();
    ecu.pullCable();
    terminal->input()->SetValue("AT");
    click(terminal->FindWindow(QuorCommTerminal::ID_SEND));
    terminal->notebook()->SetSelection(1);
    terminal->notebook()->SetSelection(2);
    runEventLoopUntil([&] { return has(QDC_EVENT_DEVICE_DISCONNECTED); }, 10000);
    terminal->notebook()->SetSelection(0);
    runEventLoopFor(0);
    terminal->Close(true);
    terminal = nullptr;
    runEventLoopFor(0);
    SUCCEED();
}
