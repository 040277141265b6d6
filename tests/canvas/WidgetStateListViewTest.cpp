// The state list view: rows made of an icon and a caption on the host, their states, refused states and
// indexes, rows inserted in the middle of the grid, and the rows following the view in an outer sizer.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcLabel.h"
#include "canvas/bcStateListView.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "wizard/core/StateWizardDescHelper.h"

#include <gtest/gtest.h>
#include <wx/sizer.h>

using namespace canvastest;

namespace {

// Builds lists of icon and caption rows on a host panel and checks how they look and where they
// sit. The view's table of looks, keyed by state number, decides which states are accepted: adding
// a row or changing its state looks the state up there, then applies its icon and colour. The
// table must therefore be filled before the first row is added. Rows are read back through their
// label and bitmap widgets, which are children of the panel and not of the view.
class StateListViewWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_FONTS, fonts.path());
    }

    // A look per state: a plain icon of the given size and colour, the caption in the same colour.
    static StateListViewItemTypeDesc look(const wxColour& colour, int iconSide)
    {
        // No icon file: the image is set below.
        StateListViewItemTypeDesc desc(wxString(), colour, "state", DefaultTextDesc);
        // A solid icon made in memory needs no file, and its size and colour tell the looks apart
        // in later checks.
        desc.m_image = wxImage(iconSide, iconSide);
        desc.m_image.SetRGB(wxRect(0, 0, iconSide, iconSide), colour.Red(), colour.Green(), colour.Blue());
        return desc;
    }

    // Only states 1 and 3 get a look; tests use other numbers, such as 42 and 99, as unknown
    // states. The icons differ in size, 16 against 20, so a change of state shows in the bitmap's
    // size too.
    bcStateListView* makeView(const wxPoint& at)
    {
        auto* view = new bcStateListView(f.panel, -1, 0, at);
        view->m_stateDescs.emplace(1, look(wxColour(0, 0, 200), 16));
        view->m_stateDescs.emplace(3, look(wxColour(0, 160, 0), 20));
        return view;
    }

    DirHelper::Scope scope;
    TempDir fonts;
    HostFixture f;
};

TEST_F(StateListViewWidget, RowsTakeTheLookOfTheirState)
{
    bcStateListView* view = makeView(wxPoint(0, 0));
    EXPECT_EQ(view->GetCount(), 0u);
    EXPECT_EQ(view->GetState(0), -1);
    EXPECT_FALSE(view->Focusable());

    // Rows are added and changed through the base class here, so the calls are checked as a user
    // of that interface makes them.
    StateListViewBase& steps = *view;
    EXPECT_EQ(steps.Append(1, "Read the firmware"), 0);
    ASSERT_EQ(view->GetCount(), 1u);
    EXPECT_EQ(view->GetState(0), 1);
    // This reference is used until the end of the test, during which no further row is added.
    const bcStateListViewItem& row = view->GetItem(0);
    EXPECT_EQ(row.m_label->GetLabel(0), "Read the firmware");
    EXPECT_EQ(row.m_label->GetLabelDesc(0).m_colour, wxColour(0, 0, 200));
    EXPECT_EQ(row.m_bitmap->GetLabel().GetSize(), wxSize(16, 16));
    EXPECT_EQ(row.m_label->GetParent(), static_cast<BitmapCanvasParentBase*>(f.panel));

    struct Change
    {
        unsigned int index;
        int state;
        bool changed;
        int after;
    };
    LogCapture log;
    // The three refused changes come first and must leave row 0 in state 1, so the last one proves
    // that a valid change still works after them.
    const Change changes[] = {
        {0, 1, false, 1},  // the same state
        {0, 99, false, 1}, // no look for 99
        {5, 3, false, 1},  // no such row
        {0, 3, true, 3},
    };
    for (const Change& c : changes)
    {
        EXPECT_EQ(steps.SetState(c.index, c.state), c.changed) << c.index << " " << c.state;
        EXPECT_EQ(view->GetState(0), c.after) << c.state;
    }
    EXPECT_EQ(log.count("bcStateListView::SetState not found descriptor for state 99"), 1);
    EXPECT_EQ(row.m_label->GetLabel(0), "Read the firmware") << "the caption text stays";
    EXPECT_EQ(row.m_label->GetLabelDesc(0).m_colour, wxColour(0, 160, 0));
    EXPECT_EQ(row.m_bitmap->GetLabel().GetSize(), wxSize(20, 20));
    // Pixel (8, 8) lies inside the icon, and 160 is the green of the look for state 3.
    EXPECT_EQ(row.m_bitmap->GetImage()->GetGreen(8, 8), 160) << "the icon shows the new image";

    // A state without a look adds nothing.
    EXPECT_EQ(view->Insert(42, "Nothing", 0), -1);
    EXPECT_EQ(view->GetCount(), 1u);
    EXPECT_EQ(log.count("bcStateListView::Insert not found descriptor for state 42"), 1);
}

