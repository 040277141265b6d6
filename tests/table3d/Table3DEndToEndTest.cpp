// A table marked 3-D in the table widget from the factory (type 6), with the real table controller, the
// configuration manager and the real device controller on a pseudo-terminal to the simulated ECU: the view
// stands in place of the grid, a raised cursor cell reaches the ECU's page RAM at the flipped data row,
// and a raised highlighted block goes out whole on Send.
#include "tests/tableeditor/TableLinkFixture.h"
#include "widgets/table/TableEditorController.h"
#include "widgets/table3d/TableEditor3D.h"

namespace {
using tablelink::N;

class Table3DEndToEnd : public tablelink::TableEndToEnd
{
protected:
    Table3DEndToEnd() : m_previous(TableEditorController::SetGrid3DCreator(&TableEditor3D::CreateFor))
    {
        desc.m_tableEditors["ve"]->is3D = true;
        expectGrid = false;
    }
    ~Table3DEndToEnd() override { TableEditorController::SetGrid3DCreator(m_previous); }

    TableEditor3D* open()
    {
        connectAndOpen();
        return editor ? dynamic_cast<TableEditor3D*>(editor->GetTable()) : nullptr;
    }
    void press(TableEditor3D* view, int code)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(key);
    }

    TableEditorController::Grid3DCreator m_previous;
};
} // namespace

TEST_F(Table3DEndToEnd, ARaisedCursorCellReachesRamAtTheFlippedRowAndABlockGoesOutWholeOnSend)
{
    TableEditor3D* view = open();
    ASSERT_NE(view, nullptr) << "the table marked 3-D shows no 3-D view";
    const std::vector<unsigned char> page = testPageBytes(0);
    // The view shows the ECU's table with data row i as shown row rows - 1 - i.
    ASSERT_EQ(view->GetNumberRows(), N);
    for (int i = 0; i < N; ++i)
        for (int c = 0; c < N; ++c)
            ASSERT_EQ(view->GetCellValue(N - 1 - i, c), page[size_t(i * N + c)]) << i << "," << c;
    EXPECT_EQ(view->GetRowLabelValue(0), page[23]) << "row 0 carries the last row bin";

    // The cursor starts on shown row 0, column 0: data row 3, byte 12.
    ASSERT_EQ(view->GetCursor(), wxPoint(0, 0));
    press(view, 'E');
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[12] != page[12]; }, 20000));
    EXPECT_EQ(ecu.pageRam(0)[12], page[12] + 1);
    EXPECT_EQ(ecu.pageRam(0)[0], page[0]) << "only the raised cell was written";
    EXPECT_EQ(view->GetCellValue(0, 0), page[12] + 1);

    // The whole table highlighted and raised: one block edit, sent whole on Send.
    ASSERT_TRUE(view->RunCommand("TABLE_EDITOR_3D_KEY_HIGHLIGHT_ALL"));
    press(view, 'E');
    deliverPendingEvents();
    editor->writeData();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (int i = 0; i < N * N; ++i)
                if (ecu.pageRam(0)[size_t(i)] != page[size_t(i)] + (i == 12 ? 2 : 1))
                    return false;
            return true;
        },
        20000));
    EXPECT_EQ(ecu.pageRam(0)[16], page[16]) << "no bin was written";
}
