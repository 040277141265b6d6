// The questions and notices the firmware windows put to the user — message boxes, file choosers, the
// project dialog, the header-not-found dialog and user-log lines — behind one replaceable object, so that
// a scripted prompter can answer them when no one sits at the screen.
#pragma once

#include "common/Containers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

class FirmwareConfigItemArray;
class wxWindow;

class FirmwareUiPrompter
{
public:
    enum BoxStyle
    {
        BOX_PLAIN = 0,         ///< OK, centred
        BOX_PLAIN_NOT_CENTRED, ///< OK only
        BOX_WARNING,           ///< OK with the warning icon
        BOX_ERROR              ///< OK with the error icon
    };

    virtual ~FirmwareUiPrompter() = default;

    /// A modal message box; an empty caption is the framework's default one.
    virtual void messageBox(const wxString& text, const wxString& caption, BoxStyle style);
    /// A modal question with Yes and No and the warning icon; true when the user answered Yes.
    virtual bool askYesNo(const wxString& text, const wxString& caption);
    /// A modal question with OK and Cancel; true when the user answered OK.
    virtual bool askOkCancel(const wxString& text, const wxString& caption);
    /// The summary of an upload asked before anything reaches the ECU, through askOkCancel, which shows it
    /// in a box whose list scrolls (UploadSummaryDialog): it ends "OK: upload the file. Cancel: send nothing
    /// to the ECU." (unless it tells Cancel's words itself); true on OK. A decline is told in the user log
    /// and the status bar; OK takes an earlier decline's words out of the status bar.
    bool askUpload(const wxString& summary, const wxString& caption);
    /// An error box with "OK" and "Try again!"; true when the user wants another try.
    virtual bool askRetry(const wxString& text, const wxString& caption);
    /// A file-open dialog starting in `folder`; true with the full path in `path` when the user chose one.
    virtual bool chooseFile(const wxString& message, const wxString& folder, const wxString& wildcard,
                            wxString& path);
    /// The project dialog of `type` ("config_upload" or "config") over the project's items; true with the
    /// chosen configuration files, in row order, when the user confirmed.
    virtual bool chooseProjectFiles(wxWindow* parent, const wxString& type, const wxString& title,
                                    const wxString& okLabel, const FirmwareConfigItemArray& items,
                                    wxArrayString& files);
    /// The warning that no firmware header was found for `version`, with a button opening the web tool.
    virtual void headerNotFound(const wxString& version);
    /// One line of the user log: the catalogue message of `key`, its placeholders filled from `values`.
    virtual void userLogMessage(const wxString& key, const StringHash& values = StringHash());
    /// An HTML message for the user log.
    virtual void userLogHtml(const wxString& html);
    /// Tells `text` in the first field of the main window's status bar, where there is one, and on the
    /// accessibility bus as the bar's description.
    virtual void tellInStatusBar(const wxString& text);

    /// The installed prompter, or the one that asks the user through real dialogs.
    static FirmwareUiPrompter& get();
    /// Makes `prompter` (not owned; null: the real dialogs) the prompter; returns the one it replaces.
    static FirmwareUiPrompter* install(FirmwareUiPrompter* prompter);

private:
    /// askUpload is asking: askOkCancel shows the upload's summary box.
    bool m_askingUpload = false;
};

/// Shows the catalogue message "header_not_found_str" for the version in a warning dialog with a button
/// "Open webtool"; returns when the user closes it.
void ShowHeaderNotFoundStrDlg(const wxString& version);
