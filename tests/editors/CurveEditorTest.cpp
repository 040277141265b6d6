// The curve editor in a real window over a real configuration-data manager: columns and ranges, generated
// x values, increments, typing, interpolation, batched writes, offline edits, the curve switch and
// imports.
#include "common/DirHelper.h"
#include "tests/editors/CurveRig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using curvetest::CurveRig;
using Pos = CurveEditor::TextCtrlPos;

namespace {
// Sends one half of a key stroke, the press or with `down` false the release, straight to the
// cell's handler. ProcessEvent runs the handler before it returns, so a test can check the result
// on its next line, with no event loop and no need for keyboard focus.
void key(CurveEditor* editor, const Pos& cell, int code, bool down = true)
{
    wxKeyEvent event(down ? wxEVT_KEY_DOWN : wxEVT_KEY_UP);
    event.m_keyCode = code;
    event.SetId(editor->GetCell(cell)->GetId());
    event.SetEventObject(editor->GetCell(cell));
    editor->GetCell(cell)->GetEventHandler()->ProcessEvent(event);
}
// Types and confirms in one go. SetValue is needed here rather than ChangeValue, which in
// wxWidgets sends no text event; the other selected cells would then miss the text.
void enter(CurveEditor* editor, const Pos& cell, const wxString& text)
{
    // Typing: the text event copies the text into the other selected cells.
    editor->GetCell(cell)->SetValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, editor->GetCell(cell)->GetId());
    event.SetEventObject(editor->GetCell(cell));
    editor->GetCell(cell)->GetEventHandler()->ProcessEvent(event);
}
// Presses the left button on a cell. With `shift` the selection runs from the cell clicked before
// to this one, in either direction: row 5, then row 3 with shift, selects rows 3, 4 and 5.
void click(CurveEditor* editor, const Pos& cell, bool shift = false)
{
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.m_shiftDown = shift;
    event.SetId(editor->GetCell(cell)->GetId());
    event.SetEventObject(editor->GetCell(cell));
    editor->GetCell(cell)->GetEventHandler()->ProcessEvent(event);
}
} // namespace

TEST(CurveEditor, ColumnsTakeThePartOfTheAxisTheSymbolHolds)
{
    CurveRig rig;
    LogCapture log;
    CurveEditor* e = rig.open("main");
    ASSERT_EQ(e->GetPointCount(), 8u);
    const CurveEditor::ColumnDesc& y = e->GetColumn(1);
    EXPECT_EQ(y.min, 0);
    EXPECT_EQ(y.max, 100);
    EXPECT_EQ(y.smallStep, 0.5);
    EXPECT_EQ(y.largeStep, 5);
    EXPECT_EQ(y.format, "%.1f");
    EXPECT_EQ(rig.cellText(0, 2), "3000");
    EXPECT_EQ(rig.cellText(1, 2), "20.0");
    EXPECT_EQ(e->GetSelection(), (std::set<Pos>{{0, 0}}));
    EXPECT_EQ(log.count("Curve 'main' yFormat - unusable number format '%.0f'"), 0);
    EXPECT_EQ(e->GetGraph()->m_points.size(), 8u);
    // The y points start as 10 + 5 * i, so point 2 is 20: the graph holds the same number that the
    // cell shows as "20.0".
    EXPECT_EQ(e->GetGraph()->m_points[2].y, 20);
    EXPECT_TRUE(e->GetGraph()->m_showCrosshair);
}

