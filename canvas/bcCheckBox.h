// The check box of the canvas toolkit: a square gradient box with a marker painted in it while checked and
// a text label to its right. A click toggles it and posts the framework's check-box event.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"
#include "common/Containers.h"

enum bcCheckBoxFlags
{
    BCCB_PRESSED = 0x1,
    BCCB_CHECKED = 0x2,
};

enum bcCheckBoxStyles
{
    BCCB_MARK_TICK = 0x1,
    BCCB_MARK_SQUARE = 0x2,
    BCCB_MARK_CROSS = 0x4,
    BCCB_MARK_SQUARE_CROSS = 0x8,
    BCCB_MARK_CUSTOM = 0x10,
    BCCB_REVERSE_GRADIENT = 0x20,
    BCCB_SHADOW = 0x40,
    BCCB_FITSIZE = 0x100,
    BCCB_BOX_FROM_HEIGHT = 0x200,
};

class wxAgg2;

class bcCheckBox : public BitmapCanvasWidgetBase
{
public:
    /// Unattached, unchecked and without a label, for creation by class name; Create leaves it so.
    bcCheckBox();
    /// The default size is 100 x 18.
    bcCheckBox(BitmapCanvasParentBase* parent, int id, const wxString& label,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = BCCB_MARK_TICK | BCCB_FITSIZE);
    ~bcCheckBox() override;

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}
    bool Focusable() override { return false; }

    /// The size that holds the box and the label; (-1, -1) when the font does not load.
    virtual wxSize GetFitSize();
    /// The box is worked out while drawing and not kept: always the null rectangle.
    virtual wxRealRect GetBoxRect();

    /// Checks or unchecks without an event.
    void SetValue(bool value);
    bool GetValue() const { return (m_flags & BCCB_CHECKED) != 0; }
    bool IsPressed() const { return (m_flags & BCCB_PRESSED) != 0; }
    wxString GetLabel() const { return m_label; }
    /// The marker of the custom style, in widget pixels, used as given.
    void SetCustomCheckPoints(const RealPointArray& points);

protected:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

private:
    bool loadFont(wxAgg2& canvas);
    void paintCheckMarker(wxAgg2& canvas, const wxRealRect& box);

    unsigned int m_flags = 0;
    wxString m_label;
    RealPointArray m_customCheckPoints;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bcCheckBox);
    wxDECLARE_EVENT_TABLE();
};
