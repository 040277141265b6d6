// What the main window's file, configuration and firmware commands ask of the world outside the window:
// file choosers, the connected-ECU prompts, starting an external program, and opening a window by its
// name. Each is a replaceable function, so a test answers the questions and records what was started.
#pragma once

#include "common/wxVariantHash.h"
#include "dialogs/device/PromptAnswers.h"

#include <wx/event.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class wxWindow;

/// Posted to the main window by the configuration download when the ECU's configuration is in a file;
/// the event's string is that file.
wxDECLARE_EVENT(EVT_CONFIG_DOWNLOAD_FINISHED, wxCommandEvent);

struct FileCommandServices
{
    /// A file dialog: `save` asks for a new file (with the overwrite question), else for an existing
    /// one. True with the full path when the user chose one.
    std::function<bool(wxWindow* parent, const wxString& message, const wxString& folder,
                       const wxString& defaultFile, const wxString& wildcard, bool save, wxString& path)>
        chooseFile;
    /// Starts a program without waiting for it: argv[0] is the program, every other entry one argument
    /// as it stands (no shell reads it). The process id, 0 when it could not start.
    std::function<long(const std::vector<wxString>& argv)> execute;
    /// The question put when a configuration is opened while an ECU is connected: the buttons of
    /// `flags` (1 upload, 2 advanced upload and verify, 4 go offline, 8 cancel).
    std::function<ConnectedConfigAnswer(wxWindow* parent, int flags)> connectedConfigPrompt;
    /// The table-set choice of the advanced upload for the active set.
    std::function<UploadTarget(wxWindow* parent, int activeSet)> chooseUploadTarget;
    /// The question before a firmware upload without the wizard: the wizard, the plain upload, or nothing.
    std::function<FirmwareUploadAnswer(wxWindow* parent)> firmwareUploadPrompt;
    /// The configuration cannot be saved in its own format (no firmware header; `reason` says where it
    /// was looked for): the web tool, a download of the configuration (into a chosen folder), the MSQ
    /// export of what the program holds, or nothing.
    std::function<SaveConfigAnswer(wxWindow* parent, const wxString& firmwareVersion, bool online,
                                   const wxString& reason)>
        saveConfigErrorPrompt;
    /// After a firmware upload: the configuration file to upload and burn (empty: none). `zeltaUnsaved`:
    /// the Zelta display's configuration was not saved before the upload.
    std::function<wxString(wxWindow* parent, bool zeltaUnsaved)> configAfterFirmwarePrompt;
    /// Opens a window by its name with its arguments instead of the window registry (tests fill it);
    /// false when it did not open.
    std::function<bool(const wxString& window, wxWindow* parent, const wxVariantHash& args)> openWindow;

    /// The installed services; each empty member falls back to the real one.
    static FileCommandServices& get();

    /// Replaces the services for its lifetime (tests).
    class Scope
    {
    public:
        explicit Scope(FileCommandServices services);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FileCommandServices* m_previous;
    };
};

/// The real implementations behind the services.
namespace FileCommandDefaults {
/// A save dialog's file dialog; the path of a save carries the chosen filter's extension (withExtension).
bool chooseFile(wxWindow* parent, const wxString& message, const wxString& folder,
                const wxString& defaultFile, const wxString& wildcard, bool save, wxString& path);
long execute(const std::vector<wxString>& argv);
ConnectedConfigAnswer connectedConfigPrompt(wxWindow* parent, int flags);
UploadTarget chooseUploadTarget(wxWindow* parent, int activeSet);
FirmwareUploadAnswer firmwareUploadPrompt(wxWindow* parent);
SaveConfigAnswer saveConfigErrorPrompt(wxWindow* parent, const wxString& firmwareVersion, bool online,
                                       const wxString& reason);
wxString configAfterFirmwarePrompt(wxWindow* parent, bool zeltaUnsaved);
/// `path` with the extension of filter `filterIndex` of `wildcard` ("Quor config file
/// (*.quorcfg)|*.quorcfg"): a name that already ends in it, in any case, keeps its own; another gets it
/// appended. A filter of no one extension ("*.*", "*") leaves the path as it is.
wxString withExtension(const wxString& path, const wxString& wildcard, int filterIndex);
} // namespace FileCommandDefaults
