// The started program online on a simulated ECU whose table's row bins are a throttle axis of 0.392 a step
// shown in whole percent: a bin typed between the digits reaches the ECU as the raw number of its value,
// computed here from the ECU's own bytes, not as the whole percent the label shows.
#include "dialogs/core/UserDialogFrameBase.h"
#include "tests/app/OnlineStart.h"
#include "tests/tableeditor/GridTestSupport.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/TableEditor.h"

#include <cmath>
#include <vector>

using namespace mainframetest;

namespace {

constexpr double TpsStep = 0.392;
constexpr size_t FirstRowBin = 16;
/// The row bins' bytes: 3.92, 15.68, 50.176 and 78.4 percent, each read otherwise in whole percent.
constexpr unsigned char RowBins[4] = {10, 40, 128, 200};

const char* const TpsTable = R"(cells = array, U08, 0, [4x4], "deg", 0.25, 0, 0, 63.75, 0
tpsBins = array, U08, 16, [4], "%", 0.392, 0, 0, 99.96, 0
rpmBins = array, U08, 20, [4], "rpm", 100, 0, 0, 25500, 0

[TableEditor]
table = tpsTable, tpsTable3D, "TPS Table"
xBins = rpmBins, rpm
yBins = tpsBins, rpm
zBins = cells

[Menu]
menu = "Tables"
subMenu = tpsTable, "TPS Table"
)";

class FractionalBinOnline : public OnlineStart
{
protected:
    FractionalBinOnline() : OnlineStart("sim_tps")
    {
        std::vector<unsigned char> page(32, 0);
        for (size_t i = 0; i < 16; ++i)
            page[i] = static_cast<unsigned char>(40 + 3 * i);
        for (size_t i = 0; i < 4; ++i)
        {
            page[FirstRowBin + i] = RowBins[i];
            page[20 + i] = static_cast<unsigned char>(10 + 15 * i);
        }
        servePageZero(page, TpsTable);
    }

    int byteAt(size_t offset) const { return ecu.pageRam(0)[offset]; }
};

} // namespace

TEST_F(FractionalBinOnline, ATypedBinReachesTheEcuAtItsStep)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startUntilOnline([](STDataMgrFacade& st) { return st.m_deviceModel && st.m_online; });
    ASSERT_NE(frame, nullptr);
    const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "TPS Table");
    ASSERT_NE(entry, wxNOT_FOUND) << "the description's menu has no TPS Table";
    wxCommandEvent choose(wxEVT_MENU, entry);
    choose.SetEventObject(frame);
    frame->ProcessWindowEvent(choose);
    UserDialogFrameBase* dialog = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (dialog = shownTableFrame("tpsTable")) != nullptr; }, 30000));
    auto* editor = dynamic_cast<TableEditor*>(dialog->getStaticViewersController());
    ASSERT_TRUE(editor);
    auto* grid = dynamic_cast<QUORTableEditor*>(editor->GetTable());
    ASSERT_NE(grid, nullptr);
    runEventLoopFor(300);

    // Shown row 2 is the second bin; its label holds the ECU's 15.68, not the 16 it reads.
    EXPECT_NEAR(grid->GetRowLabelValue(2), TpsStep * RowBins[1], 1e-9);
    const int typed = RowBins[1] + 7;
    wxString shown;
    grid->SelectRowLabel(2);
    gridtest::answerDialog(wxString::FromCDouble(TpsStep * typed), true, [&shown](wxTextCtrl* box) {
        shown = box->GetValue();
        box->Clear();
    });
    grid->ShowRowHeaderDialog(2011);
    double read = 0;
    ASSERT_TRUE(shown.ToCDouble(&read)) << shown;
    EXPECT_NEAR(read, TpsStep * RowBins[1], 1e-9) << "the box showed " << shown;
    runEventLoopUntil([&] { return byteAt(FirstRowBin + 1) != RowBins[1]; }, 30000);
    EXPECT_EQ(byteAt(FirstRowBin + 1), typed) << "typed " << TpsStep * typed;
    dialog->Close(true);
}
