// The folder collector over a real folder tree: folders only, full paths, one level or all, appended to
// what the list already holds.
#include "common/DT.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <set>

namespace {
std::set<wxString> asSet(const wxArrayString& list, size_t from = 0)
{
    return std::set<wxString>(list.begin() + from, list.end());
}
} // namespace

TEST(DT, CollectsFoldersOfATreeOneLevelOrEveryLevel)
{
    TempDir root;
    const wxString base = root.path();
    const wxString sep = wxFileName::GetPathSeparator();
    for (const char* folder : {"car-A1", "car-A1/2014", "car-A1/2014/may", "b-12", ".hidden"})
        ASSERT_TRUE(wxFileName::Mkdir(base + sep + folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    for (const char* file : {"top.csv", ".dot", "car-A1/log.xls", "car-A1/2014/.x"})
        wxFFile(base + sep + file, "w").Write("x");

    struct Case
    {
        bool recursive;
        std::set<wxString> expected;
    };
    const Case cases[] = {
        {false, {base + sep + "car-A1", base + sep + "b-12", base + sep + ".hidden"}},
        {true,
         {base + sep + "car-A1", base + sep + "b-12", base + sep + ".hidden", base + sep + "car-A1/2014",
          base + sep + "car-A1/2014/may"}},
    };
    for (const Case& c : cases)
    {
        wxArrayString found;
        found.Add("kept");
        DT collector(found, c.recursive);
        wxDir(base).Traverse(collector, wxEmptyString);
        ASSERT_GE(found.size(), 1u);
        EXPECT_EQ(found[0], "kept");
        EXPECT_EQ(found.size(), c.expected.size() + 1) << c.recursive;
        EXPECT_EQ(asSet(found, 1), c.expected) << c.recursive;
        if (c.recursive)
        {
            // A folder comes before the folders below it.
            const auto at = [&](const wxString& p) { return found.Index(base + sep + p); };
            EXPECT_LT(at("car-A1"), at("car-A1/2014"));
            EXPECT_LT(at("car-A1/2014"), at("car-A1/2014/may"));
        }
    }
}

TEST(DT, AFolderWithoutSubfoldersLeavesTheListAsItWas)
{
    TempDir root;
    wxFFile(root.path() + "/only.csv", "w").Write("x");
    wxArrayString found;
    found.Add("a");
    DT collector(found, true);
    wxDir(root.path()).Traverse(collector, wxEmptyString);
    EXPECT_EQ(found.size(), 1u);
}
