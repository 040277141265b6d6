// The main window's answers to the device controller and the input road: status fields, the update
// rate, the ECU's log folder and its name prompt, link errors and the events the toolbar tools receive.
// The window is the real one, started offline; the device events are the controller's own types, handed
// to the window as the event dispatcher hands them.

#include "app/DeviceEventRules.h"
#include "app/DeviceEventServices.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/ProgramModules.h"
#include "app/QuorDeskInfo.h"
#include "app/WindowRegistry.h"
#include "canvas/bcButton.h"
#include "canvas/bcMessageDialog.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/ui/ModalQueue.h"
#include "controls/InfoWindow.h"
#include "dialogs/device/SFloodDialog.h"
#include "dialogs/device/SerialConfigDialog.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimPty.h"

#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <deque>
#include <functional>

using namespace mainframetest;

namespace {

/// As the event dispatcher and the controller hand events to the window.
void deliver(MainFrame* frame, wxEvent& event)
{
    // wxWindow narrows the access of ProcessEvent, so the call goes through the base class. The
    // event starts at the frame's own handler table and skips handlers pushed onto the window. It
    // is handled before this function returns, so a test can look at the immediate effect before
    // it lets the event loop run.
    static_cast<wxEvtHandler*>(frame)->ProcessEvent(event);
}

struct Notice
{
    wxString title, text;
    bool warning;
};

// Fixture that replaces every question and notice of the device events with a recorder, so that no
// test waits for a user. A test fills in the answers beforehand, delivers an event, lets the event
// loop run and then reads what was asked, told and forwarded.
class DeviceFrame : public MainFrameStart
{
protected:
    // The lambdas made here capture this and write to the fields below. m_services is declared
    // last, so it is built after those fields and destroyed before them; moving it up would let a
    // service reach a field that does not exist yet or no longer does.
    DeviceFrame() : m_services(makeServices()) {}

    DeviceEventServices makeServices()
    {
        DeviceEventServices services;
        // Plays the name prompt: it notes the caption, runs the test's hook while the question
        // counts as open, and only then takes the answer. The hook can therefore still see the
        // window in the middle of a prompt. Returning true stands for a confirmed prompt, even
        // with an empty text.
        services.askText = [this](wxWindow*, const wxString&, const wxString& caption, wxString& answer) {
            prompts.push_back(caption);
            if (duringPrompt)
            {
                // The hook is taken out before it runs, because it may run the event loop and so
                // reach another prompt, which must not start it again. A moved-from std::function
                // has no defined content, hence the explicit reset. Each hook therefore serves one
                // prompt.
                auto call = std::move(duringPrompt);
                duringPrompt = nullptr;
                call();
            }
            // Answers are used up from the front, one per prompt. With {"my car", "my_car-2.1"}
            // the first prompt gets "my car" and the next gets "my_car-2.1"; once the queue is
            // empty, further prompts get an empty text instead of failing.
            answer = answers.empty() ? wxString() : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return true;
        };
        services.chooseOne = [this](wxWindow*, const wxString&, const wxString&,
                                    const wxArrayString& choices) {
            offered = choices;
            return chosen;
        };
        services.differentConfig = [this](wxWindow*, const ConfigChanges&) {
            ++differentAsked;
            return differentAnswer;
        };
        // This question and the trigger-frame one below add to the same counter. A test can tell
        // from it that a mode question came, but not which of the two.
        services.bootMode = [this](wxWindow*, const FirmwareInfo&) {
            ++modeQuestions;
            return ModeAnswer::Closed;
        };
        services.triggerFrameMode = [this](wxWindow*) {
            ++modeQuestions;
            return ModeAnswer::Closed;
        };
        services.notify = [this](const wxString& title, const wxString& text, bool warning, int) {
            notices.push_back({title, text, warning});
        };
        return services;
    }

    // Starts the window and puts a recorder on its layout handler, the way by which device events
    // reach the toolbar tools. Tests that look at forwarded need this instead of start(); with
    // start() the list stays empty. A failed start gives null, which the caller must check before
    // using the window.
    MainFrame* startWithRecorder()
    {
        MainFrame* frame = start();
        if (!frame)
            return nullptr;
        // What reaches the toolbar tools through the layout handler.
        // The recorder outlives the fixture: the window's close still forwards the links' last events.
        auto store = m_forwarded;
        frame->GetLayoutHandler()->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [store](QuorDeviceControllerEvent& e) {
            store->push_back(e.GetId());
            // Handlers bound later run first, so the recorder sees the event ahead of those bound
            // during the start. Without Skip the event would end here and the tools would not get
            // it.
            e.Skip();
        });
        return frame;
    }

    // Builds the event as the controller would send it: the code is the event id, while device
    // kind, mode and port travel in the DeviceInfo. The port name is the one the expected log
    // lines and boxes quote. No serial number is set here; tests that need one put it into the
    // controller's firmware info.
    static QuorDeviceControllerEvent deviceEvent(int code, int kind = ECUInfo::DEVICE_K7,
                                                 int mode = ECUInfo::MODE_UNKNOWN)
    {
        QuorDeviceControllerEvent event(code);
        event.SetEventType(wxEVT_QUOR_DEVICE_CONTROLLER);
        DeviceInfo info;
        info.setDevice(kind);
        info.setDeviceMode(mode);
        info.m_serialConfig.setPortName("/dev/ttyQ7");
        event.setDeviceInfo(info);
        return event;
    }

    /// Lets what the window deferred and posted run.
    static void settle() { runEventLoopFor(200); }

    static wxString field(MainFrame* frame, int index)
    {
        return frame->GetQuorStatusBar()->GetStatusText(index);
    }

    // Compares whole lines, including the number and bar in front, such as "1|Device
    // Disconnected!". A line that merely contains the words does not count.
    bool logged(const wxString& line) const
    {
        for (const wxString& l : presenter.lines)
            if (l == line)
                return true;
        return false;
    }

    std::deque<wxString> answers;
    std::vector<wxString> prompts;
    // Run by the next askText call, before its answer is taken, and then dropped.
    std::function<void()> duringPrompt;
    wxArrayString offered;
    int chosen = -1;
    int modeQuestions = 0;
    DifferentConfigAnswer differentAnswer = DifferentConfigAnswer::Closed;
    int differentAsked = 0;
    std::vector<Notice> notices;

private:
    // Shared with the handler bound in startWithRecorder, which keeps its own reference to the
    // list.
    std::shared_ptr<std::vector<int>> m_forwarded = std::make_shared<std::vector<int>>();

protected:
    // A plain name for the shared list. Members are initialised in the order they are declared, so
    // m_forwarded has to stand above this reference.
    std::vector<int>& forwarded = *m_forwarded;

private:
    DeviceEventServices::Scope m_services;
};

// Wraps the bytes in a packet and hands it to the window as an input event. The length is one
// byte, so a payload may have at most 255 bytes; 256 would be announced as 0. An empty payload
// goes out as length 0 with a null pointer.
void sendPacket(MainFrame* frame, unsigned char type, std::vector<unsigned char> payload)
{
    InputEvent event;
    event.SetEventType(wxEVT_INPUT);
    event.SetPacket(VEZAPacket(0, type, static_cast<unsigned char>(payload.size()),
                               payload.empty() ? nullptr : payload.data(), 0));
    deliver(frame, event);
}

} // namespace

