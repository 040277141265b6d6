// Windows opened in the started program, online on the simulated ECU of firmware 1.2.23 whose bytes hold
// what the windows cannot show (bits no choice names, every bit set), and sent or burnt with nothing
// touched: the ECU's RAM and flash keep every byte, and no write reaches it.
#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/outputs/TriggerSettingsPanel.h"
#include "dialogs/outputs/TriggerSettingsVisualPanel.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/button.h>
#include <wx/menu.h>

#include <string>
#include <vector>

using namespace mainframetest;

namespace untouched_windows_tests {

// Firmware 1.2.23's page 5 (the simulator's page 14): the primary trigger byte at 184, the trigger
// settings' other bytes up to 200 and the Audi divider at 246 (kept one below what it shows).
constexpr size_t ConfigPage = 14;
constexpr int PrimaryTrigger = 184;

struct TriggerRow
{
    const char* name;
    /// The bytes of page 5 the ECU starts with, by offset.
    std::vector<std::pair<int, unsigned char>> bytes;
    int button;
};

void PrintTo(const TriggerRow& row, std::ostream* out)
{
    *out << row.name;
}

std::vector<std::pair<int, unsigned char>> everyTriggerBitSet()
{
    std::vector<std::pair<int, unsigned char>> bytes;
    for (int offset = 184; offset <= 200; ++offset)
        bytes.emplace_back(offset, 0xFF);
    bytes.emplace_back(246, 0xFF);
    return bytes;
}

const TriggerRow TriggerRows[] = {
    // Bit 6 set: the special trigger type 2, which the description's list does not name.
    {"SendKeepsBit6OfThePrimaryTrigger", {{PrimaryTrigger, 0x5F}}, StaticControlPanel::SEND},
    {"BurnKeepsBit6OfThePrimaryTrigger", {{PrimaryTrigger, 0x5F}}, StaticControlPanel::BURN},
    {"SendKeepsEveryBitSet", everyTriggerBitSet(), StaticControlPanel::SEND},
};

class UntouchedTriggerSettings : public OnlineStart, public ::testing::WithParamInterface<TriggerRow>
{
protected:
    UntouchedTriggerSettings() : OnlineStart("sim_car")
    {
        loadK7Pages1223(ecu, [](int page, std::vector<unsigned char>& bytes) {
            if (page == 5)
                for (const auto& [offset, value] : GetParam().bytes)
                    bytes[offset] = value;
        });
    }
};

TEST_P(UntouchedTriggerSettings, WriteNothingTheUserDidNotChange)
{
    const TriggerRow& row = GetParam();
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(untilOnlineWith(frame, 5, PrimaryTrigger, row.bytes.front().second))
        << "the ECU's pages were not read";
    const std::vector<unsigned char> ram = ecu.pageRam(ConfigPage), flash = ecu.pageFlash(ConfigPage);
    const int writes = ecu.writesApplied(), burns = ecu.burns();

    wxMenuBar* bar = frame->GetMenuBar();
    const int entry = bar->FindMenuItem("Setup", "Trigger settings");
    ASSERT_NE(entry, wxNOT_FOUND);
    wxMenu* menu = nullptr;
    ASSERT_NE(bar->FindItem(entry, &menu), nullptr);
    menu->SendEvent(entry);
    UserDialogManager* dialogs = frame->GetUserDialogManager();
    UserDialogFrame* open = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            open = dialogs->getOpenFrame(entry);
            return open && open->IsShown();
        },
        30000))
        << "Setup > Trigger settings opened no window";
    auto* host = findIn<TriggerSettingsVisualPanel>(open);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->editor()->m_controlsCreated);
    ASSERT_NE(open->getControlPanel(), nullptr);
    wxButton* button = open->getControlPanel()->findButton(row.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return button->IsEnabled(); }, 20000));

    // The Send reads the pages back after its writes: once they are read, every write it gave is in.
    const int reads = ecu.pageReads();
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return ecu.pageReads() > reads && (row.button != StaticControlPanel::BURN || ecu.burns() > burns);
        },
        30000))
        << "the window's button reached no ECU";
    EXPECT_EQ(ecu.writesApplied(), writes) << "a window with nothing edited wrote to the ECU";
    const std::vector<unsigned char> ramAfter = ecu.pageRam(ConfigPage),
                                     flashAfter = ecu.pageFlash(ConfigPage);
    for (size_t offset = 0; offset < ram.size(); ++offset)
    {
        EXPECT_EQ(int(ramAfter[offset]), int(ram[offset])) << "RAM byte " << offset;
        EXPECT_EQ(int(flashAfter[offset]), int(flash[offset])) << "flash byte " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, UntouchedTriggerSettings, ::testing::ValuesIn(TriggerRows),
                         [](const ::testing::TestParamInfo<TriggerRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace untouched_windows_tests
