// A small step selector of the canvas toolkit: one horizontal bar per value of an integer range, stacked
// from the maximum at the top to the minimum at the bottom and narrowing downwards into a wedge. The
// current value's bar and the bar under the pointer are highlighted, the value is written in the
// bottom-right corner, and a click on a bar's row selects its value.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"

#include <wx/variant.h>

// Property keys of the bar slider.
enum bcBarSliderKeys
{
    BCBS_VALUE = 0,
    BCBS_MAX = 1,
    BCBS_MIN = 2,
    BCBS_GAP = 3,
    BCBS_NARROWEST = 4,
    BCBS_ACTIVE_COLOUR = 5,
    BCBS_BAR_COLOUR = 6,
    BCBS_MARGIN = 2008,
};

class bcBarSlider : public BitmapCanvasWidgetBase
{
public:
    bcBarSlider();
    /// Host, id, minimum, maximum, value, an unused style, position, size. The value is stored as given.
    bcBarSlider(BitmapCanvasParentBase* parent, int id, int minValue, int maxValue, int value, int style = 0,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~bcBarSlider() override;

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}

    /// Stores and redraws; no clamping and no event.
    void ChangeValue(int value);
    /// Clamps into the range, stores, redraws and always sends wxEVT_SCROLL_CHANGED.
    void SetValue(int value);
    long GetValue() const { return GetPropLong(BCBS_VALUE, 0); }
    void SetMinValue(int value);
    void SetMaxValue(int value);
    /// The value whose row lies under the point (widget coordinates); x does not matter.
    long GetValue(const wxPoint& point) const;
    /// The value under the pointer, null while the pointer is elsewhere.
    const wxVariant& GetHovered() const { return m_hovered; }

protected:
    void OnLeftDown(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);

private:
    wxVariant m_hovered;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bcBarSlider);
    wxDECLARE_EVENT_TABLE();
};
