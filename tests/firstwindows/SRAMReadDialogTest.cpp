// The SRAM reader over a fixture firmware folder (map, header, variable list): the variable choice, the
// hex lines of the answers, the shared line counter, and a read timer that stops without a link.
#include "firstwindows/SRAMReadDialog.h"

#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "tests/firstwindows/FirstWindowsTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDeletion.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>

using namespace firstwintest;

namespace {

// Reads a fixture byte for byte: binary mode keeps line endings as they are on disk. A file that
// cannot be opened gives an empty string and no failure here, so a missing fixture shows up later,
// in the test that uses its text.
std::string dataFile(const std::string& name)
{
    std::ifstream in(std::string(QUOR_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns one dialog without a device link, plus the temporary config folder it reads. Tests drive it
// through answer() and press(), which hand events straight to its handler, so the effects of a
// handler can be checked as soon as the call returns.
struct Reader
{
    // The argument replaces the text of sramsections.json, so a test can feed the dialog a damaged
    // list. The default is the good fixture.
    explicit Reader(const std::string& sections = dataFile("sramsections.json"))
    {
        // Folder, path and file must all be in place before the dialog is created, because it
        // loads the list while it is being constructed: the broken-list test finds the error right
        // after this constructor.
        wxFileName::Mkdir(tmp.file("config"));
        DirHelper::SetPath(DH_CONFIG, tmp.file("config"));
        tmp.write("config/sramsections.json", sections);
        // The second argument is the device controller, null here. The blanks around the version
        // are deliberate input: the variables must still be found with them.
        dialog = new SRAMReadDialog(nullptr, nullptr, " 2.0.1 ", QUOR_TEST_DATA_DIR "/teszt");
    }
    // Tests that end the dialog themselves set the pointer to null first, so this runs with null
    // as well and must still report success. Without that reset the same window would be destroyed
    // twice.
    ~Reader() { EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(dialog)); }
    // Delivers an answer the way the dialog gets one from the link: the length as the event's int,
    // the bytes as a raw array in its client data. The length is not derived from the body, so
    // callers must keep the two in agreement.
    void answer(int length, std::vector<unsigned char> body)
    {
        // Ownership passes to the dialog for every length but 0, including lengths it drops. With
        // length 0 the array stays with this function; even an array of no elements comes from
        // new[] and has to be released.
        auto* bytes = new unsigned char[body.size()];
        std::copy(body.begin(), body.end(), bytes);
        GeneralEvent event(0);
        event.SetInt(length);
        event.SetClientData(bytes);
        dialog->GetEventHandler()->ProcessEvent(event);
        if (length == 0)
            delete[] bytes;
    }
    // Acts as a click on the button with this id, without needing the window on screen. No event
    // loop runs, so a timer started by the click cannot tick before the caller's next check.
    void press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        dialog->GetEventHandler()->ProcessEvent(click);
    }
    TempDir tmp;
    // Constructed before the constructor body changes the config path, and destroyed before tmp
    // because members go in reverse order.
    DirHelper::Scope dirs;
    SRAMReadDialog* dialog = nullptr;
};

// Builds a 19-byte answer: sixteen data bytes 0 to 15, the address with its high byte first, and a
// closing 0. For 0xABCD, bytes 16 and 17 are AB and CD. Callers pass 19 as the length to match.
std::vector<unsigned char> answerAt(int address)
{
    std::vector<unsigned char> body;
    for (int i = 0; i < 16; ++i)
        body.push_back(static_cast<unsigned char>(i));
    body.push_back(static_cast<unsigned char>(address >> 8));
    body.push_back(static_cast<unsigned char>(address & 0xFF));
    body.push_back(0);
    return body;
}

} // namespace

// Covers the line format, the dropping of answers with another length, and the wrap of the
// four-digit counter.
TEST(SRAMReadDialog, AnswersBecomeHexLinesCountedAcrossTheProcess)
{
    Reader r;
    // The counter is static and keeps its value from one dialog to the next, so a test that checks
    // line numbers has to set it first.
    SRAMReadDialog::SetCounter(0);
    r.answer(19, answerAt(0x0100));
    EXPECT_EQ(r.dialog->GetOutput()->GetValue(),
              "0000 0100: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n");
    // Answers of another length are dropped; an empty one carries nothing to release.
    r.answer(5, {1, 2, 3, 4, 5});
    r.answer(0, {});
    // One answer makes two lines for the control: the text ends in a newline, and the empty line
    // after it counts. A still value of 2 shows that the two answers above added nothing.
    EXPECT_EQ(r.dialog->GetOutput()->GetNumberOfLines(), 2);
    // The last number before the wrap: the next answer is printed as 9999 and the counter returns
    // to 0, the one after is printed as 0000 and leaves it at 1.
    SRAMReadDialog::SetCounter(9999);
    r.answer(19, answerAt(0xABCD));
    r.answer(19, answerAt(0x0001));
    const wxString text = r.dialog->GetOutput()->GetValue();
    // The leading newline in the searched text proves that the answer begins a line of its own and
    // does not continue the one before.
    EXPECT_TRUE(text.Contains("\n9999 ABCD: 00 01")) << text;
    EXPECT_TRUE(text.Contains("\n0000 0001: 00 01")) << text;
    EXPECT_EQ(SRAMReadDialog::GetCounter(), 1);
}

TEST(SRAMReadDialog, VariablesComeFromTheFirmwareSourcesAndGiveTheirAddress)
{
    Reader r;
    wxComboBox* combo = r.dialog->GetSymbolCombo();
    ASSERT_GE(combo->GetCount(), 2u);
    // wxNOT_FOUND marks a variable not yet seen, so the assertions after the loop can tell a
    // missing entry from one at index 0.
    int rpm = wxNOT_FOUND;
    int flags = wxNOT_FOUND;
    for (unsigned int i = 0; i < combo->GetCount(); ++i)
    {
        // The entries are matched by a part of their text, so the test does not depend on what
        // else an entry shows or on the order of the list.
        if (combo->GetString(i).Contains("rpm"))
            rpm = static_cast<int>(i);
        if (combo->GetString(i).Contains("flags"))
            flags = static_cast<int>(i);
    }
    ASSERT_NE(rpm, wxNOT_FOUND);
    ASSERT_NE(flags, wxNOT_FOUND);
    // Pairs each variable with the address expected in the field, as four hexadecimal digits: 0100
    // for rpm and 0102 for flags.
    for (const auto& pick : {std::make_pair(rpm, "0100"), std::make_pair(flags, "0102")})
    {
        combo->SetSelection(pick.first);
        // SetSelection sends no event, so the choice is announced by hand. The event is a command
        // event, which travels from the combo box up to its parent dialog.
        wxCommandEvent chosen(wxEVT_COMBOBOX, SRAMReadDialog::ID_SYMBOL_COMBO);
        chosen.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(chosen);
        EXPECT_EQ(r.dialog->GetAddressCtrl()->GetValue(), pick.second);
    }
}

// An unreadable list must not stop the dialog from opening: it comes up with an empty combo box
// and one error that names the file.
TEST(SRAMReadDialog, ABrokenVariableListIsReportedAndLeavesNoVariables)
{
    RecordingPresenter presenter;
    // The presenter has to be installed before the Reader exists, since the error is raised during
    // the dialog's construction.
    ErrorPresenter::Scoped scoped(presenter);
    // The JSON breaks off inside the array, so it cannot be parsed.
    Reader r("{ \"sections\": [\"status\" ");
    EXPECT_EQ(r.dialog->GetSymbolCombo()->GetCount(), 0u);
    // An assertion and not an expectation, because the next line indexes the first error.
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_TRUE(presenter.errors[0].Contains("sramsections.json")) << presenter.errors[0];
}

TEST(SRAMReadDialog, ReadStartsTheTimerWhichStopsWithoutALink)
{
    Reader r;
    // The address field is still as the dialog opened it, and pressing Read starts no timer.
    r.press(SRAMReadDialog::ID_READ);
    EXPECT_FALSE(r.dialog->GetTimer().IsRunning());

    // A 0x prefix and a trailing blank are both accepted: the text is read as hexadecimal 1F4,
    // which is 500. ChangeValue sets the text without sending a text event.
    r.dialog->GetAddressCtrl()->ChangeValue("0x1F4 ");
    r.press(SRAMReadDialog::ID_READ);
    EXPECT_EQ(r.dialog->GetAddress(), 0x1F4);
    EXPECT_TRUE(r.dialog->GetTimer().IsRunning());
    EXPECT_EQ(r.dialog->GetTimer().GetInterval(), SRAMReadDialog::READ_PERIOD_MS);
    r.press(SRAMReadDialog::ID_STOP);
    EXPECT_FALSE(r.dialog->GetTimer().IsRunning());

    // No device link: the first tick stops reading instead of queueing requests nobody answers.
    r.dialog->GetAddressCtrl()->ChangeValue("01f4");
    r.press(SRAMReadDialog::ID_READ);
    // Timers tick only while the event loop runs, so this is where the first tick comes. The bound
    // of 20000 ms is a limit for the failing case; the wait ends once the timer stops.
    EXPECT_TRUE(runEventLoopUntil([&] { return !r.dialog->GetTimer().IsRunning(); }, 20000));
    EXPECT_EQ(r.dialog->GetOutput()->GetValue(), "");
}

TEST(SRAMReadDialog, ClosingStopsReadingAndEndsTheDialog)
{
    Reader r;
    // The weak reference turns null when the dialog is deleted, which gives the test a way to see
    // the end of a window it no longer owns.
    wxWeakRef<SRAMReadDialog> alive(r.dialog);
    r.dialog->GetAddressCtrl()->ChangeValue("100");
    r.press(SRAMReadDialog::ID_READ);
    r.dialog->Close();
    // The closing dialog deletes itself, so the fixture must forget it here or its destructor
    // would destroy it again.
    r.dialog = nullptr;
    EXPECT_TRUE(runEventLoopUntil([&] { return !alive; }, 20000));
}

TEST(SRAMReadDialog, AVersionThatLeavesTheSourceFolderFindsNothing)
{
    // The folder is prepared by hand because Reader fixes both the version and the source folder,
    // the two values varied here.
    TempDir tmp;
    DirHelper::Scope dirs;
    wxFileName::Mkdir(tmp.file("config"));
    DirHelper::SetPath(DH_CONFIG, tmp.file("config"));
    tmp.write("config/sramsections.json", dataFile("sramsections.json"));
    // Joined to teszt/sub, the first version leads back to teszt/2.0.1, the folder and version
    // that the other tests use. It must still give no variables, as must the bare parent step and
    // the empty version.
    for (const char* version : {"../teszt/2.0.1", "..", ""})
    {
        SCOPED_TRACE(version);
        auto* dialog = new SRAMReadDialog(nullptr, nullptr, version, QUOR_TEST_DATA_DIR "/teszt/sub");
        EXPECT_EQ(dialog->GetSymbolCombo()->GetCount(), 0u);
        dialog->Destroy();
    }
}

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimTriggerFrameEcu.h"

// The real device controller connected over a pty to the simulated ECU in trigger-frame mode, whose SRAM
// holds each address's low byte.
struct LinkedEcu
{
    // The ECU takes the pty's master descriptor, so pty has to be declared before ecu: members are
    // initialised in the order of their declaration.
    LinkedEcu() : ecu(pty.masterFd())
    {
        // One byte for each 16-bit address, 0x10000 in all. The cast keeps the low byte, so
        // address 0x0120 holds 0x20 and an answer's data reveals where it was read.
        SimTriggerFrameEcu::Bytes memory(0x10000);
        for (size_t i = 0; i < memory.size(); ++i)
            memory[i] = static_cast<uint8_t>(i);
        ecu.setSram(memory);
        ecu.setPage(5, SimTriggerFrameEcu::Bytes(8, 1));
        ecu.setPage(6, SimTriggerFrameEcu::Bytes(8, 2));
        describeEcu(descriptor, false);
        DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
        // The hook hands out a pointer to a member of this object, so it must not outlive it. The
        // destructor puts the defaults back for that reason.
        hooks.description = [this](const FirmwareInfo&) { return &descriptor; };
        QuorDeviceController::setHooks(hooks);
        app.Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            // The flag is only ever raised: later events of other kinds leave it true.
            connected = connected || e.GetId() == QDC_EVENT_DEVICE_CONNECTED;
        });
    }
    // The controller is stopped and destroyed while the pty, the ECU, the descriptor and the event
    // handler still exist, and the hooks are reset only after it is gone.
    ~LinkedEcu()
    {
        if (controller)
            controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
    }
    /// Starts the controller on the pty and waits until it is connected.
    bool connect()
    {
        CommunicationConfig config;
        config.mode = "SERIAL";
        config.port = pty.slavePath();
        config.serialBaudrate = 115200;
        config.preferredBaudrate = 115200;
        config.useFixedBaudrate = true;
        config.timeout = 200;
        controller = std::make_unique<QuorDeviceController>(config);
        // The handler is set before the start so that the connected event cannot be missed.
        controller->setEventHandler(&app);
        controller->start(config, 0);
        return runEventLoopUntil([this] { return connected; }, 30000);
    }

    SimPty pty;
    SimTriggerFrameEcu ecu;
    VEZADescriptor descriptor;
    wxEvtHandler app;
    bool connected = false;
    std::unique_ptr<QuorDeviceController> controller;
};

