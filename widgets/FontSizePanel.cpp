/*
 * Builds one labelled slider per entry of the gauge's size map and writes each change straight
 * back into that map. m_sliders links a slider's window id to its map key; both handlers look the
 * entry up by that key and then have the gauge redraw itself. The map is not copied, so it has to
 * live as long as the window.
 */
#include "widgets/FontSizePanel.h"
#include "widgets/QuorControlBase.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

FontSizePanel::FontSizePanel(QuorControlBase* gauge, wxVariantHashHash* sizes, int defaultSize)
    : wxFrame(gauge, wxID_ANY, "Set font sizes", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE),
      m_gauge(gauge), m_sizes(sizes), m_defaultSize(defaultSize)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    // A slider reports each kind of movement as its own event type, so all of these lead to
    // OnSlider; the thumb-track one makes the gauge follow while the user drags.
    static const wxEventType scrolls[] = {
        wxEVT_SCROLL_TOP,    wxEVT_SCROLL_BOTTOM,   wxEVT_SCROLL_LINEUP,     wxEVT_SCROLL_LINEDOWN,
        wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE};
    if (m_sizes)
    {
        for (auto& entry : *m_sizes)
        {
            wxVariantHash& element = entry.second;
            auto title = element.find("title");
            grid->Add(new wxStaticText(this, wxID_ANY,
                                       title == element.end() ? wxString() : title->second.MakeString()),
                      0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
            // Stays 0 when nothing is stored.
            long value = 0;
            auto stored = element.find("value");
            if (stored != element.end() && !stored->second.IsNull())
                stored->second.Convert(&value);
            const int id = wxNewId();
            // The value is clamped for display only: a stored 45 shows as 30, and the map keeps 45
            // until the slider moves or the sizes are reset.
            auto* slider = new wxSlider(this, id, static_cast<int>(std::max(0L, std::min(30L, value))), 0, 30,
                                        wxDefaultPosition, wxSize(300, -1),
                                        wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_LABELS);
            grid->Add(slider, 0, wxEXPAND | wxALL, 5);
            for (wxEventType type : scrolls)
                Connect(id, type, wxCommandEventHandler(FontSizePanel::OnSlider));
            m_sliders[id] = entry.first;
        }
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_RESET, "Reset to default"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CLOSE, "Close"), 0, wxALL, 5);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(grid, 1, wxEXPAND | wxALL, 5);
    box->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    SetSizer(box);
    // Fits the frame to its contents and makes that its minimum size, so it must follow the adding
    // of all rows.
    box->SetSizeHints(this);
    Connect(ID_CLOSE, wxEVT_BUTTON, wxCommandEventHandler(FontSizePanel::OnButton));
    Connect(ID_RESET, wxEVT_BUTTON, wxCommandEventHandler(FontSizePanel::OnButton));
    Centre(wxBOTH);
}

void FontSizePanel::OnSlider(wxCommandEvent& event)
{
    auto slider = m_sliders.find(event.GetId());
    if (slider == m_sliders.end() || !m_sizes)
        return;
    auto element = m_sizes->find(slider->second);
    // An entry that has since left the map is skipped, not created again.
    if (element == m_sizes->end())
        return;
    element->second["value"] = static_cast<long>(event.GetInt());
    if (m_gauge)
        m_gauge->Redraw();
}

void FontSizePanel::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_CLOSE)
    {
        Close(false);
        return;
    }
    if (event.GetId() != ID_RESET)
        return;
    for (const auto& entry : m_sliders)
    {
        auto* slider = dynamic_cast<wxSlider*>(wxWindow::FindWindowById(entry.first, this));
        if (!slider)
            continue;
        // SetValue sends no scroll event, so OnSlider does not run and the map has to be updated
        // here as well.
        slider->SetValue(m_defaultSize);
        if (!m_sizes)
            continue;
        auto element = m_sizes->find(entry.second);
        if (element != m_sizes->end())
            element->second["value"] = static_cast<long>(m_defaultSize);
    }
    // One redraw after the loop covers all the changed sizes.
    if (m_gauge)
        m_gauge->Redraw();
}
