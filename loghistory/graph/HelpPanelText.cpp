#include "loghistory/graph/HelpPanelText.h"

#include <algorithm>

namespace loggraph {

HelpPanelText BuildHelpPanelText(std::vector<std::pair<wxString, wxString>> bindings)
{
    std::stable_sort(bindings.begin(), bindings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    HelpPanelText text;
    bool first = true;
    for (const auto& [title, key] : bindings)
    {
        if (!first)
        {
            text.titles << "\n";
            text.keys << "\n";
        }
        first = false;
        text.titles << title;
        text.keys << key;
    }
    return text;
}

} // namespace loggraph
