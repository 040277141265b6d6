#include "common/ui/Helper.h"

#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace {
Helper::DirectoryDialog& directoryDialog()
{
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

wxString Helper::ChooseDirectory(wxWindow* parent, const wxString& title, const wxString& start,
                                 const wxString& base, bool offerRelative, bool /*reserved*/)
{
    wxString chosen;
    if (directoryDialog())
        chosen = directoryDialog()(parent, title, start);
    else
    {
        wxDirDialog dialog(parent, title, start);
        if (dialog.ShowModal() == wxID_OK)
            chosen = dialog.GetPath();
    }
    if (chosen.empty())
        return wxString();
    wxFileName folder = wxFileName::DirName(chosen);
    if (offerRelative && !base.empty())
    {
        const wxString text = "Keep this as a relative path?";
        const bool relative =
            question() ? question()(parent, text, "Question")
                       : wxMessageBox(text, "Question", wxYES_NO | wxICON_QUESTION, parent) == wxYES;
        if (relative && folder.MakeRelativeTo(base) && folder.GetDirCount() == 0)
            return wxString(".") + wxFileName::GetPathSeparator();
    }
    return folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}
