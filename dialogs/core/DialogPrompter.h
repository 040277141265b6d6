// The message boxes the data-defined dialogs put to the user, behind one replaceable object so that a
// scripted prompter can answer them when no one sits at the screen.
#pragma once

#include <wx/string.h>

class wxWindow;

class DialogPrompter
{
public:
    virtual ~DialogPrompter() = default;
    /// A modal box with the framework's message-box flags; the answer is wxYES, wxNO, wxOK or wxCANCEL
    /// (closing the box counts as wxCANCEL).
    virtual int ask(wxWindow* parent, const wxString& message, const wxString& caption, long style);

    /// The installed prompter, or the one showing real boxes.
    static DialogPrompter& get();
    /// Makes `prompter` (not owned; null: the real boxes) the prompter; returns the one it replaces.
    static DialogPrompter* install(DialogPrompter* prompter);
};
