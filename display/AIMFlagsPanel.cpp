/*
 * Paints a one-line status strip from two integer flags: a box for the AIM type, a box for the
 * demo mode and a fixed help hint. setFlags() stores a value and requests a repaint; OnPaint()
 * then has drawOn() read the flags back and turn them into text and colours through aimText() and
 * demoText(). The width is fixed at construction by measuring the hint in the font used for
 * drawing.
 */
#include "display/AIMFlagsPanel.h"

#include "common/DirHelper.h"
#include "drawing/wxAgg2.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace {

const wxColour kStripOutline(130, 130, 130);
const wxColour kStripBlack(0, 0, 0);
const wxColour kStripGreen(0, 160, 0);
const wxColour kStripAmber(255, 201, 14);
const wxColour kStripWhite(255, 255, 255);

const char* const kHelpHint = "Press F1 for the help";
constexpr int kHelpHintX = 404;
constexpr int kStripWidth = 515, kStripHeight = 25;

void loadStripFont(wxAgg2& canvas)
{
    canvas.loadTTFont(DirHelper::GetPath(DH_FONTS, true) + "arial.ttf", 12, 0, 0);
}

/// The strip's width: its own 515 pixels, or wider when the help hint in this font would be cut.
int stripWidth()
{
    // A scratch canvas used only to measure the text; nothing on it is shown.
    wxAgg2 canvas(1000, kStripHeight, *wxWHITE);
    loadStripFont(canvas);
    const wxRealRect hint = canvas.getTTFTextBound(kHelpHint, 0, 18, 0);
    // Written as a negated comparison so that a NaN width also falls back to the default.
    if (!(hint.GetWidth() > 0))
        return kStripWidth;
    // A hint 120.3 wide needs 404 + 121 + 6 = 531 pixels and widens the strip; one 100 wide needs
    // 510, so 515 stays.
    return std::max(kStripWidth, kHelpHintX + static_cast<int>(std::ceil(hint.GetWidth())) + 6);
}

} // namespace

wxBEGIN_EVENT_TABLE(AIMFlagsPanel, wxPanel)
    EVT_PAINT(AIMFlagsPanel::OnPaint)
wxEND_EVENT_TABLE()

AIMFlagsPanel::AIMFlagsPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(stripWidth(), kStripHeight),
              wxTAB_TRAVERSAL | wxNO_BORDER)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(GetSize());
    m_flags[FLAG_AIM_TYPE] = 0;
    // All bits set means that no output is forced, so the strip starts with demo mode OFF.
    m_flags[FLAG_DISPLAY_MASK] = 255;
    Refresh(true);
}

void AIMFlagsPanel::setFlags(unsigned int flag, unsigned int value)
{
    m_flags[static_cast<int>(flag)] = static_cast<int>(value);
    Refresh(false);
}

int AIMFlagsPanel::flag(unsigned int flag) const
{
    auto found = m_flags.find(static_cast<int>(flag));
    return found == m_flags.end() ? 0 : found->second;
}

wxString AIMFlagsPanel::aimText(int aimType)
{
    return wxString("AIM Version ") + (aimType == 1 ? "ON" : "OFF");
}

wxString AIMFlagsPanel::demoText(int mask, wxColour* fill, wxColour* text)
{
    // Bit 7 plays no part in the text: 255 becomes 127 and 128 becomes 0.
    const int v = mask > 127 ? mask - 128 : mask;
    wxString result = "Demo mode ";
    wxColour fillColour = kStripAmber;
    wxColour textColour = kStripWhite;
    if (v == 127)
    {
        result += "OFF";
        fillColour = kStripBlack;
    }
    else if (v == 0)
        result += "ON (all outputs forced)";
    else
    {
        result += "ON (forcing segments: ";
        wxString digits;
        // Lists the clear bits: 90 has bits 1, 3, 4 and 6 set and gives "0,2,5,". The value is not
        // 127 here, so at least one digit and its comma exist for RemoveLast() to cut.
        for (int bit = 0; bit <= 6; ++bit)
            if (!((v >> bit) & 1))
                digits += wxString::Format("%d,", bit);
        digits.RemoveLast();
        result += digits + ")";
        textColour = kStripBlack;
    }
    if (fill)
        *fill = fillColour;
    if (text)
        *text = textColour;
    return result;
}

void AIMFlagsPanel::drawOn(wxAgg2& canvas)
{
    canvas.setBrush(wxDefaultAggBrush);
    loadStripFont(canvas);

    const bool aimOn = flag(FLAG_AIM_TYPE) == 1;
    canvas.setPen(kStripOutline);
    canvas.setBrush(aimOn ? kStripGreen : kStripBlack);
    canvas.drawRectangle(5, 5, 115, 20);
    canvas.setPen(kStripWhite);
    canvas.drawTTFText(aimText(flag(FLAG_AIM_TYPE)), 10, 18, 0);

    wxColour fill, text;
    const wxString demo = demoText(flag(FLAG_DISPLAY_MASK), &fill, &text);
    canvas.setPen(kStripOutline);
    canvas.setBrush(fill);
    canvas.drawRectangle(125, 5, 275, 20);
    canvas.setPen(text);
    canvas.drawTTFText(demo, 130, 18, 0);

    canvas.setPen(kStripBlack);
    canvas.drawTTFText(kHelpHint, kHelpHintX, 18, 0);
}

void AIMFlagsPanel::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    wxAgg2 canvas(GetClientSize(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    drawOn(canvas);
    canvas.render(dc, 0, 0);
}
