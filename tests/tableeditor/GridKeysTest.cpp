// The grid's keyboard: built-in keys and their texts, the hot-key profile that decides what a key does,
// and the key functions run by key events delivered to the grid.
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/KeyBind.h"
#include "tests/tableeditor/GridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using gridtest::GridFixture;

// Function numbers are the index into the key table. A function without a key and a number outside
// the table both read as an empty text, so callers can't tell the two apart by the text.
TEST(GridKeys, BuiltInKeysReadAsText)
{
    GridFixture f(2, 2);
    struct Case
    {
        int function;
        const char* text;
    } cases[] = {{0, "E"},
                 {4, "Left"},
                 {8, "Shift+Left"},
                 {13, "Ctrl+Right"},
                 {16, "Home"},
                 {17, "End"},
                 {19, "Ctrl+L"},
                 {20, "Shift+L"},
                 {22, "Enter"},
                 {23, "Ctrl+A"},
                 {25, "Ctrl+U"},
                 {26, "NumPad Multiply"},
                 {27, "NumPad Divide"},
                 {28, "Space"},
                 {29, ""},
                 {36, ""},
                 {-1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(f.grid->GetKeyTextualForFunction(c.function), c.text) << c.function;

    // Function 29 starts without a key and takes one. The Meta modifier is accepted but left out
    // of the text, which reads "Alt+F5".
    EXPECT_TRUE(f.grid->SetKey(29, WXK_F5, wxMOD_ALT | wxMOD_META));
    EXPECT_EQ(f.grid->GetKeyTextualForFunction(29), "Alt+F5");
    // The valid numbers end at 35: 36 is refused, and reading its key code afterwards still gives
    // 0.
    EXPECT_FALSE(f.grid->SetKey(36, 'X', 0));
    EXPECT_EQ(f.grid->GetKeycode(36), 0);
    EXPECT_EQ(f.grid->GetKeyModifiers(19), wxMOD_CONTROL);
}

TEST(GridKeys, KeyNames)
{
    // Letters are named in upper case whatever case the code has, so 'e' reads "E". The keypad's
    // keys carry a prefix that tells them from the main ones. A modifier key alone, code 0 and a
    // code without a name give an empty text.
    struct Case
    {
        int code;
        const char* name;
    } cases[] = {{WXK_NUMPAD0, "NumPad 0"},
                 {WXK_NUMPAD9, "NumPad 9"},
                 {WXK_F1, "F1"},
                 {WXK_F24, "F24"},
                 {WXK_NUMPAD_F4, "NumPad F4"},
                 {'%', "%"},
                 {'e', "E"},
                 {0, ""},
                 {WXK_PAGEUP, "PgUp"},
                 {WXK_NUMPAD_HOME, "NumPad Home"},
                 {127, "Del"},
                 {WXK_SHIFT, ""},
                 {500, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(wxKeyBind::KeyCodeToString(c.code), c.name) << c.code;
}

TEST(GridKeys, FunctionByKeyFoldsLettersAndIgnoresMeta)
{
    GridFixture f(2, 2);
    // 76 and 108 are 'L' and 'l'; 2 is Ctrl and 8 is Meta. Ctrl+L finds 19 with or without Meta,
    // and plain 'l' finds 18. Alt does count: Left alone is 4, but Alt+Left is bound to nothing
    // and gives -1.
    struct Case
    {
        int code, modifiers, function;
    } cases[] = {{76, 2, 19},
                 {108, 0, 18},
                 {76, 2 + 8, 19},
                 {'L', wxMOD_SHIFT, 20},
                 {WXK_LEFT, 0, 4},
                 {WXK_LEFT, wxMOD_SHIFT, 8},
                 {'Z', 0, -1},
                 {'e', 0, 0},
                 {WXK_LEFT, wxMOD_ALT, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(f.grid->GetFunctionByKey(c.code, c.modifiers), c.function) << c.code << "/" << c.modifiers;
}

TEST(GridKeys, ProfileGivesTitlesKeysAndSortedList)
{
    GridFixture f(2, 2);
    wxHotKeyManager* keys = f.grid->GetHotKeyManager();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetClassName(), "QUORTableEditor");
    // A symbol without a key still belongs to the profile: the trail toggle has an empty key text
    // but a title to show.
    EXPECT_EQ(keys->GetHotKeyStringBySymbol("QUOR_TABLE_EDITOR_KEY_LOCK_ALL_CELLS"), "Ctrl+L");
    EXPECT_EQ(keys->GetHotKeyStringBySymbol("QUOR_TABLE_EDITOR_KEY_SHOW_TRAIL"), "");
    EXPECT_FALSE(keys->GetHotKeyTitleBySymbol("QUOR_TABLE_EDITOR_KEY_SHOW_TRAIL").empty());
    HotKeyDescArray list;
    keys->GetHotKeyList(list, nullptr);
    EXPECT_EQ(list.GetCount(), 29u);
    // Neighbours may have equal titles, since a symbol with several bindings can appear more than
    // once, so the check is for not falling instead of strictly rising.
    for (size_t i = 1; i < list.GetCount(); ++i)
        EXPECT_LE(list[i - 1].m_title, list[i].m_title);
    // A symbol left out takes all of its bindings with it; the list is appended to.
    wxArrayString leaveOut;
    leaveOut.Add("QUOR_TABLE_EDITOR_KEY_INC_SMALL");
    HotKeyDescArray fewer;
    fewer.Add(HotKeyDesc{"before", "X"});
    keys->GetHotKeyList(fewer, &leaveOut);
    // The sizes agree because one entry was there before and one is left out: 1 + 29 - 1 = 29.
    ASSERT_EQ(fewer.GetCount(), list.GetCount());
    EXPECT_EQ(fewer[0].m_title, "before");
    // Starts at 1 because entry 0 is the one put in beforehand; the sorted part begins after it.
    for (size_t i = 1; i < fewer.GetCount(); ++i)
        EXPECT_NE(fewer[i].m_keystring, "E");

    // The event is only handed to the lookup, never delivered to the grid, so nothing is locked
    // here.
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = 'L';
    event.SetControlDown(true);
    EXPECT_EQ(keys->GetEvent(event, ""), "QUOR_TABLE_EDITOR_KEY_LOCK_ALL_CELLS");
    // The second argument names a modifier to disregard: the event still has Ctrl down, but with
    // "Ctrl+" taken away it matches plain L, which locks the selected cells instead of all.
    EXPECT_EQ(keys->GetEvent(event, "Ctrl+"), "QUOR_TABLE_EDITOR_KEY_LOCK_CELLS");
    event.m_keyCode = 'Z';
    EXPECT_EQ(keys->GetEvent(event, ""), "");
}

// Every key that changes a value posts the event that makes the owner copy it.
TEST(GridKeys, KeyFunctionsChangeValuesAndPostTheirEvents)
{
    // prepare sets up the grid before the key and may be empty; kinds is the exact list of events
    // the key may cause, in order; check looks at the grid afterwards.
    struct Case
    {
        const char* name;
        std::function<void(GridFixture&)> prepare;
        int key;
        int modifiers;
        std::vector<int> kinds;
        std::function<void(GridFixture&)> check;
    };
    // Mind the axes: MoveCursorToPosition takes the column as x and the row as y, while GetCursor
    // returns the row as x and the column as y. That is why Right from the first cell expects
    // wxPoint(0, 1) and Down expects wxPoint(1, 0).
    const auto cursorAt = [](int row, int col) {
        return [row, col](GridFixture& f) { f.grid->MoveCursorToPosition(wxPoint(col, row)); };
    };
    // Every case starts with the cursor in the first cell, 50 in all cells and a large step of 5.
    // One changed cell is reported as CELL_CHANGED and a selection as a single CELLS_CHANGED. A
    // key that has no effect, such as E on a locked cell or Left at the edge, must post nothing.
    const std::vector<Case> cases = {
        {"E",
         nullptr,
         'E',
         0,
         {TableEditorEvent::CELL_CHANGED},
         [](GridFixture& f) { EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 0), 50.1); }},
        {"R",
         nullptr,
         'R',
         0,
         {TableEditorEvent::CELL_CHANGED},
         [](GridFixture& f) { EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 0), 55.0); }},
        {"W",
         nullptr,
         'W',
         0,
         {TableEditorEvent::CELL_CHANGED},
         [](GridFixture& f) { EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 0), 49.9); }},
        {"Q",
         nullptr,
         'Q',
         0,
         {TableEditorEvent::CELL_CHANGED},
         [](GridFixture& f) { EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 0), 45.0); }},
        {"E on a locked cell",
         [](GridFixture& f) { f.grid->LockCell(0, 0); },
         'E',
         0,
         {},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCellValue(0, 0), 50.0); }},
        {"Ctrl+A then E",
         [](GridFixture& f) { f.key('A', wxMOD_CONTROL); },
         'E',
         0,
         {TableEditorEvent::CELLS_CHANGED},
         [](GridFixture& f) { EXPECT_DOUBLE_EQ(f.grid->GetCellValue(3, 3), 50.1); }},
        {"Right",
         nullptr,
         WXK_RIGHT,
         0,
         {TableEditorEvent::CURSOR_MOVED},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCursor(), wxPoint(0, 1)); }},
        {"Down",
         nullptr,
         WXK_DOWN,
         0,
         {TableEditorEvent::CURSOR_MOVED},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCursor(), wxPoint(1, 0)); }},
        {"Left at the edge",
         nullptr,
         WXK_LEFT,
         0,
         {},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCursor(), wxPoint(0, 0)); }},
        {"Shift+Right copies",
         [](GridFixture& f) { f.grid->SetCellValue(0, 0, 70); },
         WXK_RIGHT,
         wxMOD_SHIFT,
         {TableEditorEvent::CELLS_COPIED},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCellValue(0, 1), 70.0); }},
        {"Ctrl+Down selects",
         nullptr,
         WXK_DOWN,
         wxMOD_CONTROL,
         {},
         [](GridFixture& f) {
             // The selection includes the cell the cursor came from, not only the one it reached,
             // and growing it posts no cursor event.
             EXPECT_TRUE(f.grid->IsCellHighlighted(0, 0) && f.grid->IsCellHighlighted(1, 0));
         }},
        {"End",
         nullptr,
         WXK_END,
         0,
         {},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCursor(), wxPoint(3, 3)); }},
        {"L", nullptr, 'L', 0, {}, [](GridFixture& f) { EXPECT_TRUE(f.grid->IsCellLocked(0, 0)); }},
        {"Ctrl+L",
         nullptr,
         'L',
         wxMOD_CONTROL,
         {},
         [](GridFixture& f) { EXPECT_TRUE(f.grid->IsCellLocked(3, 3)); }},
        {"Shift+L",
         [](GridFixture& f) { f.grid->LockAllCells(); },
         'L',
         wxMOD_SHIFT,
         {},
         [](GridFixture& f) { EXPECT_FALSE(f.grid->IsCellLocked(2, 2)); }},
        {"I on an inner cell",
         [&](GridFixture& f) {
             // Only the four diagonal neighbours are set apart from 50, and the result is their
             // mean: (10 + 20 + 30 + 40) / 4 = 25. Counting the four direct neighbours as well
             // would give 37.5.
             f.grid->SetCellValue(0, 0, 10);
             f.grid->SetCellValue(0, 2, 20);
             f.grid->SetCellValue(2, 0, 30);
             f.grid->SetCellValue(2, 2, 40);
             cursorAt(1, 1)(f);
         },
         'I',
         0,
         {TableEditorEvent::CELL_CHANGED},
         [](GridFixture& f) { EXPECT_DOUBLE_EQ(f.grid->GetCellValue(1, 1), 25.0); }},
        {"I on an edge cell",
         nullptr,
         'I',
         0,
         {},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCellValue(0, 0), 50.0); }},
        {"U undoes the cursor cell",
         [](GridFixture& f) { f.grid->SetCellValue(0, 0, 80); },
         'U',
         0,
         {TableEditorEvent::CELL_CHANGED},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCellValue(0, 0), 50.0); }},
        {"U undoes the selection",
         [](GridFixture& f) {
             // The changed cell is not the cursor cell but lies inside the selection, so this
             // shows that U works on the whole selection when there is one, with one event for all
             // of it.
             f.grid->SetCellValue(1, 1, 80);
             f.grid->HighlightRectangularAreaOfCells(0, 0, 2, 2);
         },
         'U',
         0,
         {TableEditorEvent::CELLS_CHANGED},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCellValue(1, 1), 50.0); }},
        {"Ctrl+U keeps locked cells",
         [](GridFixture& f) {
             // Both cells differ from their filled value, but only the unlocked one may go back to
             // it. The owner gets one ALL_UNDONE, not an event per cell.
             f.grid->SetCellValue(1, 1, 80);
             f.grid->SetCellValue(2, 2, 90);
             f.grid->LockCell(2, 2);
         },
         'U',
         wxMOD_CONTROL,
         {TableEditorEvent::ALL_UNDONE},
         [](GridFixture& f) {
             EXPECT_EQ(f.grid->GetCellValue(1, 1), 50.0);
             EXPECT_EQ(f.grid->GetCellValue(2, 2), 90.0);
         }},
        {"keypad Right moves the load",
         nullptr,
         WXK_NUMPAD_RIGHT,
         0,
         {},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCurrentLoadColValue(), 10.0); }},
        {"Ctrl+keypad Right",
         nullptr,
         WXK_NUMPAD_RIGHT,
         wxMOD_CONTROL,
         {},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCurrentLoadColValue(), 100.0); }},
        {"keypad Up",
         nullptr,
         WXK_NUMPAD_UP,
         0,
         {},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCurrentLoadRowValue(), 1.0); }},
        {"Ctrl+keypad End",
         nullptr,
         WXK_NUMPAD_END,
         wxMOD_CONTROL,
         {},
         [](GridFixture& f) {
             // The keypad's End moves the load down and left at once. Ctrl makes the step ten
             // times as large on both axes: 1 becomes 10 for the row and 10 becomes 100 for the
             // column, both counted from 0.
             EXPECT_EQ(f.grid->GetCurrentLoadRowValue(), -10.0);
             EXPECT_EQ(f.grid->GetCurrentLoadColValue(), -100.0);
         }},
        {"Shift+5 does nothing",
         nullptr,
         '5',
         wxMOD_SHIFT,
         {},
         [](GridFixture& f) { EXPECT_EQ(f.grid->GetCellValue(0, 0), 50.0); }},
    };
    // Each case gets its own grid, so locks, selections and cursor moves do not carry over and the
    // order of the table has no meaning.
    for (const Case& c : cases)
    {
        GridFixture f(4, 4);
        f.fill(50.0);
        f.grid->SetLargeStepValue(5.0);
        // A nullptr in the table makes an empty std::function, and calling one throws.
        if (c.prepare)
            c.prepare(f);
        // Events raised by the preparation may still be pending. They have to be delivered before
        // the list is cleared, or they would be counted as the key's own.
        f.drain();
        f.parent->events.clear();
        f.key(c.key, c.modifiers);
        f.drain();
        EXPECT_EQ(f.parent->kinds(), c.kinds) << c.name;
        if (c.check)
        {
            SCOPED_TRACE(c.name);
            c.check(f);
        }
    }
}

