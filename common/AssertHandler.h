// What the program does with a failed assertion, the window library's or its own: a line in the program
// log saying where and what; a release build then goes on without asking the user.
#pragma once

#include <wx/debug.h>
#include <wx/string.h>

namespace AssertHandler {
/// Installs the handler for the process. `asker` is the handler that asks the user (null: the library's
/// own); with `askUser` (a debug build) it runs after the log line. A handler someone else installed before
/// (a test harness's) always runs after it.
void Install(bool askUser, wxAssertHandler_t asker = nullptr);
/// The log line of one assertion.
wxString Describe(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message);
} // namespace AssertHandler
