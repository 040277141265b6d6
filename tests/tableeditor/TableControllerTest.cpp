// The table controller and its viewers on a real configuration-data manager: the grid built from the
// description, the row flip, every route that changes a value keeping the edited copy equal to the grid,
// single changes written at once and blocks only on Send, undo, the out-of-limit ECU value, label rounding,
// table switches and the import failures.
#include "tests/tableeditor/GridTestSupport.h"
#include "tests/tableeditor/TableRig.h"

#include "data/QuorCommand.h"
#include "widgets/table/STViewerTable.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableMapper.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/evtloop.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

using namespace tabletest;

namespace {

/// The edited copy holds what every shown cell shows (row s is data row n-1-s).
::testing::AssertionResult editedEqualsGrid(TableRig& rig)
{
    QUORTableEditor* g = rig.grid();
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            if (g->GetCellValue(r, c) != rig.editedCell(N - 1 - r, c))
                return ::testing::AssertionFailure()
                       << "shown (" << r << "," << c << ") " << g->GetCellValue(r, c) << " edited "
                       << rig.editedCell(N - 1 - r, c);
    return ::testing::AssertionSuccess();
}

std::vector<double> shown(QUORTableEditor* g)
{
    std::vector<double> v;
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            v.push_back(g->GetCellValue(r, c));
    return v;
}

void menu(QUORTableEditor* g, int id)
{
    wxCommandEvent e(wxEVT_MENU, id);
    g->GetEventHandler()->ProcessEvent(e);
}

/// Shown rows and columns 1..2 selected, the cursor in the selection.
void selectBlock(QUORTableEditor* g)
{
    g->UnhighlightAllCells();
    g->ResetHighlightOrigin();
    g->MoveCursorToPosition(wxPoint(2, 2));
    g->HighlightFrom(1, 1);
}

void scaleByDialog(QUORTableEditor* g, int key, const wxString& typed)
{
    selectBlock(g);
    gridtest::answerDialog(typed, true, [](wxTextCtrl* t) { t->Clear(); });
    g->RunKeyFunction(key);
}
} // namespace

TEST(TableController, BuildsTheGridFlippedFromTheDescription)
{
    TableRig rig;
    QUORTableEditor* g = rig.grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetNumberRows(), N);
    EXPECT_EQ(g->GetNumberCols(), N);
    EXPECT_EQ(rig.editor->GetTitle(), "");
    EXPECT_EQ(rig.editor->GetLabel(), "VE");
    // Data row 0 is the bottom row.
    EXPECT_EQ(g->GetCellValue(N - 1, 0), 10);
    EXPECT_EQ(g->GetCellValue(0, 0), 10 + 4 * (N - 1));
    EXPECT_EQ(g->GetRowLabelValue(N - 1), 25);
    EXPECT_EQ(g->GetRowLabelValue(0), 100);
    EXPECT_EQ(g->GetColLabelValue(0), 1000);
    EXPECT_FALSE(g->AreCellsModified());
    EXPECT_EQ(rig.editor->GetController()->GetCellViewer()->toString(), "STViewerTable - veTable");
}

TEST(TableController, MissingSymbolBuildsNoGrid)
{
    TableRig rig;
    auto* broken = new QuorTableDesc(*rig.desc.m_tableEditors["ve"]);
    broken->name = "broken";
    broken->zSTSymbol = "nosuch";
    rig.desc.m_tableEditors["broken"] = broken;
    rig.editor->GetController()->changeToTable("broken");
    EXPECT_EQ(rig.editor->GetTable(), nullptr);
    EXPECT_TRUE(rig.editor->getViewers().empty());
    // Events and imports without a grid change nothing and can switch back.
    rig.editor->GetController()->HandleTableEvent(TableEditorEvent::CELLS_CHANGED, 0, 0);
    rig.editor->GetController()->changeToTable("ve");
    ASSERT_NE(rig.grid(), nullptr);
    EXPECT_EQ(rig.editor->getViewers().size(), 3u);
    EXPECT_EQ(rig.grid()->GetCellValue(N - 1, 0), 10);
}

