/*
 * Asks the user yes/no questions and for folders, through real dialogs or through callables
 * installed in their place. Ask and ChooseDirectory look up the installed callable on each call,
 * so a change takes effect at the next one; K7MessageBox goes straight to the real dialog. A
 * chosen folder passes through the optional relative-path question and ends in ChosenFolderText,
 * which builds the returned text.
 */
#include "common/ui/Helper.h"

#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

namespace {
Helper::DirectoryDialog& directoryDialog()
{
    // Created on first use, so a setter may run even during another file's static initialization.
    static Helper::DirectoryDialog dialog;
    return dialog;
}
Helper::Question& question()
{
    static Helper::Question ask;
    return ask;
}
} // namespace

void Helper::SetDirectoryDialog(DirectoryDialog dialog)
{
    directoryDialog() = std::move(dialog);
}
void Helper::SetQuestion(Question ask)
{
    question() = std::move(ask);
}

int Helper::K7MessageBox(const wxString& message, const wxString& caption, int style, wxWindow* parent, int x,
                         int y)
{
    wxMessageDialog dialog(parent, message, caption, style, wxPoint(x, y));
    return dialog.ShowModal();
}

wxString Helper::ChosenFolderText(const wxString& chosen, const wxString& baseFolder, bool relative)
{
    if (chosen.empty())
        return wxString();
    // The chosen folder's own name is the name part; a trailing separator would leave it empty.
    wxString path = chosen;
    // The length test keeps a lone "/" from being stripped to nothing.
    while (path.length() > 1 && wxFileName::IsPathSeparator(path.Last()))
        path.RemoveLast();
    wxFileName folder(path);
    if (relative && !baseFolder.empty())
    {
        // With base "/data/base", "/data/other" becomes "../other" and "/data/base/maps" becomes
        // "maps". The copy brings back the path as chosen when no relative form exists.
        const wxFileName before = folder;
        if (!folder.MakeRelativeTo(wxFileName::DirName(baseFolder).GetPath()))
            folder = before;
    }
    wxString text = folder.GetFullPath(wxPATH_NATIVE);
    // The root folder already ends in its separator.
    if (text.empty() || !wxFileName::IsPathSeparator(text.Last()))
        text += wxFileName::GetPathSeparator();
    return text;
}

bool Helper::Ask(wxWindow* parent, const wxString& text, const wxString& caption)
{
    return question() ? question()(parent, text, caption)
                      : K7MessageBox(text, caption, wxYES_NO | wxICON_QUESTION, parent, -1, -1) == wxID_YES;
}

wxString Helper::ChooseDirectory(wxWindow* parent, const wxString& message, const wxString& initialFolder,
                                 const wxString& baseFolder, bool offerRelative)
{
    wxString chosen;
    if (directoryDialog())
        chosen = directoryDialog()(parent, message, initialFolder);
    else
    {
        wxDirDialog dialog(parent, message, wxString(), wxRESIZE_BORDER);
        dialog.SetPath(initialFolder);
        if (dialog.ShowModal() == wxID_OK)
            chosen = dialog.GetPath();
    }
    // A cancelled choice leaves here, before the relative-path question could appear.
    if (chosen.empty())
        return wxString();
    bool relative = false;
    if (offerRelative && !baseFolder.empty())
        relative =
            Ask(parent, wxGetTranslation("Keep this as a relative path?"), wxGetTranslation("Question"));
    return ChosenFolderText(chosen, baseFolder, relative);
}
