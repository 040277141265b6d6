#include "errorreport/ui/ErrorReportPrompter.h"

#include "canvas/bcMessageDialog.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

namespace {
ErrorReportPrompter s_real;
ErrorReportPrompter* s_installed = nullptr;
} // namespace

int ErrorReportPrompter::box(wxWindow* parent, const wxString& message, const bcLinkInfo& link,
                             const wxString& caption, long style,
                             const MsgDlgExtraButtonsObjArray& extraButtons)
{
    if (link.m_link.empty())
        return bcMessageBox(message, caption, style, extraButtons, parent);
    return bcMessageBox(message, link, caption, style, extraButtons, parent);
}

bool ErrorReportPrompter::chooseFiles(wxWindow* parent, wxArrayString& paths)
{
    wxFileDialog dialog(parent, "Choose a file", wxEmptyString, wxEmptyString, "*.*",
                        wxFD_OPEN | wxFD_MULTIPLE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    dialog.GetPaths(paths);
    return true;
}

bool ErrorReportPrompter::chooseFolder(wxWindow* parent, wxString& folder)
{
    wxDirDialog dialog(parent);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    folder = dialog.GetPath();
    return true;
}

ErrorReportPrompter& ErrorReportPrompter::get()
{
    return s_installed ? *s_installed : s_real;
}

ErrorReportPrompter* ErrorReportPrompter::install(ErrorReportPrompter* prompter)
{
    ErrorReportPrompter* previous = s_installed;
    s_installed = prompter;
    return previous;
}
