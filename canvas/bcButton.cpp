/*
 * Draws a push button into a bitmap and turns mouse and key input into command events. The input
 * handlers change bits in m_state and call Refresh; DrawWidget measures the content, settles the
 * widget size, paints glow, face, focus frame, image and text, hands the canvas to render and
 * notes the painted state in m_drawnState. Presses and releases both pass through DoPress, which
 * posts the event and clears the rest of a toggle group. The constructors store label and images
 * before calling Init, because Init already draws.
 */
#include "canvas/bcButton.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "common/DirHelper.h"
#include "drawing/ColorTypes.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"
#include "drawing/wxImageHelper.h"

#include <wx/tglbtn.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(bcButton, BitmapCanvasWidgetBase);

// A fast second click arrives as a double-click event instead of a button-down, so it goes to the
// same handler; otherwise every second quick click would be lost. Key-down and key-up share a
// handler that tells them apart by event type.
wxBEGIN_EVENT_TABLE(bcButton, BitmapCanvasWidgetBase)
    EVT_LEFT_DOWN(bcButton::OnLeftDown)
    EVT_LEFT_DCLICK(bcButton::OnLeftDown)
    EVT_LEFT_UP(bcButton::OnLeftUp)
    EVT_ENTER_WINDOW(bcButton::OnEnter)
    EVT_LEAVE_WINDOW(bcButton::OnLeave)
    EVT_SET_FOCUS(bcButton::OnSetFocus)
    EVT_KILL_FOCUS(bcButton::OnKillFocus)
    EVT_KEY_DOWN(bcButton::OnKeyDown)
    EVT_KEY_UP(bcButton::OnKeyDown)
wxEND_EVENT_TABLE()

namespace {
const wxColour kButtonCleared(0, 0, 0, 0);
const wxColour kDisabledFace(240, 240, 240, 255);
const wxColour kDisabledInk(190, 190, 190, 255);
const wxColour kDisabledMask(128, 128, 128, 255);
const wxColour kButtonBorder(80, 80, 80, 255);
const wxColour kButtonGlow(80, 80, 80, 255);
constexpr int kButtonPenSolid = 0;
constexpr int kButtonPenDotted = 2;

wxString buttonFontPath(const BitmapCanvasWidgetBase& widget)
{
    return DirHelper::GetPath(DH_FONTS, true) + widget.GetSysString(2009);
}
} // namespace

bcButton::bcButton() = default;

bcButton::bcButton(BitmapCanvasParentBase* parent, int id, const wxString& label, const wxPoint& pos,
                   const wxSize& size, long style)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style)
{
    construct(size);
    m_label = label;
    Init();
}

// An image-only button always gets BCB_FITSIZE, so a size passed in gives way to the fit size at
// the first draw.
bcButton::bcButton(BitmapCanvasParentBase* parent, int id, const wxImage& image, const wxPoint& pos,
                   const wxSize& size, long style)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style | BCB_FITSIZE)
{
    construct(size);
    m_images[BCB_IMG_NORMAL] = image.Copy();
    Init();
}

bcButton::bcButton(BitmapCanvasParentBase* parent, int id, const wxString& label, const wxImage& image,
                   const wxPoint& pos, const wxSize& size, long style)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style)
{
    construct(size);
    m_images[BCB_IMG_NORMAL] = image.Copy();
    m_label = label;
    Init();
}

bcButton::~bcButton() = default;

void bcButton::construct(const wxSize& size)
{
    if (size == wxDefaultSize)
        SetProperty(BCW_SIZE, wxRealSize(80, 18), false);
}

// Run from a constructor, Init and the DrawWidget it calls resolve to this class's versions, so
// overrides in a derived class are not reached from there. A later call drops toggle state, group
// and offsets but keeps label and images.
void bcButton::Init()
{
    m_bitmapPos = wxPoint(0, 0);
    m_state = 0;
    m_drawnState = 0;
    m_textOffset = wxRealSize(0, 0);
    m_groupId = -1;
    m_font.loadFont(buttonFontPath(*this), GetSysDouble(2010), 0, 0);
    DrawWidget();
}

// Content

void bcButton::SetLabel(const wxString& label)
{
    m_label = label;
    Refresh(true);
}

