// The 3-D table item on a real OpenGL canvas (Mesa under the virtual display): the host carries a canvas
// of the item's size whose frames read back cleared, and the view takes every table call without effect.
#include "tests/support/EventLoop.h"
#include "widgets/GaugeProperties.h"
#include "widgets/WidgetFactory.h"
#include "widgets/table/QuorOpenGLTable3D.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

namespace {

using Host = QuorOpenGLTable3D::Host;

// Passes when no colour byte is above 8 out of 255, which leaves room for small rounding in the
// frame read back. An image without pixels would pass too, so the tests check IsOk or the expected
// size before they rely on it.
bool allBlack(const wxImage& image)
{
    const unsigned char* p = image.GetData();
    // wxImage packs three bytes per pixel, so a 160 by 120 frame gives 57600 bytes to look at.
    for (size_t i = 0, n = size_t(image.GetWidth()) * image.GetHeight() * 3; i < n; ++i)
        if (p[i] > 8)
            return false;
    return true;
}

class OpenGLTable3DTest : public ::testing::Test
{
protected:
    OpenGLTable3DTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "3d", wxPoint(0, 0), wxSize(400, 300));
        frame->Show();
    }
    // Destroy only schedules a top-level window for deletion, and the idle pass then carries it
    // out, so no frame is left over for the next test. The hosts are children of the frame and go
    // with it, which is why no test deletes one.
    ~OpenGLTable3DTest() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Builds the host directly, without the factory, and runs the event loop until its canvas is
    // on screen and painted. The outcome of that wait is dropped, so a test that depends on a
    // painted canvas has to check the paint count itself.
    Host* makeHost(int width, int height)
    {
        GaugeProperties record;
        record.m_type = 51;
        record.m_x = 0;
        record.m_y = 0;
        record.m_width = width;
        record.m_height = height;
        auto* host = new Host(frame, wxID_ANY, nullptr, nullptr, record);
        host->Show();
        QuorOpenGLTable3D* canvas = host->GetCanvas();
        // The window system has the canvas's drawable once the canvas got its first paint.
        runEventLoopUntil([&] { return canvas->IsShownOnScreen() && canvas->GetPaintCount() > 0; }, 20000);
        return host;
    }

    wxFrame* frame;
};

TEST_F(OpenGLTable3DTest, HostCarriesACanvasOfTheItemsSizeThatReadsBackCleared)
{
    Host* host = makeHost(160, 120);
    QuorOpenGLTable3D* canvas = host->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetName(), "GLCanvas3D");
    EXPECT_EQ(canvas->GetParent(), host);
    EXPECT_EQ(canvas->GetSize(), wxSize(160, 120));
    ASSERT_GT(canvas->GetPaintCount(), 0);

    const wxImage frameImage = canvas->ReadBack();
    ASSERT_TRUE(frameImage.IsOk()) << "no GL context on the display";
    EXPECT_EQ(frameImage.GetSize(), wxSize(160, 120));
    EXPECT_TRUE(allBlack(frameImage));

    // The sizer stretches the canvas with the item.
    host->SetSize(220, 90);
    host->Layout();
    // The new size may reach the canvas through window events, so the test waits for it before
    // reading back; an earlier read could still have the old 160 by 120.
    EXPECT_TRUE(runEventLoopUntil([&] { return canvas->GetSize() == wxSize(220, 90); }, 20000));
    const wxImage resized = canvas->ReadBack();
    EXPECT_EQ(resized.GetSize(), wxSize(220, 90));
    EXPECT_TRUE(allBlack(resized));

    EXPECT_TRUE(host->GetShape().IsEmpty());
    EXPECT_TRUE(host->GetBorderRegion().IsEmpty());
}

// The record names a table, but the services are passed on as constructed, with no description or
// data manager set, so the host has to come up without them.
TEST_F(OpenGLTable3DTest, TheEditorFactoryMakesTheHostForItemType51WithoutATable)
{
    const auto found = UserConfigGaugeFactory::Creators().find(51);
    // Iterators compare only within one container, so Creators must return the same map on both
    // calls.
    ASSERT_NE(found, UserConfigGaugeFactory::Creators().end());
    GaugeProperties record;
    record.m_type = 51;
    record.m_width = 120;
    record.m_height = 90;
    record.m_symbolName = "ve";
    WidgetServices services;
    auto* host = dynamic_cast<Host*>(found->second(frame, wxID_ANY, record, services, nullptr));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetCanvas()->GetSize(), wxSize(120, 90));
    EXPECT_EQ(host->GetCanvas()->GetNumberRows(), 0);
}

// The frame is read back straight after the theme is set, so a theme colour painted into the
// canvas would show up as a byte above 8.
TEST_F(OpenGLTable3DTest, ANewThemeRepaintsTheHostAndLeavesTheCanvasAlone)
{
    Host* host = makeHost(100, 80);
    QuorOpenGLTable3D* canvas = host->GetCanvas();
    WidgetThemeTable theme;
    host->SetNewTheme(&theme);
    EXPECT_EQ(host->GetTheme(), &theme);
    const wxImage after = canvas->ReadBack();
    ASSERT_TRUE(after.IsOk());
    EXPECT_TRUE(allBlack(after));
}

// The setters report success while the getters go on returning zero or null: 42.0 put into cell
// (1, 1) reads back as 0.0. Code that works through TableEditorIF therefore can't take a true
// result as proof that a value was stored, and must expect null label arrays.
TEST_F(OpenGLTable3DTest, TableCallsAreAcceptedWithoutEffect)
{
    Host* host = makeHost(80, 60);
    TableEditorIF* table = host->GetCanvas();
    EXPECT_TRUE(table->CreateCells(8, 8));
    EXPECT_TRUE(table->SetCellValue(1, 1, 42.0));
    EXPECT_TRUE(table->SetRowLabelValue(0, 500));
    EXPECT_EQ(table->GetNumberRows(), 0);
    EXPECT_EQ(table->GetNumberCols(), 0);
    EXPECT_EQ(table->GetCellValue(1, 1), 0.0);
    EXPECT_EQ(table->GetRowLabelValue(0), 0);
    EXPECT_EQ(table->GetRowLabels(), nullptr);
    EXPECT_EQ(table->GetColLabels(), nullptr);
    // The answer does not depend on the coordinates: a negative row and cells beyond the 8 by 8
    // requested above count as modified too.
    for (auto [row, col] : {std::pair{0, 0}, std::pair{-1, 5}, std::pair{31, 31}})
        EXPECT_TRUE(table->WasCellModified(row, col));
    EXPECT_TRUE(table->AreCellsModified());
    for (double step : {0.0, -1.0, 0.5})
    {
        EXPECT_TRUE(table->SetSmallStepValue(step));
        EXPECT_TRUE(table->SetLargeStepValue(step));
    }
}

} // namespace
