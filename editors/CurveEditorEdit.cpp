// Selecting cells and points, keyboard moves, increments, typing, interpolation and dragging.
#include "common/Math.h"
#include "data/symbols/Symbol.h"
#include "editors/CurveEditor.h"
#include "hotkeys/HotKeyManager.h"

#include <wx/panel.h>

#include <cstdlib>

namespace {
const wxColour SelectedFill(51, 153, 255);
}

// Puts a cell into the selection and paints it, with red text while its value is changed or not
// yet written. A position without a control returns before any state changes, so it enters neither
// m_selected nor m_changedRows.
void CurveEditor::select(const TextCtrlPos& cell, bool focus, bool keepRowUnmarked)
{
    wxTextCtrl* text = GetCell(cell);
    if (!text)
        return;
    if (!keepRowUnmarked)
        m_changedRows.insert(cell.row);
    m_selected.insert(cell);
    // The pair -1, -1 marks the whole text, so the next typed character replaces it.
    text->SetSelection(-1, -1);
    text->SetForegroundColour(isChangedOrNotWritten(cell) ? wxColour(255, 0, 0) : wxColour(0, 0, 0));
    text->SetBackgroundColour(SelectedFill);
    if (focus)
        text->SetFocus();
    text->Refresh();
}

// The position is taken by value, because a reference into m_selected would dangle after the
// erase. Unlike select(), this updates the sets before looking for the control, so a cell whose
// control is gone still leaves the selection.
void CurveEditor::deselect(TextCtrlPos cell, bool keepRowUnmarked)
{
    if (!keepRowUnmarked)
        m_changedRows.insert(cell.row);
    m_selected.erase(cell);
    wxTextCtrl* text = GetCell(cell);
    if (!text)
        return;
    text->SetInsertionPoint(0);
    text->SetForegroundColour(isChangedOrNotWritten(cell) ? wxColour(255, 0, 0) : wxColour(0, 0, 0));
    text->SetBackgroundColour(wxColour(255, 255, 255));
    text->Refresh();
}

void CurveEditor::deselectAll()
{
    // A copy is walked because deselect() erases from m_selected, which would invalidate the
    // loop's iterator.
    const std::set<TextCtrlPos> selected = m_selected;
    for (const TextCtrlPos& cell : selected)
        deselect(cell);
}

void CurveEditor::selectNext()
{
    select(m_nextPos, true);
}

// A plain move or click: the target becomes the single selected cell and also the anchor from
// which a later range is measured.
void CurveEditor::navigate()
{
    m_selectionStart = m_nextPos;
    deselectAll();
    selectNext();
}

// Selects a block of rows in the anchor's column, in either direction: with the anchor at row 5
// and the target at row 2, rows 2 to 5 are taken. The anchor stays put, so the next call can grow
// or shrink the block. Without an anchor just the target is selected.
void CurveEditor::selectRows()
{
    deselectAll();
    if (m_selectionStart == INVALID_TEXT_CTRL_POS)
    {
        select(m_nextPos, true);
        return;
    }
    const unsigned from = std::min(m_nextPos.row, m_selectionStart.row);
    const unsigned to = std::max(m_nextPos.row, m_selectionStart.row);
    for (unsigned row = from; row <= to && row < m_pointCount; ++row)
        select(TextCtrlPos{m_selectionStart.col, row}, false);
    if (wxTextCtrl* text = GetCell(m_nextPos))
        text->SetFocus();
}

// Carries the whole selection over to the other column: 1 - col turns 0 into 1 and 1 into 0.
// Walking a copy keeps the newly selected cells out of the loop.
void CurveEditor::selectNextCol()
{
    const std::set<TextCtrlPos> selected = m_selected;
    for (const TextCtrlPos& cell : selected)
    {
        deselect(cell);
        select(TextCtrlPos{1 - cell.col, cell.row}, false);
    }
    if (wxTextCtrl* text = GetCell(m_nextPos))
        text->SetFocus();
}

// Grows or shrinks the selection by one row. A target that is already selected means the cursor is
// turning back, so the cell it leaves is dropped: with rows 2 to 4 selected and the cursor at 4, a
// step up deselects 4 and keeps 2 and 3.
void CurveEditor::selectNextRow()
{
    if (isSelected(m_nextPos))
        deselect(m_curPos);
    select(m_nextPos, true);
}

void CurveEditor::selectAll()
{
    int col;
    // The first selected cell decides the column; with nothing selected it is x if that can be
    // edited, else y.
    if (!m_selected.empty())
        col = m_selected.begin()->col;
    else
        col = m_columnDescs[0].editable ? 0 : 1;
    for (unsigned row = 0; row < m_pointCount; ++row)
        select(TextCtrlPos{col, row}, false);
    // With no points, m_pointCount - 1 below would wrap round to the largest unsigned number.
    if (m_pointCount == 0)
        return;
    m_selectionStart = TextCtrlPos{col, 0};
    // m_nextPos is set as well, because doAction() copies it into m_curPos afterwards.
    m_curPos = m_nextPos = TextCtrlPos{col, m_pointCount - 1};
    if (wxTextCtrl* text = GetCell(m_curPos))
        text->SetFocus();
}