TEST(GridKeys, EditModeSilencesBoundKeysButTheLoadKeysStillMove)
{
    GridFixture f(4, 4);
    f.fill(50.0);
    // The mode is asked of the parent, not kept in the grid. While it is on, E leaves the cell at
    // 50, but the keypad still moves the load to 10, and neither key posts an event.
    f.parent->editMode = true;
    f.key('E');
    f.key(WXK_NUMPAD_RIGHT);
    f.drain();
    EXPECT_EQ(f.grid->GetCellValue(0, 0), 50.0);
    EXPECT_TRUE(f.parent->events.empty());
    EXPECT_EQ(f.grid->GetCurrentLoadColValue(), 10.0);
}

TEST(GridKeys, TogglesAndRequests)
{
    GridFixture f(4, 4);
    // Functions run by number do not need a key bound to them. These three leave the work to the
    // owner and only post a request each, in the order they were called.
    f.grid->RunKeyFunction(30);
    f.grid->RunKeyFunction(31);
    f.grid->RunKeyFunction(32);
    f.drain();
    EXPECT_EQ(f.parent->kinds(),
              (std::vector<int>{TableEditorEvent::WRITE_REQUESTED, TableEditorEvent::BURN_REQUESTED,
                                TableEditorEvent::REFRESH_REQUESTED}));
    EXPECT_FALSE(f.grid->IsAutoFollowLoad());
    // Follow, help and trail are switches, so the state beforehand matters: follow is checked to
    // be off first, which makes the single call turn it on.
    f.grid->RunKeyFunction(33);
    EXPECT_TRUE(f.grid->IsAutoFollowLoad());
    f.grid->RunKeyFunction(34);
    EXPECT_TRUE(f.grid->IsHelpShown());

    // The trail is switched on explicitly so that the first call turns it off, which must also
    // leave no points behind, and the second turns it on again.
    f.grid->SetTrail(true, 10, 0, 1, *wxRED);
    f.grid->RunKeyFunction(35);
    EXPECT_FALSE(f.grid->IsTrailEnabled());
    EXPECT_TRUE(f.grid->GetLoadTrail().empty());
    f.grid->RunKeyFunction(35);
    EXPECT_TRUE(f.grid->IsTrailEnabled());
}

