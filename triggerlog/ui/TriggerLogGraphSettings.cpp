/*
 * Shows the colours and offsets of the trigger-log graph as controls and holds edits there until
 * they are confirmed. The constructor fills the swatches from TriggerLogSettingsHelper; the
 * background colour of a swatch is itself the pending value. Button clicks end in OnButton, which
 * recolours a swatch, calls UpdateSettings to carry the controls into the store, or calls
 * resetShown for the way back. The per-kind vectors run parallel to the display order, so a
 * position in one is the same position in the others.
 */
#include "triggerlog/ui/TriggerLogGraphSettings.h"

#include "triggerlog/ui/TriggerLogSettingsHelper.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// wxNewId hands these ids out at start-up, so they are not constant expressions and cannot be case
// labels; OnButton compares them one after another instead.
const int idTLogGBGColor = wxNewId();
const int idTLogScColor = wxNewId();
const int idTLogTColor = wxNewId();
const int idTLogColSave = wxNewId();
const int idTLogColApply = wxNewId();
const int idTLogColCancel = wxNewId();
const int idTlogColDefault = wxNewId();

std::function<bool(wxWindow*, wxColour&)>& TriggerLogGraphSettings::colourPicker()
{
    // The one picker object is returned by reference, so assigning to colourPicker() replaces it
    // for later calls too. The colour passed in preselects the dialog and is overwritten only
    // after OK.
    static std::function<bool(wxWindow*, wxColour&)> picker = [](wxWindow* parent, wxColour& colour) {
        wxColourData data;
        data.SetColour(colour);
        wxColourDialog dialog(parent, &data);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        colour = dialog.GetColourData().GetColour();
        return true;
    };
    return picker;
}

wxTextCtrl* TriggerLogGraphSettings::swatch(const wxColour& colour)
{
    // The parent is m_panel, which therefore has to exist before the first swatch is made.
    auto* control = new wxTextCtrl(m_panel, wxID_ANY, "", wxDefaultPosition, wxSize(45, 18), wxTE_READONLY);
    control->SetBackgroundColour(colour);
    return control;
}

TriggerLogGraphSettings::TriggerLogGraphSettings(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, TITLE, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    using S = TriggerLogSettingsHelper;
    m_panel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    auto* grid = new wxFlexGridSizer(4, 0, 0);
    const int cell = wxEXPAND | wxALL;
    auto addRow = [&](const wxString& label, wxTextCtrl* shown, int id, wxWindow* last) {
        grid->Add(new wxStaticText(m_panel, wxID_ANY, label), 0, cell, 3);
        grid->Add(shown, 0, cell, 3);
        grid->Add(new wxButton(m_panel, id, "Change"), 0, cell, 3);
        // Each row has to put four items into the four-column grid. Without the empty spacer the
        // label of the next row would slide into the fourth column.
        if (last)
            grid->Add(last, 0, wxALL | wxALIGN_CENTRE, 3);
        else
            grid->Add(1, 1, 0, cell, 3);
    };
    m_bgSwatch = swatch(S::tLog_bg);
    m_scopeSwatch = swatch(S::tLog_scope);
    m_textSwatch = swatch(S::tLog_text);
    addRow("Background color", m_bgSwatch, idTLogGBGColor, nullptr);
    addRow("Scope color", m_scopeSwatch, idTLogScColor, nullptr);
    addRow("Text color", m_textSwatch, idTLogTColor,
           new wxStaticText(m_panel, wxID_ANY, "Vertical offset\n      (in px)", wxDefaultPosition,
                            wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL));
    for (size_t i = 0; i < S::tLogEventsOrder.size(); ++i)
    {
        const int kind = S::tLogEventsOrder[i];
        wxString name = S::tLogNames[kind];
        if (!name.empty())
            name = name.Left(1).Upper() + name.Mid(1);
        const int id = wxNewId();
        const double offset = S::tLogVerticalOffsets[kind];
        auto* spin = new wxSpinCtrl(m_panel, wxID_ANY, wxString::Format("%.0f", offset), wxDefaultPosition,
                                    wxSize(85, -1), wxSP_ARROW_KEYS, -100, 100, int(offset));
        // These three vectors grow together, which lets OnButton turn the position of an id in
        // m_changeIds into its swatch.
        m_kindSwatches.push_back(swatch(S::tLogColors[kind]));
        m_offsets.push_back(spin);
        m_changeIds.push_back(id);
        grid->Add(new wxStaticText(m_panel, wxID_ANY, name + " color"), 0, cell, 3);
        grid->Add(m_kindSwatches.back(), 0, cell, 3);
        grid->Add(new wxButton(m_panel, id, "Change"), 0, cell, 3);
        grid->Add(spin, 0, wxALL, 3);
        Bind(wxEVT_BUTTON, &TriggerLogGraphSettings::OnButton, this, id);
    }
    m_panel->SetSizer(grid);
    grid->FitInside(m_panel);
    m_panel->SetScrollRate(0, 10);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_panel, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, idTLogColSave, "Save && close"), 0, wxEXPAND | wxALL, 5);
    buttons->Add(new wxButton(this, idTLogColApply, "Apply && close"), 0, wxEXPAND | wxALL, 5);
    buttons->Add(new wxButton(this, idTLogColCancel, "Cancel"), 0, wxEXPAND | wxALL, 5);
    buttons->Add(new wxButton(this, idTlogColDefault, "Default values"), 0, wxEXPAND | wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTRE | wxALL, 5);
    SetSizerAndFit(top);
    SetSize(408, 500);
    // Button clicks are command events and travel from child to parent, so binding at the dialog
    // also reaches the buttons inside m_panel.
    for (int id : {idTLogGBGColor, idTLogScColor, idTLogTColor, idTLogColSave, idTLogColApply,
                   idTLogColCancel, idTlogColDefault})
        Bind(wxEVT_BUTTON, &TriggerLogGraphSettings::OnButton, this, id);
}

