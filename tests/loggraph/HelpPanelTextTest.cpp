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

TEST(HelpPanelText, ColumnsSplitTheLinesInOrderNeverLeavingOneEmpty)
{
    const HelpPanelText text{"A\nB\nC\nD\nE", "1\n2\n3\n4\n5"};
    const struct
    {
        int columns;
        std::vector<const char*> titles, keys;
    } cases[] = {
        {1, {"A\nB\nC\nD\nE"}, {"1\n2\n3\n4\n5"}},
        {0, {"A\nB\nC\nD\nE"}, {"1\n2\n3\n4\n5"}},
        {2, {"A\nB\nC", "D\nE"}, {"1\n2\n3", "4\n5"}},
        // Two lines each: three columns, not a fourth without lines.
        {4, {"A\nB", "C\nD", "E"}, {"1\n2", "3\n4", "5"}},
        {9, {"A", "B", "C", "D", "E"}, {"1", "2", "3", "4", "5"}},
    };
    for (const auto& c : cases)
    {
        const std::vector<HelpPanelText> split = SplitHelpColumns(text, c.columns);
        ASSERT_EQ(split.size(), c.titles.size()) << c.columns;
        for (size_t i = 0; i < split.size(); ++i)
        {
            EXPECT_EQ(split[i].titles, c.titles[i]) << c.columns << " column " << i;
            EXPECT_EQ(split[i].keys, c.keys[i]) << c.columns << " column " << i;
        }
    }
    // A stretch of lines for a list scrolled in its panel; past the end it gives what there is.
    const HelpPanelText middle = HelpLines(text, 1, 3);
    EXPECT_EQ(middle.titles, "B\nC\nD");
    EXPECT_EQ(middle.keys, "2\n3\n4");
    EXPECT_EQ(HelpLines(text, 3, 10).titles, "D\nE");
    EXPECT_TRUE(HelpLines(text, 5, 2).titles.empty());
    // An empty list gives one empty column.
    const std::vector<HelpPanelText> none = SplitHelpColumns(HelpPanelText{}, 3);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].titles.empty());
}
