#include "app/FileCommandServices.h"

#include "app/MyApp.h"
#include "common/Descriptors.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

#include <memory>

wxDEFINE_EVENT(EVT_CONFIG_DOWNLOAD_FINISHED, wxCommandEvent);

FileCommandServices& FileCommandServices::get()
{
    static FileCommandServices services;
    return services;
}

FileCommandServices::Scope::Scope(FileCommandServices services) : m_previous(new FileCommandServices(get()))
{
    get() = std::move(services);
}

FileCommandServices::Scope::~Scope()
{
    get() = *m_previous;
    delete m_previous;
}

namespace FileCommandDefaults {

bool chooseFile(wxWindow* parent, const wxString& message, const wxString& folder,
                const wxString& defaultFile, const wxString& wildcard, bool save, wxString& path)
{
    const long style =
        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(parent, message.empty() ? wxString(wxFileSelectorPromptStr) : message, folder,
                        defaultFile, wildcard, style);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

long execute(const std::vector<wxString>& argv)
{
    if (argv.empty())
        return 0;
    // The arguments go to the program as they are: a path with blanks or quotes stays one argument.
    std::vector<const wchar_t*> pointers;
    for (const wxString& arg : argv)
        pointers.push_back(arg.wc_str());
    pointers.push_back(nullptr);
    return wxExecute(pointers.data(), wxEXEC_ASYNC);
}

int connectedConfigPrompt(wxWindow*, int flags)
{
    // The answers ride on extra buttons whose ids are far from the standard ones.
    constexpr long BASE = 7100;
    MsgDlgExtraButtonsObjArray buttons;
    if (flags & 1)
        buttons.Add(MsgDlgExtraButtons(BASE + 0, "Config upload"));
    if (flags & 2)
    {
        buttons.Add(MsgDlgExtraButtons(BASE + 1, "Config Upload Advanced"));
        buttons.Add(MsgDlgExtraButtons(BASE + 2, "Config Verify"));
    }
    if (flags & 4)
        buttons.Add(MsgDlgExtraButtons(BASE + 3, "Go offline"));
    if (flags & 8)
        buttons.Add(MsgDlgExtraButtons(BASE + 4, "Cancel"));
    const int pressed = MyApp::ShowMessageBox("ECU is connected. Please, choose an option.", "Confirm",
                                              wxICON_QUESTION, buttons);
    return pressed >= BASE && pressed <= BASE + 4 ? pressed - BASE : 4;
}

int chooseUploadTarget(wxWindow* parent, int activeSet)
{
    const wxString choices[] = {"Upload to A only", "Upload to B only", "Upload to A and B (recommended) "};
    wxSingleChoiceDialog dialog(parent,
                                activeSet < 0 ? wxString("Active table set: unknown")
                                              : wxString::Format("Active table set: %c", 'A' + activeSet),
                                "Upload Advanced", 3, choices);
    dialog.SetSelection(2);
    return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
}

} // namespace FileCommandDefaults
