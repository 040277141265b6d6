// Keyboard commands of the 3-D table view: cursor moves that follow the view's turn, highlight, copy,
// raise and lower, interpolation, the vertical range, turning, zoom and camera, help, axes, trail and the
// requests to the table controller, all reported as posted table-editor events.
#include "widgets/table3d/TableEditor3D.h"

#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/QuorMatrixHelper.h"
#include "hotkeys/HotKeyManager.h"

#include <wx/menu.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <map>

namespace {
// One key press turns or tilts the view by a degree, held in radians: 3.14159265 / 180 =
// 0.0174532925.
constexpr double AngleStep = 0.0174532925;
constexpr double Pi = 3.14159265;
// Shared by the zoom and the eye commands in RunCommand, which each set their own limits.
constexpr double EyeStep = 0.1;

TableEditor3D::TextPrompt& textPrompt()
{
    // One prompt serves all views. It is handed out by reference so that SetTextPrompt can replace
    // it, and while it is empty showDialogRangeY falls back to the wxWidgets dialog.
    static TableEditor3D::TextPrompt prompt;
    return prompt;
}
} // namespace

// Builds the list on the first call and returns the same vector afterwards. Each symbol must be
// spelled exactly as in RunCommand's map, because a symbol missing there makes RunCommand return
// false and the key does nothing.
const std::vector<HotKeyBinding>& TableEditor3D::DefaultKeyProfile()
{
    static const std::vector<HotKeyBinding> profile = [] {
        std::vector<HotKeyBinding> keys = gridEditingKeys("TABLE_EDITOR_3D_KEY_");
        // F, H, T and B appear twice: plain they turn the view, with Shift they move the eye, so
        // only the modifier tells the two apart. The write, burn and refresh requests have key
        // code 0, which is WXK_NONE, so they are listed by name without a key of their own.
        keys.insert(
            keys.end(),
            {
                {"TABLE_EDITOR_3D_KEY_HIGHLIGHT_ALL", "Select all cells", 'A', wxMOD_CONTROL},
                {"TABLE_EDITOR_3D_KEY_INTERPOLATE_HIGHLITED", "Interpolate", 'I', 0},
                {"TABLE_EDITOR_3D_KEY_ROTATE_LEFT", "Turn left", 'F', 0},
                {"TABLE_EDITOR_3D_KEY_ROTATE_RIGHT", "Turn right", 'H', 0},
                {"TABLE_EDITOR_3D_KEY_ROTATE_UP", "Tilt up", 'T', 0},
                {"TABLE_EDITOR_3D_KEY_ROTATE_DOWN", "Tilt down", 'B', 0},
                {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MIN", "Set the lowest value shown", 'N', 0},
                {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MAX", "Set the highest value shown", 'M', 0},
                {"TABLE_EDITOR_3D_KEY_SAVE_PARAMS", "Keep this view", 'S', wxMOD_CONTROL},
                {"TABLE_EDITOR_3D_KEY_DISPLAY_HELP", "Show key help", WXK_F1, 0},
                {"TABLE_EDITOR_3D_KEY_SHOW_HIDE_AXES", "Show or hide the axes", 'X', 0},
                {"TABLE_EDITOR_3D_KEY_SELECT_LOAD", "Go to the load cell", WXK_SPACE, 0},
                {"TABLE_EDITOR_3D_KEY_UNDO_ALL_CELLS_MODIFICATION", "Undo all changes", 'U', wxMOD_CONTROL},
                {"TABLE_EDITOR_3D_KEY_ZOOM_IN", "Zoom in", WXK_PAGEUP, 0},
                {"TABLE_EDITOR_3D_KEY_ZOOM_OUT", "Zoom out", WXK_PAGEDOWN, 0},
                {"TABLE_EDITOR_3D_WRITE_FW_CONFIG", "Send to the ECU", 0, 0},
                {"TABLE_EDITOR_3D_BURN_FW_CONFIG", "Burn", 0, 0},
                {"TABLE_EDITOR_3D_REFRESH_FW_CONFIG", "Read again from the ECU", 0, 0},
                {"TABLE_EDITOR_3D_MOVE_CAMERA_LEFT", "Move the eye left", 'F', wxMOD_SHIFT},
                {"TABLE_EDITOR_3D_MOVE_CAMERA_RIGHT", "Move the eye right", 'H', wxMOD_SHIFT},
                {"TABLE_EDITOR_3D_MOVE_CAMERA_UP", "Move the eye up", 'T', wxMOD_SHIFT},
                {"TABLE_EDITOR_3D_MOVE_CAMERA_DOWN", "Move the eye down", 'B', wxMOD_SHIFT},
                {"TABLE_EDITOR_3D_RESET_VIEW", "Reset eye and zoom", WXK_HOME, 0},
                {"TABLE_EDITOR_3D_AUTO_FOLLOW_LOAD", "Follow the load", 'O', 0},
                {"TABLE_EDITOR_3D_SHOW_TRAIL", "Show load trail", 'V', 0},
            });
        return keys;
    }();
    return profile;
}

void TableEditor3D::RegisterHotKeys()
{
    // Registers only while no bindings are known under this name, so a repeated call leaves an
    // existing profile as it is.
    if (wxHotKeyManager::DefaultBindings("TableEditor3D").empty())
        wxHotKeyManager::RegisterDefaultProfile("TableEditor3D", DefaultKeyProfile(), "3D table editor");
}

// Takes effect for all open views, as they share the one prompt. Passing an empty prompt brings
// back the standard text dialog.
void TableEditor3D::SetTextPrompt(TextPrompt prompt)
{
    textPrompt() = std::move(prompt);
}

bool TableEditor3D::inEditMode() const
{
    // Without an edit manager the view is never in the dashboard's edit mode.
    return m_editManager && m_editManager->IsEditMode();
}

void TableEditor3D::OnKeyDown(wxKeyEvent& event)
{
    if (inEditMode())
    {
        // In edit mode the keys belong to the dashboard; Skip lets the event travel on to other
        // handlers instead of ending here.
        event.Skip();
        return;
    }
    if (m_hotKeys)
        RunCommand(m_hotKeys->GetEvent(event, wxString()));
    // RunCommand itself does not repaint. Commands such as the axes or help switch only change a
    // member, so another caller of RunCommand has to ask for the repaint itself. False leaves the
    // background unerased.
    Refresh(false);
}

void TableEditor3D::OnMouseRightClick(wxMouseEvent& event)
{
    // This test also guards the use of m_editManager below, since inEditMode is false when there
    // is no manager.
    if (!inEditMode())
        return;
    wxMenu menu;
    m_editManager->AppendPopupMenu(menu);
    // PopupMenu returns only after the menu is closed, so the menu can live on the stack.
    PopupMenu(&menu, event.GetPosition());
}

// Looks the symbol up in a table of small functions and runs the match on this view. True means
// that the symbol was known, not that anything changed: a cursor move at the table's edge still
// returns true.
bool TableEditor3D::RunCommand(const wxString& symbol)
{
    using Command = std::function<void(TableEditor3D&)>;
    // For commands that change the turn, the zoom, the eye or the help panel. The map's functions
    // copy this lambda, because the static map outlives the call that built it and a reference
    // would dangle.
    auto rebuild = [](TableEditor3D& v) { v.m_rebuildBackground = true; };
    // Built once and shared by all views, so no entry may capture a view; each gets the view to
    // work on as its argument.
    static const std::map<wxString, Command> commands = {
        {"TABLE_EDITOR_3D_KEY_INC_SMALL", [](TableEditor3D& v) { v.increaseSelectedCells(v.m_smallStep); }},
        {"TABLE_EDITOR_3D_KEY_INC_LARGE", [](TableEditor3D& v) { v.increaseSelectedCells(v.m_largeStep); }},
        {"TABLE_EDITOR_3D_KEY_DEC_SMALL", [](TableEditor3D& v) { v.increaseSelectedCells(-v.m_smallStep); }},
        {"TABLE_EDITOR_3D_KEY_DEC_LARGE", [](TableEditor3D& v) { v.increaseSelectedCells(-v.m_largeStep); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_LEFT", [](TableEditor3D& v) { v.moveAndUnhighlight(MOVE_LEFT); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_RIGHT", [](TableEditor3D& v) { v.moveAndUnhighlight(MOVE_RIGHT); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_UP", [](TableEditor3D& v) { v.moveAndUnhighlight(MOVE_UP); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_DOWN", [](TableEditor3D& v) { v.moveAndUnhighlight(MOVE_DOWN); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_AND_COPY_LEFT", [](TableEditor3D& v) { v.moveAndCopy(MOVE_LEFT); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_AND_COPY_RIGHT", [](TableEditor3D& v) { v.moveAndCopy(MOVE_RIGHT); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_AND_COPY_UP", [](TableEditor3D& v) { v.moveAndCopy(MOVE_UP); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_AND_COPY_DOWN", [](TableEditor3D& v) { v.moveAndCopy(MOVE_DOWN); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_LEFT",
         [](TableEditor3D& v) { v.moveAndHighlightSelected(MOVE_LEFT); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_RIGHT",
         [](TableEditor3D& v) { v.moveAndHighlightSelected(MOVE_RIGHT); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_UP",
         [](TableEditor3D& v) { v.moveAndHighlightSelected(MOVE_UP); }},
        {"TABLE_EDITOR_3D_KEY_NAVIGATE_AND_HIGHLIGHT_DOWN",
         [](TableEditor3D& v) { v.moveAndHighlightSelected(MOVE_DOWN); }},
        {"TABLE_EDITOR_3D_KEY_HIGHLIGHT_ALL", [](TableEditor3D& v) { v.highlightAll(); }},
        {"TABLE_EDITOR_3D_KEY_INTERPOLATE_HIGHLITED", [](TableEditor3D& v) { v.interpolateHighlighted(); }},
        {"TABLE_EDITOR_3D_KEY_ROTATE_LEFT",
         [rebuild](TableEditor3D& v) {
             v.m_rotationY += AngleStep;
             // Keeps the turn between 0 and FullTurn. moveSelectedRelative depends on this: it
             // takes off one full turn at most and refuses a negative angle.
             if (v.m_rotationY > FullTurn)
                 v.m_rotationY -= FullTurn;
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_KEY_ROTATE_RIGHT",
         [rebuild](TableEditor3D& v) {
             v.m_rotationY -= AngleStep;
             // Turning right from 0 gives about -0.0175, which becomes FullTurn - 0.0175, the same
             // direction as a positive angle.
             if (v.m_rotationY < 0)
                 v.m_rotationY += FullTurn;
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_KEY_ROTATE_UP",
         [rebuild](TableEditor3D& v) {
             // The tilt is not wrapped as the turn is; cursor moves use m_rotationY alone.
             v.m_rotationX += AngleStep;
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_KEY_ROTATE_DOWN",
         [rebuild](TableEditor3D& v) {
             v.m_rotationX -= AngleStep;
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MIN", [](TableEditor3D& v) { v.showDialogRangeY(true); }},
        {"TABLE_EDITOR_3D_KEY_SET_Y_RANGE_MAX", [](TableEditor3D& v) { v.showDialogRangeY(false); }},
        {"TABLE_EDITOR_3D_KEY_SAVE_PARAMS", [](TableEditor3D& v) { v.saveParams(); }},
        {"TABLE_EDITOR_3D_KEY_DISPLAY_HELP",
         [rebuild](TableEditor3D& v) {
             v.m_helpShown = !v.m_helpShown;
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_KEY_SHOW_HIDE_AXES",
         [](TableEditor3D& v) { v.m_axes.visible = !v.m_axes.visible; }},
        {"TABLE_EDITOR_3D_KEY_SELECT_LOAD", [](TableEditor3D& v) { v.SelectLoad(); }},
        {"TABLE_EDITOR_3D_KEY_UNDO_ALL_CELLS_MODIFICATION",
         [](TableEditor3D& v) {
             Logger::logf(0, "TableEditor3D::OnKeyDown() - TABLE_EDITOR_3D_KEY_UNDO_ALL_CELLS_MODIFICATION");
             v.undoAllCells();
         }},
        {"TABLE_EDITOR_3D_KEY_ZOOM_IN",
         [rebuild](TableEditor3D& v) {
             // A smaller m_zoom means closer. From the reset value 1.0 about five presses reach
             // the limit of 0.5, and further presses leave it there.
             v.m_zoom = std::max(v.m_zoom - EyeStep, 0.5);
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_KEY_ZOOM_OUT",
         [rebuild](TableEditor3D& v) {
             v.m_zoom = std::min(v.m_zoom + EyeStep, 1.5);
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_WRITE_FW_CONFIG",
         [](TableEditor3D& v) { v.sendQUORTableEditorEvent(TableEditorEvent::WRITE_REQUESTED, 0, 0, 0); }},
        {"TABLE_EDITOR_3D_BURN_FW_CONFIG",
         [](TableEditor3D& v) { v.sendQUORTableEditorEvent(TableEditorEvent::BURN_REQUESTED, 0, 0, 0); }},
        {"TABLE_EDITOR_3D_REFRESH_FW_CONFIG",
         [](TableEditor3D& v) { v.sendQUORTableEditorEvent(TableEditorEvent::REFRESH_REQUESTED, 0, 0, 0); }},
        {"TABLE_EDITOR_3D_MOVE_CAMERA_LEFT",
         [rebuild](TableEditor3D& v) {
             // The eye can move 0.5 to either side, but 1.0 up and down.
             v.m_eyeX = std::max(v.m_eyeX - EyeStep, -0.5);
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_MOVE_CAMERA_RIGHT",
         [rebuild](TableEditor3D& v) {
             v.m_eyeX = std::min(v.m_eyeX + EyeStep, 0.5);
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_MOVE_CAMERA_UP",
         [rebuild](TableEditor3D& v) {
             v.m_eyeY = std::min(v.m_eyeY + EyeStep, 1.0);
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_MOVE_CAMERA_DOWN",
         [rebuild](TableEditor3D& v) {
             v.m_eyeY = std::max(v.m_eyeY - EyeStep, -1.0);
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_RESET_VIEW",
         [rebuild](TableEditor3D& v) {
             // Restores eye and zoom only; the turn and the tilt stay as the user left them.
             v.m_eyeX = v.m_eyeY = 0;
             v.m_eyeZ = 1.5;
             v.m_zoom = 1.0;
             rebuild(v);
         }},
        {"TABLE_EDITOR_3D_AUTO_FOLLOW_LOAD", [](TableEditor3D& v) { v.m_autoFollow = !v.m_autoFollow; }},
        {"TABLE_EDITOR_3D_SHOW_TRAIL",
         [](TableEditor3D& v) {
             Logger::logf(0, "TABLE_EDITOR_3D_SHOW_TRAIL");
             v.m_trail.enabled = !v.m_trail.enabled;
             // Cleared on both switches: turning the trail on starts it empty, and turning it off
             // must remove the old points because updateLoadMarker renders the trail whether or
             // not it is enabled.
             v.m_trail.clear();
         }},
    };
    auto found = commands.find(symbol);
    if (found == commands.end())
        return false;
    found->second(*this);
    return true;
}

// ---- cursor

bool TableEditor3D::moveSelected(CursorMove direction)
{
    // Mode 0 reads the arrow as seen on the screen, so it depends on the turn; mode 1 reads it as
    // a table direction. In any other mode the cursor stays put and the result is false, as at an
    // edge.
    if (m_cursorMovingMode == 0)
        return moveSelectedRelative(direction);
    if (m_cursorMovingMode == 1)
        return moveSelectedAbsolute(direction);
    return false;
}

// Moves one cell, with row 0 at the top, and returns false with the cursor unchanged at the edge.
// Callers rely on that result to decide whether to copy a value or post an event.
bool TableEditor3D::moveSelectedAbsolute(CursorMove direction)
{
    switch (direction)
    {
    case MOVE_UP:
        if (m_cursorRow <= 0)
            return false;
        --m_cursorRow;
        return true;
    case MOVE_DOWN:
        // The count is cast to int so that the comparison is signed. In an empty table 0 + 1 >= 0
        // holds and the move is refused.
        if (m_cursorRow + 1 >= int(m_rows))
            return false;
        ++m_cursorRow;
        return true;
    case MOVE_RIGHT:
        if (m_cursorCol + 1 >= int(m_cols))
            return false;
        ++m_cursorCol;
        return true;
    case MOVE_LEFT:
        if (m_cursorCol <= 0)
            return false;
        --m_cursorCol;
        return true;
    }
    return false;
}

// Adds the arrow's own angle to the view's turn and picks the table direction whose quarter turn
// contains the sum. With no turn, the entry 1.5708 gives MOVE_UP; after a quarter turn the same
// arrow sums to 3.1416 and gives MOVE_LEFT.
bool TableEditor3D::moveSelectedRelative(CursorMove direction)
{
    // Indexed by the CursorMove value, so the entries must stay in the order of that enum.
    const double turn[] = {Pi, 0.0, 1.570796325, 4.712388975};
    double a = m_rotationY + turn[direction];
    // The turn is at most FullTurn and the entry is less than one turn, so a single subtraction is
    // enough.
    if (a > FullTurn)
        a -= FullTurn;
    if (a < 0)
        return false;
    // The quarters are centred on the axes, with borders at odd multiples of 45 degrees. The one
    // for MOVE_RIGHT spans the zero angle, so it needs both ends of the scale.
    if (a < 0.7853981625 || a > 5.4977871375)
        return moveSelectedAbsolute(MOVE_RIGHT);
    if (a < 2.3561944875)
        return moveSelectedAbsolute(MOVE_UP);
    if (a < 3.9269908125)
        return moveSelectedAbsolute(MOVE_LEFT);
    return moveSelectedAbsolute(MOVE_DOWN);
}

// Here y is the row and x the column. A position outside the table, or the one the cursor already
// has, changes nothing and keeps the highlight. No event is posted, unlike a move by key.
void TableEditor3D::MoveCursorToPosition(wxPoint const& p)
{
    if (!inTable(p.y, p.x) || (p.y == m_cursorRow && p.x == m_cursorCol))
        return;
    m_cursorRow = p.y;
    m_cursorCol = p.x;
    // The highlighted area is defined by its origin and the cursor, so an origin kept after a jump
    // would make the next edit cover a different area.
    clearHighlight();
    Refresh(false);
}

// ---- highlight

void TableEditor3D::clearHighlight()
{
    // An origin of -1 lies outside the table, which tells moveAndHighlightSelected to start a new
    // area and the edit methods that there is none.
    m_originRow = m_originCol = -1;
    m_highlight.init(m_rows, m_cols, 0);
    m_anythingHighlighted = false;
}

void TableEditor3D::moveAndUnhighlight(CursorMove direction)
{
    // The highlight goes even when the cursor is at the edge and cannot move; the event is posted
    // only for a real move.
    clearHighlight();
    if (moveSelected(direction))
        sendQUORTableEditorEvent(TableEditorEvent::CURSOR_MOVED, m_cursorRow, m_cursorCol, 0);
}

void TableEditor3D::moveAndCopy(CursorMove direction)
{
    clearHighlight();
    // The source cell must be noted before the move, as moveSelected overwrites the cursor. At an
    // edge nothing is copied and no event goes out.
    const int row = m_cursorRow, col = m_cursorCol;
    if (!moveSelected(direction))
        return;
    SetCellValue(m_cursorRow, m_cursorCol, GetCellValue(row, col));
    sendQUORTableEditorEvent(TableEditorEvent::CELLS_COPIED, m_cursorRow, m_cursorCol,
                             GetCellValue(m_cursorRow, m_cursorCol));
}

void TableEditor3D::moveAndHighlightSelected(CursorMove direction)
{
    const int row = m_cursorRow, col = m_cursorCol;
    // The result is ignored on purpose of the highlight: at an edge the cursor stays, and the area
    // still covers at least its cell.
    moveSelected(direction);
    // Only the first step of a selection sets the origin, to the cell the cursor left. Later steps
    // keep it and stretch the area.
    if (!inTable(m_originRow, m_originCol))
    {
        m_originRow = row;
        m_originCol = col;
    }
    // Drawn afresh each time so that the area can shrink. With the origin in column 1, a cursor
    // going from column 3 back to 2 leaves two columns highlighted, not three.
    m_highlight.init(m_rows, m_cols, 0);
    highlightArea(m_originRow, m_originCol, m_cursorRow, m_cursorCol);
    m_anythingHighlighted = true;
}

void TableEditor3D::highlightArea(int row1, int col1, int row2, int col2)
{
    // The corners may come in any order and both are included. They must lie inside the table,
    // since negative indexes would wrap in the unsigned casts.
    for (int r = std::min(row1, row2); r <= std::max(row1, row2); ++r)
        for (int c = std::min(col1, col2); c <= std::max(col1, col2); ++c)
            m_highlight.set(unsigned(r), unsigned(c), 1);
}

void TableEditor3D::highlightAll()
{
    // Without cells the origin row below would become -1.
    if (m_rows == 0 || m_cols == 0)
        return;
    m_highlight.init(m_rows, m_cols, 1);
    m_anythingHighlighted = true;
    // Origin and cursor go to opposite corners because the edit methods work on the rectangle
    // between them, not on m_highlight. In a 16 by 16 table they are (15, 0) and (0, 15), which
    // covers all cells.
    m_originRow = int(m_rows) - 1;
    m_originCol = 0;
    m_cursorRow = 0;
    m_cursorCol = int(m_cols) - 1;
}

// ---- values

void TableEditor3D::increaseCellValue(int row, int col, double delta)
{
    // The cells' own limits, not the range narrowed for viewing: a narrowed range must never push a
    // cell that lies outside it onto the range's edge.
    const double value = std::max(std::min(GetCellValue(row, col) + delta, m_cellsMax), m_cellsMin);
    // The sum is already held to the limits: with limits of 0 and 255, 250 + 10 stores 255. No
    // event is posted here; increaseSelectedCells does that once for the whole edit.
    if (inTable(row, col))
        m_values.set(unsigned(row), unsigned(col), value);
}

// Changes the highlighted rectangle if there is one, otherwise the cursor's cell. Each cell is
// limited separately, so 250 and 254 raised by 5 under a limit of 255 both become 255, and
// lowering them again does not bring back their difference.
void TableEditor3D::increaseSelectedCells(double delta)
{
    if (m_anythingHighlighted && inTable(m_originRow, m_originCol))
    {
        for (int r = std::min(m_originRow, m_cursorRow); r <= std::max(m_originRow, m_cursorRow); ++r)
            for (int c = std::min(m_originCol, m_cursorCol); c <= std::max(m_originCol, m_cursorCol); ++c)
                increaseCellValue(r, c, delta);
        // One event stands for the whole area, so it carries no cell or value; the single-cell
        // event below names its cell and the value after limiting.
        sendQUORTableEditorEvent(TableEditorEvent::CELLS_CHANGED, 0, 0, 0);
        m_rebuildBackground = true;
        return;
    }
    if (!inTable(m_cursorRow, m_cursorCol))
        return;
    increaseCellValue(m_cursorRow, m_cursorCol, delta);
    sendQUORTableEditorEvent(TableEditorEvent::CELL_CHANGED, m_cursorRow, m_cursorCol,
                             GetCellValue(m_cursorRow, m_cursorCol));
}

// Puts the value from m_accepted back into each modified cell and leaves the others alone. The
// event is posted once at the end, even if no cell was modified.
void TableEditor3D::undoAllCells()
{
    // The controller takes back only the cells the view no longer holds modified, from the burnt copy;
    // a view that kept its edits would have it write them again instead.
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c)
            if (WasCellModified(int(r), int(c)))
                SetCellValue(int(r), int(c), m_accepted.get(r, c));
    sendQUORTableEditorEvent(TableEditorEvent::ALL_UNDONE, 0, 0, 0);
}

void TableEditor3D::interpolateHighlighted()
{
    if (!m_anythingHighlighted || !inTable(m_originRow, m_originCol))
        return;
    MatrixSelection selection;
    // The cursor may lie above or left of the origin, as after highlightAll, so the corners are
    // sorted first.
    selection.row1 = std::min(m_originRow, m_cursorRow);
    selection.col1 = std::min(m_originCol, m_cursorCol);
    selection.row2 = std::max(m_originRow, m_cursorRow);
    selection.col2 = std::max(m_originCol, m_cursorCol);
    QuorMatrixHelper::interpolate(&m_values, m_rowLabels, m_colLabels, selection);
    // The helper was given m_values itself, so the event tells the parent that several cells may
    // have changed.
    sendQUORTableEditorEvent(TableEditorEvent::CELLS_CHANGED, 0, 0, 0);
}

// ---- vertical range

void TableEditor3D::setMinRangeY(double v)
{
    // Written as a negated comparison so that a NaN is refused too; v >= m_rangeMax would be false
    // for it and let it through.
    if (!(v < m_rangeMax))
        return;
    // The view cannot reach below the cells' own limit: with cells from 0 to 255, an entry of -20
    // gives 0.
    m_rangeMin = std::max(v, m_cellsMin);
    setRangeY();
    m_rebuildBackground = true;
}

void TableEditor3D::setMaxRangeY(double v)
{
    if (!(v > m_rangeMin))
        return;
    // Mirrors the lower end: with cells up to 255, an entry of 300 gives 255.
    m_rangeMax = std::min(v, m_cellsMax);
    setRangeY();
    m_rebuildBackground = true;
}

// Asks for one end of the range, showing the current range in the caption, and passes a valid
// number to the matching setter, which may still refuse it.
void TableEditor3D::showDialogRangeY(bool minimum)
{
    const wxString caption =
        wxString::Format(minimum ? "Set y-axis min value( %f, %f )" : "Set y-axis max value( %f, %f )",
                         m_rangeMin, m_rangeMax);
    const wxString answer =
        textPrompt() ? textPrompt()(caption) : wxGetTextFromUser(wxString(), caption, wxString(), this);
    double value = 0.0;
    // ToCDouble wants the whole text to be a number, so surrounding blanks are stripped first. It
    // reads a decimal point in every locale: 12.5 is accepted, 12,5 is not. A cancelled dialog
    // gives an empty text, which also leaves the range alone.
    if (!answer.Strip(wxString::both).ToCDouble(&value))
        return;
    if (minimum)
        setMinRangeY(value);
    else
        setMaxRangeY(value);
}

// ---- events

void TableEditor3D::sendQUORTableEditorEvent(int kind, int row, int col, double value)
{
    // A view without a parent has nobody to tell, so the event is dropped.
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    TableEditorEvent event(kind, row, col, value);
    // AddPendingEvent queues a copy, so the local event may go out of scope and handlers run
    // later, not in the middle of the command. Going through GetEventHandler also reaches handlers
    // pushed onto the parent.
    parent->GetEventHandler()->AddPendingEvent(event);
}
