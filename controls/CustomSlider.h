// The framework slider painted from a track and a thumb bitmap once a theme is set: two ready bitmaps, or a
// track of value bands (filled with colours or drawn by the caller) with the built-in thumb picture.
// Value, range, dragging and keys stay the framework slider's.
#pragma once

#include <wx/bitmap.h>
#include <wx/dynarray.h>
#include <wx/slider.h>

#include <memory>
#include <vector>

class wxDC;
using wxColourArr = std::vector<wxColour>;

class CustomSlider : public wxSlider
{
public:
    CustomSlider(wxWindow* parent, int id, int value, int minValue, int maxValue,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxSL_HORIZONTAL, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = wxSliderNameStr);
    ~CustomSlider() override;

    /// Keeps copies of both bitmaps (sharing their picture data). No repaint is asked for.
    void SetTheme(const wxBitmap& track, const wxBitmap& thumb);
    /// A track of bands ending at `bandEnds`, band i filled with colour i; one colour more than ends.
    void SetTheme(const wxArrayInt& bandEnds, const wxColourArr& colours);
    /// A track of bands ending at `bandEnds`, each painted by `drawBand` with its end value (max for the
    /// last band).
    void SetTheme(const wxArrayInt& bandEnds, void (*drawBand)(wxDC& dc, const wxRect& band, int value));

    /// The thumb's rectangle for the current value.
    void GetTickRect(wxRect& rect);
    int GetValue() const override;
    void SetValue(int value) override;

    bool HasTheme() const { return m_trackBitmap && m_thumbBitmap; }
    const wxBitmap* GetTrackBitmap() const { return m_trackBitmap.get(); }
    const wxBitmap* GetThumbBitmap() const { return m_thumbBitmap.get(); }

    /// The built-in thumb pictures: horizontal (11 x 21, pointing down) and vertical (21 x 11, pointing
    /// right); transparent pixels are masked.
    static wxImage ThumbImage(bool horizontal);

private:
    void OnPaint(wxPaintEvent& event);
    void ClearTheme();
    /// Builds the band track; false (no theme) when there are no ends.
    template <typename Paint> bool BuildBands(const wxArrayInt& bandEnds, Paint paint);
    /// Where a value lies along the range, 0..1; an empty range counts as its start.
    double Fraction(int value) const;

    int m_margin = 13;
    std::unique_ptr<wxBitmap> m_trackBitmap;
    std::unique_ptr<wxBitmap> m_thumbBitmap;
    long m_sliderStyle = 0;

    wxDECLARE_EVENT_TABLE();
};
