// The modal dialog showing the facts of a device's firmware.
#pragma once

#include <wx/dialog.h>

class FirmwareInfo;

class FirmwareInfoDialog : public wxDialog
{
public:
    /// `info` may be null; the long argument is not used.
    FirmwareInfoDialog(wxWindow* parent, FirmwareInfo* info, const wxString& extraText, const wxString& title,
                       long, const wxPoint& pos);

    /// The text the dialog shows.
    static wxString infoText(const FirmwareInfo* info, const wxString& extraText);
};