// The whole road: the real device controller connected over a pty to the simulated ECU in trigger-frame
// mode; every tick asks for 16 bytes at the address and each answer becomes a line.
TEST(SRAMReadDialog, ReadsTheEcuMemoryEveryTickOverTheLink)
{
    Reader r;
    LinkedEcu linked;
    ASSERT_TRUE(linked.connect());
    SimTriggerFrameEcu& ecu = linked.ecu;
    QuorDeviceController* controller = linked.controller.get();

    // The fixture's own dialog was built without a controller, so it is replaced by one that has
    // the link.
    ASSERT_TRUE(quor_test::destroyAndAwaitDeletion(r.dialog));
    r.dialog = new SRAMReadDialog(nullptr, controller, " 2.0.1 ", QUOR_TEST_DATA_DIR "/teszt");
    SRAMReadDialog::SetCounter(0);
    r.dialog->GetAddressCtrl()->ChangeValue("0120");
    r.press(SRAMReadDialog::ID_READ);
    // More than three lines means at least three complete answers, since the empty line after the
    // last newline is counted too.
    ASSERT_TRUE(runEventLoopUntil([&] { return r.dialog->GetOutput()->GetNumberOfLines() > 3; }, 30000));
    r.press(SRAMReadDialog::ID_STOP);
    EXPECT_FALSE(r.dialog->GetTimer().IsRunning());
    const wxString text = r.dialog->GetOutput()->GetValue();
    EXPECT_TRUE(text.StartsWith("0000 0120: 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F \n")) << text;
    // The second line has the next number but the same address: a tick reads the typed address
    // again and does not move on.
    EXPECT_TRUE(text.Contains("\n0001 0120: 20 21")) << text;
    // A lower bound, as further requests may have gone out before Stop.
    EXPECT_GE(ecu.countRequests(0xF4), 3u);
    // The window reads through the link: it is gone before the link and the simulated ECU.
    EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(r.dialog));
    r.dialog = nullptr;
}

