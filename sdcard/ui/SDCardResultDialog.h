// The notice after a save run: how many logs were created, where, and a button that opens that folder
// in the desktop's file manager.
#pragma once

#include <wx/dialog.h>

#include <functional>

extern const int idSDCardOpenFolder;

class SDCardResultDialog : public wxDialog
{
public:
    SDCardResultDialog(wxWindow* parent, const wxString& message, const wxString& folder);

    /// The folder opener; tests replace it.
    static std::function<bool(const wxString& folder)>& opener();

private:
    void OnButtonClick(wxCommandEvent& event);

    wxString m_folder;
};