TEST_F(DeviceFrame, TheUpdateRateIsShownOnlyFromAWholeFourBytePayload)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    // None of the rows below expects this text, so the first one passes only if the packet really
    // changed the field.
    frame->setStatusBarFieldText(MainFrame::SB_FIELD_RT_FLOW, "N/A");
    struct Case
    {
        std::vector<unsigned char> payload;
        const char* shown;
    };
    // The rate is the first four bytes, highest byte first: 00 00 00 32 is 50, and 00 00 01 00 is
    // 256 with the fifth byte left out. The order of the rows matters, because the three short
    // payloads are checked against the 50 that the first row left in the field.
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x32}, " RT flow: 50 Hz"},
        {{}, " RT flow: 50 Hz"},                 // no payload: kept
        {{0x00, 0x01, 0x02}, " RT flow: 50 Hz"}, // short: kept, nothing read past the bytes
        {{0x00}, " RT flow: 50 Hz"},
        {{0x00, 0x00, 0x01, 0x00, 0x07}, " RT flow: 256 Hz"},
    };
    for (const Case& c : cases)
    {
        sendPacket(frame, VezaTypesHelper::VEZA_UPDATE_FREQUENCY, c.payload);
        EXPECT_EQ(field(frame, 4), c.shown) << c.payload.size();
    }

    QuorDeskInfo* info = frame->GetQuorDeskInfo();
    // The counters are read first and compared as differences, so packets counted earlier do not
    // matter. The four packets below hold two sensor readings, one time-out and one checksum
    // error, giving +2, +1 and +1.
    const uint32_t packets = info->getRtPackets(), timeouts = info->getRtTimeouts(),
                   crcs = info->getRtCRCErrors();
    for (unsigned char type : {VezaTypesHelper::VEZA_READ_SENSORS, VezaTypesHelper::VEZA_READ_SENSORS,
                               VezaTypesHelper::VEZA_TIMEOUT, VezaTypesHelper::VEZA_RT_CRC_ERROR})
        sendPacket(frame, type, {1, 2, 3});
    EXPECT_EQ(info->getRtPackets(), packets + 2);
    EXPECT_EQ(info->getRtTimeouts(), timeouts + 1);
    EXPECT_EQ(info->getRtCRCErrors(), crcs + 1);
}

TEST_F(DeviceFrame, TheStatusSetterWritesOnlyTheWindowsOwnFields)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    bcStatusBar* bar = frame->GetQuorStatusBar();
    bar->SetStatusText("position", 5);
    // Fields 5 and 0 have no entry among the ids this setter serves, so the casts force in values
    // it has to ignore. Field 5 must keep "position", written directly through the bar, and field
    // 0 must not take the new text.
    frame->setStatusBarFieldText(static_cast<MainFrame::StatusBarFieldId>(5), "changed");
    frame->setStatusBarFieldText(static_cast<MainFrame::StatusBarFieldId>(0), "changed");
    EXPECT_EQ(bar->GetStatusText(5), "position");
    EXPECT_NE(bar->GetStatusText(0), "changed");
    // The fields do not treat the text alike. For the firmware and configuration fields the window
    // puts its own label in front, which is all that is checked here, while the state field shows
    // the given text unchanged, without a label.
    frame->setStatusBarFieldText(MainFrame::SB_FIELD_FIRMWARE, "ignored");
    frame->setStatusBarFieldText(MainFrame::SB_FIELD_CONFIG, "ignored");
    frame->setStatusBarFieldText(MainFrame::SB_FIELD_STATE, " Log: sample");
    EXPECT_TRUE(bar->GetStatusText(1).StartsWith(" Firmware: "));
    EXPECT_TRUE(bar->GetStatusText(3).StartsWith(" Config: "));
    EXPECT_EQ(bar->GetStatusText(2), " Log: sample");

    // Clearing reaches further than the setter: the loop covers every field of the bar, including
    // 0 and 5, which the setter leaves alone.
    frame->clearStatusBar();
    for (int i = 0; i < bar->GetFieldsCount(); ++i)
        EXPECT_EQ(bar->GetStatusText(i), "") << i;
}

TEST_F(DeviceFrame, ControllerEventsSetTheStateAndReachTheToolbarTools)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_TRUE(frame);
    struct Case
    {
        int code;
        int mode;
        const char* state; ///< the state field afterwards; null: not checked
        bool toTools;
        const char* userLog; ///< a line the user log must hold; null: none
        const char* notice;  ///< a notice's text; null: none
        const char* box;     ///< the start of a message box's text; null: no box
    };
    // A null does not mean the same in every column. For the state and the user log it means that
    // nothing is checked; for the notice and the box it means that none may appear. The tools
    // column is exact both ways: one forwarded event or none.
    const Case cases[] = {
        {QDC_EVENT_DEVICE_DISCONNECTED, -1, " Offline: ", true, "1|Device Disconnected!",
         "Device Disconnected!", nullptr},
        {QDC_EVENT_STOPPED, -1, " Offline: ", true, nullptr, nullptr, nullptr},
        {QDC_EVENT_RESUMED, -1, " Online: ", true, nullptr, "Device Resumed!", nullptr},
        {QDC_EVENT_DEVICE_RECONNECTED, -1, " Online: ", true, nullptr, "Device Reconnected!", nullptr},
        {QDC_EVENT_DEVICE_NOT_FOUND, -1, nullptr, true, "1|ECU has not been detected on port: /dev/ttyQ7",
         nullptr, nullptr},
        {QDC_EVENT_CANNOT_OPEN_PORT, -1, nullptr, true, "1|ECU has not been detected on port: /dev/ttyQ7",
         nullptr, nullptr},
        {QDC_EVENT_DEVICE_PROTECTED, -1, nullptr, true, nullptr, nullptr, "ECU is password protected!"},
        {QDC_EVENT_DEVICE_CANNOT_CONNECT, -1, nullptr, false, nullptr, nullptr, "Device cannot connect!"},
        {QDC_EVENT_CANNOT_LEAVE_BOOT_MODE, -1, nullptr, false, nullptr, nullptr, nullptr},
        {QDC_EVENT_DEVICE_FOUND, ECUInfo::MODE_MEGATUNE, nullptr, false, nullptr, nullptr, nullptr},
        {QDC_EVENT_DEVICE_FOUND, ECUInfo::MODE_BOOT, nullptr, true, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QuorDeviceControllerEventTypeToString(c.code).ToStdString());
        forwarded.clear();
        notices.clear();
        presenter.lines.clear();
        boxes.texts.clear();
        boxes.captions.clear();
        // Neighbouring rows expect the same state, for example " Offline: " after both the
        // disconnection and the stop. Overwriting the field first keeps a row from passing on what
        // the row before it left there.
        frame->setStatusBarFieldText(MainFrame::SB_FIELD_STATE, "before");
        QuorDeviceControllerEvent event = deviceEvent(c.code, ECUInfo::DEVICE_K7, c.mode);
        deliver(frame, event);
        settle();
        if (c.state)
        {
            EXPECT_TRUE(field(frame, 2).StartsWith(c.state)) << field(frame, 2);
        }
        // The whole list is compared, so an event forwarded twice fails just as a missing one
        // does.
        EXPECT_EQ(forwarded, c.toTools ? std::vector<int>{c.code} : std::vector<int>{});
        if (c.userLog)
        {
            EXPECT_TRUE(logged(c.userLog));
        }
        if (c.notice)
        {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].text, c.notice);
        }
        else
            EXPECT_TRUE(notices.empty());
        if (c.box)
        {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_TRUE(boxes.texts[0].StartsWith(c.box)) << boxes.texts[0];
            EXPECT_EQ(boxes.captions[0], "Error");
        }
        else
            EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
        // When the link is lost or stopped, the last rate would be stale, so the flow field has to
        // fall back to N/A along with the state.
        if (c.code == QDC_EVENT_DEVICE_DISCONNECTED || c.code == QDC_EVENT_STOPPED)
        {
            EXPECT_EQ(field(frame, 4), " RT flow: N/A");
        }
    }
    // Counted over all the rows and never reset: exactly one of the events may put a mode question
    // to the user.
    EXPECT_EQ(modeQuestions, 1);
}

