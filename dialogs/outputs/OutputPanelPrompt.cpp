/*
 * Routes a message box through an installed function when there is one and otherwise through the
 * real box, reducing other answers to cancel.
 */
#include "dialogs/outputs/OutputPanelPrompt.h"

#include <wx/msgdlg.h>

namespace OutputPanelPrompt {

namespace {
Asker& installedAsker()
{
    static Asker asker;
    return asker;
}
} // namespace

int ask(wxWindow* parent, const wxString& message, const wxString& caption, long style)
{
    if (installedAsker())
        return installedAsker()(parent, message, caption, style);
    const int answer = wxMessageBox(message, caption, style, parent);
    return answer == wxYES || answer == wxNO || answer == wxOK ? answer : wxCANCEL;
}

Asker install(Asker asker)
{
    // The old function is handed back so that the caller can reinstall it later.
    Asker previous = std::move(installedAsker());
    installedAsker() = std::move(asker);
    return previous;
}

} // namespace OutputPanelPrompt