// Turns a key into m_action: 2 to 5 are left, right, up and down with Alt, 7 to 10 the same arrows
// with Shift, 11 interpolates and 12 selects all. Alt is tested first, so Alt+Shift+Left gives 2,
// not 7. On false, OnKeyDown() passes the key on to the text control.
bool CurveEditor::acceptAction(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    m_action = 0;
    if (event.AltDown())
    {
        if (key == WXK_LEFT)
            m_action = 2;
        else if (key == WXK_RIGHT)
            m_action = 3;
        else if (key == WXK_UP)
            m_action = 4;
        else if (key == WXK_DOWN)
            m_action = 5;
    }
    if (m_action == 0 && event.ShiftDown())
    {
        if (key == WXK_LEFT)
            m_action = 7;
        else if (key == WXK_RIGHT)
            m_action = 8;
        else if (key == WXK_UP)
            m_action = 9;
        else if (key == WXK_DOWN)
            m_action = 10;
    }
    if (m_action == 0 && (key == 'I' || key == 'i'))
        m_action = 11;
    if (m_action == 0 && event.ControlDown() && (key == 'A' || key == 'a'))
        m_action = 12;
    return m_action != 0;
}

// A Shift click in the anchor's column selects a range (6); any other click is a plain one (1). It
// compares against m_nextPos, so the caller must have set that to the clicked cell.
bool CurveEditor::acceptAction(const wxMouseEvent& event)
{
    m_action = (event.ShiftDown() && m_selectionStart != INVALID_TEXT_CTRL_POS &&
                m_selectionStart.col == m_nextPos.col)
                   ? 6
                   : 1;
    return true;
}

// Derives the target from the cursor and m_action. At an edge the target stays equal to the
// cursor, which canDoAction() reads as no move; actions 11 and 12 also leave it there.
void CurveEditor::setNextTextCtrlPos()
{
    m_nextPos = m_curPos;
    switch (m_action)
    {
    case 2:
    case 7:
        if (m_nextPos.col == 1)
            m_nextPos.col = 0;
        break;
    case 3:
    case 8:
        if (m_nextPos.col == 0)
            m_nextPos.col = 1;
        break;
    case 4:
    case 9:
        if (m_nextPos.row > 0)
            --m_nextPos.row;
        break;
    case 5:
    case 10:
        // The test for points comes first because m_pointCount - 1 is unsigned and would wrap at
        // zero.
        if (m_pointCount > 0 && m_nextPos.row < m_pointCount - 1)
            ++m_nextPos.row;
        break;
    default:
        break;
    }
}

// Meant for keys only: it recomputes m_nextPos from the cursor, which would overwrite a clicked
// cell, and it answers false for the mouse actions 1 and 6. A move to the x column is refused when
// that column is not editable.
bool CurveEditor::canDoAction()
{
    setNextTextCtrlPos();
    switch (m_action)
    {
    case 2:
    case 3:
    case 7:
    case 8:
        if (m_nextPos.col == m_curPos.col)
            return false;
        return m_nextPos.col == 1 || m_columnDescs[0].editable;
    case 4:
    case 5:
    case 9:
    case 10:
        return m_nextPos.row != m_curPos.row;
    case 11:
    case 12:
        return true;
    default:
        return false;
    }
}

void CurveEditor::doAction()
{
    // Raised before any SetFocus(), so that OnSetFocus() does not collapse the selection being
    // built to one cell.
    m_selectingByCode = true;
    switch (m_action)
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        navigate();
        break;
    case 6:
        selectRows();
        break;
    case 7:
    case 8:
        selectNextCol();
        break;
    case 9:
    case 10:
        selectNextRow();
        break;
    case 11:
        interpolate();
        break;
    case 12:
        selectAll();
        break;
    default:
        break;
    }
    // The cursor moves last, since selectNextRow() and interpolate() still need its old position.
    m_curPos = m_nextPos;
    updateGraphCtrl();
}

void CurveEditor::OnMouseLeftDown(wxMouseEvent& event)
{
    m_nextPos = cellOf(event.GetId());
    acceptAction(event);
    doAction();
    // Skipping lets the native control handle the click too, placing the caret and taking the
    // focus.
    event.Skip();
}

