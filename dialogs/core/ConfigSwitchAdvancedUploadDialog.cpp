/*
 * Asks which of two tables an upload goes to and mirrors the answer as an icon above the choices.
 * The radio buttons hold the answer: a click reaches OnRadio(), which turns the button's id into
 * target 0, 1 or 2 and passes it to the head panel, which swaps its icon. GetChoosed() reads the
 * buttons and not the panel, so the icon is display only. Button and icon both start at target 2
 * and have to be kept in step by hand.
 */
#include "dialogs/core/ConfigSwitchAdvancedUploadDialog.h"

#include "canvas/bcLabel.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcWrapper.h"
#include "drawing/DrawHelper.h"

#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
// A target without an icon file gives an invalid wxImage, and no file with an empty name is asked
// for.
wxImage switchIconOf(int target)
{
    const wxString file = CFGSW_HeadPanel::GetTargetIconFile(target);
    return file.empty() ? wxImage() : DrawHelper::GetIconImg(file);
}
} // namespace

CFGSW_HeadPanel::CFGSW_HeadPanel(wxWindow* parent, int id, int target)
    : bcParentPanel(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_target(target)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(30, 30, 0);
    auto* label = new bcLabel(this, wxID_ANY,
                              "Upload config to table A and to table B \n Do not change config switch input "
                              "while uploading config!",
                              wxDefaultPosition, wxDefaultSize, 13, true);
    label->SetProperty(2004, 0L, false);
    sizer->Add(label->W(), 0, wxALIGN_CENTER_VERTICAL);
    sizer->AddStretchSpacer(1);
    m_icon = new bcStaticBitmap(this, wxID_ANY, switchIconOf(target));
    sizer->Add(m_icon->W(), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    SetSizer(sizer);
}

// Changes the strip alone; the radio buttons stay as they are.
void CFGSW_HeadPanel::SetTarget(int target)
{
    m_target = target;
    m_icon->SetLabel(switchIconOf(target));
    Refresh();
}

wxString CFGSW_HeadPanel::GetTargetIconFile(int target)
{
    switch (target)
    {
    case 0:
        return "cfg_switch_a.png";
    case 1:
        return "cfg_switch_b.png";
    case 2:
        return "cfg_switch_both.png";
    default:
        return wxEmptyString;
    }
}

ConfigSwitchAdvancedUploadDialog::ConfigSwitchAdvancedUploadDialog(wxWindow* parent, int configType, int id,
                                                                   const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_configType(configType)
{
    BuildGui();
    // Radio events are command events and travel up to the parent, so binding the three ids on the
    // dialog is enough.
    for (int choice : {ID_A, ID_B, ID_BOTH})
        Bind(wxEVT_RADIOBUTTON, &ConfigSwitchAdvancedUploadDialog::OnRadio, this, choice);
}

void ConfigSwitchAdvancedUploadDialog::BuildGui()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Target 2 matches the button preselected below. SetValue() sends no radio event, so OnRadio()
    // would not correct a different start value.
    m_headPanel = new CFGSW_HeadPanel(this, wxID_ANY, 2);
    sizer->Add(m_headPanel, 0, wxEXPAND);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP opens the group, and the two buttons created later without the flag join it. This
    // one must therefore be created first.
    m_radioBoth = new wxRadioButton(this, ID_BOTH, "Upload to A and B (recommended) ", wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP);
    inner->Add(m_radioBoth, 0, wxALL, 5);
    inner->Add(new wxStaticText(
                   this, wxID_ANY,
                   "This uploads the same config to table A and B.\n\t Select it if confswitch not in use"),
               0, wxLEFT, 25);
    inner->Add(20, 20);
    m_radioA = new wxRadioButton(this, ID_A, "Upload to A only");
    inner->Add(m_radioA, 0, wxALL, 5);
    auto* aText = new wxStaticText(this, wxID_ANY, "This uploads the config to table A only");
    inner->Add(aText, 0, wxLEFT, 25);
    inner->Add(20, 20);
    m_radioB = new wxRadioButton(this, ID_B, "Upload to B only");
    inner->Add(m_radioB, 0, wxALL, 5);
    auto* bText = new wxStaticText(this, wxID_ANY, "This uploads the config to table B only");
    inner->Add(bText, 0, wxLEFT, 25);
    inner->Add(20, 20);
    sizer->Add(inner, 0, wxALL, 15);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
    SetSizer(sizer);
    // Fits the dialog to its content and makes that its minimum size, so it has to follow the last
    // item added.
    sizer->SetSizeHints(this);
    m_radioBoth->SetValue(true);
    // Types -1, 0 and 1 leave all three choices open. From 2 on, only the preselected button stays
    // usable, so GetChoosed() gives 2.
    if (m_configType >= 2)
    {
        for (wxWindow* w : {static_cast<wxWindow*>(m_radioA), static_cast<wxWindow*>(m_radioB),
                            static_cast<wxWindow*>(aText), static_cast<wxWindow*>(bText)})
            w->Disable();
    }
}

// Any target other than 0 and 1 gives the button for both tables, the same fallback as in
// GetChoosed().
wxRadioButton* ConfigSwitchAdvancedUploadDialog::GetChoice(int target) const
{
    switch (target)
    {
    case 0:
        return m_radioA;
    case 1:
        return m_radioB;
    default:
        return m_radioBoth;
    }
}

int ConfigSwitchAdvancedUploadDialog::GetChoosed() const
{
    if (m_radioA->GetValue())
        return 0;
    if (m_radioB->GetValue())
        return 1;
    return 2;
}

void ConfigSwitchAdvancedUploadDialog::OnRadio(wxCommandEvent& event)
{
    int target = 2;
    if (event.GetId() == ID_A)
        target = 0;
    else if (event.GetId() == ID_B)
        target = 1;
    m_headPanel->SetTarget(target);
}
