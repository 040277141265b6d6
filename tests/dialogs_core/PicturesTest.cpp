// The pictures the data-defined dialogs and their prompts name are shipped in resources/ and load from
// the program's folders; a name that is not there is logged with its path.
#include "common/DirHelper.h"
#include "dialogs/core/ConfigSwitchAdvancedUploadDialog.h"
#include "dialogs/core/DifferentConfigDialog.h"
#include "dialogs/core/UserDialogTemplate.h"
#include "drawing/DrawHelper.h"
#include "drawing/IconSetsHelper.h"
#include "tests/support/LogCapture.h"

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace {

/// The data folder of this module need not exist, so the path climbs from the module folder.
wxString shippedGraphics()
{
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/') + "/../../resources/graphics";
}

/// Pixels that are neither fully transparent nor one flat colour: a drawing, not a placeholder.
bool isDrawing(const wxImage& image)
{
    if (!image.IsOk() || image.GetWidth() < 8 || image.GetHeight() < 8)
        return false;
    std::set<unsigned long> colours;
    int visible = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            if (image.HasAlpha() && image.GetAlpha(x, y) == 0)
                continue;
            ++visible;
            colours.insert((static_cast<unsigned long>(image.GetRed(x, y)) << 16) |
                           (static_cast<unsigned long>(image.GetGreen(x, y)) << 8) | image.GetBlue(x, y));
        }
    return visible > 20 && colours.size() >= 2;
}

/// A one-colour mark counts too, as long as it has a shape: some pixels drawn and some left clear.
bool isMark(const wxImage& image)
{
    if (isDrawing(image))
        return true;
    if (!image.IsOk() || !image.HasAlpha())
        return false;
    int visible = 0;
    const int all = image.GetWidth() * image.GetHeight();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            visible += image.GetAlpha(x, y) > 0 ? 1 : 0;
    return visible >= 8 && visible < all;
}

} // namespace

TEST(DialogPictures, EveryPictureTheDialogsNameIsShippedAndLoads)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    DirHelper::Scope scope;
    const wxString icons = shippedGraphics() + "/icons";
    ASSERT_TRUE(wxDirExists(icons)) << icons;
    DirHelper::SetPath(DH_ICONS, icons);
    DirHelper::SetPath(DH_GRAPHICS, shippedGraphics());
    struct Case
    {
        DirHelperTypes folder;
        wxString file;
    };
    const Case cases[] = {
        {DH_ICONS, UserDialogTemplate::MarkedIconFile},    {DH_ICONS, UserDialogTemplate::WarningIconFile},
        {DH_ICONS, UserDialogTemplate::ErrorIconFile},     {DH_ICONS, "settings-16.png"},
        {DH_ICONS, CFGSW_HeadPanel::GetTargetIconFile(0)}, {DH_ICONS, CFGSW_HeadPanel::GetTargetIconFile(1)},
        {DH_ICONS, CFGSW_HeadPanel::GetTargetIconFile(2)}, {DH_GRAPHICS, DcHeadPanel::GetTargetIconFile(0)},
        {DH_GRAPHICS, DcHeadPanel::GetTargetIconFile(1)},
    };
    LogCapture log;
    std::set<wxString> seen;
    for (const Case& c : cases)
    {
        ASSERT_FALSE(c.file.empty());
        const wxImage image = DrawHelper::GetImage(c.file, c.folder);
        EXPECT_TRUE(isDrawing(image)) << c.file;
        seen.insert(c.file);
    }
    // The three switch pictures and the two directions are different files.
    EXPECT_EQ(seen.size(), std::size(cases));
    EXPECT_EQ(log.count("not found"), 0) << log.text();

    // A name that is not shipped comes back as the missing-image art, logged with its full path.
    const wxImage missing = DrawHelper::GetImage("no-such-picture.png", DH_ICONS);
    EXPECT_TRUE(missing.IsOk());
    EXPECT_EQ(log.count(std::string("not found: ") + (icons + "/no-such-picture.png").ToStdString()), 1)
        << log.text();
}

