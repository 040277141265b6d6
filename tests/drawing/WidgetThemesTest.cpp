// Widget themes from real theme files: defaults, attributes, duplicates, the fallback chain that never
// leaves a widget without a theme, and readings that replace the list or, when broken, leave it alone.
#include "drawing/WidgetThemes.h"

#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

namespace {

// Stands in for a widget: it keeps the chosen theme and the saved name in memory and opens the
// inherited list and theme pointers to the tests.
class TestThemeAble : public ThemeAble
{
public:
    // Overriding one overload hides the base class's others of the same name, which is why the
    // using line below brings them back.
    void SetNewTheme(WidgetThemeTable* theme) override { m_theme = theme; }
    using ThemeAble::SetNewTheme;
    void SaveNewTheme(const wxString& name) override { saved = name; }
    // The list is borrowed, so it has to outlive the searches made through this object.
    void useList(WidgetThemeTableArray* list) { m_themes = list; }
    WidgetThemeTable* current() const { return m_theme; }
    wxString saved;
};

// Each oddity has a check below: no default on the root, a repeated and an empty colour name, a
// value that is no colour, numbers with trailing text, a repeated FaceColors, a foreign element, a
// theme without a name and two themes called Blue.
const char* const goodThemes = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<WidgetThemes>
  <Theme name="Gold">
    <FaceColors background="#000000" pointer="#FFFFFF" div="rgba(1,2,3,4)" border="red"/>
    <TextColors title="#102030"/>
    <ScaleRatios borderwith="0.25"/>
    <Showns pointerAA="1" border3d="0"/>
    <QuorGaugeDigital bmpborder="0"/>
    <ColorDefine name="warn" value="#FF0000"/>
    <ColorDefine name="warn" value="#00FF00"/>
    <ColorDefine name="" value="#0000FF"/>
    <ColorDefine name="" value="bad"/>
  </Theme>
  <Theme name="Blue">
    <ScaleRatios borderwith="wide"/>
    <FaceColors background="#0000FF"/>
    <FaceColors pointer="#00FF00"/>
  </Theme>
  <Other name="x"/>
  <Theme>
    <ScaleRatios borderwith="3.5mm"/>
  </Theme>
  <Theme name="Blue"><FaceColors background="#FFFFFF"/></Theme>
</WidgetThemes>
)xml";

class WidgetThemes : public testing::Test
{
protected:
    // The parser takes no path; it finds the file through the configuration folder, so this must
    // be set before the first read.
    void SetUp() override { DirHelper::SetPath(DH_CONFIG, dir.path()); }

    bool read(const std::string& text)
    {
        // The same file name is rewritten on each call, so a later read in one test sees only the
        // newest text.
        dir.write("WidgetThemes.xml", text);
        return ThemesHelper::parseWidgetThemeFile(error);
    }

    TempDir dir;
    DirHelper::Scope scope;
    wxString error;
};