// All state images share one position, which stays as it was when wxDefaultPosition is passed.
// Copy detaches the pixels from the caller's image, as wxImage otherwise shares them by reference.
void bcButton::SetImgLabel(const wxImage& image, bcButtonImageStates state, const wxPoint& pos)
{
    m_images[state] = image.Copy();
    if (pos != wxDefaultPosition)
        m_bitmapPos = pos;
    Refresh(true);
}

void bcButton::SetLabel(const wxBitmap& bitmap, bcButtonImageStates state, const wxPoint& pos)
{
    SetImgLabel(bitmap.ConvertToImage(), state, pos);
}

void bcButton::SetBitmapPosition(const wxPoint& pos)
{
    m_bitmapPos = pos;
    Refresh(true);
}

void bcButton::SetTextOffset(double dx, double dy)
{
    m_textOffset = wxRealSize(dx, dy);
    Refresh(true);
}

bool bcButton::IsText() const
{
    if (m_label.empty())
        return false;
    // With BCB_TEXT_ONLY_WITHOUT_IMAGE the label gives way to a usable normal image, in measuring
    // as well as in drawing.
    return !(GetStyle() & BCB_TEXT_ONLY_WITHOUT_IMAGE) || !IsBitmap();
}

// Only the normal image counts: with just a highlighted or pressed image the button is treated as
// having none. IsOk comes first because the size queries assert on an invalid wxImage.
bool bcButton::IsBitmap() const
{
    const auto it = m_images.find(BCB_IMG_NORMAL);
    return it != m_images.end() && it->second.IsOk() && it->second.GetWidth() != 0 &&
           it->second.GetHeight() != 0;
}

wxString bcButton::GetState() const
{
    if (m_state == 0)
        return "BCB_NORMAL";
    wxString text;
    if (m_state & BCB_HIGHLIGHTED)
        text += "BCB_HIGHLIGHTED ";
    if (m_state & BCB_PRESSED)
        text += "BCB_PRESSED ";
    if (m_state & BCB_TOGGLED)
        text += "BCB_TOGGLED";
    if (m_state & BCB_CLICK_START)
        text += "BCB_CLICK_START";
    return text;
}

// Toggling and groups

void bcButton::SetToggleValue(bool value, bool checkGroup)
{
    if (!(GetStyle() & BCB_TOGGLE) || value == GetToggleValue())
        return;
    // Both bits flip together, as the toggled look is the pressed look: the state goes from 0 to 6
    // when switched on and back to 0 when switched off. No event is posted.
    m_state ^= (BCB_TOGGLED | BCB_PRESSED);
    if (checkGroup)
        CheckGroupButtons(false);
    Refresh(true);
}

// Looks among the parent's widgets for other toggle buttons with the same group id. With false,
// each one found is switched off; with true, a member that is already on wins and this button
// switches itself off. A button with group -1 matches none.
void bcButton::CheckGroupButtons(bool yieldToToggled)
{
    if (!(GetStyle() & BCB_TOGGLE) || !m_parent)
        return;
    BitmapCanvasWidgetBaseArray widgets;
    m_parent->GetWidgetList(widgets);
    for (BitmapCanvasWidgetBase* widget : widgets)
    {
        auto* member = wxDynamicCast(widget, bcButton);
        if (!member || member == this || !(member->GetStyle() & BCB_TOGGLE) || member->m_groupId == -1 ||
            member->m_groupId != m_groupId)
            continue;
        if (yieldToToggled && member->GetToggleValue())
        {
            SetToggleValue(false, false);
            return;
        }
        // Passing true here would let the member run its own group check and switch this button
        // off in turn.
        member->SetToggleValue(false, false);
    }
}

// Enabling

void bcButton::Enable(bool enable)
{
    if (!enable)
        m_state &= ~BCB_HIGHLIGHTED;
    BitmapCanvasWidgetBase::Enable(enable);
}

void bcButton::CreateDisabledImage()
{
    // The button draws its own disabled look; that rendering is the disabled bitmap.
    if (!m_bitmap)
        return;
    m_disabledBitmap = std::make_unique<wxBitmap>(*m_bitmap);
}

// Input

void bcButton::post(wxEventType type)
{
    wxCommandEvent event(type, int(GetPropLong(BCW_ID, 0)));
    DropEvent(event);
}

