/*
 * Builds a modal question with two radio choices, a list of differing tables and a header picture
 * that follows the choice. The constructor lays out the controls with the write choice set;
 * SetChanges() then fills in the tables, moves the recommendation and fits the box to the screen.
 * After that OnRadio() keeps the picture in step with the user's clicks, and GetChoosed() reads
 * the answer straight from the buttons. Since setting a radio button from code sends no event,
 * code that changes the choice must also set the header's target.
 */
#include "dialogs/core/DifferentConfigDialog.h"

#include "canvas/bcLabel.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"
#include "common/ui/ScrollBars.h"
#include "drawing/DrawHelper.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {
/// What a window manager's frame (title bar and borders) may add to the box on the screen.
constexpr int FrameAllowance = 64;
/// The least the list of tables shows however small the screen, in lines.
constexpr int LeastLines = 4;

// A target without a file gives an empty image, which clears the picture when SetTarget() passes
// it on.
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
    // Radio button events are command events and travel up from the button to its parent, so the
    // dialog can bind them here by id.
    Bind(wxEVT_RADIOBUTTON, &DifferentConfigDialog::OnRadio, this, ID_WRITE);
    Bind(wxEVT_RADIOBUTTON, &DifferentConfigDialog::OnRadio, this, ID_DROP);
}

void DifferentConfigDialog::BuildGui()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_header = new DcHeadPanel(this, wxID_ANY, 0);
    sizer->Add(m_header, 0, wxEXPAND);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    // The tables a write would change are named every one: past what the screen holds they scroll, and
    // the choices and the buttons stay in view under them.
    m_changes = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxVSCROLL | wxBORDER_NONE);
    m_changes->SetBackgroundColour(GetBackgroundColour());
    KeepScrollBarShown(m_changes);
    // With no tables to name the list takes no room; SetChanges() shows it once there is text.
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
    // The header was created with target 0, so picture and choice agree from the start.
    m_write->SetValue(true);
}

namespace {
/// The names in one line each.
wxString nameLines(const wxArrayString& names)
{
    wxString text;
    for (const wxString& name : names)
        text += "    " + name + "\n";
    return text;
}

// The usable area of the display that holds `over`, or the application's top window when there is
// no parent. A window that lies on no display falls back to display 0.
wxRect screenArea(wxWindow* over)
{
    if (!over && wxTheApp)
        over = wxTheApp->GetTopWindow();
    const int index = over ? wxDisplay::GetFromWindow(over) : wxNOT_FOUND;
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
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
    // Removes the last line break, which would otherwise leave an empty line at the end of the
    // list.
    text.Trim();
    m_changes->ChangeValue(text);
    m_changes->Show(!text.empty());
    // As tall as the names, up to what the screen leaves beside the choices and the buttons.
    const wxRect area = screenArea(GetParent());
    // The null escape character switches off wxSplit's backslash handling, so a backslash in a
    // table name is measured as it is shown.
    const wxArrayString lines = wxSplit(text, '\n', '\0');
    const int lineHeight = m_changes->GetCharHeight();
    int width = 300;
    for (const wxString& line : lines)
        width = std::max(width, m_changes->GetTextExtent(line).x + 40);
    // The widest line plus 40 counts, but at least 300, and the screen has the last word: an area
    // 320 wide allows 256. Below 200 the list does not shrink.
    width = std::min(width, std::max(200, area.width - FrameAllowance));
    m_changes->SetMinSize(wxSize(width, LeastLines * lineHeight));
    // The list is first set to its least height, so taking that height off the sizer's minimum
    // leaves what the header, choices, buttons and borders need.
    const int fixed = GetSizer()->GetMinSize().y - LeastLines * lineHeight;
    const int room = area.height - FrameAllowance - fixed;
    const int wanted = static_cast<int>(lines.size() + 1) * lineHeight + 8;
    m_changes->SetMinSize(wxSize(width, std::max(LeastLines * lineHeight, std::min(wanted, room))));
    m_write->SetLabel(writePreselected ? "Write changes to ECU(recommended) " : "Write changes to ECU ");
    m_drop->SetLabel(writePreselected ? "Drop changes and refresh config from ECU"
                                      : "Drop changes and refresh config from ECU (recommended)");
    m_write->SetValue(writePreselected);
    m_drop->SetValue(!writePreselected);
    m_header->SetTarget(writePreselected ? 0 : 1);
    // Labels and list size have changed since the box was built, so its minimum and actual size
    // are worked out again.
    GetSizer()->SetSizeHints(this);
    Layout();
}

wxString DifferentConfigDialog::GetChangesText() const
{
    return m_changes->GetValue();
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

wxWindow* DifferentConfigDialog::GetChangesWindow() const
{
    return m_changes;
}
