/*
 * Keeps one process-wide set of replaceable functions and, beside it, the real dialogs and the
 * process start. The set begins with every member empty, and get() hands out a reference, so a
 * change is seen by every later caller. A Scope exchanges the whole set and puts the earlier one
 * back when it ends, so nested scopes must end in reverse order. The prompts run modal dialogs and
 * translate their return codes into answers or paths.
 */
#include "app/FileCommandServices.h"

#include "common/DirHelper.h"
#include "dialogs/core/ConfigSwitchAdvancedUploadDialog.h"
#include "dialogs/device/DevicePrompts.h"

#include <wx/filedlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <memory>

wxDEFINE_EVENT(EVT_CONFIG_DOWNLOAD_FINISHED, wxCommandEvent);

FileCommandServices& FileCommandServices::get()
{
    static FileCommandServices services;
    return services;
}

// The initializer copies the current set before the body overwrites it; the copy is deleted again
// in the destructor.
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
    // The toolkit's dialog takes the name as it is typed: a save gets the filter's extension once.
    path = save ? withExtension(dialog.GetPath(), wildcard, dialog.GetFilterIndex()) : dialog.GetPath();
    return true;
}

wxString withExtension(const wxString& path, const wxString& wildcard, int filterIndex)
{
    // The 0 turns off the escape character of wxSplit, so a backslash in the wildcard stays
    // ordinary text.
    const wxArrayString parts = wxSplit(wildcard, '|', 0);
    // Descriptions and patterns alternate: filter 1 has its pattern at index 3. A negative index
    // counts as filter 0.
    const size_t at = 2 * static_cast<size_t>(filterIndex < 0 ? 0 : filterIndex) + 1;
    if (at >= parts.size())
        return path;
    // The filter's first pattern of the form "*.ext" names the extension.
    wxString extension;
    // From "*.*;*.quorcfg" the first pattern is passed over and ".quorcfg" is taken. A pattern
    // such as "zelta*.quorcfg" names no extension here, as it does not begin with "*.".
    for (const wxString& pattern : wxSplit(parts[at], ';', 0))
        if (pattern.StartsWith("*.") && pattern.size() > 2 && !pattern.Mid(2).Contains("*") &&
            !pattern.Mid(2).Contains("?"))
        {
            extension = pattern.Mid(1);
            break;
        }
    if (extension.empty() || path.empty())
        return path;
    // With ".quorcfg", "tune.QUORCFG" stays as it is and "tune.bak" becomes "tune.bak.quorcfg".
    return path.Lower().EndsWith(extension.Lower()) ? path : path + extension;
}

long execute(const std::vector<wxString>& argv)
{
    if (argv.empty())
        return 0;
    // The arguments go to the program as they are: a path with blanks or quotes stays one argument.
    std::vector<const wchar_t*> pointers;
    for (const wxString& arg : argv)
        pointers.push_back(arg.wc_str());
    // wxExecute finds the end of the argument list by this null entry.
    pointers.push_back(nullptr);
    return wxExecute(pointers.data(), wxEXEC_ASYNC);
}

ConnectedConfigAnswer connectedConfigPrompt(wxWindow* parent, int flags)
{
    OpenQuorCfgDialog dialog(parent, wxID_ANY, wxString(), flags);
    return connectedConfigAnswerOf(dialog.ShowModal());
}

FirmwareUploadAnswer firmwareUploadPrompt(wxWindow* parent)
{
    AdvFirmwareUploadDialog dialog(parent, wxID_ANY, wxString(), 7);
    return firmwareUploadAnswerOf(dialog.ShowModal());
}

SaveConfigAnswer saveConfigErrorPrompt(wxWindow* parent, const wxString& firmwareVersion, bool online,
                                       const wxString& reason)
{
    SaveConfigErrorDialog dialog(parent, wxID_ANY, wxString(), firmwareVersion, online, reason);
    dialog.CentreOnScreen();
    return saveConfigAnswerOf(dialog.ShowModal());
}

wxString configAfterFirmwarePrompt(wxWindow* parent, bool zeltaUnsaved)
{
    if (zeltaUnsaved)
    {
        ZeltaCfgUploadHelperDlg helper(parent);
        const ZeltaConfigAnswer choice = zeltaConfigAnswerOf(helper.ShowModal());
        if (choice == ZeltaConfigAnswer::DefaultConfig)
        {
            wxString path;
            return chooseFile(parent, "Select config file to upload",
                              DirHelper::GetPath(DH_DEFAULT_FW_CONFIGS, true), wxString(),
                              "QUORCFG files (*.quorcfg)|zelta*.quorcfg|All files (*.*)|*.*", false, path)
                       ? path
                       : wxString();
        }
        // An earlier configuration goes on to the same dialog as the case without the Zelta
        // question; any other answer means no upload.
        if (choice != ZeltaConfigAnswer::EarlierConfig)
            return wxString();
    }
    wxString latest = CfgUploadDlg::latestConfigFile(DirHelper::GetPath(DH_WORKDIR, true));
    CfgUploadDlg dialog(parent, latest);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.m_fileNameText->GetValue();
}

UploadTarget chooseUploadTarget(wxWindow* parent, int activeSet)
{
    ConfigSwitchAdvancedUploadDialog dialog(parent, activeSet, wxID_ANY, "Upload Advanced");
    // A cancelled dialog is turned into -1 here, so its last selection is never taken for a
    // choice.
    return uploadTargetOf(dialog.ShowModal() == wxID_OK ? dialog.GetChoosed() : -1);
}

} // namespace FileCommandDefaults
