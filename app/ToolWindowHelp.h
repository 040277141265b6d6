// The help page F1 opens in a window that has none of its own, by the window's title: its own page where
// the book has one, else the book's page for its subject.
#pragma once

#include <wx/string.h>

class wxTopLevelWindow;

namespace ToolWindowHelp {
/// The help book's topic for `title` (never empty: the book's first page where no subject fits).
wxString TopicForTitle(const wxString& title);
/// The topic for the window, by its title; empty for a window that opens its own page.
wxString TopicOf(wxTopLevelWindow* window);
} // namespace ToolWindowHelp
