// The error-report windows of the main window: the report dialog in its two modes ("Error reporting",
// "Quor Sharing Center") and the list of sent reports ("Previously sent reports"), each over the store
// registered as "ErrorReportManagerIF".
#pragma once

class wxWindow;
struct ReportCheckResult;

/// Registers the three windows with LaterWindows. The dialogs take the report information as arguments;
/// the list takes "check" (ask the service at once).
void RegisterErrorReportWindows();

/// The list of the reports whose state changed, filled from a check's result.
void ShowChangedReports(wxWindow* parent, const ReportCheckResult& result);
