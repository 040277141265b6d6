/*
 * Hands the hot-key manager a fixed table of default keys, each row tying an action name and its
 * title to a key without modifiers.
 */
#include "widgets/gauges/HotKeyDefaults.h"

#include <wx/defs.h>

void RegisterGraphHotKeys()
{
    // The keys all differ, so one key press means one action; a further row needs a key of its
    // own.
    static const std::vector<HotKeyBinding> graphKeys = {
        {"SET_MARKER_LINE_POS", "Set marker line position", 'M', wxMOD_NONE},
        {"TOGGLE_LINES", "Toggle grid lines", 'L', wxMOD_NONE},
        {"TOGGLE_LINEVALUES", "Toggle grid line values", 'V', wxMOD_NONE},
        {"TOGGLE_MARKER", "Toggle marker line", 'K', wxMOD_NONE},
        {"SET_HISTORY_LENGTH", "Set history length", 'H', wxMOD_NONE},
        {"SET_FONT_SIZES", "Set font sizes", 'F', wxMOD_NONE},
        {"TOGGLE_HELP", "Toggle help", WXK_F1, wxMOD_NONE},
    };
    wxHotKeyManager::RegisterDefaultProfile("QuorGraphWidgetAgg", graphKeys, "Value history graph");
}
