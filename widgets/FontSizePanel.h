// A small window in which the user sets the font size of each text element of one gauge with a slider,
// sees the gauge redraw at once, and resets all sizes to one default.
#pragma once

#include "common/Containers.h"
#include "widgets/GaugeProperties.h"

#include <wx/frame.h>

class QuorControlBase;

class FontSizePanel : public wxFrame
{
public:
    enum
    {
        ID_CLOSE = 1,
        ID_RESET = 2
    };

    /// `sizes` (element key to "title" and "value") belongs to the gauge and is changed in place; the
    /// gauge is the window's parent and is redrawn after every change. The caller shows the window.
    FontSizePanel(QuorControlBase* gauge, wxVariantHashHash* sizes, int defaultSize);

    void OnSlider(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);

private:
    QuorControlBase* m_gauge;
    wxVariantHashHash* m_sizes;
    Int2StringHash m_sliders;
    int m_defaultSize;
};