TEST(TableController, EveryRouteLeavesTheEditedCopyEqualToTheGrid)
{
    struct Route
    {
        const char* name;
        std::function<void(QUORTableEditor*)> act;
    };
    const Route routes[] = {
        {"key inc small", [](QUORTableEditor* g) { g->RunKeyFunction(0); }},
        {"key inc large", [](QUORTableEditor* g) { g->RunKeyFunction(1); }},
        {"key dec small", [](QUORTableEditor* g) { g->RunKeyFunction(2); }},
        {"key dec large", [](QUORTableEditor* g) { g->RunKeyFunction(3); }},
        {"key inc block",
         [](QUORTableEditor* g) {
             selectBlock(g);
             g->RunKeyFunction(1);
         }},
        {"key interpolate cell",
         [](QUORTableEditor* g) {
             g->MoveCursorToPosition(wxPoint(1, 1));
             g->RunKeyFunction(1);
             wxTheApp->ProcessPendingEvents();
             g->RunKeyFunction(21);
         }},
        {"key interpolate block",
         [](QUORTableEditor* g) {
             g->HighlightRectangularAreaOfCells(0, 0, 3, 3);
             g->RunKeyFunction(21);
         }},
        {"key undo cell",
         [](QUORTableEditor* g) {
             g->RunKeyFunction(1);
             wxTheApp->ProcessPendingEvents();
             g->RunKeyFunction(24);
         }},
        {"key undo all",
         [](QUORTableEditor* g) {
             selectBlock(g);
             g->RunKeyFunction(1);
             wxTheApp->ProcessPendingEvents();
             g->RunKeyFunction(25);
         }},
        {"menu 2000", [](QUORTableEditor* g) { menu(g, 2000); }},
        {"menu 2001", [](QUORTableEditor* g) { menu(g, 2001); }},
        {"menu 2002", [](QUORTableEditor* g) { menu(g, 2002); }},
        {"menu 2003", [](QUORTableEditor* g) { menu(g, 2003); }},
        {"menu 2006 undo",
         [](QUORTableEditor* g) {
             menu(g, 2000);
             wxTheApp->ProcessPendingEvents();
             menu(g, 2006);
         }},
        {"menu 2007 undo all",
         [](QUORTableEditor* g) {
             selectBlock(g);
             menu(g, 2000);
             wxTheApp->ProcessPendingEvents();
             menu(g, 2007);
         }},
        {"menu 2010 accept",
         [](QUORTableEditor* g) {
             menu(g, 2000);
             wxTheApp->ProcessPendingEvents();
             menu(g, 2010);
         }},
        {"multiply dialog", [](QUORTableEditor* g) { scaleByDialog(g, 26, "1.1"); }},
        {"divide dialog", [](QUORTableEditor* g) { scaleByDialog(g, 27, "2"); }},
        {"typed value",
         [](QUORTableEditor* g) {
             gridtest::answerDialog("77", true, [](wxTextCtrl* t) { t->Clear(); });
             g->RunKeyFunction(22);
         }},
        {"copy from", [](QUORTableEditor* g) { g->CopyFrom(0, 0); }},
        {"row bin moved", [](QUORTableEditor* g) { g->ApplyRowHeader(2012, 1, 80); }},
        {"column bin moved", [](QUORTableEditor* g) { g->ApplyColHeader(2012, 2, 3200); }},
    };
    for (const Route& route : routes)
    {
        SCOPED_TRACE(route.name);
        TableRig rig;
        QUORTableEditor* g = rig.grid();
        g->SetFocus();
        route.act(g);
        rig.settle();
        EXPECT_TRUE(editedEqualsGrid(rig));
        const std::vector<double> seen = shown(g);
        rig.mgr.updateRegisteredViewers();
        rig.settle();
        EXPECT_EQ(shown(g), seen) << "a forced refresh changed what the user sees";
        EXPECT_TRUE(editedEqualsGrid(rig));
    }
}

