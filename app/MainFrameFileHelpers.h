// What the main window's file, configuration and held-command handlers share: their boxes, log lines,
// file choosers and notices (one set, so that each reaches the user the same way).
#pragma once

#include "app/FileCommandServices.h"
#include "app/MyApp.h"
#include "config/ErrorPresenter.h"
#include "controls/InfoWindow.h"

#include <wx/msgdlg.h>
#include <wx/string.h>

namespace MainFrameFileHelpers {

const char* const LOG_WILDCARD = "Log files (*.quorlog)|*.quorlog;|Any files (*.*)|*.*";
/// How long a command that needs the ECU waits for the link that reads it (a read of the pages takes a
/// second or two; a link lost meanwhile looks for the ECU again).
inline constexpr int HeldCommandsBoundS = 60;
const char* const ECU_NOT_DETECTED = "ECU is not detected!";

inline int box(const wxString& text, const wxString& caption, long style,
               const MsgDlgExtraButtonsObjArray& buttons = MsgDlgExtraButtonsObjArray(),
               wxWindow* parent = nullptr)
{
    return MyApp::ShowMessageBox(text, caption, style, buttons, parent);
}

inline bool chooseFile(wxWindow* parent, const wxString& message, const wxString& folder,
                       const wxString& defaultFile, const wxString& wildcard, bool save, wxString& path)
{
    const auto& chooser = FileCommandServices::get().chooseFile;
    return chooser
               ? chooser(parent, message, folder, defaultFile, wildcard, save, path)
               : FileCommandDefaults::chooseFile(parent, message, folder, defaultFile, wildcard, save, path);
}

inline void userLog(int type, const wxString& text)
{
    ErrorPresenter::get().userLog(type, text);
}

/// The looks of the notices of saving and checking a configuration, each sliding in and fading.
enum NoticeLook
{
    NOTICE_ERROR = INFOWINDOW_ERROR | INFOWINDOW_SLIDE | INFOWINDOW_FADE,
    NOTICE_WARNING = INFOWINDOW_WARNING | INFOWINDOW_SLIDE | INFOWINDOW_FADE,
    NOTICE_INFO = INFOWINDOW_INFO | INFOWINDOW_SLIDE | INFOWINDOW_FADE
};

/// A notification window that goes by itself after `ms`; the user goes on working meanwhile.
inline void notify(wxWindow* parent, const wxString& title, const wxString& text, NoticeLook look,
                   unsigned ms)
{
    InfoWindow::Display(parent, title, text, look, ms, 1);
}

} // namespace MainFrameFileHelpers