// A press posts an event only on a toggle button, a release on either kind. With the mouse,
// switching on therefore posts the toggle event and switching off the button event. The other
// group members are cleared both times, so clicking the active one off leaves the group with none
// on.
void bcButton::DoPress(bool isRelease)
{
    const bool toggle = (GetStyle() & BCB_TOGGLE) != 0;
    if (isRelease)
    {
        post(wxEVT_COMMAND_BUTTON_CLICKED);
        m_state &= ~BCB_PRESSED;
    }
    else
    {
        if (toggle)
            post(wxEVT_COMMAND_TOGGLEBUTTON_CLICKED);
        m_state |= BCB_PRESSED;
    }
    if (toggle && m_groupId != -1)
        CheckGroupButtons(false);
    Refresh(true);
}

void bcButton::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    if (GetStyle() & BCB_TOGGLE)
    {
        // The old value picks the direction: a button that was on is handled as a release, one
        // that was off as a press. A toggle button thus acts on button-down, and OnLeftUp ignores
        // it.
        const bool wasToggled = GetToggleValue();
        m_state ^= BCB_TOGGLED;
        DoPress(wasToggled);
    }
    else
        DoPress(false);
}

void bcButton::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    // OnLeave clears the pressed bit, so dragging off the button before releasing cancels the
    // click.
    if (!(GetStyle() & BCB_TOGGLE) && (m_state & BCB_PRESSED))
        DoPress(true);
}

void bcButton::OnEnter(wxMouseEvent& event)
{
    event.Skip();
    if (hoverTracking())
        m_state |= BCB_HIGHLIGHTED;
    if (IsStateChanged())
        Refresh(true);
}

void bcButton::OnLeave(wxMouseEvent& event)
{
    event.Skip();
    // A toggled button keeps its pressed bit, which gives it the look of being on.
    if (!(m_state & BCB_TOGGLED))
        m_state &= ~BCB_PRESSED;
    if (hoverTracking())
        m_state &= ~BCB_HIGHLIGHTED;
    Refresh(true);
}

void bcButton::OnSetFocus(wxFocusEvent&)
{
    Refresh(true);
}

void bcButton::OnKillFocus(wxFocusEvent&)
{
    Refresh(true);
}

// Return, Space and keypad Enter are consumed; other keys are skipped so that they travel on. A
// plain button posts its click on key-up, so auto-repeat while the key is held does not multiply
// it.
void bcButton::OnKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    if (code != WXK_RETURN && code != WXK_SPACE && code != WXK_NUMPAD_ENTER)
    {
        event.Skip();
        return;
    }
    DoPress(event.GetEventType() == wxEVT_KEY_UP);
}

// Drawing

bool bcButton::CheckAndLoadFont(wxAgg2& canvas)
{
    // Path and height are read afresh, so a changed font property takes effect at the next draw or
    // measurement. The file is loaded again only when the path differs.
    const wxString path = buttonFontPath(*this);
    const double height = GetSysDouble(2010);
    if (m_font.getFontFilename() != path)
        m_font.loadFont(path, height, 0, 0);
    m_font.setHeight(height);
    canvas.setCustomFont(&m_font);
    return m_font.isLoaded();
}

wxRect bcButton::GetTextBox()
{
    wxAgg2 scratch(10, 10, kButtonCleared);
    if (!CheckAndLoadFont(scratch))
        return wxRect(0, 0, 0, 0);
    return scratch.getTTFTextBound(m_label, 0, 0, 0).GetOuterBox();
}

// Text and image may overlap, so each axis takes the larger of the two before margins, borders and
// text offset are added. With m = 3 and b = 1, a 40 x 12 text without offset needs 40 + 6 + 2 + 1
// = 49 by 21.
wxRealSize bcButton::GetFitSize()
{
    double width = -1, height = -1;
    if (IsText())
    {
        const wxRect box = GetTextBox();
        width = box.width;
        height = box.height;
    }
    if (IsBitmap())
    {
        const wxImage& image = m_images[BCB_IMG_NORMAL];
        width = std::max<double>(width, m_bitmapPos.x + image.GetWidth() + 1);
        height = std::max<double>(height, m_bitmapPos.y + image.GetHeight());
    }
    const double m = GetSysDouble(2008) + 1;
    const double b = GetSysDouble(2004);
    width += 2 * m + 2 * b + 1;
    height += 2 * m + 2 * b + 1;
    // The text starts 2 pixels past the image width, so a 16-pixel image gives 18. This replaces
    // the horizontal value from SetTextOffset, and DrawWidget relies on it having run before the
    // text is placed.
    if (GetStyle() & BCB_TEXT_RIGHT_OF_IMAGE)
        m_textOffset.width = (IsBitmap() ? m_images[BCB_IMG_NORMAL].GetWidth() : 0) + 2;
    // A centred text moved by d needs d more room on both sides to stay inside, so an offset of 18
    // adds 36.
    const int times = (GetStyle() & BCB_TEXT_HCENTER) ? 2 : 1;
    width += times * m_textOffset.width;
    height += times * m_textOffset.height;
    return wxRealSize(width, height);
}

