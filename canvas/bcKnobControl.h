// The rotary knob of the canvas toolkit: a value between a minimum and a maximum shown by the angle of a
// pointer over a circular face, with an optional numbered scale around it. It is turned by dragging around
// its centre or stepped with the arrow and page keys; every user action posts a bcKnobEvent to the knob.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"

#include <wx/bitmap.h>

#include <memory>

class wxAgg2;

// Faces (the low four style bits) and pointers (0x10, 0x20; neither: the dot).
enum bcKnobStyles
{
    bcKNOB_WHITE = 0x1,
    bcKNOB_BLACK = 0x2,
    bcKNOB_SHADED = 0x4,
    bcKNOB_DARK_GLOSS = 0x8,
    bcKNOB_NO_MARK = 0x10,
    bcKNOB_LINE = 0x20,
    bcKNOB_DOT = 0x40,
};

class bcKnobControl : public BitmapCanvasWidgetBase
{
public:
    bcKnobControl(BitmapCanvasParentBase* parent, int id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, int style = 0);
    ~bcKnobControl() override;

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}
    /// Where the tip stands relative to the widget: down and right of the widget's centre, at the face's
    /// edge.
    wxRealPointEx GetToolTipPosition() override;

    virtual void OnSize(wxSizeEvent& event);
    virtual void OnKey(wxKeyEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void OnMouseMove(wxMouseEvent& event);
    virtual void OnFocus(wxFocusEvent& event);
    /// Normalises the steps and rebuilds the cached scale and dot images.
    virtual void DoLayout();

    /// Clamped into the range; redraws on a change; posts nothing.
    void SetValue(double value);
    double GetValue() const { return m_value; }
    void SetMin(double value);
    void SetMax(double value);
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }
    void SetKeyStep(double step);
    void SetMinorStep(double step);
    void SetMajorStep(double step);
    double GetKeyStep() const { return m_keyStep; }
    double GetMinorStep() const { return m_minorStep; }
    double GetMajorStep() const { return m_majorStep; }
    void SetAngleBegin(double degrees);
    void SetAngleEnd(double degrees);
    void SetClockWise(bool clockwise);
    void SetInterlocking(bool interlocking);
    void SetNumber(bool shown);
    void SetMark(int pointer);
    void SetColorType(int type);
    int GetMark() const { return m_pointerType; }
    int GetColorType() const { return m_colorType; }
    bool IsDragging() const { return m_dragging; }

    void Inc(double step);
    void Dec(double step);
    /// Posts a bcKnobEvent with the widget id and the value to the knob itself.
    void sendEvent();

    /// The angle (degrees, counter-clockwise from 3 o'clock) of a point in widget coordinates; 0 for a
    /// point outside the knob, at its centre or straight right of it.
    double SliderToClient(const wxPoint& point) const;
    /// Degrees the scale covers.
    double GetSweep() const;
    /// The pointer's angle (degrees) for a value.
    double ValueAngle(double value) const;
    /// Whole intervals of numbers over the range, at least one, each split into whole minor steps.
    void NormalizeSteps();

    const wxBitmap* GetScaleImage() const { return m_scaleImage.get(); }

    void PaintNumbers(wxAgg2* canvas, double cx, double cy, double radius, double startAngle,
                      double stepAngle, int dir, double from, double to, double step, double fontScale,
                      const wxColour& colour);
    void DrawCenterText(wxAgg2* canvas, double x, double y, const wxString& text, const wxColour& colour);
    void DrawLine(wxAgg2* canvas, double x1, double y1, double x2, double y2, double width,
                  const wxColour& colour);
    void DrawEllipse(wxAgg2* canvas, double cx, double cy, double rx, double ry, const wxColour& colour);
    void DrawCircle(wxAgg2* canvas, double cx, double cy, double radius, const wxColour& colour);

private:
    double faceRadius(double r) const { return (m_numbers ? 0.65 : 0.9) * r; }
    double knobRadius() const;
    double snapped(double candidate) const;

    double m_value = 0;
    double m_min = 0;
    double m_max = 100;
    double m_keyStep = 1;
    double m_minorStep = 10;
    double m_majorStep = 20;
    double m_angleBegin = 225;
    double m_angleEnd = 315;
    double m_lastDragAngle = 0;
    int m_colorType = bcKNOB_SHADED;
    bool m_clockwise = true;
    bool m_numbers = true;
    int m_pointerType = bcKNOB_DOT;
    bool m_interlocking = false;
    std::unique_ptr<wxBitmap> m_scaleImage;
    std::unique_ptr<wxBitmap> m_dotImage;
    std::unique_ptr<wxAgg2> m_canvas;
    bool m_dragging = false;

    wxDECLARE_EVENT_TABLE();
};
