// What the answer of a question box means. The program's message box (MyApp::ShowMessageBox) answers with
// the id of the button pressed, wxYES or wxNO; a standard dialog (wxMessageDialog::ShowModal) answers
// wxID_YES or wxID_NO.
#pragma once

#include <wx/defs.h>

/// The user answered Yes, whichever of the two boxes asked.
inline bool isYesAnswer(int answer)
{
    return answer == wxYES || answer == wxID_YES;
}
