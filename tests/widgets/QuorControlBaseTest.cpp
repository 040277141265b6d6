// The control base: its defaults, the selection frame and its renderer ownership.
#include "widgets/QuorControlBase.h"
#include "tests/widgets/WidgetsTestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

namespace {
/// Counts its renders; the frame is a plain veil.
class CountingRenderer : public SelectableWidgetRendererAgg
{
public:
    // The counter belongs to the test and outlives the renderer; the destructor raises it, which
    // shows whether a control deletes a renderer it was handed.
    explicit CountingRenderer(int* deleted) : m_deleted(deleted) {}
    ~CountingRenderer() override { ++*m_deleted; }
    wxBitmap* Render(const wxRect& rect) override
    {
        ++renders;
        return SelectableWidgetRendererAgg::Render(rect);
    }
    int renders = 0;
    int* m_deleted;
};

struct Bare : QuorControlBase
{
    void SetNewTheme(WidgetThemeTable*) override {}
    using QuorControlBase::SetNewTheme;
    void SaveNewTheme(const wxString&) override {}
    wxRegion GetShape() override { return wxRegion(); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void ProcessWidgetCommand(wxVariantHash&) override {}
};

/// Alpha and colour of every pixel of a 32-bit bitmap.
wxImage pixels(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    EXPECT_TRUE(image.HasAlpha());
    return image;
}
} // namespace

TEST(QuorControlBase, DefaultsOfANewItem)
{
    Bare bare;
    EXPECT_EQ(bare.m_gaugeProperties.m_id, -1);
    EXPECT_EQ(bare.m_memberWinId, -1);
    EXPECT_EQ(bare.m_groupManager, nullptr);
    EXPECT_FALSE(bare.HasShape());
    EXPECT_FALSE(bare.IsSelected());
    EXPECT_FALSE(bare.UseBackgroundImage());
    EXPECT_EQ(bare.GetRenderer(), nullptr);
    EXPECT_EQ(bare.GetBgColor(*wxRED), *wxBLACK);
    wxMenu menu;
    // The item comes back unattached and belongs to the caller; were it also in the menu, the menu
    // would delete it a second time.
    std::unique_ptr<wxMenuItem> remove(bare.createRemoveMenu(&menu));
    EXPECT_EQ(remove->GetItemLabelText(), "remove (id=-1)");
    bare.DrawSelectionBitmap(wxRect(0, 0, 10, 10));
    EXPECT_EQ(bare.GetSelectionBitmap(), nullptr);
}

TEST(QuorControlBase, SelectionFrameIsAVeilWithFourHandles)
{
    struct Case
    {
        wxSize size;
        wxPoint veil; // a pixel outside every handle, or (-1, -1) when the handles cover all
    };
    // Handles reach at least five pixels in from each corner. At 10 x 10 they meet, (4, 4) beside
    // (5, 5), at 6 x 6 they overlap, and in both no veil is left; at 40 x 30 the middle stays
    // free.
    const Case cases[] = {{{40, 30}, {20, 15}}, {{10, 10}, {-1, -1}}, {{6, 6}, {-1, -1}}};
    for (const Case& c : cases)
    {
        SelectableWidgetRendererAgg renderer;
        // The rectangle's origin of (100, 100) must not shift the drawing: its size alone counts,
        // and the bitmap starts at (0, 0). The caller owns the result.
        std::unique_ptr<wxBitmap> bitmap(renderer.Render(wxRect(wxPoint(100, 100), c.size)));
        ASSERT_TRUE(bitmap->IsOk());
        EXPECT_EQ(bitmap->GetSize(), c.size);
        const wxImage image = pixels(*bitmap);
        const int w = c.size.x;
        const int h = c.size.y;
        for (const wxPoint corner : {wxPoint(0, 0), wxPoint(w - 1, 0), wxPoint(w - 1, h - 1),
                                     wxPoint(0, h - 1), wxPoint(4, 4), wxPoint(w - 5, h - 5)})
        {
            EXPECT_EQ(image.GetAlpha(corner.x, corner.y), 255) << corner.x << "," << corner.y;
            EXPECT_NEAR(image.GetRed(corner.x, corner.y), 51, 2);
            EXPECT_NEAR(image.GetBlue(corner.x, corner.y), 255, 2);
        }
        if (c.veil.x >= 0)
        {
            // The veil is about half transparent, 130 of 255, and its red of 255 sets it apart
            // from the handles' 51.
            EXPECT_NEAR(image.GetAlpha(c.veil.x, c.veil.y), 130, 2);
            EXPECT_NEAR(image.GetRed(c.veil.x, c.veil.y), 255, 2);
        }
        else
        {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    EXPECT_EQ(image.GetAlpha(x, y), 255) << x << "," << y;
        }
    }
}

TEST(QuorControlBase, SelectionBitmapIsReplacedAndTheRendererStaysWithItsCreator)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "carrier");
    GaugeProperties record;
    record.m_x = 5;
    record.m_y = 6;
    record.m_width = 30;
    record.m_height = 20;
    widgetstest::RecordingGroupManager manager;
    auto* item = new widgetstest::PlainControl(frame, record, &manager, 501);
    int deleted = 0;
    CountingRenderer first(&deleted);
    auto* second = new CountingRenderer(&deleted);
    item->SetRenderer(&first);
    item->DrawSelectionBitmap(item);
    ASSERT_NE(item->GetSelectionBitmap(), nullptr);
    EXPECT_EQ(item->GetSelectionBitmap()->GetSize(), wxSize(30, 20));
    // Drawing for a window takes its current size, so the second bitmap is 40 x 25 where the first
    // was 30 x 20.
    item->SetSize(40, 25);
    item->SetRenderer(second);
    EXPECT_EQ(deleted, 0);
    item->DrawSelectionBitmap(item);
    EXPECT_EQ(item->GetSelectionBitmap()->GetSize(), wxSize(40, 25));
    EXPECT_EQ(first.renders, 1);
    EXPECT_EQ(second->renders, 1);
    // The renderer is taken away before second is deleted and first leaves the stack, so the
    // control, which belongs to the frame, is not left with a dead pointer. With none set, a draw
    // keeps the old bitmap and makes none of 5 x 5.
    item->SetRenderer(nullptr);
    const wxBitmap* kept = item->GetSelectionBitmap();
    item->DrawSelectionBitmap(wxRect(0, 0, 5, 5));
    EXPECT_EQ(item->GetSelectionBitmap(), kept);
    delete second;
    EXPECT_EQ(deleted, 1);
    frame->Destroy();
}