// A read still under way when its window goes, and a window that closes: the answer reaches no window that
// is gone (the sanitizer build sees any touch of the freed dialog), the next reader still gets its own
// answers, and closing asks the ECU for nothing.
TEST(SRAMReadDialog, AnAnswerAfterTheWindowIsGoneReachesNoWindowAndClosingReadsNothing)
{
    Reader r;
    LinkedEcu linked;
    ASSERT_TRUE(linked.connect());
    SimTriggerFrameEcu& ecu = linked.ecu;
    QuorDeviceController* controller = linked.controller.get();

    // A reader of our own after each window, to know when the window's answer has come and gone.
    wxEvtHandler probe;
    std::vector<wxString> probed;
    // Notes a full answer as its address and first data byte, such as "0120 20", and releases the
    // array under the same rule as Reader::answer: not when the length is 0.
    probe.Bind(wxEVT_GENERAL, [&probed](GeneralEvent& e) {
        auto* bytes = static_cast<unsigned char*>(e.GetClientData());
        if (e.GetInt() == 19 && bytes)
            probed.push_back(wxString::Format("%02X%02X %02X", bytes[16], bytes[17], bytes[0]));
        if (e.GetInt() != 0)
            delete[] bytes;
    });

    ASSERT_TRUE(quor_test::destroyAndAwaitDeletion(r.dialog));
    r.dialog = new SRAMReadDialog(nullptr, controller, " 2.0.1 ", QUOR_TEST_DATA_DIR "/teszt");
    r.dialog->GetAddressCtrl()->ChangeValue("0120");
    r.press(SRAMReadDialog::ID_READ);
    // Read followed at once by Stop leaves the address taken and the timer halted, so the one tick
    // is the one made by hand below.
    r.press(SRAMReadDialog::ID_STOP);
    // One tick's request goes out and the window is deleted before its answer can be taken.
    wxTimer timer;
    wxTimerEvent tick(timer);
    r.dialog->OnTimer(tick);
    // A plain delete runs no event loop, so the answer cannot be delivered while the dialog still
    // exists.
    delete r.dialog;
    r.dialog = nullptr;
    controller->readSRAM(0x0120, &probe, OperationUnit{controller->unitOnTheLine(), "A probe"});
    ASSERT_TRUE(runEventLoopUntil([&] { return !probed.empty(); }, 30000));
    EXPECT_EQ(probed.front(), "0120 20");

    r.dialog = new SRAMReadDialog(nullptr, controller, " 2.0.1 ", QUOR_TEST_DATA_DIR "/teszt");
    wxWeakRef<SRAMReadDialog> alive(r.dialog);
    r.dialog->Close();
    r.dialog = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return !alive; }, 20000));
    // Another address than the first probe's, so the two answers cannot be confused.
    controller->readSRAM(0x0130, &probe, OperationUnit{controller->unitOnTheLine(), "A probe"});
    ASSERT_TRUE(runEventLoopUntil([&] { return probed.size() > 1; }, 30000));
    EXPECT_EQ(probed.back(), "0130 30");
    // Picks the four-byte requests ending in 0xF4 and joins bytes 1 and 2 into the address, high
    // byte first: 01 and 20 give 0x0120. The last window was never given an address, so a read
    // sent by its closing is looked for at 0.
    for (const SimTriggerFrameEcu::Bytes& request : ecu.requests())
        if (request.size() == 4 && request.back() == 0xF4)
            EXPECT_NE(request[1] << 8 | request[2], 0) << "a read at address 0";
}

