// The trigger logger's window "Triggers" as the main window opens it: a live recording from the ECU
// ("Record triggerlog", the logging tool's "Record Trigger Log") or a ".triggerlog" file ("Analyze
// triggerlog file", a dropped file, -triggerlog on the command line).
#pragma once

#include <wx/string.h>

class TriggerLogGraph;
class wxWindow;

void RegisterTriggerLogWindows();

/// The graph window over the live ECU of the main window `parent`; null when a "Triggers" window is open
/// already or the link cannot record.
TriggerLogGraph* OpenLiveTriggerLog(wxWindow* parent);
/// The graph window over the file; null when a "Triggers" window is open already.
TriggerLogGraph* OpenTriggerLogFile(wxWindow* parent, const wxString& path);
/// Deletes the graph window on `parent` at once, so that it lets go of the link and the dispatcher first.
void CloseTriggerLogWindows(wxWindow* parent);