TEST_F(DeviceFrame, APortThatCannotBeOpenedIsToldWithoutABoxAndTheToolsLearnIt)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_TRUE(frame);
    struct Case
    {
        int id;
        bool told;
    };
    // Of these five link events just the last one is for the user. The other four must leave the
    // log without the port message, the state field untouched, and the notices and the tools' list
    // empty.
    for (const Case& c :
         {Case{CommunicationEvent::COMMUNICATION_ERROR, false}, Case{CommunicationEvent::TIMEOUT, false},
          Case{CommunicationEvent::PORT_CLOSED, false}, Case{CommunicationEvent::REMOVE_USB, false},
          Case{CommunicationEvent::CANNOT_OPEN_PORT, true}})
    {
        forwarded.clear();
        notices.clear();
        presenter.lines.clear();
        frame->setStatusBarFieldText(MainFrame::SB_FIELD_STATE, "before");
        CommunicationEvent event(c.id);
        event.SetEventType(wxEVT_COMMUNICATION);
        deliver(frame, event);
        settle();
        // Told with the port's reason and where another port is chosen.
        bool told = false;
        // One line must both begin with the failure and name the place where another port is
        // chosen. The two halves in separate lines would not count.
        for (const wxString& line : presenter.lines)
            told = told || (line.StartsWith("1|Cannot Open Port! ") &&
                            line.Contains("Choose another port in Preferences > ECU Communication"));
        EXPECT_EQ(told, c.told) << c.id;
        EXPECT_EQ(notices.size(), c.told ? 1u : 0u) << c.id;
        // The notice window renders HTML: the plain text's line break and ">" reach it as markup.
        if (c.told && notices.size() == 1)
        {
            EXPECT_TRUE(notices[0].text.StartsWith("Cannot Open Port!<br>")) << notices[0].text;
            EXPECT_TRUE(notices[0].text.Contains("Preferences &gt; ECU Communication")) << notices[0].text;
            EXPECT_FALSE(notices[0].text.Contains("\n")) << notices[0].text;
        }
        // The tools do not get the communication event itself. The window turns it into the
        // controller's own code for a port that cannot be opened, so the tools learn of it as they
        // would from the controller.
        EXPECT_EQ(forwarded, c.told ? std::vector<int>{QDC_EVENT_CANNOT_OPEN_PORT} : std::vector<int>{})
            << c.id;
        EXPECT_EQ(field(frame, 2).StartsWith(" Offline: "), c.told) << c.id;
    }
    // The boxes are not cleared inside the loop, so this covers all five events.
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(DeviceFrame, ANewEcuIsNamedByTheUserAndItsFolderSelected)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_TRUE(frame);
    FirmwareInfo* info = frame->GetController()->getFirmwareInfo();
    struct Case
    {
        int kind;
        wxString serial;
        std::vector<wxString> answers;
        wxString folder;
        size_t prompts;
        size_t refusals;
    };
    // The folder is the name, a dash and the part of the serial number after the underscore, with
    // a Z before a Zelta's: "v7_1234" with an empty answer gives "unknown-1234" or
    // "unknown-Z1234". "my car" is refused for its blank and asked again, hence two prompts and
    // one refusal. The rows must keep their order, as the last relies on the name stored by the
    // one before.
    const Case cases[] = {
        {ECUInfo::DEVICE_K7, "v7_1234", {""}, "unknown-1234", 1, 0},
        {ECUInfo::DEVICE_ZELTA, "v7_1234", {""}, "unknown-Z1234", 1, 0},
        {ECUInfo::DEVICE_K7, "v7_77", {"my car", "my_car-2.1"}, "my_car-2.1-77", 2, 1},
        {ECUInfo::DEVICE_K7, "v7_77", {}, "my_car-2.1-77", 0, 0}, // known now: not asked
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder.ToStdString());
        info->setSerialNumber(c.serial);
        info->setDevice(c.kind);
        prompts.clear();
        boxes.texts.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        QuorDeviceControllerEvent event = deviceEvent(QDC_EVENT_DEVICE_CONNECTED, c.kind);
        deliver(frame, event);
        // The connection is worked off later, from the event loop, and the tools hear of it after
        // the name is settled. The forwarded event therefore marks the point from which prompts,
        // folder and state can be checked.
        ASSERT_TRUE(runEventLoopUntil([&] { return !forwarded.empty(); }, 20000));
        forwarded.clear();
        EXPECT_EQ(prompts.size(), c.prompts);
        EXPECT_EQ(boxes.texts.size(), c.refusals);
        if (c.refusals && !boxes.texts.empty())
        {
            EXPECT_EQ(boxes.texts[0], "Please use only letters, numbers, -, . or _ characters!");
        }
        // The chosen folder must exist on disk as well as being the selected path.
        const wxString folder = DirHelper::GetPath(DH_WORKDIR, false);
        EXPECT_EQ(wxFileName(folder).GetFullName(), c.folder);
        EXPECT_TRUE(wxFileName::DirExists(folder));
        EXPECT_TRUE(field(frame, 2).StartsWith(" Online: ")) << field(frame, 2);
    }
}