namespace {
// One row: name becomes the test's suffix and so may hold only letters, digits and underscores,
// typed goes into the address field, and told is the complete sentence expected.
struct NoAddressCase
{
    const char* name;
    const char* typed;
    const char* told;
};

class SRAMReadWithoutAnAddress : public ::testing::TestWithParam<NoAddressCase>
{
};

/// The words the window shows of why nothing was read; empty when it shows none.
wxString shownNote(wxWindow* dialog)
{
    for (wxWindow* child : dialog->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child);
            text && text->IsShown() && text->GetLabel().StartsWith("Nothing was read"))
            return text->GetLabel();
    return wxString();
}
} // namespace

// Read with no address to read starts nothing and says why under the field; an address typed then starts the
// reads and takes the words away.
TEST_P(SRAMReadWithoutAnAddress, IsToldAtTheField)
{
    const NoAddressCase& row = GetParam();
    Reader r;
    r.dialog->Show();
    r.dialog->GetAddressCtrl()->ChangeValue(row.typed);
    r.press(SRAMReadDialog::ID_READ);
    EXPECT_FALSE(r.dialog->GetTimer().IsRunning());
    EXPECT_EQ(shownNote(r.dialog), row.told);

    r.dialog->GetAddressCtrl()->ChangeValue("01f4");
    r.press(SRAMReadDialog::ID_READ);
    EXPECT_TRUE(r.dialog->GetTimer().IsRunning());
    EXPECT_EQ(shownNote(r.dialog), "");
    // Stops the timer before the fixture's destructor waits for the dialog to be deleted.
    r.press(SRAMReadDialog::ID_STOP);
}

