#include "firmware/ui/ManualDownloadPanel.h"

#include "common/DirHelper.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>

ManualDownloadPanel::ManualDownloadPanel(wxWindow* parent, int copyId, int openId, int proportion, int border)
{
    panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    sizer = new wxBoxSizer(wxVERTICAL);
    status = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    sizer->Add(status, proportion, wxALL | wxEXPAND, border);
    sizer->Add(
        new wxStaticText(panel, wxID_ANY, "You can download the new bootloader manually with this link."),
        proportion, wxALL | wxEXPAND, border);
    url = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    sizer->Add(url, proportion, wxALL | wxEXPAND, border);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(panel, copyId, "Copy URL to clipboard"), 0, wxALL, 3);
    row->Add(new wxButton(panel, openId, "Open"), 0, wxALL, 3);
    sizer->Add(row, proportion, wxALL | wxEXPAND, border);
    panel->SetSizer(sizer);
    panel->Hide();
}

wxString ManualDownloadPanel::chooseFetchedFile(wxWindow* parent)
{
    // The folder's name without a trailing separator: the dialog then shows the folder itself, not its
    // parent with the folder selected.
    wxFileDialog dialog(parent, wxFileSelectorPromptStr, DirHelper::GetPath(DH_WEBCACHE, false),
                        wxEmptyString, "Any files (*.*)|*.*", wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetDirectory() + DirHelper::Separ() + dialog.GetFilename();
}
