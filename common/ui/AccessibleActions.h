// The toolkit's own controls pressed through the accessibility bus (a screen reader's or a switch device's
// "click"): what the press does runs after the bus's call has returned.
#pragma once

namespace AccessibleActions {
/// From now on for every button and text field of the toolkit; called once by the program's start (again
/// does nothing).
void Install();
} // namespace AccessibleActions
