// Page backgrounds: the settings bag and its round trip, fitting and aligning the picture, slices under
// children, and the colours handed to items.
#include "widgets/BackgroundImage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

namespace {
wxString writeImage(const TempDir& dir, const wxString& name, int w, int h)
{
    wxInitAllImageHandlers();
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7);
    const wxString path = dir.file(name);
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

class Painter : public BackgroundImagePainterBase
{
public:
    using BackgroundImagePainterBase::m_imageX;
    using BackgroundImagePainterBase::m_imageY;
};

class PainterPanel : public wxPanel, public BackgroundImagePainterBase
{
public:
    explicit PainterPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxPoint(0, 0), wxSize(300, 200)) {}
};
} // namespace

TEST(BackgroundImageSettings, BagDefaultsAndRoundTrip)
{
    const BackgroundImageSettings empty{wxVariantHash()};
    EXPECT_EQ(empty.m_fileName, "");
    EXPECT_EQ(empty.m_posType, 4);
    EXPECT_EQ(empty.m_align, 0);
    EXPECT_TRUE(empty.m_enabled);
    EXPECT_FALSE(empty.m_color.IsOk());
    EXPECT_FALSE(empty.isOk());

    struct Case
    {
        BackgroundImageSettings settings;
        wxColour color;
        wxString colorText;
    };
    const Case cases[] = {
        {BackgroundImageSettings("a/b.png", 2, 0x0900), wxColour(255, 0, 0), "red"},
        {BackgroundImageSettings("", 0, 0x0600), wxColour(12, 34, 56), "rgb(12, 34, 56)"},
        {BackgroundImageSettings("x.jpg", 3, 0), wxColour(), ""},
    };
    for (const Case& c : cases)
    {
        BackgroundImageSettings s = c.settings;
        s.m_enabled = false;
        if (c.color.IsOk())
            s.m_color = c.color;
        const wxVariantHash bag = s.ToHash();
        EXPECT_EQ(bag.size(), 5u);
        EXPECT_EQ(bag.find("color")->second.GetString(), c.colorText);
        const BackgroundImageSettings back(bag);
        EXPECT_EQ(back.m_fileName, s.m_fileName);
        EXPECT_EQ(back.m_posType, s.m_posType);
        EXPECT_EQ(back.m_align, s.m_align);
        EXPECT_FALSE(back.m_enabled);
        EXPECT_EQ(back.m_color.IsOk(), c.color.IsOk());
        if (c.color.IsOk())
        {
            EXPECT_EQ(back.m_color, c.color);
        }
    }

    wxVariantHash odd;
    odd["color"] = wxString("#0a0B0c");
    odd["position"] = wxString("not a number");
    odd["align"] = wxString(" 2048 ");
    odd["enabled"] = 0L;
    EXPECT_EQ(BackgroundImageSettings(odd).m_align, 0x0800);
    EXPECT_FALSE(BackgroundImageSettings(odd).m_enabled);
    EXPECT_EQ(BackgroundImageSettings(odd).m_color, wxColour(10, 11, 12));
    EXPECT_EQ(BackgroundImageSettings(odd).m_posType, 4);
    odd["color"] = wxString("no colour");
    EXPECT_FALSE(BackgroundImageSettings(odd).m_color.IsOk());
}

TEST(BackgroundImageSettings, PositionNames)
{
    const wxArrayString names = BackgroundImageSettings::GetPosTypeStrings();
    ASSERT_EQ(names.size(), 5u);
    const char* expected[] = {"Suit", "Fill", "Mosaic", "Stretch", "Original"};
    for (long i = 0; i < 5; ++i)
    {
        EXPECT_EQ(names[i], expected[i]);
        EXPECT_EQ(BackgroundImageSettings::PosStringToType(expected[i]), i);
        EXPECT_EQ(BackgroundImageSettings::PosTypeToString(i), expected[i]);
    }
    EXPECT_EQ(BackgroundImageSettings::PosStringToType("suit"), -1);
    EXPECT_EQ(BackgroundImageSettings::PosTypeToString(5), "unknown");
}

