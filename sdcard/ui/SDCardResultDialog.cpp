/*
 * Builds the notice from a message and a folder, and passes that folder to a replaceable function
 * when the user asks to see it. The constructor lays out the text and two buttons and binds both
 * to one handler. That handler closes the dialog with result 0 whichever button was pressed, so
 * the caller cannot tell from the result whether the folder was opened.
 */
#include "sdcard/ui/SDCardResultDialog.h"

#include "common/DirHelper.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/mimetype.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <functional>

// The id is drawn while statics are initialised, so it is no compile-time constant and cannot be a
// case label. The header's extern declaration gives this const external linkage.
const int idSDCardOpenFolder = wxNewId();

// Hands out a reference to one function-local static, so assigning through it changes the opener
// for every dialog until it is assigned again.
std::function<bool(const wxString&)>& SDCardResultDialog::opener()
{
    static std::function<bool(const wxString&)> open = [](const wxString& folder) {
        return wxLaunchDefaultApplication(folder);
    };
    return open;
}

SDCardResultDialog::SDCardResultDialog(wxWindow* parent, const wxString& message, const wxString& folder)
    : wxDialog(parent, wxID_ANY, "Information"), m_folder(folder)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* panel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    panel->SetBackgroundColour(*wxWHITE);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->AddSpacer(10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxBitmap icon;
    // The icon is optional: without the file, or when it does not load, the row holds only the
    // text.
    const wxString iconPath = DirHelper::GetPath(DH_ICONS, true) + "ul-info-xl.png";
    if (wxFileExists(iconPath))
        icon.LoadFile(iconPath, wxBITMAP_TYPE_PNG);
    if (icon.IsOk())
        row->Add(new wxStaticBitmap(panel, wxID_ANY, icon), 0, wxEXPAND | wxALL, 5);
    row->Add(new wxStaticText(panel, wxID_ANY,
                              message + "\nFiles has been saved to: " + m_folder +
                                  "\nSee the userlog for more details"),
             0, wxEXPAND | wxALL, 5);
    row->AddSpacer(10);
    inner->Add(row, 0, wxEXPAND | wxALL, 3);
    inner->AddSpacer(10);
    panel->SetSizer(inner);
    inner->SetSizeHints(panel);
    top->Add(panel, 1, wxEXPAND | wxBOTTOM, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, idSDCardOpenFolder, "Open containing folder"), 0, wxEXPAND | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, "Close dialog"), 0, wxEXPAND | wxALL, 5);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(top);
    top->SetSizeHints(this);
    Fit();
    Bind(wxEVT_BUTTON, &SDCardResultDialog::OnButtonClick, this, wxID_OK);
    Bind(wxEVT_BUTTON, &SDCardResultDialog::OnButtonClick, this, idSDCardOpenFolder);
}

void SDCardResultDialog::OnButtonClick(wxCommandEvent& event)
{
    // An empty std::function throws when called, hence the test of opener() before the call. The
    // opener's result is ignored, and the dialog closes either way.
    if (event.GetId() == idSDCardOpenFolder && !m_folder.empty() && opener())
        opener()(m_folder);
    EndModal(0);
}