void CurveEditor::OnSetFocus(wxFocusEvent& event)
{
    // Focus that did not come from a selection made here, such as by the Tab key, selects that
    // cell alone and makes it cursor and anchor. The flag serves for one focus event and is then
    // cleared.
    if (!m_selectingByCode)
    {
        m_nextPos = cellOf(event.GetId());
        deselectAll();
        selectNext();
        m_curPos = m_selectionStart = m_nextPos;
        updateGraphCtrl();
    }
    m_selectingByCode = false;
    event.Skip();
}

void CurveEditor::OnKeyDown(wxKeyEvent& event)
{
    // Hot keys are tried before the built-in keys and return without Skip(), so their characters
    // do not land in the cell. Without a hot-key manager the name is empty and matches none of
    // them.
    const wxString hotKey = m_hotKeys ? m_hotKeys->GetEvent(event, wxString()) : wxString();
    if (hotKey == "CURVE_EDITOR_KEY_INC_SMALL")
        return update(cellOf(event.GetId()), true, true);
    if (hotKey == "CURVE_EDITOR_KEY_INC_LARGE")
        return update(cellOf(event.GetId()), true, false);
    if (hotKey == "CURVE_EDITOR_KEY_DEC_SMALL")
        return update(cellOf(event.GetId()), false, true);
    if (hotKey == "CURVE_EDITOR_KEY_DEC_LARGE")
        return update(cellOf(event.GetId()), false, false);
    if (!acceptAction(event))
    {
        event.Skip();
        return;
    }
    // A recognised key is consumed even when the move is impossible, for example Alt+Up in row 0.
    if (canDoAction())
        doAction();
}

void CurveEditor::OnKeyUp(wxKeyEvent& event)
{
    const wxString hotKey = m_hotKeys ? m_hotKeys->GetEvent(event, wxString()) : wxString();
    if (hotKey == "CURVE_EDITOR_KEY_INC_SMALL" || hotKey == "CURVE_EDITOR_KEY_INC_LARGE" ||
        hotKey == "CURVE_EDITOR_KEY_DEC_SMALL" || hotKey == "CURVE_EDITOR_KEY_DEC_LARGE")
    {
        // Releasing the key ends the run of steps and asks the update timer for one read-back
        // after the queued writes, instead of one per repeat.
        m_keysActive = false;
        m_readBackAfterWrite = true;
    }
    event.Skip();
}

// The step applies to the whole selection; the cell that received the key is not used.
void CurveEditor::update(const TextCtrlPos&, bool increase, bool small)
{
    m_keysActive = true;
    const std::set<TextCtrlPos> selected = m_selected;
    for (const TextCtrlPos& cell : selected)
        changeViewerValue(cell, increase, small);
    updateGraphCtrl();
}

void CurveEditor::changeViewerValue(const TextCtrlPos& cell, bool increase, bool small)
{
    const ColumnDesc& column = m_columnDescs[cell.col];
    const double step = small ? column.smallStep : column.largeStep;
    // The sum passes through fieldValue() before it is stored, so repeated steps start from a
    // value the field can take.
    setViewerValue(cell, fieldValue(cell.col, getViewerValue(cell) + (increase ? step : -step)));
    updateTextCtrl(cell);
    // The queue is a set of positions and the value is read when it is flushed, so several steps
    // between two timer ticks give one write with the latest value.
    addEcuUpdateRequest(cell);
}

// Mirrors the typing into the other selected cells as text only; values change on Enter.
// ChangeValue() sends no text event, so the copies do not call this handler again.
void CurveEditor::OnText(wxCommandEvent& event)
{
    const TextCtrlPos source = cellOf(event.GetId());
    wxTextCtrl* text = GetCell(source);
    if (!text)
        return;
    const wxString typed = text->GetValue();
    for (const TextCtrlPos& cell : m_selected)
        if (cell != source)
            if (wxTextCtrl* other = GetCell(cell))
                other->ChangeValue(typed);
}

void CurveEditor::OnTextEnter(wxCommandEvent&)
{
    const std::set<TextCtrlPos> selected = m_selected;
    for (const TextCtrlPos& cell : selected)
    {
        const bool typed = updateViewerFromTextCtrl(cell);
        // Done for unparsed cells as well, so that rejected text gives way to the stored value.
        updateTextCtrl(cell);
        if (typed)
            addEcuUpdateRequest(cell);
    }
    updateGraphCtrl();
}