TEST(TableController, SingleChangeIsQueuedOfflineAndSentOnline)
{
    for (bool online : {false, true})
    {
        SCOPED_TRACE(online ? "online" : "offline");
        TableRig rig;
        rig.mgr.setLinkState(true, online);
        QUORTableEditor* g = rig.grid();
        // Cursor at shown (0, 0): data row 3.
        g->RunKeyFunction(1);
        rig.settle();
        const int index = 0 + (N - 1) * N;
        EXPECT_EQ(rig.editedCell(N - 1, 0), 10 + 12 + 5);
        EXPECT_EQ(rig.queued(rig.mgr.m_writingQueue, "veTable", index), !online);
        EXPECT_EQ(rig.queued(rig.mgr.m_burningQueue, "veTable", index), online);
        const auto writes = rig.sink.all<WritePageCommand>();
        if (online)
        {
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0]->offset, unsigned(index));
            EXPECT_EQ(writes[0]->value, 27);
        }
        else
            EXPECT_TRUE(writes.empty());
    }
}

TEST(TableController, AnEditMadeWhileARefreshIsQueuedReachesTheEcuWithTheValueItsEventCarries)
{
    // A page the ECU answers with queues a refresh of every viewer; an edit made before the event loop
    // delivers it is refreshed out of the grid before its own event arrives, and only the event still
    // knows the value.
    struct Case
    {
        const char* name;
        std::function<void(QUORTableEditor*)> edit;
        Symbol* TableRig::*symbol;
        unsigned element;
        double value;
        unsigned offset;
        unsigned char raw;
    } cases[] = {
        {"cell", [](QUORTableEditor* g) { g->RunKeyFunction(1); }, &TableRig::z, (N - 1) * N, 27, 12, 27},
        {"row label", [](QUORTableEditor* g) { g->ApplyRowHeader(2011, N - 1, 30.4); }, &TableRig::y, 0, 30,
         20, 30},
        {"column label", [](QUORTableEditor* g) { g->ApplyColHeader(2011, 0, 1500.7); }, &TableRig::x, 0,
         1500, 16, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TableRig rig;
        rig.mgr.updateRegisteredViewers();
        c.edit(rig.grid());
        rig.settle();
        const Symbol& symbol = *(rig.*c.symbol);
        const unsigned row = c.symbol == &TableRig::z ? c.element / N : 0;
        const unsigned col = c.symbol == &TableRig::z ? c.element % N : c.element;
        EXPECT_DOUBLE_EQ(rig.mgr.getDataFromViewerModel(symbol, row, col), c.value);
        const auto writes = rig.sink.all<WritePageCommand>();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0]->offset, c.offset);
        EXPECT_EQ(writes[0]->value, c.raw);
    }
}

TEST(TableController, BlockWritesNothingUntilSendAndBurnsOnlyOnRequest)
{
    TableRig rig;
    QUORTableEditor* g = rig.grid();
    scaleByDialog(g, 26, "1.1");
    rig.settle();
    EXPECT_TRUE(rig.sink.commands.empty()) << "a block change went out before Send";
    EXPECT_TRUE(g->WasCellModified(1, 1));

    rig.editor->writeData();
    rig.settle();
    const auto writes = rig.sink.all<WritePageCommand>();
    EXPECT_EQ(writes.size(), 4u) << "only the four changed cells";
    EXPECT_TRUE(rig.sink.all<BurnCommand>().empty());

    rig.editor->burnData();
    EXPECT_EQ(rig.sink.all<BurnCommand>().size(), 1u);
}

TEST(TableController, OfflineSendAndBurnDoNothing)
{
    TableRig rig;
    rig.mgr.setLinkState(true, false);
    scaleByDialog(rig.grid(), 26, "2");
    rig.settle();
    rig.editor->writeData();
    rig.editor->burnData();
    EXPECT_TRUE(rig.sink.commands.empty());
    EXPECT_TRUE(rig.grid()->WasCellModified(1, 1)) << "the unsent edit still shows";
}

TEST(TableController, BlockBroughtBackToTheEcuValuesLeavesNoStaleEdit)
{
    TableRig rig;
    QUORTableEditor* g = rig.grid();
    selectBlock(g);
    g->RunKeyFunction(1);
    rig.settle();
    ASSERT_NE(rig.editedCell(1, 1), rig.mgr.getDataFromDeviceModel(*rig.z, 1, 1));
    selectBlock(g);
    g->RunKeyFunction(3);
    rig.settle();
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            EXPECT_EQ(rig.editedCell(r, c), rig.mgr.getDataFromDeviceModel(*rig.z, r, c));
}