TEST(BackgroundImagePainter, FitsAndAlignsThePicture)
{
    TempDir dir;
    const wxString small = writeImage(dir, "small.png", 200, 100);
    const wxString tile = writeImage(dir, "tile.png", 64, 64);
    const wxString large = writeImage(dir, "large.png", 1000, 800);
    struct Case
    {
        wxString file;
        long pos;
        long align;
        wxSize dc, virt;
        wxPoint scroll;
        wxSize bitmap;
        wxPoint at;
    };
    const Case cases[] = {
        {small, 0, 0x0900, {400, 300}, wxDefaultSize, wxDefaultPosition, {400, 200}, {0, 50}},
        {small, 1, 0, {400, 300}, wxDefaultSize, wxDefaultPosition, {600, 300}, {0, 0}},
        {small, 1, 0x0100, {400, 300}, wxDefaultSize, wxDefaultPosition, {600, 300}, {-100, 0}},
        {tile, 2, 0, {150, 100}, wxDefaultSize, wxDefaultPosition, {150, 100}, {0, 0}},
        {large, 4, 0x0600, {400, 300}, wxDefaultSize, wxDefaultPosition, {1000, 800}, {-600, -500}},
        {small, 3, 0, {800, 600}, {1200, 900}, {100, 50}, {1200, 900}, {-100, -50}},
        {small, 3, 0x0C00 | 0x0300, {400, 300}, wxDefaultSize, wxDefaultPosition, {400, 300}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pos);
        Painter painter;
        painter.UpdateBGImageSettings(BackgroundImageSettings(c.file, c.pos, c.align));
        ASSERT_TRUE(painter.IsOk());
        EXPECT_EQ(painter.CalcPosition(c.dc, c.virt, c.scroll), c.at);
        ASSERT_TRUE(painter.GetBitmap().IsOk());
        EXPECT_EQ(painter.GetBitmap().GetSize(), c.bitmap);
    }

    // Mosaic: 3 × 2 tiles, the last column and row cut by the edge.
    Painter mosaic;
    mosaic.UpdateBGImageSettings(BackgroundImageSettings(tile, 2, 0));
    mosaic.RefreshImage(wxSize(150, 100));
    const wxImage tiled = mosaic.GetBitmap().ConvertToImage();
    for (const wxPoint p : {wxPoint(0, 0), wxPoint(64 + 5, 9), wxPoint(128 + 21, 64 + 35)})
    {
        EXPECT_EQ(tiled.GetRed(p.x, p.y), p.x % 64);
        EXPECT_EQ(tiled.GetGreen(p.x, p.y), p.y % 64);
    }
}