TEST(GridKeys, HelpPanelListsTheProfile)
{
    // The arguments are window height, number of lines, padding and line spacing. The text height
    // is limited to 5 at the low end and 9.5 at the high end. In between it is shared out: 222
    // less 22 leaves 200, and 200 / 20 / 1.6 = 6.25.
    EXPECT_DOUBLE_EQ(QUORTableEditor::getHelpTextHeight(1000, 3, 10, 1.6), 9.5);
    EXPECT_DOUBLE_EQ(QUORTableEditor::getHelpTextHeight(100, 50, 10, 1.6), 5.0);
    EXPECT_DOUBLE_EQ(QUORTableEditor::getHelpTextHeight(222, 20, 10, 1.6), 200.0 / 20 / 1.6);
    GridFixture f(4, 4);
    // 29 bound keys: the text shrinks to fit a low window and stops growing at 9.5 in a tall one.
    const struct
    {
        int window;
        int panel;
    } cases[] = {{400, 400}, {1000, int(29 * 1.6 * 9.5 + 22)}};
    // At 400 the text comes to 378 / 29 / 1.6, about 8.1, within the limits, so the panel fills
    // the window. At 1000 it stops at 9.5 and the panel at 462, the whole part of 462.8. The
    // second call must replace the panel of the first.
    for (const auto& c : cases)
    {
        f.grid->createHelpPanel(c.window);
        ASSERT_NE(f.grid->GetHelpPanel(), nullptr);
        EXPECT_EQ(f.grid->GetHelpPanel()->GetHeight(), c.panel) << c.window;
        EXPECT_GT(f.grid->GetHelpPanel()->GetWidth(), 40);
    }
}