TEST(TableController, UndoAllKeepsLockedCellsEdited)
{
    TableRig rig;
    QUORTableEditor* g = rig.grid();
    g->HighlightAllCells();
    g->RunKeyFunction(1);
    rig.settle();
    g->UnhighlightAllCells();
    g->LockCell(0, 0);
    g->RunKeyFunction(25);
    rig.settle();
    EXPECT_EQ(g->GetCellValue(0, 0), 22 + 5) << "the locked cell kept its edit";
    EXPECT_EQ(rig.editedCell(N - 1, 0), 22 + 5);
    EXPECT_EQ(g->GetCellValue(0, 1), 23);
    EXPECT_EQ(rig.editedCell(N - 1, 1), 23);
    EXPECT_TRUE(editedEqualsGrid(rig));
}

TEST(TableController, EcuValueOutsideTheLimitsIsNeverWrittenBack)
{
    TableRig rig;
    // The ECU holds 250 in data row 0, column 0 (limit 200).
    rig.device.getRawBuffer(1)[0] = 250;
    rig.edited.getRawBuffer(1)[0] = 250;
    rig.mgr.updateRegisteredViewers();
    rig.settle();
    QUORTableEditor* g = rig.grid();
    EXPECT_TRUE(rig.editor->GetController()->GetCellViewer()->wasRefused(N - 1, 0));
    EXPECT_EQ(g->GetCellValue(N - 1, 0), 250) << "the ECU's value is shown";
    EXPECT_TRUE(g->IsCellLocked(N - 1, 0)) << "and marked";
    g->HighlightAllCells();
    g->RunKeyFunction(0);
    rig.settle();
    rig.editor->writeData();
    EXPECT_EQ(rig.editedCell(0, 0), 250);
    EXPECT_EQ(rig.editedCell(0, 1), 12);
    for (const WritePageCommand* w : rig.sink.all<WritePageCommand>())
        EXPECT_NE(w->offset, 0u) << "the untouched out-of-limit cell was sent";
}

TEST(TableController, LabelsAreWrittenOnlyWhenChanged)
{
    TableRig rig;
    // An rpm bin of 25.5 counts x 100 is not an integer label problem; use a fractional map bin scale.
    rig.y->setFormat(0.5, 0, 0, 255, 1);
    *rig.desc.getSymbol("mapBins") = *rig.y;
    rig.editor->GetController()->changeToTable("other");
    rig.editor->GetController()->changeToTable("ve");
    rig.device.getRawBuffer(1)[20] = 5; // 2.5, kept at the bin's step
    rig.edited.getRawBuffer(1)[20] = 5;
    rig.mgr.updateRegisteredViewers();
    rig.settle();
    ASSERT_DOUBLE_EQ(rig.grid()->GetRowLabelValue(N - 1), 2.5);
    scaleByDialog(rig.grid(), 26, "2");
    rig.settle();
    rig.editor->writeData();
    EXPECT_DOUBLE_EQ(rig.mgr.getDataFromViewerModel(*rig.y, 0, 0), 2.5)
        << "the bin was rounded behind the user's back";
    for (const WritePageCommand* w : rig.sink.all<WritePageCommand>())
        EXPECT_LT(w->offset, 16u) << "a label was written";
}

