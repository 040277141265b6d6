// Dev > Read data from SRAM in the started program against the simulated ECU, pressed while the link cannot
// carry the read: on the menu-mode link (1.1.90, which has no SRAM read), with the link switched off by the
// Devices tool, and looking for the ECU after a pull (1.2.23). Read is answered once, under the address in
// the reader's own window, with the reason; no read goes on the wire, no box comes, and the window's Read
// reads once the link can carry it. Switched off while it reads, the reading stops, told once as a switch.
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/QuorDeskController.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/TriggerFrame.h"
#include "firstwindows/SRAMReadDialog.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <algorithm>

using namespace mainframetest;

namespace {

/// What keeps the link from carrying the read as Read is pressed.
enum class LinkState
{
    /// Online on the menu-mode link, which has no SRAM read.
    MenuModeLink,
    /// Switched off by a click on the Devices tool.
    SwitchedOff,
    /// The cable pulled: the link looks for its ECU.
    LookingAfterAPull,
};

struct ReaderStateCase
{
    const char* name;
    const char* firmware;
    LinkState state;
    /// The words under the address after "Nothing was read: ".
    const char* told;
};

class SRAMReaderLinkStates : public OnlineStart, public ::testing::WithParamInterface<ReaderStateCase>
{
protected:
    SRAMReaderLinkStates() : OnlineStart("sim_car")
    {
        if (isFrameLink())
            loadK7Pages1223(ecu);
        else
            loadSamplePages(ecu);
    }

    bool isFrameLink() const { return wxString(GetParam().firmware) == "1.2.23"; }

    /// The SRAM read frames the ECU took.
    long sramReads() const
    {
        const std::vector<int> types = ecu.triggerFrameTypesOf(SimK7Ecu::SerialText);
        return std::count(types.begin(), types.end(), int(TriggerFrameEx::SRAM_READ_REQUEST));
    }

    void clickDevicesTool()
    {
        TbTbDevices* tool = nullptr;
        for (const auto& entry : frame->GetLayoutHandler()->GetTools())
            if (auto* devices = dynamic_cast<TbTbDevices*>(entry.second))
                tool = devices;
        ASSERT_NE(tool, nullptr) << "the main toolbar has no Devices tool";
        wxCommandEvent click(wxEVT_MENU, tool->m_winId);
        tool->m_toolBar->ProcessWindowEvent(click);
    }

    static SRAMReadDialog* reader()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* window = dynamic_cast<SRAMReadDialog*>(top); window && !top->IsBeingDeleted())
                return window;
        return nullptr;
    }

    /// The words the reader shows under the address; empty when it shows none.
    static wxString shownNote(wxWindow* dialog)
    {
        for (wxWindow* child : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child);
                text && text->IsShown() && text->GetLabel().StartsWith("Nothing was read"))
                return text->GetLabel();
        return wxString();
    }

    static void pressRead(SRAMReadDialog* dialog)
    {
        wxCommandEvent read(wxEVT_BUTTON, SRAMReadDialog::ID_READ);
        dialog->ProcessWindowEvent(read);
    }

    /// The boxes that named the reader's command.
    long boxesOfTheReader() const
    {
        std::vector<wxString> all(presenter.errors.begin(), presenter.errors.end());
        all.insert(all.end(), presenter.infos.begin(), presenter.infos.end());
        all.insert(all.end(), boxes.texts.begin(), boxes.texts.end());
        return std::count_if(all.begin(), all.end(),
                             [](const wxString& text) { return text.Contains(SRAMReadDialog::ReadName); });
    }

    /// The boxes that hold `words`.
    long boxesSaying(const wxString& words) const
    {
        std::vector<wxString> all(presenter.errors.begin(), presenter.errors.end());
        all.insert(all.end(), boxes.texts.begin(), boxes.texts.end());
        return std::count_if(all.begin(), all.end(),
                             [&](const wxString& text) { return text.Contains(words); });
    }

    MainFrame* frame = nullptr;
};

} // namespace

