// The Zelta display's windows in the running program: the description's special dialogs "zeltaMainDisplay"
// (the display's slots, modes and custom AIM channels with the live preview) and "ledDisplayDemo" (the
// demo-mode settings), over the main window's configuration and realtime managers.
#pragma once

/// Registers the dialog creators (at start-up).
void RegisterDisplayWindows();