// A float axis has no step: its bins hold the ECU's floats, not whole numbers, an untouched one goes out
// as it came in, and a typed one is held as typed.
TEST(TableController, FloatBinsHoldTheECUsValue)
{
    TableRig rig;
    rig.y->setType(false, 4, true);
    rig.y->m_offset = 32;
    rig.y->m_digits = 1;
    *rig.desc.getSymbol("mapBins") = *rig.y;
    const float bins[N] = {2.5f, 25.25f, 50.125f, 100.0f};
    auto bytesOf = [](float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return std::vector<unsigned char>{
            static_cast<unsigned char>(bits >> 24), static_cast<unsigned char>(bits >> 16),
            static_cast<unsigned char>(bits >> 8), static_cast<unsigned char>(bits)};
    };
    for (int i = 0; i < N; ++i)
        for (STDataModelSerial* model : {&rig.device, &rig.edited})
        {
            const std::vector<unsigned char> bytes = bytesOf(bins[i]);
            std::copy(bytes.begin(), bytes.end(), model->getRawBuffer(1) + 32 + 4 * i);
        }
    rig.editor->GetController()->changeToTable("other");
    rig.editor->GetController()->changeToTable("ve");
    rig.settle();
    QUORTableEditor* g = rig.grid();
    ASSERT_NE(g, nullptr);
    // The grid's rows run from the last bin at the top.
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(g->GetRowLabelValue(N - 1 - i), double(bins[i])) << i;
    rig.editor->writeData();
    rig.settle();
    EXPECT_TRUE(rig.sink.all<WritePageCommand>().empty()) << "an untouched float bin was written";

    ASSERT_TRUE(g->ApplyRowHeader(2011, N - 2, 30.375));
    rig.settle();
    EXPECT_EQ(g->GetRowLabelValue(N - 2), 30.375);
    rig.editor->writeData();
    rig.settle();
    const std::vector<unsigned char> held(rig.edited.getRawBuffer(1) + 32, rig.edited.getRawBuffer(1) + 48);
    std::vector<unsigned char> expected;
    for (float bin : {bins[0], 30.375f, bins[2], bins[3]})
        for (unsigned char byte : bytesOf(bin))
            expected.push_back(byte);
    EXPECT_EQ(held, expected);
}

TEST(TableController, RealtimeRefreshMovesTheLoadPointAndKeepsMissingValues)
{
    TableRig rig;
    TableEditorController* ctl = rig.editor->GetController();
    DoubleHash values;
    values["rpm"] = 2000;
    values["map"] = 50;
    ctl->refresh(&values);
    rig.settle();
    EXPECT_TRUE(rig.grid()->IsCurrentLoadSet());
    const wxPoint first = rig.grid()->GetLoadCell();
    DoubleHash partial;
    partial["rpm"] = 2000;
    ctl->refresh(&partial);
    rig.settle();
    EXPECT_EQ(rig.grid()->GetLoadCell(), first) << "a missing value kept the previous coordinate";
}

TEST(TableController, RecordsRepaintTheGridOnlyWhenWhatItShowsChanges)
{
    // Online, records come at up to 145 a second and nearly each one moves the operating point. The grid
    // shows a move inside its cell at the next repaint tick, a move into another cell at once and a
    // record that changes no pixel not at all; nothing around it paints it again for each record. What is
    // counted is the grid's drawing: other windows on the same display, uncovering it, make it show its
    // kept picture again, which draws nothing.
    TableRig rig;
    QUORTableEditor* g = rig.grid();
    ASSERT_NE(g, nullptr);
    TableEditorController* ctl = rig.editor->GetController();
    g->SetTrail(true, 30, 0, 2, wxColour(255, 255, 0));
    // Each record as the link delivers it; then whatever the window system has to show is painted.
    auto record = [&](double rpm, double map) {
        DoubleHash values;
        values["rpm"] = rpm;
        values["map"] = map;
        ctl->refresh(&values);
        rig.settle();
        g->Update();
    };
    // Painted, with nothing more on its way from the window system.
    auto quiet = [&](unsigned paints) {
        return runEventLoopUntil(
            [&] {
                g->Update();
                return g->GetDrawCount() > paints && !wxEventLoopBase::GetActive()->Pending();
            },
            20000);
    };
    rig.frame->Show();
    ASSERT_TRUE(quiet(0));
    const unsigned unset = g->GetDrawCount();
    record(2000, 50);
    ASSERT_TRUE(quiet(unset));

    enum Shown
    {
        Never,
        AtTheTick,
        AtOnce
    };
    // Columns 1000 to 4000 rpm, rows 25 to 100; each case starts where the one before left the point.
    struct Case
    {
        const char* what;
        double rpm, map;
        Shown shown;
    } cases[] = {
        {"the same point again", 2000, 50, Never},       {"a move of less than a pixel", 2000.5, 50, Never},
        {"a move inside the cell", 2200, 55, AtTheTick}, {"into the next column's cell", 2700, 55, AtOnce},
        {"into the row above", 2700, 70, AtOnce},        {"a move inside that cell", 2800, 72, AtTheTick},
        {"that point again", 2800, 72, Never},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const unsigned before = g->GetDrawCount();
        record(c.rpm, c.map);
        EXPECT_EQ(g->IsLoadRepaintDue(), c.shown == AtTheTick);
        if (c.shown == AtOnce)
            ASSERT_TRUE(runEventLoopUntil([&] { return g->GetDrawCount() > before; }, 20000));
        else
            EXPECT_EQ(g->GetDrawCount(), before) << "painted for a record whose picture waits or is the same";
        if (c.shown == AtTheTick)
        {
            ASSERT_TRUE(runEventLoopUntil([&] { return !g->IsLoadRepaintDue(); }, 20000));
            ASSERT_TRUE(runEventLoopUntil([&] { return g->GetDrawCount() > before; }, 20000));
        }
        g->Update();
        EXPECT_EQ(g->GetDrawCount(), before + (c.shown == Never ? 0 : 1));
        if (c.shown == Never)
            continue;
        // What the window shows is what a full redraw paints for the last record (the last column and
        // row lie half outside the background's fill).
        const wxImage shown = g->GetBufferBitmap()->ConvertToImage();
        const unsigned painted = g->GetDrawCount();
        g->RequestFullRedraw();
        g->Update();
        ASSERT_TRUE(runEventLoopUntil([&] { return g->GetDrawCount() > painted; }, 20000));
        const wxImage full = g->GetBufferBitmap()->ConvertToImage();
        ASSERT_EQ(shown.GetSize(), full.GetSize());
        EXPECT_EQ(gridtest::differingPixels(shown, full), 0);
    }
}