// On the smallest screen (1024 x 768) a unit the program has no name for was shown "Online: ECU 777001, being
// name", its last letter cut: the state field holds the longest of its words that it shows whole, as the
// field draws them, from the connection on and while its name is asked; the serial number of the longest
// kind (a Zelta's, ten digits) among them.
TEST_F(DeviceFrame, TheUnitBeingNamedIsShownWholeInTheStateFieldOnTheSmallestScreen)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_TRUE(frame);
    frame->SetSize(0, 0, 1024, 768);
    frame->SendSizeEvent();
    bcStatusBar* status = frame->GetQuorStatusBar();
    // Field widths follow the width of the window. The bar is laid out again here, so that the
    // measurements below use the widths for 1024 pixels and not those from the start.
    status->SendSizeEvent();
    status->UpdateLayout();
    runEventLoopFor(100);
    FirmwareInfo* info = frame->GetController()->getFirmwareInfo();
    const struct
    {
        int kind;
        const char* serial;
        // The unit as the field shows it: "777001" from "v1.1_u777001", where the letter is
        // dropped as well, and a Z before the digits for a Zelta.
        const char* number;
    } rows[] = {
        {ECUInfo::DEVICE_K7, "v1.1_u777001", "777001"},
        {ECUInfo::DEVICE_ZELTA, "v7_4294967295", "Z4294967295"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.serial);
        info->setSerialNumber(row.serial);
        info->setDevice(row.kind);
        const wxString number = row.number;
        // Ordered from the longest form to the shortest; judge relies on this when it stops at the
        // first form that is not longer than the one shown.
        const std::vector<wxString> longest = {" Online: ECU " + number + ", being named",
                                               " Online: ECU " + number + " (naming)",
                                               " Online: ECU " + number};
        // Whole as drawn, and no longer form of the words would be.
        const auto judge = [&](const char* when) {
            const wxString shown = field(frame, MainFrame::SB_FIELD_STATE);
            EXPECT_TRUE(shown.StartsWith(" Online: ") && shown.Contains(number)) << when << ": " << shown;
            EXPECT_TRUE(status->ShowsWhole(MainFrame::SB_FIELD_STATE))
                << when << ": \"" << shown << "\" is cut";
            // Puts each longer form into the real field and expects it to be cut. If " Online: ECU
            // 777001" is shown, both longer forms are tried and neither may fit; if the longest
            // form is shown, nothing is tried. This proves that the window did not shorten more
            // than it had to.
            for (const wxString& longer : longest)
            {
                if (longer.length() <= shown.length())
                    break;
                status->SetStatusText(longer, MainFrame::SB_FIELD_STATE);
                EXPECT_FALSE(status->ShowsWhole(MainFrame::SB_FIELD_STATE))
                    << when << ": \"" << longer << "\" has room, \"" << shown << "\" is shown";
            }
            // The trials overwrote the field, so the window's own text is put back before the test
            // goes on.
            status->SetStatusText(shown, MainFrame::SB_FIELD_STATE);
            return shown;
        };
        wxString asked;
        // Runs inside the prompt, while the field must still tell which unit is being named. If no
        // prompt came, asked would stay empty and the comparison with connected below would fail.
        duringPrompt = [&] { asked = judge("while its name is asked"); };
        answers = {""};
        // The event carries the unit's identity, as the controller's does.
        QuorDeviceControllerEvent event = deviceEvent(QDC_EVENT_DEVICE_CONNECTED, row.kind);
        DeviceInfo unit = event.getDeviceInfo();
        unit.m_firmwareInfo = *info;
        event.setDeviceInfo(unit);
        deliver(frame, event);
        // Read before the event loop runs again: the unit must be shown at once, although the
        // naming itself is still to come.
        const wxString connected = judge("at the connection");
        // The stop at the end of the previous row was forwarded too. Left in the list, it would
        // end the wait below before this connection is worked off.
        forwarded.clear();
        ASSERT_TRUE(runEventLoopUntil([&] { return !forwarded.empty(); }, 20000));
        EXPECT_EQ(asked, connected) << "the name prompt's caption and the field name the same unit";
        EXPECT_EQ(field(frame, MainFrame::SB_FIELD_STATE), " Online: unknown-" + number);
        QuorDeviceControllerEvent stopped = deviceEvent(QDC_EVENT_STOPPED, row.kind);
        deliver(frame, stopped);
        settle();
    }
}

// The log folder of the connected ECU just selected is told as "Online: " and the ECU, without the leading
// blank of the connection's own words.
TEST_F(DeviceFrame, TheLogFolderSelectedIsToldOnlineWithoutALeadingBlank)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_TRUE(frame);
    // Names the unit in advance, under the number that "v7_4321" yields. The selection below can
    // then find it, which is why no prompt is expected.
    ASSERT_TRUE(LogDirManager::insertSerialNumber("4321", "bench", 1));
    FirmwareInfo* info = frame->GetController()->getFirmwareInfo();
    info->setSerialNumber("v7_4321");
    info->setDevice(ECUInfo::DEVICE_K7);
    frame->refreshLogDir();
    // Compare the reconnection test, which expects " Online: bench-4321" with a leading blank. The
    // two texts come about in different ways and must not be evened out without changing both
    // tests.
    EXPECT_EQ(field(frame, MainFrame::SB_FIELD_STATE).ToStdString(), "Online: bench-4321");
    EXPECT_EQ(wxFileName(DirHelper::GetPath(DH_WORKDIR, false)).GetFullName(), "bench-4321");
    EXPECT_TRUE(prompts.empty()) << "a known ECU was asked its name";
}

// The ECU that answers a reconnection is the car named and written for, whatever was chosen while no ECU
// was recorded as connected (the link stopped, a file the input): it is taken again from the database,
// without a question.
TEST_F(DeviceFrame, AReconnectionNamesTheEcuThatAnswersNotTheOneChosenMeanwhile)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_TRUE(frame);
    // Used long before: the ECU connected next is the newest entry, this one a choice below it.
    ASSERT_TRUE(LogDirManager::insertSerialNumber("777001", "other", 1));
    FirmwareInfo* info = frame->GetController()->getFirmwareInfo();
    info->setSerialNumber("v7_4321");
    info->setDevice(ECUInfo::DEVICE_K7);
    answers = {"bench"};
    QuorDeviceControllerEvent connected = deviceEvent(QDC_EVENT_DEVICE_CONNECTED);
    deliver(frame, connected);
    ASSERT_TRUE(runEventLoopUntil([&] { return !forwarded.empty(); }, 20000));
    const wxString benchFolder = DirHelper::GetPath(DH_WORKDIR, false);
    ASSERT_EQ(wxFileName(benchFolder).GetFullName(), "bench-4321");

    // The stop matters: the choice of another unit below is made while no ECU is recorded as
    // connected.
    QuorDeviceControllerEvent stopped = deviceEvent(QDC_EVENT_STOPPED);
    deliver(frame, stopped);
    settle();
    int otherId = wxID_NONE;
    // The menu id is looked up by the label, because the test knows the unit's name and number but
    // not the id its entry was given.
    for (wxMenuItem* item : frame->GetRecentECUsMenu()->GetMenuItems())
        if (item->GetItemLabelText().Contains("other-777001"))
            otherId = item->GetId();
    ASSERT_NE(otherId, wxID_NONE);
    wxCommandEvent chosen(wxEVT_MENU, otherId);
    chosen.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(chosen);
    // Makes sure that the other unit's folder really was selected. Otherwise the last checks would
    // pass even if the reconnection did nothing, as bench would simply still be chosen.
    ASSERT_EQ(wxFileName(DirHelper::GetPath(DH_WORKDIR, false)).GetFullName(), "other-777001");

    // Drops the prompt from the first connection, so that a question asked by the reconnection
    // would stand out.
    prompts.clear();
    // The event carries kind, mode and port. Which unit answers is known from the controller's
    // firmware info, which still holds "v7_4321".
    QuorDeviceControllerEvent back = deviceEvent(QDC_EVENT_DEVICE_RECONNECTED);
    deliver(frame, back);
    settle();
    EXPECT_EQ(field(frame, 2).ToStdString(), " Online: bench-4321");
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false).ToStdString(), benchFolder.ToStdString());
    EXPECT_TRUE(prompts.empty()) << "a reconnection asked a question";
}

