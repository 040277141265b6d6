#include "loghistory/ui/SearchResultDialog.h"

#include "common/GeneralEvent.h"
#include "drawing/DrawHelper.h"

#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>

namespace {
constexpr int kListId = 0;
constexpr int kListWidth = 400;
constexpr int kMaxListHeight = 400;
constexpr int kIconSize = 16;

struct SortContext
{
    const SectionArray* sections;
    int column;
    bool ascending;
};

long sectionValue(const Section& s, int column)
{
    switch (column)
    {
    case SearchResultDialog::COL_START:
        return s.begin;
    case SearchResultDialog::COL_END:
        return s.end;
    default:
        return static_cast<long>(s.end) - s.begin;
    }
}

// Item data is the line's insertion position, i.e. its index in the window's copy of the stretches;
// numbers are compared, not texts, so 9 sorts before 10.
int wxCALLBACK compareLines(wxIntPtr a, wxIntPtr b, wxIntPtr data)
{
    const auto* ctx = reinterpret_cast<const SortContext*>(data);
    const long va = sectionValue((*ctx->sections)[static_cast<size_t>(a)], ctx->column);
    const long vb = sectionValue((*ctx->sections)[static_cast<size_t>(b)], ctx->column);
    if (va == vb)
        return a < b ? -1 : a > b ? 1 : 0;
    const int order = va < vb ? -1 : 1;
    return ctx->ascending ? order : -order;
}

void setColumnImage(wxListCtrl* list, int column, int image)
{
    wxListItem item;
    item.SetMask(wxLIST_MASK_IMAGE);
    item.SetImage(image);
    list->SetColumn(column, item);
}

wxBitmap headerIcon(const wxString& name)
{
    wxBitmap bitmap = DrawHelper::GetBitmap(name);
    if (!bitmap.IsOk() || bitmap.GetWidth() != kIconSize || bitmap.GetHeight() != kIconSize)
    {
        wxImage image = bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage(kIconSize, kIconSize);
        bitmap = wxBitmap(image.Rescale(kIconSize, kIconSize));
    }
    return bitmap;
}
} // namespace

wxBEGIN_EVENT_TABLE(SearchResultDialog, wxFrame)
    EVT_LIST_ITEM_ACTIVATED(kListId, SearchResultDialog::OnListActivated)
    EVT_LIST_COL_CLICK(kListId, SearchResultDialog::OnListHeaderClick)
wxEND_EVENT_TABLE()

SearchResultDialog::SearchResultDialog(wxWindow* parent, int id, SectionArray& sections,
                                       const wxString& title)
    : wxFrame(parent, id, title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const int height = std::min<long>(kMaxListHeight, 15L * static_cast<long>(sections.GetCount()) + 20);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Result list");
    m_list = new wxListCtrl(box->GetStaticBox(), kListId, wxDefaultPosition, wxSize(kListWidth, height),
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    box->Add(m_list, 1, wxEXPAND | wxALL, 5);
    sizer->Add(box, 1, wxEXPAND | wxALL, 5);

    InitList();
    for (size_t i = 0; i < sections.GetCount(); ++i)
        AddLine(sections[i]);
    m_sections = sections;

    SetSizer(sizer);
    sizer->SetSizeHints(this);
    m_sortColumn = COL_START;
    sortBy(COL_START, true);
}

SearchResultDialog::~SearchResultDialog() = default;

void SearchResultDialog::InitList()
{
    const int width = (kListWidth - 20) / COL_COUNT;
    m_list->InsertColumn(COL_START, "Start", wxLIST_FORMAT_LEFT, width);
    m_list->InsertColumn(COL_END, "End", wxLIST_FORMAT_LEFT, width);
    m_list->InsertColumn(COL_LENGTH, "Length", wxLIST_FORMAT_LEFT, width);
    m_list->InsertColumn(COL_NOTE, "Note", wxLIST_FORMAT_CENTRE, width);

    auto* images = new wxImageList(kIconSize, kIconSize, true);
    wxBitmap empty(kIconSize, kIconSize);
    empty.SetMask(new wxMask(empty, *wxBLACK));
    images->Add(empty);
    images->Add(headerIcon("icon_up.png"));
    images->Add(headerIcon("icon_down.png"));
    m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
}

void SearchResultDialog::AddLine(Section& section)
{
    const long n = m_list->GetItemCount();
    const long length = static_cast<long>(section.end) - section.begin;
    m_list->InsertItem(n, wxString::Format("%i", section.begin));
    m_list->SetItemData(n, n);
    m_list->SetItem(n, COL_END, wxString::Format("%i", section.end));
    m_list->SetItem(n, COL_LENGTH, wxString::Format("%li", length));
    m_list->SetItem(n, COL_NOTE, static_cast<unsigned long>(length) <= 2 ? "very short!" : "");
}

wxString SearchResultDialog::GetListCtrlCellText(wxListCtrl* list, long row, int column)
{
    if (row < 0 || row >= list->GetItemCount() || column < 0 || column >= list->GetColumnCount())
        return wxString();
    return list->GetItemText(row, column);
}

void SearchResultDialog::sortBy(int column, bool ascending)
{
    SortContext ctx{&m_sections, column, ascending};
    m_list->SortItems(compareLines, reinterpret_cast<wxIntPtr>(&ctx));
}

void SearchResultDialog::OnListHeaderClick(wxListEvent& event)
{
    const int column = event.GetColumn();
    if (column == COL_NOTE || column < 0 || column >= COL_COUNT || event.GetId() != kListId)
        return;
    bool& next = m_sortFlags[column]; // absent: false, the first click sorts descending
    const bool ascending = next;
    next = !ascending;
    sortBy(column, ascending);
    if (column != m_sortColumn)
        setColumnImage(m_list, m_sortColumn, IMG_NONE);
    setColumnImage(m_list, column, ascending ? IMG_UP : IMG_DOWN);
    m_sortColumn = column;
}

void SearchResultDialog::OnListActivated(wxListEvent& event)
{
    // The shown texts, so the stretch follows the line the user picked after any sorting.
    const long row = event.GetIndex();
    long start = 0;
    long end = 0;
    GetListCtrlCellText(m_list, row, COL_START).ToLong(&start);
    GetListCtrlCellText(m_list, row, COL_END).ToLong(&end);
    if (!m_graph)
        return;
    GeneralEvent out(GetId());
    out.SetString(wxString());
    wxVariantHash values;
    values["start_idx"] = start;
    values["end_idx"] = end;
    out.SetValues(values);
    wxPostEvent(m_graph, out);
}