TEST(TableController, ImportOfAMissingFileChangesNothingAndSaysWhy)
{
    TableRig rig;
    const std::vector<double> before = shown(rig.grid());
    wxString error;
    EXPECT_FALSE(rig.editor->importFile("/nonexistent/dir/other.quorcfg", &error));
    EXPECT_TRUE(error.StartsWith("other.quorcfg: ")) << error;
    rig.settle();
    EXPECT_EQ(shown(rig.grid()), before);
    EXPECT_TRUE(editedEqualsGrid(rig));
}

TEST(TableController, SwitchingToTheSameTableDoesNothing)
{
    TableRig rig;
    TableEditorControlBase* grid = rig.editor->GetTable();
    rig.editor->GetController()->changeToTable("ve");
    EXPECT_EQ(rig.editor->GetTable(), grid);
    EXPECT_EQ(rig.mgr.getRegisteredCount(), 3);
}

TEST(TableController, RemapOpensAMapperOfTheTablesAxesWhoseButtonsSendOnlyWhatMoved)
{
    TableRig rig;
    TableMapper* mapper = rig.editor->GetController()->OpenMapper();
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->GetYEditor()->GetSymbol().getName(), "mapBins");
    EXPECT_EQ(mapper->GetXEditor()->GetSymbol().getName(), "rpmBins");
    EXPECT_EQ(mapper->GetTableNames(), "veTable");
    EXPECT_EQ(mapper->getController(), &rig.mgr);
    EXPECT_TRUE(mapper->GetParent()->GetLabel().EndsWith(" mapper")) << mapper->GetParent()->GetLabel();

    StaticControlPanel* panel = nullptr;
    for (wxWindow* child : mapper->GetParent()->GetChildren())
        if (auto* p = dynamic_cast<StaticControlPanel*>(child))
            panel = p;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findButton(StaticControlPanel::SEND), nullptr);
    for (int bit : {StaticControlPanel::REFRESH, StaticControlPanel::BURN, StaticControlPanel::REMAP,
                    StaticControlPanel::CLOSE})
        ASSERT_NE(panel->findButton(bit), nullptr) << bit;
    auto click = [&](int bit) {
        wxButton* button = panel->findButton(bit);
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
        rig.settle();
    };

    // The map bins are 25, 50, 75, 100: the second moves to 60.
    ASSERT_EQ(mapper->GetYEditor()->GetOldFields()[1]->GetValue(), "50");
    mapper->GetYEditor()->GetNewFields()[1]->ChangeValue("60");
    rig.sink.commands.clear();
    click(StaticControlPanel::REMAP);
    EXPECT_EQ(rig.mgr.getDataFromViewerModel(*rig.y, 0, 1), 60);
    EXPECT_TRUE(rig.sink.commands.empty()) << "Remap only changes the edited copy";
    for (int c = 0; c < N; ++c)
    {
        EXPECT_EQ(rig.editedCell(0, c), 10 + c);
        EXPECT_NE(rig.editedCell(1, c), 14 + c) << "row 1 now lies between the old rows 1 and 2";
        EXPECT_EQ(rig.editedCell(2, c), 18 + c);
    }
    // The grid follows the edited copy (shown row 2 is data row 1).
    EXPECT_EQ(rig.grid()->GetCellValue(2, 0), rig.editedCell(1, 0));

    // Burn sends the moved bin and the resampled row, and nothing else, then burns.
    click(StaticControlPanel::BURN);
    std::set<int> offsets;
    for (const auto* write : rig.sink.all<WritePageCommand>())
        offsets.insert(write->offset);
    EXPECT_EQ(offsets, (std::set<int>{4, 5, 6, 7, 21}));
    EXPECT_EQ(rig.sink.all<BurnCommand>().size(), 1u);
}

