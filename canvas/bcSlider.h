// The horizontal slider of the canvas toolkit: an integer value in a range, changed by click, drag, wheel
// and keys, drawn as a thin track with a pointer-shaped thumb, optional ticks below, optional minimum,
// value and maximum numbers above, optional coloured track sections and an optional focus frame. It posts
// the framework's scroll events to itself.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"
#include "common/Geometry.h"
#include "drawing/ColorTypes.h"
#include "drawing/wxAggObjects.h"

// Property keys of the slider.
enum bcSliderKeys
{
    BCSL_VALUE = 0,
    BCSL_MAX = 1,
    BCSL_MIN = 2,
    BCSL_LABEL_COLOUR = 3,
};

enum bcSliderStyles
{
    bcSL_TICKS = 0x10,
    bcSL_LABELS = 0x20,
    bcSL_INVERSE = 0x1000,
    bcSL_COLORED_SECTIONS = 0x10000,
    bcSL_FOCUS_FRAME = 0x20000,
};

enum bcSliderStates
{
    BCSL_HOVER = 0x1,
    BCSL_PRESSED = 0x4,
};

class bcSlider : public BitmapCanvasWidgetBase
{
public:
    bcSlider();
    /// Host, id, minimum, maximum, value, style, position, size. The value is stored as given.
    bcSlider(BitmapCanvasParentBase* parent, int id, long minValue, long maxValue, long value, long style,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~bcSlider() override;

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}

    /// Clamps; on a change stores, redraws and posts wxEVT_SCROLL_CHANGED to the slider itself.
    void SetValue(int value);
    /// Clamps; on a change stores and redraws. Posts nothing.
    void ChangeValue(int value);
    long GetValue() const { return GetPropLong(BCSL_VALUE, 0); }
    void SetMinValue(int value);
    void SetMaxValue(int value);
    int GetMin() const { return int(GetRealMinValue()); }
    int GetMax() const { return int(GetRealMaxValue()); }
    long GetRealMinValue() const;
    long GetRealMaxValue() const;
    long GetRange() const { return GetRealMaxValue() - GetRealMinValue(); }
    long GetPageStep() const { return GetRange() / 10; }

    void SetColoredSections(const ColorSectionObjArray& sections);
    const ColorSectionObjArray& GetColoredSections() const { return m_sections; }

    /// Body (thumb and track band), track thickness, tick band and label band heights.
    void GetHeights(double& body, double& track, double& ticks, double& labels) const;

    bool CheckAndLoadFont(wxAgg2& canvas, double height);

    int GetStateBits() const { return m_state; }
    const wxRealRect& GetThumbRect() const { return m_thumb; }
    const wxRealRect& GetHitBox() const { return m_hitBox; }
    /// The snapped track of the last layout; width 0 while the widget is too narrow for one.
    const wxRealRect& GetTrackRect() const { return m_track; }
    /// The value under a pointer at x relative to the widget; false when there is no usable layout.
    bool ValueAt(double x, long& value) const;
    /// Values between two ticks: 1, or more so that ticks stay at least 2.5 pixels apart.
    static long TickStep(long range, double trackWidth);

protected:
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnMouseWheel(wxMouseEvent& event);

private:
    struct Layout
    {
        wxRealRect thumb;
        wxRealRect track;
        double f = 0;
    };
    // False when the track would have no width: such a slider is neither drawn nor mapped.
    bool layOut(Layout& layout) const;
    void post(wxEventType type, long position);

    int m_state = 0;
    ColorSectionObjArray m_sections;
    wxRealRect m_thumb;
    wxRealRect m_hitBox;
    wxRealRect m_track;
    bool m_mapped = false;
    wxAggFont m_font;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bcSlider);
    wxDECLARE_EVENT_TABLE();
};
