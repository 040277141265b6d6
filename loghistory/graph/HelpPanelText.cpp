/*
 * Turns key bindings into two parallel texts and cuts these into columns or line ranges. Line i of
 * the titles belongs to line i of the keys, so the loops add a line feed to both texts together.
 * Splitting works on the finished texts and therefore keeps the order the build step sorted them
 * into.
 */
#include "loghistory/graph/HelpPanelText.h"

#include <wx/arrstr.h>

#include <algorithm>

namespace loggraph {

HelpPanelText BuildHelpPanelText(std::vector<std::pair<wxString, wxString>> bindings)
{
    // Stable and compared by title alone, so several keys bound to one title stay in the order
    // they came in.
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

std::vector<HelpPanelText> SplitHelpColumns(const HelpPanelText& text, int columns)
{
    // The '\0' switches off wxSplit's escape character. With the default backslash, a key text
    // ending in one would swallow the line feed after it and shift the lines that follow.
    const wxArrayString titles = wxSplit(text.titles, '\n', '\0');
    const wxArrayString keys = wxSplit(text.keys, '\n', '\0');
    const size_t n = std::max(titles.size(), keys.size());
    const size_t wanted = static_cast<size_t>(std::max(1, columns));
    // Rounded up: 10 lines in 3 columns give (10 + 2) / 3 = 4, so 4, 4 and 2. At least 1, or the
    // loop below would not advance.
    const size_t per = std::max<size_t>(1, (n + wanted - 1) / wanted);
    std::vector<HelpPanelText> split;
    // For an empty text the second condition lets the loop run once, so the caller gets one blank
    // column rather than none.
    for (size_t first = 0; first < n || split.empty(); first += per)
    {
        HelpPanelText column;
        for (size_t i = first; i < std::min(n, first + per); ++i)
        {
            if (i > first)
            {
                column.titles << "\n";
                column.keys << "\n";
            }
            column.titles << (i < titles.size() ? titles[i] : wxString());
            column.keys << (i < keys.size() ? keys[i] : wxString());
        }
        split.push_back(column);
    }
    return split;
}

HelpPanelText HelpLines(const HelpPanelText& text, int first, int count)
{
    const wxArrayString titles = wxSplit(text.titles, '\n', '\0');
    const wxArrayString keys = wxSplit(text.keys, '\n', '\0');
    const int n = static_cast<int>(std::max(titles.size(), keys.size()));
    HelpPanelText lines;
    for (int i = std::max(0, first); i < std::min(n, first + count); ++i)
    {
        if (i > std::max(0, first))
        {
            lines.titles << "\n";
            lines.keys << "\n";
        }
        lines.titles << (i < static_cast<int>(titles.size()) ? titles[i] : wxString());
        lines.keys << (i < static_cast<int>(keys.size()) ? keys[i] : wxString());
    }
    return lines;
}

} // namespace loggraph
