#include "dialogs/core/DifferentConfigDialog.h"

#include "canvas/bcLabel.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"
#include "drawing/DrawHelper.h"

#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
wxImage pictureOf(int target)
{
    const wxString file = DcHeadPanel::GetTargetIconFile(target);
    return file.empty() ? wxImage() : DrawHelper::GetImage(file, DH_GRAPHICS);
}
} // namespace

DcHeadPanel::DcHeadPanel(wxWindow* parent, int id, int target)
    : bcParentPanel(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_target(target)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(30, 30, 0);
    auto* label = new bcLabel(this, wxID_ANY, "Config has been modified.", wxDefaultPosition, wxDefaultSize,
                              BCL_AUTOSIZE | BCL_TRANSPARENT | BCL_NOBORDER);
    sizer->Add(label->W(), 0, wxALIGN_CENTER_VERTICAL);
    // The stretching spacer keeps the picture at the right edge.
    sizer->AddStretchSpacer(1);
    m_picture = new bcStaticBitmap(this, wxID_ANY, pictureOf(target));
    sizer->Add(m_picture->W(), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    SetSizer(sizer);
}

void DcHeadPanel::SetTarget(int target)
{
    m_target = target;
    m_picture->SetLabel(pictureOf(target));
    Refresh();
}

wxString DcHeadPanel::GetTargetIconFile(int target)
{
    switch (target)
    {
    case 0:
        return "laptop2ecu-a.png";
    case 1:
        return "laptop2ecu-b.png";
    default:
        return wxEmptyString;
    }
}

DifferentConfigDialog::DifferentConfigDialog(wxWindow* parent, int id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    BuildGui();
    Bind(wxEVT_RADIOBUTTON, &DifferentConfigDialog::OnRadio, this, ID_WRITE);
    Bind(wxEVT_RADIOBUTTON, &DifferentConfigDialog::OnRadio, this, ID_DROP);
}

void DifferentConfigDialog::BuildGui()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_header = new DcHeadPanel(this, wxID_ANY, 0);
    sizer->Add(m_header, 0, wxEXPAND);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    m_changes = new wxStaticText(this, wxID_ANY, wxString());
    m_changes->Hide();
    inner->Add(m_changes, 0, wxALL, 5);
    m_write = new wxRadioButton(this, ID_WRITE, "Write changes to ECU(recommended) ");
    inner->Add(m_write, 0, wxALL, 5);
    inner->Add(20, 20);
    m_drop = new wxRadioButton(this, ID_DROP, "Drop changes and refresh config from ECU");
    inner->Add(m_drop, 0, wxALL, 5);
    inner->Add(20, 20);
    sizer->Add(inner, 0, wxALL, 15);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    m_write->SetValue(true);
}

namespace {
/// The names in one line each, at most `shown` of them.
wxString nameLines(const wxArrayString& names)
{
    constexpr size_t shown = 12;
    wxString text;
    for (size_t i = 0; i < names.size() && i < shown; ++i)
        text += "    " + names[i] + "\n";
    if (names.size() > shown)
        text += wxString::Format("    ... and %u more\n", static_cast<unsigned>(names.size() - shown));
    return text;
}
} // namespace

void DifferentConfigDialog::SetChanges(const wxArrayString& userTables, const wxArrayString& otherTables,
                                       bool writePreselected)
{
    wxString text;
    if (!userTables.empty())
        text += "Changed by you, not yet in the ECU:\n" + nameLines(userTables);
    if (!otherTables.empty())
        text += "Different from the ECU without a change of yours (writing would overwrite the ECU's):\n" +
                nameLines(otherTables);
    m_changes->SetLabel(text.Trim());
    m_changes->Show(!text.empty());
    m_write->SetLabel(writePreselected ? "Write changes to ECU(recommended) " : "Write changes to ECU ");
    m_drop->SetLabel(writePreselected ? "Drop changes and refresh config from ECU"
                                      : "Drop changes and refresh config from ECU (recommended)");
    m_write->SetValue(writePreselected);
    m_drop->SetValue(!writePreselected);
    m_header->SetTarget(writePreselected ? 0 : 1);
    GetSizer()->SetSizeHints(this);
    Layout();
}

wxString DifferentConfigDialog::GetChangesText() const
{
    return m_changes->GetLabel();
}

int DifferentConfigDialog::GetChoosed() const
{
    if (m_write->GetValue())
        return 0;
    return m_drop->GetValue() ? 1 : 0;
}

void DifferentConfigDialog::OnRadio(wxCommandEvent& event)
{
    m_header->SetTarget(event.GetId() == ID_DROP ? 1 : 0);
}
