// The grid's keyboard: the keypad keys that move the load point by hand, the key functions found through
// the hot-key profile, typed digits that open the value dialog, the built-in keys and the help panel.
#include "common/EditorEvents.h"
#include "drawing/wxAgg.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/KeyBind.h"
#include "widgets/table/QUORTableEditor.h"

#include <wx/dc.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>

// A negative code arrives as a huge unsigned number, so one comparison refuses both ends.
// Duplicates are not looked for: if two functions share a key, GetFunctionByKey returns the lower
// code.
bool QUORTableEditor::SetKey(unsigned function, int keyCode, int modifiers)
{
    if (function >= unsigned(FunctionCount))
        return false;
    m_keyBindings[function] = KeyBinding{keyCode, modifiers};
    return true;
}

int QUORTableEditor::GetKeycode(unsigned function) const
{
    return function < unsigned(FunctionCount) ? m_keyBindings[function].keyCode : 0;
}

int QUORTableEditor::GetKeyModifiers(unsigned function) const
{
    return function < unsigned(FunctionCount) ? m_keyBindings[function].modifiers : 0;
}

// Letter case is folded, so a binding stored as 'a' (97) matches an event that reports 'A' (65).
// The range test must come first, because std::isprint is undefined for codes beyond unsigned
// char.
bool QUORTableEditor::IsKeycodesEqual(int a, int b)
{
    auto fold = [](int c) { return (c >= 0 && c < 128 && std::isprint(c)) ? std::tolower(c) : c; };
    return fold(a) == fold(b);
}

bool QUORTableEditor::IsKeyModifiersEqual(int a, int b)
{
    const int mask = wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT;
    return (a & mask) == (b & mask);
}

// Scans in code order and returns the first match, or -1 if the key is unbound. It searches
// m_keyBindings, not the hot-key profile that OnKeyDown asks.
int QUORTableEditor::GetFunctionByKey(int keyCode, int modifiers)
{
    for (int code = 0; code < FunctionCount; ++code)
        if (IsKeycodesEqual(m_keyBindings[code].keyCode, keyCode) &&
            IsKeyModifiersEqual(m_keyBindings[code].modifiers, modifiers))
            return code;
    return -1;
}

wxString QUORTableEditor::GetKeyTextualForFunction(int function) const
{
    if (function < 0 || function >= FunctionCount)
        return wxString();
    // The grid's own keys ignore Meta, so their text leaves it out.
    return wxKeyBind::Text(m_keyBindings[function].modifiers &
                               (wxKeyBind::ALT | wxKeyBind::CTRL | wxKeyBind::SHIFT),
                           m_keyBindings[function].keyCode);
}

