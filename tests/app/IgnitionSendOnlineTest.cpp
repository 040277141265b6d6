// The started program online on the simulated ECU of firmware 1.2.23, whose ignition table holds advances
// between the whole degrees the table shows (its step is 0.25 degree, three cells of four off the digits,
// then every bit set, then every bit clear): Tables > Ignition Table, nothing touched, the window's Send and
// then its Burn leave every byte of the ECU's RAM and flash as they were.
#include "dialogs/core/UserDialogFrameBase.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"

#include <wx/button.h>

#include <string>
#include <vector>

using namespace mainframetest;

namespace {

/// The ECU page (in the order the ECU holds them) of firmware 1.2.23's ignition page 4.
constexpr size_t IgnitionPage = 3;

enum class Advances
{
    OffTheDigits,
    EveryBitSet,
    EveryBitClear
};

class IgnitionSendOnline : public OnlineStart, public ::testing::WithParamInterface<Advances>
{
protected:
    IgnitionSendOnline() : OnlineStart("sim_car")
    {
        loadK7Pages1223(ecu, [](int page, std::vector<unsigned char>& bytes) {
            if (page != 4)
                return;
            for (size_t i = 0; i < 144; ++i)
                bytes[i] = GetParam() == Advances::EveryBitSet     ? 0xFF
                           : GetParam() == Advances::EveryBitClear ? 0x00
                                                                   : static_cast<unsigned char>(0x2F + 3 * i);
        });
    }

    void click(StaticControlPanel* panel, int which)
    {
        wxButton* button = panel->findButton(which);
        ASSERT_TRUE(button);
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
};

std::string changed(const std::vector<unsigned char>& was, const std::vector<unsigned char>& now)
{
    std::string out;
    char text[32];
    for (size_t i = 0; i < was.size() && i < now.size(); ++i)
        if (was[i] != now[i])
        {
            std::snprintf(text, sizeof text, " %zu:%02X->%02X", i, was[i], now[i]);
            out += text;
        }
    return out;
}

} // namespace

TEST_P(IgnitionSendOnline, SendAndBurnOfTheUntouchedIgnitionTableLeaveTheEcusBytes)
{
    const std::vector<unsigned char> ram = ecu.pageRam(IgnitionPage);
    const std::vector<unsigned char> flash = ecu.pageFlash(IgnitionPage);
    ASSERT_EQ(ram.size(), 168u);
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startUntilOnline([](STDataMgrFacade& st) { return st.m_deviceModel && st.m_online; });
    ASSERT_NE(frame, nullptr);

    const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "Ignition Table");
    ASSERT_NE(entry, wxNOT_FOUND) << "the description's menu has no Ignition Table";
    wxCommandEvent choose(wxEVT_MENU, entry);
    choose.SetEventObject(frame);
    frame->ProcessWindowEvent(choose);
    UserDialogFrameBase* dialog = nullptr;
    ASSERT_TRUE(
        runEventLoopUntil([&] { return (dialog = shownTableFrame("sparkTable")) != nullptr; }, 30000));
    auto* editor = dynamic_cast<TableEditor*>(dialog->getStaticViewersController());
    ASSERT_TRUE(editor);
    auto* grid = dynamic_cast<QUORTableEditor*>(editor->GetTable());
    ASSERT_NE(grid, nullptr);
    runEventLoopFor(300);
    StaticControlPanel* panel = dialog->getControlPanel();
    ASSERT_TRUE(panel);

    // Send, then Burn: the burn reaches the ECU after every write the Send gave.
    const int writes = ecu.writesApplied();
    click(panel, StaticControlPanel::SEND);
    const int burns = ecu.burns();
    click(panel, StaticControlPanel::BURN);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burns; }, 30000));
    runEventLoopFor(500);
    EXPECT_EQ(changed(ram, ecu.pageRam(IgnitionPage)), "") << "the ignition page's RAM";
    EXPECT_EQ(changed(flash, ecu.pageFlash(IgnitionPage)), "") << "the ignition page's flash";
    EXPECT_EQ(ecu.writesApplied(), writes) << "writes taken";
    dialog->Close(true);
}

INSTANTIATE_TEST_SUITE_P(Advances, IgnitionSendOnline,
                         ::testing::Values(Advances::OffTheDigits, Advances::EveryBitSet,
                                           Advances::EveryBitClear),
                         [](const ::testing::TestParamInfo<Advances>& info) {
                             return info.param == Advances::OffTheDigits  ? std::string("OffTheDigits")
                                    : info.param == Advances::EveryBitSet ? std::string("EveryBitSet")
                                                                          : std::string("EveryBitClear");
                         });
