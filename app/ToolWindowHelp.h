// The help page F1 opens in a window that has none of its own, by the window's title: its own page where
// the book has one, else the book's page for its subject.
#pragma once

#include <wx/string.h>

class wxTopLevelWindow;

namespace ToolWindowHelp {
/// The help book's topic for `title` (never empty: the book's first page where no subject fits).
wxString TopicForTitle(const wxString& title);
/// Opens the window's help: an ECU settings window's own page beside it, else the main help at the
/// page for its title; false for no window.
bool Show(wxTopLevelWindow* window);
} // namespace ToolWindowHelp
