// The progress bar of the canvas toolkit: a rounded trough that fills from the left with a value between
// a minimum and a maximum, with an optional centred text (a prefix and the formatted value); a two-value
// mode draws a second, solid value in front of a lighter main value, and a busy mode moves diagonal
// stripes through the bar on a timer.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"

#include <wx/timer.h>

// Property keys of the progress bar.
enum bcProgressBarKeys
{
    BCPB_VALUE = 42000,
    BCPB_MIN = 42001,
    BCPB_MAX = 42002,
    BCPB_PREFIX = 42003,
    BCPB_FORMAT = 42004,
    BCPB_INTERVAL = 42005,
    BCPB_STEP_PX = 42006,
    BCPB_SECOND_VALUE = 42007,
    BCPB_IGNORE_FRACTION = 42008,
};

enum bcProgressBarStyles
{
    bcPB_ANIMATED = 0x1,
    bcPB_VALUE_TEXT = 0x2,
    bcPB_PREFIX_TEXT = 0x4,
    bcPB_GROW_ONLY = 0x8,
    bcPB_SHRINK_ONLY = 0x10,
    bcPB_TWO_VALUES = 0x20,
};

class bcProgressBar : public BitmapCanvasWidgetBase
{
public:
    bcProgressBar();
    bcProgressBar(BitmapCanvasParentBase* parent, int id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);
    ~bcProgressBar() override;

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}

    /// Takes the value unless it is a tiny change or against the allowed direction (see the styles).
    void SetValue(double value);
    double GetValue() const { return GetPropDouble(BCPB_VALUE, 0.0); }
    /// The second value and the main value, each taken under the simpler rules; one redraw for both.
    void SetValue(double second, double value);
    /// In two-value mode: the second and the main value, and true; otherwise false, nothing touched.
    bool GetValue(double& second, double& value) const;
    void SetMinValue(double value);
    void SetMaxValue(double value);
    double GetMinValue() const { return GetPropDouble(BCPB_MIN, 0.0); }
    double GetMaxValue() const { return GetPropDouble(BCPB_MAX, 0.0); }
    /// Back to the minimum, always redrawn.
    void Reset();

    void StartAnim();
    void StopAnim();
    bool IsPlay() const { return m_timer.IsRunning(); }
    void SetAnimInterval(long ms);
    void SetStepPx(double step);
    double GetStepPx() const { return GetPropDouble(BCPB_STEP_PX, 0.0); }
    double GetAnimOffset() const { return m_offset; }
    bool IsTwoValues() const { return m_twoValues; }

    /// One animation step.
    void OnTimer(wxTimerEvent& event);

private:
    bool m_twoValues = false;
    wxTimer m_timer;
    double m_offset = 0.0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bcProgressBar);
    wxDECLARE_EVENT_TABLE();
};
