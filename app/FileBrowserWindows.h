// The open dialog in the running program: "FileOpenDlg" (given "title", "folder" and "type") lists the
// folder; the chosen file opens the way the File menu opens it, or in a log frame of its own.
#pragma once

/// Registers the window (at start-up).
void RegisterFileBrowserWindows();
