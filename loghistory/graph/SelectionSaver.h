#pragma once
// Saving a selected stretch of the viewed log as a new block log: the file name rules, the checks before
// anything is written, and the writing job (header, then the packets of the record range).
#include <wx/string.h>

#include <atomic>
#include <functional>

class FirmwareInfo;
class LogHistoryBase;

namespace loggraph {

// Record 0 can be no end of a saved area, and an anchor on the cursor is no selection.
bool IsSavableSelection(int anchor, int cursor);
// The chosen path with the extension "quorlog" in place of any other.
wxString FinalLogPath(const wxString& chosen);

enum class SaveTargetCheck
{
    Ok,
    AskOverwrite,
    ViewedLog
};
// Checks the final name: the log being viewed is refused, an existing file needs the user's word.
SaveTargetCheck CheckSaveTarget(const wxString& finalPath, const wxString& viewedLogPath);

// Writes the packets of records min(a, b)..max(a, b) behind a fresh header into `path`.  The file is
// written under a temporary name in the same folder and renamed over the target only when complete, so
// a failed save never harms an existing file.  `progress` (optional) gets done/total packet counts;
// `cancel` (optional) stops the job.  False with `error` set on failure.
bool WriteLogRange(LogHistoryBase& history, const FirmwareInfo& info, const wxString& path, int a, int b,
                   wxString& error, const std::function<void(unsigned, unsigned)>& progress = {},
                   const std::atomic<bool>* cancel = nullptr);

// The whole save after the file dialog: final name, checks, the overwrite question (asked once, on the
// final name) and the write.  `ask` returns true to overwrite.  False when nothing was written.
bool SaveSelectedRange(LogHistoryBase& history, const FirmwareInfo& info, const wxString& chosenPath,
                       int anchor, int cursor, const std::function<bool(const wxString&)>& ask,
                       wxString& error);

} // namespace loggraph