TEST_F(DeviceFrame, AConnectionDuringTheNamePromptIsHandledAfterItNotLost)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_TRUE(frame);
    FirmwareInfo* info = frame->GetController()->getFirmwareInfo();
    info->setSerialNumber("v7_4321");
    info->setDevice(ECUInfo::DEVICE_K7);
    answers = {"bench"};
    // Delivers a second connection while the first one's prompt is open, then runs the event loop
    // inside the prompt so that the window has the chance to start on it too early. The fixture
    // drops this hook before running it, so it cannot nest.
    duringPrompt = [&] {
        QuorDeviceControllerEvent second = deviceEvent(QDC_EVENT_DEVICE_CONNECTED);
        deliver(frame, second);
        runEventLoopFor(100);
        // The second one waits for the prompt's answer: queued behind the open question, or kept by
        // the window when its work started inside the prompt.
        EXPECT_TRUE(frame->HasPendingConnectedEvent() || ModalQueue::Waiting() == 1);
    };
    QuorDeviceControllerEvent first = deviceEvent(QDC_EVENT_DEVICE_CONNECTED);
    deliver(frame, first);
    ASSERT_TRUE(runEventLoopUntil([&] { return forwarded.size() >= 2; }, 20000));
    // The wait ends at two forwarded events; this extra time would let a wrong third one arrive
    // before the exact count.
    settle();
    EXPECT_EQ(forwarded.size(), 2u);
    EXPECT_EQ(prompts.size(), 1u); // the second connection found the ECU named
    int connectedLines = 0;
    for (const wxString& line : presenter.lines)
        connectedLines += line.Contains("has been connected on port: /dev/ttyQ7");
    EXPECT_EQ(connectedLines, 2);
    EXPECT_FALSE(frame->HasPendingConnectedEvent());
}

TEST(DeviceEventRules, NamesDatesAndTheLockText)
{
    // The check goes by the characters: letters, digits, dash, dot and underscore pass, a blank or
    // a slash does not. The empty name fails here, yet an empty answer in the prompt leads to an
    // "unknown" folder without a refusal, so that case is decided apart from this rule.
    for (const auto& c : std::vector<std::pair<const char*, bool>>{{"my_car-2.1", true},
                                                                   {"my car", false},
                                                                   {"", false},
                                                                   {"a/b", false},
                                                                   {"ECU7", true},
                                                                   {"..", true}})
        EXPECT_EQ(DeviceEventRules::IsValidEcuName(c.first), c.second) << c.first;

    struct DateCase
    {
        const char* compiled;
        bool newer;
    };
    // Newer means a later day: 23:59:59 on the reference day itself does not count, and blanks
    // around the text do no harm. A text in another form, such as "Jan 7 2014" or a date without a
    // time, counts as not newer, so a date that cannot be read raises no warning.
    for (const DateCase& c :
         {DateCase{"2014-01-07 10:00:00", true}, DateCase{" 2014-01-06 23:59:59 ", false},
          DateCase{"Jan 7 2014", false}, DateCase{"2014-01-07", false}, DateCase{"2013-12-31 08:00", false}})
        EXPECT_EQ(DeviceEventRules::FirmwareNewerThan(c.compiled, "2014-01-06"), c.newer) << c.compiled;
    EXPECT_EQ(DeviceEventRules::ProgramReleaseDate().length(), 10u);

    // The number is filled up with zeros to six places, so 1949 becomes 001949. A minus sign takes
    // one of the six, so -1 becomes -00001.
    const wxString text = DeviceEventRules::ProtectedEcuText(1949, "/cfg/password.txt");
    EXPECT_TRUE(text.StartsWith("ECU is password protected! ( SerialNumber: 001949 )\n\n"
                                "Please add your ECU serial to /cfg/password.txt\n"));
    EXPECT_TRUE(DeviceEventRules::ProtectedEcuText(-1, "p").Contains("SerialNumber: -00001 )"));
}

TEST_F(DeviceFrame, EveryClosingStepRunsInOrderEvenAfterOneThrows)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    QDPreferences::SetValue("/general/exitquestion", 1L);

    std::vector<std::string> steps;
    // The hook is called with the name of each closing step, and here it throws in the third one.
    // The expected list goes on with closeAllDialog and the rest, so one failed step may not keep
    // the later ones from running.
    auto previous = MainFrame::SetCloseStepHook([&](const char* step) {
        steps.push_back(step);
        if (std::string(step) == "saveAllGroup")
            throw std::runtime_error("the group store is gone");
    });
    // The order of the two tests matters. The frame may already be deleted, so its address is
    // first looked for among the top-level windows and used only if it is there. A window on its
    // way out can still be in that list, hence the second test.
    auto alive = [&] { return wxTopLevelWindows.Find(frame) != nullptr && !frame->IsBeingDeleted(); };

    // "No" to the exit question: nothing runs, the window stays.
    boxes.answer(wxNO);
    // Close(false) lets the window refuse, which a forced close would not; the exit question
    // depends on that.
    frame->Close(false);
    settle();
    EXPECT_TRUE(alive());
    EXPECT_TRUE(steps.empty());
    ASSERT_EQ(boxes.captions.size(), 1u);
    EXPECT_EQ(boxes.captions[0], "Confirm exit");

    boxes.answer(wxYES);
    frame->Close(false);
    EXPECT_TRUE(runEventLoopUntil([&] { return !alive(); }, 20000));
    // The hook writes to the local steps, so the earlier one is put back before the test ends.
    MainFrame::SetCloseStepHook(previous);
    EXPECT_EQ(steps, (std::vector<std::string>{"enableAim", "saveSettings", "saveAllGroup", "closeAllDialog",
                                               "closeCalibrationsAndLocks", "closeParentlessFrames",
                                               "keepUnburntRecord", "stopLinks", "endReleaseCheck",
                                               "stopFilesUpdater", "unregisterViewers", "writeResourceLog",
                                               "closeTabs"}));
    EXPECT_TRUE(wxFileName::FileExists(temp.file("config/gui.cfg")));
}

TEST_F(DeviceFrame, TheRealExitBoxsNoKeepsTheWindowAndItsYesClosesIt)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    QDPreferences::SetValue("/general/exitquestion", 1L);
    // The program's own box, not a stand-in: its buttons are pressed as the mouse presses them.
    const MyApp::MessageBoxFn previous = MyApp::SetMessageBox(nullptr);
    auto alive = [&] { return wxTopLevelWindows.Find(frame) != nullptr && !frame->IsBeingDeleted(); };
    struct Case
    {
        const char* button;
        long id;
        bool stays;
    };
    // No has to come first: after Yes the window is gone and could not be closed a second time.
    for (const Case& c : {Case{"No", wxNO, true}, Case{"Yes", wxYES, false}})
    {
        SCOPED_TRACE(c.button);
        wxString asked;
        bool pressed = false;
        // Set up before Close, because the real box holds Close until it is answered. The handler
        // runs inside the box's own event loop.
        whenModal<bcMessageDialog>([&](bcMessageDialog& box) {
            asked = box.GetTitle();
            auto* button = dynamic_cast<bcButton*>(box.SearchWidget(int(c.id)));
            if (!button)
            {
                // Without the button nothing would end the box and Close would not return. Ending
                // it here lets the test go on to the check of pressed and fail there with a
                // message.
                box.EndModal(wxID_CANCEL);
                return;
            }
            pressed = true;
            button->DoPress(false);
            button->DoPress(true);
        });
        frame->Close(false);
        ASSERT_TRUE(pressed) << "the box had no " << c.button << " button";
        EXPECT_EQ(asked, "Confirm exit");
        if (c.stays)
        {
            settle();
            EXPECT_TRUE(alive()) << "No closed the window";
        }
        else
            EXPECT_TRUE(runEventLoopUntil([&] { return !alive(); }, 20000)) << "Yes left the window up";
    }
    MyApp::SetMessageBox(previous);
}

