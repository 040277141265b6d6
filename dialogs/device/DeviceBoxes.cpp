/*
 * Sends a message box to the installed function, or to wxMessageBox while none is installed.
 */
#include "dialogs/device/DeviceBoxes.h"

#include <wx/msgdlg.h>

namespace {
// Created on first use, so a function can be installed even during static initialization.
DeviceBoxes::Shower& deviceBoxShower()
{
    static DeviceBoxes::Shower shower;
    return shower;
}
} // namespace

int DeviceBoxes::Show(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    if (deviceBoxShower())
        return deviceBoxShower()(text, caption, style, parent);
    return wxMessageBox(text, caption, style, parent);
}

DeviceBoxes::Shower DeviceBoxes::SetShower(Shower shower)
{
    Shower previous = deviceBoxShower();
    deviceBoxShower() = std::move(shower);
    return previous;
}
