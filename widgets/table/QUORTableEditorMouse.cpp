// The grid's mouse: cursor and selection by clicks, dialogs by double clicks, and the context menus with
// the key functions under the titles and keys of the hot-key profile.
#include "common/EditorEvents.h"
#include "hotkeys/HotKeyManager.h"
#include "widgets/QuorControlBase.h"
#include "widgets/table/QUORTableEditor.h"

#include <wx/menu.h>
#include <wx/panel.h>

#include <memory>

// The second cast crosses from the panel to another base of the same object. The result is null if
// the parent is missing, is no wxPanel or lacks that base, so callers must test it.
SelectableWidgetBase* QUORTableEditor::GetSelectableWidgetBase()
{
    return dynamic_cast<SelectableWidgetBase*>(dynamic_cast<wxPanel*>(GetParent()));
}

// wxWidgets shows the text after the tab as the shortcut. The suffix follows the title directly;
// without a hot-key manager the suffix is all the label holds.
void QUORTableEditor::AppendPopupMenu(wxMenu& menu, int id, const wxString& symbol, const wxString& suffix)
{
    wxString title;
    wxString keys;
    if (m_hotKeyManager)
    {
        title = m_hotKeyManager->GetHotKeyTitleBySymbol(symbol);
        keys = m_hotKeyManager->GetHotKeyStringBySymbol(symbol);
    }
    menu.Append(id, title + suffix + "\t" + keys, wxString(), wxITEM_NORMAL);
}

// This method and SelectColLabel clear each other's index, so at most one is set. OnPopupMenu
// relies on that to choose the dialog.
void QUORTableEditor::SelectRowLabel(int row)
{
    m_selectedRowLabel = row;
    m_selectedColLabel = -1;
}

void QUORTableEditor::SelectColLabel(int col)
{
    m_selectedColLabel = col;
    m_selectedRowLabel = -1;
}

void QUORTableEditor::OnMouseLeftClick(wxMouseEvent& event)
{
    // Called before the tests so that wxWidgets still does its default handling on each early
    // return.
    event.Skip();
    if (m_editManager && m_editManager->IsEditMode())
        return;
    if (!HasFocus())
        SetFocus();
    const wxPoint p = event.GetPosition();
    int row = -1;
    int col = -1;
    if (HitTestLeftTopCorner(p))
        return;
    // The || stops at the first hit, so a row hit leaves col at -1, and the test of row below
    // tells which label was clicked. The cursor does not move.
    if (HitTestLabelRow(p, &row) || HitTestLabelCol(p, &col))
    {
        ResetHighlightOrigin();
        UnhighlightAllCells();
        if (row >= 0)
        {
            HighlightRow(row);
            for (int c = 0; c < m_numberCols; ++c)
                AddNewRefreshCell(row, c);
        }
        else
        {
            HighlightColumn(col);
            for (int r = 0; r < m_numberRows; ++r)
                AddNewRefreshCell(r, col);
        }
        RefreshPending();
        return;
    }
    if (!HitTestCell(p, &row, &col))
        return;
    // The old cursor cell must be queued before the cursor fields are overwritten.
    AddOldRefreshCell(m_cursorRow, m_cursorCol);
    UnhighlightAllCells();
    m_cursorRow = row;
    m_cursorCol = col;
    // A plain click sets the anchor; Ctrl+click selects the rectangle from it and leaves it in
    // place. After a click on row 2, column 3, Ctrl+click on row 5, column 6 selects 4 by 4 cells.
    // Without a valid anchor, the clicked cell becomes the anchor and nothing is selected.
    if (!event.ControlDown())
    {
        m_highlightOriginRow = row;
        m_highlightOriginCol = col;
    }
    else if (!InGrid(m_highlightOriginRow, m_highlightOriginCol))
    {
        m_highlightOriginRow = row;
        m_highlightOriginCol = col;
    }
    else
        HighlightRectangularAreaOfCells(m_highlightOriginRow, m_highlightOriginCol, row, col);
    EnsureCellVisible(m_cursorRow, m_cursorCol);
    AddNewRefreshCell(m_cursorRow, m_cursorCol);
    RefreshPending();
}

void QUORTableEditor::OnMouseLeftDoubleClick(wxMouseEvent& event)
{
    event.Skip();
    if (m_editManager && m_editManager->IsEditMode())
        return;
    ResetHighlightOrigin();
    const wxPoint p = event.GetPosition();
    int row = -1;
    int col = -1;
    if (HitTestCell(p, &row, &col))
    {
        AddOldRefreshCell(m_cursorRow, m_cursorCol);
        m_cursorRow = row;
        m_cursorCol = col;
        EnsureCellVisible(row, col);
        AddNewRefreshCell(row, col);
        RefreshPending();
        RequestValueForCursorCell("");
    }
    else if (HitTestLabelRow(p, &row))
    {
        // The dialog call passes only a command id, the 2011 of the label menu's Edit, so the row
        // has to be stored first.
        SelectRowLabel(row);
        UnhighlightAllCells();
        ShowRowHeaderDialog(2011);
    }
    else if (HitTestLabelCol(p, &col))
    {
        SelectColLabel(col);
        UnhighlightAllCells();
        ShowColHeaderDialog(2011);
    }
}