TEST(TableController, TheCursorsCellIsAlwaysShownInAGridItsWindowCutsAndTheValueBoxNamesTheTable)
{
    TableRig rig;
    QUORTableEditor* g = rig.grid();
    ASSERT_NE(g, nullptr);
    // The widget laid out taller than its window, as in a panel whose other fields need the room: the
    // window shows the top of the grid only.
    rig.frame->GetSizer()->Detach(rig.editor);
    rig.frame->SetClientSize(wxSize(520, 170));
    rig.frame->Show();
    rig.editor->SetSize(0, 0, 520, 400);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return g->IsShownOnScreen() && g->GetClientSize().y > rig.frame->GetClientSize().y; }, 20000));
    g->UpdateSize();
    const wxRect shown = g->VisibleClientRect();
    ASSERT_LT(shown.GetBottom() + 1, g->GetClientSize().y) << "the window does not cut the grid";
    ASSERT_LT(g->GetCellRectPix(N - 1, 0).GetBottom(), g->GetClientSize().y);
    ASSERT_GT(g->GetCellRectPix(N - 1, 0).GetBottom(), shown.GetBottom()) << "the last row shows unscrolled";

    g->MoveCursorToPosition(wxPoint(0, 0));
    g->SetFocus();
    auto key = [&](int code) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = code;
        down.SetEventObject(g);
        g->GetEventHandler()->ProcessEvent(down);
        deliverPendingEvents();
    };
    // Down to the last row and back up: at every step the cursor's cell lies inside what is shown.
    const int path[] = {WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RIGHT, WXK_UP, WXK_UP, WXK_UP};
    int row = 0;
    for (int code : path)
    {
        key(code);
        row += code == WXK_DOWN ? 1 : code == WXK_UP ? -1 : 0;
        const wxPoint cursor = g->GetCursor();
        ASSERT_EQ(cursor.x, row);
        const wxRect cell = g->GetCellRectPix(cursor.x, cursor.y);
        EXPECT_TRUE(g->VisibleClientRect().Contains(cell))
            << "row " << cursor.x << ": cell " << cell.y << ".." << cell.GetBottom() << ", shown to "
            << g->VisibleClientRect().GetBottom();
    }

    // The value box says which table it edits and the cell limits of its description.
    wxString title;
    gridtest::answerDialog("", false,
                           [&](wxTextCtrl* text) { title = wxGetTopLevelParent(text)->GetLabel(); });
    g->RequestValueForCursorCell("");
    EXPECT_EQ(title, "VE: 0 and 200");
}

