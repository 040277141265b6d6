/*
 * Lays out the form for generating a trigger WAV and hands its entries back as text. The
 * constructor fills the type list and builds the controls row by row; after the dialog closes, the
 * caller fetches the directory and the parameter list through separate getters. Nothing typed is
 * checked here, so whoever uses the values has to validate them.
 */
#include "audio/ui/SignalGenDialog.h"

#include "audio/SignalGen.h"

#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

SignalGenDialog::SignalGenDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Generate trigger WAV")
{
    // Has to run before the type box is created, because the box copies the list at construction.
    FillTypeArr();
    // Two columns: each setting adds its label and then its field, so the order of the Add calls
    // alone decides the rows.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    const auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALL, 5);
    };
    // A text field above its help text, the pair filling the right cell.
    const auto withHelp = [&](wxTextCtrl* field, const wxString& help) {
        auto* stack = new wxBoxSizer(wxVERTICAL);
        stack->Add(field, 0, wxEXPAND, 0);
        stack->Add(new wxStaticText(this, wxID_ANY, help), 0, wxALL, 5);
        grid->Add(stack, 1, wxEXPAND | wxALL, 5);
    };

    label("Output directory");
    m_dirPicker = new wxDirPickerCtrl(this, wxID_ANY, "", "Select output directory", wxDefaultPosition,
                                      wxDefaultSize, wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    grid->Add(m_dirPicker, 1, wxEXPAND | wxALL, 5);

    label("Trigger type");
    m_typeCombo =
        new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, m_typeArr, wxCB_DROPDOWN);
    grid->Add(m_typeCombo, 0, wxALL, 5);

    label("RPM settings");
    m_rpmCtrl = new wxTextCtrl(this, wxID_ANY, "");
    withHelp(m_rpmCtrl,
             "Eg. 1000 for constant RPM, or 180-1740 for sweeping\nfrom 180 to 1740, or "
             "140-200-200-3000 for rev up\nfrom 140 to 3000 RPM in 4 steps, holding 200 RPM for a while");

    label("WAV length (in secs)");
    // The spin control keeps the length between 10 and 600 seconds and starts at 60.
    m_lengthSpin =
        new wxSpinCtrl(this, wxID_ANY, "60", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 10, 600, 60);
    grid->Add(m_lengthSpin, 0, wxALL, 5);

    label("Sectrig position");
    m_secTrigCtrl = new wxTextCtrl(this, wxID_ANY, "");
    withHelp(m_secTrigCtrl,
             "Eg. 15-30 for sectrig rising edge=15..30crankdeg or\n15-25-20 for sweeping sectrig "
             "20+-5 degree");

    label("Amplitude");
    m_amplitudeCtrl = new wxTextCtrl(this, wxID_ANY, "1000");
    withHelp(m_amplitudeCtrl,
             "Amplitude=1000 is normal 100%, eg. 100 for 10% amplitude,\n100-1000 for 10%-100%");

    label("Normal tooth relative\namplitude");
    m_normToothCtrl = new wxTextCtrl(this, wxID_ANY, "1000");
    withHelp(m_normToothCtrl, "Amplitude=1000 for 100%");

    // An empty cell under the labels, which pushes the buttons into the field column.
    grid->Add(2, 2);
    grid->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL, 10);
    SetSizer(grid);
    // Fits the dialog to its contents and makes that its smallest size.
    grid->SetSizeHints(this);
}

void SignalGenDialog::FillTypeArr()
{
    m_typeArr.Clear();
    for (const char* code : SignalGen::OFFERED_CODES)
        m_typeArr.Add(code);
}

// Prefers the text as typed; GetPath() serves where the picker has no text field.
wxString SignalGenDialog::getOutputDirectory() const
{
    return m_dirPicker->GetTextCtrl() ? m_dirPicker->GetTextCtrl()->GetValue() : m_dirPicker->GetPath();
}

// The receiver goes by position, so the order must not change. Position 0 is a fixed entry and the
// settings follow from 1: type, rpm, length, sectrig position, amplitude, normal tooth amplitude.
// An untouched length of 60 arrives as "60" at position 3.
wxArrayString SignalGenDialog::getParameters() const
{
    wxArrayString list;
    list.Add("");
    list.Add(m_typeCombo->GetValue());
    list.Add(m_rpmCtrl->GetValue());
    list.Add(wxString::Format("%d", m_lengthSpin->GetValue()));
    list.Add(m_secTrigCtrl->GetValue());
    list.Add(m_amplitudeCtrl->GetValue());
    list.Add(m_normToothCtrl->GetValue());
    return list;
}
