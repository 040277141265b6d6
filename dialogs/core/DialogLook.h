// Fixed looks and button sets of the data-defined dialogs, and the column breaks of long pop-up menus.
#pragma once

#include "widgets/table/StaticViewersController.h"

#include <wx/colour.h>

#include <vector>

namespace DialogLook {

/// The label background of a field the validator warns about.
inline wxColour warningLabelColour()
{
    return wxColour(205, 109, 13);
}

/// The button rows of the windows that edit configuration values.
enum ButtonMask
{
    /// Refresh, Send, Burn, Import, <, >, Close: data-defined dialogs, tables, curves.
    DIALOG_BUTTONS = StaticControlPanel::REFRESH | StaticControlPanel::SEND | StaticControlPanel::BURN |
                     StaticControlPanel::CLOSE | StaticControlPanel::IMPORT | StaticControlPanel::PREV |
                     StaticControlPanel::NEXT,
    /// Refresh, Send, Burn, <, >, Close: 3D views, the output matrix, the special panels.
    PANEL_BUTTONS = StaticControlPanel::REFRESH | StaticControlPanel::SEND | StaticControlPanel::BURN |
                    StaticControlPanel::CLOSE | StaticControlPanel::PREV | StaticControlPanel::NEXT,
    /// The panel buttons and Remap: table mappers.
    MAPPER_BUTTONS = PANEL_BUTTONS | StaticControlPanel::REMAP,
    /// Send, Burn, Start Cal., Stop Cal.: a dialog inside a gauge carrier.
    CARRIER_BUTTONS = StaticControlPanel::SEND | StaticControlPanel::BURN | StaticControlPanel::START_CAL |
                      StaticControlPanel::STOP_CAL
};

/// Items per column of a long pop-up menu.
constexpr int MenuColumnItems = 20;

/// The number of items in each column when `count` items are broken into columns of MenuColumnItems.
inline std::vector<int> menuColumns(int count)
{
    std::vector<int> columns;
    for (int i = 0; i < count; i += MenuColumnItems)
        columns.push_back(count - i < MenuColumnItems ? count - i : MenuColumnItems);
    return columns;
}

} // namespace DialogLook
