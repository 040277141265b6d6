/*
 * Turns mouse presses on a canvas widget into a group selection and draws the result. The selected
 * and pressed states are bits in m_flags; the mouse handlers change the bits first and then ask
 * for a redraw, and DrawWidget reads them to choose the gradient's direction and the dot. A group
 * exists only as an equal m_groupId among the host's widgets, so CheckGroupButtons looks it up
 * afresh at each call.
 */
#include "canvas/bcRadioButton.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "canvas/bcMarkedFace.h"

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(bcRadioButton, BitmapCanvasWidgetBase);

// clang-format off
wxBEGIN_EVENT_TABLE(bcRadioButton, BitmapCanvasWidgetBase)
    EVT_LEFT_DOWN(bcRadioButton::OnLeftDown)
    EVT_LEFT_UP(bcRadioButton::OnLeftUp)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
constexpr int kRadioPenSolid = 0;
constexpr int kRadioPenTransparent = 1;

} // namespace

bcRadioButton::bcRadioButton() = default;

bcRadioButton::bcRadioButton(BitmapCanvasParentBase* parent, int id, const wxString& label, int groupId,
                             const wxPoint& pos, const wxSize& size, long style)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style)
{
    // The fallback size must be in place before DrawWidget below, which draws nothing for a size
    // under one pixel.
    if (size == wxDefaultSize)
        SetProperty(BCW_SIZE, wxRealSize(100, 18), false);
    m_flags = 0;
    m_label = label;
    m_groupId = groupId;
    DrawWidget();
}

bcRadioButton::~bcRadioButton() = default;

void bcRadioButton::SetValue(bool value)
{
    if (value == GetValue())
        return;
    // The values are known to differ here, so flipping the bit is the same as storing the new
    // value.
    m_flags ^= BCRB_SELECTED;
    Refresh(true);
}

void bcRadioButton::CheckGroupButtons(bool yieldToSelected)
{
    if (!m_parent)
        return;
    BitmapCanvasWidgetBaseArray widgets;
    m_parent->GetWidgetList(widgets);
    for (BitmapCanvasWidgetBase* widget : widgets)
    {
        auto* member = wxDynamicCast(widget, bcRadioButton);
        if (!member || member == this || member->m_groupId != m_groupId)
            continue;
        // The first selected peer settles the question: this button gives way if it was selected,
        // and the search ends. If no peer is selected, this button keeps its state.
        if (yieldToSelected)
        {
            if (member->GetValue())
            {
                if (GetValue())
                {
                    m_flags &= ~BCRB_SELECTED;
                    Refresh(true);
                }
                return;
            }
        }
        else if (member->GetValue())
        {
            member->m_flags &= ~BCRB_SELECTED;
            member->Refresh(true);
        }
    }
}

void bcRadioButton::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    m_flags |= BCRB_PRESSED;
    Refresh(true);
}

void bcRadioButton::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    m_flags &= ~BCRB_PRESSED;
    // Without BCRB_TOGGLE a selected button stays selected when clicked again; with it the click
    // deselects the button. The event below is sent in either case, so a handler must read its
    // integer, 1 or 0, rather than assume a change.
    if ((GetStyle() & BCRB_TOGGLE) || !GetValue())
    {
        m_flags ^= BCRB_SELECTED;
        CheckGroupButtons(false);
    }
    wxCommandEvent selected(wxEVT_RADIOBUTTON, int(GetPropLong(BCW_ID, 0)));
    selected.SetInt(GetValue() ? 1 : 0);
    DropEvent(selected);
    Refresh(true);
}

bool bcRadioButton::loadFont(wxAgg2& canvas)
{
    return bcMarkedFace::loadFont(canvas, *this);
}

wxSize bcRadioButton::GetFitSize()
{
    // This small canvas is only there to measure text with the loaded font. The label is measured
    // from height + 6, a little right of where DrawWidget puts it.
    wxAgg2 scratch(10, 10, bcMarkedFace::cleared);
    if (!loadFont(scratch))
        return wxDefaultSize;
    const wxRealSize size = GetSize();
    const wxRealRect circle(0, 0, size.height, size.height);
    const wxRealRect text = scratch.getTTFTextBound(m_label, size.height + 6, 0, 0);
    return bcMarkedFace::fitOf(circle, text);
}

void bcRadioButton::DrawWidget()
{
    const long style = GetStyle();
    const wxRealSize size = bcMarkedFace::drawnSize(*this, style & BCRB_FITSIZE);
    // Below one pixel there is nothing to show; the widget keeps what it showed last.
    if (!(size.width >= 1 && size.height >= 1))
        return;
    wxAgg2 canvas = bcMarkedFace::canvasOf(size);
    if (!canvas.IsCreated())
        return;

    // At height 18 the diameter is 13, the centre (9, 9), the face's radius 6.5, the dot's 3.25,
    // and the label starts at x 19.5.
    const double d = size.height - 5;
    const wxRealRect circle(2.5, 2.5, d, d);
    const double cx = circle.x + d / 2;
    const double cy = circle.y + d / 2;
    const bool pressed = (m_flags & BCRB_PRESSED) != 0;
    const double face = bcMarkedFace::faceAngle(style & BCRB_REVERSE_GRADIENT, pressed);

    canvas.setPen(GetSysColor(2002));
    canvas.setPenWidth(1);
    canvas.setBrush(bcMarkedFace::gradient(GetSysColor(2000), -0.3, face));
    canvas.drawCircle(cx, cy, d / 2);

    if (m_flags & BCRB_SELECTED)
    {
        // Always against the face's gradient.
        canvas.getPen()->SetStyle(kRadioPenTransparent);
        canvas.setBrush(bcMarkedFace::gradient(GetSysColor(2018), -0.2, face - 180));
        canvas.drawCircle(cx, cy, d / 4);
    }

    canvas.getPen()->SetStyle(kRadioPenSolid);
    canvas.setPen(GetSysColor(2012));
    // Without its font the button keeps its previous look rather than showing a face without a label.
    if (!loadFont(canvas))
        return;
    const wxRealRect text = canvas.getTTFTextBound(m_label, 0, 0, 0);
    const double x = circle.x + d + 4;
    const double y = size.height - (size.height - text.height) / 2 - 2;
    bcMarkedFace::drawLabel(canvas, *this, x, y, m_label, style & BCRB_SHADOW);
    render(canvas);
}
