// The message boxes of the device dialogs, behind one replaceable function so that a test records them
// instead of blocking on a modal box.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

namespace DeviceBoxes {
/// Shows a modal box (wx style flags: buttons and icon) over `parent`; returns the box's answer.
using Shower =
    std::function<int(const wxString& text, const wxString& caption, long style, wxWindow* parent)>;

int Show(const wxString& text, const wxString& caption, long style, wxWindow* parent);
/// Installs `shower` (empty: the real box) and returns the one it replaces.
Shower SetShower(Shower shower);
} // namespace DeviceBoxes
