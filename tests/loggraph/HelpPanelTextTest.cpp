#include "loghistory/graph/HelpPanelText.h"

#include <gtest/gtest.h>

using namespace loggraph;

TEST(HelpPanelText, ColumnsLineForLineOrderedByTitle)
{
    struct Case
    {
        std::vector<std::pair<wxString, wxString>> bindings;
        const char* titles;
        const char* keys;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{{"Zoom in", "+"}}, "Zoom in", "+"},
        {{{"Zoom in", "+"}, {"Help", "F1"}, {"Next marker", "Ctrl+Right"}},
         "Help\nNext marker\nZoom in",
         "F1\nCtrl+Right\n+"},
        // An empty first title still keeps the lines of both columns together.
        {{{"", "X"}, {"B", "Y"}}, "\nB", "X\nY"},
    };
    for (const Case& c : cases)
    {
        const HelpPanelText text = BuildHelpPanelText(c.bindings);
        EXPECT_EQ(text.titles, c.titles);
        EXPECT_EQ(text.keys, c.keys);
    }
    EXPECT_EQ(SlimDataText(true), "Error: not enough data!");
    EXPECT_EQ(SlimDataText(false), "");
}