TEST(DialogPictures, ThePicturesOtherWindowsNameAreShippedAtTheSizeTheyAreShownAt)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    DirHelper::Scope scope;
    DirHelper::SetPath(DH_ICONS, shippedGraphics() + "/icons");
    DirHelper::SetPath(DH_GRAPHICS, shippedGraphics());
    struct Case
    {
        DirHelperTypes folder;
        const char* file;
        int width; // 0: any width (a head or logo sized by its text)
        int height;
    };
    const Case cases[] = {
        // message boxes, error windows
        {DH_ICONS, "info48.png", 48, 48},
        {DH_ICONS, "warning48.png", 48, 48},
        {DH_ICONS, "error48.png", 48, 48},
        {DH_ICONS, "question48.png", 48, 48},
        {DH_ICONS, "error32.png", 32, 32},
        {DH_ICONS, "ul-info-m.png", 16, 16},
        {DH_ICONS, "ul-ok-l.png", 32, 32},
        {DH_ICONS, "ul-warning-xl.png", 48, 48},
        {DH_ICONS, "ul-warning-xxl.png", 64, 64},
        // descriptor editors
        {DH_ICONS, "add-16.png", 16, 16},
        {DH_ICONS, "remove-16.png", 16, 16},
        {DH_ICONS, "copy-16.png", 16, 16},
        {DH_ICONS, "edit-16.png", 16, 16},
        {DH_ICONS, "edit-14.png", 14, 14},
        {DH_ICONS, "settings-16.png", 16, 16},
        {DH_ICONS, "colorize16c.png", 16, 16},
        // state wizards
        {DH_ICONS, "littlepoint16.png", 16, 16},
        {DH_ICONS, "warning16.png", 16, 16},
        {DH_ICONS, "clock16b.png", 16, 16},
        {DH_ICONS, "pb16-0.png", 16, 16},
        {DH_ICONS, "pb16-100.png", 16, 16},
        // error reporting
        {DH_GRAPHICS, "quor-errorrep.png", 0, 56},
        {DH_GRAPHICS, "quor-sharingcenter.png", 0, 56},
        // device settings, outputs, gauges, start-up
        {DH_ICONS, "serial-16.png", 16, 16},
        {DH_ICONS, "red_arrow_down.png", 16, 16},
        {DH_ICONS, "rects_right-bottom.png", 16, 16},
        {DH_ICONS, "bgpos-suit.png", 24, 18},
        {DH_ICONS, "bgpos-original.png", 24, 18},
        {DH_ICONS, "quorLogoIcon2.png", 48, 48},
        {DH_ICONS, "quordesk-banner-dlg.png", 164, 312},
        {DH_GRAPHICS, "QuorLogo.png", 0, 72},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        const wxImage image = DrawHelper::GetImage(c.file, c.folder);
        EXPECT_TRUE(isMark(image)) << c.file;
        if (c.width)
        {
            EXPECT_EQ(image.GetWidth(), c.width) << c.file;
        }
        EXPECT_EQ(image.GetHeight(), c.height) << c.file;
    }
    EXPECT_EQ(log.count("not found"), 0) << log.text();

    // The error-report buttons' sets: the normal look and the pressed one.
    IconSetsHelper::Init();
    for (IconSetsType set : {ICONSET_GRAVEN_BLACK, ICONSET_RAISED_WHITE})
        for (IconSetIconName icon :
             {ICONSET_ICON_REFRESH, ICONSET_ICON_FOLDER, ICONSET_ICON_X, ICONSET_ICON_RECYCLE_EMPTY})
        {
            EXPECT_FALSE(IconSetsHelper::GetIconPath(set, icon, ICONSET_SIZE_16).empty())
                << set << " " << icon;
            const wxImage image = IconSetsHelper::GetImage(set, icon, ICONSET_SIZE_16);
            EXPECT_TRUE(isMark(image)) << set << " " << icon;
            EXPECT_EQ(image.GetSize(), wxSize(16, 16));
        }
}
