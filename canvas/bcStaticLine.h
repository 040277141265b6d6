// The etched separator line of the canvas toolkit: a dark line with a light one a pixel right and below,
// horizontal or vertical, and an optional label that interrupts a horizontal line at a chosen place.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"

enum bcStaticLineStyles
{
    BCSL_HORIZONTAL = 0x1,
    BCSL_VERTICAL = 0x2, // used only without BCSL_HORIZONTAL
};

class wxAgg2;

class bcStaticLine : public BitmapCanvasWidgetBase
{
public:
    /// Unattached, for creation by class name; Create leaves it so.
    bcStaticLine();
    /// The default size is 100 x 3.
    bcStaticLine(BitmapCanvasParentBase* parent, int id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = BCSL_HORIZONTAL);
    ~bcStaticLine() override;

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}
    bool Focusable() override { return false; }

    /// An empty text removes the label; the height a label gave the widget stays.
    void SetLabel(const wxString& text);
    wxString GetLabel() const { return m_label; }
    /// Where the label starts along a horizontal line: strictly between 0.0001 and 1 a fraction of the
    /// width, else pixels from the left end.
    void SetLabelPos(double pos);
    double GetLabelPos() const { return m_labelPos; }
    /// The label's integer box; empty when the font does not load.
    wxRect GetTextBox();

private:
    bool loadFont(wxAgg2& canvas);

    double m_labelPos = 0;
    wxString m_label;
    double m_labelGap = 3;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bcStaticLine);
};
