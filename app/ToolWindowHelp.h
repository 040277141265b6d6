// The help page F1 opens in a window that binds none of its own, by the window's title: the window's own
// page of the help book where it has one, else the book's page for its subject.
#pragma once

#include <wx/string.h>

class wxTopLevelWindow;

namespace ToolWindowHelp {
/// The help book's topic for `title` (never empty: the tools' overview where no subject fits).
wxString TopicForTitle(const wxString& title);
/// Opens the window's help: the main help at the window's own page; for an ECU settings window without
/// one its page beside it; else the main help at the page for its title. False for no window.
bool Show(wxTopLevelWindow* window);
} // namespace ToolWindowHelp
