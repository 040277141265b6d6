// The boxes and choosers of the error-report windows behind one replaceable object, so that a scripted
// prompter can answer them when no one sits at the screen.
#pragma once

#include "canvas/bcEvents.h"
#include "common/Descriptors.h"

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

class ErrorReportPrompter
{
public:
    virtual ~ErrorReportPrompter() = default;

    /// A modal message box with an optional link under the message; the pressed button's id.
    virtual int box(wxWindow* parent, const wxString& message, const bcLinkInfo& link,
                    const wxString& caption, long style, const MsgDlgExtraButtonsObjArray& extraButtons);
    /// A file chooser for several files; true with the chosen paths when the user pressed OK.
    virtual bool chooseFiles(wxWindow* parent, wxArrayString& paths);
    /// A folder chooser; true with the chosen folder when the user pressed OK.
    virtual bool chooseFolder(wxWindow* parent, wxString& folder);

    /// The installed prompter, or the one that shows real boxes.
    static ErrorReportPrompter& get();
    /// Makes `prompter` (not owned; null: the real boxes) the prompter; returns the one it replaces.
    static ErrorReportPrompter* install(ErrorReportPrompter* prompter);
};
