// The Zelta display's windows in the running program: the description's special dialog "ledDisplayDemo"
// opens the demo-mode settings over the main window's configuration manager.
#pragma once

/// Registers the dialog creators (at start-up).
void RegisterDisplayWindows();
