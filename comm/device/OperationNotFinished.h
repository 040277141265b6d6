// How an operation over the link that ends before its work is done tells the user: once, in one box that
// names the command as its menu does and says why, with the same words in the log tab.
#pragma once

#include "config/ErrorPresenter.h"

#include <wx/string.h>

/// "Tools > Record triggerlog was not finished: the link to the ECU was lost after 3 frames".
inline wxString notFinishedText(const wxString& command, const wxString& why)
{
    return command + " was not finished: " + why;
}

/// Tells the end of `command`; its caller tells each operation's end once, whatever else ends it after.
inline void tellNotFinished(const wxString& command, const wxString& why)
{
    const wxString text = notFinishedText(command, why);
    ErrorPresenter::get().userLog(2, text);
    ErrorPresenter::get().showError(command, text);
}

/// The reason told when another ECU answers than the one the operation was given for.
inline wxString anotherEcuAnswers(const wxString& answers, const wxString& givenFor)
{
    return "another ECU answers now (serial number " + answers + ", where " + givenFor + " was)";
}
