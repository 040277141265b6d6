#include "firmware/ui/UserDialogBase.h"

#include <wx/tokenzr.h>

void UserDialogBase::showDialog(const wxString& name, const wxString& targets)
{
    m_markedSymbols = targets.empty() ? wxArrayString() : wxSplit(targets, ',', 0);
    openDialog(name);
}
