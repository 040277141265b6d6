// The project wizard: a project name, a firmware with its sensor patches chosen in the firmware selection
// dialog, and a new ".quorprj" file written where the user says, the result told in the user log.
#pragma once

#include "firmware/ui/SimpleFwPanel.h"

#include <wx/dialog.h>

#include <functional>

class wxTextCtrl;

class ProjectWizard : public wxDialog
{
public:
    enum
    {
        idFirmware = 0,
        idSave = 1,
        idCancel = 2,
        idSaveAndLoad = 3
    };

    /// The save-mode file chooser (parent, title, folder, filter); empty on cancel. Replaceable by tests.
    using SaveChooser = std::function<wxString(wxWindow*, const wxString&, const wxString&, const wxString&)>;
    static void SetSaveChooser(SaveChooser chooser);

    ProjectWizard(const FirmwareInfo& info, wxWindow* parent, int id = wxID_ANY,
                  const wxString& title = "New project");

    /// Shows the firmware selection dialog; on OK its selection becomes the wizard's firmware.
    void SetupFirmware();
    /// True only when the project file was written.
    bool SetupAndSaveProject();

    const wxString& savedPath() const { return m_savedPath; }
    wxTextCtrl* nameField() const { return m_name; }
    SimpleFwDlg* firmwareDialog() const { return m_fwDlg; }
    const FirmwareConfigItemArray& firmwareItems() const { return m_items; }

private:
    void OnButton(wxCommandEvent& event);

    SimpleFwDlg* m_fwDlg = nullptr;
    wxTextCtrl* m_name = nullptr;
    FirmwareConfigItemArray m_items;
    FirmwareConfigItemOwner m_owner;
    wxString m_savedPath;
};
