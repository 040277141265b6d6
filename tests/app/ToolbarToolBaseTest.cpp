// The toolbar tool base and its need protocol with the program's own tools on a real toolbar: icons
// loaded at the toolbar's size from the icons folder (16-pixel files unscaled, masters resampled or as
// loaded, null when a file is missing or bad), a key without icon leaves the button as it was, and the
// layout handler hands each need to exactly the tools that asked for it, in request order.
#include "app/toolbar/ConfigToolBarTools.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "tests/app/ToolbarTestSupport.h"

#include <wx/filefn.h>

namespace {

using toolbartest::ToolbarFixture;

TEST(ToolbarIcons, LoadAndResampleTakesTheFileTheSizeAsks)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    TempDir dir;
    auto write = [&](const wxString& name, int side) {
        wxImage image(side, side);
        image.SetRGB(wxRect(0, 0, side, side), side, 0, 0);
        image.SaveFile(dir.file(name), wxBITMAP_TYPE_PNG);
        return dir.file(name);
    };
    const wxString master = write("m48.png", 48), small = write("m16.png", 16);
    const wxString garbage = dir.write("bad.png", "not a picture");
    struct Case
    {
        int size;
        bool hasSmall;
        wxString path16;
        wxString path48;
        int width; // 0: null
        int red;   // which file: 48 or 16
    } cases[] = {
        {16, true, small, master, 16, 16},              // the small file, unscaled
        {20, true, small, master, 16, 16},              // up to 20 pixels still the small file
        {24, true, small, master, 24, 48},              // the master resampled
        {48, true, small, master, 48, 48},              // the master as loaded
        {16, false, "", master, 16, 48},                // no small file: the master resampled
        {20, true, dir.file("none.png"), master, 0, 0}, // the small file missing: no fallback
        {24, false, "", dir.file("none.png"), 0, 0},    // the master missing
        {24, false, "", garbage, 0, 0},                 // not a PNG
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<wxBitmap> bitmap(
            QuorToolBarToolBase::LoadAndResample(c.path48, wxSize(c.size, c.size), c.hasSmall, c.path16, 20));
        SCOPED_TRACE(wxString::Format("size %d small %d %s", c.size, c.hasSmall, c.path16));
        if (c.width == 0)
        {
            EXPECT_FALSE(bitmap);
            continue;
        }
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->GetWidth(), c.width);
        EXPECT_EQ(bitmap->GetHeight(), c.width);
        const wxImage image = bitmap->ConvertToImage();
        EXPECT_NEAR(image.GetRed(c.width / 2, c.width / 2), c.red, 2);
    }
}

class ToolBase : public ToolbarFixture
{
};

TEST_F(ToolBase, ToolsAreMadeExactlyForTheirNamesAndShowTheirFirstPicture)
{
    // The fixture's "Main" bar is 16 pixels high with no width: the 16-pixel files where a tool has them.
    auto* state = find<TbTbECUState>();
    ASSERT_TRUE(state);
    EXPECT_EQ(shownPicture(state), "tbEcuState-offline.png");
    EXPECT_EQ(shortHelp(state), "EcuState");
    auto* input = find<TbTbInputSource>();
    ASSERT_TRUE(input);
    EXPECT_EQ(shownPicture(input), "tbInputEcu.png");
    EXPECT_EQ(shortHelp(input), "Set the Input Source");

    // Each tool is known to the framework by its class name.
    EXPECT_EQ(wxString(state->GetClassInfo()->GetClassName()), "TbTbECUState");
    for (const auto& entry : handler->GetTools())
    {
        EXPECT_TRUE(entry.second->IsKindOf(CLASSINFO(QuorToolBarToolBase)));
        EXPECT_TRUE(wxString(entry.second->GetClassInfo()->GetClassName()).StartsWith("TbTb"));
    }

    // Letter case counts; an unknown name makes nothing.
    for (const char* type : {"EcuState", "ecustate", "NoSuchTool", ""})
        EXPECT_FALSE(handler->AddToolBarTool(bar("Main"), type, 0, "", -1)) << type;

    // A "StaticControl" of another name shows the missing-image art and does nothing.
    auto* odd = dynamic_cast<TbTbStaticControl*>(
        handler->AddToolBarTool(bar("Main"), "StaticControl", 0, "Erase", -1));
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->m_bitmap1);
    EXPECT_TRUE(odd->m_iconFiles.empty());
    click(odd);
}