TEST_F(DeviceFrame, TheRevivalSearchesOnThePortTheUserSetAndAPortThatDoesNotOpenIsToldInItsWindow)
{
    // Both the revival window and the port setup are the program's own dialogs here, so they must
    // be installed before the window starts.
    InstallProgramModules();
    SimPty pty;
    SimBootloader boot(pty, SimBootloader::Options{});
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    const wxString gone = temp.file("gone");
    struct Case
    {
        const char* what;
        wxString port; ///< as the link settings hold it when the revival starts
        bool asked;    ///< the revival asks for a port first (and is cancelled)
        wxString status;
        wxString problem; ///< in the window's text below the status
    };
    const Case cases[] = {
        {"the port set after the start", pty.slavePath(), false, "Status: K7 Boot Mode found!", ""},
        {"a port that does not open", gone, false, "Status: Port not opened", "\"" + gone + "\""},
        {"a Windows name", "COM1", true, "", ""},
        {"no port", "", true, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The link settings change the port as the user sets it there.
        ConfigHelper2::getConfig(0)->saveValue("/", "port", c.port);
        boxes.texts.clear();
        presenter.lines.clear();
        wxString status, problem;
        bool shown = false, asked = false, escaped = false, startable = false;
        wxStopWatch clock;
        wxTimer driver;
        // The revival command does not return while one of its dialogs is open, so a timer plays
        // the user from inside the dialog's event loop. A port setup is cancelled. In the revival
        // window one tick presses Start, later ticks wait for the search to end, and the last one
        // reads the result and closes the window.
        driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows)
            {
                if (auto* setup = dynamic_cast<SerialConfigDialog*>(top); setup && setup->IsModal())
                {
                    asked = true;
                    wxCommandEvent cancel(wxEVT_BUTTON, SerialConfigPanel::ID_CANCEL);
                    setup->panel()->GetEventHandler()->ProcessEvent(cancel);
                    // Leaves the loop at once, as closing a dialog may change the list of
                    // top-level windows that is being walked.
                    return;
                }
                auto* revival = dynamic_cast<SFloodDialog*>(top);
                if (!revival || !revival->IsModal())
                    continue;
                if (!shown)
                {
                    shown = true;
                    wxCommandEvent start(wxEVT_BUTTON, SFloodDialog::idSFloodStart);
                    revival->GetEventHandler()->ProcessEvent(start);
                    return;
                }
                status = revival->statusText()->GetLabel();
                // After 30 seconds the waiting stops even if the search still runs. The status
                // then stays "Status: Searching...", which no row expects, so the test fails
                // instead of hanging.
                if (status == "Status: Searching..." && clock.Time() < 30000)
                    return;
                // The text counts only while it is visible; a hidden control may still hold an old
                // label.
                problem = revival->problemText()->IsShown() ? revival->problemText()->GetLabel() : wxString();
                startable = revival->startButton()->IsEnabled() && !revival->stopButton()->IsEnabled();
                // Escape closes the window from its control that holds the keyboard after the Start (the
                // display's focus may be in a window of a test beside this one).
                wxWindow* focus = wxWindow::FindFocus();
                if (!focus || wxGetTopLevelParent(focus) != revival)
                    focus = revival->startButton();
                wxKeyEvent escape(wxEVT_CHAR_HOOK);
                escape.m_keyCode = WXK_ESCAPE;
                escape.SetEventObject(focus);
                focus->GetEventHandler()->ProcessEvent(escape);
                // Noted before the fallback below, which closes a window that Escape left open.
                // The fallback keeps the command from blocking for good without hiding the
                // failure.
                escaped = !revival->IsModal();
                if (revival->IsModal())
                    revival->EndModal(0);
                return;
            }
        });
        driver.Start(50);
        wxCommandEvent revive(wxEVT_MENU, idMenuSFloodDlg);
        // Returns after the dialogs are closed, so everything the timer recorded is complete
        // afterwards.
        frame->GetEventHandler()->ProcessEvent(revive);
        driver.Stop();
        EXPECT_EQ(asked, c.asked);
        // An empty expected status stands for a revival window that must not appear at all. In
        // those rows the port question was cancelled, and the log has to say that the serial port
        // is needed.
        EXPECT_EQ(shown, c.status.size() > 0);
        EXPECT_EQ(status, c.status);
        if (!c.problem.empty())
            EXPECT_TRUE(problem.Contains(c.problem)) << problem;
        else
            EXPECT_TRUE(problem.empty()) << problem;
        if (shown)
        {
            EXPECT_TRUE(escaped) << "Escape did not close the window";
            EXPECT_TRUE(startable) << "after the search, Start is the button to press";
        }
        else
            EXPECT_TRUE(std::any_of(presenter.lines.begin(), presenter.lines.end(),
                                    [](const wxString& l) { return l.Contains("needs the serial port"); }));
        for (const wxString& text : boxes.texts)
            EXPECT_FALSE(text.Contains("Exception caught")) << text;
    }
    // Shows that the search really talked to the simulated boot loader on the port set after the
    // start, and did not merely show the right words.
    EXPECT_FALSE(boot.commands().empty());
}

TEST_F(DeviceFrame, ReturnInTheRealExitQuestionAnswersItsYes)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    QDPreferences::SetValue("/general/exitquestion", 1L);
    const MyApp::MessageBoxFn previous = MyApp::SetMessageBox(nullptr);
    wxString asked;
    bool typed = false;
    // Return as the keyboard delivers it, once the box holds the keyboard.
    std::function<void(bcMessageDialog&)> act = [&](bcMessageDialog& box) {
        wxWindow* focus = wxWindow::FindFocus();
        // A key sent before the box has the focus would reach some other window or none. The key
        // is delivered once the focused control belongs to this box; until then the attempt is
        // repeated from the event loop.
        if (focus && wxGetTopLevelParent(focus) == &box && box.IsShownOnScreen())
        {
            asked = box.GetTitle();
            typed = true;
            wxKeyEvent hook(wxEVT_CHAR_HOOK);
            hook.m_keyCode = WXK_RETURN;
            hook.SetEventObject(focus);
            focus->GetEventHandler()->ProcessEvent(hook);
            return;
        }
        // The box may be closed and deleted before the postponed call runs. The weak reference
        // turns null in that case, so the next attempt is dropped instead of touching a dead
        // window. The same test keeps act from being used after the box is gone.
        wxWeakRef<bcMessageDialog> still(&box);
        wxTheApp->CallAfter([&act, still] {
            if (still && still->IsModal())
                act(*still);
        });
    };
    whenModal<bcMessageDialog>([&act](bcMessageDialog& box) { act(box); });
    frame->Close(false);
    // Nothing would be lost: the question's default is its Yes, and the program ends.
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return wxTopLevelWindows.Find(frame) == nullptr || frame->IsBeingDeleted(); }, 20000))
        << "Return kept the program";
    EXPECT_TRUE(typed) << "the box never took the keyboard";
    EXPECT_EQ(asked, "Confirm exit");
    MyApp::SetMessageBox(previous);
}

