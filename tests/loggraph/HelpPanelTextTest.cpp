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
}

TEST(HelpPanelText, TheShortGraphsFaceSaysErrorOnlyWhileItsLogIsTooShort)
{
    // Shown and logged records: the error only while the log itself is too short.
    const struct
    {
        int shown, logged;
        const char* text;
    } faces[] = {{0, 0, "Error: not enough data!"},
                 {0, 3, "Error: not enough data!"},
                 {3, 3, "Error: not enough data!"},
                 {0, 4, "Press Update to show the records logged so far"},
                 {3, 900, "Press Update to show the records logged so far"},
                 {4, 4, ""},
                 {4, 900, ""}};
    for (const auto& f : faces)
        EXPECT_EQ(SlimDataText(f.shown, f.logged), f.text) << f.shown << " of " << f.logged;
}
