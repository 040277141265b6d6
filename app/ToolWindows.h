// Plugs the start screens and the small tools into the main window: the About box of the Help menu and the
// tools of the Tools and File menus, each opened by its window name.
#pragma once

void RegisterToolWindows();