TEST(CurveEditor, GeneratedXValuesAndCurvesThatCannotBeShown)
{
    CurveRig rig;
    // "%d" takes an int while the values are doubles, so it cannot be used as it stands. It is set
    // before the editor is opened, which is when the format is checked and reported.
    rig.curves["seq"]->xFormat = "%d";
    LogCapture log;
    CurveEditor* e = rig.open("seq");
    ASSERT_EQ(e->GetPointCount(), 5u);
    // Five points make four equal divisions of 250, from 0 up to 1000.
    for (unsigned i = 0; i < 5; ++i)
    {
        EXPECT_EQ(rig.cellText(0, i), wxString::Format("%d", int(250 * i)))
            << "a bad format falls back to %.0f";
        EXPECT_FALSE(e->GetCell({0, i})->IsEnabled());
    }
    EXPECT_EQ(log.count("unusable number format '%d'"), 2) << "once for the cells, once for the labels";
    // The x cells are disabled, so the first selection falls on the first y cell instead of {0,
    // 0}, where the main curve starts.
    EXPECT_EQ(e->GetSelection(), (std::set<Pos>{{1, 0}}));
    EXPECT_EQ(e->GetGraph()->m_xStep, 0) << "generated x values are never dragged";
    // Clear(true) destroys the editor window as well as its sizer item, so `e` must not be used
    // after this. The next editor then has the frame to itself.
    rig.frame->GetSizer()->Clear(true);

    CurveEditor* one = rig.open("seq1");
    ASSERT_EQ(one->GetPointCount(), 1u) << "one division or less is the single value at xMin";
    EXPECT_EQ(rig.cellText(0, 0), "200");
    rig.frame->GetSizer()->Clear(true);

    CurveEditor* broken = rig.open("broken");
    EXPECT_EQ(broken->GetGraph(), nullptr);
    EXPECT_EQ(broken->GetProblemText(), "Curve 'broken': symbol 'nope' not found");
    rig.frame->GetSizer()->Clear(true);

    CurveEditor* none = rig.open("none");
    EXPECT_EQ(none->GetPointCount(), 0u);
    EXPECT_TRUE(none->GetSelection().empty()) << "no points: nothing to select";
    // Nothing is asserted on these three calls: they have to come through with no point, no cell
    // and no selection to work on.
    none->onEmptyAreaSelected();
    none->updateModel();
    none->requestWrite();
}

TEST(CurveEditor, IncrementsTypingAndInterpolation)
{
    CurveRig rig;
    CurveEditor* e = rig.open("small");
    click(e, {1, 0});
    ASSERT_EQ(e->GetSelection(), (std::set<Pos>{{1, 0}}));
    // The second press reaches the column's limit of 20, and the third stays there instead of
    // going past it.
    for (double expected : {15.0, 20.0, 20.0})
    {
        key(e, {1, 0}, 'R');
        EXPECT_EQ(e->getViewerValue({1, 0}), expected);
    }
    key(e, {1, 0}, 'R', false);
    // Three presses leave a single entry, because the queue is a set of cells and not a list of
    // edits.
    EXPECT_EQ(e->GetPendingWrites(), (std::set<Pos>{{1, 0}}));

    struct Typed
    {
        const char* text;
        double before, stored;
    };
    // The column takes whole numbers up to 20: 3.14 becomes 3 and 25 is cut to 20. Text with no
    // number in it leaves the 7 alone. "12.4-3" is read up to the 12.4 and rounded to 12; as a
    // subtraction it would have given 9.
    const Typed typed[] = {{"3.14", 10, 3}, {"25", 10, 20}, {"abc", 7, 7}, {"", 7, 7}, {"12.4-3", 1, 12}};
    for (const Typed& t : typed)
    {
        // Each case starts from a value of its own, so a result left by the case before cannot
        // pass for the right one: "25" leaves 20, but "abc" has to keep 7.
        e->setViewerValue({1, 1}, t.before);
        click(e, {1, 1});
        enter(e, {1, 1}, t.text);
        EXPECT_EQ(e->getViewerValue({1, 1}), t.stored) << t.text;
        EXPECT_EQ(rig.cellText(1, 1), wxString::Format("%.0f", t.stored)) << t.text;
    }

    // A half-step column: the main curve's y cells take multiples of 0.5.
    rig.frame->GetSizer()->Clear(true);
    CurveEditor* m = rig.open("main");
    click(m, {1, 3});
    enter(m, {1, 3}, "3.14");
    // 3.14 is 6.28 steps of 0.5; the nearest whole count is 6, which gives 3.0.
    EXPECT_EQ(m->getViewerValue({1, 3}), 3.0);

    // Rows 2 and 6 as anchor and current cell: rows 3 to 5 follow the line between them.
    for (unsigned r = 2; r <= 6; ++r)
        m->setViewerValue({0, r}, 1000 + 500 * (r - 2));
    // The x values above are evenly spaced from 1000 to 3000, so row 4 at 2000 is half-way and
    // gets 10 + 20 / 2 = 20. It held 30 at the start, so the 20 checked below can only come from
    // the interpolation.
    m->setViewerValue({1, 2}, 10);
    m->setViewerValue({1, 6}, 30);
    click(m, {1, 2});
    click(m, {1, 6}, true);
    key(m, {1, 6}, 'I');
    EXPECT_EQ(m->getViewerValue({1, 3}), 15);
    EXPECT_EQ(m->getViewerValue({1, 4}), 20);
    EXPECT_EQ(m->getViewerValue({1, 5}), 25);
    EXPECT_EQ(rig.model(*rig.y, 4), 20) << "interpolated values go to the edited copy at once";
    EXPECT_TRUE(rig.red(1, 4));
}

