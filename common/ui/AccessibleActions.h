// The toolkit's own controls pressed, typed into or chosen from through the accessibility bus (a screen
// reader's or a switch device's "click", its text and its choice): what that does runs after the bus's call
// has returned. A control the pointer cannot reach (greyed, or in a window under another window's modal
// dialog or box) refuses all of it, and the bus is answered so.
#pragma once

namespace AccessibleActions {
/// From now on for every button, text field, drop-down, list and menu entry of the toolkit; called once by
/// the program's start (again does nothing).
void Install();
} // namespace AccessibleActions
