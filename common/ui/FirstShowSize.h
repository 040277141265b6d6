// A top-level window shown under a window manager is laid out first at its own size, never at the toolkit's
// placeholder of one or two pixels: its notebooks, scroll bars, buttons and menu bar are not squeezed below
// their least size before the manager has said how wide its frame is.
#pragma once

namespace FirstShowSize {
/// From now on for every top-level window; called once by the program's start (again does nothing).
void Install();
} // namespace FirstShowSize
