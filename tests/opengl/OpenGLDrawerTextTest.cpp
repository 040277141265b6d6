// TrueType text through FTGL and the font stack, GLUT's bitmap text, and images and read-back, on a real
// 2-D canvas.
#include "drawing/FontFiles.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/opengl/GLTestSupport.h"
#include "tests/support/LogCapture.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

namespace {

using namespace gltest;

// The fixture adds no state to GLTest and serves to group these tests. They pass a drawing
// callback to frameOf and judge the returned picture by golden files, pixel counts or single
// pixels. Measurements and font state are checked inside the callback, where the drawer is at
// hand. An ASSERT there leaves just the callback, so the checks after frameOf still run.
class OpenGLDrawerText : public GLTest
{
};

TEST_F(OpenGLDrawerText, TrueTypeTextMatchesItsPicture)
{
    auto* canvas = make<Canvas2D>(wxSize(200, 90));
    const wxImage image = frameOf(canvas, [](OpenGLDrawer& d) {
        d.loadTTFFont("arial.ttf", 10, OpenGLDrawer::FONT_POLYGON);
        ASSERT_EQ(d.getFontSize(), 10);
        d.setPen(*wxWHITE);
        d.drawTTFText("Lambda 14.7", 5, 20);
        d.setPen(*wxYELLOW);
        // The size changes on the font already loaded, so the second text needs no new load.
        d.setFontSize(16);
        // This overload takes the position before the text; the last argument is the angle, here
        // 0.
        d.drawTTFText(5, 50, "RPM 6500", 0);
        d.setPen(*wxCYAN);
        d.drawTTFText("turned", 150, 80, -30);
    });
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(golden::MatchesGolden(image, "ttf_text"));
    // Glyphs stand upright: the capital's top lies above its baseline, nothing below the descender line.
    EXPECT_GT(countNot(image.GetSubImage(wxRect(5, 8, 60, 12)), kBlack), 20u);
    // With the baseline at y = 20, the check above covers rows 8 to 19, where capitals stand, and
    // this one rows 24 to 27, which lie below any descender. Text drawn upside down would fail
    // both.
    EXPECT_EQ(countNot(image.GetSubImage(wxRect(5, 24, 60, 4)), kBlack), 0u);
}

using golden::DifferingPixels;

TEST_F(OpenGLDrawerText, AStringDrawnInOneGoLooksAsDrawnGlyphByGlyph)
{
    auto* canvas = make<Canvas2D>(wxSize(220, 90));
    // One drawer and font for all frames, so that later frames draw from what the font kept.
    std::unique_ptr<OpenGLDrawer> kept;
    // The drawer that frameOf passes is ignored on purpose: a new one per frame would have no kept
    // font to draw from. A wrap of 0 means none.
    const auto text = [&](OpenGLDrawer&, const wxString& what, double size, double wrap) {
        if (!kept)
        {
            // Built during the first frame that needs it and reused by the later ones.
            kept = std::make_unique<OpenGLDrawer>(canvas);
            kept->loadTTFFont("arial.ttf", 10, OpenGLDrawer::FONT_POLYGON);
        }
        OpenGLDrawer& d = *kept;
        // Size and wrap stay on the kept drawer from one frame to the next, so both are set on
        // each call, including the explicit disableWrap.
        d.setFontSize(size);
        if (wrap > 0)
            d.setTextWrap(OpenGLDrawer::WRAP_LINE, wrap);
        else
            d.disableWrap();
        d.setPen(*wxWHITE);
        // A fractional x without rotation, then a turned copy: the two placements that the direct
        // drawing below must repeat exactly.
        d.drawTTFText(what, 7.25, 30, 0);
        d.drawTTFText(what, 60, 70, 20);
    };
    const wxImage once = frameOf(canvas, [&](OpenGLDrawer& d) { text(d, "max = 6500 rpm", 10, 0); });
    // The same layout drawn by the library's own polygon font, one display list per glyph.
    const wxImage direct = frameOf(canvas, [](OpenGLDrawer& d) {
        d.setPen(*wxWHITE);
        FTPolygonFont font(FontFiles::Resolve("arial.ttf").mb_str(wxConvLibc).data());
        ASSERT_EQ(font.Error(), 0);
        // At 72 dpi a point is a pixel, so this asks for a 13-pixel face. The drawer's 10 points
        // come to the same: 10 * 100 / 72 = 13.9, cut to 13.
        font.FaceSize(13, 72);
        font.CharMap(FT_ENCODING_UNICODE);
        font.UseDisplayList(true);
        FTSimpleLayout layout;
        layout.SetFont(&font);
        // Far longer than the text, so the layout never breaks the line.
        layout.SetLineLength(90000);
        for (const auto& [x, y, angle] : {std::tuple<double, double, double>(7.25, 30, 0), {60, 70, 20}})
        {
            glMatrixMode(GL_MODELVIEW);
            // The pop after rendering gives back the matrix that was in force before, so the
            // direct drawing leaves the frame's own transformation as it found it.
            glPushMatrix();
            glLoadIdentity();
            glTranslated(x, y, 0);
            glRotated(angle, 0, 0, 1);
            // Glyph outlines have y pointing up while the canvas has it pointing down. Negating z
            // together with y makes this a half turn about the x axis instead of a mirroring, so
            // the polygons keep their winding.
            glScaled(1, -1, -1);
            // A length of -1 makes FTGL read up to the terminating zero.
            layout.Render(L"max = 6500 rpm", -1, FTPoint(0, 0, 0), FTGL::RENDER_ALL);
            glPopMatrix();
        }
    });
    // Two blank pictures would also agree with each other, so the text must first be seen to be
    // there.
    ASSERT_GT(countNot(once, kBlack), 200u);
    EXPECT_LE(DifferingPixels(once, direct), 8u);

    // Drawn again from what the font kept: the same picture. A changed text, size or wrap shows.
    EXPECT_EQ(
        DifferingPixels(frameOf(canvas, [&](OpenGLDrawer& d) { text(d, "max = 6500 rpm", 10, 0); }), once),
        0u);
    // One digit changes and the length stays the same, so the kept drawing has to be told apart by
    // content and not by length.
    const wxImage otherText = frameOf(canvas, [&](OpenGLDrawer& d) { text(d, "max = 6800 rpm", 10, 0); });
    EXPECT_GT(DifferingPixels(otherText, once), 20u);
    // 16 points give a 22-pixel face against 13, so the ink must grow by well over half.
    const wxImage larger = frameOf(canvas, [&](OpenGLDrawer& d) { text(d, "max = 6500 rpm", 16, 0); });
    EXPECT_GT(countNot(larger, kBlack), countNot(once, kBlack) * 3 / 2);
    const wxImage wrapped = frameOf(canvas, [&](OpenGLDrawer& d) { text(d, "max = 6500 rpm", 10, 50); });
    EXPECT_GT(DifferingPixels(wrapped, once), 20u);
    // The wrapped line's second half lies below the first line, where the unwrapped text has nothing.
    EXPECT_EQ(countNot(once.GetSubImage(wxRect(0, 33, 56, 22)), kBlack), 0u);
    // Columns 0 to 55 end before the turned copy that starts at x = 60, and row 33 is below the
    // baseline at 30. What is found here can therefore come just from the second line.
    EXPECT_GT(countNot(wrapped.GetSubImage(wxRect(0, 33, 56, 22)), kBlack), 40u);
}

TEST_F(OpenGLDrawerText, SizesWrapAndSpacingShapeTheLayout)
{
    auto* canvas = make<Canvas2D>();
    frameOf(canvas, [](OpenGLDrawer& d) {
        d.loadTTFFont("arial.ttf", 10, OpenGLDrawer::FONT_POLYGON);
        const wxRealSize small = d.getTTFTextSize("Boost pressure");
        // The size is kept as a fraction, not rounded to whole points; the face is rounded later,
        // when points become pixels.
        d.setFontSize(12.5);
        EXPECT_EQ(d.getFontSize(), 12.5);
        const wxRealSize larger = d.getTTFTextSize("Boost pressure");
        // 10 points at 100 dpi make a 13-pixel face, 12.5 a 17-pixel one.
        EXPECT_NEAR(larger.GetWidth() / small.GetWidth(), 17.0 / 13.0, 0.08);
        EXPECT_GT(small.GetHeight(), 8);

        d.setTextWrap(OpenGLDrawer::WRAP_LINE, 60);
        EXPECT_EQ(d.getTextWrap(), 60);
        // At 60 units the two words no longer fit side by side. The line breaks between them,
        // which keeps the width within the limit and makes the height more than half as large
        // again.
        const wxRealSize wrapped = d.getTTFTextSize("Boost pressure");
        EXPECT_LE(wrapped.GetWidth(), 60);
        EXPECT_GT(wrapped.GetHeight(), larger.GetHeight() * 1.5);
        // The wrap is still in force, so there are two lines for the spacing to push apart.
        d.setLineSpacing(2);
        EXPECT_GT(d.getTTFTextSize("Boost pressure").GetHeight(), wrapped.GetHeight() + 5);

        // A wrap below 1 is not taken as a length in units: 0.5 reads back as 120.
        d.setTextWrap(OpenGLDrawer::WRAP_LINE, 0.5);
        EXPECT_EQ(d.getTextWrap(), 120);
        // A wrap that is far too wide counts as none, and -1 is what getTextWrap reports for that.
        d.setTextWrap(OpenGLDrawer::WRAP_LINE, 100000);
        EXPECT_EQ(d.getTextWrap(), -1);
        // With WRAP_NONE the length is ignored, whatever it is.
        d.setTextWrap(OpenGLDrawer::WRAP_NONE, 300);
        EXPECT_EQ(d.getTextWrap(), -1);
        // The spacing was 2 before, so a negative value is not merely ignored but puts the spacing
        // to 1. Zero, below, is a valid value and is kept.
        d.setLineSpacing(-2);
        EXPECT_EQ(d.getLineSpacing(), 1.0);
        d.setLineSpacing(0);
        EXPECT_EQ(d.getLineSpacing(), 0.0);
        EXPECT_EQ(d.getTTFTextBound("x", 1, 2), wxNullRealRect);
    });
}

TEST_F(OpenGLDrawerText, AMeasureAskedAgainIsTheOneOfTheSizeAndLayoutInForce)
{
    auto* canvas = make<Canvas2D>();
    frameOf(canvas, [](OpenGLDrawer& d) {
        d.loadTTFFont("arial.ttf", 10, OpenGLDrawer::FONT_POLYGON);
        struct Setting
        {
            double points;
            double wrap; // 0: none
            double spacing;
        };
        // Neighbours differ in one value each: size, then wrap, then spacing, then size again. A
        // measure remembered without one of the three would therefore repeat its predecessor's
        // result and fail the comparison below.
        const Setting settings[] = {{10, 0, 1}, {14, 0, 1}, {14, 60, 1}, {14, 60, 2}, {10, 60, 2}};
        // Sets all three values each time, since whatever the previous setting left on the drawer
        // would otherwise leak into this one.
        const auto apply = [&d](const Setting& s) {
            d.setFontSize(s.points);
            s.wrap > 0 ? d.setTextWrap(OpenGLDrawer::WRAP_LINE, s.wrap) : d.disableWrap();
            d.setLineSpacing(s.spacing);
        };
        const wxString text = "Boost pressure";
        std::vector<wxRealSize> first;
        for (const Setting& s : settings)
        {
            apply(s);
            first.push_back(d.getTTFTextSize(text));
        }
        // Each setting measures its own layout, not one measured before under another.
        for (size_t i = 1; i < first.size(); ++i)
            EXPECT_FALSE(first[i].GetWidth() == first[i - 1].GetWidth() &&
                         first[i].GetHeight() == first[i - 1].GetHeight())
                << "setting " << i;
        // Asked again in another order, and after so many other sizes that the font starts its set of faces
        // again, every setting gives what it gave first.
        for (int round = 0; round < 2; ++round)
        {
            // The index is tested before it is decremented, so the unsigned counter runs 4, 3, 2,
            // 1, 0 and stops there. Round 0 asks while the earlier measures may still be kept,
            // round 1 after the sizes below have crowded in.
            for (size_t i = first.size(); i-- > 0;)
            {
                apply(settings[i]);
                const wxRealSize again = d.getTTFTextSize(text);
                // Exact equality is meant: a measure taken anew must not differ from a remembered
                // one even in the last digit.
                EXPECT_EQ(again.GetWidth(), first[i].GetWidth()) << "round " << round << ", setting " << i;
                EXPECT_EQ(again.GetHeight(), first[i].GetHeight()) << "round " << round << ", setting " << i;
            }
            d.disableWrap();
            // Twelve sizes, 20 to 31, none of which occurs in the settings.
            for (int points = 20; points < 32; ++points)
            {
                d.setFontSize(points);
                d.getTTFTextSize(text);
            }
        }
    });
}

TEST_F(OpenGLDrawerText, ABorrowerGetsTheOwnersFontBackFromTheStack)
{
    auto* canvas = make<Canvas2D>();
    frameOf(canvas, [](OpenGLDrawer& d) {
        // Nothing to push: the stack stays empty.
        d.pushFont();
        EXPECT_FALSE(d.popFont());

        d.loadTTFFont("arial.ttf", 10, OpenGLDrawer::FONT_POLYGON);
        // A value other than the borrower's 0 below, so that the pop can be seen to restore the
        // alignment along with the font.
        d.setFontAlignment(1);
        const wxRealSize owners = d.getTTFTextSize("Owner");
        d.pushFont();
        // Pushing moves the font away: the drawer is left without one, and the size reads -1 until
        // the borrower loads its own.
        EXPECT_FALSE(d.hasFont());
        EXPECT_EQ(d.getFontSize(), -1);
        d.setFontAlignment(0);
        // A kind given as a bare 7 still yields a font that reports its size and can measure text.
        d.loadTTFFont("arial.ttf", 20, 7);
        EXPECT_EQ(d.getFontSize(), 20);
        // 20 points make a 27-pixel face against the owner's 13, about twice the width.
        EXPECT_GT(d.getTTFTextSize("Owner").GetWidth(), owners.GetWidth() * 1.5);
        EXPECT_TRUE(d.popFont());
        EXPECT_EQ(d.getFontSize(), 10);
        EXPECT_EQ(d.getFontAlignment(), 1);
        EXPECT_NEAR(d.getTTFTextSize("Owner").GetWidth(), owners.GetWidth(), 1e-3);
        // One push allows one successful pop. A pop on the empty stack returns false and also
        // leaves the drawer without the font it had, as the next check shows.
        EXPECT_FALSE(d.popFont());
        EXPECT_FALSE(d.hasFont());
    });
}

TEST_F(OpenGLDrawerText, AFontThatCannotBeLoadedDrawsNothing)
{
    auto* canvas = make<Canvas2D>();
    LogCapture log;
    const wxImage image = frameOf(canvas, [](OpenGLDrawer& d) {
        // A working font comes first, so that the failed load has something to clear. The drawer
        // must not go on drawing with the old face.
        d.loadTTFFont("arial.ttf", 10);
        d.loadTTFFont(QUOR_TEST_DATA_DIR "/not-a-font.ttf", 10);
        EXPECT_FALSE(d.hasFont());
        EXPECT_EQ(d.getFontSize(), -1);
        const wxRealSize size = d.getTTFTextSize("x");
        // Without a font both measures are -1, which tells the case apart from a text of no width.
        EXPECT_EQ(size.GetWidth(), -1);
        EXPECT_EQ(size.GetHeight(), -1);
        d.setPen(*wxWHITE);
        d.drawTTFText("nothing", 10, 30);
    });
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(countNot(image, kBlack), 0u);
    // Measuring and drawing without a font must not report the failure again, hence exactly one
    // message.
    EXPECT_EQ(log.count("Could not load font: " QUOR_TEST_DATA_DIR "/not-a-font.ttf"), 1);
}

TEST_F(OpenGLDrawerText, AFaceThatOpensButCannotBeSizedIsRefusedInEveryKind)
{
    auto* canvas = make<Canvas2D>();
    LogCapture log;
    const int kinds[] = {OpenGLDrawer::FONT_POLYGON, OpenGLDrawer::FONT_EXTRUDE, OpenGLDrawer::FONT_BUFFER,
                         OpenGLDrawer::FONT_PIXMAP, OpenGLDrawer::FONT_BITMAP};
    const wxImage image = frameOf(canvas, [&](OpenGLDrawer& d) {
        // In each round a good face of the same kind is loaded first, so hasFont turning false
        // proves that the refusal removed it. This also shows that the kind itself can be loaded
        // here.
        for (int kind : kinds)
        {
            SCOPED_TRACE(kind);
            d.loadTTFFont("arial.ttf", 10, kind);
            ASSERT_TRUE(d.hasFont());
            d.loadTTFFont(QUOR_TEST_DATA_DIR "/unsizable-face.ttf", 10, kind);
            EXPECT_FALSE(d.hasFont());
            EXPECT_EQ(d.getFontSize(), -1);
            d.setPen(*wxWHITE);
            d.drawTTFText("nothing", 10, 30);
        }
    });
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(countNot(image, kBlack), 0u);
    // One message for each of the five kinds.
    EXPECT_EQ(log.count("Could not load font: " QUOR_TEST_DATA_DIR "/unsizable-face.ttf"), 5);
}

TEST_F(OpenGLDrawerText, BitmapTextAndRasterFontsDrawAtTheRasterPosition)
{
    auto* canvas = make<Canvas2D>(wxSize(160, 60));
    const wxImage image = frameOf(canvas, [](OpenGLDrawer& d) {
        // An empty text has no width but still the full line height.
        EXPECT_EQ(d.getTextSize("").GetWidth(), 0);
        EXPECT_EQ(d.getTextSize("").GetHeight(), 10);
        EXPECT_GT(d.getTextSize("Idle").GetWidth(), 10);
        d.setPen(*wxWHITE);
        d.drawText("Idle", 10, 20);
        d.loadTTFFont("arial.ttf", 12, OpenGLDrawer::FONT_BITMAP);
        // Whole pixels; the angle does not apply to raster fonts.
        d.drawTTFText("Raster", 10.7, 45.2, 45);
        // Read after the text is drawn: the raster position is still where the text began, not
        // where it ended.
        GLint raster[4];
        glGetIntegerv(GL_CURRENT_RASTER_POSITION, raster);
        // (10, 45) on the canvas is (10, 15) in window coordinates, y up.
        EXPECT_EQ(raster[0], 10);
        // The canvas is 60 high, so y = 45 from the top is 60 - 45 = 15 from the bottom.
        EXPECT_EQ(raster[1], 15);
    });
    ASSERT_TRUE(image.IsOk());
    EXPECT_GT(countNot(image.GetSubImage(wxRect(10, 10, 40, 11)), kBlack), 10u);
    EXPECT_GT(countNot(image.GetSubImage(wxRect(10, 33, 60, 13)), kBlack), 10u);
    // Nothing leaves the baseline rows of the bitmap text upwards of its 10-pixel height.
    EXPECT_EQ(countNot(image.GetSubImage(wxRect(10, 0, 40, 8)), kBlack), 0u);
}

TEST_F(OpenGLDrawerText, ImagesKeepTheirAlphaAndMask)
{
    auto* canvas = make<Canvas2D>(wxSize(120, 60));
    wxImage opaque(10, 10);
    opaque.SetRGB(wxRect(0, 0, 10, 10), 255, 0, 0);
    // A green band of two rows on top of the red makes an upside-down drawing visible.
    opaque.SetRGB(wxRect(0, 0, 10, 2), 0, 255, 0);
    wxImage masked = opaque.Copy();
    // The right half, columns 5 to 9, takes the mask colour and must therefore not be drawn.
    masked.SetRGB(wxRect(5, 0, 5, 10), 1, 2, 3);
    masked.SetMaskColour(1, 2, 3);
    wxImage translucent = opaque.Copy();
    translucent.InitAlpha();
    // One alpha byte for each of the 10 x 10 pixels. Red at alpha 128 over black gives 255 * 128 /
    // 255 = 128, checked below with a tolerance of 3.
    memset(translucent.GetAlpha(), 128, 100);
    const wxImage image = frameOf(canvas, [&](OpenGLDrawer& d) {
        d.drawImage(opaque, 10, 10);
        d.drawImage(masked, wxPoint(30, 10));
        d.drawImage(translucent, 50.0, 10.0);
        // wxDefaultPosition is (-1, -1), so the bitmap lands in the top-left corner, where pixel
        // (2, 5) is checked.
        d.drawBitmap(wxBitmap(opaque), wxDefaultPosition);
        // A bitmap without data is accepted and leaves its place black.
        d.drawBitmap(wxBitmap(), 80, 10);
    });
    ASSERT_TRUE(image.IsOk());
    // Column 2 and row 5 of the image drawn at (10, 10), just past the green band.
    EXPECT_TRUE(near(image, 12, 5 + 10, RGB{255, 0, 0}));
    // The image's first row is its top row.
    EXPECT_TRUE(near(image, 12, 10, RGB{0, 255, 0}));
    EXPECT_TRUE(near(image, 32, 15, RGB{255, 0, 0}));
    // 37 - 30 = column 7, in the masked half, while x = 32 above is column 2 in the visible half.
    EXPECT_TRUE(near(image, 37, 15, kBlack));
    EXPECT_TRUE(near(image, 52, 15, RGB{128, 0, 0}, 3));
    EXPECT_TRUE(near(image, 2, 5, RGB{255, 0, 0}));
    EXPECT_TRUE(near(image, 85, 15, kBlack));
}

TEST_F(OpenGLDrawerText, ReadBackGivesTheTopRowFirstAndStaysInsideTheCanvas)
{
    auto* canvas = make<Canvas2D>(wxSize(100, 50));
    canvas->readInside = true;
    std::vector<unsigned char> corner, outside;
    // getFrameBufferData takes these by reference and writes back the rectangle it really read, so
    // the callback's changes are checked after the frame.
    int cx = -10, cy = -10, cw = 30, ch = 20, ox = 200, oy = 0, ow = 10, oh = 10;
    const wxImage swapped = frameOf(canvas, [&](OpenGLDrawer& d) {
        d.setBrush(*wxWHITE);
        d.setBrushStyle(wxBRUSHSTYLE_SOLID);
        d.setPen(*wxWHITE);
        // White along the top and green at the bottom left: the two marks tell which row a
        // read-back starts with.
        d.drawRectangle(0, 0, 100, 5);
        // The bottom-left corner, in window coordinates.
        d.setBrush(*wxGREEN);
        d.setPen(*wxGREEN);
        d.drawRectangle(0, 45, 5, 5);
        corner = d.getFrameBufferData(cx, cy, cw, ch);
        outside = d.getFrameBufferData(ox, oy, ow, oh);
        // A rectangle of all zeros stands for the whole canvas.
        const wxBitmap bitmap = d.getFrameBufferAsBitmap(0, 0, 0, 0);
        EXPECT_EQ(bitmap.GetSize(), wxSize(100, 50));
    });
    const wxImage& inside = canvas->inside;
    ASSERT_TRUE(inside.IsOk());
    ASSERT_EQ(inside.GetSize(), wxSize(100, 50));
    EXPECT_TRUE(near(inside, 50, 0, kWhite));
    EXPECT_TRUE(near(inside, 50, 49, kBlack));
    EXPECT_TRUE(near(inside, 2, 48, RGB{0, 255, 0}));
    EXPECT_TRUE(golden::MatchesGolden(inside, "readback"));
    // The same frame as the canvas's own read-back.
    EXPECT_EQ(countNot(swapped, kBlack), countNot(inside, kBlack));

    // Clipped to the canvas: a 20 x 10 rectangle from the corner, bottom row first.
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    // From x = -10 a width of 30 ends at 20, and from y = -10 a height of 20 ends at 10. What
    // remains is 20 x 10 at (0, 0).
    EXPECT_EQ(cw, 20);
    EXPECT_EQ(ch, 10);
    ASSERT_EQ(corner.size(), 20u * 10 * 4);
    // Four bytes a pixel, green second. Index 1 belongs to the bottom-left pixel inside the green
    // square, index 77 to pixel 19 of the same row, beyond the square's five columns.
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[(19 * 4) + 1], 0);
    // x = 200 lies right of the 100-pixel canvas, so the width is clipped to 0 and no data comes
    // back.
    EXPECT_EQ(ow, 0);
    EXPECT_TRUE(outside.empty());
}

} // namespace
