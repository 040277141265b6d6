/*
 * Questions go through get(), which yields the installed replacement or, with none installed, a
 * function-local object that shows real boxes.
 */
#include "dialogs/core/DialogPrompter.h"

#include "canvas/bcMessageDialog.h"

#include <wx/defs.h>

namespace {
DialogPrompter* g_installed = nullptr;
}

int DialogPrompter::ask(wxWindow* parent, const wxString& message, const wxString& caption, long style)
{
    const int answer = bcMessageBox(message, caption, style, MsgDlgExtraButtonsObjArray(), parent);
    // The box reports cancelling as the window id wxID_CANCEL, which differs from the wxCANCEL
    // flag that ask() promises.
    return answer == wxID_CANCEL ? wxCANCEL : answer;
}

DialogPrompter& DialogPrompter::get()
{
    static DialogPrompter real;
    return g_installed ? *g_installed : real;
}

DialogPrompter* DialogPrompter::install(DialogPrompter* prompter)
{
    DialogPrompter* previous = g_installed;
    g_installed = prompter;
    return previous;
}