// Every symbol of the grid's key profile names one of its actions (but the table change, which is the
// parent's), every action is in the profile, and each runs what its name says.
TEST(GridKeys, EveryProfileSymbolRunsTheActionItNames)
{
    const auto& actions = QUORTableEditor::KeyActions();
    // A set, because a symbol with more than one key stands in the profile several times.
    std::set<wxString> profile;
    for (const HotKeyBinding& b : QUORTableEditor::DefaultKeyProfile())
    {
        profile.insert(b.symbol);
        EXPECT_EQ(actions.count(b.symbol), wxString(b.symbol) == "QUOR_TABLE_EDITOR_CHANGE_TABLE" ? 0u : 1u)
            << b.symbol;
    }
    // The opposite direction of the loop above; together they make the two collections equal but
    // for the table change.
    for (const auto& a : actions)
        EXPECT_EQ(profile.count(a.first), 1u) << a.first << " is not in the profile";

    using Check = std::function<bool(GridFixture&)>;
    // The helpers return checks that run much later, so they capture their arguments by value.
    // Positions here are row first, as GetCursor gives them.
    const auto cursorAt = [](int row, int col) -> Check {
        return [row, col](GridFixture& f) { return f.grid->GetCursor() == wxPoint(row, col); };
    };
    const auto value = [](int row, int col, double v) -> Check {
        // Steps of 0.1 are not exact in binary, hence the small tolerance.
        return [row, col, v](GridFixture& f) { return std::fabs(f.grid->GetCellValue(row, col) - v) < 1e-9; };
    };
    const auto selected = [](int row, int col) -> Check {
        // Cell (1, 1) is where the cursor starts; requiring it too shows that the selection was
        // extended and not just moved to the neighbour.
        return [row, col](GridFixture& f) {
            return f.grid->IsCellHighlighted(1, 1) && f.grid->IsCellHighlighted(row, col);
        };
    };
    const auto sent = [](int kind) -> Check {
        // Compares the whole list, so a second event of the same kind fails as well.
        return [kind](GridFixture& f) { return f.parent->kinds() == std::vector<int>{kind}; };
    };
    struct Case
    {
        const char* symbol;
        std::function<void(GridFixture&)> prepare;
        Check done;
    };
    // 70 differs from the 50 in all other cells, so finding it in a neighbour can only come from
    // the copy.
    const auto copyFrom70 = [](GridFixture& f) { f.grid->SetCellValue(1, 1, 70); };
    // The cases begin at (1, 1) in a 4 x 4 grid, an inner cell with neighbours on all sides. From
    // the first cell, moves left and up would have nowhere to go and would prove nothing.
    const std::vector<Case> cases = {
        {"QUOR_TABLE_EDITOR_KEY_INC_SMALL", nullptr, value(1, 1, 50.1)},
        {"QUOR_TABLE_EDITOR_KEY_INC_LARGE", nullptr, value(1, 1, 55)},
        {"QUOR_TABLE_EDITOR_KEY_DEC_SMALL", nullptr, value(1, 1, 49.9)},
        {"QUOR_TABLE_EDITOR_KEY_DEC_LARGE", nullptr, value(1, 1, 45)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_LEFT", nullptr, cursorAt(1, 0)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_RIGHT", nullptr, cursorAt(1, 2)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_UP", nullptr, cursorAt(0, 1)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_DOWN", nullptr, cursorAt(2, 1)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_COPY_LEFT", copyFrom70, value(1, 0, 70)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_COPY_RIGHT", copyFrom70, value(1, 2, 70)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_COPY_UP", copyFrom70, value(0, 1, 70)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_COPY_DOWN", copyFrom70, value(2, 1, 70)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_HIGHLIGHT_LEFT", nullptr, selected(1, 0)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_HIGHLIGHT_RIGHT", nullptr, selected(1, 2)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_HIGHLIGHT_UP", nullptr, selected(0, 1)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_HIGHLIGHT_DOWN", nullptr, selected(2, 1)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_GRID_LEFTTOP_CORNER", nullptr, cursorAt(0, 0)},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_GRID_RIGHTBOTTOM_CORNER", nullptr, cursorAt(3, 3)},
        {"QUOR_TABLE_EDITOR_KEY_LOCK_CELLS", nullptr,
         [](GridFixture& f) { return f.grid->IsCellLocked(1, 1); }},
        {"QUOR_TABLE_EDITOR_KEY_LOCK_ALL_CELLS", nullptr,
         [](GridFixture& f) { return f.grid->IsCellLocked(0, 0) && f.grid->IsCellLocked(3, 3); }},
        {"QUOR_TABLE_EDITOR_KEY_UNLOCK_ALL_CELLS", [](GridFixture& f) { f.grid->LockAllCells(); },
         [](GridFixture& f) { return !f.grid->IsCellLocked(0, 0) && !f.grid->IsCellLocked(3, 3); }},
        {"QUOR_TABLE_EDITOR_KEY_INTERPOLATE_CELLS",
         [](GridFixture& f) {
             f.grid->SetCellValue(0, 0, 10);
             f.grid->SetCellValue(0, 2, 20);
             f.grid->SetCellValue(2, 0, 30);
             f.grid->SetCellValue(2, 2, 40);
         },
         value(1, 1, 25)},
        {"QUOR_TABLE_EDITOR_KEY_HIGHLIGHT_ALL_CELLS", nullptr,
         [](GridFixture& f) { return f.grid->IsCellHighlighted(0, 0) && f.grid->IsCellHighlighted(3, 3); }},
        {"QUOR_TABLE_EDITOR_KEY_UNDO_CELL_MODIFICATION",
         [](GridFixture& f) { f.grid->SetCellValue(1, 1, 80); }, value(1, 1, 50)},
        {"QUOR_TABLE_EDITOR_KEY_UNDO_ALL_CELLS_MODIFICATION",
         [](GridFixture& f) {
             // Nothing is locked here, so both cells have to return to 50, unlike the Ctrl+U case
             // with a lock.
             f.grid->SetCellValue(1, 1, 80);
             f.grid->SetCellValue(2, 2, 90);
         },
         [](GridFixture& f) { return f.grid->GetCellValue(1, 1) == 50 && f.grid->GetCellValue(2, 2) == 50; }},
        {"QUOR_TABLE_EDITOR_KEY_SELECT_LOAD",
         [](GridFixture& f) {
             // Row labels fall from 4000 to 1000 and column labels rise from 500 to 2000. The
             // load's row value 1000 and column value 2000 therefore both lie in the last bin,
             // cell (3, 3). With the two arguments exchanged it would be cell (2, 1).
             for (int i = 0; i < 4; ++i)
             {
                 f.grid->SetRowLabelValue(i, 4000 - 1000 * i);
                 f.grid->SetColLabelValue(i, 500 + 500 * i);
             }
             // The limits derive from the labels, so they are calculated after the labels are set
             // and before the load is placed.
             f.grid->CalculateGridValueLimits();
             f.grid->SetCurrentLoad(1000, 2000);
         },
         [](GridFixture& f) {
             return f.grid->GetLoadCell() == wxPoint(3, 3) && f.grid->GetCursor() == wxPoint(3, 3);
         }},
        {"QUOR_TABLE_EDITOR_WRITE_FW_CONFIG", nullptr, sent(TableEditorEvent::WRITE_REQUESTED)},
        {"QUOR_TABLE_EDITOR_BURN_FW_CONFIG", nullptr, sent(TableEditorEvent::BURN_REQUESTED)},
        {"QUOR_TABLE_EDITOR_REFRESH_FW_CONFIG", nullptr, sent(TableEditorEvent::REFRESH_REQUESTED)},
        {"QUOR_TABLE_EDITOR_KEY_AUTO_FOLLOW_LOAD", nullptr,
         [](GridFixture& f) { return f.grid->IsAutoFollowLoad(); }},
        {"QUOR_TABLE_EDITOR_KEY_DISPLAY_HELP", nullptr, [](GridFixture& f) { return f.grid->IsHelpShown(); }},
        {"QUOR_TABLE_EDITOR_KEY_SHOW_TRAIL",
         [](GridFixture& f) { f.grid->SetTrail(false, 10, 0, 1, *wxRED); },
         [](GridFixture& f) { return f.grid->IsTrailEnabled(); }},
    };
    // The value, multiply and divide keys open their dialogs (their own tests answer them).
    const std::set<wxString> dialogs = {"QUOR_TABLE_EDITOR_KEY_EDIT_VALUE",
                                        "QUOR_TABLE_EDITOR_KEY_MULTIPLY_CELLS",
                                        "QUOR_TABLE_EDITOR_KEY_DIVIDE_CELLS"};
    // An action added to the grid without a case here, or without an entry among the dialogs,
    // fails this count.
    EXPECT_EQ(cases.size() + dialogs.size(), actions.size()) << "every action has its case";
    for (const Case& c : cases)
    {
        GridFixture f(4, 4);
        f.fill(50.0);
        f.grid->SetLargeStepValue(5.0);
        // Moving the cursor and the preparation both may post events; the drain and clear below
        // drop them, so the checks for a sent event see only what the action posts.
        f.grid->MoveCursorToPosition(wxPoint(1, 1));
        if (c.prepare)
            c.prepare(f);
        f.drain();
        f.parent->events.clear();
        // The result tells only that the symbol has an action; the check after the drain proves
        // that it is the right one.
        EXPECT_TRUE(f.grid->RunKeyAction(c.symbol)) << c.symbol;
        f.drain();
        EXPECT_TRUE(c.done(f)) << c.symbol;
    }
    GridFixture f(2, 2);
    // The table change is in the profile but is not one of the grid's actions, and the second
    // symbol is in neither. Both return false, which lets a caller handle them itself.
    EXPECT_FALSE(f.grid->RunKeyAction("QUOR_TABLE_EDITOR_CHANGE_TABLE"));
    EXPECT_FALSE(f.grid->RunKeyAction("MG_HELP"));
}