TEST(TableController, CellsKeepTheDescriptionsDigitsUnlessTheEditorNamesAPrecision)
{
    TableRig rig;
    Symbol* cells = rig.desc.getSymbolMgr().getSymbol("veTable");
    ASSERT_NE(cells, nullptr);
    const struct
    {
        const char* what;
        int digits;          ///< of the cells' symbol in the description
        int numberPrecision; ///< the editor's own, 0 when it names none
        int decimals;        ///< the grid's
        const char* text;    ///< of a cell holding 10
    } cases[] = {
        {"the description's three digits", 3, 0, 3, "10.000"},
        {"the editor's own precision", 3, 1, 1, "10.0"},
        {"whole numbers", 0, 0, 0, "10"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        cells->m_digits = c.digits;
        auto* table = new QuorTableDesc(*rig.desc.m_tableEditors["ve"]);
        table->name = wxString::Format("case%d", n++);
        table->numberPrecision = c.numberPrecision;
        rig.desc.m_tableEditors[table->name] = table;
        rig.editor->GetController()->changeToTable(table->name);
        QUORTableEditor* g = rig.grid();
        ASSERT_NE(g, nullptr);
        int decimals = -1;
        g->GetValuePrecision(nullptr, &decimals);
        EXPECT_EQ(decimals, c.decimals);
        ASSERT_EQ(g->GetCellValue(N - 1, 0), 10);
        EXPECT_EQ(wxString::Format(g->GetValueFormatMask(), g->GetCellValue(N - 1, 0)).Strip(wxString::both),
                  c.text);
    }
}

// The cells' limits, and with them the span of their colours, are the values the cells can take: the
// description's limits within what the cells' bytes hold. A lambda table whose description gives the
// bytes' raw bounds (0 and 255) grades its 0.85 to 1.00 over 0.285 to 1.281, not as all one low value.
TEST(TableController, CellsAreGradedAndHeldOverTheValuesTheirBytesCanTake)
{
    TableRig rig;
    Symbol* cells = rig.desc.getSymbolMgr().getSymbol("veTable");
    ASSERT_NE(cells, nullptr);
    const double lambdaStep = 0.00390625;
    const struct
    {
        const char* what;
        double scale, trans, lo, hi; ///< the description's
        double min, max;             ///< the grid's
    } cases[] = {
        {"limits within the bytes' values", 1, 0, 0, 200, 0, 200},
        {"a lambda table given the bytes' raw bounds", lambdaStep, 73, 0, 255, 73 * lambdaStep,
         328 * lambdaStep},
        {"limits past the bytes' values on one side", 0.5, 0, 10, 1000, 10, 127.5},
        {"limits that leave no value of the bytes stay as given", 1, 0, 300, 400, 300, 400},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        cells->setFormat(c.scale, c.trans, c.lo, c.hi, 3);
        auto* table = new QuorTableDesc(*rig.desc.m_tableEditors["ve"]);
        table->name = wxString::Format("limits%d", n++);
        rig.desc.m_tableEditors[table->name] = table;
        rig.editor->GetController()->changeToTable(table->name);
        QUORTableEditor* g = rig.grid();
        ASSERT_NE(g, nullptr);
        EXPECT_DOUBLE_EQ(g->GetCellsMinValue(), c.min);
        EXPECT_DOUBLE_EQ(g->GetCellsMaxValue(), c.max);
    }

    // A flat lambda table, 0.852 to 1.000: its leanest and richest cells differ in colour, and neither
    // takes the colour of the scale's low end.
    cells->setFormat(lambdaStep, 73, 0, 255, 3);
    for (unsigned char* page : {rig.device.getRawBuffer(1), rig.edited.getRawBuffer(1)})
        for (int i = 0; i < N * N; ++i)
            page[i] = static_cast<unsigned char>(145 + (183 - 145) * i / (N * N - 1));
    auto* lambda = new QuorTableDesc(*rig.desc.m_tableEditors["ve"]);
    lambda->name = "lambda";
    rig.desc.m_tableEditors[lambda->name] = lambda;
    rig.editor->GetController()->changeToTable(lambda->name);
    QUORTableEditor* g = rig.grid();
    ASSERT_NE(g, nullptr);
    const wxPoint rich(N - 1, 0), lean(0, N - 1); // data row 0 is the bottom row
    ASSERT_NEAR(g->GetCellValue(rich.x, rich.y), 0.852, 0.0005);
    ASSERT_NEAR(g->GetCellValue(lean.x, lean.y), 1.0, 0.0005);
    const wxColour low = g->CalculateCellBgColor(rich);
    const wxColour high = g->CalculateCellBgColor(lean);
    const auto distance = [](const wxColour& a, const wxColour& b) {
        return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue());
    };
    EXPECT_GT(distance(low, high), 60) << low.GetAsString() << " and " << high.GetAsString();
    wxColour scaleLow;
    g->GetCellBackgroundColorGradient(&scaleLow, nullptr);
    EXPECT_GT(distance(low, scaleLow), 60) << low.GetAsString();
}
