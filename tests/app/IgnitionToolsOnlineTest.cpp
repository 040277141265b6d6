// The started program online on the simulated ECU of firmware 1.2.23, whose ignition table is a field of
// quarter degrees shown in whole degrees: 10.25 typed into a cell of Tables > Ignition Table, then
// Shift+Right, Multiply x2 and Increase on the cell it reached. Each byte the ECU takes is the one computed
// here from the ECU's own byte, never from the whole degree the cell shows.
#include "dialogs/core/UserDialogFrameBase.h"
#include "tests/app/CellTyping.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "tests/tableeditor/GridTestSupport.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"

#include <wx/button.h>

#include <cmath>
#include <vector>

using namespace mainframetest;

namespace {

/// The ECU page (in the order the ECU holds them) of firmware 1.2.23's ignition page 4.
constexpr size_t IgnitionTablePage = 3;
/// The ignition table's scale in the description: a raw step is a quarter degree.
constexpr double Quarter = 0.25;
constexpr int Cols = 12;

/// The raw number of a value of the field.
int rawOf(double degrees)
{
    return int(std::floor(degrees / Quarter + 0.5));
}

class IgnitionToolsOnline : public OnlineStart
{
protected:
    IgnitionToolsOnline() : OnlineStart("sim_car")
    {
        loadK7Pages1223(ecu, [](int page, std::vector<unsigned char>& bytes) {
            if (page != 4)
                return;
            for (size_t i = 0; i < 144; ++i)
                bytes[i] = static_cast<unsigned char>(0x2F + 3 * i);
        });
    }

    /// The ECU's byte of shown cell (row, col): shown row 0 is the table's last row.
    int byteAt(int row, int col) const
    {
        return ecu.pageRam(IgnitionTablePage)[size_t((11 - row) * Cols + col)];
    }
    /// Waits until the ECU's byte of the cell is no longer `was`; the byte then.
    int changedFrom(int row, int col, int was)
    {
        runEventLoopUntil([&] { return byteAt(row, col) != was; }, 30000);
        return byteAt(row, col);
    }
    /// The window's Send: a copy waits for it, where a typed or stepped cell is written at once.
    static void send(UserDialogFrameBase* dialog) { pressButton(dialog, StaticControlPanel::SEND); }
    /// Starts the program online, opens Tables > Ignition Table and finds its window and grid.
    void openIgnitionTable(UserDialogFrameBase*& dialog, QUORTableEditor*& grid)
    {
        ASSERT_FALSE(fillFirstRunRoot().empty());
        MainFrame* frame =
            startUntilOnline([](STDataMgrFacade& st) { return st.m_deviceModel && st.m_online; });
        ASSERT_NE(frame, nullptr);
        const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "Ignition Table");
        ASSERT_NE(entry, wxNOT_FOUND) << "the description's menu has no Ignition Table";
        wxCommandEvent choose(wxEVT_MENU, entry);
        choose.SetEventObject(frame);
        frame->ProcessWindowEvent(choose);
        ASSERT_TRUE(
            runEventLoopUntil([&] { return (dialog = shownTableFrame("sparkTable")) != nullptr; }, 30000));
        auto* editor = dynamic_cast<TableEditor*>(dialog->getStaticViewersController());
        ASSERT_TRUE(editor);
        grid = dynamic_cast<QUORTableEditor*>(editor->GetTable());
        ASSERT_NE(grid, nullptr);
        runEventLoopFor(300);
    }
    /// Presses the window's button `bit` (StaticControlPanel::SEND, REFRESH ...).
    static void pressButton(UserDialogFrameBase* dialog, int bit)
    {
        StaticControlPanel* panel = dialog->getControlPanel();
        ASSERT_TRUE(panel);
        wxButton* button = panel->findButton(bit);
        ASSERT_TRUE(button);
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    /// Refresh, and waits until the ECU has answered its read and two seconds of realtime records have
    /// followed on the line: the window has taken the page by then.
    void refresh(UserDialogFrameBase* dialog)
    {
        const int reads = ecu.pageReads();
        pressButton(dialog, StaticControlPanel::REFRESH);
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageReads() > reads; }, 30000))
            << "Refresh read nothing";
        const int served = ecu.realtimeServed();
        const int twoSeconds = int(2 * ecu.baudRate() / 10.0 / (75 + 1));
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.realtimeServed() - served >= twoSeconds; }, 30000));
        runEventLoopFor(300);
    }
    /// 10.25 typed into cell (5, 3), then Shift+Right: the typed value is written at once as raw 41 (0x29),
    /// not as the 10.0 (0x28) the whole degrees shown would make of it; the copy waits for Send.
    void typeTenAndAQuarterThenCopyRight(QUORTableEditor* grid)
    {
        const int typedWas = byteAt(5, 3);
        typeIntoCell(grid, 5, 3, "10.25");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(changedFrom(5, 3, typedWas), rawOf(10.25)) << "typed 10.25";
        EXPECT_TRUE(grid->IsCellCut(5, 3)) << "10.25 in whole degrees is not marked";
        key(grid, WXK_RIGHT, true);
        ASSERT_EQ(grid->GetCursor(), wxPoint(5, 4));
    }
    static void key(QUORTableEditor* grid, int code, bool shift = false)
    {
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = code;
        press.SetShiftDown(shift);
        press.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(press);
    }
};

} // namespace