TEST_F(DeviceFrame, AReleaseAddressIsOfferedOnlyAsAnEscapedWebLink)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    struct Case
    {
        const char* address;
        const char* html; ///< the notice's text; null: no notice
    };
    // Addresses starting with http or https become a link, escaped both in the attribute and in
    // the visible text: "&" turns into "&amp;", and a quotation mark into "&quot;" so that it
    // cannot end the attribute. Another scheme, or none as in "quordesk.org/download", gives no
    // notice.
    const Case cases[] = {
        {"https://quordesk.org/get?v=2&os=linux",
         "Click on this link to download:<br><a href=\"https://quordesk.org/get?v=2&amp;os=linux\">"
         "https://quordesk.org/get?v=2&amp;os=linux</a>"},
        {"http://h/\"><script>x</script>",
         "Click on this link to download:<br><a href=\"http://h/&quot;&gt;&lt;script&gt;x&lt;/script&gt;\">"
         "http://h/&quot;&gt;&lt;script&gt;x&lt;/script&gt;</a>"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"quordesk.org/download", nullptr},
    };
    for (const Case& c : cases)
    {
        notices.clear();
        GeneralEvent event(idReleaseCheck);
        event.SetEventType(wxEVT_GENERAL);
        event.SetString(c.address);
        deliver(frame, event);
        if (c.html)
        {
            ASSERT_EQ(notices.size(), 1u) << c.address;
            EXPECT_EQ(notices[0].title, "New release now available!");
            EXPECT_EQ(notices[0].text, c.html);
        }
        else
            EXPECT_TRUE(notices.empty()) << c.address;
    }
    // A refused address is dropped silently: it brings up neither a notice nor a box.
    EXPECT_TRUE(boxes.texts.empty());
    // The same event without an address means that there is no newer release, which is told in a
    // box instead of a notice.
    GeneralEvent upToDate(idReleaseCheck);
    upToDate.SetEventType(wxEVT_GENERAL);
    deliver(frame, upToDate);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "You are using the newest version of QuorDesk!");
}

TEST_F(DeviceFrame, CommandsOfTheToolsRunTheWindowsOwnMenuCommands)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_NE(frame, nullptr);
    struct Row
    {
        int command;
        int menu;
    };
    const Row rows[] = {
        {QuorGUICommandEvent::CMD_OPEN_LOG, MENU_ID_OPEN_QUORLOG},
        {QuorGUICommandEvent::CMD_OPEN_CONFIG, MENU_ID_OPEN_QUORCFG},
        {QuorGUICommandEvent::CMD_OPEN_FILE, MENU_ID_FILEOPEN2},
        {QuorGUICommandEvent::CMD_OPEN_LOG_SEPARATELY, MENU_ID_OPEN_QUORLOG_SEPARATED},
    };
    // Bound last, so they run before (and instead of) the file dialogs of the real handlers; the list
    // outlives the test body, as events may still arrive while the window closes.
    auto ran = std::make_shared<std::vector<int>>();
    for (const Row& row : rows)
        frame->Bind(
            wxEVT_MENU, [ran](wxCommandEvent& e) { ran->push_back(e.GetId()); }, row.menu);
    for (const Row& row : rows)
    {
        ran->clear();
        QuorGUICommandEvent command(row.command);
        deliver(frame, command);
        // The command is turned into a menu event that may arrive on a later turn of the event
        // loop, hence the wait.
        ASSERT_TRUE(runEventLoopUntil([&] { return !ran->empty(); }, 20000)) << row.command;
        EXPECT_EQ(*ran, std::vector<int>{row.menu}) << row.command;
    }
    // The logging tool's "Record Trigger Log" opens the trigger log window.
    QuorGUICommandEvent trigger(QuorGUICommandEvent::CMD_SHOW_TRIGGER_LOG);
    deliver(frame, trigger);
    ASSERT_TRUE(runEventLoopUntil([] { return wxWindow::FindWindowByName("Triggers") != nullptr; }, 20000));
    wxWindow::FindWindowByName("Triggers")->Close(true);
    // A closed top-level window is deleted later, from the event loop. Waiting for it keeps the
    // trigger window from outliving this test.
    EXPECT_TRUE(runEventLoopUntil([] { return wxWindow::FindWindowByName("Triggers") == nullptr; }, 20000));
}

TEST_F(DeviceFrame, AFirmwareWithoutItsDescriptionIsToldOnceByNameAndTheWindowStaysUp)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(MTConfigHelper::getMTConfigData(), nullptr);
    struct Case
    {
        const char* version;
        const char* fileLine; ///< the file the box names
        const char* reason;   ///< the last line
        int device = ECUInfo::DEVICE_K7;
    };
    // The reason depends on version and device. 1.7.99 is not an old firmware, so its description
    // is called not installed; 1.0.12 lies below 1.0.73, so its age is given. The Modbus row has
    // the lowest version of all and still must not be told that it is old.
    const Case cases[] = {
        {"1.7.99", "Proper quorDesk-k7-1.7.99.ini file not found",
         "The description of firmware 1.7.99 is not installed."},
        {"1.0.12", "Proper quorDesk-k7-1.0.12.ini file not found",
         "This means that your firmware version is older than 1.0.73 or 1.1.27!"},
        // A Modbus device has no firmware age: its description is named as missing.
        {"0.0.0", "Proper quorDesk-modbus-0.0.0.ini file not found",
         "The description of this device (modbus) is missing: it is not installed.", ECUInfo::DEVICE_MODBUS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        boxes.texts.clear();
        boxes.styles.clear();
        FirmwareInfo info;
        info.setDevice(c.device);
        info.setFirmwareVersion(c.version);
        // Every retry of the connection loads again and reports again: the user hears of it once.
        for (int attempt = 0; attempt < 3; ++attempt)
            EXPECT_FALSE(MTConfigHelper::parseMTConfigData(info, nullptr, true));
        // The box appears from the event loop, after the three failed loads. Exactly one is
        // expected, although each load reported the missing description.
        settle();
        ASSERT_EQ(boxes.texts.size(), 1u);
        const wxString& text = boxes.texts[0];
        EXPECT_TRUE(text.StartsWith("Real Time Data not available!\n")) << text;
        EXPECT_TRUE(text.Contains(c.fileLine)) << text;
        EXPECT_TRUE(text.EndsWith(c.reason)) << text;
        EXPECT_FALSE(text.Contains("X.Y.Z")) << text;
        // The mask picks out the three style bits that matter here; further bits may be set
        // without failing the test.
        EXPECT_EQ(boxes.styles[0] & (wxOK | wxCENTRE | wxICON_INFORMATION),
                  wxOK | wxCENTRE | wxICON_INFORMATION);
    }
    // The window stays up and usable.
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(DeviceFrame, AnEcuThatStopsAnsweringIsToldAsATimeOutAndOneNotUnderstoodAsSuch)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_NE(frame, nullptr);
    const char* const notUnderstood =
        "to EEPROM_READ_REQUEST (0c f5) it answered EEPROM_READ_RESPONSE of 18 "
        "bytes (4a 4d 50 53 56 59 5c 5f ...): it is shorter than the 64 bytes of "
        "the block";
    const struct
    {
        int kind;
        const char* notUnderstood;
        const char* line;
        bool timeOut;
    } cases[] = {
        {ECUInfo::DEVICE_K7, "",
         "The ECU on /dev/ttyQ7 was found, but stopped answering while connecting (time-out).", true},
        {ECUInfo::DEVICE_ZELTA, "", "( On zelta try Tools/Firmware/Zelta emergency revival )", true},
        {ECUInfo::DEVICE_K7, notUnderstood,
         "The ECU on /dev/ttyQ7 answered while connecting, but an answer could not be understood:\nto "
         "EEPROM_READ_REQUEST (0c f5) it answered EEPROM_READ_RESPONSE of 18 bytes (4a 4d 50 53 56 59 5c 5f "
         "...): it is shorter than the 64 bytes of the block.",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        boxes.texts.clear();
        QuorDeviceControllerEvent event = deviceEvent(QDC_EVENT_DEVICE_CANNOT_CONNECT, c.kind);
        // This text decides the wording. Empty means that the unit fell silent, and the box speaks
        // of a time-out; otherwise the box quotes the text on a line of its own, closed with a
        // full stop, and must not mention a time-out.
        event.m_notUnderstood = c.notUnderstood;
        deliver(frame, event);
        settle();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].StartsWith("Device cannot connect!\n")) << boxes.texts[0];
        EXPECT_TRUE(boxes.texts[0].Contains(c.line)) << boxes.texts[0];
        EXPECT_EQ(boxes.texts[0].Contains("time-out"), c.timeOut) << boxes.texts[0];
        // Lowered first, so that the phrase is found in any spelling of upper and lower case.
        EXPECT_FALSE(boxes.texts[0].Lower().Contains("firmware upgrade")) << boxes.texts[0];
        EXPECT_EQ(boxes.styles[0] & wxICON_ERROR, wxICON_ERROR);
    }
}

