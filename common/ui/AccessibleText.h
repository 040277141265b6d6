// The name and the description a window shows to screen readers and test tools on the desktop's
// accessibility bus, for windows whose text the toolkit cannot see (drawn on a canvas, not in a native
// label).
#pragma once

#include <wx/string.h>

class wxWindow;

namespace AccessibleText {
/// Gives the window's accessible object a name; false where the desktop has no accessibility layer.
bool SetName(wxWindow* window, const wxString& name);
/// Gives the window's accessible object a description (a message box: its message).
bool SetDescription(wxWindow* window, const wxString& description);
/// What the accessibility bus reads for the window; empty without an accessibility layer.
wxString GetName(wxWindow* window);
wxString GetDescription(wxWindow* window);
} // namespace AccessibleText