void TriggerLogGraphSettings::UpdateSettings() const
{
    using S = TriggerLogSettingsHelper;
    S::tLog_bg = m_bgSwatch->GetBackgroundColour();
    S::tLog_scope = m_scopeSwatch->GetBackgroundColour();
    S::tLog_text = m_textSwatch->GetBackgroundColour();
    // The second bound keeps i inside the vectors should the order have grown since the dialog was
    // built.
    for (size_t i = 0; i < S::tLogEventsOrder.size() && i < m_kindSwatches.size(); ++i)
    {
        const int kind = S::tLogEventsOrder[i];
        S::tLogColors[kind] = m_kindSwatches[i]->GetBackgroundColour();
        S::tLogVerticalOffsets[kind] = double(m_offsets[i]->GetValue());
    }
}

void TriggerLogGraphSettings::resetShown()
{
    using S = TriggerLogSettingsHelper;
    m_bgSwatch->SetBackgroundColour(S::tLog_bg);
    m_scopeSwatch->SetBackgroundColour(S::tLog_scope);
    m_textSwatch->SetBackgroundColour(S::tLog_text);
    for (size_t i = 0; i < S::tLogEventsOrder.size() && i < m_kindSwatches.size(); ++i)
    {
        const int kind = S::tLogEventsOrder[i];
        m_kindSwatches[i]->SetBackgroundColour(S::tLogColors[kind]);
        m_offsets[i]->SetValue(int(S::tLogVerticalOffsets[kind]));
    }
}

void TriggerLogGraphSettings::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    wxTextCtrl* shown = id == idTLogGBGColor  ? m_bgSwatch
                        : id == idTLogScColor ? m_scopeSwatch
                        : id == idTLogTColor  ? m_textSwatch
                                              : nullptr;
    for (size_t i = 0; !shown && i < m_changeIds.size(); ++i)
        if (m_changeIds[i] == id)
            shown = m_kindSwatches[i];
    // A picked colour stays in the swatch; the store sees it when UpdateSettings runs.
    if (shown)
    {
        wxColour colour = shown->GetBackgroundColour();
        if (colourPicker()(this, colour))
        {
            shown->SetBackgroundColour(colour);
            Refresh();
        }
        return;
    }
    // Both buttons write the same values here; the id given to EndModal tells the caller which one
    // was pressed. EndModal needs the dialog to run under ShowModal.
    if (id == idTLogColSave || id == idTLogColApply)
    {
        UpdateSettings();
        EndModal(id);
    }
    else if (id == idTLogColCancel)
        EndModal(idTLogColCancel);
    else if (id == idTlogColDefault)
    {
        // setDefaults changes the store itself, so the controls have to be reloaded afterwards,
        // and a later Cancel does not bring the earlier values back.
        TriggerLogSettingsHelper::setDefaults();
        resetShown();
        Refresh();
    }
}