TEST_F(WidgetThemes, ReadsAttributesDefaultsAndDuplicates)
{
    ASSERT_TRUE(read(goodThemes)) << error;
    EXPECT_EQ(ThemesHelper::m_defaultThemeName, "Gold");
    // The Other element is passed over, while the unnamed theme and the second Blue both count.
    ASSERT_EQ(ThemesHelper::m_widgetThemes.GetCount(), 4u);
    const WidgetThemeTable& gold = *ThemesHelper::m_widgetThemes[0];
    EXPECT_EQ(gold.background, wxColour(0, 0, 0));
    EXPECT_EQ(gold.scaleDivisions, wxColour(1, 2, 3, 4));
    EXPECT_EQ(gold.border, wxColour(255, 0, 0));
    EXPECT_FALSE(gold.innerButton.IsOk()); // absent attribute of a listed element
    EXPECT_EQ(gold.titleText, wxColour(0x10, 0x20, 0x30));
    EXPECT_DOUBLE_EQ(gold.borderWidthRatio, 0.25);
    EXPECT_TRUE(gold.pointerAA);
    EXPECT_FALSE(gold.border3d);
    // Attributes left out of a listed element do not share one default: this flag stays true,
    // whereas the missing colour above becomes invalid.
    EXPECT_TRUE(gold.innerButton3d);
    EXPECT_FALSE(gold.bmpBorder);
    // The result lies halfway between the theme's black and white, with 127.5 cut down to 127.
    EXPECT_EQ(gold.getMinMaxPointerColor(), wxColour(127, 127, 127, 255));
    // Four definitions leave two entries. The later "warn" replaces the earlier one, but the
    // unreadable value "bad" does not displace the blue already stored under the empty name.
    ASSERT_EQ(gold.definedColors.size(), 2u);
    EXPECT_EQ(gold.definedColors.at("warn"), wxColour(0, 255, 0));
    EXPECT_EQ(gold.definedColors.at(""), wxColour(0, 0, 255));

    const WidgetThemeTable& blue = *ThemesHelper::m_widgetThemes[1];
    // Text that does not start with a number reads as 0, while "3.5mm" further down keeps its
    // leading 3.5.
    EXPECT_DOUBLE_EQ(blue.borderWidthRatio, 0.0);
    EXPECT_FALSE(blue.background.IsOk()); // the second FaceColors resets it
    EXPECT_EQ(blue.pointer, wxColour(0, 255, 0));
    EXPECT_EQ(ThemesHelper::m_widgetThemes[2]->name, "");
    EXPECT_DOUBLE_EQ(ThemesHelper::m_widgetThemes[2]->borderWidthRatio, 3.5);

    wxArrayString names;
    ThemesHelper::GetThemeNameList(names);
    // The name list is not filtered: the empty name and the repeated Blue are both in it.
    EXPECT_EQ(names.size(), 4u);
    wxArrayString colours;
    ThemesHelper::GetDefinedColornames(&ThemesHelper::m_widgetThemes, "Gold", colours);
    EXPECT_EQ(colours.size(), 2u);

    TestThemeAble item;
    item.useList(&ThemesHelper::m_widgetThemes);
    EXPECT_EQ(item.SearchTheme("Blue"), ThemesHelper::m_widgetThemes[1]); // the first of two
    // No theme has this name, so the search ends at the default theme Gold. Had the text been
    // taken as a zero-based index, the answer would have been Blue.
    EXPECT_EQ(item.SearchTheme("1"), ThemesHelper::m_widgetThemes[0]);
    // One call goes through both overrides: the theme pointer is set and the name is handed over
    // for saving.
    item.SetAndSaveNewTheme("Blue");
    EXPECT_EQ(item.current(), ThemesHelper::m_widgetThemes[1]);
    EXPECT_EQ(item.saved, "Blue");
    EXPECT_EQ(item.GetThemeName(), "Blue");
}

TEST_F(WidgetThemes, SearchNeverReturnsNull)
{
    TestThemeAble noList;
    ASSERT_NE(noList.SearchTheme("x"), nullptr);
    EXPECT_EQ(noList.SearchTheme("x")->name, "Gold");

    // The default names a theme that the file lacks. The search misses "nothing", then misses
    // "Missing", and ends at the built-in theme; comparing pointers shows it is that very object
    // and not theme A.
    ASSERT_TRUE(read(R"(<WidgetThemes default="Missing"><Theme name="A"/></WidgetThemes>)")) << error;
    EXPECT_EQ(ThemesHelper::m_defaultThemeName, "Missing");
    TestThemeAble item;
    item.useList(&ThemesHelper::m_widgetThemes);
    EXPECT_EQ(item.SearchTheme("nothing"), ThemesHelper::GetBuiltInTheme());
    // Theme A exists in the global list, but an item searches only the list it was given, so an
    // empty one leads to the built-in theme.
    WidgetThemeTableArray empty;
    item.useList(&empty);
    EXPECT_EQ(item.SearchTheme("A"), ThemesHelper::GetBuiltInTheme());
}

TEST_F(WidgetThemes, ReadingAgainReplacesAndKeepsOldTablesAlive)
{
    ASSERT_TRUE(read(goodThemes)) << error;
    WidgetThemeTable* held = ThemesHelper::m_widgetThemes[0];
    // The count stays at 4 instead of growing to 8. Widgets keep raw pointers to their tables, so
    // replaced tables must not be deleted by a new reading.
    ASSERT_TRUE(read(goodThemes)) << error;
    EXPECT_EQ(ThemesHelper::m_widgetThemes.GetCount(), 4u);
    EXPECT_EQ(held->name, "Gold"); // a widget's old pointer still reads
}

