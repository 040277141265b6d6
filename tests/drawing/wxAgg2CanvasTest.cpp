// The canvas record: creation and its failures, blending of images, every way out (bitmap, image, file,
// paint), the drawing state setters and the save/restore stack.
#include "drawing/wxAgg2.h"

#include "common/DirHelper.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <agg_path_storage.h>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <memory>

namespace {

// Plain ints instead of bytes, so that differences can be negative in tolerance checks and values
// print as numbers, not characters.
struct Rgba
{
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// GoogleTest uses this to print pixels in failure messages; without it they would appear as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Rgba& p)
{
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// Reads the buffer as rows from the top, four bytes per pixel in the order red, green, blue,
// alpha, with no padding between rows. On a canvas 100 wide, pixel (99, 49) starts at (49 * 100 +
// 99) * 4 = 19996. Nothing is checked, so the canvas needs a buffer and the point must lie inside
// it.
Rgba pixel(const wxAgg2& canvas, unsigned x, unsigned y)
{
    const unsigned char* p = canvas.GetBuffer() + (static_cast<size_t>(y) * canvas.GetWidth() + x) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
}

// Draws a closed rectangle with whatever pen and brush the canvas currently has.
void fillRect(wxAgg2& canvas, double x, double y, double w, double h)
{
    agg::path_storage path;
    path.move_to(x, y);
    path.line_to(x + w, y);
    path.line_to(x + w, y + h);
    path.line_to(x, y + h);
    path.close_polygon();
    canvas.drawPath(path);
}

TEST(wxAgg2Canvas, CreationAndSize)
{
    // A width of zero leaves the canvas uncreated. Every call below must then cope without pixels
    // or state objects: pointer getters give null, the pen width and font height give -1, and
    // rendering or loading reports failure.
    wxAgg2 empty(0, 50, *wxWHITE);
    EXPECT_FALSE(empty.IsCreated());
    EXPECT_EQ(empty.getPen(), nullptr);
    EXPECT_EQ(empty.getBrush(), nullptr);
    EXPECT_EQ(empty.getPenWidth(), -1);
    EXPECT_EQ(empty.getFontHeight(), -1);
    EXPECT_FALSE(empty.loadTTFont("arial.ttf", 10));
    EXPECT_EQ(empty.renderToBitmap(), nullptr);
    EXPECT_EQ(empty.renderToImage(true), nullptr);
    EXPECT_EQ(empty.renderCopyToImage(true), nullptr);
    EXPECT_FALSE(empty.renderToFile("x.png", wxBITMAP_TYPE_PNG));
    EXPECT_EQ(empty.getUsedFont(), nullptr);
    fillRect(empty, 0, 0, 10, 10); // nothing to draw on, nothing breaks
    empty.restoreState();
    {
        wxBitmap target(20, 20, 24);
        wxMemoryDC dc(target);
        empty.render(dc, 0, 0);
    }
    // Sizes that are negative as signed numbers are below 1.
    EXPECT_FALSE(wxAgg2(0x80000000u, 2u, *wxWHITE).IsCreated());
    EXPECT_FALSE(wxAgg2(wxSize(-5, 10), *wxWHITE).IsCreated());
    // Rows too wide for AGG's stride fail like an allocation, without reaching the caller.
    EXPECT_FALSE(wxAgg2(0x40000000u, 1u, *wxWHITE).IsCreated());
    // The cast chooses the window constructor; a bare nullptr would fit the bitmap one just as
    // well.
    EXPECT_FALSE(wxAgg2(static_cast<wxWindow*>(nullptr), *wxWHITE).IsCreated());
    wxBitmap invalid;
    EXPECT_FALSE(wxAgg2(&invalid).IsCreated());

    wxAgg2 canvas;
    canvas.Recreate(10, 10, *wxRED); // does not create
    EXPECT_FALSE(canvas.IsCreated());
    EXPECT_TRUE(canvas.Create(100, 50, wxColour(1, 2, 3, 4)));
    // Creating twice reports success but changes nothing: the size stays 100 by 50 and the pixels
    // keep the first colour. Changing the size is the job of Recreate.
    EXPECT_TRUE(canvas.Create(200, 200, *wxWHITE));
    EXPECT_EQ(canvas.GetWidth(), 100u);
    EXPECT_EQ(pixel(canvas, 99, 49), (Rgba{1, 2, 3, 4}));

    canvas.setPenWidth(3);
    // The pointer is kept across Recreate on purpose, since callers may hold on to the pen while
    // the canvas changes size.
    wxAggPen* pen = canvas.getPen();
    canvas.Recreate(200, 200, wxColour(9, 8, 7, 6));
    EXPECT_EQ(canvas.GetWidth(), 200u);
    EXPECT_EQ(canvas.GetHeight(), 200u);
    EXPECT_EQ(pixel(canvas, 199, 199), (Rgba{9, 8, 7, 6}));
    EXPECT_EQ(canvas.getPen(), pen); // the state objects stay the same objects
    EXPECT_EQ(canvas.getPenWidth(), 3);
    // 0x40000000 pixels of four bytes make a row of 2^32 bytes, beyond a 32-bit stride. The canvas
    // still counts as created, so IsCreated alone does not promise a buffer; clearing and drawing
    // below must cope with that.
    canvas.Recreate(0x40000000u, 1u, *wxWHITE); // too wide: a canvas without pixels
    EXPECT_TRUE(canvas.IsCreated());
    EXPECT_EQ(canvas.GetBuffer(), nullptr);
    std::unique_ptr<wxBitmap> none(canvas.renderToBitmap());
    EXPECT_EQ(none, nullptr);
    canvas.clear(*wxRED);
    fillRect(canvas, 0, 0, 10, 10);
    canvas.Recreate(200, 200, wxColour(9, 8, 7, 6));

    // A window's full size.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "canvas", wxDefaultPosition, wxSize(120, 90));
    wxAgg2 fromWindow(frame, *wxBLACK);
    EXPECT_EQ(static_cast<int>(fromWindow.GetWidth()), frame->GetSize().GetWidth());
    EXPECT_EQ(static_cast<int>(fromWindow.GetHeight()), frame->GetSize().GetHeight());
    // A top-level window is ended with Destroy, which lets wxWidgets delete it after its pending
    // events.
    frame->Destroy();
}

TEST(wxAgg2Canvas, CreatedFromBitmapKeepsPixelsAndAlpha)
{
    wxImage image(3, 2, false);
    image.InitAlpha();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
        {
            image.SetRGB(x, y, static_cast<unsigned char>(10 * x), static_cast<unsigned char>(10 * y), 77);
            image.SetAlpha(x, y, 255);
        }
    // One translucent pixel is enough to tell whether alpha is carried over per pixel.
    image.SetAlpha(2, 1, 128);
    wxBitmap bitmap(image, 32);
    wxAgg2 canvas(&bitmap);
    ASSERT_TRUE(canvas.IsCreated());
    EXPECT_EQ(pixel(canvas, 1, 1), (Rgba{10, 10, 77, 255}));
    const Rgba translucent = pixel(canvas, 2, 1);
    // A bitmap may store colours multiplied by alpha, which loses a step: 20 * 128 / 255 gives 10,
    // and 10 * 255 / 128 gives 19. Hence the tolerance on the colour but not on the alpha.
    EXPECT_NEAR(translucent.r, 20, 1);
    EXPECT_EQ(translucent.a, 128);

    wxBitmap plain(4, 4, 24);
    {
        // The inner block ends the context's hold on the bitmap before the canvas reads it.
        wxMemoryDC dc(plain);
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
    }
    wxAgg2 opaque;
    ASSERT_TRUE(opaque.Create(&plain));
    // A bitmap without alpha comes in fully opaque.
    EXPECT_EQ(pixel(opaque, 3, 3), (Rgba{0, 0, 255, 255}));
}

TEST(wxAgg2Canvas, DrawImageBlends)
{
    struct Case
    {
        const char* what;
        bool withAlpha;
        int sourceAlpha;
        Rgba target;
        Rgba expected;
    };
    // Half over opaque mixes 100 * 128 / 255 + 50 * 127 / 255, about 75. Over a fully transparent
    // target the hidden 50 must not bleed in, so the colour stays 100 and only the alpha becomes
    // 128; the buffer's colours are therefore not multiplied by alpha.
    const Case cases[] = {
        {"no alpha copies with 255", false, 0, {50, 50, 50, 10}, {100, 100, 100, 255}},
        {"alpha 0 leaves the target", true, 0, {50, 60, 70, 80}, {50, 60, 70, 80}},
        {"alpha 255 copies", true, 255, {50, 60, 70, 0}, {100, 100, 100, 255}},
        {"half over opaque", true, 128, {50, 50, 50, 255}, {75, 75, 75, 255}},
        {"half over transparent", true, 128, {50, 50, 50, 0}, {100, 100, 100, 128}},
    };
    for (const Case& c : cases)
    {
        wxAgg2 canvas(4, 4, wxColour(c.target.r, c.target.g, c.target.b, c.target.a));
        wxImage image(2, 2, false);
        image.SetRGB(wxRect(0, 0, 2, 2), 100, 100, 100);
        if (c.withAlpha)
        {
            image.InitAlpha();
            for (int i = 0; i < 4; ++i)
                image.GetAlpha()[i] = static_cast<unsigned char>(c.sourceAlpha);
        }
        // The 2 by 2 image covers pixels 1 and 2 in both directions, so (2, 2) shows the blend and
        // (0, 0) has to stay as it was.
        canvas.drawImage(&image, wxPoint(1, 1));
        EXPECT_EQ(pixel(canvas, 2, 2), c.expected) << c.what;
        EXPECT_EQ(pixel(canvas, 0, 0), c.target) << c.what;
    }

    // Partly left of and above the canvas: only the part inside.
    wxAgg2 canvas(4, 4, *wxBLACK);
    wxImage image(3, 3, false);
    image.SetRGB(wxRect(0, 0, 3, 3), 200, 0, 0);
    // At this offset only the image's last pixel, (2, 2), falls on the canvas, at (0, 0). Its
    // neighbour stays black, which would fail if the image were shifted inside instead of clipped.
    canvas.drawImage(&image, wxPoint(-2, -2));
    EXPECT_EQ(pixel(canvas, 0, 0), (Rgba{200, 0, 0, 255}));
    EXPECT_EQ(pixel(canvas, 1, 0), (Rgba{0, 0, 0, 255}));
    canvas.drawImage(&image, wxPoint(3, 3));
    EXPECT_EQ(pixel(canvas, 3, 3), (Rgba{200, 0, 0, 255}));
    // An invalid image and a null pointer are both ignored.
    wxImage invalid;
    canvas.drawImage(&invalid, wxPoint(0, 0));
    canvas.drawImage(nullptr, wxPoint(0, 0));
}

TEST(wxAgg2Canvas, RenderToBitmapClipsToTheCanvas)
{
    wxAgg2 canvas(100, 50, wxColour(200, 100, 50, 128));
    struct Case
    {
        wxRect rect;
        int w, h; // 0: no bitmap
    };
    // The rectangle is cut to the canvas: 20 by 20 at (90, 40) leaves 10 by 10, and 10 by 10 at
    // (-5, -5) leaves 5 by 5. With nothing left the result is null. wxDefaultRect holds only -1
    // values and stands for the whole canvas, so it has to be recognised before any clipping.
    const Case cases[] = {
        {wxDefaultRect, 100, 50},         {wxRect(90, 40, 20, 20), 10, 10}, {wxRect(-5, -5, 10, 10), 5, 5},
        {wxRect(200, 200, 10, 10), 0, 0}, {wxRect(0, 0, 0, 10), 0, 0},
    };
    for (const Case& c : cases)
    {
        // The returned bitmap belongs to the caller.
        std::unique_ptr<wxBitmap> bitmap(canvas.renderToBitmap(false, c.rect));
        if (c.w == 0)
        {
            EXPECT_EQ(bitmap, nullptr) << c.rect.x << "," << c.rect.y;
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetWidth(), c.w);
        EXPECT_EQ(bitmap->GetHeight(), c.h);
        EXPECT_TRUE(bitmap->HasAlpha());
        // The round trip through the framework keeps the colour within one step.
        const wxImage back = bitmap->ConvertToImage();
        ASSERT_TRUE(back.HasAlpha());
        EXPECT_NEAR(back.GetRed(0, 0), 200, 1);
        EXPECT_NEAR(back.GetGreen(0, 0), 100, 1);
        EXPECT_NEAR(back.GetBlue(0, 0), 50, 1);
        EXPECT_EQ(back.GetAlpha(0, 0), 128);
    }

    // Painting: the canvas lands at (x, y) with its alpha over what the context held.
    wxAgg2 red(10, 10, wxColour(255, 0, 0, 255));
    wxBitmap target(20, 20, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // The canvas covers pixels 5 to 14 in both directions, so (7, 7) is painted while (2, 2)
        // and (16, 16) keep the white background.
        red.render(dc, 5, 5);
    }
    const wxImage painted = target.ConvertToImage();
    EXPECT_EQ(painted.GetRed(7, 7), 255);
    // Green is the telling channel here, since white also has a red of 255.
    EXPECT_EQ(painted.GetGreen(7, 7), 0);
    EXPECT_EQ(painted.GetGreen(2, 2), 255);
    EXPECT_EQ(painted.GetGreen(16, 16), 255);
}

TEST(wxAgg2Canvas, ImagesOwnTheirPixels)
{
    wxAgg2 canvas(6, 4, wxColour(10, 20, 30, 40));
    std::unique_ptr<wxImage> first(canvas.renderToImage(true));
    canvas.clear(wxColour(90, 80, 70, 60));
    // The flag decides whether the image receives an alpha channel; this one is made without.
    std::unique_ptr<wxImage> second(canvas.renderToImage(false));
    ASSERT_TRUE(first && second);
    // The first image still shows what the canvas held then.
    EXPECT_EQ(first->GetRed(5, 3), 10);
    EXPECT_EQ(first->GetAlpha(5, 3), 40);
    EXPECT_EQ(second->GetRed(5, 3), 90);
    EXPECT_FALSE(second->HasAlpha());
    std::unique_ptr<wxImage> copy(canvas.renderCopyToImage(true));
    EXPECT_EQ(copy->GetAlpha(0, 0), 60);
    // And survives the canvas.
    {
        // The canvas is gone before the image is read, so an image that merely pointed into the
        // canvas buffer would now read freed memory.
        wxAgg2 temporary(2, 2, *wxGREEN);
        first.reset(temporary.renderToImage(true));
    }
    EXPECT_EQ(first->GetGreen(1, 1), 255);
}

TEST(wxAgg2Canvas, RenderToFileTypes)
{
    TempDir dir;
    wxAgg2 canvas(32, 16, wxColour(255, 0, 0, 128));
    const long writable[] = {wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_ICO,  wxBITMAP_TYPE_CUR, wxBITMAP_TYPE_XPM,
                             wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_PNM, wxBITMAP_TYPE_PCX};
    for (long type : writable)
    {
        // The names have no extension, so the format can come only from the type argument.
        const wxString file = dir.file(wxString::Format("out%ld", type));
        EXPECT_TRUE(canvas.renderToFile(file, type)) << "type " << type;
        EXPECT_TRUE(wxFileName::FileExists(file)) << "type " << type;
    }
    const long refused[] = {
        wxBITMAP_TYPE_GIF, wxBITMAP_TYPE_XBM, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_BMP_RESOURCE, 0, -1};
    for (long type : refused)
    {
        const wxString file = dir.file(wxString::Format("refused%ld", type));
        EXPECT_FALSE(canvas.renderToFile(file, type)) << "type " << type;
        // A refused type must not leave an empty file behind either.
        EXPECT_FALSE(wxFileName::FileExists(file)) << "type " << type;
    }
    EXPECT_FALSE(canvas.renderToFile("", wxBITMAP_TYPE_PNG));

    wxImage png;
    // The loop above put the type number into the name, and 15 is wxBITMAP_TYPE_PNG.
    ASSERT_TRUE(png.LoadFile(dir.file("out15"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(png.HasAlpha());
    EXPECT_EQ(png.GetAlpha(3, 3), 128);
    EXPECT_EQ(png.GetRed(3, 3), 255);
    // Missing folders are not created; the call just fails.
    EXPECT_FALSE(canvas.renderToFile(dir.file("missing-folder/out.png"), wxBITMAP_TYPE_PNG));
}

TEST(wxAgg2Canvas, StateSettersAndStack)
{
    DirHelper::Scope scope;
    TempDir fonts;
    DirHelper::SetPath(DH_FONTS, fonts.path());

    wxAgg2 canvas(20, 20, *wxBLACK);
    EXPECT_EQ(canvas.getBrush()->GetStyle(), 1);
    canvas.setBrush(*wxRED); // colour only: still transparent
    EXPECT_EQ(canvas.getBrush()->GetStyle(), 1);
    EXPECT_EQ(canvas.getBrush()->GetWxColor(), wxColour(255, 0, 0, 255));
    EXPECT_EQ(canvas.getPen()->GetWxColor(), wxColour(255, 255, 255, 255));
    EXPECT_EQ(canvas.getPenWidth(), 1);
    EXPECT_EQ(canvas.getBlur()->m_radius, 0);

    // The shadow's offset is derived from its radius, here 4 * 2 = 8.
    canvas.setDropShadow(4);
    EXPECT_EQ(canvas.getBlur()->m_radius, 4);
    EXPECT_EQ(canvas.getBlur()->m_offsetX, 8);
    canvas.disableBlur();
    EXPECT_EQ(canvas.getBlur()->m_radius, 0);
    // Passes the canvas its own blur object, so the setter must tolerate source and target being
    // the same.
    canvas.setBlur(*canvas.getBlur());

    // The fonts folder is empty, yet loading succeeds, so the checks do not depend on installed
    // fonts. Width and height both start from the one size given.
    ASSERT_TRUE(canvas.loadTTFont("arial.ttf", 11));
    EXPECT_EQ(canvas.getFontHeight(), 11);
    EXPECT_EQ(canvas.getFontWidth(), 11);
    canvas.setFontWidth(7);
    EXPECT_EQ(canvas.getFontWidth(), 7);

    // The canvas only borrows this font. It is declared after the canvas and so destroyed first,
    // which is why it has to be taken back before the test ends.
    wxAggFont lent;
    canvas.setCustomFont(&lent);
    EXPECT_EQ(canvas.getUsedFont(), &lent);
    canvas.setCustomFont(nullptr);
    EXPECT_NE(canvas.getUsedFont(), &lent);
    // The canvas kept its own font while the lent one was in use.
    EXPECT_EQ(canvas.getUsedFont()->getHeight(), 11);

    // Two saves, two restores, in reverse order.
    canvas.setPen(wxPen(*wxGREEN, 2, wxPENSTYLE_DOT));
    canvas.setBrush(wxAggBrush(*wxBLUE, 0));
    // The first saved state is pen style 2, brush style 0, no blur and font height 11. Everything
    // is then changed and saved again, so each restore has distinct values to bring back.
    canvas.saveState();
    canvas.setPen(wxAggPen(*wxCYAN, 5, 3));
    canvas.setBrush(wxBrush(*wxYELLOW, wxBRUSHSTYLE_CROSS_HATCH));
    canvas.setBlur(wxAggBlur(0, 0, 3, wxNullColour));
    canvas.setFontHeight(30);
    canvas.saveState();
    canvas.setTransparentPen();
    canvas.setTransparentBrush();
    canvas.disableBlur();
    canvas.setFontHeight(5);

    // The later save comes back first: pen style 3 and width 5, blur radius 3, font height 30. The
    // cross-hatched wxBrush appears as style 5.
    canvas.restoreState();
    EXPECT_EQ(canvas.getPen()->GetStyle(), 3);
    EXPECT_EQ(canvas.getPenWidth(), 5);
    EXPECT_EQ(canvas.getBrush()->GetStyle(), 5);
    EXPECT_EQ(canvas.getBlur()->m_radius, 3);
    EXPECT_EQ(canvas.getFontHeight(), 30);
    canvas.restoreState();
    EXPECT_EQ(canvas.getPen()->GetStyle(), 2);
    EXPECT_EQ(canvas.getPen()->GetWxColor(), *wxGREEN);
    EXPECT_EQ(canvas.getBrush()->GetStyle(), 0);
    EXPECT_EQ(canvas.getBrush()->GetWxColor(), *wxBLUE);
    EXPECT_EQ(canvas.getBlur()->m_radius, 0);
    EXPECT_EQ(canvas.getFontHeight(), 11);

    // One restore too many: logged, nothing changes.
    LogCapture log;
    // The stack's exception is caught inside the canvas and turned into one log entry, so an
    // unbalanced restore does not reach the caller.
    canvas.restoreState();
    EXPECT_EQ(log.count("wxAgg::restoreState() exception - wxAggObjectStack: Stack is empty!"), 1);
    EXPECT_EQ(canvas.getPen()->GetStyle(), 2);
    EXPECT_EQ(canvas.getBrush()->GetWxColor(), *wxBLUE);

    // A caller's dashes travel through the stack.
    canvas.getPen()->SetStyle(6);
    const double dashes[] = {4, 2};
    // The count is in pairs, not numbers: 1 stands for the two values 4 and 2.
    canvas.getPen()->SetDashes(1, dashes);
    canvas.saveState();
    // Clearing the dashes after the save means the restore can pass only if the saved state kept
    // its own record of them.
    canvas.getPen()->SetDashes(0, nullptr);
    canvas.restoreState();
    double* pairs = nullptr;
    ASSERT_EQ(canvas.getPen()->GetDashes(&pairs), 1);
    EXPECT_EQ(pairs[0], 4);
    EXPECT_EQ(pairs[1], 2);
}

TEST(wxAgg2Canvas, GradientColour)
{
    // Halfway between 0 and 255 is 127.5, which is cut to 127. At 0 and 1 the end colours come
    // back exactly, and alpha is blended like the other channels.
    EXPECT_EQ(wxAgg2::gradient(wxColour(0, 0, 0, 255), wxColour(255, 255, 255, 255), 0.5),
              wxColour(127, 127, 127, 255));
    EXPECT_EQ(wxAgg2::gradient(wxColour(10, 20, 30, 40), wxColour(50, 60, 70, 80), 0),
              wxColour(10, 20, 30, 40));
    EXPECT_EQ(wxAgg2::gradient(wxColour(10, 20, 30, 40), wxColour(50, 60, 70, 80), 1),
              wxColour(50, 60, 70, 80));
}

} // namespace
