/*
 * Checks how a FirmwareConfigItem builds its path from its own value and an optional base item,
 * and how arrays of items pass through a wxVariant as shared pointers.
 */
#include "firmware/config/FirmwareConfigItem.h"
#include "common/DirHelper.h"
#include "tests/firmware/FirmwareTestSupport.h"

#include <gtest/gtest.h>

TEST(FirmwareConfigItem, PathsResolveThroughTheBaseItem)
{
    TempDir program;
    // Points the program folder at a temporary directory, the root against which the item without
    // a base resolves its absolute path.
    ScopedFolder folder(DH_PROGRAM, program.path());
    FirmwareConfigItem base;
    base.m_value = "/projects/k7";
    FirmwareConfigItem file;
    file.m_value = "global.h";
    file.m_relativeTo = &base;
    EXPECT_EQ("/projects/k7/global.h", file.getPath());
    // A slash ending the base is not doubled.
    base.m_value = "/projects/k7/";
    EXPECT_EQ("/projects/k7/global.h", file.getPath());
    EXPECT_FALSE(file.IsRelative());
    EXPECT_EQ("/projects/k7", file.getListDir());
    EXPECT_EQ("/projects/k7/", file.getRelativeTo());

    // An absolute value ignores the base item.
    file.m_value = "/abs/a.hex";
    EXPECT_EQ("/abs/a.hex", file.getPath());

    FirmwareConfigItem loose;
    loose.m_value = "sub/a.quorcfg";
    EXPECT_TRUE(loose.IsRelative());
    EXPECT_EQ("sub/a.quorcfg", loose.getPath());
    EXPECT_EQ(program.path() + "/sub/a.quorcfg", loose.getAbsolutePath());
    EXPECT_TRUE(loose.getRelativeTo().EndsWith("/"));
    EXPECT_EQ(1, loose.m_editState);
}

TEST(FirmwareConfigItem, ArraysTravelInVariantsSharingTheirItems)
{
    FirmwareConfigItem a;
    FirmwareConfigItem b;
    FirmwareConfigItemArray items;
    items.Add(&a);
    items.Add(&b);
    wxVariant variant;
    variant << items;
    EXPECT_EQ("FirmwareConfigItemArray", variant.GetType());
    FirmwareConfigItemArray back;
    back << variant;
    ASSERT_EQ(2u, back.size());
    EXPECT_EQ(&a, back[0]);
    back[1]->m_name = "changed";
    EXPECT_EQ("changed", b.m_name);

    FirmwareConfigItemArray other;
    wxVariant second;
    // An array of two items and an empty one compare equal here, so variant equality says nothing
    // about the contents.
    second << other;
    EXPECT_TRUE(variant == second);

    FirmwareConfigItemArray fromPlain;
    fromPlain.Add(&a);
    // A variant of another type empties the target instead of leaving its old items.
    fromPlain << wxVariant(5L);
    EXPECT_TRUE(fromPlain.empty());
}