TEST(CurveEditor, QueuedCellsAreWrittenOncePerTickInCellOrder)
{
    CurveRig rig;
    CurveEditor* e = rig.open("main");
    click(e, {1, 5});
    click(e, {1, 3}, true);
    ASSERT_EQ(e->GetSelection(), (std::set<Pos>{{1, 3}, {1, 4}, {1, 5}}));
    // The text goes to all three selected cells. The second entry replaces the first while both
    // wait for the tick, so the 40 is never sent.
    enter(e, {1, 3}, "40");
    enter(e, {1, 3}, "41");
    EXPECT_TRUE(rig.sink.all<WritePageCommand>().empty()) << "nothing goes before the tick";
    rig.tick();
    const auto writes = rig.sink.all<WritePageCommand>();
    ASSERT_EQ(writes.size(), 3u);
    for (unsigned i = 0; i < 3; ++i)
    {
        // The y bins start at byte 8 of their page, one byte a point, so rows 3 to 5 are bytes 11
        // to 13. The value sent is the raw one: 41 / 0.5 = 82.
        EXPECT_EQ(writes[i]->offset, 8 + 3 + i);
        EXPECT_EQ(writes[i]->value, 82);
    }
    EXPECT_TRUE(e->GetPendingWrites().empty());
    EXPECT_EQ(rig.mgr.readBacks, 0) << "typing asks for no read-back";
}

TEST(CurveEditor, OfflineEditsStayRedUntilWritten)
{
    CurveRig rig;
    CurveEditor* e = rig.open("main");
    EXPECT_FALSE(rig.red(1, 2));
    rig.mgr.setLinkState(false, false);
    // A drag in its three steps: the point is picked, moved and let go. It changes both cells of
    // row 2, x and y, which is why both are checked below.
    e->onPointSelected(2);
    agg_graph_control::Point p;
    p.index = 2;
    p.x = 3100;
    p.y = 33;
    e->onPointMoved(p);
    e->onPointDropped();
    rig.tick();
    EXPECT_TRUE(rig.sink.all<WritePageCommand>().empty());
    EXPECT_EQ(rig.mgr.readBacks, 0) << "offline: no read-back";
    EXPECT_EQ(rig.model(*rig.x, 2), 3100);
    EXPECT_EQ(rig.model(*rig.y, 2), 33);
    // A refresh from the data manager must not bring back the old numbers: the cells still show
    // the edit, and their red, once the pending events have run. Row 3 was not edited and stays
    // plain.
    rig.mgr.updateRegisteredViewers();
    deliverPendingEvents();
    EXPECT_EQ(rig.cellText(1, 2), "33.0");
    EXPECT_TRUE(rig.red(0, 2));
    EXPECT_TRUE(rig.red(1, 2));
    EXPECT_FALSE(rig.red(1, 3));
}