bool CurveEditor::updateViewerFromTextCtrl(const TextCtrlPos& cell)
{
    wxTextCtrl* text = GetCell(cell);
    if (!text)
        return false;
    // The buffer may point into the string, so the string must outlive it.
    const wxString typed = text->GetValue();
    // Enter on a cell whose text is as shown changes nothing: the text may show the value to fewer
    // digits than it has.
    if (typed == cellText(cell))
        return false;
    const wxScopedCharBuffer chars = typed.utf8_str();
    char* end = nullptr;
    // strtod stops at the first character it cannot use, so "12q" is taken as 12.
    const double v = std::strtod(chars.data(), &end);
    // Without a leading number there is nothing the user asked for; the cell keeps its value (and
    // updateTextCtrl shows it again) rather than becoming 0.
    if (end == chars.data())
        return false;
    // The typed number goes to the field's step, not to the digits the column shows.
    const double w = fieldValue(cell.col, v);
    // The tolerance is relative above 1 and absolute below: 5e-6 for 5000, 1e-9 for 0.5. True is
    // returned even without a change, so the cell is still queued for writing.
    if (std::abs(w - getViewerValue(cell)) >= 1e-9 * std::max(1.0, std::abs(w)))
        setViewerValue(cell, w);
    return true;
}

// Puts the y values between anchor and cursor on a straight line, whichever column is selected.
// The end points and all x values stay: from (1000, 10) to (3000, 30), a point at x 2000 gets y
// 20. Neighbouring rows have nothing between them, so nothing changes.
void CurveEditor::interpolate()
{
    if (m_selectionStart == INVALID_TEXT_CTRL_POS || m_selectionStart == m_curPos)
        return;
    STDataMgrBase* st = getController();
    const unsigned lo = std::min(m_selectionStart.row, m_nextPos.row);
    const unsigned hi = std::max(m_selectionStart.row, m_nextPos.row);
    if (hi >= m_pointCount)
        return;
    const wxRealPoint a = m_points[lo];
    const wxRealPoint b = m_points[hi];
    for (unsigned r = lo + 1; r < hi; ++r)
    {
        const double y = Math::linearInterpolation2D(a.x, a.y, b.x, b.y, m_points[r].x);
        setViewerValue(TextCtrlPos{1, r}, fieldValue(1, y));
        updateTextCtrl(TextCtrlPos{1, r});
        if (st)
            st->setModelData(*columnSymbol(1), 0, r, m_points[r].y);
    }
    // Viewers are refreshed once after the loop, when all rows are in the model.
    if (st)
        st->updateRegisteredViewers();
}

wxTextValidator CurveEditor::getValidator() const
{
    wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    wxArrayString chars;
    for (const char* c :
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "q", "w", "e", "r", "Q", "W", "E", "R"})
        chars.Add(c);
    // The list lets "e" through, so an entry such as 1e3 can be typed and strtod reads it as 1000.
    validator.SetIncludes(chars);
    return validator;
}

// ---- graph callbacks ----

void CurveEditor::onPointSelected(int index)
{
    // Set before select() moves the focus, as in doAction(). The graph supplies a row only, so the
    // column remains the cursor's.
    m_selectingByCode = true;
    m_curPos.row = unsigned(index);
    m_selectionStart = m_curPos;
    deselectAll();
    select(m_curPos, true);
}

// Extends from the existing anchor to the given point, where onPointSelected() moves the anchor.
void CurveEditor::onPointsSelected(int index)
{
    m_selectingByCode = true;
    m_curPos.row = unsigned(index);
    m_nextPos = m_curPos;
    selectRows();
}

void CurveEditor::onPointDeselected(int index)
{
    deselect(TextCtrlPos{m_curPos.col, unsigned(index)});
}

void CurveEditor::onEmptyAreaSelected()
{
    // Without an anchor, interpolate() does nothing and the next range selection starts with a
    // single cell.
    m_selectionStart = INVALID_TEXT_CTRL_POS;
    for (unsigned i = 0; i < m_pointCount; ++i)
        onPointDeselected(int(i));
}

void CurveEditor::onPointMoved(const agg_graph_control::Point& point)
{
    if (point.index < 0 || unsigned(point.index) >= m_pointCount)
        return;
    const unsigned row = unsigned(point.index);
    // The graph snaps to multiples of the step; the field's own values may lie between them (a translate
    // off those multiples), so the point takes the field's nearest and the graph follows it.
    if (m_columnDescs[0].editable)
    {
        setViewerValue(TextCtrlPos{0, row}, fieldValue(0, point.x));
        updateTextCtrl(TextCtrlPos{0, row});
        addEcuUpdateRequest(TextCtrlPos{0, row});
    }
    setViewerValue(TextCtrlPos{1, row}, fieldValue(1, point.y));
    updateTextCtrl(TextCtrlPos{1, row});
    addEcuUpdateRequest(TextCtrlPos{1, row});
    // Also puts x back to the stored value when the x column is fixed and the drag moved the point
    // sideways.
    if (m_graph)
        m_graph->setPoint(row, m_points[row]);
}

void CurveEditor::onPointDropped()
{
    // Read back once per drag, by the update timer after it has flushed the queued cells.
    m_readBackAfterWrite = true;
}
