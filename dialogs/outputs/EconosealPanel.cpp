/*
 * Keeps a connector drawing as layers: a bitmap of pin circles, the connector picture over it and
 * the pin numbers on top. The constructor sizes window and canvas, then Init() fixes the pin
 * centres and renders the circles. Later colour changes are painted straight into the pin bitmap,
 * which is the only record of the pin colours here; painting just replays the layers.
 */
#include "dialogs/outputs/EconosealPanel.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "drawing/wxAgg.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr double kPinPitch = 28.0;
constexpr double kPinRadius = 10.0;

wxColour buttonFace()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

} // namespace

wxString EconosealPanel::PictureFileName(unsigned int pinCount)
{
    return wxString::Format("econoseal%i.png", static_cast<int>(pinCount));
}

// 36 pins in 3 rows make 12 per row: the last centre lies at x = 28 + 14 + 11 × 28 = 350, y = 28 +
// 2 × 20 = 68, so the size is 378 × 96. The division drops a remainder, so 35 pins in 3 rows are
// laid out as 33.
wxSize EconosealPanel::GridSize(unsigned int pinCount, unsigned int rowCount)
{
    if (rowCount < 1)
        return wxSize(0, 0);
    const unsigned int perRow = pinCount / rowCount;
    // Odd rows start half a pitch further right; a pitch of margin on every side.
    const double shift = rowCount > 1 ? kPinPitch * 0.5 : 0.0;
    const double lastX = kPinPitch + shift + (perRow > 0 ? perRow - 1 : 0) * kPinPitch;
    const double lastY = kPinPitch + (rowCount - 1) * 2 * kPinRadius;
    return wxSize(static_cast<int>(lastX + kPinPitch), static_cast<int>(lastY + kPinPitch));
}

// The wxPanel base is default-constructed and the window made by Create() below, so the row check
// can throw first and the picture can take part in the size.
EconosealPanel::EconosealPanel(wxWindow* parent, unsigned int pinCount, unsigned int rowCount, int id,
                               const wxPoint& pos)
    : m_pinCount(pinCount), m_rowCount(rowCount)
{
    if (rowCount < 1)
        throw std::invalid_argument("EconosealPanel: a connector needs at least one row of pins");

    const wxString path = DirHelper::GetPath(DH_GRAPHICS, true) + PictureFileName(pinCount);
    wxImage picture;
    if (wxFileExists(path))
    {
        // Silences wxWidgets' own load errors; a failed load is logged below and the panel carries
        // on with circles only.
        wxLogNull quiet;
        picture.LoadFile(path, wxBITMAP_TYPE_PNG);
    }
    if (!picture.IsOk())
        Logger::log(LOG_WARNING, "EconosealPanel: connector picture missing or unreadable: " + path);

    wxSize size = GridSize(pinCount, rowCount);
    if (picture.IsOk())
        size.IncTo(picture.GetSize());
    Create(parent, id, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER, wxPanelNameStr);
    SetInitialSize(size);
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    if (picture.IsOk())
        m_imageBitmap = wxBitmap(picture);
    // Must exist before Init(), which draws on it.
    m_canvas = std::make_unique<wxAgg>(static_cast<unsigned int>(size.x), static_cast<unsigned int>(size.y));
    Init();
    Bind(wxEVT_PAINT, &EconosealPanel::OnPaint, this);
}

// Defined here because the header only forward-declares wxAgg, and unique_ptr needs the complete
// type to delete it.
EconosealPanel::~EconosealPanel() = default;

// Adds the centres row by row from the left, which sets the numbering: pin n is entry n - 1.
// Calling it again starts a fresh bitmap, so colours set earlier are lost.
void EconosealPanel::Init()
{
    m_pinRadius = kPinRadius;
    m_pinPitch = kPinPitch;
    m_pins.Clear();
    const unsigned int perRow = m_pinCount / m_rowCount;
    m_canvas->clear(wxColour(0, 0, 0, 0));
    m_canvas->setPen(wxColour(0, 0, 0, 255));
    double y = m_pinPitch;
    for (unsigned int row = 0; row < m_rowCount; ++row)
    {
        double x = (row % 2 == 0) ? m_pinPitch : 1.5 * m_pinPitch;
        for (unsigned int i = 0; i < perRow; ++i)
        {
            m_pins.Add(wxRealPoint(x, y), 1);
            m_canvas->drawCircle(x, y, m_pinRadius, 1.1);
            x += m_pinPitch;
        }
        y += 2 * m_pinRadius;
    }
    m_pinBitmap.reset(m_canvas->renderToBitmap());
}

wxRealPoint EconosealPanel::GetPinCentre(unsigned int pin) const
{
    if (pin == 0 || pin > m_pins.GetCount())
        return wxRealPoint(0, 0);
    return m_pins[pin - 1];
}

void EconosealPanel::SetPinColor(unsigned int pin, const wxColour& colour, bool refresh)
{
    if (pin == 0 || pin > m_pins.GetCount() || !m_pinBitmap || !m_pinBitmap->IsOk())
        return;
    {
        // Detaches the bitmap from any copy sharing its data, so drawing changes this panel alone.
        m_pinBitmap->UnShare();
        wxMemoryDC dc(*m_pinBitmap);
        // Wiped first so the canvas holds just this one circle; the other pins keep their colours
        // in the bitmap. The radius is 0.5 smaller to spare the outline.
        m_canvas->clear(wxColour(0, 0, 0, 0));
        m_canvas->setBrush(colour);
        const wxRealPoint& centre = m_pins[pin - 1];
        m_canvas->drawFilledCircle(centre.x, centre.y, m_pinRadius - 0.5);
        m_canvas->render(dc);
        dc.SelectObject(wxNullBitmap);
    }
    if (refresh)
        Refresh(false);
}

void EconosealPanel::ClearPin(unsigned int pin)
{
    SetPinColor(pin, buttonFace(), true);
}

void EconosealPanel::ClearAllPin()
{
    for (unsigned int pin = 1; pin <= m_pins.GetCount(); ++pin)
        SetPinColor(pin, buttonFace(), false);
    Refresh(false);
}

void EconosealPanel::ShowPinNumbers(bool show)
{
    m_showPinNumbers = show;
    Refresh(false);
}

void EconosealPanel::Draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(buttonFace(), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    // The picture goes over the pin layer, so pin colours show only where the picture is
    // transparent.
    if (m_pinBitmap && m_pinBitmap->IsOk())
        dc.DrawBitmap(*m_pinBitmap, 0, 0, true);
    if (m_imageBitmap.IsOk())
        dc.DrawBitmap(m_imageBitmap, 0, 0, true);
    if (!m_showPinNumbers)
        return;
    wxFont font = dc.GetFont();
    if (!font.IsOk())
        font = *wxNORMAL_FONT;
    font.SetPointSize(9);
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    for (unsigned int pin = 1; pin <= m_pins.GetCount(); ++pin)
    {
        const wxString text = wxString::Format("%i", static_cast<int>(pin));
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetTextExtent(text, &w, &h);
        const wxRealPoint& centre = m_pins[pin - 1];
        dc.DrawText(text, static_cast<int>(centre.x - w * 0.5), static_cast<int>(centre.y - h * 0.5));
    }
}

void EconosealPanel::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    Draw(dc);
}