TEST(CurveEditor, ASwitchWritesQueuedCellsToTheOldCurve)
{
    CurveRig rig;
    LogCapture log;
    CurveEditor* e = rig.open("main");
    click(e, {1, 1});
    enter(e, {1, 1}, "44");
    // Names are found whatever their case: "Broken" reaches the curve "broken". Neither of the two
    // failed switches may lose the 44 that is still queued.
    e->ChangeCurve("Broken");
    EXPECT_EQ(e->GetCurve()->name, "main") << "a curve that fails its check is not shown";
    EXPECT_EQ(log.count("Curve 'broken' xBinSymbol 'nope' not found"), 1);
    e->ChangeCurve("Nothing");
    EXPECT_EQ(log.count("Warning! Curve 'Nothing' not found"), 1);

    // No tick runs in this test, so the switch itself has to send the queue, and before it
    // replaces the curve: queued entries are only column and row, and {1, 1} would afterwards mean
    // a cell of "small".
    e->ChangeCurve("Small");
    EXPECT_EQ(e->GetCurve()->name, "small");
    EXPECT_EQ(rig.model(*rig.y, 1), 44) << "the old curve got its edit";
    const auto writes = rig.sink.all<WritePageCommand>();
    ASSERT_EQ(writes.size(), 1u);
    // Row 1 of the old curve is byte 8 + 1 = 9, and 44 / 0.5 = 88.
    EXPECT_EQ(writes[0]->offset, 9u);
    EXPECT_EQ(writes[0]->value, 88);
    EXPECT_EQ(rig.model(*rig.y2, 1), 10) << "the new curve is untouched";
    EXPECT_EQ(e->GetPointCount(), 4u);
    EXPECT_EQ(rig.cellText(1, 1), "10");
    EXPECT_FALSE(e->GetGraph()->m_showCrosshair);
}

TEST(CurveEditor, ClosingWritesWhatIsQueued)
{
    CurveRig rig;
    CurveEditor* e = rig.open("small");
    click(e, {1, 2});
    enter(e, {1, 2}, "17");
    // Destroying the editor has to send the queued cell, as no tick has run. `e` is gone from here
    // on, so the results are read from the rig alone.
    rig.frame->GetSizer()->Clear(true);
    EXPECT_EQ(rig.model(*rig.y2, 2), 17);
    ASSERT_EQ(rig.writesAt(22).size(), 1u);
    EXPECT_EQ(rig.writesAt(22)[0]->value, 17);
}

TEST(CurveEditor, AnImportTheLoaderCannotReadOrRefusesChangesNothingAndIsReportedWithItsReasons)
{
    struct Refused
    {
        const char* file;
        std::string text;
        /// A part of the report besides the file's name.
        const char* reason;
    };
    const Refused cases[] = {
        {"bad.quorcfg", "this is not a configuration\n\x01\x02", ""},
        // The table "y" of the firmware's description is the curve's bins at page 1 byte 8. The loader
        // refused its row one cell long, but the import went on and was told as taken.
        {"long.quorcfg", "#Version: 1.4.0\n#SerialNumber: v1_77\ny[0]=01 02 03 04 05 06 07 08 09\n",
         ":3: out of range: cell 9 \"09\" of table line \"y[0]\" is past the 8 cells of a row of table y"},
        // A table letter the firmware has no table of: the load takes nothing of it, and the import said
        // nothing while the curve stayed as it was.
        {"other.quorcfg", "#Version: 1.4.0\n#SerialNumber: v1_77\nq[0]=01 02 03 04 05 06 07 08\n",
         "q[0] (line 3): firmware 1.4.0 has no table of that name"},
    };
    CurveRig rig;
    CurveEditor* e = rig.open("main");
    TempDir dir;
    dir.write("quorDesk-k7-1.4.0.ini", "[MegaTune]\nsignature = \"QK7 1.4.0\"\n\n[Constants]\npage = 1\n"
                                       "y = array, U08, 8, [8], \"%\", 0.5, 0, 0, 255, 1\n");
    // The file names the firmware 1.4.0: the loader reads its header.
    dir.write("projects/firmware_1.4.0/global.h", "struct config_t {\n    uint8_t mode;\n};\n");
    // These paths belong to the whole process, so the ones in force are kept here and put back
    // after the loop for the tests that follow.
    const int kinds[] = {DH_CONFIG, DH_PROJECTS, DH_FW_DESC};
    std::vector<wxString> pathsWere;
    for (int kind : kinds)
        pathsWere.push_back(DirHelper::GetPath(kind, false));
    DirHelper::SetPath(DH_CONFIG, dir.path());
    DirHelper::SetPath(DH_PROJECTS, dir.path() + "/projects");
    DirHelper::SetPath(DH_FW_DESC, dir.path() + "/projects");
    auto saved = CurveEditor::ImportErrorReporter();
    for (const Refused& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::vector<wxString> reported;
        // The reporter is set anew on each pass because it holds a reference to that pass's own
        // `reported`.
        CurveEditor::ImportErrorReporter() = [&](const wxString& m) { reported.push_back(m); };
        const wxString path = dir.write(c.file, c.text);
        // True says only that the drop was handled, not that the import was taken: a refusal is
        // told through the reporter. The missing file at the end gives false.
        EXPECT_TRUE(e->onDropFilesResult(wxArrayString(1, &path)));
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_TRUE(reported[0].StartsWith(wxString(c.file) + ": ")) << reported[0];
        EXPECT_TRUE(reported[0].Contains(c.reason)) << reported[0];
        // Refused means untouched as a whole: even the eight cells of the long row that would have
        // fitted are not taken.
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(rig.model(*rig.y, i), 10 + 5 * i);
            EXPECT_FALSE(rig.red(1, unsigned(i)));
        }
    }
    CurveEditor::ImportErrorReporter() = saved;
    for (size_t i = 0; i < pathsWere.size(); ++i)
        DirHelper::SetPath(kinds[i], pathsWere[i]);
    const wxString missing = dir.path() + "/missing.quorcfg";
    EXPECT_FALSE(e->onDropFilesResult(wxArrayString(1, &missing)));
}