TEST_F(IgnitionToolsOnline, TypedValueAndToolsReachTheEcuAtTheQuarterDegree)
{
    UserDialogFrameBase* dialog = nullptr;
    QUORTableEditor* grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(openIgnitionTable(dialog, grid));

    // Shift+Right, then Send: the neighbour takes the ECU's byte of the cell.
    const int copyWas = byteAt(5, 4);
    ASSERT_NO_FATAL_FAILURE(typeTenAndAQuarterThenCopyRight(grid));
    const int source = byteAt(5, 3);
    send(dialog);
    EXPECT_EQ(changedFrom(5, 4, copyWas), source) << "Shift+Right from the ECU's " << source;

    // Multiply x2 on the cell: twice the ECU's value, at its step.
    const int multiplied = byteAt(5, 4);
    gridtest::answerDialog("2", true, [](wxTextCtrl* text) { text->Clear(); });
    key(grid, WXK_NUMPAD_MULTIPLY);
    EXPECT_EQ(changedFrom(5, 4, multiplied), rawOf(multiplied * Quarter * 2)) << "x2 of " << multiplied;

    // Increase (E, the table's small step of one degree) from the ECU's value.
    const int increased = byteAt(5, 4);
    key(grid, 'E');
    EXPECT_EQ(changedFrom(5, 4, increased), rawOf(increased * Quarter + 1)) << "E on " << increased;
    dialog->Close(true);
}

TEST_F(IgnitionToolsOnline, AcceptAllChangesKeepsTheValuesOverARefresh)
{
    UserDialogFrameBase* dialog = nullptr;
    QUORTableEditor* grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(openIgnitionTable(dialog, grid));

    ASSERT_NO_FATAL_FAILURE(typeTenAndAQuarterThenCopyRight(grid));
    const std::vector<unsigned char> before = ecu.pageRam(IgnitionTablePage);

    wxCommandEvent accept(wxEVT_MENU, 2010);
    accept.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(accept);
    refresh(dialog);
    ASSERT_FALSE(HasFatalFailure());

    // Both cells are the ECU's at the quarter degree, and shown accepted: nothing changed, nothing to send.
    std::vector<unsigned char> expected = before;
    expected[size_t((11 - 5) * Cols + 4)] = static_cast<unsigned char>(rawOf(10.25));
    EXPECT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(IgnitionTablePage) == expected; }, 30000))
        << "the ECU's cell (5, 4) holds " << byteAt(5, 4);
    for (int col : {3, 4})
    {
        EXPECT_NEAR(grid->GetCellValue(5, col), 10.25, 1e-9) << col;
        EXPECT_FALSE(grid->WasCellModified(5, col)) << col << ": the Refresh undid the accept";
        EXPECT_FALSE(grid->IsCellUnsent(5, col)) << col;
    }
    dialog->Close(true);
}
