// Small window helpers shared by the dialogs: choosing a folder.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

class Helper
{
public:
    Helper() = delete;

    /// Asks for a folder, `start` preselected, `title` as the message. With `offerRelative` and a base
    /// folder the user may keep the choice relative to `base`. The folder with one trailing separator;
    /// empty on cancel. `reserved` is kept for callers that pass it and changes nothing.
    static wxString ChooseDirectory(wxWindow* parent, const wxString& title, const wxString& start,
                                    const wxString& base, bool offerRelative, bool reserved);

    /// The folder dialog (parent, title, start folder) giving the chosen folder or empty, and the yes/no
    /// question (parent, text, caption) of ChooseDirectory; tests answer them instead of the user.
    /// Empty: the real dialogs.
    using DirectoryDialog = std::function<wxString(wxWindow*, const wxString&, const wxString&)>;
    using Question = std::function<bool(wxWindow*, const wxString&, const wxString&)>;
    static void SetDirectoryDialog(DirectoryDialog dialog);
    static void SetQuestion(Question question);
};
