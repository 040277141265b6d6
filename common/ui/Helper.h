// Small window helpers shared by the dialogs: a message box that gives back the pressed button, and choosing
// a folder.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

class Helper
{
public:
    Helper() = delete;

    /// Shows the standard message dialog modally and returns the identifier of the pressed button as the
    /// dialog ends (wxID_YES, wxID_NO, wxID_OK, wxID_CANCEL), not the wxYES/wxNO flags. (-1, -1) lets the
    /// framework place it; `style` goes through unchanged.
    static int K7MessageBox(const wxString& message, const wxString& caption, int style, wxWindow* parent,
                            int x, int y);

    /// Asks for a folder, `initialFolder` preselected, `message` as the prompt. With `offerRelative` and a
    /// base folder the user may keep the choice relative to `baseFolder`. The folder with one trailing
    /// separator; empty on cancel.
    static wxString ChooseDirectory(wxWindow* parent, const wxString& message, const wxString& initialFolder,
                                    const wxString& baseFolder, bool offerRelative);

    /// The text ChooseDirectory gives for the folder `chosen` (empty: cancelled): its last component is the
    /// name part, so with `relative` the base folder itself becomes ".." + separator + its name. A path on
    /// another volume than `baseFolder` stays absolute.
    static wxString ChosenFolderText(const wxString& chosen, const wxString& baseFolder, bool relative);

    /// The folder dialog (parent, message, initial folder) giving the chosen folder or empty, and the yes/no
    /// question (parent, text, caption) of ChooseDirectory; tests answer them instead of the user.
    /// Empty: the real dialogs.
    using DirectoryDialog = std::function<wxString(wxWindow*, const wxString&, const wxString&)>;
    using Question = std::function<bool(wxWindow*, const wxString&, const wxString&)>;
    static void SetDirectoryDialog(DirectoryDialog dialog);
    static void SetQuestion(Question question);
    /// A yes/no question over `parent` (the Question set above where tests set one); true for Yes.
    static bool Ask(wxWindow* parent, const wxString& text, const wxString& caption);
};