// The y points hold numbers between the digits the curve shows (10.5 shown as 10 or 11), beyond its limits
// (127.5 over its 100.3) and with every bit clear: a Send with nothing touched, and Enter on a cell whose
// text is as shown, write nothing; a typed point is written as typed and the others keep their bytes.
TEST(CurveEditor, UntouchedPointsKeepTheEcusBytesWhateverTheCurveShowsOfThem)
{
    CurveRig rig;
    // Half steps shown without decimals: the text can no longer tell neighbouring raw values
    // apart.
    rig.desc.getSymbolMgr().getSymbol("yBins")->setFormat(0.5, 0, 0, 255, 0);
    const unsigned char held[8] = {21, 0xFF, 0x00, 23, 61, 0xFE, 1, 99};
    // Both copies get the same bytes before the editor opens, so at the start there is no
    // difference that would call for a write.
    for (int i = 0; i < 8; ++i)
        rig.device.getRawBuffer(1)[8 + i] = rig.edited.getRawBuffer(1)[8 + i] = held[i];
    CurveEditor* e = rig.open("main");
    // 21 * 0.5 is 10.5, a tie that formatting rounds to the even 10. Reading the text back would
    // store 20 in place of 21, which is the loss this test looks for.
    ASSERT_EQ(rig.cellText(1, 0), "10");
    // Lists the bytes that differ from `held`, leaving out index `except`; -1 leaves out none. An
    // empty result means all were kept, and otherwise the text names each change in the failure
    // message.
    auto bytesKept = [&](int except) {
        std::string changed;
        for (int i = 0; i < 8; ++i)
            if (i != except && rig.edited.getRawBuffer(1)[8 + i] != held[i])
                changed += wxString::Format(" %d:%02X->%02X", i, held[i], rig.edited.getRawBuffer(1)[8 + i]);
        return changed;
    };

    // Send: the viewer's values into the edited copy, and the writes asked for.
    e->updateModel();
    e->requestWrite();
    rig.tick();
    EXPECT_EQ(bytesKept(-1), "") << "Send";
    EXPECT_TRUE(rig.sink.all<WritePageCommand>().empty());

    for (unsigned row : {0u, 1u, 3u})
    {
        click(e, {1, row});
        enter(e, {1, row}, rig.cellText(1, row));
    }
    rig.tick();
    EXPECT_EQ(bytesKept(-1), "") << "Enter on cells as shown";
    EXPECT_TRUE(rig.sink.all<WritePageCommand>().empty());

    click(e, {1, 4});
    enter(e, {1, 4}, "12");
    rig.tick();
    // A second Send after the typed point has gone out must add nothing: the counts below cover
    // the whole test and still come to one write, 12 / 0.5 = 24.
    e->updateModel();
    e->requestWrite();
    rig.tick();
    EXPECT_EQ(int(rig.edited.getRawBuffer(1)[8 + 4]), 24);
    EXPECT_EQ(bytesKept(4), "") << "a typed point";
    ASSERT_EQ(rig.writesAt(8 + 4).size(), 1u);
    EXPECT_EQ(rig.writesAt(8 + 4)[0]->value, 24);
    EXPECT_EQ(rig.sink.all<WritePageCommand>().size(), 1u);
}