TEST_F(WidgetThemes, BrokenFilesLeaveTheListAlone)
{
    ASSERT_TRUE(read(goodThemes)) << error;
    std::string many = "<WidgetThemes default=\"T0\">\n";
    for (int i = 0; i < 300; ++i)
        many += "<Theme name=\"T" + std::to_string(i) + "\"/>\n";
    many += "</WidgetThemes>\n";
    // The texts carry a default name other than Gold where they have a root at all, so storing
    // that name before the whole file is accepted would show up in the checks below.
    const struct
    {
        const char* what;
        std::string text;
        const char* errorPart;
    } cases[] = {
        {"broken XML", "<WidgetThemes default=\"X\">\n<Theme name=\"a\">\n</WidgetThemes>", "line"},
        {"other root", "<Themes default=\"X\"><Theme name=\"a\"/></Themes>", "line 1"},
        {"empty", "", "WidgetThemes.xml"},
        {"too many", many, "line 257"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(read(c.text));
        EXPECT_NE(error.Find("WidgetThemes.xml"), wxNOT_FOUND) << error;
        EXPECT_NE(error.Find(c.errorPart), wxNOT_FOUND) << error;
        EXPECT_EQ(ThemesHelper::m_widgetThemes.GetCount(), 4u);
        EXPECT_EQ(ThemesHelper::m_defaultThemeName, "Gold");
    }
    // Writing the file first guarantees there is one to remove, whatever the loop left behind; the
    // read then meets a missing file.
    dir.write("WidgetThemes.xml", "");
    wxRemoveFile(dir.file("WidgetThemes.xml"));
    EXPECT_FALSE(ThemesHelper::parseWidgetThemeFile(error));
    EXPECT_EQ(ThemesHelper::m_widgetThemes.GetCount(), 4u);
}

TEST_F(WidgetThemes, ThemeMenus)
{
    WidgetThemeTableArray empty;
    // An empty list gives an empty menu, not null. The caller owns the menu, and the null record
    // map is accepted.
    std::unique_ptr<wxMenu> none(ThemesHelper::CreateThemeMenu(&empty, nullptr, nullptr, "", "", nullptr));
    EXPECT_EQ(none->GetMenuItemCount(), 0u);

    ASSERT_TRUE(read(goodThemes)) << error;
    ThemeGroupPairHash records;
    std::unique_ptr<wxMenu> radio(ThemesHelper::CreateThemeMenu(&ThemesHelper::m_widgetThemes, nullptr,
                                                                nullptr, "Blue", "g", &records));
    ASSERT_EQ(radio->GetMenuItemCount(), 3u); // the unnamed theme has no item
    EXPECT_FALSE(radio->FindItemByPosition(0)->IsChecked());
    EXPECT_EQ(radio->FindItemByPosition(1)->GetKind(), wxITEM_RADIO);
    ASSERT_EQ(records.size(), 3u);
    // Records are keyed by the menu item's id, which is how a handler gets from a menu event back
    // to the theme and group.
    const auto& rec = records.at(radio->FindItemByPosition(1)->GetId());
    EXPECT_EQ(rec.theme, "Blue");
    EXPECT_EQ(rec.group, "g");
    EXPECT_TRUE(rec.selected);

    // This special text in place of the current theme's name switches the menu from radio to check
    // items, and none of them starts checked.
    std::unique_ptr<wxMenu> check(ThemesHelper::CreateThemeMenu(&ThemesHelper::m_widgetThemes, nullptr,
                                                                nullptr, "USE_CHECK_ITEM", "", nullptr));
    for (size_t i = 0; i < check->GetMenuItemCount(); ++i)
    {
        EXPECT_EQ(check->FindItemByPosition(i)->GetKind(), wxITEM_CHECK);
        EXPECT_FALSE(check->FindItemByPosition(i)->IsChecked());
    }
}

} // namespace
