/*
 * Paints a window title over the banner picture and sets up a carrier panel with a single gauge.
 * banner passes its loaded picture to drawTitle, and oneGauge gets its record from needleGauge; no
 * state is kept between calls.
 */
#include "wizards/setup/SetupPictures.h"

#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "drawing/wxAgg2.h"
#include "widgets/GaugeProperties.h"
#include "widgets/QuorControlBase.h"
#include "widgets/groups/GaugeCarrierFrame.h"

#include <wx/filename.h>

#include <memory>

namespace setuppictures {

void drawTitle(wxBitmap& bitmap, const wxString& title, int y)
{
    if (!bitmap.IsOk())
        return;
    wxAgg2 canvas(&bitmap);
    if (!canvas.IsCreated())
        return;
    if (!canvas.loadTTFont(DirHelper::GetPath(DH_FONTS, true) + "HFutura2.ttf", 26.0, 0.5, 0))
        return;
    canvas.setPen(wxColour(192, 0, 0, 255));
    canvas.drawTTFText(72, y, title, 270);
    // The rendered copy is owned here, and the caller's bitmap is replaced only once that copy
    // proves valid.
    std::unique_ptr<wxBitmap> drawn(canvas.renderToBitmap(true));
    if (drawn && drawn->IsOk())
        bitmap = *drawn;
}

wxBitmap banner(const wxString& title, int y)
{
    wxBitmap side;
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + "quordesk-banner-dlg.png";
    if (wxFileName::FileExists(path) && side.LoadFile(path, wxBITMAP_TYPE_PNG))
        drawTitle(side, title, y);
    return side;
}

GaugeProperties needleGauge(const wxString& symbol, const wxString& descriptor, int size)
{
    GaugeProperties record;
    record.m_id = -1;
    record.m_x = 0;
    record.m_y = 0;
    record.m_width = size;
    record.m_height = size;
    record.m_symbolName = symbol;
    record.m_type = 0;
    record.m_descName = descriptor;
    record.m_properties["showBorder"] = false;
    return record;
}

GaugeCarrierPanel* oneGauge(wxWindow* parent, const wxString& symbol, const wxString& descriptor, int gauge,
                            int carrier)
{
    auto* panel = new GaugeCarrierPanel(parent, QuorContextHelper::getContext(), wxID_ANY, wxString());
    panel->OnlyOneGauge(true);
    panel->SetGaugeShowInit(true);
    panel->SetFloating(false);
    GaugeProperties record = needleGauge(symbol, descriptor, gauge);
    // When AddGauge gives null, the panel still goes back, without these handlers.
    if (QuorControlBase* item = panel->AddGauge(record))
    {
        // A handler that does not call Skip ends the event's processing, so an empty body is
        // enough.
        auto swallow = [](wxEvent&) {};
        item->Bind(wxEVT_RIGHT_DOWN, swallow);
        item->Bind(wxEVT_RIGHT_UP, swallow);
        item->Bind(wxEVT_CONTEXT_MENU, swallow);
    }
    // The minimum keeps a sizer from squeezing the carrier: 198 around a gauge of 195 on the
    // capture pages.
    panel->SetMinSize(wxSize(carrier, carrier));
    panel->SetSize(wxSize(carrier, carrier));
    // The parent window destroys the panel; the TPS pages call its unregisterViewer in their
    // destructors first.
    return panel;
}

} // namespace setuppictures
