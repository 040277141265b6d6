/*
 * Builds the text of a firmware's facts in a static function that needs no window, then shows it
 * above a single OK button in a dialog sized to fit it.
 */
#include "firmware/ui/FirmwareInfoDialog.h"

#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

wxString FirmwareInfoDialog::infoText(const FirmwareInfo* info, const wxString& extraText)
{
    wxString text;
    if (!info || info->isEmpty())
        text = "Firmware info not available!";
    else
    {
        // The labels are the header keys of the program's log files.
        wxString serial = info->getSerialNumber();
        // wxString::Trim works on one end per call, true for the right and false for the left, and
        // changes the string in place, hence the local copy.
        serial.Trim(true).Trim(false);
        text = "Version: " + info->getFirmwareVersionText() + "\n" +
               "CompilationTime: " + info->getCompilationTime() + "\n" + "SerialNumber: " + serial + "\n" +
               "SerialNumber Raw: " + info->getSerialNumberRawHEX() + "\n" +
               "Signature: " + info->getSignature();
    }
    // Extra text is shown even when no firmware info is available, set off from what precedes it
    // by an empty line.
    if (!extraText.empty())
        text += "\n\n" + extraText;
    return text;
}

FirmwareInfoDialog::FirmwareInfoDialog(wxWindow* parent, FirmwareInfo* info, const wxString& extraText,
                                       const wxString& title, long, const wxPoint& pos)
    : wxDialog(parent, -1, title, pos, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    setProgramIcon(this);
    Logger::log(LOG_MESSAGE, "FirmwareInfoDialog::CTOR()");
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new wxStaticText(this, wxID_ANY, infoText(info, extraText)), 1, wxEXPAND | wxALL, 15);
    box->Add(CreateStdDialogButtonSizer(wxOK), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(box);
    box->Fit(this);
    box->SetSizeHints(this);
}
