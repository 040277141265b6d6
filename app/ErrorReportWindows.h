// The error-report windows of the main window: the report dialog in its two modes ("Error reporting",
// "Quor Sharing Center") and the list of sent reports ("Previously sent reports"), each over the store
// registered as "ErrorReportManagerIF".
#pragma once

#include "common/wxVariantHash.h"

class FirmwareInfo;
class STDataModelBase;
class wxWindow;
struct ReportCheckResult;

/// Registers the three windows with WindowRegistry. The dialogs take the report information as arguments;
/// the list takes "check" (ask the service at once).
void RegisterErrorReportWindows();

/// Adds the ECU's configuration as configuration text ("quorcfgData") with its member name ("quorcfgName":
/// serial number, table set, ".quorcfg") when the firmware is identified and its header installed.
void AddCurrentConfiguration(wxVariantHash& info, const FirmwareInfo& firmware, STDataModelBase* model,
                             const wxString& tableSet);

/// The list of the reports whose state changed, filled from a check's result.
void ShowChangedReports(wxWindow* parent, const ReportCheckResult& result);
