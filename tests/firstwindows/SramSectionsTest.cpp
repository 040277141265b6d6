// The list of struct variables in "sramsections.json": comments stay on their lines, and a file that is
// broken or says something else gives a message and no names.
#include "firstwindows/SramSections.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

TEST(SramSections, NamesFromTheSectionsList)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool ok;
        std::vector<wxString> names;
        const char* error; // part of the message
    };
    const Case cases[] = {
        {"plain", R"({"sections": ["engine", "ign"]})", true, {"engine", "ign"}, ""},
        {"a line comment ends at its line",
         "{\n  // the struct variables\n  \"sections\": [\"engine\", // first\n  \"inj\"]\n}\n",
         true,
         {"engine", "inj"},
         ""},
        {"block comments", "{/* a */ \"sections\": /* b */ [\"x\"]}", true, {"x"}, ""},
        {"no sections member", R"({"other": [1]})", true, {}, ""},
        {"broken", "{\n\"sections\": [\"a\",\n}", false, {}, "line 3"},
        {"not an object", R"(["a"])", false, {}, "no JSON object"},
        {"sections not a list", R"({"sections": "a"})", false, {}, "not a list"},
        {"entry not a name", R"({"sections": ["a", 7]})", false, {}, "no variable name"},
        {"empty", "", false, {}, "sramsections.json"},
        {"a number too large for any type", R"({"size": 55e555, "sections": ["a"]})", false, {}, "overflow"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxArrayString names;
        // An old name is put in first, so each case, failing ones included, proves that Parse
        // drops earlier content.
        names.Add("stale");
        wxString error;
        EXPECT_EQ(SramSections::Parse(c.text, "sramsections.json", names, &error), c.ok) << error;
        EXPECT_EQ(std::vector<wxString>(names.begin(), names.end()), c.names);
        if (!c.ok)
        {
            // The name passed to Parse opens the message, so the user learns which file is meant.
            EXPECT_TRUE(error.StartsWith("sramsections.json")) << error;
            EXPECT_TRUE(error.Contains(c.error)) << error;
        }
    }
}

TEST(SramSections, AMissingFileIsNoErrorAndAnOversizedOneIsRefused)
{
    TempDir tmp;
    wxArrayString names;
    wxString error;
    // A missing file counts as success with an empty list.
    EXPECT_TRUE(SramSections::Read(tmp.file("sramsections.json"), names, &error));
    EXPECT_TRUE(names.empty());
    // One byte above the limit is the smallest size that must be refused; the message then names
    // the full path.
    tmp.write("sramsections.json", std::string(SramSections::MAX_BYTES + 1, ' '));
    EXPECT_FALSE(SramSections::Read(tmp.file("sramsections.json"), names, &error));
    EXPECT_TRUE(error.Contains(tmp.file("sramsections.json"))) << error;
}
