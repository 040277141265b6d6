// The push button of the canvas toolkit: a gradient face with curved corners showing a text, an image or
// both, with toggle behaviour, groups of toggle buttons that act like radio buttons, an image per state,
// hover effects and keyboard activation. It posts the framework's button and toggle-button events.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"
#include "drawing/wxAggObjects.h"

#include <map>

// BCB_TOGGLED is the lasting on state and BCB_PRESSED the look that goes with it; a mouse click on
// a toggle button changes both.
enum bcButtonStates
{
    BCB_HIGHLIGHTED = 0x1,
    BCB_PRESSED = 0x2,
    BCB_TOGGLED = 0x4,
    BCB_CLICK_START = 0x8,
};

// Keys of the image map. The normal image decides whether the button has an image at all; a
// missing highlighted or pressed one falls back to it, and a missing disabled one is made from it.
enum bcButtonImageStates
{
    BCB_IMG_NORMAL = 0,
    BCB_IMG_HIGHLIGHTED = 1,
    BCB_IMG_PRESSED = 2,
    BCB_IMG_DISABLED = 3,
};

// Without an alignment flag the text sits at the top left. BCB_TEXT_RIGHT wins over
// BCB_TEXT_HCENTER, BCB_TEXT_BOTTOM over BCB_TEXT_VCENTER, and BCB_FITSIZE over BCB_FIXED_SIZE.
// The constructors' default 0x405 is BCB_TEXT_HCENTER, BCB_TEXT_VCENTER and BCB_TEXT_SHADOW.
enum bcButtonStyles
{
    BCB_TEXT_HCENTER = 0x1,
    BCB_TEXT_RIGHT = 0x2,
    BCB_TEXT_VCENTER = 0x4,
    BCB_TEXT_BOTTOM = 0x8,
    BCB_FITSIZE = 0x10,
    BCB_NO_OUTLINE = 0x20,
    BCB_TOGGLE = 0x40,
    BCB_HOVER = 0x80,
    BCB_TEXT_ONLY_WITHOUT_IMAGE = 0x100,
    BCB_TEXT_UNDER_IMAGE = 0x200,
    BCB_TEXT_SHADOW = 0x400,
    BCB_TEXT_RIGHT_OF_IMAGE = 0x800,
    BCB_GLOW = 0x1000,
    BCB_FOCUS_RECT = 0x2000,
    BCB_FIXED_SIZE = 0x4000,
    BCB_FLAT = 0x8000,
};

class bcButton : public BitmapCanvasWidgetBase
{
public:
    // Does not run Init, so nothing is drawn yet; Create adds nothing to it.
    bcButton();
    bcButton(BitmapCanvasParentBase* parent, int id, const wxString& label,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0x405);
    bcButton(BitmapCanvasParentBase* parent, int id, const wxImage& image,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0x405);
    bcButton(BitmapCanvasParentBase* parent, int id, const wxString& label, const wxImage& image,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0x405);
    ~bcButton() override;

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}
    void Enable(bool enable) override;
    void CreateDisabledImage() override;
    virtual void Init();

    void SetLabel(const wxString& label);
    wxString GetLabel() const { return m_label; }
    void SetImgLabel(const wxImage& image, bcButtonImageStates state = BCB_IMG_NORMAL,
                     const wxPoint& pos = wxDefaultPosition);
    void SetLabel(const wxBitmap& bitmap, bcButtonImageStates state = BCB_IMG_NORMAL,
                  const wxPoint& pos = wxDefaultPosition);
    void SetBitmapPosition(const wxPoint& pos);
    void SetTextOffset(double dx, double dy);
    wxRealSize GetTextOffset() const { return m_textOffset; }

    bool IsText() const;
    bool IsBitmap() const;
    bool IsAutoSize() const { return (GetStyle() & BCB_FITSIZE) != 0; }
    // True from a state change until DrawWidget has run to its end.
    bool IsStateChanged() const { return m_state != m_drawnState; }
    int GetStateBits() const { return m_state; }
    /// The set state bits as text for diagnostics.
    wxString GetState() const;

    void SetToggleValue(bool value, bool checkGroup);
    bool GetToggleValue() const { return (m_state & BCB_TOGGLED) != 0; }
    void SetGroupId(long group) { m_groupId = group; }
    long GetGroupId() const { return m_groupId; }
    void CheckGroupButtons(bool yieldToToggled);

    wxRect GetTextBox();
    // Not const, because with BCB_TEXT_RIGHT_OF_IMAGE it rewrites the horizontal text offset.
    wxRealSize GetFitSize();
    bool CheckAndLoadFont(wxAgg2& canvas);

    /// The press step behind every press (false) and release (true).
    void DoPress(bool isRelease);

protected:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);

private:
    void construct(const wxSize& size);
    void post(wxEventType type);
    // Without one of these two styles BCB_HIGHLIGHTED is never set, so the highlighted image and
    // the glass effect of a flat button do not appear either.
    bool hoverTracking() const { return (GetStyle() & (BCB_HOVER | BCB_GLOW)) != 0; }

    wxString m_label;
    int m_state = 0;
    int m_drawnState = 0;
    wxPoint m_bitmapPos{0, 0};
    wxRealSize m_textOffset{0, 0};
    // -1 means no group; such a button neither clears others nor is cleared by them.
    long m_groupId = -1;
    wxAggFont m_font;
    // Holds the button's own copies, keyed by bcButtonImageStates; states that were not set have
    // no entry.
    std::map<int, wxImage> m_images;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bcButton);
    wxDECLARE_EVENT_TABLE();
};
