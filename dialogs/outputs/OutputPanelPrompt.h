// The message boxes of the output panels behind one replaceable function, so that a test (or a caller
// without a screen) answers them instead of a modal box.
#pragma once
#include <wx/string.h>

#include <functional>

class wxWindow;

namespace OutputPanelPrompt {

/// Shows a box with the framework's message-box flags; the answer is wxYES, wxNO, wxOK or wxCANCEL.
using Asker =
    std::function<int(wxWindow* parent, const wxString& message, const wxString& caption, long style)>;

int ask(wxWindow* parent, const wxString& message, const wxString& caption, long style);
/// Installs `asker` (empty: the real boxes); returns the one it replaces.
Asker install(Asker asker);

} // namespace OutputPanelPrompt
