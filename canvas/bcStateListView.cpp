#include "canvas/bcStateListView.h"

#include "canvas/bcLabel.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcWrapper.h"
#include "common/Logger.h"

#include <wx/sizer.h>

#include <wx/arrimpl.cpp>
WX_DEFINE_OBJARRAY(bcStateListViewItemObjArray);

wxIMPLEMENT_ABSTRACT_CLASS(bcStateListView, BitmapCanvasWidgetBase);

namespace {
constexpr long kCaptionStyle = BCL_AUTOSIZE | BCL_TRANSPARENT | BCL_NOBORDER;
constexpr long kIconStyle = BCSB_HCENTER | BCSB_VCENTER;
constexpr int kCellFlags = wxALL | wxALIGN_CENTER_VERTICAL;

TextDesc captionLook(const StateListViewItemTypeDesc& desc, const wxString& text)
{
    TextDesc look = desc.m_textDesc;
    look.m_text = text;
    look.m_colour = desc.m_colour;
    return look;
}
} // namespace

bcStateListView::bcStateListView(BitmapCanvasParentBase* parent, int id, long style, const wxPoint& pos,
                                 const wxSize&)
    : BitmapCanvasWidgetBase(parent, id, pos, wxSize(100, 100), -1, style)
{
    m_sizer = new wxFlexGridSizer(2, 0, 0);
    W()->SetSizer(m_sizer);
    // The rows are canvas widgets placed in host coordinates: the wrapper's own layout would put them at
    // the host's origin, so the view places them itself (placeRows).
    W()->SetAutoLayout(false);
}

bcStateListView::~bcStateListView() = default;

void bcStateListView::placeRows()
{
    if (!m_sizer)
        return;
    const wxRect rect = GetRect();
    m_sizer->SetDimension(rect.GetPosition(), rect.GetSize());
}

void bcStateListView::Refresh(bool redraw)
{
    placeRows();
    BitmapCanvasWidgetBase::Refresh(redraw);
}

int bcStateListView::Insert(long state, const wxString& text, unsigned int index)
{
    const auto found = m_stateDescs.find(int(state));
    if (found == m_stateDescs.end())
    {
        Logger::log(LOG_MESSAGE, wxString::Format("bcStateListView::Insert not found descriptor for state %i",
                                                  int(state)));
        return -1;
    }
    const StateListViewItemTypeDesc& desc = found->second;
    // An index past the end would be out of the row array's bounds: such a row is appended.
    if (index > GetCount())
        index = GetCount();

    auto* label = new bcLabel(m_parent, -1, captionLook(desc, text), wxDefaultPosition, wxDefaultSize,
                              kCaptionStyle, true);
    auto* bitmap =
        new bcStaticBitmap(m_parent, -1, desc.m_image, wxDefaultPosition, wxDefaultSize, kIconStyle);

    // The row's two cells go to the same place in the grid as the row in the list.
    m_sizer->Insert(2 * index, bitmap->W(), 0, kCellFlags, 0);
    m_sizer->Insert(2 * index + 1, label->W(), 0, kCellFlags, 0);
    m_items.Insert(bcStateListViewItem(int(state), label, bitmap), index);

    m_sizer->Fit(W());
    placeRows();
    return int(index);
}

bool bcStateListView::SetState(unsigned int index, int state)
{
    if (index >= GetCount())
        return false;
    bcStateListViewItem& item = m_items[index];
    if (item.m_state == state)
        return false;
    const auto found = m_stateDescs.find(state);
    if (found == m_stateDescs.end())
    {
        Logger::log(LOG_MESSAGE,
                    wxString::Format("bcStateListView::SetState not found descriptor for state %i", state));
        return false;
    }
    const StateListViewItemTypeDesc& desc = found->second;
    item.m_label->SetLabel(captionLook(desc, item.m_label->GetLabel(0)));
    item.m_state = state;
    item.m_bitmap->SetLabel(desc.m_image);
    return true;
}

int bcStateListView::GetState(unsigned int index) const
{
    return index < GetCount() ? m_items[index].m_state : -1;
}
