// Icon sets on a real icons folder: paths by set, name and size, the default set, and the missing-image
// art at the asked size for anything that is not there.
#include "drawing/IconSetsHelper.h"

#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

// Each test gets its own temporary icons folder holding four small PNGs. Every file has a
// different marker colour, so a loaded image shows which file it came from.
class IconSets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The PNG handler has to be registered before put() can save a file or the helper can load
        // one.
        wxInitAllImageHandlers();
        DirHelper::SetPath(DH_ICONS, icons.path());
        // Puts the default set back to 0, which the tests that pass no set argument rely on.
        IconSetsHelper::Init();
        put("raised-white", 16, "refresh", wxColour(1, 2, 3));
        put("raised-white", 16, "folder", wxColour(4, 5, 6));
        put("graven-black", 16, "x", wxColour(7, 8, 9));
        // The only 24 folder; the other sets have just 16. The missing-image cases depend on this
        // layout.
        put("graven-grey", 24, "home", wxColour(10, 11, 12));
    }
    // The default set is static state, so a set chosen in a test would otherwise outlive the
    // fixture.
    void TearDown() override { IconSetsHelper::Init(); }

    // A size x size icon whose top-left pixel tells which file it came from.
    void put(const wxString& set, int size, const wxString& name, const wxColour& marker)
    {
        const wxString folder = icons.file("sets/" + set + wxString::Format("/%i", size));
        // The full flag creates the parent folders and accepts one that already exists, as for the
        // second icon in raised-white/16. A failed ASSERT leaves only put(), not SetUp.
        ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        wxImage image(size, size, true);
        image.SetRGB(0, 0, marker.Red(), marker.Green(), marker.Blue());
        ASSERT_TRUE(image.SaveFile(folder + "/" + name + ".png", wxBITMAP_TYPE_PNG));
    }

    // PNG is lossless, so the marker comes back exactly. An invalid image gives an invalid colour,
    // which equals none of the markers.
    static wxColour marker(const wxImage& image)
    {
        return image.IsOk() ? wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0))
                            : wxColour();
    }

    // TearDown runs before the members are destroyed, so the temporary folder still exists while
    // Init runs there. The folder then goes before the scope, in reverse order of declaration.
    DirHelper::Scope scope;
    TempDir icons;
};

TEST_F(IconSets, FilesAreFoundBySetNameAndSize)
{
    EXPECT_EQ(IconSetsHelper::GetIconPath(ICONSET_RAISED_WHITE, ICONSET_ICON_FOLDER, ICONSET_SIZE_16),
              icons.path() + "/sets/raised-white/16/folder.png");
    EXPECT_EQ(marker(IconSetsHelper::GetImage(ICONSET_RAISED_WHITE, ICONSET_ICON_REFRESH, ICONSET_SIZE_16)),
              wxColour(1, 2, 3));
    EXPECT_EQ(marker(IconSetsHelper::GetImage(ICONSET_GRAVEN_GREY, ICONSET_ICON_HOME, IconSetSize(24))),
              wxColour(10, 11, 12));
    const wxBitmap bitmap =
        IconSetsHelper::GetBitmap(ICONSET_RAISED_WHITE, ICONSET_ICON_FOLDER, ICONSET_SIZE_16);
    // The bitmap must be valid before it is converted back to an image.
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(marker(bitmap.ConvertToImage()), wxColour(4, 5, 6));

    // Without a set argument the default set (0) is used.
    EXPECT_EQ(marker(IconSetsHelper::GetImage(ICONSET_ICON_X, ICONSET_SIZE_16)), wxColour(7, 8, 9));
    EXPECT_EQ(marker(IconSetsHelper::GetImage(ICONSET_ICON_X, ICONSET_SIZE_16)),
              marker(IconSetsHelper::GetImage(ICONSET_GRAVEN_BLACK, ICONSET_ICON_X, ICONSET_SIZE_16)));
    EXPECT_EQ(marker(IconSetsHelper::GetBitmap(ICONSET_ICON_X, ICONSET_SIZE_16).ConvertToImage()),
              wxColour(7, 8, 9));
}

TEST_F(IconSets, AnythingMissingGivesTheMissingArtAtTheAskedSize)
{
    // Plain integers let the table hold values that name no set or icon; the loop casts them to
    // the enums.
    struct Case
    {
        const char* what;
        int set, name, size;
    };
    // The refresh icon exists in raised-white at 16, so the 24 case also shows that another size
    // is not used in its place.
    const Case cases[] = {
        {"no set 3", 3, ICONSET_ICON_REFRESH, 16},
        {"negative set", -1, ICONSET_ICON_REFRESH, 16},
        {"no icon 8", ICONSET_RAISED_WHITE, 8, 16},
        {"no 24 folder", ICONSET_RAISED_WHITE, ICONSET_ICON_REFRESH, 24},
        {"no file in the set", ICONSET_GRAVEN_GREY, ICONSET_ICON_LEFT, 16},
        {"large", ICONSET_GRAVEN_BLACK, ICONSET_ICON_SEARCH, 48},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto set = static_cast<IconSetsType>(c.set);
        const auto name = static_cast<IconSetIconName>(c.name);
        const auto size = static_cast<IconSetSize>(c.size);
        // An empty path is how a missing icon is reported; the image and bitmap calls still return
        // something drawable.
        EXPECT_TRUE(IconSetsHelper::GetIconPath(set, name, size).empty());
        const wxImage image = IconSetsHelper::GetImage(set, name, size);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetSize(), wxSize(c.size, c.size));
        const wxBitmap bitmap = IconSetsHelper::GetBitmap(set, name, size);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetSize(), wxSize(c.size, c.size));
    }
}

TEST_F(IconSets, TheDefaultSetChangesOnlyToAKnownSet)
{
    // A refused set returns false and leaves the current default alone.
    EXPECT_FALSE(IconSetsHelper::SetDefaultSet(static_cast<IconSetsType>(5)));
    EXPECT_EQ(IconSetsHelper::m_defaultIconSet, ICONSET_GRAVEN_BLACK);
    EXPECT_TRUE(IconSetsHelper::SetDefaultSet(ICONSET_RAISED_WHITE));
    // Only raised-white holds a refresh icon, so this marker proves that the new default is used.
    EXPECT_EQ(marker(IconSetsHelper::GetImage(ICONSET_ICON_REFRESH, ICONSET_SIZE_16)), wxColour(1, 2, 3));

    // Filling the tables again changes no entry and brings the default back to set 0.
    IconSetsHelper::Init();
    EXPECT_EQ(IconSetsHelper::m_defaultIconSet, ICONSET_GRAVEN_BLACK);
    // The refused set 5 has left no entry behind, and the second Init has added no duplicates.
    EXPECT_EQ(IconSetsHelper::m_setsDirname.size(), 3u);
    EXPECT_EQ(IconSetsHelper::m_iconsFilename.size(), 8u);
    EXPECT_EQ(IconSetsHelper::m_iconsFilename[ICONSET_ICON_RECYCLE_EMPTY], "recycle-empty");
}

} // namespace