// The stages run in order, and an early one does not always end the work: a keypad key first moves
// the load point and is then still offered to the hot-key profile. Skip() is called just where the
// key is to travel on to other handlers.
void QUORTableEditor::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Steps are in axis units, not cells: 1 for rows and 10 for columns, or 10 and 100 with Ctrl
    // held.
    const double step1 = event.ControlDown() ? 10 : 1;
    const double step2 = 10 * step1;
    double rowValue = m_currentLoadRowValue;
    double colValue = m_currentLoadColValue;
    bool loadKey = true;
    switch (key)
    {
    // Diagonal keys change both axes. Up adds to the row value because larger row values lie
    // nearer the top of the grid.
    case WXK_NUMPAD_HOME:
        rowValue += step1;
        colValue -= step2;
        break;
    case WXK_NUMPAD_LEFT:
        colValue -= step2;
        break;
    case WXK_NUMPAD_UP:
        rowValue += step1;
        break;
    case WXK_NUMPAD_RIGHT:
        colValue += step2;
        break;
    case WXK_NUMPAD_DOWN:
        rowValue -= step1;
        break;
    case WXK_NUMPAD_PAGEUP:
        rowValue += step1;
        colValue += step2;
        break;
    case WXK_NUMPAD_PAGEDOWN:
        rowValue -= step1;
        colValue += step2;
        break;
    case WXK_NUMPAD_END:
        rowValue -= step1;
        colValue -= step2;
        break;
    default:
        loadKey = false;
        break;
    }
    // This stands before the edit-mode test, so the load point moves in edit mode too. Escape
    // needs both parent levels to exist.
    if (loadKey)
        SetCurrentLoad(rowValue, colValue);
    else if (key == WXK_ESCAPE && GetParent() && GetParent()->GetParent())
        GetParent()->GetParent()->SetFocus();

    if (m_editManager && m_editManager->IsEditMode())
    {
        event.Skip();
        return;
    }
    const wxString symbol = m_hotKeyManager ? m_hotKeyManager->GetEvent(event, "") : wxString();
    // A symbol without an entry in KeyActions() makes RunKeyAction return false, and the key falls
    // through to the tests below.
    if (!symbol.empty() && RunKeyAction(symbol))
    {
        // What the key changed is painted now: the window system's next frame for the grid can be more
        // than a frame away while the gauges beside it paint theirs on the same thread.
        Update();
        return;
    }
    // Only unmodified digits count as typed input. Other modified keys end here without Skip(), so
    // wxWidgets sends no character event for them.
    if (event.ControlDown() || event.AltDown() || event.ShiftDown())
        return;
    wxString typed;
    // Keypad digits have codes of their own: WXK_NUMPAD7 - WXK_NUMPAD0 = 7 gives "7". A minus sign
    // matches nothing, leaves typed empty and is passed on.
    if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9)
        typed = wxString::Format("%d", key - WXK_NUMPAD0);
    else if (key == WXK_NUMPAD_DECIMAL)
        typed = ".";
    else if ((key >= '0' && key <= '9') || key == '.')
        typed = wxString::Format("%c", key);
    if (typed.empty())
    {
        event.Skip();
        return;
    }
    RequestValueForCursorCell(typed);
}

