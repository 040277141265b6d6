/*
 * Logs each text first, since wxMessageBox returns only after the user has closed the box.
 */
#include "app/MessageBoxObserver.h"

#include "common/Logger.h"
#include "common/ui/ModalQueue.h"

#include <wx/msgdlg.h>

void MessageBoxObserver::notify(const wxString& text)
{
    Logger::log(0, "MessageBoxObserver::notify: " + text);
    wxMessageBox(text, wxMessageBoxCaptionStr, wxOK | wxCENTRE, ModalQueue::OwnerFor(nullptr));
}