TEST(QuorWidgetBaseEditor, OpensOnlyWithAGaugeAndARegisteredEditor)
{
    // A made-up address that is passed on and compared; the hook must not look into the gauge.
    auto* gauge = reinterpret_cast<QuorWidgetBase*>(0x1000);
    QUORGaugeDesc desc;
    desc["name"] = wxString("Oil Pressure Metric");
    desc["type"] = wxString("QuorGauge");
    EXPECT_EQ(desc.GetName(), "Oil Pressure Metric");
    EXPECT_EQ(desc.GetType(), "QuorGauge");

    QuorWidgetBaseEditor none(nullptr);
    QuorWidgetBaseEditor hook(gauge);
    // The opener is shared by the hooks, and setting one returns the one before. The one set below
    // captures the local list by reference, so the old one must be back before the test ends.
    const QuorWidgetBaseEditor::Opener previous = QuorWidgetBaseEditor::SetOpener(nullptr);
    EXPECT_EQ(hook.ShowEditor(&desc), -1) << "no editor registered";

    std::vector<std::pair<QuorWidgetBase*, QUORGaugeDesc*>> opened;
    QuorWidgetBaseEditor::SetOpener([&](QuorWidgetBase* w, QUORGaugeDesc* d) { opened.emplace_back(w, d); });
    EXPECT_EQ(none.ShowEditor(&desc), -1);
    EXPECT_EQ(hook.ShowEditor(&desc), 1);
    // A null descriptor still opens the editor and is handed on as null, while a missing gauge or
    // opener gives -1.
    EXPECT_EQ(hook.ShowEditor(nullptr), 1);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::make_pair(gauge, &desc));
    EXPECT_EQ(opened[1].second, nullptr);
    QuorWidgetBaseEditor::SetOpener(previous);
}