TEST_F(StateListViewWidget, InsertedRowsTakeTheirPlaceInTheGrid)
{
    bcStateListView* view = makeView(wxPoint(20, 30));
    view->Append(1, "First");
    view->Append(1, "Third");
    // Index 1 pushes "Third" down to index 2. The list then has three rows, so the index of 99
    // below ends up as 3.
    EXPECT_EQ(view->Insert(3, "Second", 1), 1);
    // An index past the end appends.
    EXPECT_EQ(view->Insert(1, "Fourth", 99), 3);

    const std::vector<wxString> captions = {"First", "Second", "Third", "Fourth"};
    const std::vector<int> states = {1, 3, 1, 1};
    ASSERT_EQ(view->GetCount(), 4u);
    // Holds the first free y below the rows seen so far, starting at the view's own top of 30.
    int lastBottom = 30;
    for (unsigned int i = 0; i < 4; ++i)
    {
        const bcStateListViewItem& row = view->GetItem(i);
        EXPECT_EQ(row.m_label->GetLabel(0), captions[i]);
        EXPECT_EQ(view->GetState(i), states[i]);
        const wxRect icon = row.m_bitmap->GetRect();
        const wxRect caption = row.m_label->GetRect();
        EXPECT_EQ(icon.x, 20) << i << ": icons in the first column";
        // GetRight and GetBottom name the last pixel inside a rectangle, so one is added to get
        // the first one outside.
        EXPECT_GE(caption.x, icon.GetRight() + 1) << i << ": captions in the second";
        EXPECT_GE(icon.y, lastBottom) << i << ": rows in list order from the top";
        EXPECT_GE(caption.y, lastBottom) << i;
        // The icon and caption of a row may differ in height, so the next row has to start below
        // the taller one.
        lastBottom = std::max(icon.GetBottom(), caption.GetBottom()) + 1;
    }
    // The view takes the grid's size.
    const wxRect rect = view->GetRect();
    EXPECT_EQ(rect.GetTopLeft(), wxPoint(20, 30));
    EXPECT_EQ(rect.GetBottom() + 1, lastBottom);
    EXPECT_GE(rect.GetRight(), view->GetItem(1).m_label->GetRect().GetRight());
}

TEST_F(StateListViewWidget, RowsFollowTheViewInAnOuterSizerWithTheDefaultStates)
{
    auto* view = new bcStateListView(f.panel, -1);
    view->m_stateDescs = StateWizardDescHelper::GetDefaultStates();
    // States count from 1 and rows from 0, hence state - 1. The assertion stops the test if a row
    // is missing, as row 1 is read by index further down.
    for (int state = 1; state <= 7; ++state)
        ASSERT_EQ(view->Append(state, StateWizardDescHelper::GetStateCaption(view->m_stateDescs, state)),
                  int(state - 1));

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(view->W(), 0, wxALL, 25);
    f.panel->SetSizer(outer);
    // Setting a sizer does not lay anything out by itself, so this call is what moves the view.
    // The border of 25 on all sides puts its corner at (25, 25).
    f.panel->Layout();
    EXPECT_EQ(view->GetRect().GetTopLeft(), wxPoint(25, 25));
    for (unsigned int i = 0; i < view->GetCount(); ++i)
    {
        // The rows are separate widgets on the panel, so they stay inside the view only if its
        // move is passed on to them.
        EXPECT_TRUE(view->GetRect().Contains(view->GetItem(i).m_bitmap->GetRect())) << i;
        EXPECT_TRUE(view->GetRect().Contains(view->GetItem(i).m_label->GetRect())) << i;
    }
    // Row 1 was added with state 2 and that state's default caption. Here the caption changes
    // along with the state, whereas the custom text in the first test stayed.
    EXPECT_TRUE(view->SetState(1, 3));
    EXPECT_EQ(view->GetItem(1).m_label->GetLabel(0), "Progressing");
}

} // namespace