// The cursor moves to the clicked cell first because the menu commands carry no cell. An existing
// selection is left alone. The caller owns the returned menu.
wxMenu* QUORTableEditor::BuildCellMenu(int row, int col)
{
    AddOldRefreshCell(m_cursorRow, m_cursorCol);
    m_cursorRow = row;
    m_cursorCol = col;
    EnsureCellVisible(row, col);
    AddNewRefreshCell(row, col);
    RefreshPending();

    auto* menu = new wxMenu;
    AppendPopupMenu(*menu, 2014, "QUOR_TABLE_EDITOR_KEY_MULTIPLY_CELLS", " ");
    AppendPopupMenu(*menu, 2015, "QUOR_TABLE_EDITOR_KEY_DIVIDE_CELLS", " ");
    menu->AppendSeparator();
    const bool locked = IsCellLocked(row, col);
    if (!locked)
    {
        const wxString mask = GetValueFormatMask();
        const wxString large = wxString::Format(mask, m_largeStepValue);
        const wxString small = wxString::Format(mask, m_smallStepValue);
        AppendPopupMenu(*menu, 2001, "QUOR_TABLE_EDITOR_KEY_DEC_LARGE", large);
        AppendPopupMenu(*menu, 2003, "QUOR_TABLE_EDITOR_KEY_DEC_SMALL", small);
        AppendPopupMenu(*menu, 2002, "QUOR_TABLE_EDITOR_KEY_INC_SMALL", small);
        AppendPopupMenu(*menu, 2000, "QUOR_TABLE_EDITOR_KEY_INC_LARGE", large);
        menu->AppendSeparator();
    }
    // Both ids lead to LockUnlockCells. With a selection, 2004 is used whatever the state of the
    // clicked cell.
    const int lockId = AreCellsHighlighted() ? 2004 : (locked ? 2005 : 2004);
    AppendPopupMenu(*menu, lockId, "QUOR_TABLE_EDITOR_KEY_LOCK_CELLS", " ");
    AppendPopupMenu(*menu, 2008, "QUOR_TABLE_EDITOR_KEY_LOCK_ALL_CELLS", " ");
    AppendPopupMenu(*menu, 2009, "QUOR_TABLE_EDITOR_KEY_UNLOCK_ALL_CELLS", " ");
    menu->AppendSeparator();
    // The clicked cell decides whether the item appears, but the command runs UndoCellOrSelection,
    // which takes a selection first.
    if (!locked && WasCellModified(row, col))
        AppendPopupMenu(*menu, 2006, "QUOR_TABLE_EDITOR_KEY_UNDO_CELL_MODIFICATION", " ");
    AppendPopupMenu(*menu, 2007, "QUOR_TABLE_EDITOR_KEY_UNDO_ALL_CELLS_MODIFICATION", " ");
    menu->AppendSeparator();
    menu->Append(2010, "Accept All Changes");
    menu->AppendSeparator();
    menu->Append(2016, "Import");
    menu->Append(2017, "Remap");
    if (m_editManager)
        m_editManager->AppendPopupMenu(*menu);
    return menu;
}

wxMenu* QUORTableEditor::BuildLabelMenu(bool isRow, int index)
{
    if (isRow)
        SelectRowLabel(index);
    else
        SelectColLabel(index);
    auto* menu = new wxMenu;
    menu->Append(2011, "Edit");
    menu->Append(2012, "Move");
    menu->Append(2013, "Insert");
    // Insert is disabled at the high end of either axis: the top row, or the last column, index 11
    // of 12.
    if (isRow ? index == 0 : index == m_numberCols - 1)
        menu->Enable(2013, false);
    return menu;
}

void QUORTableEditor::OnMouseRightClick(wxMouseEvent& event)
{
    event.Skip();
    if (!HasFocus())
        SetFocus();
    ResetHighlightOrigin();
    const wxPoint p = event.GetPosition();
    int row = -1;
    int col = -1;
    // PopupMenu returns once the menu has closed, so the menu can be freed when this goes out of
    // scope. A click outside cells and labels builds none.
    std::unique_ptr<wxMenu> menu;
    if (HitTestCell(p, &row, &col))
        menu.reset(BuildCellMenu(row, col));
    else if (HitTestLabelRow(p, &row))
        menu.reset(BuildLabelMenu(true, row));
    else if (HitTestLabelCol(p, &col))
        menu.reset(BuildLabelMenu(false, col));
    if (menu)
        PopupMenu(menu.get(), p);
}

// The ids must match those in BuildCellMenu and BuildLabelMenu; an id without a case does nothing
// here.
void QUORTableEditor::OnPopupMenu(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case 2000:
        IncCellLarge();
        break;
    case 2001:
        DecCellLarge();
        break;
    case 2002:
        IncCellSmall();
        break;
    case 2003:
        DecCellSmall();
        break;
    case 2004:
    case 2005:
        LockUnlockCells();
        break;
    case 2006:
        UndoCellOrSelection();
        break;
    case 2007:
        UndoAllWithEvent();
        break;
    case 2008:
        UnhighlightAllCells();
        LockAllCells();
        FullRepaint();
        break;
    case 2009:
        UnhighlightAllCells();
        UnlockAllCells();
        FullRepaint();
        break;
    case 2010:
        AcceptAllModifiedCells();
        UnhighlightAllCells();
        FullRepaint();
        Send(TableEditorEvent::ALL_ACCEPTED, -1, -1, 0.0);
        break;
    case 2011:
    case 2012:
    case 2013:
        // The id carries the choice between Edit, Move and Insert. Both label indices are cleared
        // once the dialog call returns.
        if (m_selectedColLabel >= 0)
            ShowColHeaderDialog(event.GetId());
        else
            ShowRowHeaderDialog(event.GetId());
        m_selectedRowLabel = m_selectedColLabel = -1;
        break;
    case 2014:
        ShowMultiplyDialog();
        break;
    case 2015:
        ShowDivideDialog();
        break;
    case 2016:
        Send(TableEditorEvent::IMPORT_REQUESTED, -1, -1, 0.0);
        break;
    case 2017:
        Send(TableEditorEvent::REMAP_REQUESTED, -1, -1, 0.0);
        break;
    default:
        break;
    }
}