TEST_F(ToolBase, AKeyWithoutIconKeepsThePictureAndTheKey)
{
    auto* state = find<TbTbECUState>();
    ASSERT_TRUE(state);
    state->SetToolBmp(TbTbECUState::ICON_FALSE, true);
    EXPECT_EQ(state->GetCurrentIcon(), TbTbECUState::ICON_FALSE);
    state->SetToolBmp(99, true);
    EXPECT_EQ(state->GetCurrentIcon(), TbTbECUState::ICON_FALSE);
    EXPECT_EQ(shownPicture(state), "tbEcuState-false.png");

    // A failed icon stays in the map as null: choosing it keeps the toolbar's picture.
    wxRemoveFile(DirHelper::GetPath(DH_ICONS, true) + "tbEcuState48-boot.png");
    bcToolBar* main = bar("Main");
    main->SetToolBitmapSize(wxSize(24, 24));
    state->InitBmpRes();
    EXPECT_EQ(state->GetIcon(TbTbECUState::ICON_BOOT), nullptr);
    ASSERT_TRUE(state->GetIcon(TbTbECUState::ICON_RT));
    EXPECT_EQ(state->GetIcon(TbTbECUState::ICON_RT)->GetWidth(), 24) << "resampled to the new size";
    EXPECT_EQ(pictureOf(state->GetIcon(TbTbECUState::ICON_FALSE)->ConvertToImage()),
              "tbEcuState48-false.png");
}

TEST_F(ToolBase, EachNeedReachesTheToolsThatAskedForItInRequestOrder)
{
    // Who asked for what, in the order of the layout's rows.
    std::vector<std::pair<int, wxString>> requests;
    for (const auto& request : handler->GetRequests())
    {
        const auto& tool = *request->m_tool;
        requests.emplace_back(request->m_need, wxString(typeid(tool).name()));
    }
    auto askers = [&](int need) {
        std::vector<QuorToolBarToolBase*> tools;
        for (const auto& request : handler->GetRequests())
            if (request->m_need == need)
                tools.push_back(request->m_tool);
        return tools;
    };
    auto* state = find<TbTbECUState>();
    auto* devices = find<TbTbDevices>();
    auto* gps = find<TbTbGPS>();
    ASSERT_TRUE(state && devices && gps);
    const auto thirteen = askers(TBN_APP_CONTROLLER);
    // ECUState, isLogging, isAdvLogging, GPS, Devices, in the rows' order.
    ASSERT_EQ(thirteen.size(), 5u);
    EXPECT_EQ(thirteen.front(), state);
    EXPECT_EQ(thirteen.back(), devices);
    EXPECT_EQ(askers(TBN_GPS_STATE), std::vector<QuorToolBarToolBase*>{gps});

    // A value goes only to the tools that asked: the GPS tool shows it, nothing else changes.
    handler->SendEvent(TBN_GPS_ONLINE, 1);
    handler->SendEvent(TBN_GPS_STATE, 1);
    EXPECT_EQ(shortHelp(gps), "GPS Connected!");
    EXPECT_EQ(shortHelp(state), "EcuState");

    // A removed tool leaves no request behind, and later deliveries reach the others only.
    const int gpsId = gps->m_winId;
    handler->RemoveToolBarTool(bar("Main"), "Main", gpsId);
    runEventLoopFor(0);
    for (const auto& request : handler->GetRequests())
        EXPECT_NE(request->m_tool, static_cast<QuorToolBarToolBase*>(gps));
    EXPECT_TRUE(askers(TBN_GPS_STATE).empty());
    EXPECT_EQ(askers(TBN_APP_CONTROLLER).size(), 4u);
    handler->SendEvent(TBN_GPS_STATE, 2);
}

} // namespace