TEST_F(DeviceFrame, AConnectedAimDashGetsTheReducedRebuildAndNoEcuQuestions)
{
    MainFrame* frame = startWithRecorder();
    ASSERT_NE(frame, nullptr);
    forwarded.clear();
    QuorDeviceControllerEvent connected = deviceEvent(QDC_EVENT_DEVICE_CONNECTED, ECUInfo::DEVICE_AIM);
    deliver(frame, connected);
    // Handled at once, not deferred like an ECU's connection: no name prompt, no folder.
    EXPECT_EQ(field(frame, MainFrame::SB_FIELD_STATE), "AIM Device");
    EXPECT_EQ(field(frame, MainFrame::SB_FIELD_RT_FLOW), " RT flow: N/A");
    // Counted by code, since other events may be forwarded as well. The checks below come after
    // this wait, when a wrongly deferred prompt or question would have had its turn.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return std::count(forwarded.begin(), forwarded.end(), QDC_EVENT_DEVICE_CONNECTED) == 1; },
        20000));
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(modeQuestions, 0);
    EXPECT_EQ(differentAsked, 0);
}

namespace {
// Global because the browser hook is a plain function that cannot carry a reference to the
// fixture. The fixture's constructor empties it for each test.
std::vector<wxString> g_browsed;
bool recordBrowse(const wxString& url)
{
    g_browsed.push_back(url);
    return true;
}

/// The first link the notification window drew in its message.
wxString linkShownIn(InfoWindow* window)
{
    auto* html = dynamic_cast<wxHtmlWindow*>(window->FindWindow("htmlWindow"));
    // Until the page has been laid out there are no cells. An empty result then lets a caller
    // simply ask again later.
    if (!html || !html->GetInternalRepresentation())
        return wxString();
    // Walks the tree of cells with a stack instead of recursion. The inner loop follows the
    // siblings, and each container puts its first child on the stack for later. An empty container
    // adds a null, for which the inner loop does not run.
    std::vector<const wxHtmlCell*> todo{html->GetInternalRepresentation()};
    while (!todo.empty())
    {
        const wxHtmlCell* cell = todo.back();
        todo.pop_back();
        for (; cell; cell = cell->GetNext())
        {
            if (const wxHtmlLinkInfo* link = cell->GetLink())
                return link->GetHref();
            if (auto* container = dynamic_cast<const wxHtmlContainerCell*>(cell))
                todo.push_back(container->GetFirstChild());
        }
    }
    return wxString();
}

/// The services of the program itself: no replaced notice.
class RealNoticeFrame : public MainFrameStart
{
protected:
    RealNoticeFrame() : m_services(DeviceEventServices{}) { g_browsed.clear(); }
    ~RealNoticeFrame() override
    {
        // Works on a copy of the messages, because destroying a window can change the list behind
        // ActiveMessages.
        for (const wxString& message :
             std::vector<wxString>(InfoWindow::ActiveMessages().begin(), InfoWindow::ActiveMessages().end()))
            if (InfoWindow* window = InfoWindow::FindShown(message))
                window->Destroy();
        runEventLoopUntil(
            [] {
                // Destroyed windows are really deleted during idle processing, so it is driven by
                // hand until no message is left. Otherwise the next test could find a notice of
                // this one.
                wxTheApp->ProcessIdle();
                return InfoWindow::ActiveMessages().empty();
            },
            10000);
        InfoWindow::SetBrowserForTesting(nullptr);
    }

private:
    DeviceEventServices::Scope m_services;
};
} // namespace

TEST_F(RealNoticeFrame, DeviceNoticesAreTheProgramsNotificationWindowsAndTheirLinkOpens)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    InfoWindow::SetBrowserForTesting(recordBrowse);
    struct Case
    {
        int code;
        const char* text;
        const char* title;
        int flags;
    };
    for (const Case& c : {Case{QDC_EVENT_DEVICE_DISCONNECTED, "Device Disconnected!", "Warning", 0x43},
                          Case{QDC_EVENT_DEVICE_RECONNECTED, "Device Reconnected!", "Information", 0x83},
                          Case{QDC_EVENT_RESUMED, "Device Resumed!", "Information", 0x83}})
    {
        QuorDeviceControllerEvent event(c.code);
        event.SetEventType(wxEVT_QUOR_DEVICE_CONTROLLER);
        static_cast<wxEvtHandler*>(frame)->ProcessEvent(event);
        InfoWindow* window = nullptr;
        // The notice may come up on a later turn of the event loop. The condition stores the
        // window it finds, so the pointer is ready once the wait succeeds and stays null on a
        // time-out.
        runEventLoopUntil([&] { return (window = InfoWindow::FindShown(c.text)) != nullptr; }, 10000);
        ASSERT_NE(window, nullptr) << c.text;
        EXPECT_EQ(window->GetTitleText(), c.title);
        EXPECT_EQ(window->GetFlags(), c.flags) << c.text;
    }

    // A firmware built after this program: the warning carries the download page's link.
    frame->GetController()->getFirmwareInfo()->setCompilationTime("2999-01-01 12:00:00");
    frame->CompareFWCompTimeAndQDTime();
    InfoWindow* warning = nullptr;
    runEventLoopUntil(
        [&] {
            for (const wxString& message : InfoWindow::ActiveMessages())
                if (message.StartsWith("QuorDesk seems to be older than the firmware"))
                    warning = InfoWindow::FindShown(message);
            // Finding the window is not enough: its page may not be laid out yet, so the wait also
            // asks for a drawn link.
            return warning != nullptr && !linkShownIn(warning).empty();
        },
        10000);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->GetFlags(), 0x43);
    const wxString href = linkShownIn(warning);
    EXPECT_EQ(href, "https://quordesk.org/download");
    auto* html = dynamic_cast<wxHtmlWindow*>(warning->FindWindow("htmlWindow"));
    ASSERT_NE(html, nullptr);
    // Plays a click by sending the link event from the HTML control itself, as the control does.
    // The hook set above records the address, so no real browser opens.
    wxHtmlLinkInfo link(href);
    wxHtmlLinkEvent click(html->GetId(), link);
    click.SetEventObject(html);
    html->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(g_browsed, std::vector<wxString>{"https://quordesk.org/download"});
}
