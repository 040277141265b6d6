/*
 * Checks how the profile manager resolves ids and how profiles and themes answer lookups. The
 * Resolve calls give a usable object for any id tried here, by way of profile 1 and then built-in
 * defaults, while the plain getter returns null.
 */
#include "loghistory/graph/MultiGraphDesc.h"

#include <gtest/gtest.h>

namespace {

// A profile with one lane and two entries; only "idle" has a type, which the filtered lookup below
// relies on.
std::unique_ptr<MultiGraphDesc> Desc(unsigned id)
{
    auto d = std::make_unique<MultiGraphDesc>();
    d->id = id;
    MultiGraphDescNode node;
    wxVariantHash rpm;
    rpm["id"] = 10L;
    rpm["name"] = "rpm";
    wxVariantHash idle;
    idle["id"] = 11L;
    idle["name"] = "idle";
    idle["type"] = "flag";
    node.symbols = {rpm, idle};
    d->nodes.push_back(node);
    return d;
}

} // namespace

TEST(MultiGraphDesc, UnknownIdsFallBackToProfileOneThenDefaults)
{
    MultiGraphDescManager manager;
    EXPECT_TRUE(manager.ResolveDesc(5).nodes.empty()); // nothing loaded: built-in empty profile
    EXPECT_EQ(manager.ResolveTheme(5).GetDouble("linewidth", -1), -1);

    manager.AddDesc(Desc(1));
    manager.AddDesc(Desc(3));
    auto theme = std::make_unique<MultiGraphTheme>();
    theme->id = 1;
    theme->props["linewidth"] = 1.5;
    theme->props["bgcolor"] = "rgb(10, 20, 30)";
    manager.AddTheme(std::move(theme));

    EXPECT_EQ(manager.ResolveDesc(3).id, 3u);
    // Id 9 was not added, so profile 1 stands in for it.
    EXPECT_EQ(manager.ResolveDesc(9).id, 1u);
    EXPECT_EQ(manager.GetMultiGraphDesc(9), nullptr);
    const MultiGraphTheme& t = manager.ResolveTheme(4);
    EXPECT_EQ(t.id, 1u);
    EXPECT_DOUBLE_EQ(t.GetDouble("linewidth", -1), 1.5);
    EXPECT_EQ(t.GetColor("bgcolor", wxNullColour), wxColour(10, 20, 30));
    // A missing key gives back the caller's default.
    EXPECT_EQ(t.GetColor("fgcolor", wxNullColour), wxNullColour);

    const MultiGraphDesc& d = manager.ResolveDesc(1);
    ASSERT_NE(d.FindBy("idle", "name"), nullptr);
    EXPECT_EQ(d.FindBy("idle", "name", "flag", "type")->find("id")->second.GetLong(), 11);
    // Both pairs must match: "rpm" exists but has no "type", so nothing is found.
    EXPECT_EQ(d.FindBy("rpm", "name", "flag", "type"), nullptr);
}
