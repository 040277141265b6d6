// The pictures the data-defined dialogs and their prompts name are shipped in resources/ and load from
// the program's folders; a name that is not there is logged with its path.
#include "common/DirHelper.h"
#include "dialogs/core/ConfigSwitchAdvancedUploadDialog.h"
#include "dialogs/core/DifferentConfigDialog.h"
#include "dialogs/core/UserDialogTemplate.h"
#include "drawing/DrawHelper.h"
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
        {DH_ICONS, UserDialogTemplate::MarkedIconFile},
        {DH_ICONS, UserDialogTemplate::WarningIconFile},
        {DH_ICONS, UserDialogTemplate::ErrorIconFile},
        {DH_ICONS, "settings-16.png"},
        {DH_ICONS, CFGSW_HeadPanel::GetTargetIconFile(0)},
        {DH_ICONS, CFGSW_HeadPanel::GetTargetIconFile(1)},
        {DH_ICONS, CFGSW_HeadPanel::GetTargetIconFile(2)},
        {DH_GRAPHICS, DcHeadPanel::GetTargetIconFile(0)},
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