// The map is built at the first call and then shared by all editors. Its lambdas capture nothing
// and get the editor as an argument, so no entry is tied to one grid.
const std::unordered_map<wxString, QUORTableEditor::KeyAction, wxStringHash, wxStringEqual>&
QUORTableEditor::KeyActions()
{
    // One line a hot-key symbol of the profile: what its key does. Changing the table is the parent's
    // (QUOR_TABLE_EDITOR_CHANGE_TABLE is not the grid's own).
    using T = QUORTableEditor&;
    static const std::unordered_map<wxString, KeyAction, wxStringHash, wxStringEqual> actions = {
        {"QUOR_TABLE_EDITOR_KEY_INC_SMALL", [](T t) { t.ChangeSelectedCells(t.m_smallStepValue, false); }},
        {"QUOR_TABLE_EDITOR_KEY_INC_LARGE", [](T t) { t.ChangeSelectedCells(t.m_largeStepValue, false); }},
        {"QUOR_TABLE_EDITOR_KEY_DEC_SMALL", [](T t) { t.ChangeSelectedCells(-t.m_smallStepValue, false); }},
        {"QUOR_TABLE_EDITOR_KEY_DEC_LARGE", [](T t) { t.ChangeSelectedCells(-t.m_largeStepValue, false); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_LEFT", [](T t) { t.MoveCursor(MOVE_LEFT, MOVE_ONLY); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_RIGHT", [](T t) { t.MoveCursor(MOVE_RIGHT, MOVE_ONLY); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_UP", [](T t) { t.MoveCursor(MOVE_UP, MOVE_ONLY); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_DOWN", [](T t) { t.MoveCursor(MOVE_DOWN, MOVE_ONLY); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_COPY_LEFT", [](T t) { t.MoveCursor(MOVE_LEFT, MOVE_AND_COPY); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_COPY_RIGHT",
         [](T t) { t.MoveCursor(MOVE_RIGHT, MOVE_AND_COPY); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_COPY_UP", [](T t) { t.MoveCursor(MOVE_UP, MOVE_AND_COPY); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_COPY_DOWN", [](T t) { t.MoveCursor(MOVE_DOWN, MOVE_AND_COPY); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_HIGHLIGHT_LEFT",
         [](T t) { t.MoveCursor(MOVE_LEFT, MOVE_AND_SELECT); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_HIGHLIGHT_RIGHT",
         [](T t) { t.MoveCursor(MOVE_RIGHT, MOVE_AND_SELECT); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_HIGHLIGHT_UP",
         [](T t) { t.MoveCursor(MOVE_UP, MOVE_AND_SELECT); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_AND_HIGHLIGHT_DOWN",
         [](T t) { t.MoveCursor(MOVE_DOWN, MOVE_AND_SELECT); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_GRID_LEFTTOP_CORNER", [](T t) { t.MoveCursorToCorner(true); }},
        {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_GRID_RIGHTBOTTOM_CORNER", [](T t) { t.MoveCursorToCorner(false); }},
        {"QUOR_TABLE_EDITOR_KEY_LOCK_CELLS", [](T t) { t.LockUnlockCells(); }},
        {"QUOR_TABLE_EDITOR_KEY_LOCK_ALL_CELLS",
         [](T t) {
             t.UnhighlightAllCells();
             t.LockAllCells();
             t.FullRepaint();
         }},
        {"QUOR_TABLE_EDITOR_KEY_UNLOCK_ALL_CELLS",
         [](T t) {
             t.UnhighlightAllCells();
             t.UnlockAllCells();
             t.FullRepaint();
         }},
        {"QUOR_TABLE_EDITOR_KEY_INTERPOLATE_CELLS", [](T t) { t.InterpolateByKey(); }},
        {"QUOR_TABLE_EDITOR_KEY_EDIT_VALUE", [](T t) { t.RequestValueForCursorCell(""); }},
        {"QUOR_TABLE_EDITOR_KEY_HIGHLIGHT_ALL_CELLS",
         [](T t) {
             // The toggle looks at the full state alone: with 5 of 100 cells highlighted, the key
             // highlights the rest and a second press clears them all.
             t.ResetHighlightOrigin();
             if (t.AreAllCellsHighlighted())
                 t.UnhighlightAllCells();
             else
                 t.HighlightAllCells();
             t.FullRepaint();
         }},
        {"QUOR_TABLE_EDITOR_KEY_UNDO_CELL_MODIFICATION", [](T t) { t.UndoCellOrSelection(); }},
        {"QUOR_TABLE_EDITOR_KEY_UNDO_ALL_CELLS_MODIFICATION", [](T t) { t.UndoAllWithEvent(); }},
        {"QUOR_TABLE_EDITOR_KEY_MULTIPLY_CELLS", [](T t) { t.ShowMultiplyDialog(); }},
        {"QUOR_TABLE_EDITOR_KEY_DIVIDE_CELLS", [](T t) { t.ShowDivideDialog(); }},
        {"QUOR_TABLE_EDITOR_KEY_SELECT_LOAD", [](T t) { t.SelectLoad(); }},
        {"QUOR_TABLE_EDITOR_WRITE_FW_CONFIG",
         [](T t) { t.Send(TableEditorEvent::WRITE_REQUESTED, -1, -1, 0.0); }},
        {"QUOR_TABLE_EDITOR_BURN_FW_CONFIG",
         [](T t) { t.Send(TableEditorEvent::BURN_REQUESTED, -1, -1, 0.0); }},
        {"QUOR_TABLE_EDITOR_REFRESH_FW_CONFIG",
         [](T t) {
             wxLogMessage("QUOR_TABLE_EDITOR_REFRESH_FW_CONFIG");
             t.Send(TableEditorEvent::REFRESH_REQUESTED, -1, -1, 0.0);
         }},
        {"QUOR_TABLE_EDITOR_KEY_AUTO_FOLLOW_LOAD", [](T t) { t.m_autoFollowLoad = !t.m_autoFollowLoad; }},
        {"QUOR_TABLE_EDITOR_KEY_DISPLAY_HELP",
         [](T t) {
             t.m_showHelp = !t.m_showHelp;
             t.FullRepaint();
         }},
        {"QUOR_TABLE_EDITOR_KEY_SHOW_TRAIL",
         [](T t) {
             // Both branches test the state before the key press; the flag is flipped after them.
             if (t.m_trailEnabled)
             {
                 t.m_loadTrail.clear();
                 // Once the points are cleared, nothing records where the old line ran, so this
                 // flag tells the next paint to remove it.
                 t.m_eraseTrailPending = true;
             }
             else if (t.m_showHelp)
                 t.m_redrawAll = true; // the help panel moves from the grid's picture over the trail
             t.m_trailEnabled = !t.m_trailEnabled;
             t.RefreshPending();
         }},
    };
    return actions;
}

bool QUORTableEditor::RunKeyAction(const wxString& symbol)
{
    const auto& actions = KeyActions();
    const auto action = actions.find(symbol);
    if (action == actions.end())
        return false;
    action->second(*this);
    return true;
}

// Runs a function by its code, without a key press. The code is an index into DefaultKeyProfile(),
// so the entries there must stand in the order of the function codes and number at least
// FunctionCount.
void QUORTableEditor::RunKeyFunction(int code)
{
    if (code >= 0 && code < FunctionCount)
        RunKeyAction(DefaultKeyProfile()[static_cast<size_t>(code)].symbol);
}

void QUORTableEditor::MoveCursorToCorner(bool topLeft)
{
    // Frozen so that clearing the selection and scrolling show as one change. The old cursor cell
    // has to be queued before the cursor moves. With 16 rows and 12 columns the far corner is (15,
    // 11).
    Freeze();
    AddOldRefreshCell(m_cursorRow, m_cursorCol);
    UnhighlightAllCells();
    m_cursorRow = topLeft ? 0 : m_numberRows - 1;
    m_cursorCol = topLeft ? 0 : m_numberCols - 1;
    EnsureCellVisible(m_cursorRow, m_cursorCol);
    AddNewRefreshCell(m_cursorRow, m_cursorCol);
    Thaw();
    RefreshPending();
}

// A selection is interpolated as a whole. Without one, the cursor cell must be unlocked and have
// neighbours on all four sides: with 16 rows, that means rows 1 to 14. Otherwise the bell rings.
void QUORTableEditor::InterpolateByKey()
{
    if (AreCellsHighlighted())
        InterpolateSelection();
    else if (m_cursorRow >= 1 && m_cursorRow <= m_numberRows - 2 && m_cursorCol >= 1 &&
             m_cursorCol <= m_numberCols - 2 && !IsCellLocked(m_cursorRow, m_cursorCol))
    {
        const double before = GetCellValue(m_cursorRow, m_cursorCol);
        InterpolateCell(m_cursorRow, m_cursorCol);
        // The owner copies only what it is told about; a silent change would be lost at its next reload.
        if (CellChangedFrom(m_cursorRow, m_cursorCol, before))
            Send(TableEditorEvent::CELL_CHANGED, m_cursorRow, m_cursorCol,
                 GetCellValue(m_cursorRow, m_cursorCol));
    }
    else
        wxBell();
    UnhighlightAllCells();
    RefreshPending();
}

// A selection takes precedence over the cursor cell. With no selection and an unmodified cell or
// an invalid cursor, no event is sent.
void QUORTableEditor::UndoCellOrSelection()
{
    if (AreCellsHighlighted())
    {
        // The undo works on the highlighted cells, so it must run before the selection is cleared.
        UndoHighlightedCellsModification();
        UnhighlightAllCells();
        Send(TableEditorEvent::CELLS_CHANGED, -1, -1, 0.0);
        RefreshPending();
    }
    else if (isCursorPositionValid() && WasCellModified(m_cursorRow, m_cursorCol))
    {
        UndoCellModification(m_cursorRow, m_cursorCol);
        AddNewRefreshCell(m_cursorRow, m_cursorCol);
        Send(TableEditorEvent::CELL_CHANGED, m_cursorRow, m_cursorCol,
             GetCellValue(m_cursorRow, m_cursorCol));
        RefreshPending();
    }
}

void QUORTableEditor::UndoAllWithEvent()
{
    UnhighlightAllCells();
    UndoAllCellsModification();
    FullRepaint();
    Send(TableEditorEvent::ALL_UNDONE, -1, -1, 0.0);
}

// Shares the free height among the lines and clamps the result. For height 400, margin 10 and
// factor 1.6, 40 lines give 378 / 40 / 1.6 = 5.9, while 20 lines give 11.8, cut to 9.5. Zero lines
// return before the division.
double QUORTableEditor::getHelpTextHeight(int height, unsigned count, double margin, double lineFactor)
{
    if (count == 0)
        return 9.5;
    const double h = (height - 2 * margin - 2) / count / lineFactor;
    // Because of the floor of 5, a long list can outgrow the window: 60 lines make a panel 60 * 8
    // + 22 = 502 high.
    return std::max(5.0, std::min(h, 9.5));
}

void QUORTableEditor::createHelpPanel(int height)
{
    HotKeyDescArray list;
    if (m_hotKeyManager)
        m_hotKeyManager->GetHotKeyList(list, nullptr);
    const unsigned rows = unsigned(list.GetCount());
    const double h = getHelpTextHeight(height, rows, 10, 1.6);
    const double pitch = 1.6 * h;
    double w1 = 0;
    double w2 = 0;
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        w1 = std::max(w1, wxAgg::getTextWidth(list[i].m_title, h));
        w2 = std::max(w2, wxAgg::getTextWidth(list[i].m_keystring, h));
    }
    // The 40 is made of 10 left of the titles, 10 between the columns and 20 right of the keys.
    const double width = w1 + 20 + 20 + w2;
    const double panelHeight = rows * pitch + 20 + 2;
    wxAgg canvas{unsigned(width), unsigned(panelHeight)};
    // A transparent start keeps the grid visible outside the rounded corners. The brush's alpha of
    // 200 out of 255 lets it show through the panel too.
    canvas.clear(wxColour(0, 0, 0, 0));
    canvas.setPen(wxColour(0, 0, 0, 255));
    canvas.setBrush(wxColour(255, 255, 255, 200));
    canvas.drawFilledRoundedRectangle(1, 1, int(width) - 4, int(panelHeight) - 4, 10, 2);
    canvas.setPen(wxColour(0, 0, 0, 255));
    for (unsigned i = 0; i < rows; ++i)
    {
        const double y = (i + 1) * pitch + 10;
        canvas.drawText(list[i].m_title, 10, y, 0, h, 1);
        canvas.drawText(list[i].m_keystring, w1 + 20, y, 0, h, 1);
    }
    m_helpPanel.reset(canvas.renderToBitmap());
}

// The panel is built at first use or when marked stale, for the client height of that moment. If
// it is larger than the window, the centred origin is negative and both ends are cropped.
void QUORTableEditor::drawHelpPanel(wxDC& dc)
{
    const wxSize client = GetClientSize();
    if (!m_helpPanel || m_helpPanelStale)
        createHelpPanel(client.y);
    if (!m_helpPanel || !m_helpPanel->IsOk())
        return;
    dc.DrawBitmap(*m_helpPanel, (client.x - m_helpPanel->GetWidth()) / 2,
                  (client.y - m_helpPanel->GetHeight()) / 2, true);
}
