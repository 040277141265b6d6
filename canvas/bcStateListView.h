// The list of wizard steps beside the step-wizard page: one row per step, a state icon and the step's
// caption in the look of its state. The view draws nothing itself: each row is a static bitmap and a label
// on the same host, arranged in a two-column grid through the widgets' sizer wrappers.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"
#include "wizard/core/StateListViewBase.h"

#include <wx/dynarray.h>

class bcLabel;
class bcStaticBitmap;
class wxFlexGridSizer;

/// One row; the widgets belong to the host.
class bcStateListViewItem
{
public:
    bcStateListViewItem(int state, bcLabel* label, bcStaticBitmap* bitmap)
        : m_state(state), m_label(label), m_bitmap(bitmap)
    {
    }
    virtual ~bcStateListViewItem() = default;

    int m_state;
    bcLabel* m_label;
    bcStaticBitmap* m_bitmap;
};

WX_DECLARE_OBJARRAY(bcStateListViewItem, bcStateListViewItemObjArray);

class bcStateListView : public BitmapCanvasWidgetBase, public StateListViewBase
{
public:
    /// The size follows the rows; the given one is not used.
    bcStateListView(BitmapCanvasParentBase* parent, int id, long style = 0,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~bcStateListView() override;

    void DrawWidget() override {}
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}
    bool Focusable() override { return false; }
    /// Also places the rows at the view's place, where a sizer around the view may have moved it.
    void Refresh(bool redraw) override;

    bool SetState(unsigned int index, int state) override;
    int GetState(unsigned int index) const override;
    /// Rows at or beyond the end are appended; returns the row's index, or -1 when the state has no look.
    int Insert(long state, const wxString& text, unsigned int index) override;
    unsigned int GetCount() const override { return unsigned(m_items.GetCount()); }

    const bcStateListViewItem& GetItem(unsigned int index) const { return m_items[index]; }

private:
    void placeRows();

    bcStateListViewItemObjArray m_items;
    wxFlexGridSizer* m_sizer = nullptr;

    wxDECLARE_ABSTRACT_CLASS(bcStateListView);
};
