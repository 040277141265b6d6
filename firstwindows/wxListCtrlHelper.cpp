/*
 * Reads single cells of a list control and sorts its rows by rebuilding them. A sort collects each
 * row's texts and item data in a map keyed by column, orders the maps with a comparison function
 * picked by column, direction and kind, then empties the control and inserts the rows again.
 * Nothing is kept between calls.
 */
#include "firstwindows/wxListCtrlHelper.h"

#include "common/Logger.h"
#include "common/SortFunctions.h"

#include <wx/listctrl.h>

namespace {
// Where a row keeps its item data among its cells; no column has a negative index.
constexpr int kItemDataKey = -1;

using Comparator = int (*)(wxVariantIntHash**, wxVariantIntHash**);

// The comparison function is handed two rows and nothing else, so column, direction and kind must
// be settled by which function is picked. A type that is neither number nor firmware version gets
// the plain comparison.
Comparator comparatorFor(int column, bool ascending, int type)
{
// The column must be a literal because it is pasted into the name: QUOR_PICK(1) for ascending
// numbers gives compare_func_item_1_asc_num. The expansion ends in a return, so no case runs into
// the next.
#define QUOR_PICK(N)                                                                                         \
    if (type == wxListCtrlHelper::CT_FIRMWARE_VERSION)                                                       \
        return ascending ? SortFunctions::compare_func_item_##N##_asc_fwv                                    \
                         : SortFunctions::compare_func_item_##N##_desc_fwv;                                  \
    if (type == wxListCtrlHelper::CT_NUMBER)                                                                 \
        return ascending ? SortFunctions::compare_func_item_##N##_asc_num                                    \
                         : SortFunctions::compare_func_item_##N##_desc_num;                                  \
    return ascending ? SortFunctions::compare_func_item_##N##_asc                                            \
                     : SortFunctions::compare_func_item_##N##_desc;
    switch (column)
    {
    case 0:
        QUOR_PICK(0)
    case 1:
        QUOR_PICK(1)
    case 2:
        QUOR_PICK(2)
    default:
        return nullptr;
    }
#undef QUOR_PICK
}
} // namespace

long wxListCtrlHelper::GetCellData(wxListCtrl* list, long row, int column, bool* ok)
{
    wxListItem item;
    item.SetId(row);
    item.SetColumn(column);
    item.SetMask(wxLIST_MASK_DATA);
    // The null test has to come first, as the later tests call the list.
    const bool read = list && row >= 0 && row < list->GetItemCount() && column >= 0 &&
                      column < list->GetColumnCount() && list->GetItem(item);
    if (ok)
        *ok = read;
    // 0 can also be genuine item data; only `ok` tells the two apart.
    return read ? static_cast<long>(item.GetData()) : 0;
}

wxString wxListCtrlHelper::GetCellLabel(wxListCtrl* list, long row, int column, bool* ok)
{
    wxListItem item;
    item.SetId(row);
    item.SetColumn(column);
    item.SetMask(wxLIST_MASK_TEXT);
    const bool read = list && row >= 0 && row < list->GetItemCount() && column >= 0 &&
                      column < list->GetColumnCount() && list->GetItem(item);
    if (ok)
        *ok = read;
    return read ? item.GetText() : wxString();
}

void wxListCtrlHelper::SortColoumData(wxListCtrl* list, int column, bool ascending, int comparisonType)
{
    if (!list)
        return;
    const int columns = list->GetColumnCount();
    wxVariantIntHashArray rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        wxVariantIntHash cells;
        for (int col = 0; col < columns; ++col)
            cells[col] = GetCellLabel(list, row, col);
        cells[kItemDataKey] = wxVariant(static_cast<long>(list->GetItemData(row)));
        rows.Add(cells);
    }

    // Without a comparison function the rows are still rebuilt below, in the order they were read.
    if (Comparator compare = comparatorFor(column, ascending, comparisonType))
        rows.Sort(compare);
    else
        LOG_HERE("wrong col");

    list->DeleteAllItems();
    list->Freeze();
    for (size_t i = 0; i < rows.GetCount(); ++i)
    {
        wxVariantIntHash& cells = rows[i];
        // Inserting fills column 0, so the loop below starts at 1; the returned index addresses
        // the row's other cells.
        const long row = list->InsertItem(static_cast<long>(i), SortFunctions::ItemText(cells[0]));
        for (int col = 1; col < columns; ++col)
            list->SetItem(row, col, SortFunctions::ItemText(cells[col]));
        list->SetItemData(row, cells[kItemDataKey].GetLong());
    }
    list->Thaw();
}
