#include "controls/AggToolTipFrame.h"

#include "controls/AggToolTip.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/region.h>

#include <memory>

wxBEGIN_EVENT_TABLE(AggToolTipFrame, wxFrame)
    EVT_PAINT(AggToolTipFrame::OnPaint)
    EVT_SET_FOCUS(AggToolTipFrame::OnFocus)
wxEND_EVENT_TABLE()

AggToolTipFrame::AggToolTipFrame(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxFrame(parent ? parent : wxTheApp->GetTopWindow(), wxID_ANY, wxEmptyString, pos, size,
              wxBORDER_NONE | wxFRAME_SHAPED | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR),
      m_toolTip(std::make_unique<AggToolTip>())
{
    // A tip comes and goes with the pointer: never the owner of a box.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxVariantIntHash look;
    look[TTP_ARROW_SIDE] = 0L;
    look[TTP_TEXT_ALIGN] = 0L;
    look[TTP_CORNER_STYLE] = 0L;
    look[TTP_ARROW_POSITION] = 0.0;
    look[TTP_FONT_SIZE] = 8.0;
    look[TTP_CORNER_RADIUS] = 3.5;
    look[TTP_FILL_COLOR] = TTPColour(wxColour(255, 255, 255, 255));
    look[TTP_BORDER_WIDTH] = 1.0;
    look[TTP_BORDER_COLOR] = TTPColour(wxColour(10, 10, 10, 255));
    look[TTP_TEXT_COLOR] = TTPColour(wxColour(10, 10, 10, 255));
    m_toolTip->SetProperties(look);
    m_toolTip->m_profileName = "currvalue";
    m_toolTip->InitProfile("currvalue");
    look[TTP_BORDER_WIDTH] = 1.5;
    m_toolTip->SetProperties(look);
}

AggToolTipFrame::~AggToolTipFrame() = default;

void AggToolTipFrame::SetToolTipText(const wxString& text)
{
    m_toolTipText = text;
    // The shape follows the text before the window shows again: shown first and shaped at its paint, the
    // whole frame came up for a moment as a black rectangle over the windows below it.
    Reshape();
    Refresh(false);
}

std::unique_ptr<wxBitmap> AggToolTipFrame::Reshape()
{
    m_toolTip->SetProperty(TTP_TEXT, wxVariant(m_toolTipText));
    std::unique_ptr<wxBitmap> box(m_toolTip->DrawBox(wxVariant(), 0));
    if (!box || !box->IsOk())
        return nullptr;
    // The transparent black around the box is cut away; the border's dark grey lies outside the
    // tolerance and stays.
    m_boxSize = box->GetSize();
    m_shape = wxRegion(*box, wxColour(0, 0, 0), 5);
    SetShape(m_shape);
    return box;
}

void AggToolTipFrame::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    std::unique_ptr<wxBitmap> box = Reshape();
    if (box)
        dc.DrawBitmap(*box, 0, 0, true);
}

void AggToolTipFrame::OnFocus(wxFocusEvent& event)
{
    if (wxWindow* previous = event.GetWindow())
        previous->SetFocus();
}