TEST(BackgroundImagePainter, NothingIsBuiltForUnusableSettingsOrEmptyAreas)
{
    TempDir dir;
    const wxString small = writeImage(dir, "small.png", 200, 100);
    const wxString broken = dir.write("broken.png", "\x89PNG not really");
    struct Case
    {
        wxString file;
        long pos;
        bool enabled;
        wxSize area;
    };
    const Case cases[] = {
        {dir.file("missing.png"), 4, true, {400, 300}},
        {small, 4, false, {400, 300}},
        {broken, 4, true, {400, 300}},
        {small, 7, true, {400, 300}},
        // Suit of 200 × 100 onto 1 px is half a pixel high; Fill onto 1 px is two pixels wide but
        // Fill onto 0 is nothing.
        {small, 0, true, {1, 300}},
        {small, 1, true, {300, 0}},
        {small, 3, true, {0, 10}},
        {small, 2, true, {10, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file + wxString::Format(" %ld", c.pos));
        Painter painter;
        BackgroundImageSettings s(c.file, c.pos, 0);
        s.m_enabled = c.enabled;
        painter.UpdateBGImageSettings(s);
        painter.m_imageX = 3;
        EXPECT_EQ(painter.CalcPosition(c.area, wxDefaultSize, wxDefaultPosition), wxDefaultPosition);
        EXPECT_FALSE(painter.GetBitmap().IsOk());
        EXPECT_EQ(painter.m_imageX, 3);
        EXPECT_FALSE(painter.GetSubBitmap(wxRect(0, 0, 10, 10)).IsOk());
    }
}

TEST(BackgroundImagePainter, SlicesUnderChildren)
{
    TempDir dir;
    const wxString file = writeImage(dir, "slice.png", 30, 40);
    Painter painter;
    painter.UpdateBGImageSettings(BackgroundImageSettings(file, 4, 0));
    ASSERT_EQ(painter.CalcPosition({400, 300}, wxDefaultSize, wxDefaultPosition), wxPoint(0, 0));

    struct Case
    {
        wxRect child;
        wxRect part;
        wxPoint offset;
    };
    const Case cases[] = {
        {{-10, 20, 50, 50}, {0, 20, 30, 20}, {10, 0}},
        {{5, 6, 10, 10}, {5, 6, 10, 10}, {0, 0}},
        {{30, 0, 10, 10}, {}, {0, 0}},
        {{0, -10, 10, 10}, {}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        const wxBitmapPos slice = painter.GetSubBitmap(c.child);
        EXPECT_EQ(slice.IsOk(), !c.part.IsEmpty());
        EXPECT_EQ(wxPoint(slice.m_x, slice.m_y), c.offset);
        if (!slice.IsOk())
            continue;
        EXPECT_EQ(slice.GetSize(), c.part.GetSize());
        const wxImage image = slice.ConvertToImage();
        EXPECT_EQ(image.GetRed(0, 0), c.part.x);
        EXPECT_EQ(image.GetGreen(0, 0), c.part.y);
    }
}

TEST(BackgroundImageChildren, SliceAndColourThroughTheParent)
{
    TempDir dir;
    const wxString file = writeImage(dir, "page.png", 100, 100);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "page");
    PainterPanel* page = new PainterPanel(frame);
    wxPanel* item = new wxPanel(page, wxID_ANY, wxPoint(10, 20), wxSize(30, 30));
    wxPanel* loose = new wxPanel(frame, wxID_ANY, wxPoint(10, 20), wxSize(30, 30));

    BackgroundImageChildrenBase child(nullptr);
    child.BackgroundImageChildrenInit(item);
    BackgroundImageChildrenBase orphan(nullptr);
    orphan.BackgroundImageChildrenInit(loose);

    EXPECT_EQ(orphan.GetBgColor(*wxRED), *wxBLACK);
    EXPECT_EQ(child.GetBgColor(*wxRED), *wxRED);
    EXPECT_FALSE(child.IsBgImageOk());
    EXPECT_FALSE(child.GetBackgroundImageSlice().IsOk());

    BackgroundImageSettings s(file, 4, 0);
    s.m_color = *wxBLUE;
    page->UpdateBGImageSettings(s);
    EXPECT_EQ(child.GetBgColor(*wxRED), *wxBLUE);
    EXPECT_TRUE(child.IsBgImageOk());
    // Before the page has drawn its background the slice is empty.
    EXPECT_FALSE(child.GetBackgroundImageSlice().IsOk());
    page->CalcPosition(page->GetSize(), wxDefaultSize, wxDefaultPosition);
    const wxBitmapPos slice = child.GetBackgroundImageSlice();
    ASSERT_TRUE(slice.IsOk());
    EXPECT_EQ(slice.GetSize(), wxSize(30, 30));
    EXPECT_EQ(slice.ConvertToImage().GetRed(0, 0), 10);
    EXPECT_FALSE(orphan.GetBackgroundImageSlice().IsOk());
    frame->Destroy();
}

TEST(BackgroundImagePainter, AResizeRefitsAndAChangedFileIsReadAgain)
{
    TempDir dir;
    const wxString file = writeImage(dir, "page.png", 200, 100);
    Painter painter;
    const BackgroundImageSettings settings(file, 3, 0);
    painter.UpdateBGImageSettings(settings);
    painter.CalcPosition({400, 300}, wxDefaultSize, wxDefaultPosition);
    EXPECT_EQ(painter.GetBitmap().GetSize(), wxSize(400, 300));
    // The size of the window alone does not refit the picture until the settings come again.
    painter.CalcPosition({800, 600}, wxDefaultSize, wxDefaultPosition);
    EXPECT_EQ(painter.GetBitmap().GetSize(), wxSize(400, 300));
    painter.UpdateBGImageSettings(settings);
    painter.CalcPosition({800, 600}, wxDefaultSize, wxDefaultPosition);
    EXPECT_EQ(painter.GetBitmap().GetSize(), wxSize(800, 600));

    writeImage(dir, "page.png", 50, 50);
    painter.UpdateBGImageSettings(BackgroundImageSettings(file, 4, 0));
    painter.CalcPosition({800, 600}, wxDefaultSize, wxDefaultPosition);
    EXPECT_EQ(painter.GetBitmap().GetSize(), wxSize(50, 50));
    wxRemoveFile(file);
    painter.UpdateBGImageSettings(BackgroundImageSettings(file, 4, 0));
    EXPECT_EQ(painter.CalcPosition({800, 600}, wxDefaultSize, wxDefaultPosition), wxDefaultPosition);
}