TEST_P(SRAMReaderLinkStates, ReadIsAnsweredOnceInTheReaderAndReadsOnceTheLinkCarriesIt)
{
    const ReaderStateCase& row = GetParam();
    ASSERT_FALSE(fillFirstRunRoot().empty());
    if (!isFrameLink())
        ASSERT_FALSE(writeSampleDrive().empty());
    frame = startUntilOnline([](STDataMgrFacade& st) { return st.m_online && st.m_deviceModel; });
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);

    switch (row.state)
    {
    case LinkState::MenuModeLink:
        break;
    case LinkState::SwitchedOff:
        ASSERT_NO_FATAL_FAILURE(clickDevicesTool());
        ASSERT_TRUE(runEventLoopUntil([&] { return !device->isOnline(); }, 60000)) << "still switched on";
        break;
    case LinkState::LookingAfterAPull:
        ecu.pullCable();
        ASSERT_TRUE(runEventLoopUntil([&] { return device->isOnline() && !device->isConnected(); }, 60000))
            << "the link did not look for the ECU";
        break;
    }

    wxCommandEvent open(wxEVT_MENU, idMenuDevSRAMDlg);
    frame->GetEventHandler()->ProcessEvent(open);
    ASSERT_TRUE(runEventLoopUntil([] { return reader() != nullptr; }, 30000)) << "no SRAM reader";
    SRAMReadDialog* dialog = reader();
    dialog->GetAddressCtrl()->SetValue("0100");
    const long readsBefore = sramReads();
    const long boxesBefore = boxesOfTheReader();

    const wxString told = wxString("Nothing was read: ") + row.told;
    pressRead(dialog);
    EXPECT_EQ(shownNote(dialog), told);
    // Ten ticks of the reader's timer pass: none reads, and nothing more is told.
    runEventLoopFor(10 * SRAMReadDialog::READ_PERIOD_MS);
    EXPECT_FALSE(dialog->GetTimer().IsRunning()) << "the reader ticks on a link that cannot carry its reads";
    EXPECT_EQ(boxesOfTheReader(), boxesBefore) << "a box besides the reader's words";
    EXPECT_EQ(dialog->GetOutput()->GetValue(), "");
    // Read again is answered again, in the same words.
    pressRead(dialog);
    EXPECT_EQ(shownNote(dialog), told);
    EXPECT_EQ(sramReads(), readsBefore);

    if (row.state == LinkState::MenuModeLink)
        return;
    // The link back: Read reads, and the words go.
    if (row.state == LinkState::SwitchedOff)
        ASSERT_NO_FATAL_FAILURE(clickDevicesTool());
    else
    {
        const wxString port = temp.file("ecu");
        ASSERT_TRUE(ecu.plugCable());
        ASSERT_TRUE(::unlink(port.c_str()) == 0 && ::symlink(ecu.slavePath().c_str(), port.c_str()) == 0);
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online() && device->isConnected(); }, 120000))
        << "the link did not come back";
    pressRead(dialog);
    EXPECT_EQ(shownNote(dialog), "");
    EXPECT_TRUE(runEventLoopUntil([&] { return sramReads() >= readsBefore + 3; }, 60000))
        << "the reader did not read once the link was back";
    EXPECT_TRUE(runEventLoopUntil([&] { return !dialog->GetOutput()->GetValue().empty(); }, 30000))
        << "no answer shown";
    EXPECT_EQ(boxesOfTheReader(), boxesBefore);
    if (row.state == LinkState::SwitchedOff)
    {
        // Switched off while reading: the reading stops, told once in the words of a switch, not a loss.
        ASSERT_NO_FATAL_FAILURE(clickDevicesTool());
        ASSERT_TRUE(runEventLoopUntil([&] { return boxesOfTheReader() > boxesBefore; }, 60000))
            << "the end of the reading was not told";
        EXPECT_EQ(boxesOfTheReader(), boxesBefore + 1);
        EXPECT_EQ(boxesSaying("was not finished: the link to the ECU was switched off after "), 1);
        EXPECT_FALSE(dialog->GetTimer().IsRunning());
    }
    dialog->Close();
}

INSTANTIATE_TEST_SUITE_P(
    Link, SRAMReaderLinkStates,
    ::testing::Values(
        ReaderStateCase{
            "MenuModeLink", "1.1.90", LinkState::MenuModeLink,
            "the ECU's SRAM cannot be read over the menu-mode link, which this ECU speaks; only an "
            "ECU on the trigger-frame link answers SRAM reads."},
        ReaderStateCase{"SwitchedOffByTheDevicesTool", "1.2.23", LinkState::SwitchedOff,
                        "the link to the ECU is switched off (switch it on in the Devices tool, then read)."},
        ReaderStateCase{
            "LookingAfterAPull", "1.2.23", LinkState::LookingAfterAPull,
            "the link looks for the ECU, and no ECU answers on it now (read once it is online)."}),
    [](const ::testing::TestParamInfo<ReaderStateCase>& info) { return std::string(info.param.name); });
