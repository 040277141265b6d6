// Readers of the support service's answers: the upload's {"retcode", "link", "key"} and the state check's
// {"statusdesc", "statuses"}, compared with the stored reports.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <string>

class ErrorReportManagerIF;

/// What the service said to one uploaded package.
struct ReportUploadResult
{
    enum Outcome
    {
        Accepted,  ///< "ok": the report has a link and a key
        Refused,   ///< "upload_error" or "bad_extension"
        BadAnswer, ///< not JSON, another shape, another "retcode"
        NoAnswer   ///< nothing came back
    };
    Outcome outcome = NoAnswer;
    wxString link;
    wxString key;

    /// Decides the answer; never throws, whatever the bytes.
    static ReportUploadResult Read(const std::string& answer);
    /// Reads the answer, logs it as "resp=" + its text and, when accepted and a store is given, records the
    /// report sent at `now`.
    static ReportUploadResult Handle(const std::string& answer, ErrorReportManagerIF* store,
                                     const wxDateTime& now);
    /// The box text of a failure; empty for an accepted report.
    wxString FailureText() const;
    /// The link is one the toolkit may open (http or https).
    bool HasWebLink() const;
};

/// One check's outcome, shared read-only with whoever handles it.
struct ReportCheckResult
{
    /// The answer was read; false when the service could not be asked or said nothing usable.
    bool ok = false;
    /// Report id to {"key", "url", "status", "comments", "attachments", "changed"}.
    Int2wxVariantHashHash states;
    /// Status number to {"title", "color"}.
    Int2wxVariantHashHash statusDescs;
    /// At least one report changed.
    bool changed = false;
};

/// Reads a state answer against the stored reports (key to record). Descriptions already in
/// `result.statusDescs` stay unless the answer names them again. False (states untouched) for an answer
/// that is no JSON object with "statusdesc" an object and "statuses" an array.
bool ReadReportStatusAnswer(const std::string& answer, const wxVariantHashHash& stored,
                            ReportCheckResult& result);