// Blanks alone count as empty. Text with anything but digits after one optional prefix is no
// address. Digits above FFFF are past the range, however many there are: 1FFFF is 131071 against a
// limit of 65535, and the seventeen-digit row needs more than 64 bits yet gets the same answer.
INSTANTIATE_TEST_SUITE_P(
    Typed, SRAMReadWithoutAnAddress,
    ::testing::Values(
        NoAddressCase{"Empty", "",
                      "Nothing was read: the SRAM Address is empty (type it in hexadecimal digits, "
                      "or pick a variable)."},
        NoAddressCase{"Blanks", "   ",
                      "Nothing was read: the SRAM Address is empty (type it in hexadecimal digits, "
                      "or pick a variable)."},
        NoAddressCase{"NoHexDigit", "zz", "Nothing was read: \"zz\" is no address in hexadecimal digits."},
        NoAddressCase{"PrefixAlone", "0x", "Nothing was read: \"0x\" is no address in hexadecimal digits."},
        NoAddressCase{"LettersAfterTheDigits", "12zz",
                      "Nothing was read: \"12zz\" is no address in hexadecimal digits."},
        NoAddressCase{"BlankBetweenTheDigits", "1 2",
                      "Nothing was read: \"1 2\" is no address in hexadecimal digits."},
        NoAddressCase{"TabBetweenTheDigits", "1\t2",
                      "Nothing was read: \"1\t2\" is no address in hexadecimal digits."},
        NoAddressCase{"PrefixTwice", "0x0x12",
                      "Nothing was read: \"0x0x12\" is no address in hexadecimal digits."},
        NoAddressCase{"SuffixedH", "1F4h", "Nothing was read: \"1F4h\" is no address in hexadecimal digits."},
        NoAddressCase{"MinusAfterTheDigits", "12-1",
                      "Nothing was read: \"12-1\" is no address in hexadecimal digits."},
        NoAddressCase{"DecimalPoint", "1.5",
                      "Nothing was read: \"1.5\" is no address in hexadecimal digits."},
        NoAddressCase{"NineDigits", "FFFFFFFFF",
                      "Nothing was read: \"FFFFFFFFF\" is past the SRAM's addresses (0000 to FFFF in "
                      "hexadecimal)."},
        NoAddressCase{"SeventeenBits", "1FFFF",
                      "Nothing was read: \"1FFFF\" is past the SRAM's addresses (0000 to FFFF in "
                      "hexadecimal)."},
        NoAddressCase{"FiveDigits", "0x12345",
                      "Nothing was read: \"0x12345\" is past the SRAM's addresses (0000 to FFFF in "
                      "hexadecimal)."},
        NoAddressCase{"PastAnUnsignedLong", "1234567890ABCDEF0",
                      "Nothing was read: \"1234567890ABCDEF0\" is past the SRAM's addresses (0000 to FFFF "
                      "in hexadecimal)."}),
    [](const ::testing::TestParamInfo<NoAddressCase>& info) { return std::string(info.param.name); });
