// The dialog manager as an editing window's controller sees it: stepping through the menu order of the
// data-defined dialogs by the window's dialog name.
#pragma once

#include <wx/string.h>

class DialogStepperIF
{
public:
    virtual ~DialogStepperIF() = default;
    /// Closes the named dialog and opens the previous enabled entry of the menu order.
    virtual void changeToPreviousDialog(const wxString& name) = 0;
    /// Closes the named dialog and opens the next enabled entry of the menu order.
    virtual void changeToNextDialog(const wxString& name) = 0;
    virtual bool hasNextDialog(const wxString& name) = 0;
    virtual bool hasPrevDialog(const wxString& name) = 0;
};
