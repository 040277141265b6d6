// The connector drawing: the picture of one ECU connector with a circle at every pin, pins numbered from 1,
// each fillable with a colour.
#pragma once
#include "common/Containers.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>

class wxAgg;

class EconosealPanel : public wxPanel
{
public:
    /// rowCount below 1 is refused with std::invalid_argument before any window exists. The panel takes
    /// the picture's size, grown to hold the whole pin grid (all of it when the picture is missing).
    EconosealPanel(wxWindow* parent, unsigned int pinCount, unsigned int rowCount, int id = wxID_ANY,
                   const wxPoint& pos = wxDefaultPosition);
    ~EconosealPanel() override;

    /// Computes the pin centres and builds the pin layer; the constructor calls it.
    void Init();
    /// Fills a pin (from 1); pins outside 1 .. GetPinCount() are ignored.
    void SetPinColor(unsigned int pin, const wxColour& colour, bool refresh);
    void ClearPin(unsigned int pin);
    void ClearAllPin();
    void ShowPinNumbers(bool show);
    /// The pins drawn: rows × (pins asked / rows).
    unsigned int GetPinCount() const { return static_cast<unsigned int>(m_pins.GetCount()); }
    /// Centre of a pin (from 1); (0, 0) outside the range.
    wxRealPoint GetPinCentre(unsigned int pin) const;
    bool HasPicture() const { return m_imageBitmap.IsOk(); }
    /// Paints the whole panel into a context (the paint handler's work).
    void Draw(wxDC& dc);
    void OnPaint(wxPaintEvent& event);

    /// The picture's file name for a pin count ("econoseal36.png").
    static wxString PictureFileName(unsigned int pinCount);
    /// The smallest size that holds every pin with a pitch of margin.
    static wxSize GridSize(unsigned int pinCount, unsigned int rowCount);

private:
    wxBitmap m_imageBitmap;
    std::unique_ptr<wxBitmap> m_pinBitmap;
    std::unique_ptr<wxAgg> m_canvas;
    bool m_showPinNumbers = true;
    unsigned int m_pinCount;
    double m_pinRadius = 10.0;
    unsigned int m_rowCount;
    double m_pinPitch = 28.0;
    RealPointArray m_pins;
};
