// The radio button of the canvas toolkit: a round gradient face with a dot while selected and a text label
// to its right. Buttons with one group number on one host form a group in which a click selects one and
// deselects the others; the click posts the framework's radio-button event.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"

enum bcRadioButtonFlags
{
    BCRB_PRESSED = 0x1,
    BCRB_SELECTED = 0x2,
};

enum bcRadioButtonStyles
{
    BCRB_TOGGLE = 0x1,
    BCRB_REVERSE_GRADIENT = 0x2,
    BCRB_SHADOW = 0x4,
    BCRB_FITSIZE = 0x8,
};

class wxAgg2;

class bcRadioButton : public BitmapCanvasWidgetBase
{
public:
    /// Unattached, group -1 and without a label, for creation by class name; Create leaves it so.
    bcRadioButton();
    /// The default size is 100 x 18. A new button is not selected and leaves its group alone.
    bcRadioButton(BitmapCanvasParentBase* parent, int id, const wxString& label, int groupId,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = BCRB_FITSIZE);
    ~bcRadioButton() override;

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}
    bool Focusable() override { return false; }

    /// The size that holds the circle and the label; (-1, -1) when the font does not load.
    virtual wxSize GetFitSize();

    /// Selects or deselects this button alone, without an event.
    void SetValue(bool value);
    bool GetValue() const { return (m_flags & BCRB_SELECTED) != 0; }
    bool IsPressed() const { return (m_flags & BCRB_PRESSED) != 0; }
    void SetGroupId(int groupId) { m_groupId = groupId; }
    int GetGroupId() const { return m_groupId; }
    wxString GetLabel() const { return m_label; }

    /// false: deselects every other selected button of the group. true: deselects this button when
    /// another of the group is selected.
    void CheckGroupButtons(bool yieldToSelected);

protected:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

private:
    bool loadFont(wxAgg2& canvas);

    unsigned int m_flags = 0;
    int m_groupId = -1;
    wxString m_label;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bcRadioButton);
    wxDECLARE_EVENT_TABLE();
};