void bcButton::DrawWidget()
{
    const long style = GetStyle();
    const bool isBitmap = IsBitmap();
    const bool isText = IsText();
    const double m = GetSysDouble(2008) + 1;
    const double b = GetSysDouble(2004);
    wxRealSize fit = GetFitSize();

    double g = 0;
    if (style & BCB_GLOW)
    {
        g = GetPropDouble(1, 3.0);
        fit.width += 2 * g;
        fit.height += 2 * g;
    }

    wxRealSize size = GetSize();
    // BCB_FITSIZE takes the fit size exactly, BCB_FIXED_SIZE keeps the current size, and with
    // neither the button grows to fit but does not shrink.
    if (style & BCB_FITSIZE)
    {
        // The old rectangle is reported before the size changes, so that a shrinking button's
        // former area is included.
        if (m_parent)
            m_parent->AddRefreshRect(GetRect());
        size = fit;
    }
    else if (!(style & BCB_FIXED_SIZE))
        size = wxRealSize(std::max(size.width, fit.width), std::max(size.height, fit.height));
    SetProperty(BCW_SIZE, size, false);
    const double W = size.width;
    const double H = size.height;

    const double shift = GetPropDouble(0, 0.4);
    // Written as a negated test so that a NaN size is turned away as well.
    if (!(std::floor(W) >= 1 && std::floor(H) >= 1))
        return;
    wxAgg2GlassEffects canvas;
    if (!canvas.Create(unsigned(std::floor(W)), unsigned(std::floor(H)), kButtonCleared))
        return;

    const bool hovered = (m_state & BCB_HIGHLIGHTED) != 0;
    const bool pressed = (m_state & BCB_PRESSED) != 0;
    const bool enabled = IsEnabled();

    wxColour face = GetSysColor(2000);
    wxColour ink = GetSysColor(2002);
    if (pressed)
        std::swap(face, ink);
    wxHSLColor hsl(face);
    // The far end of the gradient is darker at rest and lighter while pressed. With the default
    // shift, a face luminance of 0.8 ends at 0.4; a pressed one of 0.7 reaches 1.1 and is clamped
    // to 1.0 further down.
    hsl.luminance += pressed ? shift : -shift;
    wxColour faceEnd;

    const wxImage* image = nullptr;
    if (isBitmap)
    {
        // Hover wins over pressed. The count tests matter because operator[] would insert an empty
        // image for a missing state.
        if (hovered && m_images.count(BCB_IMG_HIGHLIGHTED))
            image = &m_images[BCB_IMG_HIGHLIGHTED];
        else if (pressed && m_images.count(BCB_IMG_PRESSED))
            image = &m_images[BCB_IMG_PRESSED];
        else
            image = &m_images[BCB_IMG_NORMAL];
    }
    wxColour border =
        (hovered && (style & BCB_HOVER)) ? GetSysColor(2006) : GetPropColor(2003, kButtonBorder);

    // Declared at this level because image may point to it until drawImage has run.
    wxImage disabledImage;
    if (!enabled)
    {
        face = kDisabledFace;
        ink = kDisabledInk;
        border = kDisabledInk;
        if (isBitmap)
        {
            if (m_images.count(BCB_IMG_DISABLED))
                image = &m_images[BCB_IMG_DISABLED];
            else
            {
                disabledImage =
                    wxImageHelper::CreateDisabledImage(m_images[BCB_IMG_NORMAL], kDisabledMask, 0);
                image = &disabledImage;
            }
        }
    }

    canvas.setPen(border);
    canvas.setPenWidth(b);
    canvas.getPen()->SetStyle(kButtonPenSolid);
    const double r = GetSysDouble(2005);
    // Inset by half the pen width so that the stroke stays on the canvas: with b = 1 and W = 80
    // the edges lie at 0.5 and 79.5.
    wxRealRect faceRect(b / 2, b / 2, W - b, H - b);

    if (style & BCB_GLOW)
    {
        // The face shrinks by g on each side, hovered or not, so it does not jump when the glow
        // appears around it.
        faceRect.Inflate(-g, -g);
        if (hovered && enabled)
        {
            canvas.setBlur(wxAggBlur(0, 0, g, wxNullColour));
            canvas.setTransparentPen();
            canvas.setBrush(GetPropColor(2, kButtonGlow));
            canvas.getBrush()->SetStyle(wxAggBrush::SOLID);
            canvas.drawRoundedRectangle(faceRect, r);
            canvas.disableBlur();
            canvas.getPen()->SetStyle(kButtonPenSolid);
        }
    }

    if (enabled)
    {
        hsl.luminance = std::min(1.0, std::max(0.0, hsl.luminance));
        hsl.ToRGB(faceEnd);
    }
    else
        faceEnd = face;

    wxAggBrush* brush = canvas.getBrush();
    brush->SetStyle(wxAggBrush::GRADIENT);
    brush->SetColor(face);
    brush->SetEndColor(faceEnd);
    brush->SetGradientOrientation(90.0);
    faceRect.SubPixelNormalize(b);
    if (style & BCB_NO_OUTLINE)
        canvas.setTransparentPen();
    // A flat button at rest shows only its text and image; any state bit brings the face back.
    if (!((style & BCB_FLAT) && m_state == 0))
        canvas.drawRoundedRectangle(faceRect, r);
    canvas.disableBlur();

    if ((style & BCB_FOCUS_RECT) && IsFocused())
    {
        canvas.setPen(border);
        canvas.getPen()->SetStyle(kButtonPenDotted);
        faceRect.Inflate(-(b + 1), -(b + 1));
        canvas.drawRoundedRectangle(faceRect, r);
        canvas.getPen()->SetStyle(kButtonPenSolid);
    }

    wxRealPoint textPos(-1, -1);
    if (isText)
    {
        // Leaving before render means nothing of this pass is handed over, and m_drawnState keeps
        // its old value.
        if (!CheckAndLoadFont(canvas))
            return;
        const wxRealRect bound = canvas.getTTFTextBound(m_label, 0, 0, 0);
        const double w = bound.width;
        const double h = bound.height;
        double x = m + b + g;
        if (style & BCB_TEXT_RIGHT)
            x = W - w - m - b;
        else if (style & BCB_TEXT_HCENTER)
            x = (W - w) / 2;
        double y = m / 2 + h + g;
        if (style & BCB_TEXT_BOTTOM)
            y = H - m - b;
        else if (style & BCB_TEXT_VCENTER)
            y = (H - h) / 2 + h / 2 + m + b;
        textPos = wxRealPoint(x, y);
    }
    // The pen was made transparent for the face; the text needs it solid again.
    if (style & BCB_NO_OUTLINE)
        canvas.getPen()->SetStyle(kButtonPenSolid);

    wxPoint imagePos = m_bitmapPos;
    textPos.x += m_textOffset.width;
    textPos.y += m_textOffset.height;
    if (pressed)
    {
        textPos.y += 1;
        imagePos.y += 1;
    }
    textPos = wxRealPoint(std::ceil(textPos.x), std::ceil(textPos.y));
    // The image's extra column matches the + 1 in GetFitSize: with m = 3, b = 1 and no glow, n is
    // 4 and the image starts at (5, 4) from its set position.
    const int n = int(std::ceil(m + b + g));
    imagePos += wxPoint(n + 1, n);
    const wxRealPoint shadowPos(textPos.x + 1, textPos.y + 1);
    const wxColour shadow = GetSysColor(2014);

    auto drawText = [&] {
        if (!isText)
            return;
        if ((style & BCB_TEXT_SHADOW) && !pressed && enabled)
        {
            canvas.setPen(shadow);
            canvas.drawTTFText(shadowPos.x, shadowPos.y, m_label, 0);
        }
        canvas.setPen(ink);
        canvas.drawTTFText(textPos.x, textPos.y, m_label, 0);
    };
    auto drawImage = [&] {
        if (isBitmap && image && image->IsOk())
            canvas.drawImage(const_cast<wxImage*>(image), imagePos);
    };
    if (style & BCB_TEXT_UNDER_IMAGE)
    {
        drawText();
        drawImage();
    }
    else
    {
        drawImage();
        drawText();
    }

    if (hovered && (style & BCB_FLAT))
        canvas.DrawButtonGlass(faceRect, r, 1.0, 0.5, 0.04);

    render(canvas);
    m_drawnState = m_state;
}
